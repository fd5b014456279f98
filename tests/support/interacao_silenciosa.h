#pragma once

// The operator of the helper programs the tests start: nobody answers, every
// message goes to standard error.
#include "data/interacao.h"

#include <cstdio>

namespace orvex::teste {

class InteracaoSilenciosa final : public Interacao
{
public:
    void bipe() override {}
    bool alerta(const QString &mensagem, int, const QString &segunda) override
    {
        std::fprintf(stderr, "%s %s\n", qPrintable(mensagem), qPrintable(segunda));
        return false;
    }
    bool alertaLista(const QString &mensagem, const QString &, const QStringList &, bool, int) override
    {
        return alerta(mensagem, 0, {});
    }
    void alertaTef(const QString &mensagem, int, int) override { alerta(mensagem, 0, {}); }
    void mensagem(const QString &texto) override { alerta(texto, 0, {}); }
    std::optional<Usuario> senha(int, Autenticador &) override { return std::nullopt; }
    int escolhe(const QString &, const QStringList &) override { return -1; }
};

} // namespace orvex::teste

#pragma once

// The terminal of the helper programs the tests start (and kill): opened in
// a working folder by the program's factory, with an operator nobody answers
// (every message goes to standard error), the system's clock and the folder
// "impressos" for printed jobs.
#include "data/interacao.h"
#include "data/relogio.h"
#include "print/spooler.h"
#include "print/terminal.h"

#include <cstdio>
#include <memory>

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

struct TerminalAjudante {
    InteracaoSilenciosa interacao;
    RelogioSistema relogio;
    SpoolerCaptura impressos;
    std::unique_ptr<Terminal> terminal; // none when it could not be opened (said on standard error)

    TerminalAjudante(const QString &pasta, const QString &nome)
        : impressos(pasta + QStringLiteral("/impressos"))
    {
        QString erro;
        terminal = Terminal::abre({.pasta = pasta,
                                   .nome = nome,
                                   .ip = QStringLiteral("127.0.0.1"),
                                   .interacao = interacao,
                                   .relogio = relogio,
                                   .spooler = impressos},
                                  &erro);
        if (!terminal)
            std::fprintf(stderr, "%s\n", qPrintable(erro));
    }
};

} // namespace orvex::teste

#pragma once

#include "data/interacao.h"

#include <QList>
#include <QStringList>

#include <deque>

namespace orvex::teste {

// The scripted operator: records every message it is shown and answers the
// questions from queues filled by the test (unanswered questions say no).
class InteracaoRoteirizada final : public Interacao
{
public:
    QStringList mensagens; // every alert, list and message, in order
    int bipes = 0;
    std::deque<bool> respostas;                 // for alerts in mode 1 and lists
    std::deque<std::optional<QPair<QString, QString>>> senhas; // login and password typed, or left
    std::deque<int> escolhas;
    QList<int> permissoesPedidas;
    QStringList esperas; // the texts of the wait windows

    void bipe() override { ++bipes; }
    bool alerta(const QString &mensagem, int modo, const QString &) override
    {
        mensagens << mensagem;
        return modo == 1 && proxima();
    }
    bool alertaLista(const QString &mensagem, const QString &, const QStringList &linhas, bool, int) override
    {
        mensagens << mensagem + (linhas.isEmpty() ? QString() : u'\n' + linhas.join(u'\n'));
        return proxima();
    }
    void alertaTef(const QString &mensagem, int, int) override { mensagens << mensagem; }
    void mensagem(const QString &texto) override { mensagens << texto; }
    void aguarda(const QString &texto, const std::function<void()> &operacao) override
    {
        esperas << texto;
        operacao();
    }
    std::optional<Usuario> senha(int permissao, Autenticador &autenticador) override
    {
        permissoesPedidas << permissao;
        if (senhas.empty())
            return std::nullopt;
        const auto digitado = senhas.front();
        senhas.pop_front();
        if (!digitado || digitado->first.isEmpty() || digitado->second.isEmpty())
            return std::nullopt;
        return autenticador.porSenha(permissao, digitado->first, digitado->second);
    }
    int escolhe(const QString &titulo, const QStringList &) override
    {
        mensagens << titulo;
        if (escolhas.empty())
            return -1;
        const int e = escolhas.front();
        escolhas.pop_front();
        return e;
    }

private:
    bool proxima()
    {
        if (respostas.empty())
            return false;
        const bool r = respostas.front();
        respostas.pop_front();
        return r;
    }
};

} // namespace orvex::teste

#pragma once

// A terminal on the engine's throw-away shop, for the tests of the sale's
// logic: its folder and private database, the scripted operator, a fixed
// clock, the daily log and the permission checks. Header only: the programs
// that use it link the admin library that creates the terminal.
#include "bancos_teste.h"
#include "interacao_roteirizada.h"

#include "admin/loja.h"
#include "data/dm.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"

#include <QTemporaryDir>

#include <memory>

namespace orvex::teste {

class TerminalPorMotor : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString erro;
        ASSERT_TRUE(admin::criaTerminal(pasta.path(), descartavel->conexao(), &erro)) << erro.toStdString();
        dm = std::make_unique<Dm>(pasta.path());
        ASSERT_TRUE(dm->abre(&erro)) << erro.toStdString();
        log = std::make_unique<LogDiario>(pasta.path(), relogio, QStringLiteral("CAIXA1"), sessao);
        permissoes = std::make_unique<Permissoes>(dm->banco(), operador, sessao);
    }
    static void executa(const Banco &b, const QString &sql, const QVariantList &v = {})
    {
        QString erro;
        ASSERT_TRUE(b.executa(sql, v, &erro)) << erro.toStdString();
    }
    // A change to the terminal's settings, read again at once.
    void ajusta(const QString &sql, const QVariantList &v = {})
    {
        executa(dm->local(), sql, v);
        dm->relePath();
    }
    // The first value of a query on the shop.
    QVariant valor(const QString &sql) const
    {
        auto q = dm->banco().consulta(sql);
        return q && q->next() ? q->value(0) : QVariant();
    }
    // The next password dialog is answered by the manager (login CHEFE, password 9).
    void senhaDoGerente() { operador.senhas.push_back(QPair<QString, QString>(QStringLiteral("CHEFE"), QStringLiteral("9"))); }
    QString ultimaMensagem() const { return operador.mensagens.value(operador.mensagens.size() - 1); }

    QTemporaryDir pasta;
    std::unique_ptr<Dm> dm;
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 13), QTime(10, 30))};
    Sessao sessao;
    InteracaoRoteirizada operador;
    std::unique_ptr<LogDiario> log;
    std::unique_ptr<Permissoes> permissoes;
};

} // namespace orvex::teste

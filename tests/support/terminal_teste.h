#pragma once

// A terminal on the engine's throw-away shop, for the tests of the sale's
// logic, built by the same factory as the program: its folder and private
// database, the scripted operator, a fixed clock, the daily log, the
// permission checks and a capture folder for printed jobs. Header only: the
// programs that use it link the admin library that creates the terminal.
#include "bancos_teste.h"
#include "interacao_roteirizada.h"

#include "admin/loja.h"
#include "data/dm.h"
#include "data/relogio.h"
#include "print/spooler.h"
#include "print/terminal.h"

#include <QTemporaryDir>

#include <memory>

namespace orvex::teste {

// A terminal in `pasta`, on the shop `loja`, built by the program's factory.
// Nothing, after a test failure, when it could not be opened.
inline std::unique_ptr<Terminal> abreTerminal(const QString &pasta, const Conexao &loja, Interacao &operador,
                                              const Relogio &relogio, Spooler &spooler,
                                              const QString &nome = QStringLiteral("CAIXA1"))
{
    QString erro;
    if (!admin::criaTerminal(pasta, loja, &erro)) {
        ADD_FAILURE() << erro.toStdString();
        return nullptr;
    }
    auto terminal = Terminal::abre({.pasta = pasta,
                                    .nome = nome,
                                    .ip = QStringLiteral("127.0.0.1"),
                                    .interacao = operador,
                                    .relogio = relogio,
                                    .spooler = spooler},
                                   &erro);
    if (!terminal)
        ADD_FAILURE() << erro.toStdString();
    return terminal;
}

class TerminalPorMotor : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        terminal = abreTerminal(pasta.path(), descartavel->conexao(), operador, relogio, *spooler);
        ASSERT_TRUE(terminal);
        dm = &terminal->dm();
        sessao = &terminal->sessao();
        log = &terminal->log();
        permissoes = &terminal->permissoes();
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
        rele();
    }
    // The settings of the terminal and the shop read again, as the sale
    // screen does each time it becomes active.
    void rele() { ASSERT_TRUE(terminal->releConfiguracoes()); }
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
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 13), QTime(10, 30))};
    InteracaoRoteirizada operador;
    SpoolerCaptura captura{pasta.filePath(QStringLiteral("impressos"))};
    // Where the terminal's printed jobs go; a test may point it elsewhere before SetUp.
    Spooler *spooler = &captura;
    std::unique_ptr<Terminal> terminal;
    // Parts of the terminal, named as the tests use them.
    Dm *dm = nullptr;
    Sessao *sessao = nullptr;
    const LogDiario *log = nullptr;
    Permissoes *permissoes = nullptr;
};

} // namespace orvex::teste

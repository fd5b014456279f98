// The shift closing under crashes, with real processes: a terminal killed at
// random instants while closing its shift leaves either every closing
// posting with the shift closed, or none of them with the shift open; and a
// shift once closed is never closed nor posted again.
#include "support/bancos_teste.h"

#include "admin/loja.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

using namespace orvex;
using namespace orvex::teste;

namespace {

constexpr int formas = 30;

QString fechador()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/fechador_turno");
}

} // namespace

class FechamentoTurnoEmProcessos : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        executa(QStringLiteral("INSERT INTO sistema (codigo, filial, movimento) VALUES (1, 1, 0)"));
        executa(QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (1, 'Ana')"));
        executa(QStringLiteral("INSERT INTO pdv (numero, codigo, terminal, fechou) VALUES (1, 1, 'CAIXA1', ?)"), {false});
        // Many cash-book methods, so the closing has many statements and movement numbers to draw.
        for (int i = 1; i <= formas; ++i) {
            const QString forma = QStringLiteral("FORMA%1").arg(i, 2, 10, QLatin1Char('0'));
            executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento) VALUES (?, ?, 0)"), {i, forma});
            executa(QStringLiteral("INSERT INTO pdv1 (numero, entrada, saida, status, forma, evento, movimento) "
                                   "VALUES (1, ?, 0, 1, ?, 0, 0)"),
                    {10.0 * i, forma});
        }
        QString erro;
        ASSERT_TRUE(admin::criaTerminal(pasta.path(), descartavel->conexao(), &erro)) << erro.toStdString();
    }
    void executa(const QString &sql, const QVariantList &valores = {})
    {
        QString erro;
        ASSERT_TRUE(banco->executa(sql, valores, &erro)) << erro.toStdString();
    }
    int valor(const QString &sql) const
    {
        auto q = banco->consulta(sql);
        return q && q->next() ? q->value(0).toInt() : -1;
    }
    // All or nothing: the shift open with no closing posting, or closed with all of them.
    bool fechado()
    {
        const int fechou = valor(QStringLiteral("SELECT count(*) FROM pdv WHERE fechou IS TRUE"));
        const int sangrias = valor(QStringLiteral("SELECT count(*) FROM pdv1 WHERE status = 21"));
        const int caixa = valor(QStringLiteral("SELECT count(*) FROM caixa WHERE id = 81"));
        const int saldo = valor(QStringLiteral("SELECT CAST(SUM(entrada - saida) AS INTEGER) FROM pdv1"));
        EXPECT_TRUE((fechou == 0 && sangrias == 0 && caixa == 0) || (fechou == 1 && sangrias == formas && caixa == formas))
            << fechou << " fechado, " << sangrias << " sangrias, " << caixa << " lançamentos";
        EXPECT_EQ(saldo, fechou ? 0 : 10 * formas * (formas + 1) / 2);
        return fechou == 1;
    }
    // The shift open again, as before the closing.
    void reabre()
    {
        executa(QStringLiteral("DELETE FROM pdv1 WHERE status = 21"));
        executa(QStringLiteral("DELETE FROM caixa"));
        executa(QStringLiteral("UPDATE pdv SET fechou = ?, dtf = NULL"), {false});
    }
    int roda()
    {
        QProcess p;
        p.start(fechador(), {pasta.path()});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << p.readAllStandardError().toStdString();
        return p.exitCode();
    }

    QTemporaryDir pasta;
};

TEST_P(FechamentoTurnoEmProcessos, MortoAQualquerMomentoFechaTudoOuNada)
{
    const int n = qEnvironmentVariableIntValue("ORVEX_TESTE_MORTES");
    const int mortes = n > 0 ? n : 8;
    // How long a whole run takes here, start-up included: the kills fall anywhere in it and a little past.
    QElapsedTimer cronometro;
    cronometro.start();
    ASSERT_EQ(roda(), 0);
    const int duracao = int(cronometro.elapsed());
    ASSERT_TRUE(fechado());
    reabre();
    int fechados = 0;
    for (int i = 0; i < mortes; ++i) {
        QProcess p;
        p.start(fechador(), {pasta.path()});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(QRandomGenerator::global()->bounded(duracao / 2, duracao * 5 / 4 + 1));
        p.kill();
        p.waitForFinished();
        // Each kill meets a closing of its own.
        if (fechado()) {
            ++fechados;
            reabre();
        }
    }
    std::printf("%d de %d execuções mortas em até %d ms fecharam o turno\n", fechados, mortes, duracao * 5 / 4);
    // Run to the end: it closes the shift now, or finds it closed and writes nothing.
    const bool jaFechado = fechado();
    EXPECT_EQ(roda(), jaFechado ? 1 : 0);
    EXPECT_TRUE(fechado());
    EXPECT_EQ(roda(), 1);
    EXPECT_TRUE(fechado());
}

ORVEX_NOS_DOIS_MOTORES(FechamentoTurnoEmProcessos);

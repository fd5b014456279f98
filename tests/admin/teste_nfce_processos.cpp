// The NFC-e transmission killed at random instants: run as orvex-admin does
// it for a back office, against the authoriser's stand-in. Whatever the
// instant, every sale ends with exactly one authorised document, every
// document the authoriser holds is recorded, and no number serves twice.
#include "admin/demo.h"
#include "sim/sefaz_teste.h"

#include "data/dm.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

using orvex::teste::SefazTeste;

namespace orvex {
namespace {

// Makes a demo shop and points its terminal at a local test authoriser that uses the demo's
// certificate file. Twelve sales are recorded, each is transmitted by an orvex-admin child process
// killed after a random delay, then transmitted again to completion, and finally pending documents
// are processed.
TEST(NfceEmProcessos, MortoAQualquerInstanteNenhumaPerdidaNenhumaDuasVezes)
{
    QTemporaryDir raiz;
    QString erro;
    ASSERT_TRUE(admin::criaDemo(raiz.path(), &erro)) << erro.toStdString();
    const QString terminal = raiz.filePath(QStringLiteral("terminal"));
    SefazTeste sefaz({}, QDir(terminal).filePath(QStringLiteral("certificado/ac.pem")));
    ASSERT_TRUE(sefaz.inicia(&erro)) << erro.toStdString();

    constexpr int vendas = 12;
    {
        // Dm is scoped so it is closed before the child processes open the same terminal.
        Dm dm(terminal);
        ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET NFCe_URL_Base = ?, NFCe_CA_Autorizador = ?"),
                                       {QStringLiteral("https://127.0.0.1:%1").arg(sefaz.porta()), sefaz.ac()}));
        // Each sale v has one item and one cash payment, both taken from product v % 3 + 1. For
        // example, v = 4 uses product 2, so the payment equals that product's price.
        for (int v = 1; v <= vendas; ++v) {
            ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO cupom (numero, data, hora, codigo, vendedor, atendente) "
                                                          "VALUES (?, ?, ?, 1, 1, 1)"),
                                           {v, QDate::currentDate(), QTime(10, 0)}));
            ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO cupom1 (numero, item, codigo, qtde, valor, desconto) "
                                                          "SELECT ?, codigo, codigo, 1, venda, 0 FROM produtos WHERE codigo = ?"),
                                           {v, v % 3 + 1}));
            ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO cupom2 (numero, dup, forma, valor) "
                                                          "SELECT ?, '1', 'DINHEIRO', venda FROM produtos WHERE codigo = ?"),
                                           {v, v % 3 + 1}));
        }
    }

    // orvex-admin must be in the same folder as the test executable.
    const QString admin = QCoreApplication::applicationDirPath() + QStringLiteral("/orvex-admin");
    // A positive matarEmMs kills the process if it has not finished by then; 0 waits up to 60 s.
    // The result is true only for a normal exit with code 0, so a killed run returns false.
    auto transmite = [&](int venda, int matarEmMs) {
        QProcess p;
        p.start(admin, {QStringLiteral("nfce"), QStringLiteral("transmitir"), QStringLiteral("--terminal"), terminal,
                        QStringLiteral("--venda"), QString::number(venda)});
        if (matarEmMs > 0 && !p.waitForFinished(matarEmMs))
            p.kill();
        p.waitForFinished(60000);
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    // Each sale's first try killed somewhere between the start and the answer,
    // then tried again to the end, as the operator presses "N" again.
    for (int v = 1; v <= vendas; ++v)
        transmite(v, QRandomGenerator::global()->bounded(20, 400));
    // The retry runs without a time limit, and every sale's transmission must now succeed.
    for (int v = 1; v <= vendas; ++v)
        EXPECT_TRUE(transmite(v, 0)) << v;
    // Only that pendentes finishes within 120 s is checked, not its exit code.
    QProcess pendentes;
    pendentes.start(admin, {QStringLiteral("nfce"), QStringLiteral("pendentes"), QStringLiteral("--terminal"), terminal});
    ASSERT_TRUE(pendentes.waitForFinished(120000));

    Dm dm(terminal);
    ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
    auto valor = [&dm](const QString &sql, const QVariantList &valores = {}) {
        auto q = dm.banco().consulta(sql, valores);
        return q && q->next() ? q->value(0) : QVariant();
    };
    for (int v = 1; v <= vendas; ++v)
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM nfce WHERE NFCE_Numero_da_Venda = ? AND NFCe_Transmitida IS TRUE "
                                       "AND nfce_cancelada IS NOT TRUE"),
                        {v})
                      .toInt(),
                  1)
            << "venda " << v;
    // Nothing left pending.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM nfce WHERE NFCe_Transmitida IS NOT TRUE "
                                   "AND NFCE_Numero_Inutilizado IS NOT TRUE AND NFCe_Arquivada IS NOT TRUE"))
                  .toInt(),
              0);
    // Every document the authoriser holds is recorded with its own key, each number once.
    const QJsonArray notas = QJsonDocument::fromJson(sefaz.estado()).object().value(QStringLiteral("notas")).toArray();
    // An equal set size and array size mean no number appears twice.
    QSet<int> numeros;
    for (const QJsonValue &n : notas) {
        const QString chave = n.toObject().value(QStringLiteral("chave")).toString();
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM nfce WHERE nfce_chave = ? AND NFCe_Transmitida IS TRUE"), {chave})
                      .toInt(),
                  1)
            << chave.toStdString();
        numeros.insert(n.toObject().value(QStringLiteral("numero")).toInt());
    }
    EXPECT_EQ(numeros.size(), notas.size());
    // Killed runs may have left more documents at the authoriser than there are sales, but each of
    // them must still be recorded by its key.
    EXPECT_GE(notas.size(), vendas);
}

} // namespace
} // namespace orvex

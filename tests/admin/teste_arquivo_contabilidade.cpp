// The accountant's monthly archive without the window: the demo shop's
// documents authorised by the stand-in, packed into the output folder and
// mailed to the mail stand-in.
#include "admin/demo.h"
#include "admin/nfce.h"
#include "sim/sefaz_teste.h"
#include "sim/smtp/simulador_smtp.h"

#include "data/dm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using orvex::teste::SefazTeste;

namespace orvex {
namespace {

TEST(ArquivoContabilidade, ZipEFormasNaPastaEPorEmail)
{
    QTemporaryDir raiz;
    QString erro;
    ASSERT_TRUE(admin::criaDemo(raiz.path(), &erro)) << erro.toStdString();
    const QString terminal = raiz.filePath(QStringLiteral("terminal"));
    // SefazTeste is built with the demo terminal's certificado/ac.pem.
    SefazTeste sefaz({}, QDir(terminal).filePath(QStringLiteral("certificado/ac.pem")));
    ASSERT_TRUE(sefaz.inicia(&erro)) << erro.toStdString();
    sim::SimuladorSmtp::Config c;
    c.pastaCertificados = raiz.filePath(QStringLiteral("smtp"));
    sim::SimuladorSmtp smtp(c);
    // Started on port 0; the port actually used is read back with serverPort() below.
    ASSERT_TRUE(smtp.inicia(0));
    const QDate hoje = QDate::currentDate();
    {
        // The block ends dm's life before the admin calls below open the terminal on their own.
        Dm dm(terminal);
        ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
        // The terminal is pointed at SefazTeste's port and is given both servers' CAs, so its
        // NFC-e and mail connections accept them.
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET NFCe_URL_Base = ?, NFCe_CA_Autorizador = ?, "
                                                      "SMTP_CA_Servidor = ?"),
                                       {QStringLiteral("https://127.0.0.1:%1").arg(sefaz.porta()), sefaz.ac(), smtp.ac()}));
        // The mail port lives in the shop's confignf, not in the terminal's path table.
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("UPDATE confignf SET smtp_porta = ?"), {smtp.serverPort()}));
        // Sale v sells one unit of product v, paid in cash at exactly its price, so each sale
        // makes a separate NFC-e.
        for (int v = 1; v <= 2; ++v) {
            ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO cupom (numero, data, hora, codigo, vendedor, atendente) "
                                                          "VALUES (?, ?, ?, 1, 1, 1)"),
                                           {v, hoje, QTime(10, 0)}));
            ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO cupom1 (numero, item, codigo, qtde, valor, desconto) "
                                                          "SELECT ?, codigo, codigo, 1, venda, 0 FROM produtos WHERE codigo = ?"),
                                           {v, v}));
            ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO cupom2 (numero, dup, forma, valor) "
                                                          "SELECT ?, '1', 'DINHEIRO', venda FROM produtos WHERE codigo = ?"),
                                           {v, v}));
        }
    }
    for (int v = 1; v <= 2; ++v) {
        QString relato;
        // Each sale must be transmitted before the archive is built, which then finds two
        // authorised documents.
        ASSERT_TRUE(admin::transmiteNfce(terminal, v, &relato, &erro)) << relato.toStdString() << erro.toStdString();
    }

    const QString saida = raiz.filePath(QStringLiteral("contador"));
    QString relato;
    // The period runs from the first of the current month to today, so both sales made today fall
    // inside it.
    ASSERT_TRUE(admin::arquivoContabilidade(terminal, QDate(hoje.year(), hoje.month(), 1), hoje, saida,
                                            QStringLiteral("contador@exemplo.com.br"), &relato, &erro))
        << erro.toStdString();
    EXPECT_TRUE(relato.startsWith(QStringLiteral("2 NFC-e no arquivo "))) << relato.toStdString();
    // Exactly one zip matching XML_NFCe_*.zip, written next to formas.txt.
    const QStringList zips = QDir(saida).entryList({QStringLiteral("XML_NFCe_*.zip")});
    ASSERT_EQ(zips.size(), 1);
    EXPECT_TRUE(QFile::exists(QDir(saida).filePath(QStringLiteral("formas.txt"))));
    QProcess unzip;
    // unzip -t checks the archive's integrity without extracting it. This needs the unzip tool on
    // the PATH, and the test waits up to 30 seconds.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), QDir(saida).filePath(zips.first())});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0);
    ASSERT_EQ(smtp.mensagens().size(), 1);
    EXPECT_EQ(smtp.mensagens().first().para, QStringList{QStringLiteral("contador@exemplo.com.br")});
    // The single message sent to the given address must carry the zip under its own file name.
    EXPECT_TRUE(smtp.mensagens().first().dados.contains("filename=\"" + zips.first().toUtf8() + '"'));
}

} // namespace
} // namespace orvex

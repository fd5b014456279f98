/*
 * Checks the Pix side of payments in two layers: the BR Code and request helpers on fixed inputs,
 * then the HTTP client ClientePix against a local simulator. The PixComSimulador fixture starts
 * the simulator before each test and gives out its config, which each test copies and changes
 * (secret, certificate, timeout, log file) before building a client. Scripts sent through controla
 * set how many queries a charge stays active, which call fails and how slow answers are, so the
 * order of calls in each test matters. sim.cobranca reads back what the simulator stored, so tests
 * can check what the client really sent.
 */
#include "pix_teste.h"

#include "payments/pix_api.h"
#include "payments/pix_brcode.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTemporaryDir>
#include <QRegularExpression>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Each published payload must pass the CRC check, and must fail it once a single character is
// changed.
TEST(BrCode, CrcDosExemplosPublicados)
{
    // Pins the CRC routine itself on the usual nine-digit check input, apart from any payload.
    EXPECT_EQ(crc16_brcode("123456789"), 0x29B1);
    const char *exemplos[] = {
        "00020126580014br.gov.bcb.pix0136123e4567-e12b-12d1-a456-4266554400005204000053039865802BR5913Fulano de Tal6008BRASILIA62070503***63041D3D",
        "00020126610014br.gov.bcb.pix0125pix@empresaexemplo.com.br0210Venda 1234520400005303986540560.905802BR5920EMPRESA EXEMPLO LTDA6009SAO PAULO62180514PDV01VENDA123463041C46",
        "00020101021226760014br.gov.bcb.pix2554pix.example.com/qr/v2/2353c790eefb11eaadc10242ac1200025204000053039865802BR5920EMPRESA EXEMPLO LTDA6009SAO PAULO62070503***6304591C",
        "00020101021226770014BR.GOV.BCB.PIX2555pix.example.com/qr/93598be0-1bd0-4997-8318-81776a1d8a995204000053039865802BR5907EMPRESA6009SAO PAULO62070503***6304EEAB",
        "00020101021226760014br.gov.bcb.pix2554pix.example.com/qr/v2/8b3da2f39a4140d1a91abd93113bd4415204000053039865802BR5913Fulano de Tal6008BRASILIA62070503***80800014br.gov.bcb.pix2558pix.example.com/qr/v2/rec/94ed2badcbc04c15b0bb7fa35319489063047741",
    };
    for (const char *e : exemplos) {
        EXPECT_TRUE(brcode_crc_confere(QString::fromLatin1(e))) << e;
        QString trocado = QString::fromLatin1(e);
        // Index 20 lies inside every example's body, before the trailing CRC field. Swapping
        // between 'x' and 'y' makes sure the character really changes, even when it already was
        // 'x'.
        trocado[20] = trocado[20] == u'x' ? u'y' : u'x';
        EXPECT_FALSE(brcode_crc_confere(trocado)) << e;
    }
}

TEST(BrCode, DinamicoDaLocationIgualAoExemplo)
{
    // The published dynamic payload C, rebuilt from its location and receiver.
    EXPECT_EQ(brcode_dinamico(QStringLiteral("https://pix.example.com/qr/v2/2353c790eefb11eaadc10242ac120002"),
                              {QStringLiteral("EMPRESA EXEMPLO LTDA"), QStringLiteral("SAO PAULO"), {}}),
              QStringLiteral("00020101021226760014br.gov.bcb.pix2554pix.example.com/qr/v2/2353c790eefb11eaadc10242ac120002"
                             "5204000053039865802BR5920EMPRESA EXEMPLO LTDA6009SAO PAULO62070503***6304591C"));
    // Accents go, long names are cut to their sizes, an 8-digit CEP is written.
    const QString s = brcode_dinamico(QStringLiteral("psp.exemplo/qr/1"),
                                      {QStringLiteral("Padaria São João do Açúcar Ltda ME"),
                                       QStringLiteral("São José dos Campos"), QStringLiteral("12.245-000")});
    // BR Code fields are written as a two-digit id, a two-digit length and the value. So 5925
    // heads a 25-character name: the accent-free name cut at 25 characters.
    EXPECT_TRUE(s.contains(QStringLiteral("5925Padaria Sao Joao do Acuca")));
    // The city is cut to 15 characters: "Sao Jose dos Ca".
    EXPECT_TRUE(s.contains(QStringLiteral("6015Sao Jose dos Ca")));
    // The CEP loses its dot and dash and goes in as eight digits, so its length reads 08.
    EXPECT_TRUE(s.contains(QStringLiteral("610812245000")));
    // The CRC is computed over the cleaned text, so the built payload passes its own check.
    EXPECT_TRUE(brcode_crc_confere(s));
}

// A debtor is built only when the document's digits make a CPF (11) or a CNPJ (14), punctuation
// aside. The 7-digit, 12-digit and empty cases give none.
TEST(PixApi, DevedorPeloDocumento)
{
    struct Caso {
        const char *documento;
        const char *cpf, *cnpj;
        bool envia;
    };
    const Caso casos[] = {
        {"529.982.247-25", "52998224725", "", true},
        {"11.222.333/0001-81", "", "11222333000181", true},
        {"1234567", "", "", false},       // short: no debtor
        {"123456789012", "", "", false},  // 12 digits is neither
        {"", "", "", false},
    };
    for (const Caso &c : casos) {
        const auto d = devedor_pix(QStringLiteral("Maria"), QString::fromLatin1(c.documento));
        ASSERT_EQ(d.has_value(), c.envia) << c.documento;
        // When a debtor exists, one of the two fields holds the bare digits and the other stays
        // empty.
        if (d) {
            EXPECT_EQ(d->cpf, QString::fromLatin1(c.cpf));
            EXPECT_EQ(d->cnpj, QString::fromLatin1(c.cnpj));
        }
    }
    // Amounts go as text with exactly two decimals, rounded: 60.9 gives "60.90" and 1234.567
    // rounds up to "1234.57".
    EXPECT_EQ(valor_pix(60.9), QStringLiteral("60.90"));
    EXPECT_EQ(valor_pix(1234.567), QStringLiteral("1234.57"));
    const QString txid = novo_txid();
    // A txid must be 26 to 35 letters or digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{26,35}$")).match(txid).hasMatch()) << txid.toStdString();
}

class PixComSimulador : public ::testing::Test
{
protected:
    // Fails every test of the fixture when the simulator can't start, showing its error text.
    void SetUp() override
    {
        QString erro;
        ASSERT_TRUE(sim.inicia(&erro)) << erro.toStdString();
    }
    // A minimal charge request: a CNPJ as the key, expiration 300 and the given value. Tests add a
    // debtor where needed.
    PedidoCobranca pedido(double valor) const
    {
        PedidoCobranca p;
        p.chave = QStringLiteral("11222333000181");
        p.valor = valor;
        p.expiracao = 300;
        return p;
    }
    // The simulator gets the option --validade-token 3600; tests that need tokens dropped force it
    // through /expira-tokens.
    PixTeste sim{{QStringLiteral("--validade-token"), QStringLiteral("3600")}};
};

TEST_F(PixComSimulador, CobrancaPagaDepoisDeConsultasEDevolvidaExata)
{
    // Script: as traced below, the charge is reported paid on the third query and the refund is
    // finished on its second query.
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=2;devolucao=1"), 200);
    ClientePix cliente(sim.config());
    const QString txid = novo_txid();
    CobrancaPix c;
    ProblemaPix p;
    PedidoCobranca pd = pedido(60.9);
    pd.devedor = devedor_pix(QStringLiteral("Maria Souza"), QStringLiteral("52998224725"));
    ASSERT_TRUE(cliente.criaCobranca(txid, pd, &c, &p)) << p.descricao().toStdString();
    EXPECT_EQ(c.txid, txid);
    EXPECT_EQ(c.status, StatusCobranca::Ativa);
    EXPECT_FALSE(c.location.isEmpty());
    EXPECT_EQ(sim.cobranca(txid).value(u"devedor").toObject().value(u"cpf").toString(), QStringLiteral("52998224725"));

    // The first two queries still report the charge active.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(cliente.consultaCobranca(txid, &c, &p));
        EXPECT_EQ(c.status, StatusCobranca::Ativa) << i;
    }
    ASSERT_TRUE(cliente.consultaCobranca(txid, &c, &p));
    ASSERT_EQ(c.status, StatusCobranca::Concluida);
    ASSERT_EQ(c.pix.size(), 1);
    const QString e2e = c.pix.first().endToEndId;
    // The paid Pix carries a 32-character endToEndId, used below to address the refund.
    EXPECT_EQ(e2e.size(), 32);
    EXPECT_DOUBLE_EQ(c.pix.first().valor, 60.90);

    // A paid charge cannot be removed.
    EXPECT_FALSE(cliente.removeCobranca(txid, nullptr, &p));
    // Removing a paid charge is a 400 whose problem type ends in CobOperacaoInvalida.
    EXPECT_EQ(p.http, 400);
    EXPECT_TRUE(p.tipo.endsWith(QStringLiteral("CobOperacaoInvalida")));

    DevolucaoPix d;
    // The e2e id serves as both the Pix id and the refund id; the refund is the full 60.90.
    ASSERT_TRUE(cliente.solicitaDevolucao(e2e, e2e, 60.9, QStringLiteral("Estorno de Venda"), &d, &p))
        << p.descricao().toStdString();
    EXPECT_EQ(d.status, StatusDevolucao::EmProcessamento);
    // The first query finds the refund still processing; the second finds it returned, with the
    // full value.
    ASSERT_TRUE(cliente.consultaDevolucao(e2e, e2e, &d, &p));
    EXPECT_EQ(d.status, StatusDevolucao::EmProcessamento);
    ASSERT_TRUE(cliente.consultaDevolucao(e2e, e2e, &d, &p));
    EXPECT_EQ(d.status, StatusDevolucao::Devolvido);
    EXPECT_DOUBLE_EQ(d.valor, 60.90);
    // Nothing more than was paid is ever refunded.
    EXPECT_FALSE(cliente.solicitaDevolucao(e2e, QStringLiteral("outra"), 0.01, QStringLiteral("x"), &d, &p));
    // The full amount is already returned, so even 0.01 more is refused with PixDevolucaoInvalida.
    EXPECT_TRUE(p.tipo.endsWith(QStringLiteral("PixDevolucaoInvalida")));
    // Every call in this test reused one token.
    EXPECT_EQ(cliente.tokensPedidos(), 1);
}

TEST_F(PixComSimulador, RemocaoProblemasETokenRenovado)
{
    ClientePix cliente(sim.config());
    const QString txid = novo_txid();
    CobrancaPix c;
    ProblemaPix p;
    // A zero amount is the provider's problem, shown as it came.
    EXPECT_FALSE(cliente.criaCobranca(txid, pedido(0), &c, &p));
    EXPECT_EQ(p.http, 400);
    EXPECT_TRUE(p.descricao().contains(QStringLiteral("CobOperacaoInvalida")));

    // The same txid is reused after the refused creation, so that failure left the txid free.
    ASSERT_TRUE(cliente.criaCobranca(txid, pedido(10), &c, &p));
    // The provider forgets every token: the client asks for a new one once and goes on.
    ASSERT_EQ(sim.controla(QStringLiteral("/expira-tokens")), 200);
    ASSERT_TRUE(cliente.consultaCobranca(txid, &c, &p)) << p.descricao().toStdString();
    // A second token means exactly one renewal after the simulator dropped the first.
    EXPECT_EQ(cliente.tokensPedidos(), 2);
    ASSERT_TRUE(cliente.removeCobranca(txid, &c, &p));
    // Removal reports the charge's new status through c, and the simulator stores the matching
    // status text.
    EXPECT_EQ(c.status, StatusCobranca::RemovidaRecebedor);
    EXPECT_EQ(sim.cobranca(txid).value(u"status").toString(), QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));

    // An unknown charge, an unavailable service: problems with their titles.
    EXPECT_FALSE(cliente.consultaCobranca(novo_txid(), &c, &p));
    EXPECT_EQ(p.http, 404);
    // The script makes the next query answer 503.
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "falha=consulta:503"), 200);
    EXPECT_FALSE(cliente.consultaCobranca(txid, &c, &p));
    EXPECT_EQ(p.http, 503);
    // The problem keeps the provider's title.
    EXPECT_FALSE(p.titulo.isEmpty());
}

TEST_F(PixComSimulador, CredenciaisErradasSemCertificadoELento)
{
    ConfigPix errada = sim.config();
    errada.clientSecret = QStringLiteral("outro");
    ClientePix recusado(errada);
    ProblemaPix p;
    // Passing null for the charge is accepted when only the problem is wanted.
    EXPECT_FALSE(recusado.consultaCobranca(novo_txid(), nullptr, &p));
    // A wrong secret is refused by the token request with 401.
    EXPECT_EQ(p.http, 401);
    // The secret is not what the operator sees.
    EXPECT_FALSE(p.descricao().contains(QStringLiteral("outro")));

    ConfigPix semCertificado = sim.config();
    semCertificado.arqPfx.clear();
    ClientePix anonimo(semCertificado);
    // With no PFX the client presents no certificate. http 0 means no HTTP status came back at
    // all.
    EXPECT_FALSE(anonimo.consultaCobranca(novo_txid(), nullptr, &p));
    EXPECT_EQ(p.http, 0);

    // An answer slower than the client's wait is no answer.
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "lento=1500"), 200);
    ConfigPix impaciente = sim.config();
    // A 500 ms wait against the 1500 ms delay the script set.
    impaciente.tempoLimiteMs = 500;
    ClientePix lento(impaciente);
    EXPECT_FALSE(lento.consultaCobranca(novo_txid(), nullptr, &p));
    EXPECT_EQ(p.http, 0);
}

TEST_F(PixComSimulador, CertificadoPemEmArquivosOuNoProprioTexto)
{
    // The test e-CNPJ as PEM: the certificate and its key, as files and as the settings' text.
    QFile pfx(certificado_teste().pfx);
    ASSERT_TRUE(pfx.open(QIODevice::ReadOnly));
    QSslKey chave;
    QSslCertificate certificado;
    // Loads the test certificate and its key from the PKCS#12 file with its password.
    ASSERT_TRUE(QSslCertificate::importPkcs12(&pfx, &chave, &certificado, nullptr, certificado_teste().senha.toUtf8()));
    QTemporaryDir pasta;
    const QString arqCert = pasta.filePath(QStringLiteral("cert.pem")), arqChave = pasta.filePath(QStringLiteral("chave.pem"));
    // Writes the certificate and the key as PEM files in the temporary folder.
    for (const auto &[arquivo, dados] : {std::pair{arqCert, certificado.toPem()}, std::pair{arqChave, chave.toPem()}}) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dados);
    }
    struct Caso {
        const char *nome;
        QString cert, chave;
    };
    // The same PEM pair given once as file paths and once as the text itself, in the same fields.
    // Both must work.
    const Caso casos[] = {
        {"arquivos", arqCert, arqChave},
        {"texto", QString::fromLatin1(certificado.toPem()), QString::fromLatin1(chave.toPem())},
    };
    for (const Caso &c : casos) {
        ConfigPix config = sim.config();
        // The PFX is cleared so only the PEM pair can authenticate the client.
        config.arqPfx.clear();
        config.arqCert = c.cert;
        config.arqChave = c.chave;
        ClientePix cliente(config);
        CobrancaPix cob;
        ProblemaPix p;
        EXPECT_TRUE(cliente.criaCobranca(novo_txid(), pedido(3), &cob, &p)) << c.nome << p.descricao().toStdString();
    }
}

TEST_F(PixComSimulador, LogSemCredenciais)
{
    QTemporaryDir pasta;
    ConfigPix c = sim.config();
    // The log goes to a temporary folder, removed with the QTemporaryDir.
    c.arquivoLog = pasta.filePath(QStringLiteral("log_pix.txt"));
    ClientePix cliente(c);
    CobrancaPix cob;
    ProblemaPix p;
    ASSERT_TRUE(cliente.criaCobranca(novo_txid(), pedido(5), &cob, &p));
    QFile log(c.arquivoLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray texto = log.readAll();
    // The request line itself must be logged.
    EXPECT_TRUE(texto.contains("PUT /api/v2/cob/"));
    // Neither the secret, a bearer token nor the Basic credentials (client id and secret, in
    // base64) may reach the log.
    EXPECT_FALSE(texto.contains("segredo"));
    EXPECT_FALSE(texto.contains("Bearer"));
    EXPECT_FALSE(texto.contains(QByteArray("orvex:segredo").toBase64()));
}

} // namespace

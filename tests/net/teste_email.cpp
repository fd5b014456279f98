// Sending mail through the shop's server, against the mail stand-in over
// STARTTLS with the server's certificate verified.
#include "sim/smtp/simulador_smtp.h"

#include "net/email.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using Simulador = orvex::sim::SimuladorSmtp;

namespace orvex {
namespace {

class Email : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Simulador::Config c;
        c.pastaCertificados = pasta.filePath(QStringLiteral("certificados"));
        sim = std::make_unique<Simulador>(c);
        QString erro;
        // Port 0 lets the system pick a free port; serverPort() then reads back the one chosen. An
        // ASSERT failing in SetUp keeps the test body from running against no server.
        ASSERT_TRUE(sim->inicia(0, &erro)) << erro.toStdString();
        conta.host = QStringLiteral("127.0.0.1");
        conta.porta = sim->serverPort();
        conta.tls = true;
        conta.ca = sim->ac();
        conta.usuario = conta.remetente = c.usuario;
        conta.senha = c.senha;
        conta.nomeRemetente = QStringLiteral("Casa Boa Vista");
        conta.esperaMs = 10000;
        // The attachment is written with non-ASCII bytes, so the test can look for both its
        // filename parameter and the base64 of its exact bytes in the sent data.
        anexo = pasta.filePath(QStringLiteral("35261211222333000181650010000000011000000012-nfce.pdf"));
        QFile f(anexo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed, and so flushed, when QFile goes out of scope at the end of SetUp.
        f.write("%PDF-1.4 ção");
    }
    MensagemEmail mensagem() const
    {
        // Both address lists are expected among the envelope recipients; subject and attachment
        // are the ones the first test searches for.
        return {{QStringLiteral("maria@exemplo.com.br")}, {QStringLiteral("contador@exemplo.com.br")},
                QStringLiteral("NFCe - XML - Casa Boa Vista ção"), {QStringLiteral("NFC-e Nr.000001"), QStringLiteral("Obrigado!")},
                {anexo}};
    }

    QTemporaryDir pasta;
    std::unique_ptr<Simulador> sim;
    ContaEmail conta;
    QString anexo;
};

TEST_F(Email, EnviadaComTlsAutenticacaoEAnexo)
{
    QString erro;
    ASSERT_TRUE(envia_email(conta, mensagem(), &erro)) << erro.toStdString();
    ASSERT_EQ(sim->mensagens().size(), 1);
    const Simulador::Mensagem &m = sim->mensagens().first();
    EXPECT_EQ(m.de, QStringLiteral("<loja@exemplo.com.br>"));
    EXPECT_EQ(m.para, (QStringList{"maria@exemplo.com.br", "contador@exemplo.com.br"}));
    // A subject with non-ASCII text is expected as an encoded word: its UTF-8 bytes in base64
    // between "=?UTF-8?B?" and "?=".
    const QByteArray subject = "Subject: =?UTF-8?B?" + QStringLiteral("NFCe - XML - Casa Boa Vista ção").toUtf8().toBase64() + "?=";
    EXPECT_TRUE(m.dados.contains(subject)) << m.dados.toStdString();
    EXPECT_TRUE(m.dados.contains("filename=\"35261211222333000181650010000000011000000012-nfce.pdf\""));
    EXPECT_TRUE(m.dados.contains(QByteArray("%PDF-1.4 ção").toBase64()));
    EXPECT_TRUE(m.dados.contains("NFC-e Nr.000001"));
    // The command log proves the session was upgraded with STARTTLS before the mail went out.
    EXPECT_TRUE(sim->comandos().contains(QStringLiteral("STARTTLS")));
}

TEST_F(Email, FalhasDizemPorQueSemMostrarASenha)
{
    struct Caso {
        const char *nome;
        std::function<void(ContaEmail &, MensagemEmail &)> prepara;
        const char *motivo; // part of the reason, when it is ours
    };
    // The first four cases fail at the server or the TLS handshake and are only checked for a
    // non-empty reason; the last three carry text that envia_email itself must put in the error.
    const Caso casos[] = {
        {"senha errada", [](ContaEmail &c, MensagemEmail &) { c.senha = QStringLiteral("errada-123"); }, nullptr},
        {"destinatário recusado", [this](ContaEmail &, MensagemEmail &) { sim->recusaDestinatario(QStringLiteral("maria@exemplo.com.br")); }, nullptr},
        {"certificado não confiável", [](ContaEmail &c, MensagemEmail &) { c.ca.clear(); }, nullptr},
        {"serviço fora", [this](ContaEmail &, MensagemEmail &) { sim->defineFora(true); }, nullptr},
        {"sem destinatário", [](ContaEmail &, MensagemEmail &m) { m.para.clear(); }, "Não foi informado email do destinatário !!"},
        {"anexo ausente", [](ContaEmail &, MensagemEmail &m) { m.anexos << QStringLiteral("/nao/existe.xml"); }, "/nao/existe.xml"},
        {"sem servidor", [](ContaEmail &c, MensagemEmail &) { c.host.clear(); }, "não foi configurado"},
    };
    for (const Caso &caso : casos) {
        ContaEmail c = conta;
        MensagemEmail m = mensagem();
        caso.prepara(c, m);
        QString erro;
        EXPECT_FALSE(envia_email(c, m, &erro)) << caso.nome;
        EXPECT_FALSE(erro.isEmpty()) << caso.nome;
        // Compared with the fixture's real password, which the wrong-password case changed only in
        // its copy.
        EXPECT_FALSE(erro.contains(conta.senha)) << caso.nome;
        if (caso.motivo) {
            EXPECT_TRUE(erro.contains(QString::fromUtf8(caso.motivo))) << caso.nome << ": " << erro.toStdString();
        }
        sim->defineFora(false);
    }
    // No failing case may leave a delivered message behind.
    EXPECT_TRUE(sim->mensagens().isEmpty());
}

} // namespace
} // namespace orvex

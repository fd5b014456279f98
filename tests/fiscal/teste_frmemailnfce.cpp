// The e-mail window with real keystrokes, sending through the shop's account
// to the mail stand-in, on both engines.
#include "sim/smtp/simulador_smtp.h"
#include "support/terminal_teste.h"

#include "fiscal/frmemailnfce.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Runs once per database engine through the instantiation at the bottom, and each run gets its own
// SMTP server and configuration.
class JanelaEmail : public TerminalPorMotor
{
protected:
    void SetUp() override
    {
        TerminalPorMotor::SetUp();
        // Nothing more is set up when the base class skipped the run or has already failed
        // fatally.
        if (IsSkipped() || HasFatalFailure())
            return;
        sim::SimuladorSmtp::Config c;
        c.pastaCertificados = pasta.filePath(QStringLiteral("smtp"));
        smtp = std::make_unique<sim::SimuladorSmtp>(c);
        // The server is started on port 0, and the port it actually listens on is read back
        // through serverPort() for the configuration row.
        ASSERT_TRUE(smtp->inicia(0));
        // The shop's mail account (operacao 0) points at the local server with that server's user
        // and password, TLS on, and a fixed copy address, so every mail sent also goes to that
        // address.
        executa(dm->banco(), QStringLiteral("INSERT INTO confignf (operacao, smtp_host, smtp_porta, smtp_user, smtp_senha, smtp_tls, "
                                            "smtp_cc) VALUES (0, '127.0.0.1', ?, ?, ?, ?, 'contador@exemplo.com.br')"),
                {smtp->serverPort(), c.usuario, c.senha, true});
        // Customer 7 starts with an empty email and a null email_nfe, so the window has no address
        // to propose.
        executa(dm->banco(), QStringLiteral("INSERT INTO cliente (codigo, nome, email, email_nfe) VALUES (7, 'MARIA', '', NULL)"));
        // The path table is given the server's certificate authority so that the TLS connection to
        // it can be checked.
        ajusta(QStringLiteral("UPDATE path SET SMTP_CA_Servidor = ?"), {smtp->ac()});
    }
    std::unique_ptr<sim::SimuladorSmtp> smtp;
};

TEST_P(JanelaEmail, EnviaPelaContaDaLojaESalvaNoCadastro)
{
    PedidoEmail pedido;
    pedido.assunto = QStringLiteral("Venda 000042");
    pedido.corpo = {QStringLiteral("Segue o comprovante da venda.")};
    pedido.cliente = 7;
    frmemailnfce janela(*terminal, pedido, envio_da_loja(*terminal));
    janela.show();
    QLineEdit *campo = janela.campoEmail();
    EXPECT_TRUE(campo->text().isEmpty()); // MARIA has no address yet

    // Enter on an empty field is refused with a message, and the window stays open.
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Não foi informado email do destinatário !!")});
    EXPECT_TRUE(janela.isVisible());

    // Down: the failure told, the window still open.
    smtp->defineFora(true);
    QTest::keyClicks(campo, QStringLiteral("Maria@Exemplo.com.br"));
    // Letters are lowercased as they are typed.
    EXPECT_EQ(campo->text(), QStringLiteral("maria@exemplo.com.br"));
    QTest::keyClick(campo, Qt::Key_Return);
    // value(1) gives an empty string if no second message arrived, so the check fails instead of
    // crashing.
    EXPECT_TRUE(operador.mensagens.value(1).startsWith(QStringLiteral("Não foi possível enviar o email !!!")));
    EXPECT_TRUE(janela.isVisible());

    smtp->defineFora(false);
    QTest::keyClick(campo, Qt::Key_F2);
    // F2 turns the save option on, which asks for the address to be written to the customer's
    // record after sending.
    EXPECT_TRUE(janela.salvar()->isChecked());
    QTest::keyClick(campo, Qt::Key_Return);
    EXPECT_EQ(operador.mensagens.value(2), QStringLiteral("Email enviado com sucesso !"));
    EXPECT_FALSE(janela.isVisible());
    ASSERT_EQ(smtp->mensagens().size(), 1);
    // The recipient comes first, followed by the copy address from the configuration.
    EXPECT_EQ(smtp->mensagens().first().para, (QStringList{"maria@exemplo.com.br", "contador@exemplo.com.br"}));
    EXPECT_TRUE(smtp->mensagens().first().dados.contains("Subject: Venda 000042"));
    EXPECT_EQ(valor(QStringLiteral("SELECT email_nfe FROM cliente WHERE codigo = 7")).toString(),
              QStringLiteral("maria@exemplo.com.br"));
    // With saving on, both the email and the email_nfe of customer 7 receive the address.
    EXPECT_EQ(valor(QStringLiteral("SELECT email FROM cliente WHERE codigo = 7")).toString(), QStringLiteral("maria@exemplo.com.br"));

    // The consumer's record is never given one customer's address.
    EXPECT_TRUE(guarda_email_cliente(dm->banco(), 1, QStringLiteral("outra@exemplo.com.br")));
    EXPECT_TRUE(valor(QStringLiteral("SELECT email_nfe FROM cliente WHERE codigo = 1")).toString().isEmpty());

    // The next time the address is proposed.
    frmemailnfce outra(*terminal, pedido, envio_da_loja(*terminal));
    // A second window for the same customer opens with the saved address already in the field.
    EXPECT_EQ(outra.campoEmail()->text(), QStringLiteral("maria@exemplo.com.br"));
}

ORVEX_NOS_DOIS_MOTORES(JanelaEmail);

} // namespace

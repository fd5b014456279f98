// The alert and password dialogs, driven with keystrokes.
#include "support/impressao.h"
#include "support/interacao_roteirizada.h"

#include "ui/alertas.h"
#include "ui/frmsenha.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace orvex;

// Mode 1 shows the OK button, and there only Return confirms; in mode 0 Return and Escape both
// close unconfirmed; any other key leaves the dialog open.
TEST(Alertas, ConfirmacaoEInformacao)
{
    struct Caso {
        int modo;
        Qt::Key tecla;
        bool fecha, confirmado;
    };
    const Caso casos[] = {
        {1, Qt::Key_Return, true, true},   {1, Qt::Key_Escape, true, false}, {1, Qt::Key_A, false, false},
        {0, Qt::Key_Return, true, false},  {0, Qt::Key_Escape, true, false}, {0, Qt::Key_Space, false, false},
    };
    for (const Caso &c : casos) {
        // A new dialog for each case, so no result carries over from the previous key.
        frmalerta dlg(QStringLiteral("Apagar o ítem selecionado ?!"), c.modo, QStringLiteral("* * *"));
        dlg.show();
        EXPECT_EQ(dlg.findChild<QPushButton *>(QStringLiteral("btok"))->isVisible(), c.modo == 1);
        QTest::keyClick(&dlg, c.tecla);
        EXPECT_EQ(!dlg.isVisible(), c.fecha) << c.modo << " " << c.tecla;
        EXPECT_EQ(dlg.confirmado(), c.confirmado) << c.modo << " " << c.tecla;
    }
}

TEST(Alertas, ListaEContagemRegressiva)
{
    frmalerta2 lista(QStringLiteral("Itens abaixo do mínimo"), QStringLiteral("* * *"),
                     {QStringLiteral("Arroz 1kg"), QStringLiteral("Feijão 1kg")}, true);
    lista.show();
    // With the last argument true, Enter on the list confirms it.
    QTest::keyClick(&lista, Qt::Key_Enter);
    EXPECT_TRUE(lista.confirmado());

    // The button counts down from 2, one step at a time, and when it ends the dialog closes by
    // itself as accepted.
    frmalertatef tef(QStringLiteral("TRANSAÇÃO APROVADA\rRETIRE O CARTÃO"), 0, 2000);
    tef.show();
    EXPECT_EQ(tef.textoBotao(), QStringLiteral("OK (2)"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tef.textoBotao() == QStringLiteral("OK (1)"); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tef.isVisible(); }, 2000));
    EXPECT_EQ(tef.result(), QDialog::Accepted);
}

namespace {

// Records every password request as "permission user/password" and lets only ANA with AB12 in, as
// code 7.
class AutenticadorFalso final : public Autenticador
{
public:
    std::optional<Usuario> porSenha(int permissao, const QString &usuario, const QString &senha) override
    {
        pedidos << QStringLiteral("%1 %2/%3").arg(permissao).arg(usuario, senha);
        if (usuario == u"ANA" && senha == u"AB12")
            return Usuario{7, QStringLiteral("Ana")};
        return std::nullopt;
    }
    // Badge ...14 exists and yields its owner; ...21 exists but yields no user; any other badge
    // does not exist. Badge lookups are never added to pedidos.
    std::optional<Usuario> porCracha(int, const QString &cracha, bool *existe) override
    {
        *existe = cracha == u"5600000000014" || cracha == u"5600000000021";
        if (cracha == u"5600000000014")
            return Usuario{1, QStringLiteral("Dono do crachá")};
        return std::nullopt;
    }
    QStringList pedidos;
};

} // namespace

TEST(Senha, UsuarioESenhaEmMaiusculas)
{
    AutenticadorFalso autenticador;
    teste::InteracaoRoteirizada operador;
    frmsenha dlg(211, autenticador, operador);
    dlg.show();
    // Waits until the window is active, so the focus checks below see real focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    QTest::keyClicks(dlg.campoUsuario(), QStringLiteral("ana"));
    EXPECT_EQ(dlg.campoUsuario()->text(), QStringLiteral("ANA"));
    QTest::keyClick(dlg.campoUsuario(), Qt::Key_Return);
    EXPECT_TRUE(dlg.campoSenha()->hasFocus());
    // Up goes back to the user field and Down returns to the password.
    QTest::keyClick(dlg.campoSenha(), Qt::Key_Up);
    EXPECT_TRUE(dlg.campoUsuario()->hasFocus());
    QTest::keyClick(dlg.campoUsuario(), Qt::Key_Down);
    QTest::keyClicks(dlg.campoSenha(), QStringLiteral("ab12"));
    EXPECT_EQ(dlg.campoSenha()->echoMode(), QLineEdit::Password);
    QTest::keyClick(dlg.campoSenha(), Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_TRUE(dlg.usuario());
    EXPECT_EQ(dlg.usuario()->codigo, 7);
    // A single request with both texts in upper case shows the typed lowercase was converted and
    // permission 211 was passed through.
    EXPECT_EQ(autenticador.pedidos, QStringList{QStringLiteral("211 ANA/AB12")});
}

// One authenticator and one operator serve all four dialogs, so the operator's messages and beeps
// count from the first dialog on.
TEST(Senha, SenhaErradaEscECrachas)
{
    AutenticadorFalso autenticador;
    teste::InteracaoRoteirizada operador;
    {
        frmsenha dlg(211, autenticador, operador);
        dlg.show();
        QTest::keyClicks(dlg.campoUsuario(), QStringLiteral("ANA"));
        QTest::keyClick(dlg.campoUsuario(), Qt::Key_Return);
        QTest::keyClicks(dlg.campoSenha(), QStringLiteral("errada"));
        QTest::keyClick(dlg.campoSenha(), Qt::Key_Return);
        // A wrong password rejects the dialog at once, with no user.
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.usuario());
    }
    {
        frmsenha dlg(211, autenticador, operador);
        dlg.show();
        QTest::keyClick(dlg.campoUsuario(), Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_FALSE(dlg.usuario());
    }
    {
        // An unknown badge: message, both fields cleared, the dialog stays.
        autenticador.pedidos.clear();
        frmsenha dlg(211, autenticador, operador);
        dlg.show();
        // A badge is typed into the user field, and Return looks it up.
        QTest::keyClicks(dlg.campoUsuario(), QStringLiteral("5600000000045"));
        QTest::keyClick(dlg.campoUsuario(), Qt::Key_Return);
        EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Usuário não encontrado !")});
        EXPECT_EQ(operador.bipes, 1);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.campoUsuario()->text().isEmpty());
        // A known badge with the right logs its owner in without a password.
        QTest::keyClicks(dlg.campoUsuario(), QStringLiteral("5600000000014"));
        QTest::keyClick(dlg.campoUsuario(), Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.usuario()->nome, QStringLiteral("Dono do crachá"));
        EXPECT_TRUE(dlg.campoSenha()->text().isEmpty());
        // Empty because the badge login used porCracha, which records nothing, after pedidos was
        // cleared.
        EXPECT_TRUE(autenticador.pedidos.isEmpty());
    }
    {
        // A known badge without the right closes unauthorised.
        frmsenha dlg(211, autenticador, operador);
        dlg.show();
        // This badge exists but porCracha returns no user for it.
        QTest::keyClicks(dlg.campoUsuario(), QStringLiteral("5600000000021"));
        QTest::keyClick(dlg.campoUsuario(), Qt::Key_Return);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.usuario());
    }
}

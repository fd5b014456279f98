/*
 * Runs the security prompt for one permission code. Enter in the user field either checks a badge
 * at once or moves to the password, and Enter in the password field checks user and password, both
 * through the Autenticador. A found user accepts the dialog, and any other outcome except an
 * unknown badge rejects it. usuario() keeps what the last check returned.
 */
#include "frmsenha.h"

#include "componentes.h"
#include "data/permissoes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

frmsenha::frmsenha(int permissao, Autenticador &autenticador, Interacao &interacao, QWidget *parent)
    : QDialog(parent)
    , m_permissao(permissao)
    , m_autenticador(autenticador)
    , m_interacao(interacao)
    , m_edtusuario(new QLineEdit)
    , m_edtsenha(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Segurança"));
    setObjectName(QStringLiteral("frmsenha"));
    m_edtusuario->setObjectName(QStringLiteral("edtusuario"));
    m_edtsenha->setObjectName(QStringLiteral("edtsenha"));
    m_edtsenha->setEchoMode(QLineEdit::Password);
    maiusculas(m_edtusuario);
    maiusculas(m_edtsenha);
    m_edtusuario->installEventFilter(this);
    m_edtsenha->installEventFilter(this);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Usuário"), m_edtusuario);
    campos->addRow(QStringLiteral("Senha"), m_edtsenha);
    auto *btok = new QPushButton(QStringLiteral("ENTER - Ok"));
    auto *btcancelar = new QPushButton(QStringLiteral("Cancelar"));
    // Neither button is default nor takes focus, so Enter and the arrow keys always land in a
    // field and are handled by eventFilter.
    for (QPushButton *b : {btok, btcancelar}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    connect(btok, &QPushButton::clicked, this, &frmsenha::ok);
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    m_edtusuario->setFocus();
}

bool frmsenha::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    const int tecla = static_cast<QKeyEvent *>(evento)->key();
    switch (tecla) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter and Return are consumed here, so they never reach a button or QDialog's own
        // handling.
        if (objeto == m_edtusuario)
            enterNoUsuario();
        else
            ok();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        (objeto == m_edtusuario ? m_edtsenha : m_edtusuario)->setFocus();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return QDialog::eventFilter(objeto, evento);
    }
}

void frmsenha::enterNoUsuario()
{
    const QString texto = m_edtusuario->text();
    // Text that is not a badge is taken as a user name, and the password is asked next.
    if (!eh_cracha(texto)) {
        m_edtsenha->setFocus();
        return;
    }
    // The badge is the credential: its owner's password is never shown here.
    bool existe = false;
    m_usuario = m_autenticador.porCracha(m_permissao, texto, &existe);
    // An unknown badge keeps the dialog open with both fields empty for another try.
    if (!existe) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Usuário não encontrado !"));
        m_edtusuario->clear();
        m_edtsenha->clear();
        m_edtusuario->setFocus();
        return;
    }
    // A badge that exists but gives no user rejects the dialog.
    if (m_usuario)
        accept();
    else
        reject();
}

void frmsenha::ok()
{
    // A wrong user or password rejects at once: this dialog gives no second try.
    m_usuario = m_autenticador.porSenha(m_permissao, m_edtusuario->text(), m_edtsenha->text());
    if (m_usuario)
        accept();
    else
        reject();
}

} // namespace orvex

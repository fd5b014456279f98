/*
 * Sends a fiscal document by e-mail from the shop's account and can keep the address used on the
 * customer's register. envia_pela_loja reads the fiscal configuration at each send, builds the
 * account from it and adds the shop's copy address. envio_da_loja wraps that in an EnviaEmail
 * bound to one terminal's database, shop data and CA path. The dialog proposes an address from the
 * customer's record and sends through whatever EnviaEmail it was given. Only after a successful
 * send does it save the address with guarda_email_cliente, and only when the F2 box is ticked.
 */
#include "frmemailnfce.h"

#include "config_fiscal.h"

#include "data/banco.h"
#include "data/interacao.h"
#include "print/terminal.h"
#include "ui/componentes.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

bool envia_pela_loja(const Banco &loja, const ConfigLoja &dados, const QString &caServidor, MensagemEmail mensagem, QString *erro)
{
    // If the fiscal configuration cannot be read, nothing is sent and erro carries what le
    // reported.
    const auto fiscal = ConfigFiscal::le(loja, erro);
    if (!fiscal)
        return false;
    ContaEmail conta = ConfigurarEmail(*fiscal, dados);
    // The caller's CA path replaces whatever ConfigurarEmail put there; an empty one is passed on
    // as it is.
    conta.ca = caServidor;
    // The shop's copy, unless it is the recipient already.
    const QString copia = fiscal->smtp_cc.trimmed();
    // QStringList::contains compares whole entries, so the copy address is skipped only when it is
    // already one of the recipients, in any letter case. mensagem is taken by value, so the
    // caller's message is not changed.
    if (!copia.isEmpty() && !mensagem.para.contains(copia, Qt::CaseInsensitive))
        mensagem.copia << copia;
    return envia_email(conta, mensagem, erro);
}

EnviaEmail envio_da_loja(Terminal &terminal)
{
    // The terminal is captured by reference, so it must outlive the returned function. Database,
    // shop data and CA path are fetched again at each call, not when the function is built.
    return [&terminal](MensagemEmail mensagem, QString *erro) {
        return envia_pela_loja(terminal.dm().banco(), terminal.configLoja(), terminal.path().texto(QStringLiteral("SMTP_CA_Servidor")),
                               std::move(mensagem), erro);
    };
}

bool guarda_email_cliente(const Banco &loja, int cliente, const QString &endereco, QString *erro)
{
    // Code 1 reports success without touching the database.
    if (cliente == 1)
        return true;
    // email_nfe is always overwritten. email is filled only when it is null or empty, and then
    // with the first 40 characters of the address.
    return loja.executa(QStringLiteral("UPDATE cliente SET email_nfe = ?, email = CASE WHEN email IS NULL OR email = '' THEN ? "
                                       "ELSE email END WHERE codigo = ?"),
                        {endereco, endereco.left(40), cliente}, erro);
}

frmemailnfce::frmemailnfce(Terminal &terminal, PedidoEmail pedido, EnviaEmail envia, QWidget *pai)
    : QDialog(pai)
    , m_terminal(terminal)
    , m_pedido(std::move(pedido))
    , m_envia(std::move(envia))
    , m_edtemail(new QLineEdit)
    , m_salvar(new QCheckBox(QStringLiteral("F2 - Salvar email no cadastro ( Somente para cliente cadastrado )")))
{
    setObjectName(QStringLiteral("frmemailnfce"));
    setWindowTitle(QStringLiteral("Envio de email da NFCe"));
    using enum PedidoEmail::Tipo;
    // The heading follows the request's type; Generico, and any other value, gets the plain "Envio
    // de Email".
    const QString titulo = m_pedido.tipo == Nfce  ? QStringLiteral("Envio de Email para destinatario de NFC-e")
                           : m_pedido.tipo == Nfe ? QStringLiteral("Envio de Email para destinatario de NF-e")
                                                  : QStringLiteral("Envio de Email");
    auto *corpo = new QVBoxLayout(this);
    corpo->addWidget(novoTitulo(titulo));
    if (m_pedido.cliente) {
        // With a customer, its email_nfe is proposed, falling back to email when that is blank. If
        // the query fails or finds no row, the field stays empty. The panel text is shown only
        // when there is no customer.
        auto q = terminal.dm().banco().consulta(QStringLiteral("SELECT email_nfe, email FROM cliente WHERE codigo = ?"),
                                                {*m_pedido.cliente});
        if (q && q->next())
            m_edtemail->setText(q->value(0).toString().trimmed().isEmpty() ? q->value(1).toString().trimmed()
                                                                           : q->value(0).toString().trimmed());
    } else if (!m_pedido.painel.isEmpty()) {
        corpo->addWidget(new QLabel(m_pedido.painel));
    }
    m_edtemail->setObjectName(QStringLiteral("edtemail"));
    m_edtemail->setMaxLength(60);
    // Enter and F2 typed in the field go through eventFilter first, so the line edit never sees
    // them.
    m_edtemail->installEventFilter(this);
    // textEdited fires only on user edits and not on setText, so lowercasing here does not loop.
    // The cursor is put back because setText moves it to the end.
    connect(m_edtemail, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const int cursor = m_edtemail->cursorPosition();
        m_edtemail->setText(texto.toLower());
        m_edtemail->setCursorPosition(cursor);
    });
    corpo->addWidget(new QLabel(QStringLiteral("Email do destinatário")));
    corpo->addWidget(m_edtemail);
    m_salvar->setObjectName(QStringLiteral("cbsalvar"));
    // Without focus, the box cannot take focus away from the address field, so Enter keeps
    // sending.
    m_salvar->setFocusPolicy(Qt::NoFocus);
    corpo->addWidget(m_salvar);
    auto *enviar = novoBotao(QStringLiteral("&Enviar"), "btenviar");
    connect(enviar, &QPushButton::clicked, this, &frmemailnfce::envia);
    corpo->addWidget(enviar);
    m_edtemail->setFocus();
}

bool frmemailnfce::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_edtemail && evento->type() == QEvent::KeyPress) {
        // Returning true consumes the key. Any other key falls through to the base filter and
        // reaches the line edit normally.
        switch (static_cast<QKeyEvent *>(evento)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            envia();
            return true;
        case Qt::Key_F2:
            m_salvar->toggle();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmemailnfce::keyPressEvent(QKeyEvent *evento)
{
    // F2 pressed while focus is elsewhere in the dialog toggles the same box.
    if (evento->key() == Qt::Key_F2) {
        m_salvar->toggle();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void frmemailnfce::envia()
{
    Interacao &ui = m_terminal.interacao();
    const QString endereco = m_edtemail->text().trimmed();
    // A blank address, spaces included, beeps and keeps the dialog open without calling the
    // sender.
    if (endereco.isEmpty()) {
        ui.bipe();
        ui.alerta(QStringLiteral("Não foi informado email do destinatário !!"));
        return;
    }
    bool enviado = false;
    QString erro;
    // The send runs inside aguarda, which shows the waiting text. The message has the typed
    // address as its only recipient and an empty copy list; envia_pela_loja may still add the
    // shop's copy.
    ui.aguarda(QStringLiteral("TRANSMITINDO EMAIL...\n%1\nAguarde !!").arg(endereco), [&] {
        enviado = m_envia({{endereco}, {}, m_pedido.assunto, m_pedido.corpo, m_pedido.anexos}, &erro);
    });
    // On failure the error text is listed and the dialog stays open, so the address can be
    // corrected and sent again.
    if (!enviado) {
        ui.bipe();
        ui.alertaLista(QStringLiteral("Não foi possível enviar o email !!!"), QStringLiteral("Observe a mensagem abaixo !"), {erro},
                       false, 0);
        return;
    }
    // Saving is tried only after a successful send, with the box ticked and a customer set. A
    // failed save does not undo the send; the success message and accept still follow.
    if (QString falha; m_salvar->isChecked() && m_pedido.cliente &&
                       !guarda_email_cliente(m_terminal.dm().banco(), *m_pedido.cliente, endereco, &falha))
        ui.alerta(QStringLiteral("O email foi enviado, mas não foi salvo no cadastro."), 0, falha);
    ui.alerta(QStringLiteral("Email enviado com sucesso !"));
    // Accepted is the result extras_gerenciador_nfce reports as "sent".
    accept();
}

} // namespace orvex

/*
 * Builds the TEF cancel dialog around a FluxoCancelamentoPayer that it owns. The dialog is the
 * flow's VisorPayer: the flow writes its status through mensagem and ends the dialog through
 * fecha. The form shows the payment's date and time, form and value as read-only fields. Both
 * buttons, and the keys that press them, only forward to the flow's cancelar and voltar.
 */
#include "frmcancelatef.h"

#include "payer_servico.h"

#include "data/funcoes.h"
#include "ui/componentes.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Read-only and unable to take focus, so key presses reach the dialog. The object name lets
// campo() find the field later.
QLineEdit *leitura(const QString &texto, const char *nome)
{
    auto *e = new QLineEdit(texto);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

frmcancelatef::frmcancelatef(ServicoPayer &servico, const PagamentoPayer &pagamento, QWidget *parent)
    : QDialog(parent)
    , m_fluxo(std::make_unique<FluxoCancelamentoPayer>(servico, *this, pagamento.idPayer, pagamento.codAutorizacao))
    , m_status(new QLabel(QStringLiteral("* * *")))
    , m_cancelar(novoBotao(QStringLiteral("F2 - Cancelar pagamento"), "btcancelar"))
    , m_voltar(novoBotao(QStringLiteral("ESC - Voltar"), "btvoltar"))
{
    setObjectName(QStringLiteral("frmcancelatef"));
    setWindowTitle(QStringLiteral("Cancelamento de transação TEF"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(novoTitulo(QStringLiteral("CANCELAMENTO DE TEF")));
    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Pagamento recebido em"),
                   leitura(pagamento.data.toString(QStringLiteral("dd/MM/yyyy")) + u' ' +
                               pagamento.hora.toString(QStringLiteral("HH:mm:ss")),
                           "edtquando"));
    campos->addRow(QStringLiteral("Forma de pagamento"), leitura(pagamento.forma, "edtforma"));
    // The formatted value is trimmed of any blanks around it before it is shown.
    campos->addRow(QStringLiteral("Valor R$"), leitura(formata_valor(pagamento.valor).trimmed(), "edtvalor"));
    v->addLayout(campos);
    m_status->setObjectName(QStringLiteral("pnlstatus"));
    m_status->setAlignment(Qt::AlignCenter);
    QFont f = m_status->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 4);
    m_status->setFont(f);
    v->addWidget(m_status);
    auto *h = new QHBoxLayout;
    h->addStretch();
    h->addWidget(m_cancelar);
    h->addWidget(m_voltar);
    v->addLayout(h);
    // The buttons hold no logic of their own; the flow decides what each press does.
    connect(m_cancelar, &QPushButton::clicked, this, [this] { m_fluxo->cancelar(); });
    connect(m_voltar, &QPushButton::clicked, this, [this] { m_fluxo->voltar(); });
}

frmcancelatef::~frmcancelatef() = default;

QLineEdit *frmcancelatef::campo(const char *nome) const
{
    return findChild<QLineEdit *>(QString::fromLatin1(nome));
}

void frmcancelatef::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_F2:
    // Enter counts as F2, so it cancels the payment rather than accepting the dialog.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_cancelar->click();
        return;
    case Qt::Key_Escape:
        m_voltar->click();
        return;
    default:
        QDialog::keyPressEvent(evento);
    }
}

void frmcancelatef::reject()
{
    // Closing the window goes through voltar while the flow is not finished, so the flow decides
    // whether to leave. Only once it is closed does the dialog really reject.
    if (!m_fluxo->fechado())
        m_voltar->click();
    else
        QDialog::reject();
}

void frmcancelatef::mensagem(const QString &texto)
{
    m_status->setText(texto);
}

void frmcancelatef::fecha()
{
    // The dialog's result is Accepted only when the flow reports the payment cancelled; any other
    // ending gives Rejected.
    done(m_fluxo->cancelado() ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace orvex

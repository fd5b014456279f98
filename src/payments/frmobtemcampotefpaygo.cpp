/*
 * Asks the card client's field with an editor chosen by tipo_campo_tef. Money and decimal fields
 * collect digits in m_digitos through the event filter and show them via mostra_digitos_tef.
 * Read-only fields just show the initial value, and text fields may be limited to digits or made
 * upper case by tipoEntrada. accept checks the length with tamanho_campo_tef and keeps the answer
 * built by resposta_campo_tef. resposta stays empty when the dialog is cancelled.
 */
#include "frmobtemcampotefpaygo.h"

#include "data/interacao.h"
#include "ui/componentes.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvex {

frmobtemcampotefpaygo::frmobtemcampotefpaygo(const CampoTef &campo, Interacao &interacao, QWidget *pai)
    : QDialog(pai)
    , m_campo(campo)
    , m_tipo(tipo_campo_tef(campo))
    , m_interacao(interacao)
    , m_edt(new QLineEdit)
{
    setObjectName(QStringLiteral("frmobtemcampotefpaygo"));
    setWindowTitle(QStringLiteral("Forneça a informação"));
    m_edt->setObjectName(QStringLiteral("edtcampo"));
    m_edt->setText(inicial_campo_tef(campo));
    if (campo.oculto)
        m_edt->setEchoMode(QLineEdit::Password);
    if (!campo.mascara.isEmpty())
        m_edt->setPlaceholderText(campo.mascara);
    switch (m_tipo) {
    case TipoCampoTef::Moeda:
    case TipoCampoTef::Decimal:
        // The editor itself never changes its text here; only eventFilter rewrites it.
        m_edt->setReadOnly(true); // the digits are taken by the filter
        m_edt->installEventFilter(this);
        break;
    case TipoCampoTef::Leitura:
        m_edt->setReadOnly(true);
        break;
    case TipoCampoTef::Texto:
        // tipoEntrada 2 allows only digits and 3 forces upper case; any other value leaves free
        // text.
        if (campo.tipoEntrada == 2)
            m_edt->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_edt));
        else if (campo.tipoEntrada == 3)
            maiusculas(m_edt);
        break;
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(campo.titulo));
    layout->addWidget(m_edt);
    layout->addLayout(novosBotoes(this, QStringLiteral("ESC - Cancelar")));
    m_edt->setFocus();
}

std::optional<QString> frmobtemcampotefpaygo::pergunta(const CampoTef &campo, Interacao &interacao, QWidget *pai)
{
    frmobtemcampotefpaygo janela(campo, interacao, pai);
    janela.exec();
    return janela.resposta();
}

bool frmobtemcampotefpaygo::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_edt && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        const QString texto = tecla->text();
        if (texto.size() == 1 && texto.at(0).isDigit()) {
            // A tamanhoMaximo of 0 or less means no cap; digits past the cap are dropped silently.
            if (m_campo.tamanhoMaximo <= 0 || m_digitos.size() < m_campo.tamanhoMaximo)
                m_digitos += texto;
        } else if (tecla->key() == Qt::Key_Backspace) {
            m_digitos.chop(1);
        } else {
            // Other keys, such as Enter and Esc, pass on, so the dialog can still answer or
            // cancel.
            return QDialog::eventFilter(objeto, evento);
        }
        // The shown text is rebuilt from all the digits after each change.
        m_edt->setText(mostra_digitos_tef(m_tipo, m_digitos));
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

QString frmobtemcampotefpaygo::digitado() const
{
    // For money and decimal fields the answer is the raw digits, not the formatted text shown.
    return m_tipo == TipoCampoTef::Moeda || m_tipo == TipoCampoTef::Decimal ? m_digitos : m_edt->text();
}

void frmobtemcampotefpaygo::accept()
{
    const QString texto = digitado();
    // A non-empty text is the refusal message; the dialog beeps, warns and stays open.
    if (const QString recusa = tamanho_campo_tef(m_campo, texto); !recusa.isEmpty()) {
        m_interacao.bipe();
        m_interacao.alerta(recusa);
        return;
    }
    // The answer is set only here, so a cancelled dialog leaves it empty.
    m_resposta = resposta_campo_tef(m_campo, texto);
    QDialog::accept();
}

} // namespace orvex

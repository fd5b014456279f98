/*
 * Builds the voiding dialog: a reason field kept in capitals with Enter, Esc and the double quote
 * filtered out, a digits-only number field, and one button. Pressing the button runs inutiliza,
 * which checks both fields and hands the number and reason to the injected Inutiliza callback
 * behind the interaction's waiting screen. It then reports the callback's answer and closes the
 * dialog whatever the outcome.
 */
#include "frmanular.h"

#include "data/interacao.h"
#include "ui/componentes.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvex {

frmanular::frmanular(Interacao &interacao, Inutiliza inutiliza, QWidget *pai)
    : QDialog(pai)
    , m_interacao(interacao)
    , m_inutiliza(std::move(inutiliza))
    , m_edtmotivo(new QLineEdit)
    , m_edtnumeroi(new QLineEdit)
{
    setObjectName(QStringLiteral("frmanular"));
    setWindowTitle(QStringLiteral("Inutilização de numeração"));
    m_edtmotivo->setObjectName(QStringLiteral("edtmotivo"));
    m_edtmotivo->setMaxLength(50);
    m_edtmotivo->installEventFilter(this);
    // textEdited fires only on edits by the user, so the setText below does not re-enter this
    // lambda. The cursor is put back because setText moves it to the end.
    connect(m_edtmotivo, &QLineEdit::textEdited, this, [this](const QString &texto) {
        const int cursor = m_edtmotivo->cursorPosition();
        m_edtmotivo->setText(texto.toUpper());
        m_edtmotivo->setCursorPosition(cursor);
    });
    m_edtnumeroi->setObjectName(QStringLiteral("edtnumeroi"));
    // At most nine digits, so toInt cannot overflow an int (999999999 fits). An empty text passes
    // the validator and is refused later through toInt's ok flag.
    m_edtnumeroi->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), m_edtnumeroi));

    auto *corpo = new QVBoxLayout(this);
    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Justificativa da inutilização"), m_edtmotivo);
    campos->addRow(QStringLiteral("Número"), m_edtnumeroi);
    corpo->addLayout(campos);
    auto *botao = novoBotao(QStringLiteral("&Inutilizar"), "btinutilizar");
    connect(botao, &QPushButton::clicked, this, &frmanular::inutiliza);
    corpo->addWidget(botao);
    m_edtmotivo->setFocus();
}

// Enter, Esc and the double quote never reach the reason.
bool frmanular::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_edtmotivo && evento->type() == QEvent::KeyPress) {
        const auto *tecla = static_cast<QKeyEvent *>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter || tecla->key() == Qt::Key_Escape ||
            tecla->text() == u"\"")
            return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmanular::inutiliza()
{
    const QString justificativa = m_edtmotivo->text().trimmed();
    bool ok = false;
    const int numero = m_edtnumeroi->text().toInt(&ok);
    // The trimmed reason needs at least 16 characters, so exactly 15 is refused. A number of 0 is
    // refused too.
    if (!ok || numero <= 0 || justificativa.size() <= 15) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Falta dados para realizar a operação !!"));
        return;
    }
    bool inutilizado = false;
    QString erro;
    // The callback runs inside aguarda, and inutilizado and erro are captured by reference so
    // their values can be read once it returns.
    m_interacao.aguarda(QStringLiteral("Inutilizando a NFC-e nº %1...").arg(numero),
                        [&] { inutilizado = m_inutiliza(numero, justificativa, &erro); });
    if (inutilizado)
        m_interacao.alerta(QStringLiteral("O Número foi inutilizado !!"));
    else
        m_interacao.alertaLista(QStringLiteral("O número %1 não foi inutilizado !!").arg(numero),
                                QStringLiteral("Observe a mensagem abaixo !"), {erro}, false, 0);
    // Accepts even when the voiding failed, so a caller cannot tell the outcome from exec's
    // result.
    accept();
}

} // namespace orvex

#include "campo_valor.h"

#include "data/funcoes.h"

#include <QKeyEvent>
#include <QTimer>

namespace orvex {

CampoValor::CampoValor(const QString &nome, int casas, QWidget *pai)
    : QLineEdit(pai)
    , m_casas(casas)
{
    setObjectName(nome);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setMaxLength(20);
    defineValor(0);
}

double CampoValor::valor() const
{
    // Only the operator's own typing is read as text; the figures this
    // window wrote are kept as numbers.
    return isModified() ? texto_para_valor(text()) : m_valor;
}

void CampoValor::defineValor(double valor)
{
    m_valor = valor;
    setText(valor_na_tela(valor, m_casas));
}

void CampoValor::keyPressEvent(QKeyEvent *evento)
{
    const QString texto = evento->text();
    const bool atalho = evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!atalho && texto.size() == 1 && texto.at(0).isPrint()) {
        const QChar c = texto.at(0);
        if (c == u'.' || c == u',')
            insert(QStringLiteral(","));
        else if (c.isDigit())
            QLineEdit::keyPressEvent(evento);
        evento->accept();
        return;
    }
    QLineEdit::keyPressEvent(evento);
}

void CampoValor::focusInEvent(QFocusEvent *evento)
{
    QLineEdit::focusInEvent(evento);
    // Back from an alert or a list the operator's typing stays as it was.
    const Qt::FocusReason motivo = evento->reason();
    if (motivo == Qt::ActiveWindowFocusReason || motivo == Qt::PopupFocusReason)
        return;
    selectAll();
    // A click places the cursor after this; the selection comes back once it is done.
    if (motivo == Qt::MouseFocusReason)
        QTimer::singleShot(0, this, [this] {
            if (hasFocus())
                selectAll();
        });
}

void CampoValor::focusOutEvent(QFocusEvent *evento)
{
    QLineEdit::focusOutEvent(evento);
    // An alert opened over the window takes the focus away for a moment, and
    // a window closing takes it for good: neither is the operator leaving the field.
    if (evento->reason() != Qt::ActiveWindowFocusReason && evento->reason() != Qt::PopupFocusReason
        && window()->isVisible())
        emit saiu();
}

void concluiCampoAtual(const QWidget *janela)
{
    if (auto *campo = qobject_cast<CampoValor *>(janela->focusWidget()))
        campo->conclui();
}

} // namespace orvex

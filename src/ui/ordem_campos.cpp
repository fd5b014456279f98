/*
 * Moves keyboard focus along a fixed list of fields. The constructor installs the object as an
 * event filter on each field. eventFilter turns Enter, Down and Up on a listed field into avanca
 * or recua, and both go through move, which skips fields that are gone, hidden or disabled.
 */
#include "ordem_campos.h"

#include <QKeyEvent>

namespace orvex {

OrdemCampos::OrdemCampos(QObject *dono, const QList<QWidget *> &campos, std::function<void()> aoFim, Teclas teclas)
    : QObject(dono)
    , m_aoFim(std::move(aoFim))
    , m_teclas(teclas)
{
    for (QWidget *campo : campos) {
        m_campos << campo;
        campo->installEventFilter(this);
    }
}

void OrdemCampos::move(QWidget *de, int passo)
{
    // The walk starts one step past de. A de not in the list gives indexOf -1, so a forward step
    // starts at the first field and a backward step ends at once. Reaching either end stops the
    // walk without wrapping.
    for (int i = int(m_campos.indexOf(de)) + passo; i >= 0 && i < m_campos.size(); i += passo) {
        QWidget *campo = m_campos.at(i);
        if (campo && campo->isVisible() && campo->isEnabled()) {
            campo->setFocus(passo > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void OrdemCampos::avanca(QWidget *de)
{
    move(de, 1);
}

void OrdemCampos::recua(QWidget *de)
{
    move(de, -1);
}

bool OrdemCampos::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QObject::eventFilter(objeto, evento);
    const auto *tecla = static_cast<QKeyEvent *>(evento);
    auto *campo = qobject_cast<QWidget *>(objeto);
    const int posicao = int(m_campos.indexOf(campo));
    // Keys from widgets not in the list are passed on. So is any modifier other than the keypad
    // one, so Shift+Enter or Ctrl+Down reach the field unchanged.
    if (posicao < 0 || (tecla->modifiers() & ~Qt::KeypadModifier))
        return QObject::eventFilter(objeto, evento);
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_teclas == Teclas::Setas)
            return QObject::eventFilter(objeto, evento);
        // Enter on the last field is swallowed even when aoFim is empty.
        if (posicao == m_campos.size() - 1) {
            if (m_aoFim)
                m_aoFim();
            return true;
        }
        avanca(campo);
        return true;
    case Qt::Key_Down:
        avanca(campo);
        return true;
    case Qt::Key_Up:
        recua(campo);
        return true;
    default:
        return QObject::eventFilter(objeto, evento);
    }
}

} // namespace orvex

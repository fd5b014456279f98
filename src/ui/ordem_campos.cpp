#include "ordem_campos.h"

#include <QKeyEvent>

namespace orvex {

OrdemCampos::OrdemCampos(QObject *dono, const QList<QWidget *> &campos, std::function<void()> aoFim)
    : QObject(dono)
    , m_aoFim(std::move(aoFim))
{
    for (QWidget *campo : campos) {
        m_campos << campo;
        campo->installEventFilter(this);
    }
}

bool OrdemCampos::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QObject::eventFilter(objeto, evento);
    const auto *tecla = static_cast<QKeyEvent *>(evento);
    const int posicao = int(m_campos.indexOf(qobject_cast<QWidget *>(objeto)));
    if (posicao < 0 || (tecla->modifiers() & ~Qt::KeypadModifier))
        return QObject::eventFilter(objeto, evento);
    const bool ultimo = posicao == m_campos.size() - 1;
    switch (tecla->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ultimo) {
            if (m_aoFim)
                m_aoFim();
            return true;
        }
        [[fallthrough]];
    case Qt::Key_Down:
        if (!ultimo)
            m_campos.at(posicao + 1)->setFocus(Qt::TabFocusReason);
        return true;
    case Qt::Key_Up:
        if (posicao > 0)
            m_campos.at(posicao - 1)->setFocus(Qt::BacktabFocusReason);
        return true;
    default:
        return QObject::eventFilter(objeto, evento);
    }
}

} // namespace orvex

/*
 * Installs itself as an event filter on the grid, which also becomes its parent, so it lives as
 * long as the grid. It sees each key press before the grid does, edits the characters and
 * Backspace it takes into the search field, and swallows them.
 */
#include "digitacao_grade.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace orvex {

DigitacaoNaGrade::DigitacaoNaGrade(QAbstractItemView *grade, QLineEdit *campo, char16_t ultimo)
    : QObject(grade)
    , m_campo(campo)
    , m_ultimo(ultimo)
{
    grade->installEventFilter(this);
}

bool DigitacaoNaGrade::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QObject::eventFilter(objeto, evento);
    const auto *tecla = static_cast<QKeyEvent *>(evento);
    if (tecla->key() == Qt::Key_Backspace) {
        // Removes one character, or none when the field is already empty, since chopped(0) keeps
        // the text whole.
        m_campo->setText(m_campo->text().chopped(qMin<qsizetype>(1, m_campo->text().size())));
        return true;
    }
    const QString texto = tecla->text();
    const bool atalho = tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // With Ctrl, Alt or Meta held the key stays a shortcut; a character above m_ultimo also goes
    // on to the grid, e.g. 'é' (233) when m_ultimo is the default 'z' (122).
    if (!atalho && texto.size() == 1 && texto.at(0).isPrint() && texto.at(0).unicode() >= 32
        && texto.at(0).unicode() <= m_ultimo) {
        m_campo->setText(m_campo->text() + texto.toUpper());
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}

} // namespace orvex

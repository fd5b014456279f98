#pragma once

#include <QObject>

class QAbstractItemView;
class QLineEdit;

namespace orvex {

// Keys typed on a pick list's grid go to its search field: a character from
// space to `ultimo` ("z" unless the list says otherwise) is appended in upper
// case, Backspace removes the last one. Every other key (arrows, Enter, Esc,
// function keys) keeps its usual work.
class DigitacaoNaGrade final : public QObject
{
public:
    DigitacaoNaGrade(QAbstractItemView *grade, QLineEdit *campo, char16_t ultimo = u'z');

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QLineEdit *m_campo;
    char16_t m_ultimo;
};

} // namespace orvex

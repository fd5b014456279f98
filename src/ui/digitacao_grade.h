#pragma once

#include <QObject>

class QAbstractItemView;
class QLineEdit;

namespace orvex {

// Keys typed on a pick list's grid go to its search field: a character from
// space to "z" is appended in upper case, Backspace removes the last one.
// Every other key (arrows, Enter, Esc, function keys) keeps its usual work.
class DigitacaoNaGrade final : public QObject
{
public:
    DigitacaoNaGrade(QAbstractItemView *grade, QLineEdit *campo);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QLineEdit *m_campo;
};

} // namespace orvex

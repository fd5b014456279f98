#pragma once

#include <QDate>

namespace orvex {

// A range of days picked on a month calendar. A plain pick starts a new range
// of one day; an extending pick (Shift held) stretches it from the day first
// picked to the new one, either way, up to maximoDias days.
class SelecaoPeriodo
{
public:
    static constexpr int maximoDias = 20000;

    void escolhe(const QDate &dia);
    void estende(const QDate &dia);

    QDate inicio() const { return m_inicio; }
    QDate fim() const { return m_fim; }

private:
    QDate m_ancora;
    QDate m_inicio;
    QDate m_fim;
};

} // namespace orvex

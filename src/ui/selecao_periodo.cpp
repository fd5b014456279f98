/*
 * Keeps a day range anchored where escolhe last picked. estende with no anchor acts as escolhe;
 * otherwise it spans anchor to dia, clamped to maximoDias days inclusive.
 */
#include "selecao_periodo.h"

namespace orvex {

void SelecaoPeriodo::escolhe(const QDate &dia)
{
    m_ancora = m_inicio = m_fim = dia;
}

void SelecaoPeriodo::estende(const QDate &dia)
{
    if (!m_ancora.isValid()) {
        escolhe(dia);
        return;
    }
    const qint64 alcance = maximoDias - 1;
    if (dia < m_ancora) {
        m_inicio = qMax(dia, m_ancora.addDays(-alcance));
        m_fim = m_ancora;
    } else {
        m_inicio = m_ancora;
        m_fim = qMin(dia, m_ancora.addDays(alcance));
    }
}

} // namespace orvex

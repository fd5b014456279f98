/*
 * Keeps the discount dialog's percent, discount and net consistent over a fixed gross. Each sai*
 * method rounds the figure the operator left to cents and derives the other two from it and the
 * gross.
 */
#include "descontos.h"

#include "data/funcoes.h"

namespace orvex {

namespace {

double centavos(double valor)
{
    return arredonda_abnt(valor, 2);
}

} // namespace

CalculoDescontos::CalculoDescontos(double bruto, double percentual, double valor)
    : m_bruto(centavos(bruto))
{
    // The given percent is kept as passed, only rounded, and is not recomputed from the value, so
    // the two can disagree until a field is left.
    m_descontos.percentual = centavos(percentual);
    m_descontos.valor = centavos(valor);
    m_descontos.liquido = centavos(m_bruto - m_descontos.valor);
}

double CalculoDescontos::percentualDe(double valor) const
{
    // With gross 200 and discount 30: 30 ÷ 200 × 100 = 15.00; a zero or negative gross yields 0
    // instead of dividing.
    return m_bruto > 0 ? centavos(valor / m_bruto * 100.0) : 0.0;
}

void CalculoDescontos::saiPercentual(double percentual)
{
    m_descontos.percentual = centavos(percentual);
    m_descontos.valor = centavos(m_bruto * m_descontos.percentual / 100.0);
    m_descontos.liquido = centavos(m_bruto - m_descontos.valor);
}

void CalculoDescontos::saiValor(double valor)
{
    m_descontos.valor = centavos(valor);
    m_descontos.percentual = percentualDe(m_descontos.valor);
    m_descontos.liquido = centavos(m_bruto - m_descontos.valor);
}

void CalculoDescontos::saiLiquido(double liquido)
{
    m_descontos.liquido = centavos(liquido);
    // A net typed above the gross gives a negative discount, the surcharge.
    m_descontos.valor = centavos(m_bruto - m_descontos.liquido);
    m_descontos.percentual = percentualDe(m_descontos.valor);
}

} // namespace orvex

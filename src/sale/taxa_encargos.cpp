/*
 * Keeps the surcharge figures of a card payment consistent. The constructor and each sai* setter
 * round the entered figure to the cent, then rebuild the dependent figures through
 * encargosPelaTaxa and somaTotal, so after any setter the total is amount plus charges. confirma
 * checks the figures before they are used, and cancela zeroes them.
 */
#include "taxa_encargos.h"

#include "data/funcoes.h"
#include "data/interacao.h"

namespace orvex {

namespace {

double centavos(double valor)
{
    return arredonda_abnt(valor, 2);
}

} // namespace

CalculoTaxa::CalculoTaxa(double valor, double taxa)
    : m_taxaDada(centavos(taxa))
{
    if (valor > 0) {
        m_valor = centavos(valor);
        m_taxa = m_taxaDada;
        encargosPelaTaxa();
    }
}

void CalculoTaxa::encargosPelaTaxa()
{
    m_encargos = centavos(m_valor * m_taxa / 100.0);
    somaTotal();
}

void CalculoTaxa::somaTotal()
{
    m_total = centavos(m_valor + m_encargos);
}

void CalculoTaxa::saiValor(double valor)
{
    m_valor = centavos(valor);
    somaTotal();
}

void CalculoTaxa::saiTaxa(double taxa)
{
    m_taxa = centavos(taxa);
    encargosPelaTaxa();
}

void CalculoTaxa::saiEncargos(double encargos)
{
    m_encargos = centavos(encargos);
    if (m_valor > 0) {
        // Example: an amount of 200.00 with charges of 7.00 gives 7 ÷ 200 × 100 = 3.50 percent.
        m_taxa = centavos(m_encargos / m_valor * 100.0);
        somaTotal();
        return;
    }
    // Without an amount above 0 no rate can be derived, so the given rate returns and the charges
    // are recomputed from it.
    m_taxa = m_taxaDada;
    encargosPelaTaxa();
}

void CalculoTaxa::saiTotal(double total)
{
    total = centavos(total);
    saiEncargos(total > 0 ? total - m_valor : m_encargos);
}

bool CalculoTaxa::confirma(Interacao &interacao) const
{
    if (m_valor > 0 && m_valor <= m_total)
        return true;
    interacao.bipe();
    interacao.alerta(QStringLiteral("O valor não é válido para efetuar o cálculo !"));
    return false;
}

void CalculoTaxa::cancela()
{
    m_valor = m_taxa = m_encargos = m_total = 0;
}

} // namespace orvex

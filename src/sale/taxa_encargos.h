#pragma once

namespace orvex {

class Interacao;

// The four figures of the surcharge dialog ("Taxa de encargos") for a card
// payment: the amount, the rate, the charges and the total. Each field the
// operator leaves is rounded to two decimals (ABNT) as the screen shows it,
// decides the others, and the total is always amount + charges.
class CalculoTaxa
{
public:
    // The amount and the method's rate. With an amount above 0 the charges
    // follow from the rate; with none every figure is 0.
    CalculoTaxa(double valor, double taxa);

    void saiValor(double valor);
    // charges = amount × rate ÷ 100
    void saiTaxa(double taxa);
    // rate = charges ÷ amount × 100; with no amount the method's rate comes
    // back and the charges follow from it.
    void saiEncargos(double encargos);
    // A total above 0 gives charges = total − amount, then as for the charges;
    // otherwise the charges stay and decide as above.
    void saiTotal(double total);

    // The figures can be confirmed: an amount above 0 and not above the
    // total. Otherwise beeps and tells the operator so.
    bool confirma(Interacao &interacao) const;
    // Cancelled: every figure 0, so the payment carries no surcharge.
    void cancela();

    double valor() const { return m_valor; }
    double taxa() const { return m_taxa; }
    double encargos() const { return m_encargos; }
    double total() const { return m_total; }

private:
    void encargosPelaTaxa();
    void somaTotal();

    double m_taxaDada;
    double m_valor = 0;
    double m_taxa = 0;
    double m_encargos = 0;
    double m_total = 0;
};

} // namespace orvex

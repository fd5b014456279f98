#pragma once

#include "taxa_encargos.h"

#include <QDialog>

namespace orvex {

class CampoValor;
class Interacao;

// "Taxa de encargos": the surcharge of a card payment, typed as a rate, as
// charges or as the total; leaving a field recomputes the others. Enter and
// Down go to the next field, Up to the previous one, and Enter in "Total R$"
// confirms. "Confirmar" refuses an amount of 0 or above the total; Esc
// cancels, and a cancelled dialog gives rate 0: no surcharge.
//
// The completion window opens it for a method of kind 3 when the terminal's
// `OX_Editar_Taxa_Encargos` is on, and charges what the dialog showed:
//
//     const double encargos = frmtaxa::pergunta(valor, forma.taxaEncargo, interacao, this);
class frmtaxa final : public QDialog
{
    Q_OBJECT

public:
    frmtaxa(double valor, double taxa, Interacao &interacao, QWidget *pai = nullptr);

    // Shows the dialog modally with the payment's amount and the method's
    // rate; the charges as the operator saw them (the rate shown is rounded
    // to two decimals, so the charges are not recomputed from it), 0 when it
    // was cancelled.
    static double pergunta(double valor, double taxa, Interacao &interacao, QWidget *pai = nullptr);

    const CalculoTaxa &calculo() const { return m_calculo; }

    CampoValor *campoValor() const { return m_edtvalor; }
    CampoValor *campoTaxa() const { return m_edttaxa; }
    CampoValor *campoEncargos() const { return m_edtencargos; }
    CampoValor *campoTotal() const { return m_edttotal; }

    void accept() override;
    void reject() override;

private:
    void mostra();

    Interacao &m_interacao;
    CalculoTaxa m_calculo;
    CampoValor *m_edtvalor;
    CampoValor *m_edttaxa;
    CampoValor *m_edtencargos;
    CampoValor *m_edttotal;
};

} // namespace orvex

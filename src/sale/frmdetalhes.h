#pragma once

#include "descontos.h"

#include <QDialog>

#include <optional>

namespace orvex {

class CampoValor;

// "Descontos": a total discount on the sale, typed as a percent, a value or
// the net to charge; leaving a field recomputes the other two. "ENTER - Ok"
// returns the figures (the field being typed counts as left); Esc returns
// nothing.
//
// The dialog changes nothing itself: the completion window applies what it
// returns. When the net returned is above the completion window's net (a
// surcharge), the difference becomes a new unit value (three decimals) of the
// last sale line, the completion window's gross and net follow that line and
// both windows recompute their totals. Then discount and
// percent are recomputed from that gross and the new net; when the completion
// window's net is above the new net (a discount) its percent, discount and
// net (new net + charges) are replaced. In every case it records that a
// total discount was given (`junta_descontos`).
//
//     if (const auto d = frmdetalhes::edita(bruto, percentual, desconto, this))
//         aplicaDesconto(*d);
class frmdetalhes final : public QDialog
{
    Q_OBJECT

public:
    frmdetalhes(double bruto, double percentual, double valor, QWidget *pai = nullptr);

    // Shows the dialog modally with the completion window's gross, discount
    // percent and discount value; the new figures, or nothing after Esc.
    static std::optional<Descontos> edita(double bruto, double percentual, double valor, QWidget *pai = nullptr);

    const Descontos &descontos() const { return m_calculo.descontos(); }

    CampoValor *campoBruto() const { return m_edtbruto; }
    CampoValor *campoPercentual() const { return m_edtpercentual; }
    CampoValor *campoValor() const { return m_edtvalor; }
    CampoValor *campoLiquido() const { return m_edtliquido; }

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void mostra();

    CalculoDescontos m_calculo;
    CampoValor *m_edtbruto;
    CampoValor *m_edtpercentual;
    CampoValor *m_edtvalor;
    CampoValor *m_edtliquido;
};

} // namespace orvex

#pragma once

namespace orvex {

// A total discount as the discount dialog shows it. A negative discount is a
// surcharge: the net the operator typed is above the gross.
struct Descontos {
    double percentual = 0;
    double valor = 0;
    double liquido = 0;
};

// The figures of the discount dialog ("Descontos") over a fixed gross. Each
// field the operator leaves decides the other two; every figure is kept as
// the screen shows it, rounded to two decimals (ABNT).
class CalculoDescontos
{
public:
    // The completion window's gross, percent and discount; the net is gross − discount.
    CalculoDescontos(double bruto, double percentual, double valor);

    // Leaving "F2 - Desconto %": discount = gross × percent ÷ 100, net = gross − discount.
    void saiPercentual(double percentual);
    // Leaving "Desconto R$": percent = discount ÷ gross × 100, net = gross − discount.
    void saiValor(double valor);
    // Leaving "Líquido R$": discount = gross − net, percent = discount ÷ gross × 100.
    void saiLiquido(double liquido);

    double bruto() const { return m_bruto; }
    const Descontos &descontos() const { return m_descontos; }

private:
    double percentualDe(double valor) const; // 0 when the gross is not positive

    double m_bruto;
    Descontos m_descontos;
};

} // namespace orvex

/*
 * Derives the figures shown for a stored sale from its head and lines, each rounded with
 * arredonda_abnt to the precision it states. When temTaxaTotal holds, the head's total discount
 * percent replaces each line's own discount in the line's net and discount figures.
 */
#include "valores_venda.h"

#include "data/funcoes.h"

#include <algorithm>

namespace orvex {

double liquido_linha(double qtde, double valor, double descontop)
{
    // Example: 3 units at 10.00 with 5 percent off give (10 − 0.50) × 3 = 28.50.
    return arredonda_abnt((valor - valor * descontop / 100.0) * qtde, 2);
}

QString CabecaVenda::descstatus() const
{
    return estornado ? QStringLiteral("Cancelada") : QStringLiteral("Ativa");
}

double CabecaVenda::vl_descontos_geral() const
{
    return arredonda_abnt(desconto + arredondamento, 2);
}

double CabecaVenda::vl_total_geral() const
{
    return arredonda_abnt(produtos + servicos + despesas + encargos - desconto - arredondamento, 2);
}

double CabecaVenda::percentual_desconto_total() const
{
    return produtos > 0 ? arredonda_abnt((desconto + arredondamento) / produtos * 100.0, 2) : 0.0;
}

double CabecaVenda::percentual_arredondamento() const
{
    const double base = produtos - desconto;
    // The rounding is taken as a percent of what remains after the discount. For example, 0.30 on
    // products of 100 less a discount of 10 gives 0.333.
    return base > 0 ? arredonda_abnt(arredondamento / base * 100.0, 3) : 0.0;
}

bool CabecaVenda::temTaxaTotal() const
{
    // A null value, the text "0", or any value that reads as 0 means there is no total discount.
    return !taxaDescTotal.isNull() && taxaDescTotal.toString() != u"0" && taxaDescTotal.toDouble() != 0;
}

double CabecaVenda::taxaTotal() const
{
    return temTaxaTotal() ? taxaDescTotal.toDouble() : 0.0;
}

double ItemVendido::total() const
{
    return qtde * valor;
}

double ItemVendido::total_liquido(const CabecaVenda &cabeca) const
{
    // A negative line discount counts as 0 here, while vl_descontos_geral uses it as stored.
    return liquido_linha(qtde, valor, cabeca.temTaxaTotal() ? cabeca.taxaTotal() : std::max(desconto, 0.0));
}

double ItemVendido::valor_liquido_unitario(const CabecaVenda &cabeca) const
{
    // The line's own discount is carried by the discount figures, not here.
    return cabeca.temTaxaTotal() ? valor - valor * cabeca.taxaTotal() / 100.0 : valor;
}

double ItemVendido::vl_descontos_geral(const CabecaVenda &cabeca) const
{
    const double taxa = cabeca.temTaxaTotal() ? cabeca.taxaTotal() : desconto;
    return arredonda_abnt(qtde * valor * taxa / 100.0, 4);
}

double ItemVendido::vl_desconto_percentual() const
{
    return desconto > 0 ? desconto / 100.0 * valor : 0.0;
}

QString situacao_entrega(const QVariant &status)
{
    // A null status, 0, or any code outside 1 to 3 reads as pending.
    switch (status.isNull() ? 0 : status.toInt()) {
    case 1:
        return QStringLiteral("Entregando");
    case 2:
        return QStringLiteral("Pronto");
    case 3:
        return QStringLiteral("Encerrado");
    default:
        return QStringLiteral("Pendente");
    }
}

} // namespace orvex

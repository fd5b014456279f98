#pragma once

#include <QString>
#include <QVariant>

namespace orvex {

// The figures every reader of a stored sale shows (receipts, the sale
// browsers, the NFC-e) but nobody stores. A missing value counts as 0.

// A line's net total as every reader of a stored sale derives it: the unit
// price less its percent discount, times the quantity, to the cent. The sale
// in progress stores the same figure, so screen, payment and receipt agree.
double liquido_linha(double qtde, double valor, double descontop);

// The head of a sale (`cupom`).
struct CabecaVenda {
    double produtos = 0, servicos = 0, despesas = 0, encargos = 0, desconto = 0, arredondamento = 0;
    QVariant taxaDescTotal; // `taxa_desc_total`: a total discount given as a percent
    bool estornado = false;

    QString descstatus() const;                 // "Ativa" / "Cancelada"
    double vl_descontos_geral() const;          // desconto + arredondamento
    double vl_total_geral() const;              // what the customer pays
    double percentual_desconto_total() const;   // of the products, two decimals
    double percentual_arredondamento() const;   // of the products after their discounts, three decimals
    // The total discount percent that applies to every line, when one was given.
    bool temTaxaTotal() const;
    double taxaTotal() const;
};

// A sold line (`cupom1`); `taxa` is the head's total discount percent, when there is one.
struct ItemVendido {
    double qtde = 0, valor = 0, desconto = 0, qtdeDevolvida = 0;

    double total() const;
    double total_liquido(const CabecaVenda &cabeca) const;
    double valor_liquido_unitario(const CabecaVenda &cabeca) const;
    double vl_descontos_geral(const CabecaVenda &cabeca) const; // four decimals
    double vl_desconto_percentual() const;
    double saldo_qtde_venda() const { return qtde - qtdeDevolvida; }
};

// A service line (`cupom3`).
struct ServicoVendido {
    double qtde = 0, valor = 0, desconto = 0;
    double total_bruto() const { return qtde * valor; }
    double total_liquido() const { return liquido_linha(qtde, valor, desconto); }
};

// `descc_status` of a home delivery (`cupom12.status`).
QString situacao_entrega(const QVariant &status);

} // namespace orvex

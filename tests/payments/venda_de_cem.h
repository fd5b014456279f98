#pragma once

// The card tests' sale: one product of 100,00 in the sale in progress, and
// the real closing on the open shift 1.
#include "support/venda_teste.h"

#include "cash/turnos.h"
#include "sale/fechamento.h"

namespace orvex::teste {

class VendaDeCem : public VendaPorMotor
{
protected:
    // The line (product 2, sold by 1) and the closing that will record it.
    void vendeCem()
    {
        LinhaVenda l;
        l.codigo = 2;
        l.qtde = 1;
        l.valor = l.liquidou = l.preco = l.liquido = l.bruto = 100;
        l.codigoAtendente = l.codigoVendedor = 1;
        EXPECT_TRUE(venda->gravaLinha(l));
        turno.numero = 1;
        turno.quemabriu = 1;
        fechamento = std::make_unique<FechamentoEmLote>(*terminal, ExtrasFechamento{.venda = *venda, .turno = turno});
    }

    Turno turno;
    std::unique_ptr<FechamentoEmLote> fechamento;
};

} // namespace orvex::teste

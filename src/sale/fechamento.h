#pragma once

#include "fim_venda.h"

#include "cash/turnos.h"

#include <QString>

#include <optional>

namespace orvex {

class Terminal;

// Document numbers of a sale, EAN-13 codes with their check digit.
QString dup_pagamento(qlonglong venda, int linha); // "514" + sale (7) + payment row (2)
QString numero_vale_troco(qlonglong venda);        // "534" + sale (9)
QString barra_venda(qlonglong venda);              // "520000" + sale (6)
// Line keys: the sale's last 8 digits and the item in 2 (`cupom1`, `cupom13`,
// `cupom15`); the sale and the item in 3 (`cupom11`).
qlonglong item_linha(qlonglong venda, int item);
qlonglong item_entrega(qlonglong venda, int item);

// What the closing needs besides the terminal.
struct ExtrasFechamento {
    VendaEmCurso &venda;
    const Turno &turno;
};

// Closing a sale: every record of the operation is appended to the sale's
// batch file "temp/cupom_<9 digits>.txt" with bound values and the batch runs
// as one transaction, so the shared database gets the whole sale or nothing.
// The sale in progress carries a closing mark written into the sale head in
// that same transaction: a sale whose mark is already stored was closed
// (a crash after the commit), and is never closed twice.
class FechamentoEmLote final : public FechamentoVenda
{
public:
    FechamentoEmLote(Terminal &terminal, ExtrasFechamento extras) : m_terminal(terminal), m_extras(extras) {}

    std::optional<qlonglong> fecha(const PedidoFechamento &pedido, const TotaisFim &totais,
                                   bool imprimeAdicional) override;
    // Sales (0) and loaded service orders (4); the other modes' records are not built yet.
    bool aceita(ModoOperacao tipoOperacao) const override { return fecha_venda(tipoOperacao); }

private:
    Terminal &m_terminal;
    ExtrasFechamento m_extras;
};

} // namespace orvex

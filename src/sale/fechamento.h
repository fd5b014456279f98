#pragma once

#include "fim_venda.h"
#include "registros_fechamento.h"

#include "cash/turnos.h"
#include "data/script.h"

#include <QString>

#include <optional>

namespace orvex {

class Terminal;

// The batch of a sale: "temp/cupom_<sale number in 9 digits>.txt" of the working folder.
Script script_venda(const QString &pastaTrabalho, qlonglong cupom);

// What the closing needs besides the terminal.
struct ExtrasFechamento {
    VendaEmCurso &venda;
    const Turno &turno;
};

// Closing a sale: the numbers are drawn, what the records need is read, the
// records are built (registros_fechamento), appended to the sale's batch file
// "temp/cupom_<9 digits>.txt" with bound values, and the batch runs as one
// transaction, so the shared database gets the whole sale or nothing.
// The sale in progress carries a closing mark written into the sale head in
// that same transaction: a sale whose mark is already stored was closed
// (a crash after the commit), and is never closed twice.
class FechamentoEmLote final : public FechamentoVenda
{
public:
    FechamentoEmLote(Terminal &terminal, ExtrasFechamento extras) : m_terminal(terminal), m_extras(extras) {}

    std::optional<qlonglong> fecha(const PedidoFechamento &pedido, const TotaisFim &totais) override;
    // Sales (0) and loaded service orders (4); the other modes' records are not built yet.
    bool aceita(ModoOperacao tipoOperacao) const override { return fecha_venda(tipoOperacao); }

private:
    Terminal &m_terminal;
    ExtrasFechamento m_extras;
};

} // namespace orvex

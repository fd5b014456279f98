#pragma once

#include <QChar>
#include <QString>

#include <optional>

namespace orvex {

class Terminal;
class VendaEmCurso;

// The two operations the utilities menu does itself, on the items typed on
// the sale screen.
class UtilitariosVenda
{
public:
    UtilitariosVenda(Terminal &terminal, VendaEmCurso &venda) : m_terminal(terminal), m_venda(venda) {}

    // The checks a menu command passes before its window opens (prevenda mode,
    // its permission, an empty sale, data of a service order): false after
    // telling the operator why (N refuses silently). Commands without checks pass.
    bool libera(QChar comando);
    // "D - Lançar perdas": permission 213; each product line leaves the stock
    // as a loss with its `perdas` row, all in one transaction, and the sale
    // is emptied. True when the losses were recorded.
    bool lancaPerdas();
    // "1 - Inventário" up to the count itself: the lines, the confirmation and
    // permission 240. The movement number the inventory is recorded under, or
    // nothing when it stops (the operator was told why).
    std::optional<int> iniciaInventario();

private:
    bool dadosDeOs();
    bool recusa(const QString &mensagem);

    Terminal &m_terminal;
    VendaEmCurso &m_venda;
};

} // namespace orvex

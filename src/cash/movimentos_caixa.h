#pragma once

#include <QString>

#include <optional>

namespace orvex {

class Terminal;
class Turnos;
struct Turno;

// What the cash operations of the sale screen need besides the terminal.
struct ExtrasCaixa {
    const Turnos &turnos;
    const Turno &turno; // the open shift
};

// The fields of an operation with values, as typed.
struct LancamentoCaixa {
    QString valor; // decimal comma, "1.000,00" or "150,5"
    QString forma;
    QString descricao;
    QString documento;
};

// Reinforcement (suprimento), withdrawal (sangria) and expense (despesa):
// each writes its movement row and its cash-book rows in one transaction,
// logs the operation and offers its voucher until the operator says no.
// Each returns true when the operation was done, false when it was refused,
// left or the database refused it; the operator is told why, except of a
// withdrawal without a value, which simply does nothing.
class MovimentosCaixa
{
public:
    MovimentosCaixa(Terminal &terminal, ExtrasCaixa extras);

    bool suprimento(const LancamentoCaixa &lancamento);
    bool sangria(const LancamentoCaixa &lancamento);
    bool despesa(const LancamentoCaixa &lancamento);

    // What the window shows and proposes.
    QString formaTroco() const; // OX_formatroco, the drawer's cash method
    // The method whose shortcut is this letter (any letter case).
    std::optional<QString> formaPorAtalho(QChar letra) const;
    QString operadorTurno() const; // "<code> <name>" of the shift's opener
    QString autorizador() const;   // "<quem> <nomequem>"

private:
    Terminal &m_terminal;
    ExtrasCaixa m_extras;
};

} // namespace orvex

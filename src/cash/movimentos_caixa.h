#pragma once

#include <QString>

#include <optional>

namespace orvex {

class Banco;
class ConfigTerminal;
class Impressao;
class Interacao;
class LogDiario;
class Permissoes;
class Relogio;
class Turnos;
struct Sessao;
struct Turno;

// What the cash operations of the sale screen need from the running terminal.
struct ContextoCaixa {
    const Banco &loja;
    const ConfigTerminal &path;
    Interacao &interacao;
    Permissoes &permissoes;
    Sessao &sessao;
    const LogDiario &log;
    const Relogio &relogio;
    const Turnos &turnos;
    const Turno &turno; // the open shift
    Impressao *impressao = nullptr; // none: no voucher is offered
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
    explicit MovimentosCaixa(const ContextoCaixa &contexto);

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
    ContextoCaixa m_ctx;
};

} // namespace orvex

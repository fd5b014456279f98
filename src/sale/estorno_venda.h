#pragma once

#include "registros_fechamento.h"

#include "cash/movimentos.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QTime>

namespace orvex {

class ProcessarPagamentoEletronico;
class Terminal;
struct Turno;

// Everything the cancellation of a stored sale writes, read and drawn before
// anything is written.
struct DadosEstorno {
    qlonglong venda = 0;
    int movimento = 0; // the sale's movement number
    int cliente = 0, atendente = 0, vendedor = 0;
    QDate dataVenda;
    QString terminalVenda; // the terminal the sale was made at
    struct Linha {
        qlonglong item = 0;
        int codigo = 0;
        QString ref, descricao, un, marca;
        double qtde = 0;
        double preco = 0;   // the product's price now
        double estoque = 0; // its stock before the goods come back
        int movimento = 0;  // the return's own movement number
    };
    QList<Linha> linhas; // lines with a product code
    QMap<int, QList<QPair<int, double>>> kits; // the components of each product that exists
    struct Pagamento {
        QString forma;
        int evento = 0;
        double liquido = 0; // `vl_pgto_liquido`
    };
    QList<Pagamento> pagamentos;
    QDateTime agora;
    TurnoTerminal onde; // the open shift the reversal rows go to
    int usuario = 0;    // who authorised the cancellation
};

// The statements of a cancellation, in the order they run: the sale flagged
// first (exactly one row, so a sale is never cancelled twice), the titles it
// created annulled and the ones it settled reopened, its other financial rows
// removed, the goods back in stock with their return rows, one reversal cash
// movement per payment, and its service order open again. Pure.
QList<Registro> registros_estorno(const DadosEstorno &d);

// What a cancellation needs besides the terminal.
struct ExtrasEstorno {
    ProcessarPagamentoEletronico &eletronico;
    const Turno &turno; // the open shift
};

// "DEL - Estornar": cancels a stored sale as a whole, after the operator's
// confirmation and permission 219. Every electronic payment is reversed
// first; one failure stops it with nothing changed (a reversal already done
// is remembered on its payment row, so a retry never reverses it twice).
// The rest runs as one batch in one transaction.
class EstornoVenda
{
public:
    EstornoVenda(Terminal &terminal, ExtrasEstorno extras) : m_terminal(terminal), m_extras(extras) {}

    // True when the sale was cancelled; otherwise the operator was told why.
    bool estorna(qlonglong venda);

private:
    bool estornaPagamentos(qlonglong venda);
    bool recusa(const QString &mensagem);

    Terminal &m_terminal;
    ExtrasEstorno m_extras;
};

} // namespace orvex

#pragma once

#include "fim_venda.h"
#include "linhas_venda.h"
#include "pagamentos.h"
#include "venda_em_curso.h"

#include "cash/movimentos.h"
#include "data/banco.h"
#include "data/config_loja.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

namespace orvex {

class Script;

// Document numbers of a sale, EAN-13 codes with their check digit.
QString dup_pagamento(qlonglong venda, int linha); // "514" + sale (7) + payment row (2)
QString numero_vale_troco(qlonglong venda);        // "534" + sale (9)
QString barra_venda(qlonglong venda);              // "520000" + sale (6)
// Line keys: the sale's last 8 digits and the item in 2 (`cupom1`, `cupom13`,
// `cupom15`); the sale and the item in 3 (`cupom11`).
qlonglong item_linha(qlonglong venda, int item);
qlonglong item_entrega(qlonglong venda, int item);

// One statement of a closing, as data: a row inserted into a table, or a
// statement with its values that must change exactly `linhas` rows when
// `linhas` is not negative (otherwise the batch fails with `mensagem`).
struct Registro {
    QString tabela; // an insert into this table of `valores`, when set
    Valores valores;
    QString sql; // otherwise this statement
    QVariantList parametros;
    int linhas = -1;
    QString mensagem;

    static Registro insercao(const QString &tabela, Valores valores) { return {tabela, std::move(valores), {}, {}, -1, {}}; }
    // The value an insert gives the column; none when it gives it nothing.
    QVariant valor(const char *coluna) const
    {
        for (const auto &[nome, v] : valores)
            if (nome == QLatin1String(coluna))
                return v;
        return {};
    }
    static Registro comando(const QString &sql, QVariantList parametros, int linhas = -1, const QString &mensagem = {})
    {
        return {{}, {}, sql, std::move(parametros), linhas, mensagem};
    }
};

// The customer a payment method puts its receivables on (`formas.codigo_cliente`).
struct ClienteDaForma {
    int codigo = 0;
    QString nome;
};

// Everything the records of a closing are built from, read and drawn before
// anything is written.
struct DadosFechamento {
    PedidoFechamento pedido;
    TotaisFim totais;
    CabecalhoVenda cabecalho;
    QList<LinhaVenda> linhas; // the customer's service fee among them
    QList<LinhaPagamento> pagamentos;
    qlonglong venda = 0; // the sale number
    int movimento = 0;   // the operation's movement number
    QList<int> titulos;  // a receivable title number for each receivable payment, in order
    int cliente = 0;     // the buyer (the consumer when the sale names none)
    QString nomeCliente;
    QHash<QString, ClienteDaForma> clientesDasFormas; // by payment method
    // The components of each kit sold (a plain product has none).
    QMap<int, QList<QPair<int, double>>> kits;
    ConfigLoja loja;
    QString legendasId[4]; // `path.idpdv1` … `idpdv4`
    QString formaTroco;    // `path.OX_formatroco`
    bool reservaNfceTef = false; // `path.reserva_nfce_ptef`
    QDateTime agora;
    TurnoTerminal onde;
    int abriuTurno = 0; // who opened the shift (`turno_quemabriu`)
    int atendente = 0;
};

// The statements of a sale's closing, in the order they run: the head and
// its identification and delivery address, the change voucher, the lines,
// the payments with their cash movements and titles, the agreement account,
// the home delivery and last the stock. Pure: no database is read.
QList<Registro> registros_fechamento(const DadosFechamento &d);

QList<Registro> registros_cabeca(const DadosFechamento &d);
QList<Registro> registros_vale_troco(const DadosFechamento &d);
QList<Registro> registros_linhas(const DadosFechamento &d);
QList<Registro> registros_estoque(const DadosFechamento &d);
QList<Registro> registros_pagamentos(const DadosFechamento &d);
QList<Registro> registros_convenio(const DadosFechamento &d);
QList<Registro> registros_entrega(const DadosFechamento &d);

// Appends the statements to a batch, in order, with their bound values, the
// rows of one table between two other statements inserted by one statement;
// false when the batch file could not be written.
bool grava_registros(const Banco &banco, Script &script, const QList<Registro> &registros);

} // namespace orvex

#pragma once

#include "valores_venda.h"

#include "data/catalogo.h"
#include "print/modelo.h"

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

namespace orvex {

class Banco;

// A payment of a stored sale (`cupom2`).
struct PagamentoGravado {
    QString forma;
    EventoPagamento evento = EventoPagamento::Caixa;
    QDate venc;
    double valor = 0;
    bool imprimeTermo = false, imprimeAdicional = false;
    QString dup;
    QString numeroVale; // the store voucher taken, for a voucher payment
};

// A stored sale as its documents read it: never the work tables.
struct VendaGravada {
    qlonglong numero = 0;
    QDate data;
    QTime hora;
    CabecaVenda cabeca;
    double total = 0, frete = 0;
    int vendedor = 0, atendente = 0;
    QString nomeVendedor, nomeAtendente;
    QSqlRecord cliente; // the customer's row; empty when unknown
    struct Linha {
        qlonglong numeroItem = 0; // `cupom1.item`
        int codigo = 0;
        QString ref, barra, descricao, un, marca;
        ItemVendido item;
    };
    QList<Linha> linhas;
    struct Servico {
        int codigo = 0;
        QString descricao;
        double vlliquido = 0;
    };
    QList<Servico> servicos; // `cupom3`
    struct Devolucao {
        QString ref, descricao, marca;
        double qtde = 0, valor = 0; // returned quantity, the sold line's unit price
    };
    QList<Devolucao> devolucoes; // `cupom14`, with their sold lines
    QList<PagamentoGravado> pagamentos;
    QString entrega[4]; // delivery address, district, city and note (`cupom10`)
    // The delivery address's lines that are filled in.
    QStringList endereco() const;
    QString id[4];
    struct Vale {
        QString documento;
        double valor = 0;
    };
    QList<Vale> vales; // store vouchers issued for the change
    struct Entrega {
        double qtde = 0;
        QString ref, descricao, un, marca;
        QDate data;
        QTime hora;
    };
    QList<Entrega> entregas; // items still to be delivered
    struct Titulo {
        QDate data, vencimento, dtbaixa;
        QString documento, nome, cnpj, ie;
        double valor = 0, juro = 0, jurop = 0, multa = 0, multap = 0, vlpgto = 0;
        bool baixado = false;
    };
    QList<Titulo> titulos; // receivable titles paid in the sale (`cupom16`)
};

std::optional<VendaGravada> le_venda(const Banco &loja, qlonglong numero);

// The terminal's choices that shape the receipt.
struct OpcoesComprovante {
    QString terminal;          // `nome_computador`
    bool codigoDeBarras = false; // `OX_Imprimir_Codigo_de_Barra_Comprovante`
    QString legendaId[4];      // `idpdv1` … `idpdv4`
    QStringList termo;         // the lines of `termo.txt` of the data folder's "documentos"
    QStringList termosCupom;   // `OX_termo_cupom80mm_1` … `_4` that are set
};

// The 40-column sale receipt ("E - Comprovante 80mm Texto"), at the printer
// model's width.
QStringList comprovante_venda(const VendaGravada &venda, const ModeloImpressora &modelo,
                              const OpcoesComprovante &opcoes);
// The receipt without discounts ("R - Comprovante 80mm - s/Desconto"): every
// line at its net unit value, no payments.
QStringList comprovante_sem_desconto(const VendaGravada &venda, const ModeloImpressora &modelo,
                                     const OpcoesComprovante &opcoes);

// The delivery guide ("J - Guia de entrega 80mm"); empty when nothing is to be delivered.
QStringList guia_entrega(const VendaGravada &venda, const ModeloImpressora &modelo, const OpcoesComprovante &opcoes);

// The instalment booklet ("S - Carnê de pagamento"): one stub per receivable
// payment with its document as a bar code the printer draws.
QStringList carne_pagamento(const VendaGravada &venda, const ModeloImpressora &modelo, const OpcoesComprovante &opcoes);

// The store voucher of the change ("K - Vale compras 80mm"); empty when the sale has none.
QStringList vale_compras(const VendaGravada &venda, const ModeloImpressora &modelo, const OpcoesComprovante &opcoes);

// The pick-up ticket ("Q - Ticket retirada"): the first slip goes without the
// store header, the second with it.
std::pair<QStringList, QStringList> ticket_retirada(const VendaGravada &venda, const ModeloImpressora &modelo,
                                                    const OpcoesComprovante &opcoes);

// The return slip ("H - Recibo de devolução 80mm"); empty when nothing was returned.
QStringList recibo_devolucao(const VendaGravada &venda, const ModeloImpressora &modelo, const OpcoesComprovante &opcoes);

// The receipt of the titles paid in the sale ("T - Comprovante de pagamento"),
// one block per title; empty when the sale paid none.
QStringList comprovante_pagamento(const VendaGravada &venda, const OpcoesComprovante &opcoes);

// One copy, or two when a payment asks for the additional slip.
int copias_comprovante(const VendaGravada &venda);

} // namespace orvex

#pragma once

#include "data/catalogo.h"
#include "data/colunas.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

class Banco;

// Whether a payment of this kind is charged through an electronic peer (TEF, Payer, PIX).
bool eh_eletronico(EventoPagamento evento);

// One row of the private `venda1`: a payment or an instalment of the
// operation in progress.
struct LinhaPagamento {
    qlonglong id = 0; // the row in the private table (0: not written yet)
    QDate venc;
    double valor = 0;
    bool pgto = false;
    QString forma;
    EventoPagamento evento = EventoPagamento::Caixa;
    QString numero, descricao;
    double vlnominal = 0;
    bool abatertroco = false;
    double valortroco = 0, saldo = 0;
    bool imprimeadicional = false, imprimecarne = false;
    std::optional<int> bandeiraCartao; // the card brand; none without card data (VISA is 0)
    int tipoIntegracao = 0;
    QString rede, nsu, nomeProduto, cAut, cnpjIntegradora, e2e;
    QString pixTxid; // the PIX charge asked for, kept from its creation until it is settled or removed

    // Every column with its field: reading and writing a payment go through this list.
    template <class L, class F>
    static void colunas(L &p, F &&f)
    {
        f("venc", p.venc);
        f("valor", p.valor);
        f("pgto", p.pgto);
        f("forma", p.forma);
        f("evento", p.evento);
        f("numero", p.numero, Gravacao::VazioNulo);
        f("descricao", p.descricao, Gravacao::VazioNulo);
        f("vlnominal", p.vlnominal);
        f("abatertroco", p.abatertroco);
        f("valortroco", p.valortroco);
        f("saldo", p.saldo);
        f("imprimeadicional", p.imprimeadicional);
        f("imprimecarne", p.imprimecarne);
        f("bandeira_cartao", p.bandeiraCartao);
        f("tipo_integracao", p.tipoIntegracao);
        f("rede", p.rede, Gravacao::VazioNulo);
        f("NSU", p.nsu, Gravacao::VazioNulo);
        f("Nome_do_Produto", p.nomeProduto, Gravacao::VazioNulo);
        f("cAut", p.cAut, Gravacao::VazioNulo);
        f("cnpj_integradora", p.cnpjIntegradora, Gravacao::VazioNulo);
        f("e2e", p.e2e, Gravacao::VazioNulo);
        f("pix_txid", p.pixTxid, Gravacao::VazioNulo);
    }
};

// An instalment plan (a row of `desdobra`).
struct PlanoParcelamento {
    int codigo = 0;
    QString descricao;
    int parcelas = 0, periodo = 0, partida = 0;
    QString forma;
    int tipo = 0;          // 1 monthly ("Periódico mensal"), otherwise by terms
    int vencimentoDia = 0; // 32 or more: the operator gives the first due date
    bool mesSeguinte = false; // `inicio_parcelamento_mes_atual` = 1: the plan starts next month
    bool aplicarJuro = false, comEntrada = false;

    bool mensal() const { return tipo == 1; }
    bool pedeVencimento() const { return vencimentoDia >= 32; }
    // The date the operator's prompt for the first due date starts at.
    QDate sementeVencimento(const QDate &hoje) const { return mesSeguinte ? hoje.addDays(30) : hoje; }
};

std::optional<PlanoParcelamento> le_plano(const Banco &loja, int codigo);
// The monthly plans in table order, at most `maximo` (the quick buttons).
QList<PlanoParcelamento> planos_mensais(const Banco &loja, int maximo = 15);

// One instalment being built (`tvenda_parcelas`, then a row of `venda2`).
struct Parcela {
    QDate venc;
    double valor = 0;
    double nominal = 0;
    double juro = 0;
    QString forma;
};

// The due dates of `quantidade` instalments of a monthly plan. `primeira` is
// the first due date the operator gave when the plan asks for one.
QList<QDate> vencimentos_mensais(const PlanoParcelamento &plano, int quantidade, const QDate &hoje,
                                 const QDate &primeira = {});

// Simple interest at a monthly rate (percent), by the day, on `valor` from one date to another.
double juro_simples(double valor, double taxaMensal, const QDate &de, const QDate &ate);

// A monthly plan on `valor`: equal instalments, the rounding remainder on
// the last; with the plan's interest, the total interest spread equally on
// top (its remainder on the last too).
QList<Parcela> parcelas_mensais(const PlanoParcelamento &plano, double valor, const QDate &hoje, double taxaMensal,
                                const QDate &primeira = {});

// Manual instalments: `quantidade` equal parts due `prazo` days from today and
// every `periodo` days after, each with its interest for its term at the
// monthly rate, the interest spread equally; any remainder on the FIRST.
QList<Parcela> parcelas_manuais(int quantidade, int prazo, int periodo, double taxaMensal, double valor,
                                const QDate &hoje, const QString &forma);

// A plan with a down payment: the down payment is the first row and counts
// as one of the plan's parts; the rest is split over the other parts (on
// the down payment itself when the plan has a single part).
struct Entrada {
    double valor = 0;
    QDate data;
    QString forma;
};
QList<Parcela> parcelas_com_entrada(const PlanoParcelamento &plano, double valor, const Entrada &entrada,
                                    bool encargos, const QDate &hoje, double taxaMensal, const QDate &primeira = {});

} // namespace orvex

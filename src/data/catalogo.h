#pragma once

#include "colunas.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>

namespace orvex {

class Banco;
class ComandosPreparados;
class Relogio;

// Calculated columns of the catalogue views.
double margem(double custo, double venda);
double vlminimo(double venda, double desconto);
QString descevento(const QVariant &evento);        // names of `formas.evento`
QString descevento_pagamento(const QVariant &evento); // the shorter names used in a sale's payments
QString endereco_completo(const QSqlRecord &sistema);

// One row of `ofertas` as the offer rule reads it.
struct PeriodoOferta {
    QDate dti;
    QTime hi;
    QDate dtf;
    QTime hf;
    bool vale(const QDateTime &agora) const;
};

// A product as the sale takes it (a row of `produtos`).
struct Produto {
    int codigo = 0;
    QString similar, ref, marca, barra, descricao, un;
    double qtde = 0;     // stock
    double venda = 0;    // the catalogue price
    double custo = 0;
    double desconto = 0; // the discount allowed, percent
    double minimo = 0, medio = 0; // stock levels: the minimum and the target
    QDate dataUltimaCompra, dataUltimaVenda;
    int codigoGrupo = 0;
    QString linha, prateleira, box;
    double vBCSTRet = 0, vICMSSTRet = 0, pST = 0;
    std::optional<double> oferta; // the offer price that holds now, read with the product

    template <class L, class F>
    static void colunas(L &p, F &&f)
    {
        f("codigo", p.codigo);
        f("similar", p.similar);
        f("ref", p.ref);
        f("marca", p.marca);
        f("barra", p.barra);
        f("descricao", p.descricao);
        f("un", p.un);
        f("qtde", p.qtde);
        f("venda", p.venda);
        f("custo", p.custo);
        f("desconto", p.desconto);
        f("minimo", p.minimo);
        f("medio", p.medio);
        f("data_ultima_compra", p.dataUltimaCompra);
        f("data_ultima_venda", p.dataUltimaVenda);
        f("codigo_grupo", p.codigoGrupo);
        f("linha", p.linha);
        f("prateleira", p.prateleira);
        f("box", p.box);
        f("vBCSTRet", p.vBCSTRet);
        f("vICMSSTRet", p.vICMSSTRet);
        f("pST", p.pST);
    }
};

// Lookups of products, offers and customers in the shop's database.
// Deleted products (`apagado`) are invisible to every product finder.
class Catalogo
{
public:
    Catalogo(const Banco &banco, const Relogio &relogio);

    std::optional<Produto> produtoPorCodigo(int codigo) const;
    std::optional<Produto> produtoPorBarra(const QString &barra) const;
    std::optional<Produto> produtoPorBalanca(int codigoBalanca) const;
    std::optional<Produto> produtoPorRef(const QString &ref) const;

    bool em_oferta(int codigo) const;
    double preco_oferta(int codigo, double precoCatalogo) const;
    // Both answers at once: the offer price that holds now, if any.
    std::optional<double> oferta(int codigo) const { return ofertaVigente(codigo); }

    std::optional<QSqlRecord> acha_cliente(const QString &texto) const;
    std::optional<QSqlRecord> clientePorCodigo(int codigo) const;
    // The customer whose card (`cliente.id`) this is.
    std::optional<QSqlRecord> clientePorCartao(const QString &cartao) const;

private:
    std::optional<Produto> produtoOnde(const QString &condicao, const QVariant &valor) const;
    std::optional<QSqlRecord> clienteOnde(const QString &condicao, const QVariant &valor) const;
    std::optional<double> ofertaVigente(int codigo) const;

    const Banco &m_banco;
    const Relogio &m_relogio;
    // The finders' statements, prepared once for as long as the catalogue lives.
    std::shared_ptr<ComandosPreparados> m_preparados;
};

// The name of a staff member (`funcion`); nothing when there is none of that code.
std::optional<QString> nome_funcionario(const Banco &banco, int codigo);

// Kinds of payment (`formas.evento`); 99 marks the exchange credit of goods
// returned inside the sale.
enum class EventoPagamento {
    Desconhecido = -1, // the method was not found
    Caixa = 0,
    Receber = 1,
    Tef = 2,
    CartaoEncargo = 3,
    Digitavel = 4,
    Vale = 5,
    NenhumaAcao = 6,
    Convenio = 7,
    Payer = 8,
    Pix = 9,
    Troca = 99,
};

// An amount under one payment method: a shift's, or a period's documents'.
struct TotalForma {
    QString forma;
    double valor = 0;
};

// A payment method (a row of `formas`).
struct FormaPagamento {
    QString descricao;
    EventoPagamento evento = EventoPagamento::Caixa;
    QString atalho;
    double taxaEncargo = 0;
    int codigoCliente = 0;
    bool imprimeAdicional = false;
};

// The payment methods as the payment window looks them up.
class FormasPagamento
{
public:
    explicit FormasPagamento(const Banco &loja) : m_loja(loja) {}
    std::optional<FormaPagamento> porDescricao(const QString &descricao) const;
    // The method with this one-letter shortcut (any letter case).
    std::optional<FormaPagamento> porAtalho(QChar atalho) const;

private:
    const Banco &m_loja;
};

} // namespace orvex

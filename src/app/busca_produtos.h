#pragma once

#include "ui/modelo_registros.h"

#include <QVariantList>

#include <optional>

namespace orvex {

class Banco;

// A restriction a caller adds to the product search, written by code with its
// values bound in order: the item entry passes "the products whose
// references begin with the typed text" this way.
struct FiltroProdutos {
    QString condicao;
    QVariantList valores;
};

// The orders of the product search, each served by an index of `produtos`.
enum class OrdemProdutos { Descricao, Referencia, Marca, Similar };

// The catalogue as the product search shows it: the products that are not
// deleted (and pass the caller's filter), in one of four orders, ties broken
// by code. A shop may have a million products, so the list holds a window of
// rows read a page at a time by keyset ranges on the order's index: more rows
// after the last one when the grid scrolls down (fetchMore), before the first
// one when it scrolls up (carregaAnteriores).
//
// Typed text first positions the list on the first product whose sort field
// begins with it (a range read on the index, the text compared as stored);
// only when none does, the list narrows to the products whose description
// and notes hold every typed word, each as a prefix. The typed text is always
// a bound value: quotes, "%", "_" and "*" are data.
class BuscaProdutos final : public ListaPaginada
{
public:
    static constexpr int paginaPadrao = 200;

    BuscaProdutos(const Banco &banco, FiltroProdutos filtro = {}, int pagina = paginaPadrao, QObject *pai = nullptr);

    // The first page in description order, with no word filter.
    bool abre(QString *erro = nullptr);

    // Follows the search field; returns the row to stand on, -1 when the list
    // is empty. Empty text (or spaces): the whole list again, standing on the
    // product `codigoAtual` when it is in it, else on the first row.
    int procura(const QString &texto, int codigoAtual = -1);
    // Another order, and the search repeated in it.
    int ordena(OrdemProdutos nova, const QString &texto, int codigoAtual = -1);

    // The row of a product, reading the rows around it when it is not among
    // those held; -1 when the product is not in the list (deleted, filtered out).
    int localiza(int codigo);

    OrdemProdutos ordem() const { return m_ordem; }
    bool filtrado() const { return m_filtrado; } // narrowed by the word search
    QString erro() const { return m_erro; }      // the engine's message of the last failed read

    int codigo(int linha) const; // -1 for no row
    // The product's free text (`produto`), shown under the grid when the terminal asks.
    QString textoDoProduto(int codigo) const;

    // Rows of products at or below their minimum stock in maroon, those out of stock in grey.
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;

private:
    QString campo() const;
    QString ordem(bool porCampo, bool decrescente, bool comPalavras = true, bool peloIndice = false) const;
    Chave chave(const QSqlRecord &r) const override;
    QList<QSqlRecord> le(const QString &condicao, const QVariantList &valores, const QString &ordem, int limite,
                         bool comPalavras = true) const;
    QList<QSqlRecord> leRestrita(const QString &condicao, const QVariantList &valores, bool porCampo, bool decrescente,
                                 int limite) const;
    QList<QSqlRecord> registros(const QString &sql, const QVariantList &valores) const;
    QList<QSqlRecord> depois(const std::optional<Chave> &apos, int limite) const override;
    QList<QSqlRecord> antes(const Chave &chave, int limite) const override;
    void semPalavras();

    const Banco &m_banco;
    FiltroProdutos m_filtro;
    OrdemProdutos m_ordem = OrdemProdutos::Descricao;
    bool m_filtrado = false;
    QString m_termos; // the bound word-search value while filtered
    mutable bool m_percorre = true; // restricted reads try the walk on the order's index first
    mutable QString m_erro;
};

// The products that share a product's `similar` key (itself included), by
// description; none when the product has no key.
class ProdutosSimilares final : public ModeloRegistros
{
public:
    explicit ProdutosSimilares(const Banco &banco, QObject *pai = nullptr);
    bool mostra(int codigoProduto, QString *erro = nullptr);

private:
    const Banco &m_banco;
};

// A product's stock in each branch (`prod2`).
class EstoqueFiliais final : public ModeloRegistros
{
public:
    explicit EstoqueFiliais(const Banco &banco, QObject *pai = nullptr);
    bool mostra(int codigoProduto, QString *erro = nullptr);

private:
    const Banco &m_banco;
};

} // namespace orvex

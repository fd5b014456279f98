#pragma once

#include "modelo_registros.h"

#include <QSet>
#include <QVariantList>

#include <optional>

namespace orvex {

class Banco;

// The rows behind the pick lists of staff, services, payment methods and
// instalment plans. The tables are short (a shop's staff, its services, its
// ways of being paid), so each list reads its rows once and positions on
// typed text in memory; rows are ordered here rather than by the engine, so
// SQLite and PostgreSQL show the same order.

// Every staff member in name order. The password and the badge code are
// credentials: they are not read, so no caller ever holds them.
class BuscaFuncionarios final : public ModeloRegistros
{
public:
    explicit BuscaFuncionarios(const Banco &banco, QObject *pai = nullptr);

    // Reads the staff; false, with the engine's message, when the query failed.
    bool abre(QString *erro = nullptr);
    // The row of the first name that begins with the text; -1 when none does.
    int posicao(const QString &texto) const;

private:
    const Banco &m_banco;
};

// A short list of one table's rows, held whole in one of the list's orders.
// Typed text stands on the first row shown whose search field begins with it;
// when none does, the list narrows to the rows holding every typed word (each
// a prefix) in the table's word search.
class ListaPorPalavras : public ModeloRegistros
{
public:
    bool filtrado() const { return m_filtrado; } // narrowed by the word search

    // Follows the search field. Empty: every row again. Otherwise the row to
    // stand on as above; -1 when the text gives none (empty text, or nothing found).
    int procura(const QString &texto);

    // The list's orders by position (the lists name them by an enum).
    void ordenaPor(int posicao);
    int posicaoOrdem() const { return m_ordem; }

protected:
    // `ordens`: the fields each order sorts by, ties broken by code; the list
    // starts in the order at `inicial`.
    ListaPorPalavras(QList<ColunaGrade> colunas, const Banco &banco, QString tabela, QString campoBusca,
                     QList<QStringList> ordens, int inicial, QObject *pai);

    // Reads the rows again, narrowed by the words when there are any.
    bool carrega(const QString &palavras, QString *erro = nullptr);

private:
    const Banco &m_banco;
    QString m_tabela;
    QString m_campoBusca;
    QList<QStringList> m_ordens;
    int m_ordem;
    bool m_filtrado = false;
};

// The services, in one of three orders; the search field finds descriptions,
// the words are sought in the description, group and subgroup.
class BuscaServicos final : public ListaPorPalavras
{
public:
    enum class Ordem { Codigo, Descricao, GrupoSubgrupo };

    explicit BuscaServicos(const Banco &banco, QObject *pai = nullptr);

    // Every service in description order, unfiltered.
    bool abre(QString *erro = nullptr);
    void ordena(Ordem ordem) { ordenaPor(int(ordem)); }
    Ordem ordem() const { return Ordem(posicaoOrdem()); }
};

// What the customer filter window collects. Every text is taken literally (a
// quote, "%" or "_" typed is only text) and letter case is ignored: the names,
// the district, the city and the UF must begin with theirs; the contact, the
// e-mail and the phone must contain theirs. `expressao` is a word search over
// the columns the customer search reads words from. The two flags ask for the
// rows marked as customer (or supplier), for the others, or for both. An empty
// filter lets every row through.
struct FiltroClientes {
    enum class Marca { Todos, Sim, Nao };

    QString nome;
    QString fantasia;
    QString contato;
    QString bairro;
    QString cidade;
    QString uf;
    QString email;
    QString fone;
    QString expressao;
    Marca cliente = Marca::Todos;
    Marca fornecedor = Marca::Todos;

    bool vazio() const;
    bool operator==(const FiltroClientes &) const = default;
};

// The filter as a condition on `cliente`, its values appended to *valores in
// the order of their placeholders; empty for an empty filter.
QString condicaoFiltro(const FiltroClientes &filtro, const Banco &banco, QVariantList *valores);

// The customers and suppliers of the customer search, in one of three
// orders; the search field finds names, the words are sought in the names,
// city, district, contact, reference, phone and address. A shop has tens of
// thousands of them: the list is read a page at a time in the order shown,
// and only the columns the grid, the detail fields and the alert flag show
// are read; the whole row of the one chosen is read by leCliente(). Names
// and documents sort by the sort keys the engine keeps beside them (the
// schema's "order" columns, Dialeto::criaOrdem): case and accents ignored,
// the same order on both engines.
class BuscaClientes final : public ListaPaginada
{
public:
    enum class Ordem { Codigo, Nome, CpfCnpj };
    static constexpr int paginaPadrao = 200;

    explicit BuscaClientes(const Banco &banco, int pagina = paginaPadrao, QObject *pai = nullptr);

    // The first rows that pass the filter, in the order chosen (name order
    // at first), with no word search.
    bool abre(const FiltroClientes &filtro = {}, QString *erro = nullptr);
    const FiltroClientes &filtro() const { return m_filtro; }

    // Follows the search field. Empty: every row again, around the customer
    // `codigoAtual` when it is among them (its row is returned, else -1).
    // Otherwise the row of the first customer in the order shown whose name
    // begins with the text; when none does, the list narrows to the rows
    // holding every typed word (each a prefix) and the first is returned;
    // -1 when nothing is found.
    int procura(const QString &texto, qlonglong codigoAtual = -1);
    bool filtrado() const { return m_filtrado; } // narrowed by the words

    // Another order, the rows read again around `codigoAtual` (from the first
    // when it is not in the list).
    void ordena(Ordem ordem, qlonglong codigoAtual = -1);
    Ordem ordem() const { return m_ordem; }

    // The row of a customer, reading the rows around it when it is not among
    // those held; -1 when it is not in the list (filtered out, deleted).
    int localiza(qlonglong codigo);
    QString erro() const { return m_erro; } // the engine's message of the last failed read

private:
    QString chaveSql() const; // the order's key; empty in code order
    Chave chave(const QSqlRecord &r) const override;
    QList<QSqlRecord> depois(const std::optional<Chave> &apos, int limite) const override;
    QList<QSqlRecord> antes(const Chave &ate, int limite) const override;
    QList<QSqlRecord> le(const QString &condicao, const QVariantList &valores, bool decrescente, int limite,
                         bool comPalavras = true) const;
    int mostra(qlonglong codigo);

    const Banco &m_banco;
    FiltroClientes m_filtro;
    Ordem m_ordem = Ordem::Nome;
    bool m_filtrado = false;
    QString m_termos; // the bound word-search value while narrowed
    mutable QString m_erro;
};

// The whole row of one customer; nothing when no row has that code or the read failed.
std::optional<QSqlRecord> leCliente(const Banco &banco, int codigo, QString *erro = nullptr);

// A customer's contacts (`cliente1`) as a grid shows them: name, phone,
// e-mail and description.
class ContatosCliente final : public ModeloRegistros
{
public:
    explicit ContatosCliente(QList<QSqlRecord> contatos = {}, QObject *pai = nullptr);

    // The contacts of a customer in name order; nothing when the read failed.
    static std::optional<QList<QSqlRecord>> le(const Banco &banco, int codigo, QString *erro = nullptr);
};

// Which payment methods a search offers, chosen by their action (`evento`,
// named by `descevento`). No actions listed: every method.
struct FiltroFormas {
    QSet<int> eventos;
};

// The payment methods in description order, each row with the name of its
// action in the extra field `descevento`. A method without a description is
// left out: it could not be returned as a choice.
class BuscaFormas final : public ModeloRegistros
{
public:
    explicit BuscaFormas(const Banco &banco, QObject *pai = nullptr);

    bool abre(const FiltroFormas &filtro = {}, QString *erro = nullptr);
    // The row of the method whose `atalho` is this key, in any letter case; -1 when none.
    int linhaDoAtalho(QChar atalho) const;

private:
    const Banco &m_banco;
};

// The instalment plans (`desdobra`) in code order.
class BuscaParcelamentos final : public ModeloRegistros
{
public:
    explicit BuscaParcelamentos(const Banco &banco, QObject *pai = nullptr);

    bool abre(QString *erro = nullptr);

private:
    const Banco &m_banco;
};

} // namespace orvex

#pragma once

#include "esquema.h"

#include <QSet>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace orvex {

enum class Motor { SQLite, PostgreSQL };

// Everything that differs between the two engines lives behind this class:
// column types, auto-increment, word search, prefix lookups, the way dates
// are bound and how the catalogue of existing objects is read.
//
// SQLite quirks: no size check on VARCHAR, Booleans are 0/1 integers, dates
// and times are ISO texts, word search is an FTS5 table kept by triggers.
// PostgreSQL quirks: unquoted names fold to lower case (we never quote mixed
// case names, and QSqlRecord lookups ignore case), identity columns need their
// sequence moved after explicit keys, word search is a GIN index over a
// tsvector expression with accents folded by translate() so it stays immutable.
class Dialeto
{
public:
    virtual ~Dialeto() = default;
    static std::unique_ptr<Dialeto> para(Motor motor);

    virtual Motor motor() const = 0;
    virtual QString driverQt() const = 0;

    // A column or table name as it must appear in SQL (quoted only when it is a keyword).
    static QString nome(const QString &identificador);

    QStringList criaTabela(const Tabela &tabela) const;
    QString adicionaColuna(const Tabela &tabela, const Coluna &coluna) const;
    virtual QStringList criaIndice(const Tabela &tabela, const Indice &indice) const;
    virtual QStringList criaPalavras(const Tabela &tabela) const = 0;
    static QString nomeIndice(const Tabela &tabela, const Indice &indice);

    // Moves the engine's key generator past the highest key in use.
    virtual QStringList avancaChave(const Tabela &tabela) const = 0;

    virtual QStringList tabelasExistentes(const QSqlDatabase &db) const;
    virtual QStringList indicesExistentes(const QSqlDatabase &db) const = 0;
    // Every column of every table, as "tabela.coluna" in lower case, read in
    // one statement: on a server each table asked apart is a round trip, and
    // every start checks them all.
    virtual QSet<QString> colunasExistentes(const QSqlDatabase &db) const = 0;

    // A value ready to be bound on this engine.
    virtual QVariant parametro(const QVariant &valor) const = 0;

    // Word search: a condition with one placeholder on the table's key, and
    // the value to bind for the typed text (every word a prefix, all words
    // required, case and accents folded). Empty text gives an empty value.
    virtual QString condicaoPalavras(const Tabela &tabela) const = 0;
    virtual QString termosPalavras(const QString &texto) const = 0;
    // The same search for a read that stops at its first rows (a LIMIT with
    // no order): the table as the FROM clause names it, joined to what drives
    // the search, and the condition with one placeholder. SQLite then reads
    // only the first matches of the word index; the condition above reads
    // every match before the table is read.
    virtual QString fontePalavras(const Tabela &tabela) const;
    virtual QString condicaoFontePalavras(const Tabela &tabela) const { return condicaoPalavras(tabela); }

    // "Column starts with": a condition and the values to bind for it.
    virtual QString condicaoPrefixo(const QString &coluna) const = 0;
    virtual QVariantList valoresPrefixo(const QString &prefixo) const = 0;

    // An "order" index: a column named after it holding the sort key of the
    // indexed column, kept by the engine itself (so every writer keeps it), and
    // the index on that key and the table's key. The key is the text with the
    // accents of Portuguese folded and ASCII letters in upper case (no value:
    // empty text), compared byte by byte whatever the database's collation:
    // the same order on both engines, read a page at a time from the index.
    virtual QStringList criaOrdem(const Tabela &tabela, const Indice &indice) const = 0;
    // A text folded as the sort keys are, to be compared with them.
    static QString chaveOrdem(const QString &texto);

    // A LIKE of the column with one placeholder and the backslash as escape
    // character (see curingasLiterais()). Letter case is ignored: SQLite's
    // LIKE already ignores it (for ASCII letters), PostgreSQL uses ILIKE.
    virtual QString condicaoSemelhante(const QString &coluna) const = 0;

protected:
    QString tipo(const Coluna &coluna) const;
    virtual QString tipoBasico(TipoColuna tipo) const = 0;
    virtual QString definicaoChave(const Coluna &coluna) const = 0;
};

// Every letter without its accents (any accent, not only Portuguese ones).
QString semAcentos(const QString &texto);

// Typed text made literal inside a LIKE pattern: "%", "_" and the backslash
// are escaped with a backslash.
QString curingasLiterais(const QString &texto);

// Splits typed text into the words of a word search: letters and digits,
// accents removed, lower case.
QStringList palavrasDaBusca(const QString &texto);

} // namespace orvex

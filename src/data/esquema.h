#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace orvex {

// The declared shape of a database: tables, columns, indexes and word
// searches. It is read from a small text format so the whole schema can be
// reviewed in one place; the DDL of each engine is generated from it.
enum class TipoColuna { AutoInc, Integer, LargeInt, Float, Boolean, String, Memo, Date, Time, DateTime, Blob };

struct Coluna {
    QString nome;
    TipoColuna tipo = TipoColuna::String;
    int tamanho = 0; // String(n) only
    bool chave = false;
};

struct Indice {
    QString nome;       // name as the behaviour gives it; the engine's name is prefixed by the table
    QStringList colunas;
    bool unico = false;
    bool prefixo = false; // also serves "starts with" lookups on its first column
    bool ordem = false;   // on the sort key of one column, kept in a column of its name (Dialeto::criaOrdem)
};

struct Tabela {
    QString nome;
    QList<Coluna> colunas;
    QList<Indice> indices;
    QStringList palavras; // columns of the word search, empty when the table has none

    const Coluna *coluna(const QString &nome) const;
    const Coluna *chave() const;
};

struct Esquema {
    int versao = 0;
    QList<Tabela> tabelas;

    const Tabela *tabela(const QString &nome) const;

    // Texts longer than their String(n) column are cut to n characters, so one
    // long name never makes a whole script fail on an engine that checks sizes.
    QVariant ajusta(const QString &tabela, const QString &coluna, const QVariant &valor) const;

    // Parses the schema text; on a syntax error returns nothing and says why in *erro.
    static std::optional<Esquema> le(const QString &texto, int versao, QString *erro);
};

const Esquema &esquemaLoja();     // the shop's shared database
const Esquema &esquemaTerminal(); // a terminal's private database

} // namespace orvex

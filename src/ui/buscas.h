#pragma once

#include "modelo_registros.h"

#include <QSet>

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

// The services, in one of three orders, narrowed by a word search when the
// typed text begins no description.
class BuscaServicos final : public ModeloRegistros
{
public:
    enum class Ordem { Codigo, Descricao, GrupoSubgrupo };

    explicit BuscaServicos(const Banco &banco, QObject *pai = nullptr);

    // Every service in description order, unfiltered.
    bool abre(QString *erro = nullptr);
    void ordena(Ordem ordem);
    Ordem ordem() const { return m_ordem; }
    bool filtrado() const { return m_filtrado; }

    // Follows the search field. Empty: every service again. Otherwise the
    // first row shown whose description begins with the text; when none
    // does, only the services whose description, group and subgroup hold
    // every typed word (each a prefix). Returns the row to stand on, -1 when
    // the text gives none (empty text, or nothing found).
    int procura(const QString &texto);

private:
    bool carrega(const QString &palavras, QString *erro = nullptr);
    QList<QSqlRecord> emOrdem(QList<QSqlRecord> lidas) const;

    const Banco &m_banco;
    Ordem m_ordem = Ordem::Descricao;
    bool m_filtrado = false;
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

#pragma once

#include "dialeto.h"
#include "esquema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

namespace orvex {

// How to reach one database. For SQLite only `arquivo` counts.
struct Conexao {
    Motor motor = Motor::SQLite;
    QString arquivo;
    QString host;
    int porta = 5432;
    QString usuario;
    QString senha; // never logged nor shown
    QString banco;
};

using Valores = QList<QPair<QString, QVariant>>; // column → value, in order

// The values with every null text made empty: tables the back office reads
// hold '' where nothing was typed, never NULL.
Valores sem_textos_nulos(Valores valores);

// One open database with its engine's dialect and its declared schema.
// Every statement goes through here so values are always bound and
// normalised for the engine, and texts are cut to their column sizes.
class Banco
{
public:
    explicit Banco(const Esquema &esquema);
    ~Banco();
    Banco(const Banco &) = delete;
    Banco &operator=(const Banco &) = delete;

    // Opens the connection; an existing SQLite file is required unless `criar`.
    bool abre(const Conexao &conexao, bool criar, QString *erro);
    void fecha();

    Motor motor() const { return m_dialeto->motor(); }
    const Dialeto &dialeto() const { return *m_dialeto; }
    const Esquema &esquema() const { return m_esquema; }
    QSqlDatabase db() const;
    QString nomeArquivo() const { return m_conexao.arquivo; }

    // A statement run with bound values; nothing when it failed (the reason in *erro).
    std::optional<QSqlQuery> consulta(const QString &sql, const QVariantList &valores = {},
                                      QString *erro = nullptr) const;
    bool executa(const QString &sql, const QVariantList &valores = {}, QString *erro = nullptr) const;
    // Every row of a query, for the small lists a screen shows.
    std::optional<QList<QSqlRecord>> registros(const QString &sql, const QVariantList &valores = {},
                                               QString *erro = nullptr) const;

    // INSERT and UPDATE of one table from column/value pairs (texts cut to size).
    bool insere(const QString &tabela, const Valores &valores, QString *erro = nullptr) const;
    bool atualiza(const QString &tabela, const Valores &valores, const QString &condicao,
                  const QVariantList &valoresCondicao, QString *erro = nullptr) const;
    QString sqlInsere(const QString &tabela, const Valores &valores, QVariantList *parametros) const;
    // Several rows in one statement; every row gives the same columns in the same order.
    QString sqlInsere(const QString &tabela, const QList<Valores> &linhas, QVariantList *parametros) const;
    QString sqlAtualiza(const QString &tabela, const Valores &valores, const QString &condicao,
                        QVariantList *parametros) const;

    QVariant parametro(const QString &tabela, const QString &coluna, const QVariant &valor) const;

private:
    const Esquema &m_esquema;
    std::unique_ptr<Dialeto> m_dialeto;
    Conexao m_conexao;
    QString m_nomeConexao;
};

// Statements run many times over (a sale's batch): each text is prepared once
// and run again with new values, sparing the engine a round trip per run.
class ComandosPreparados
{
public:
    explicit ComandosPreparados(const Banco &banco) : m_banco(banco) {}
    // The statement run with the values (rows affected are on it); nothing
    // when it failed, with the engine's message in *erro.
    // *transitorio tells whether the failure may pass on its own (see erro_transitorio).
    QSqlQuery *executa(const QString &sql, const QVariantList &valores, QString *erro, bool *transitorio = nullptr);

private:
    const Banco &m_banco;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_comandos;
};

// Statements that must land together: begun on construction, rolled back on
// destruction unless commit() succeeded.
class Transacao
{
public:
    explicit Transacao(const Banco &banco);
    ~Transacao();
    Transacao(const Transacao &) = delete;
    Transacao &operator=(const Transacao &) = delete;

    bool executa(const QString &sql, const QVariantList &valores = {});
    bool insere(const QString &tabela, const Valores &valores);
    bool atualiza(const QString &tabela, const Valores &valores, const QString &condicao,
                  const QVariantList &valoresCondicao);
    bool commit();
    bool ok() const { return m_erro.isEmpty(); }
    QString erro() const { return m_erro; }
    // The begin or the commit failed because another connection was in the way.
    bool transitorio() const { return m_transitorio; }

private:
    void falhou(const QSqlError &erro);

    const Banco &m_banco;
    bool m_aberta = false;
    bool m_transitorio = false;
    QString m_erro;
};

// The database gave way to another connection (a deadlock, a serialization
// failure, a busy or locked file): the same work may succeed when run again.
// Judged by the engine's error code, never by its message, which follows the
// server's language.
bool erro_transitorio(const QSqlError &erro);

} // namespace orvex

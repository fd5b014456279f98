#pragma once

#include "data/banco.h"

#include <QProcessEnvironment>

#include <optional>

// The databases bench/run prepares, named by the environment:
// ORVEX_BENCH_SQLITE (the shop's data folder) and ORVEX_BENCH_PG
// (host:port/database, with the test cluster's user and password).
namespace orvex::bench {

inline std::optional<Conexao> conexaoSqlite()
{
    const QString pasta = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVEX_BENCH_SQLITE"));
    if (pasta.isEmpty())
        return std::nullopt;
    Conexao c;
    c.arquivo = pasta + QStringLiteral("/banco.db");
    return c;
}

inline std::optional<Conexao> conexaoPostgres()
{
    const auto ambiente = QProcessEnvironment::systemEnvironment();
    const QString pg = ambiente.value(QStringLiteral("ORVEX_BENCH_PG"));
    if (pg.isEmpty())
        return std::nullopt;
    Conexao c;
    c.motor = Motor::PostgreSQL;
    c.host = pg.section(u':', 0, 0);
    c.porta = pg.section(u':', 1).section(u'/', 0, 0).toInt();
    c.banco = pg.section(u'/', 1);
    c.usuario = ambiente.value(QStringLiteral("ORVEX_TEST_PG_USER"));
    c.senha = ambiente.value(QStringLiteral("ORVEX_TEST_PG_PASSWORD"));
    return c;
}

} // namespace orvex::bench

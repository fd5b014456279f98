#pragma once

#include "data/banco.h"
#include "support/impressao.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace orvex {
// Readable engine names in test output.
inline void PrintTo(Motor motor, std::ostream *os)
{
    *os << (motor == Motor::SQLite ? "SQLite" : "PostgreSQL");
}
} // namespace orvex

namespace orvex::teste {

// Where the throw-away PostgreSQL cluster of the test run is, when there is one.
struct ServidorPg {
    QString host;
    int porta = 0;
    QString usuario;
    QString senha;
};
std::optional<ServidorPg> servidorPg();

// An empty database that exists for one test: a file in a temporary folder on
// SQLite, a database created on the test cluster (and dropped afterwards) on
// PostgreSQL.
class BancoDescartavel
{
public:
    explicit BancoDescartavel(Motor motor);
    ~BancoDescartavel();

    bool ok() const { return m_ok; }
    QString erro() const { return m_erro; }
    const Conexao &conexao() const { return m_conexao; }
    QString pasta() const { return m_pasta.path(); }

private:
    QTemporaryDir m_pasta;
    Conexao m_conexao;
    bool m_ok = false;
    QString m_erro;
};

// The same test body on both engines: TEST_P(SuaClasse, ...) with GetParam() the engine.
class PorMotor : public ::testing::TestWithParam<Motor>
{
protected:
    void SetUp() override;
    // The shop's empty database with the whole schema, open in `banco`.
    std::unique_ptr<BancoDescartavel> descartavel;
    std::unique_ptr<Banco> banco;
};

std::string nomeDoMotor(const ::testing::TestParamInfo<Motor> &info);

#define ORVEX_NOS_DOIS_MOTORES(Classe)                                                                           \
    INSTANTIATE_TEST_SUITE_P(Motores, Classe, ::testing::Values(::orvex::Motor::SQLite, ::orvex::Motor::PostgreSQL), \
                             ::orvex::teste::nomeDoMotor)

} // namespace orvex::teste

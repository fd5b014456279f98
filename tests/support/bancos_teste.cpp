/*
 * Builds the empty, per-test databases of the engine-parameterised tests. servidorPg reads the
 * test PostgreSQL cluster from the environment. BancoDescartavel either points at a file in its
 * own temporary folder or creates a uniquely named database through a maintenance connection to
 * "postgres", and drops it in its destructor. PorMotor::SetUp skips PostgreSQL when no cluster is
 * set, then opens the database and brings its schema up to date, stopping the test with the reason
 * on any failure.
 */
#include "bancos_teste.h"

#include "data/atualizacao.h"
#include "data/esquema.h"

#include <QProcessEnvironment>
#include <QUuid>

namespace orvex::teste {

std::optional<ServidorPg> servidorPg()
{
    const auto ambiente = QProcessEnvironment::systemEnvironment();
    const QString endereco = ambiente.value(QStringLiteral("ORVEX_TEST_PG"));
    if (endereco.isEmpty())
        return std::nullopt;
    ServidorPg s;
    s.host = endereco.section(u':', 0, 0);
    s.porta = endereco.section(u':', 1, 1).toInt();
    s.usuario = ambiente.value(QStringLiteral("ORVEX_TEST_PG_USER"));
    s.senha = ambiente.value(QStringLiteral("ORVEX_TEST_PG_PASSWORD"));
    return s;
}

namespace {

Conexao conexaoManutencao(const ServidorPg &s)
{
    Conexao c;
    c.motor = Motor::PostgreSQL;
    c.host = s.host;
    c.porta = s.porta;
    c.usuario = s.usuario;
    c.senha = s.senha;
    c.banco = QStringLiteral("postgres");
    return c;
}

} // namespace

BancoDescartavel::BancoDescartavel(Motor motor)
{
    if (motor == Motor::SQLite) {
        m_conexao.arquivo = m_pasta.filePath(QStringLiteral("banco.db"));
        m_ok = m_pasta.isValid();
        return;
    }
    const auto servidor = servidorPg();
    if (!servidor) {
        m_erro = QStringLiteral("sem servidor PostgreSQL de teste");
        return;
    }
    m_conexao = conexaoManutencao(*servidor);
    // Id128 gives hex digits without braces or dashes, so 16 of them keep the name a plain
    // identifier that differs per test.
    m_conexao.banco = QStringLiteral("orvex_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    Banco manutencao(esquemaLoja());
    // template0 lets the UTF8 encoding be chosen whatever the cluster's default template uses.
    m_ok = manutencao.abre(conexaoManutencao(*servidor), false, &m_erro) &&
           manutencao.executa(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_conexao.banco),
                              {}, &m_erro);
}

BancoDescartavel::~BancoDescartavel()
{
    // Nothing to drop on SQLite or when creation failed; the temporary folder takes the SQLite
    // file away.
    if (m_conexao.motor != Motor::PostgreSQL || !m_ok)
        return;
    Banco manutencao(esquemaLoja());
    // WITH (FORCE) ends any connection still open on the database, so the drop does not fail on
    // them.
    if (manutencao.abre(conexaoManutencao(*servidorPg()), false, nullptr))
        manutencao.executa(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_conexao.banco));
}

void PorMotor::SetUp()
{
    if (GetParam() == Motor::PostgreSQL && !servidorPg())
        GTEST_SKIP() << "*** PostgreSQL NÃO TESTADO: ORVEX_TEST_PG não definido (rode scripts/test) ***";
    descartavel = std::make_unique<BancoDescartavel>(GetParam());
    ASSERT_TRUE(descartavel->ok()) << descartavel->erro().toStdString();
    banco = std::make_unique<Banco>(esquemaLoja());
    QString erro;
    ASSERT_TRUE(banco->abre(descartavel->conexao(), true, &erro)) << erro.toStdString();
    ASSERT_TRUE(atualizaEsquema(*banco, &erro)) << erro.toStdString();
}

std::string nomeDoMotor(const ::testing::TestParamInfo<Motor> &info)
{
    return info.param == Motor::SQLite ? "SQLite" : "PostgreSQL";
}

} // namespace orvex::teste

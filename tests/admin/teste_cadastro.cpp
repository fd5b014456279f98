// A new shop ready to sell from orvex-admin alone: its starting data, its
// operators, the checks made when a terminal is set up, and private secrets.
#include "support/bancos_teste.h"
#include "support/servidor_arquivos_teste.h"

#include "admin/cadastro.h"
#include "admin/loja.h"

#include "data/dm.h"
#include "data/locais.h"
#include "data/permissoes.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Runs the query and flattens each record into one string, with its fields joined by single
// spaces, so a whole result can be compared with a QStringList. For example, a cliente row (1,
// CONSUMIDOR FINAL) becomes "1 CONSUMIDOR FINAL". A query that fails reads as no rows.
QStringList linhas(const Banco &banco, const QString &sql)
{
    QStringList lista;
    for (const QSqlRecord &r : banco.registros(sql).value_or(QList<QSqlRecord>{})) {
        QStringList campos;
        for (int i = 0; i < r.count(); ++i)
            campos << r.value(i).toString();
        lista << campos.join(u' ');
    }
    return lista;
}

// Owner read and write only, the bits a private file must have; the tests mask with soDono |
// outros, so a stray group or other read bit shows up while unrelated bits are ignored.
constexpr QFileDevice::Permissions soDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Group and other read bits, which must be absent from private files and folders.
constexpr QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::ReadOther;

} // namespace

// Runs each test once per database engine and starts every test from a shop on which criaLoja has
// already run once.
class CadastroNosDoisMotores : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        QString erro;
        // A fatal assertion here stops the test before its body runs, so no test works on a
        // half-seeded shop.
        ASSERT_TRUE(admin::criaLoja(descartavel->conexao(), &erro)) << erro.toStdString();
    }
};

// criaLoja may run again on a shop that already has data: it adds no duplicate rows, and it does
// not bring back payment forms the owner removed.
TEST_P(CadastroNosDoisMotores, LojaNovaTemAcessosConsumidorEFormasUmaVezSo)
{
    QString erro;
    ASSERT_TRUE(admin::criaLoja(descartavel->conexao(), &erro)) << erro.toStdString(); // again: nothing doubles
    // The number of rows in acesso must equal the size of the list from acessosDaLoja, even though
    // criaLoja has now run twice, so each access exists once.
    EXPECT_EQ(linhas(*banco, QStringLiteral("SELECT count(*) FROM acesso")), QStringList{QString::number(admin::acessosDaLoja().size())});
    EXPECT_EQ(linhas(*banco, QStringLiteral("SELECT descricao FROM acesso WHERE codigo = 211")),
              QStringList{QStringLiteral("Entrar na tela de vendas")});
    EXPECT_EQ(linhas(*banco, QStringLiteral("SELECT codigo, nome FROM cliente")), QStringList{QStringLiteral("1 CONSUMIDOR FINAL")});
    // Each row holds atalho, evento and descricao, ordered by codigo, so the four forms must also
    // be in this order.
    EXPECT_EQ(linhas(*banco, QStringLiteral("SELECT atalho, evento, descricao FROM formas ORDER BY codigo")),
              (QStringList{"D 0 DINHEIRO", "C 1 CREDIARIO", "G 4 CARTAO DIGITADO", "V 5 VALE TROCA"}));
    // The owner's own methods survive an upgrade untouched.
    ASSERT_TRUE(banco->executa(QStringLiteral("DELETE FROM formas WHERE atalho <> 'D'")));
    // This is the third run, after all forms but 'D' were deleted. The deleted forms must stay
    // gone, so a form being missing is not enough for criaLoja to insert it again.
    ASSERT_TRUE(admin::criaLoja(descartavel->conexao(), &erro)) << erro.toStdString();
    EXPECT_EQ(linhas(*banco, QStringLiteral("SELECT descricao FROM formas")), QStringList{QStringLiteral("DINHEIRO")});
}

// An operator logs in only for the accesses of their profile. A later save changes only the fields
// it sets. Invalid operators are refused and nothing is written.
TEST_P(CadastroNosDoisMotores, OperadorCriadoEAlteradoEntraComOQueTem)
{
    QString erro;
    // Builds a complete operator whose accesses come from perfilDeAcessos for the given profile
    // name.
    auto novo = [](const char *login, const char *nome, const char *senha, const char *perfil) {
        admin::Operador o;
        o.login = QString::fromUtf8(login);
        o.nome = QString::fromUtf8(nome);
        o.senha = QString::fromUtf8(senha);
        o.acessos = admin::perfilDeAcessos(QString::fromUtf8(perfil));
        return o;
    };
    admin::Operador ana = novo("ana", "Ana Caixa", "abc", "Caixa");
    // The badge code that porCracha is checked against further down.
    ana.cracha = QStringLiteral("5600000000017");
    // gravaOperador returns an optional operator code; it is empty on refusal, and erro then holds
    // the reason.
    const auto codigo = admin::gravaOperador(*banco, ana, &erro);
    ASSERT_TRUE(codigo) << erro.toStdString();

    // porSenha takes an access code, a login and a password. It succeeds only when the credentials
    // match and the operator holds that access, so the same credentials pass for 211 and fail for
    // 236.
    AutenticadorBanco login(*banco);
    // The login was saved as "ana" and is given here as "ANA". The listing below returns "ANA", so
    // stored logins are kept in upper case.
    EXPECT_TRUE(login.porSenha(211, QStringLiteral("ANA"), QStringLiteral("abc")));
    EXPECT_FALSE(login.porSenha(236, QStringLiteral("ANA"), QStringLiteral("abc"))) << "o perfil caixa não dá desconto";
    bool existe = false;
    EXPECT_TRUE(login.porCracha(238, ana.cracha, &existe));

    // A change carries only what it names: the new password, the rights kept.
    admin::Operador troca;
    // Only login and password are set. The mixed-case "Ana" still finds the same operator and
    // returns the same code, and the name and accesses left unset are kept.
    troca.login = QStringLiteral("Ana");
    troca.senha = QStringLiteral("nova");
    EXPECT_EQ(admin::gravaOperador(*banco, troca, &erro), codigo) << erro.toStdString();
    EXPECT_FALSE(login.porSenha(211, QStringLiteral("ana"), QStringLiteral("abc")));
    EXPECT_TRUE(login.porSenha(211, QStringLiteral("ana"), QStringLiteral("nova")));

    // Marta is saved with the "gerente" profile, and the code she gets is Ana's plus one. The
    // listing later shows her holding every access in acessosDaLoja.
    const auto segundo = admin::gravaOperador(*banco, novo("marta", "Marta", "9999", "gerente"), &erro);
    ASSERT_TRUE(segundo) << erro.toStdString();
    EXPECT_EQ(*segundo, *codigo + 1);
    EXPECT_TRUE(login.porSenha(236, QStringLiteral("MARTA"), QStringLiteral("9999")));

    // operadores returns operators in code order, so Ana comes first. The profile name "Caixa"
    // given at creation and "caixa" here give equal access sets.
    const auto lista = admin::operadores(*banco, &erro);
    ASSERT_TRUE(lista) << erro.toStdString();
    ASSERT_EQ(lista->size(), 2);
    EXPECT_EQ(lista->at(0).login, QStringLiteral("ANA"));
    EXPECT_EQ(lista->at(0).nome, QStringLiteral("Ana Caixa"));
    EXPECT_EQ(lista->at(0).acessos, admin::perfilDeAcessos(QStringLiteral("caixa")));
    // The listing returns no password: senha is an empty optional.
    EXPECT_FALSE(lista->at(0).senha) << "a senha nunca sai";
    EXPECT_EQ(lista->at(1).acessos->size(), admin::acessosDaLoja().size());

    // Refused, and nothing written.
    struct Caso {
        const char *login, *nome;
        std::optional<QString> senha;
        const char *motivo;
    };
    // The four cases are: no password at all, an empty name, a login with a space, and an
    // 11-character password, one over the 10 allowed. Each expects that text to be in erro.
    const Caso recusados[] = {
        {"bia", "Bia", std::nullopt, "precisa de uma senha"},
        {"bia", "", QStringLiteral("1"), "precisa de um nome"},
        {"bia caixa", "Bia", QStringLiteral("1"), "Login inválido"},
        {"bia", "Bia", QStringLiteral("12345678901"), "de 1 a 10 caracteres"},
    };
    // Each case starts from a fresh Operador with no accesses, so only the named field causes the
    // refusal.
    for (const Caso &c : recusados) {
        admin::Operador o;
        o.login = QString::fromUtf8(c.login);
        o.nome = QString::fromUtf8(c.nome);
        o.senha = c.senha;
        EXPECT_FALSE(admin::gravaOperador(*banco, o, &erro)) << c.login;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.motivo))) << erro.toStdString();
    }
    // Only Ana and Marta are in funcion, which shows the refused saves wrote nothing.
    EXPECT_EQ(linhas(*banco, QStringLiteral("SELECT count(*) FROM funcion")), QStringList{QStringLiteral("2")});
}

// Instantiates the fixture's tests once for each engine.
ORVEX_NOS_DOIS_MOTORES(CadastroNosDoisMotores);

// A terminal is set up only on a shop that answers, and its folder and
// database, which hold the shop's password, are its owner's alone.
TEST(Cadastro, TerminalConfereALojaEGuardaSegredosSoParaODono)
{
    // confereLoja refuses a shop that has not been created and one that lacks a password.
    // criaTerminal then makes the terminal folder and database readable by the owner only, and
    // Dm::abre tightens permissions someone loosened.
    QTemporaryDir raiz;
    Conexao loja;
    // The folder "dados" does not exist yet, so the first check fails and the error tells the user
    // to run init-shop first.
    loja.arquivo = raiz.filePath(QStringLiteral("dados/banco.db"));
    QString erro;
    EXPECT_FALSE(admin::confereLoja(loja, &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("rode init-shop antes"))) << erro.toStdString();
    ASSERT_TRUE(admin::criaLoja(loja, &erro)) << erro.toStdString();
    EXPECT_TRUE(admin::confereLoja(loja, &erro)) << erro.toStdString();

    // This PostgreSQL connection has no senha; the refusal names ORVEX_SENHA_BANCO in its error.
    Conexao semSenha;
    semSenha.motor = Motor::PostgreSQL;
    semSenha.host = QStringLiteral("127.0.0.1");
    semSenha.banco = QStringLiteral("loja");
    semSenha.usuario = QStringLiteral("orvex");
    EXPECT_FALSE(admin::confereLoja(semSenha, &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("ORVEX_SENHA_BANCO"))) << erro.toStdString();

    const QString terminal = raiz.filePath(QStringLiteral("caixa1"));
    const QString banco = QDir(terminal).filePath(locais::bancoTerminal);
    ASSERT_TRUE(admin::criaTerminal(terminal, loja, &erro)) << erro.toStdString();
    // The folder must keep owner read, write and execute with no group or other read. ExeOwner is
    // in the mask because a directory needs it to be entered.
    EXPECT_EQ(QFile::permissions(terminal) & (soDono | QFileDevice::ExeOwner | outros), soDono | QFileDevice::ExeOwner);
    // The terminal database must be owner read and write, with no group or other read.
    EXPECT_EQ(QFile::permissions(banco) & (soDono | outros), soDono);

    // Loosened by hand: the terminal tightens them when it opens and says so.
    QFile::setPermissions(banco, soDono | outros);
    // Dm::abre removes the group and other read bits again and lists the absolute path of each
    // file it made private in tornadosPrivados.
    Dm dm(terminal);
    ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
    EXPECT_EQ(dm.tornadosPrivados(), QStringList{QFileInfo(banco).absoluteFilePath()});
    EXPECT_EQ(QFile::permissions(banco) & outros, QFileDevice::Permissions{});
}

// On PostgreSQL, a role without the CREATEDB privilege cannot create the shop. The error names the
// privilege and gives the full createdb command the administrator can run instead.
TEST(Cadastro, SemDireitoDeCriarBancoExplicaOQueFazer)
{
    // The test runs only when a PostgreSQL test server is configured; otherwise it is skipped,
    // with a loud message.
    const auto pg = servidorPg();
    if (!pg)
        GTEST_SKIP() << "*** PostgreSQL NÃO TESTADO: ORVEX_TEST_PG não definido (rode scripts/test) ***";
    // The throwaway database's owner connection is used to create a login role that lacks
    // CREATEDB.
    BancoDescartavel dono(Motor::PostgreSQL);
    ASSERT_TRUE(dono.ok()) << dono.erro().toStdString();
    Banco servidor(esquemaLoja());
    QString erro;
    ASSERT_TRUE(servidor.abre(dono.conexao(), false, &erro)) << erro.toStdString();
    const QString senha = QStringLiteral("Sem-Createdb-4821");
    // A role left behind by an earlier run that stopped at a failed assertion is dropped first, so
    // CREATE ROLE does not fail. The result is ignored because the role is usually absent.
    servidor.executa(QStringLiteral("DROP ROLE IF EXISTS orvex_sem_createdb"));
    ASSERT_TRUE(servidor.executa(QStringLiteral("CREATE ROLE orvex_sem_createdb LOGIN PASSWORD '%1'").arg(senha)));

    Conexao c = dono.conexao();
    c.usuario = QStringLiteral("orvex_sem_createdb");
    c.senha = senha;
    // The database does not exist, so criaLoja has to try to create it with the unprivileged role.
    c.banco = QStringLiteral("loja_sem_direito");
    EXPECT_FALSE(admin::criaLoja(c, &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("CREATEDB"))) << erro.toStdString();
    // The suggested command carries the role as owner, UTF8 encoding, template0 and the database
    // name, ready to copy and run.
    EXPECT_TRUE(erro.contains(QStringLiteral("createdb -O orvex_sem_createdb -E UTF8 -T template0 loja_sem_direito")))
        << erro.toStdString();
    // This cleanup is skipped if an assertion above fails, which is why the role is also dropped
    // before it is created.
    EXPECT_TRUE(servidor.executa(QStringLiteral("DROP ROLE orvex_sem_createdb")));
}

// The terminal is pointed at the file server only once the server answers
// with the token and knows the terminal's data folder.
TEST(Cadastro, ServidorDeArquivosConferidoAntesDeGravar)
{
    // The test server reports the folder given here as its data folder and accepts
    // ServidorArquivosTeste::token().
    ServidorArquivosTeste servidor(QStringLiteral("c:\\tarvio\\velt\\dados"));
    QString erro;
    ASSERT_TRUE(servidor.inicia(&erro)) << erro.toStdString();
    QTemporaryDir raiz;
    Conexao loja;
    loja.motor = Motor::PostgreSQL;
    loja.host = QStringLiteral("127.0.0.1");
    loja.porta = 5432;
    loja.banco = QStringLiteral("loja");
    loja.usuario = QStringLiteral("orvex");
    const QString terminal = raiz.filePath(QStringLiteral("caixa1"));
    // The fourth argument becomes the terminal's dados path; this one differs from the folder the
    // server reports.
    ASSERT_TRUE(admin::criaTerminal(terminal, loja, &erro, QStringLiteral("/srv/outra/pasta"))) << erro.toStdString();
    // Reopens the terminal's local database on each call and reads one column of the first path
    // row. It returns an empty string if the query fails or there is no row.
    auto path = [&](const char *coluna) {
        Banco local(esquemaTerminal());
        Conexao c;
        c.arquivo = QDir(terminal).filePath(locais::bancoTerminal);
        EXPECT_TRUE(local.abre(c, false, &erro));
        auto q = local.consulta(QStringLiteral("SELECT %1 FROM path").arg(QLatin1String(coluna)));
        return q && q->next() ? q->value(0).toString() : QString();
    };
    EXPECT_EQ(path("dados"), QStringLiteral("/srv/outra/pasta"));

    struct Caso {
        QString token;
        bool adota;
        const char *motivo;
    };
    // Three refusals: a token under 16 characters, a token the server rejects, and the right token
    // while the folder names differ and adota is false.
    const Caso recusados[] = {
        {QStringLiteral("curto"), false, "só aceita tokens de 16 ou mais"},
        {QStringLiteral("outro-token-de-teste-999"), false, "não respondeu ou recusou o token"},
        {ServidorArquivosTeste::token(), false, "ele a chama de c:\\tarvio\\velt\\dados"},
    };
    QString relato;
    for (const Caso &c : recusados) {
        // After each refusal, ARQ_Token_Servidor must still be empty: nothing is written until
        // every check passes.
        EXPECT_FALSE(admin::ligaServidorArquivos(terminal, QStringLiteral("127.0.0.1"), servidor.porta(), c.token, c.adota,
                                                 &relato, &erro));
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.motivo))) << erro.toStdString();
        EXPECT_TRUE(path("ARQ_Token_Servidor").isEmpty()) << "nada é gravado";
    }

    // With adota true, the terminal takes the server's folder name, and the token and port are
    // stored with it.
    ASSERT_TRUE(admin::ligaServidorArquivos(terminal, QStringLiteral("127.0.0.1"), servidor.porta(),
                                            ServidorArquivosTeste::token(), true, &relato, &erro))
        << erro.toStdString();
    EXPECT_EQ(path("dados"), QStringLiteral("c:\\tarvio\\velt\\dados"));
    EXPECT_EQ(path("ARQ_Token_Servidor"), ServidorArquivosTeste::token());
    EXPECT_EQ(path("ARQ_Porta_Servidor"), QString::number(servidor.porta()));
    // Now the names agree: asked again, nothing needs adopting.
    ASSERT_TRUE(admin::ligaServidorArquivos(terminal, QStringLiteral("127.0.0.1"), servidor.porta(),
                                            ServidorArquivosTeste::token(), false, &relato, &erro))
        << erro.toStdString();
    // On the second call with adota false, the names already match, so the call succeeds and
    // relato confirms the server knows the folder.
    EXPECT_TRUE(relato.contains(QStringLiteral("O servidor conhece a pasta de dados"))) << relato.toStdString();
}

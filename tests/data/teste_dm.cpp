// The data module: opening the terminal's and the shop's databases.
#include "support/bancos_teste.h"

#include "data/atualizacao.h"
#include "data/dm.h"
#include "data/locais.h"

#include <QDir>
#include <QFile>

using namespace orvex;
using namespace orvex::teste;

namespace {

// A terminal folder whose private database holds the given `path` row.
void criaTerminal(const QString &pasta, const Valores &path)
{
    // mkpath makes the folder and any missing parents, so a nested path under a fresh temporary
    // directory works.
    QDir().mkpath(pasta);
    Banco local(esquemaTerminal());
    Conexao c;
    c.arquivo = QDir(pasta).absoluteFilePath(locais::bancoTerminal);
    QString erro;
    // A failed ASSERT in this void helper returns only from the helper; the calling test goes on
    // and then fails when Dm cannot open the database.
    ASSERT_TRUE(local.abre(c, true, &erro)) << erro.toStdString();
    // The tables must exist before the insert below, otherwise there is no path table to take the
    // row.
    ASSERT_TRUE(atualizaEsquema(local, &erro)) << erro.toStdString();
    // Writes the single path row that Dm reads its settings from; columns left out of `path` stay
    // null.
    ASSERT_TRUE(local.insere(QStringLiteral("path"), path, &erro)) << erro.toStdString();
}

// Makes an empty shop database in SQLite with its full schema, so the produtos table exists for
// the local-mode tests.
void criaLojaSqlite(const QString &pasta)
{
    QDir().mkpath(pasta);
    Banco loja(esquemaLoja());
    Conexao c;
    c.arquivo = QDir(pasta).absoluteFilePath(locais::bancoLoja);
    QString erro;
    ASSERT_TRUE(loja.abre(c, true, &erro)) << erro.toStdString();
    ASSERT_TRUE(atualizaEsquema(loja, &erro)) << erro.toStdString();
}

// Answers as a reachable file server on which only /srv/loja exists, so the remote-mode test can
// see servidor_ativo and pasta_existe go through it.
class FakeServidor final : public ServidorArquivos
{
public:
    bool ativo() override { return true; }
    bool pastaExiste(const QString &pasta) override { return pasta == u"/srv/loja"; }
};

} // namespace

TEST(Dm, ModoLocalAbreAsDuasBasesECriaAsPastas)
{
    QTemporaryDir raiz;
    const QString dados = raiz.filePath(QStringLiteral("dados"));
    const QString terminal = raiz.filePath(QStringLiteral("terminal"));
    criaLojaSqlite(dados);
    criaTerminal(terminal, {{QStringLiteral("dados"), dados}, {QStringLiteral("local"), true},
                            {QStringLiteral("OX_prevenda"), QStringLiteral("True")},     // text rule: true
                            {QStringLiteral("OX_formatroco"), QStringLiteral("DINHEIRO")}});
    Dm dm(terminal);
    QString erro;
    ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
    EXPECT_TRUE(dm.modoLocal());
    EXPECT_TRUE(dm.path().booleano(QStringLiteral("OX_prevenda")));
    EXPECT_FALSE(dm.path().booleano(QStringLiteral("OX_Solicitar_Cliente"))); // null
    EXPECT_EQ(dm.path().texto(QStringLiteral("OX_formatroco")), QStringLiteral("DINHEIRO"));
    // Opening makes the temporary folder inside the terminal folder.
    EXPECT_TRUE(QDir(terminal).exists(locais::pastaTemp));
    EXPECT_EQ(dm.pasta_dados(), dados);
    // In local mode the file-server checks answer from this disk: the real dados folder exists and
    // a made-up one does not.
    EXPECT_TRUE(dm.servidor_ativo());
    EXPECT_TRUE(dm.pasta_existe(dados));
    EXPECT_FALSE(dm.pasta_existe(raiz.filePath(QStringLiteral("nao_existe"))));
    EXPECT_TRUE(dm.banco().executa(QStringLiteral("SELECT count(*) FROM produtos")));

    // A setting changed by another program is seen after re-reading.
    ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET OX_prevenda = ?"), {QStringLiteral("yes")}));
    // "yes" is not among the texts read as true, so after relePath the setting reads false.
    ASSERT_TRUE(dm.relePath());
    EXPECT_FALSE(dm.path().booleano(QStringLiteral("OX_prevenda")));
}

TEST(Dm, ModoLocalSemPastaDeDadosUsaAPastaDeTrabalho)
{
    QTemporaryDir raiz;
    criaLojaSqlite(raiz.path());
    criaTerminal(raiz.path(), {{QStringLiteral("local"), true}});
    Dm dm(raiz.path());
    QString erro;
    ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
    // With no `dados` setting the shop file is looked for in the terminal folder itself, yet
    // pasta_dados still reports the default data folder, so the two can differ.
    EXPECT_EQ(dm.banco().nomeArquivo(), QDir(raiz.path()).absoluteFilePath(locais::bancoLoja));
    EXPECT_EQ(dm.pasta_dados(), locais::pastaDadosPadrao());
}

TEST(Dm, BancoDoTerminalAusenteOuDanificadoNaoTocaEmNada)
{
    QTemporaryDir raiz;
    // Nothing exists in raiz: the open must fail without making the database, the temporary folder
    // or anything else.
    Dm ausente(raiz.path());
    QString erro;
    EXPECT_FALSE(ausente.abre(&erro));
    EXPECT_TRUE(erro.contains(QDir(raiz.path()).absoluteFilePath(locais::bancoTerminal))) << erro.toStdString();
    EXPECT_TRUE(QDir(raiz.path()).isEmpty()) << "nada pode ser criado";

    const QByteArray lixo("isto não é um banco de dados SQLite, apenas texto qualquer.........................");
    QFile arquivo(QDir(raiz.path()).absoluteFilePath(locais::bancoTerminal));
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(lixo);
    arquivo.close();
    Dm danificado(raiz.path());
    EXPECT_FALSE(danificado.abre(&erro));
    // The second failure comes from a file that is not a database, and the error names that file.
    EXPECT_TRUE(erro.contains(arquivo.fileName())) << erro.toStdString();
    // The damaged file is left byte for byte as it was, and no other entry, not even the temporary
    // folder, appears beside it.
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), lixo);
    EXPECT_EQ(QDir(raiz.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{locais::bancoTerminal});
}

TEST(Dm, BancoDaLojaAusenteEmModoLocal)
{
    QTemporaryDir raiz;
    // Local mode pointing at a data folder with no shop database: the open fails naming the shop
    // database.
    criaTerminal(raiz.path(), {{QStringLiteral("local"), true}, {QStringLiteral("dados"), raiz.filePath(QStringLiteral("d"))}});
    Dm dm(raiz.path());
    QString erro;
    EXPECT_FALSE(dm.abre(&erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("banco de dados da loja"))) << erro.toStdString();
}

TEST(Dm, PortaNaoNumericaFalhaAntesDeConectar)
{
    QTemporaryDir raiz;
    criaTerminal(raiz.path(), {{QStringLiteral("local"), false}, {QStringLiteral("ipserver"), QStringLiteral("127.0.0.1")},
                               {QStringLiteral("portabanco"), QStringLiteral("54x2")}});
    // The port text is rejected whole rather than read as 54, and the message is the entire error,
    // so no connection was tried.
    Dm dm(raiz.path());
    QString erro;
    EXPECT_FALSE(dm.abre(&erro));
    EXPECT_EQ(erro, QStringLiteral("'54x2' não é um número inteiro válido (porta do banco de dados)."));
}

TEST(Dm, ModoRemotoNoPostgres)
{
    // servidorPg() is empty unless a PostgreSQL server is configured for the tests; then the test
    // is skipped with a loud message.
    const auto pg = servidorPg();
    if (!pg)
        GTEST_SKIP() << "*** PostgreSQL NÃO TESTADO: ORVEX_TEST_PG não definido (rode scripts/test) ***";
    BancoDescartavel loja(Motor::PostgreSQL);
    ASSERT_TRUE(loja.ok()) << loja.erro().toStdString();
    {
        // The block ends b, which made the shop tables, before the terminal connects to the same
        // database.
        Banco b(esquemaLoja());
        QString erro;
        ASSERT_TRUE(b.abre(loja.conexao(), false, &erro)) << erro.toStdString();
        ASSERT_TRUE(atualizaEsquema(b, &erro)) << erro.toStdString();
    }
    // Builds the remote-mode path row; the cases below differ only in password and port.
    auto path = [&](const QString &senha, int porta) -> Valores {
        return {{QStringLiteral("local"), false}, {QStringLiteral("dados"), QStringLiteral("/srv/loja")},
                {QStringLiteral("ipserver"), pg->host}, {QStringLiteral("portabanco"), QString::number(porta)},
                {QStringLiteral("user"), pg->usuario}, {QStringLiteral("pw"), senha},
                {QStringLiteral("banco"), loja.conexao().banco}};
    };

    QTemporaryDir certo;
    criaTerminal(certo.path(), path(pg->senha, pg->porta));
    Dm dm(certo.path());
    QString erro;
    ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
    EXPECT_EQ(dm.banco().motor(), Motor::PostgreSQL);
    EXPECT_EQ(dm.pasta_dados(), QStringLiteral("/srv/loja"));
    // The data folder lives on the file server: nothing of it is made on this disk.
    EXPECT_EQ(QDir(certo.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{locais::pastaTemp});
    // Without a file-server client the remote checks fail; with one they ask it.
    EXPECT_FALSE(dm.servidor_ativo());
    FakeServidor servidor;
    // From here the file-server checks are answered by servidor, on which /srv/loja exists.
    dm.defineServidorArquivos(&servidor);
    EXPECT_TRUE(dm.servidor_ativo());
    EXPECT_TRUE(dm.pasta_existe(dm.pasta_dados()));

    const QString senhaErrada = QStringLiteral("SenhaErrada-7391");
    QTemporaryDir errado;
    criaTerminal(errado.path(), path(senhaErrada, pg->porta));
    Dm recusado(errado.path());
    EXPECT_FALSE(recusado.abre(&erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("password authentication failed"))) << erro.toStdString();
    // The rejected password must not be echoed in the error text.
    EXPECT_FALSE(erro.contains(senhaErrada));

    QTemporaryDir semServidor;
    // Port 1 is taken as one where no database listens, so the open fails with the generic
    // message, which again must not carry the password.
    criaTerminal(semServidor.path(), path(pg->senha, 1));
    Dm inalcancavel(semServidor.path());
    EXPECT_FALSE(inalcancavel.abre(&erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("Não foi possível abrir o banco de dados da loja"))) << erro.toStdString();
    EXPECT_FALSE(erro.contains(pg->senha));
}

// Backups of a shop in use, and putting them back.
#include "support/bancos_teste.h"

#include "admin/copia.h"

#include "data/locais.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Another program selling: a database client fed one committed INSERT per
// sale (numbers 1..n), working through them while the test goes on.
class Vendedor
{
public:
    // Chooses the sqlite3 or psql client, writes n INSERTs numbered 1 to n into vendas.sql, feeds
    // that file as the client's standard input, and starts the client without waiting. For SQLite,
    // -bail stops at the first error and ".timeout 10000" waits up to 10 s on a locked database
    // instead of failing. For PostgreSQL, ON_ERROR_STOP=1 makes psql exit with a nonzero code on
    // the first error.
    Vendedor(const Conexao &c, int n)
    {
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        if (c.motor == Motor::SQLite) {
            m_processo.setProgram(QStandardPaths::findExecutable(QStringLiteral("sqlite3")));
            m_processo.setArguments({QStringLiteral("-bail"), QStringLiteral("-cmd"), QStringLiteral(".timeout 10000"), c.arquivo});
        } else {
            // The password goes through the PGPASSWORD environment variable, so it is not on the
            // command line.
            ambiente.insert(QStringLiteral("PGPASSWORD"), c.senha);
            m_processo.setProgram(QStandardPaths::findExecutable(QStringLiteral("psql")));
            m_processo.setArguments({QStringLiteral("-q"), QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                                     QStringLiteral("-h"), c.host, QStringLiteral("-p"), QString::number(c.porta),
                                     QStringLiteral("-U"), c.usuario, c.banco});
        }
        QFile vendas(m_pasta.filePath(QStringLiteral("vendas.sql")));
        // If the file cannot be opened, the client gets empty input and inserts nothing. The test
        // then fails at its wait for the first 100 sales.
        if (vendas.open(QIODevice::WriteOnly))
            for (int i = 1; i <= n; ++i)
                vendas.write(QStringLiteral("INSERT INTO cupom(numero, total) VALUES (%1, %1);\n").arg(i).toUtf8());
        // The file is closed before the process starts, so the whole script is on disk when the
        // client reads it.
        vendas.close();
        m_processo.setStandardInputFile(vendas.fileName());
        m_processo.setProcessEnvironment(ambiente);
        m_processo.start();
    }
    // Kills the client if the test ends early, then waits for it, so no client is still running
    // when the object is destroyed.
    ~Vendedor()
    {
        m_processo.kill();
        m_processo.waitForFinished();
    }
    bool iniciou() { return m_processo.waitForStarted(); }
    // Waits up to 120 s. An exit code other than 0, as after a stopped script, counts as failure.
    bool termina() { return m_processo.waitForFinished(120000) && m_processo.exitCode() == 0; }
    QString erros() { return QString::fromLocal8Bit(m_processo.readAllStandardError()); }

private:
    QTemporaryDir m_pasta;
    QProcess m_processo;
};

// Returns the first column of the first row as an int, or -1 when the query fails or returns no
// row. Waiting loops that compare against a positive count therefore keep waiting on -1.
int conta(const Banco &banco, const QString &sql, const QVariantList &valores = {})
{
    auto q = banco.consulta(sql, valores);
    return q && q->next() ? q->value(0).toInt() : -1;
}

} // namespace

class CopiaNosDoisMotores : public PorMotor
{
};

// A copy taken while another process keeps inserting sales holds every sale committed before it
// started and no partial one. It restores into a new shop, and it replaces an existing shop only
// when asked.
TEST_P(CopiaNosDoisMotores, CopiaDaLojaEmUsoDevolveCadaVendaGravadaAntesDoInicio)
{
    if (GetParam() == Motor::SQLite) {
        // WAL mode lets this test's readers and the copy read the file while sqlite3 writes to it.
        ASSERT_TRUE(banco->executa(QStringLiteral("PRAGMA journal_mode=WAL")));
    }
    const Conexao &loja = descartavel->conexao();
    const int total = 1500;
    Vendedor vendedor(loja, total);
    ASSERT_TRUE(vendedor.iniciou());

    QElapsedTimer relogio;
    relogio.start();
    // Polls every 10 ms until at least 100 sales exist, or 60 s have passed.
    while (conta(*banco, QStringLiteral("SELECT count(*) FROM cupom")) < 100 && relogio.elapsed() < 60000)
        QThread::msleep(10);
    // Every sale a new reader sees now was committed before the copy began.
    const int antes = conta(*banco, QStringLiteral("SELECT max(numero) FROM cupom"));
    // At least 100 shows the sales are flowing. Fewer than total shows the client is still
    // writing, so the copy overlaps live writes.
    ASSERT_GE(antes, 100) << vendedor.erros().toStdString();
    ASSERT_LT(antes, total) << "o vendedor terminou antes da cópia; aumente o número de vendas";

    QTemporaryDir pasta;
    QString arquivo, erro;
    // The fields are connection, terminal folder (empty here), destination and a keep count. The
    // destination here is a file name, and arquivo gets back that same path.
    ASSERT_TRUE(admin::fazCopia({loja, {}, pasta.filePath(QStringLiteral("noite.zip")), 0}, &arquivo, &erro)) << erro.toStdString();
    EXPECT_EQ(arquivo, pasta.filePath(QStringLiteral("noite.zip")));
    // 0x0077 masks Qt's group and other permission bits, so none may be set.
    EXPECT_EQ(QFile::permissions(arquivo) & 0x0077, 0) << "a cópia é do dono só";
    ASSERT_TRUE(vendedor.termina()) << vendedor.erros().toStdString();
    // The live shop still ends with all 1500 sales, so the copy did not block or lose the client's
    // writes.
    EXPECT_EQ(conta(*banco, QStringLiteral("SELECT count(*) FROM cupom")), total);

    // Put back into a new shop: whole, consistent, nothing before the copy missing.
    BancoDescartavel outro(GetParam());
    ASSERT_TRUE(outro.ok()) << outro.erro().toStdString();
    QString relato;
    // The fields are copy file, target connection, terminal folder and the flag that allows
    // replacing an existing shop.
    ASSERT_TRUE(admin::restauraCopia({arquivo, outro.conexao(), {}, false}, &relato, &erro)) << erro.toStdString();
    Banco restaurado(esquemaLoja());
    ASSERT_TRUE(restaurado.abre(outro.conexao(), false, &erro)) << erro.toStdString();
    if (GetParam() == Motor::SQLite) {
        auto q = restaurado.consulta(QStringLiteral("PRAGMA integrity_check"));
        ASSERT_TRUE(q && q->next());
        EXPECT_EQ(q->value(0).toString(), u"ok");
    }
    // Every sale numbered up to antes must be in the copy.
    EXPECT_EQ(conta(restaurado, QStringLiteral("SELECT count(*) FROM cupom WHERE numero <= ?"), {antes}), antes);
    const int copiadas = conta(restaurado, QStringLiteral("SELECT count(*) FROM cupom"));
    // Sales are committed one at a time in order 1 to n, so a consistent copy holds exactly 1 to
    // k. For example, 812 rows require a maximum of 812; a gap would mean a torn copy.
    EXPECT_EQ(conta(restaurado, QStringLiteral("SELECT max(numero) FROM cupom")), copiadas) << "uma venda pela metade?";
    restaurado.fecha();

    // A shop that exists is replaced only when asked, and then goes back to the copy.
    EXPECT_FALSE(admin::restauraCopia({arquivo, loja, {}, false}, &relato, &erro));
    // Without the replace flag, restoring onto the live shop fails with an error naming
    // --substituir. The next line shows the shop's data was left untouched.
    EXPECT_TRUE(erro.contains(QStringLiteral("--substituir"))) << erro.toStdString();
    EXPECT_EQ(conta(*banco, QStringLiteral("SELECT count(*) FROM cupom")), total);
    // This connection is closed before the shop is replaced, so it does not hold the database open
    // during the restore.
    banco->fecha();
    ASSERT_TRUE(admin::restauraCopia({arquivo, loja, {}, true}, &relato, &erro)) << erro.toStdString();
    ASSERT_TRUE(banco->abre(loja, false, &erro)) << erro.toStdString();
    // After the replace, the shop has exactly the copy's sales, not the 1500 written afterwards.
    EXPECT_EQ(conta(*banco, QStringLiteral("SELECT count(*) FROM cupom")), copiadas);
}

// A copy from a shop that cannot be opened fails. Its error does not reveal the password, and it
// leaves no file, hidden or partial, in the destination folder.
TEST_P(CopiaNosDoisMotores, CopiaDeUmaLojaQueNaoAbreNaoGravaArquivo)
{
    // For SQLite the file is put under a folder that does not exist; for PostgreSQL the password
    // is wrong.
    Conexao errada = descartavel->conexao();
    if (GetParam() == Motor::SQLite)
        errada.arquivo = QDir(descartavel->pasta()).filePath(QStringLiteral("nao-existe/banco.db"));
    else
        errada.senha = QStringLiteral("senha-errada-secreta");
    QTemporaryDir pasta;
    QString arquivo, erro;
    // Here the destination is a folder, not a file name.
    EXPECT_FALSE(admin::fazCopia({errada, {}, pasta.path(), 0}, &arquivo, &erro));
    EXPECT_FALSE(erro.isEmpty());
    EXPECT_FALSE(erro.contains(QStringLiteral("senha-errada-secreta")));
    EXPECT_TRUE(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

ORVEX_NOS_DOIS_MOTORES(CopiaNosDoisMotores);

// Nightly copies into a folder: dated names, the newest N kept, the terminal's
// private database carried along and put back readable by its owner only.
TEST(CopiaDeSeguranca, PastaDeCopiasGuardaAsMaisNovasEOBancoDoTerminal)
{
    // The copy goes to a folder with a keep count of 2. There are two older dated copies plus the
    // new one, so the oldest (20200101) is removed while leia-me.txt, which does not match the
    // pattern, stays.
    BancoDescartavel loja(Motor::SQLite);
    ASSERT_TRUE(loja.ok());
    {
        // The scope closes this Banco, and with it the database, before the copy is made.
        Banco b(esquemaLoja());
        ASSERT_TRUE(b.abre(loja.conexao(), true, nullptr));
        ASSERT_TRUE(b.executa(QStringLiteral("CREATE TABLE cupom (numero integer)")));
        ASSERT_TRUE(b.executa(QStringLiteral("INSERT INTO cupom VALUES (7)")));
    }
    QTemporaryDir raiz;
    const QString terminal = raiz.filePath(QStringLiteral("caixa1"));
    ASSERT_TRUE(QDir().mkpath(terminal));
    {
        Banco privado(esquemaLoja());
        // The aggregate's first two fields are motor and arquivo; the rest are left empty.
        ASSERT_TRUE(privado.abre(Conexao{Motor::SQLite, QDir(terminal).filePath(locais::bancoTerminal), {}, 0, {}, {}, {}}, true, nullptr));
        ASSERT_TRUE(privado.executa(QStringLiteral("CREATE TABLE path (pw text)")));
        ASSERT_TRUE(privado.executa(QStringLiteral("INSERT INTO path VALUES ('segredo')")));
    }
    const QString copias = raiz.filePath(QStringLiteral("copias"));
    ASSERT_TRUE(QDir().mkpath(copias));
    // Empty files are enough, because only their names take part in choosing what is kept.
    for (const char *antiga : {"orvex-copia-20200101-000000.zip", "orvex-copia-20200102-000000.zip"}) {
        QFile f(QDir(copias).filePath(QString::fromLatin1(antiga)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile outroArquivo(QDir(copias).filePath(QStringLiteral("leia-me.txt")));
    ASSERT_TRUE(outroArquivo.open(QIODevice::WriteOnly));
    outroArquivo.close();

    QString arquivo, erro;
    ASSERT_TRUE(admin::fazCopia({loja.conexao(), terminal, copias, 2}, &arquivo, &erro)) << erro.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^orvex-copia-\\d{8}-\\d{6}\\.zip$")).match(QFileInfo(arquivo).fileName()).hasMatch())
        << arquivo.toStdString();
    // entryList sorts by name, and the new copy's timestamp sorts after 2020, so it comes last.
    EXPECT_EQ(QDir(copias).entryList(QDir::Files),
              (QStringList{QStringLiteral("leia-me.txt"), QStringLiteral("orvex-copia-20200102-000000.zip"),
                           QFileInfo(arquivo).fileName()}));

    const QString novoTerminal = raiz.filePath(QStringLiteral("caixa1-novo"));
    BancoDescartavel destino(Motor::SQLite);
    QString relato;
    // The terminal's private database is restored into a new folder, caixa1-novo.
    ASSERT_TRUE(admin::restauraCopia({arquivo, destino.conexao(), novoTerminal, false}, &relato, &erro)) << erro.toStdString();
    const QString privado = QDir(novoTerminal).filePath(locais::bancoTerminal);
    // The restored private database must have no group or other permission bits, just like the
    // copy file.
    EXPECT_EQ(QFile::permissions(privado) & 0x0077, 0);
    Banco b(esquemaLoja());
    ASSERT_TRUE(b.abre(Conexao{Motor::SQLite, privado, {}, 0, {}, {}, {}}, false, nullptr));
    auto q = b.consulta(QStringLiteral("SELECT pw FROM path"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), u"segredo");

    // A file that is not a backup is refused and touches nothing.
    EXPECT_FALSE(admin::restauraCopia({QDir(copias).filePath(QStringLiteral("leia-me.txt")), destino.conexao(), {}, true},
                                      &relato, &erro));
}

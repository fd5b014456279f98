// A PostgreSQL shop set up the way the README tells a technician: every step
// is a real orvex-admin command (shop, operators, terminals, file server,
// catalogue), then both terminals start, pass their checks and sell.
#include "execucao_terminal.h"
#include "support/bancos_teste.h"
#include "support/servidor_arquivos_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace orvex;
using namespace orvex::teste;

namespace {

struct Saida {
    // Stays -1 with empty text when the process does not finish within the timeout.
    int codigo = -1;
    QString texto;
};

// orvex-admin with its arguments; secrets only in the environment, as the README has them.
Saida admin(const QStringList &argumentos, const QList<QPair<QString, QString>> &ambiente = {})
{
    QProcess p;
    // Starts from the system environment; the given pairs add or override variables.
    auto env = QProcessEnvironment::systemEnvironment();
    for (const auto &[nome, valor] : ambiente)
        env.insert(nome, valor);
    p.setProcessEnvironment(env);
    // Channels are merged, so texto also holds what the command wrote as errors.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The orvex-admin binary is expected beside the test executable.
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/orvex-admin"), argumentos);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

} // namespace

TEST(LojaNova, DoLeiameAteUmaVendaEmCadaTerminal)
{
    // The test is skipped without a PostgreSQL server.
    if (!servidorPg())
        GTEST_SKIP() << "*** PostgreSQL NÃO TESTADO: ORVEX_TEST_PG não definido (rode scripts/test) ***";
    BancoDescartavel banco(Motor::PostgreSQL);
    ASSERT_TRUE(banco.ok()) << banco.erro().toStdString();
    const Conexao &c = banco.conexao();
    // The database is passed as --pg host:port/database with --user. The password travels only in
    // ORVEX_SENHA_BANCO.
    const QStringList loja{QStringLiteral("--pg"), QStringLiteral("%1:%2/%3").arg(c.host).arg(c.porta).arg(c.banco),
                           QStringLiteral("--user"), c.usuario};
    const QPair<QString, QString> senhaBanco{QStringLiteral("ORVEX_SENHA_BANCO"), c.senha};
    // Expects exit code 0 and returns the output for further checks.
    auto confere = [](const Saida &s) {
        EXPECT_EQ(s.codigo, 0) << s.texto.toStdString();
        return s.texto;
    };

    // The shop, its two operators and an empty shop's refusal of a terminal without a password.
    confere(admin(QStringList{QStringLiteral("init-shop")} + loja, {senhaBanco}));
    for (const char *nome : {"ANA", "BIA"})
        confere(admin(QStringList{QStringLiteral("operador"), QString::fromLatin1(nome), QStringLiteral("--nome"),
                                  QString::fromLatin1(nome), QStringLiteral("--perfil"), QStringLiteral("caixa")} +
                          loja,
                      {senhaBanco, {QStringLiteral("ORVEX_SENHA_OPERADOR"), QStringLiteral("1234")}}));
    EXPECT_TRUE(confere(admin(QStringList{QStringLiteral("operadores")} + loja, {senhaBanco})).contains(QStringLiteral("BIA")));

    // The file server, then the terminals under the data folder's one name.
    const QString pastaDados = QStringLiteral("/srv/orvex/dados");
    ServidorArquivosTeste servidor(pastaDados);
    QString erro;
    ASSERT_TRUE(servidor.inicia(&erro)) << erro.toStdString();
    QTemporaryDir raiz;
    const QString pastas[] = {raiz.filePath(QStringLiteral("caixa1")), raiz.filePath(QStringLiteral("caixa2"))};
    // An empty ORVEX_SENHA_BANCO must make init-terminal fail with a message naming that variable.
    const Saida semSenha = admin(QStringList{QStringLiteral("init-terminal"), pastas[0]} + loja,
                                 {{QStringLiteral("ORVEX_SENHA_BANCO"), QString()}});
    EXPECT_NE(semSenha.codigo, 0);
    EXPECT_TRUE(semSenha.texto.contains(QStringLiteral("ORVEX_SENHA_BANCO"))) << semSenha.texto.toStdString();
    for (const QString &pasta : pastas) {
        // Both terminals get the same data folder the server was started with, which is why
        // file-server reports that the server knows it.
        confere(admin(QStringList{QStringLiteral("init-terminal"), pasta, QStringLiteral("--pasta-dados"), pastaDados} + loja,
                      {senhaBanco}));
        EXPECT_TRUE(confere(admin({QStringLiteral("file-server"), pasta, QStringLiteral("--host"),
                                   QStringLiteral("127.0.0.1:%1").arg(servidor.porta())},
                                  {{QStringLiteral("ORVEX_TOKEN_ARQUIVOS"), ServidorArquivosTeste::token()}}))
                        .contains(QStringLiteral("O servidor conhece a pasta de dados")));
    }

    // The catalogue.
    const QString csv = raiz.filePath(QStringLiteral("produtos.csv"));
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One product, code 1, with stock 10 and price 18,90 written with a decimal comma.
        f.write("codigo;ref;descricao;venda;qtde\n1;CAFE500;Café Tradicional 500g;18,90;10\n");
    }
    confere(admin(QStringList{QStringLiteral("import-products"), csv} + loja, {senhaBanco}));

    // Each terminal: the first start (file server and data folder checked,
    // the shift opened), then one product paid in cash.
    const char *operadores[] = {"ANA", "BIA"};
    struct VoltaPasta {
        QString anterior = QDir::currentPath();
        // Restores the starting working directory when the test ends, including an early ASSERT
        // return, after the loop has changed it.
        ~VoltaPasta() { QDir::setCurrent(anterior); }
    } volta;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(operadores[i]);
        // Each terminal runs with its own folder as the current directory.
        QDir::setCurrent(pastas[i]);
        Roteiro inicio;
        inicio.quando(QStringLiteral("frmsenha"), login(QString::fromLatin1(operadores[i]), QStringLiteral("1234")));
        inicio.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return)); // opens the shift
        auto e = executa(pastas[i], inicio, [] { return false; }, QStringLiteral("CAIXA%1").arg(i + 1));
        ASSERT_TRUE(e->janela.entrou());

        QLineEdit *produto = e->janela.campoProduto();
        QTest::keyClicks(produto, QStringLiteral("cafe500"));
        QTest::keyClick(produto, Qt::Key_Return);
        // Return through quantity, value and discount accepts their defaults and adds one line.
        for (const char *campo : {"edtqtde", "edtvalor", "edtdescontop"})
            QTest::keyClick(e->janela.campo(campo), Qt::Key_Return);
        ASSERT_EQ(e->janela.venda().linhas().size(), 1);

        Roteiro venda;
        venda.quando(QStringLiteral("frmfimg"), [](QWidget *dlg) {
            auto *valor = dlg->findChild<QLineEdit *>(QStringLiteral("edtpgto"));
            valor->selectAll();
            QTest::keyClicks(valor, QStringLiteral("18,90d"));
            QTest::keyClick(dlg, Qt::Key_F12);
        });
        venda.quando(QStringLiteral("frmfimvenda"), tecla(Qt::Key_Escape));
        // The script starts before F5, so it is in place when the payment and end-of-sale dialogs
        // open.
        venda.comeca();
        QTest::keyClick(produto, Qt::Key_F5);
        EXPECT_TRUE(venda.cumprido());
        EXPECT_TRUE(e->janela.venda().linhas().isEmpty());
    }

    Banco b(esquemaLoja());
    ASSERT_TRUE(b.abre(c, false, &erro)) << erro.toStdString();
    // Two distinct sale numbers from two terminals total 2 × 18,90 = 37,8. The stock check below
    // expects 10 − 2 = 8.
    auto q = b.consulta(QStringLiteral("SELECT count(DISTINCT numero), count(DISTINCT terminal), SUM(total) FROM cupom"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 2);
    EXPECT_EQ(q->value(1).toInt(), 2);
    EXPECT_DOUBLE_EQ(q->value(2).toDouble(), 37.8);
    q = b.consulta(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 1"));
    ASSERT_TRUE(q && q->next());
    EXPECT_DOUBLE_EQ(q->value(0).toDouble(), 8);
}

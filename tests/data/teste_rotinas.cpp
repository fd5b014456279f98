// Counters, stock, batches, permissions and the daily log.
#include "support/bancos_teste.h"
#include "support/interacao_roteirizada.h"

#include "data/banco.h"
#include "data/contadores.h"
#include "data/esquema.h"
#include "data/estoque.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/script.h"
#include "data/sessao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using namespace orvex;
using namespace orvex::teste;

// Counters and stock read the single sistema row, so every test starts with row 1 inserted; the
// helpers run SQL on the fixture's banco.
class Rotinas : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        // Nothing more when the engine was skipped or its setup failed, since banco may then not
        // be usable.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(banco->insere(QStringLiteral("sistema"), {{QStringLiteral("codigo"), 1}}));
    }
    QVariant valor(const QString &sql, const QVariantList &v = {})
    {
        auto q = banco->consulta(sql, v);
        return q && q->next() ? q->value(0) : QVariant();
    }
    void executa(const QString &sql, const QVariantList &v = {})
    {
        QString erro;
        // A fatal failure here returns only from this helper; the test body carries on.
        ASSERT_TRUE(banco->executa(sql, v, &erro)) << erro.toStdString();
    }
};

TEST_P(Rotinas, ContadoresComecamDoZeroESobem)
{
    EXPECT_EQ(proximo_sequencial(*banco, Contador::CUPOM), 1); // never set: starts from 0
    EXPECT_EQ(proximo_sequencial(*banco, Contador::CUPOM), 2);
    EXPECT_EQ(proximo_sequencial(*banco, Contador::OS), 1);
    // false returns the current NFC-e number and leaves it, true advances and returns it: 0, then
    // 1, then still 1.
    EXPECT_EQ(proximo_numero_nfce(*banco, false), 0);
    EXPECT_EQ(proximo_numero_nfce(*banco, true), 1);
    EXPECT_EQ(proximo_numero_nfce(*banco, false), 1);
    executa(QStringLiteral("UPDATE sistema SET movimento = 41"));
    // The movement number is the stored value plus one: 41 gives 42.
    EXPECT_EQ(proximo_movimento(*banco), 42);

    // Without the row nothing is drawn and no transaction stays open.
    executa(QStringLiteral("DELETE FROM sistema"));
    QString erro;
    // With the sistema row gone the draw fails and fills erro.
    EXPECT_FALSE(proximo_sequencial(*banco, Contador::CR, &erro));
    EXPECT_FALSE(erro.isEmpty());
    // Starting a transaction succeeds only if the failed draw left none open; the rollback ends
    // this probe.
    EXPECT_TRUE(banco->db().transaction());
    banco->db().rollback();
}

TEST_P(Rotinas, AcertaSequenciaisSoSobeOsContadores)
{
    executa(QStringLiteral("UPDATE sistema SET CUPOM_Numero_sequencial = 10, OS_Numero_sequencial = 10"));
    executa(QStringLiteral("INSERT INTO cupom (numero) VALUES (15)"));
    executa(QStringLiteral("INSERT INTO os (numero) VALUES (8)"));
    executa(QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (7, 'x')"));
    // Raises the counters shown to one past the highest code in their tables and never lowers one
    // that is already higher; the NFC-e counter reads 0 afterwards.
    ASSERT_TRUE(acerta_sequenciais(*banco));
    EXPECT_EQ(valor(QStringLiteral("SELECT CUPOM_Numero_sequencial FROM sistema")).toInt(), 16); // max 15 above 10
    EXPECT_EQ(valor(QStringLiteral("SELECT OS_Numero_sequencial FROM sistema")).toInt(), 10);    // max 8 below 10
    EXPECT_EQ(valor(QStringLiteral("SELECT CLI_Numero_sequencial FROM sistema")).toInt(), 8);    // null: max + 1
    EXPECT_EQ(valor(QStringLiteral("SELECT CR_Numero_sequencial FROM sistema")).toInt(), 1);     // null, empty table
    EXPECT_EQ(valor(QStringLiteral("SELECT NFCe_Numero_sequencial FROM sistema")).toInt(), 0);
    // The next draw starts from the adjusted 16.
    EXPECT_EQ(proximo_sequencial(*banco, Contador::CUPOM), 17);
}

// Two terminals drawing at once never get the same number: the sales'
// sequence and the NFC-e numbers alike.
TEST_P(Rotinas, DoisProcessosSorteiamNumerosDistintos)
{
    // sorteador is a helper program beside the test binary; each run draws the given count from
    // the named counter and prints one number per line.
    const QString sorteador = QCoreApplication::applicationDirPath() + QStringLiteral("/sorteador");
    const std::pair<QString, int> contadores[] = {{QStringLiteral("cupom"), 500}, {QStringLiteral("nfce"), 200}};
    for (const auto &[contador, cada] : contadores) {
        QStringList args{contador, QString::number(cada)};
        // The child processes reach the same database: the SQLite file, or host, port, database
        // name and user for PostgreSQL.
        const Conexao &c = descartavel->conexao();
        if (c.motor == Motor::SQLite)
            args << c.arquivo;
        else
            args << c.host << QString::number(c.porta) << c.banco << c.usuario;
        // Both start before either is waited on, so their draws overlap.
        QProcess a, b;
        a.start(sorteador, args);
        b.start(sorteador, args);
        ASSERT_TRUE(a.waitForFinished(120000) && b.waitForFinished(120000));
        ASSERT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
        ASSERT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
        QSet<int> numeros;
        int total = 0;
        for (QProcess *p : {&a, &b})
            for (const QByteArray &linha : p->readAllStandardOutput().split('\n'))
                if (!linha.isEmpty()) {
                    numeros.insert(linha.toInt());
                    ++total;
                }
        // For 500 each: 1000 lines, 1000 distinct numbers, and highest minus lowest equal to 999,
        // so the numbers form one run with no gaps.
        EXPECT_EQ(total, 2 * cada) << contador.toStdString();
        EXPECT_EQ(numeros.size(), 2 * cada) << contador.toStdString();
        EXPECT_EQ(*std::max_element(numeros.begin(), numeros.end()) - *std::min_element(numeros.begin(), numeros.end()),
                  2 * cada - 1)
            << contador.toStdString() << ": sem lacunas";
    }
    // The CUPOM counter starts unset, so after 1000 draws it stands at 1000.
    EXPECT_EQ(valor(QStringLiteral("SELECT CUPOM_Numero_sequencial FROM sistema")).toInt(), 1000);
}

TEST_P(Rotinas, EstoqueMovimentaPorTipoEOrigem)
{
    const QDate hoje(2026, 12, 13);
    // Product 2 has a null qtde for the last check.
    executa(QStringLiteral("INSERT INTO produtos (codigo, descricao, qtde) VALUES (1, 'a', 10), (2, 'nulo', NULL)"));
    struct Caso {
        int tipo, origem;
        double qtde, esperado;
        const char *colunaData; // stamped with the date, or null
    };
    // Traced on product 1 from 10: a sale takes 2.5 to 7.5 and stamps the last-sale date; an exit
    // of another origin takes 1 unstamped; a purchase adds 3.5 back to 10 with the purchase date;
    // another entry gives 11 unstamped; both adjust kinds set the stock outright, to 4 and then 5,
    // with the update date; kind 9 leaves 5 and still succeeds.
    const Caso casos[] = {
        {SaidaEstoque, OrigemVenda, 2.5, 7.5, "data_ultima_venda"},
        {SaidaEstoque, 3, 1, 6.5, nullptr},
        {EntradaEstoque, OrigemCompra, 3.5, 10, "data_ultima_compra"},
        {EntradaEstoque, 2, 1, 11, nullptr},
        {AjusteEstoque, 2, 4, 4, "data_ultima_atualizacao"},
        {AjusteEstoque3, 0, 5, 5, "data_ultima_atualizacao"},
        {9, 0, 100, 5, nullptr}, // unknown kind: nothing
    };
    for (const Caso &c : casos) {
        // Dates are cleared before each case so a stamp from an earlier case is not counted.
        executa(QStringLiteral("UPDATE produtos SET data_ultima_venda = NULL, data_ultima_compra = NULL, "
                               "data_ultima_atualizacao = NULL"));
        ASSERT_TRUE(movimenta_estoque(*banco, 1, c.tipo, hoje, c.qtde, c.origem));
        EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 1")).toDouble(), c.esperado)
            << c.tipo << "/" << c.origem;
        for (const char *coluna : {"data_ultima_venda", "data_ultima_compra", "data_ultima_atualizacao"}) {
            const QVariant data = valor(QStringLiteral("SELECT %1 FROM produtos WHERE codigo = 1").arg(QLatin1StringView(coluna)));
            // Each date column must equal today exactly when it is the one the case names.
            EXPECT_EQ(data.toDate() == hoje, c.colunaData && qstrcmp(c.colunaData, coluna) == 0) << coluna;
        }
    }
    // Stock never set is not lost: it counts from zero.
    ASSERT_TRUE(movimenta_estoque(*banco, 2, EntradaEstoque, hoje, 3, OrigemCompra));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 2")).toDouble(), 3);
}

TEST_P(Rotinas, KitMovimentaSoOsComponentes)
{
    const QDate hoje(2026, 12, 13);
    executa(QStringLiteral("INSERT INTO produtos (codigo, descricao, qtde) VALUES (1, 'kit', 5), (2, 'a', 10), (3, 'b', 10), "
                           "(4, 'simples', 10)"));
    executa(QStringLiteral("INSERT INTO produtos (codigo, descricao, qtde, apagado) VALUES (5, 'apagado', 10, ?)"), {true});
    // Kit 1 uses 2 of product 2 and 0.5 of product 3 per unit; the deleted product 5 also lists
    // product 2.
    executa(QStringLiteral("INSERT INTO prod1 (produto, codigo, qtde) VALUES (1, 2, 2), (1, 3, 0.5), (5, 2, 1)"));
    // Selling 3 kits moves the components: product 2 loses 6 to 4, product 3 loses 1.5 to 8.5, and
    // the kit's own 5 stays.
    ASSERT_TRUE(movimenta_estoque_kit(*banco, 1, SaidaEstoque, hoje, 3, OrigemVenda));
    // A product with no components moves itself: 10 to 9.
    ASSERT_TRUE(movimenta_estoque_kit(*banco, 4, SaidaEstoque, hoje, 1, OrigemVenda));
    ASSERT_TRUE(movimenta_estoque_kit(*banco, 5, SaidaEstoque, hoje, 1, OrigemVenda)); // deleted: nothing
    ASSERT_TRUE(movimenta_estoque_kit(*banco, 99, SaidaEstoque, hoje, 1, OrigemVenda)); // unknown: nothing
    auto estoque = [&](int c) { return valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = ?"), {c}).toDouble(); };
    EXPECT_DOUBLE_EQ(estoque(1), 5);
    EXPECT_DOUBLE_EQ(estoque(2), 4);
    EXPECT_DOUBLE_EQ(estoque(3), 8.5);
    EXPECT_DOUBLE_EQ(estoque(4), 9);
    EXPECT_DOUBLE_EQ(estoque(5), 10);

    // The same through a batch: nothing moves until the batch runs.
    Script script(descartavel->pasta(), QStringLiteral("estoque_teste.txt"));
    ASSERT_TRUE(grava_script_estoque_kit(*banco, script, 1, EntradaEstoque, hoje, 3, OrigemCompra));
    EXPECT_DOUBLE_EQ(estoque(2), 4);
    EXPECT_EQ(executa_script(*banco, script).situacao, ResultadoScript::Executado);
    EXPECT_DOUBLE_EQ(estoque(2), 10);
    EXPECT_DOUBLE_EQ(estoque(3), 10);

    // Several products in one go: kits expanded, deleted and unknown skipped,
    // and the statements in the order of the product that moves.
    Script varios(descartavel->pasta(), QStringLiteral("estoque_varios.txt"));
    // Selling 1 of product 4 and 2 of kit 1: product 4 goes to 8, product 2 to 6 and product 3 to
    // 9; 5 and 99 add nothing, which leaves three statements.
    ASSERT_TRUE(grava_script_estoque_kits(*banco, varios, {{4, 1}, {1, 2}, {5, 1}, {99, 1}}, SaidaEstoque, hoje,
                                          OrigemVenda));
    QFile arquivo(varios.arquivo());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QList<QByteArray> linhas = arquivo.readAll().trimmed().split('\n');
    arquivo.close();
    // Three statements, one per product that moves, written in code order 2, 3, 4 rather than in
    // the order asked.
    ASSERT_EQ(linhas.size(), 3);
    for (int i = 0; i < 3; ++i) // the product code is the last value of each statement
        EXPECT_TRUE(linhas[i].endsWith(QByteArray("\"v\":\"") + QByteArray::number(i + 2) + "\"}]}")) << linhas[i].constData();
    EXPECT_EQ(executa_script(*banco, varios).situacao, ResultadoScript::Executado);
    EXPECT_DOUBLE_EQ(estoque(2), 6);
    EXPECT_DOUBLE_EQ(estoque(3), 9);
    EXPECT_DOUBLE_EQ(estoque(4), 8);
    EXPECT_DOUBLE_EQ(estoque(5), 10);
}

TEST_P(Rotinas, ScriptTudoOuNadaEArquivoGuardadoNaFalha)
{
    const QDate dia(2026, 2, 28);
    const QTime hora(13, 45, 10);
    Script bom(descartavel->pasta(), QStringLiteral("bom.txt"));
    // Values with quotes, a newline, a date, a time, a Boolean and a null must come back from the
    // batch file unchanged.
    ASSERT_TRUE(bom.grava(QStringLiteral("INSERT INTO ofertas (codigo, ref, venda, dti, hi, ativo) VALUES (?, ?, ?, ?, ?, ?)"),
                          {1, QStringLiteral("O'Brien \"x\"\nlinha"), 2.75, dia, hora, true}));
    ASSERT_TRUE(bom.grava(QStringLiteral("INSERT INTO ofertas (codigo, ref) VALUES (?, ?)"), {2, QVariant()}));
    // The third argument true keeps the file after a successful run.
    ResultadoScript r = executa_script(*banco, bom, true);
    ASSERT_EQ(r.situacao, ResultadoScript::Executado) << r.erro.toStdString();
    EXPECT_TRUE(bom.existe()) << "mantido quando pedido";
    auto q = banco->consulta(QStringLiteral("SELECT ref, venda, dti, hi, ativo FROM ofertas WHERE codigo = 1"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("O'Brien \"x\"\nlinha"));
    EXPECT_DOUBLE_EQ(q->value(1).toDouble(), 2.75);
    EXPECT_EQ(q->value(2).toDate(), dia);
    EXPECT_EQ(q->value(3).toTime(), hora);
    EXPECT_TRUE(q->value(4).toBool());
    EXPECT_TRUE(valor(QStringLiteral("SELECT ref FROM ofertas WHERE codigo = 2")).isNull());

    Script ruim(descartavel->pasta(), QStringLiteral("ruim.txt"));
    ASSERT_TRUE(ruim.grava(QStringLiteral("INSERT INTO ofertas (codigo) VALUES (?)"), {3}));
    ASSERT_TRUE(ruim.grava(QStringLiteral("INSERT INTO tabela_inexistente (x) VALUES (?)"), {1}));
    // The second statement fails, so the first one's row 3 is rolled back too; the file leaves its
    // place and is kept at arquivoGuardado.
    r = executa_script(*banco, ruim);
    EXPECT_EQ(r.situacao, ResultadoScript::Falhou);
    EXPECT_FALSE(r.erro.isEmpty());
    EXPECT_FALSE(ruim.existe());
    EXPECT_TRUE(QFile::exists(r.arquivoGuardado)) << r.arquivoGuardado.toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM ofertas WHERE codigo = 3")).toInt(), 0);

    Script comum(descartavel->pasta(), QStringLiteral("comum.txt"));
    comum.grava(QStringLiteral("DELETE FROM ofertas WHERE codigo = ?"), {2});
    EXPECT_EQ(executa_script(*banco, comum).situacao, ResultadoScript::Executado);
    EXPECT_FALSE(comum.existe()) << "apagado depois do commit";
    // Running a batch whose file is already gone reports Ausente, not a failure.
    EXPECT_EQ(executa_script(*banco, comum).situacao, ResultadoScript::Ausente);

    // A statement that must change one row: none changed fails the batch with its message.
    Script baixa(descartavel->pasta(), QStringLiteral("baixa.txt"));
    baixa.grava(QStringLiteral("INSERT INTO ofertas (codigo) VALUES (?)"), {4});
    // The extra arguments give the row count the statement must change and the message to report
    // when it does not; no row has code 99, so the whole batch, with the insert of 4, is undone.
    baixa.grava(QStringLiteral("UPDATE ofertas SET venda = 1 WHERE codigo = ?"), {99}, 1, QStringLiteral("já baixado"));
    r = executa_script(*banco, baixa);
    EXPECT_EQ(r.situacao, ResultadoScript::Falhou);
    EXPECT_EQ(r.erro, QStringLiteral("já baixado"));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM ofertas WHERE codigo = 4")).toInt(), 0);
    Script umaLinha(descartavel->pasta(), QStringLiteral("uma.txt"));
    // Exactly one row, code 1, is changed, so this batch commits.
    umaLinha.grava(QStringLiteral("UPDATE ofertas SET venda = 3 WHERE codigo = ?"), {1}, 1, QStringLiteral("já baixado"));
    EXPECT_EQ(executa_script(*banco, umaLinha).situacao, ResultadoScript::Executado);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT venda FROM ofertas WHERE codigo = 1")).toDouble(), 3);
}

TEST_P(Rotinas, OutraConexaoNoCaminhoEhTransitoria)
{
    // Another connection in the way, as each engine reports it: SQLite's busy
    // file, PostgreSQL's serialization failure. A broken statement is not.
    executa(QStringLiteral("INSERT INTO ofertas (codigo, venda) VALUES (1, 1)"));
    Banco outro(esquemaLoja());
    QString erro;
    ASSERT_TRUE(outro.abre(descartavel->conexao(), false, &erro)) << erro.toStdString();
    QSqlQuery q(banco->db());
    if (GetParam() == Motor::SQLite) {
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA busy_timeout = 50"))); // fail fast instead of waiting
        // BEGIN IMMEDIATE gives the other connection the write lock, so the update on banco finds
        // the file busy.
        ASSERT_TRUE(QSqlQuery(outro.db()).exec(QStringLiteral("BEGIN IMMEDIATE")));
        EXPECT_FALSE(q.exec(QStringLiteral("UPDATE ofertas SET venda = 2 WHERE codigo = 1")));
        QSqlQuery(outro.db()).exec(QStringLiteral("ROLLBACK"));
    } else {
        // The SELECT fixes banco's snapshot; the other connection then commits a change to the
        // same row, so banco's update of it fails with a serialization error.
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ")));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT venda FROM ofertas WHERE codigo = 1")));
        ASSERT_TRUE(outro.executa(QStringLiteral("UPDATE ofertas SET venda = 3 WHERE codigo = 1")));
        EXPECT_FALSE(q.exec(QStringLiteral("UPDATE ofertas SET venda = 2 WHERE codigo = 1")));
    }
    EXPECT_TRUE(erro_transitorio(q.lastError())) << q.lastError().nativeErrorCode().toStdString() << " "
                                                 << q.lastError().text().toStdString();
    // A PostgreSQL transaction stays aborted after an error; without this rollback the next
    // statement would fail for that reason instead of the missing table.
    if (GetParam() == Motor::PostgreSQL)
        q.exec(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(q.exec(QStringLiteral("UPDATE tabela_inexistente SET x = 1")));
    EXPECT_FALSE(erro_transitorio(q.lastError())) << q.lastError().nativeErrorCode().toStdString();
}

TEST_P(Rotinas, PermissoesSenhaCrachaEAtendente)
{
    executa(QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha, id) VALUES "
                           "(1, 'Ana', 'ANA', '1234', '5600000000014'), (2, 'Bia', 'BIA', 'abc', '5600000000021'), "
                           "(3, 'Caio', 'CAIO', '9', '5600000000038')"));
    // Rights: Ana (1) holds 211 and 236, Bia (2) only 211, Caio (3) only 236.
    executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 211), (1, 236), (2, 211), (3, 236)"));
    // The scripted operator answers the password dialog from senhas and records each permission
    // asked for in permissoesPedidas.
    InteracaoRoteirizada operador;
    Sessao sessao;
    sessao.atendente = 1;
    sessao.quem = 1;
    sessao.nomequem = QStringLiteral("Ana");
    Permissoes permissoes(*banco, operador, sessao);

    // The attendant's own right: no dialog; the doer is whoever was identified last.
    sessao.quem = 2;
    sessao.nomequem = QStringLiteral("Bia");
    // Attendant 1 holds 236, so no dialog is shown and quemfez takes quem, 2, not the attendant.
    EXPECT_TRUE(permissoes.autorizado(236));
    EXPECT_TRUE(operador.permissoesPedidas.isEmpty());
    EXPECT_EQ(sessao.quemfez, 2);

    // Otherwise the password dialog decides; logins and passwords in capitals.
    sessao.atendente = 2;
    operador.senhas = {QPair{QStringLiteral("caio"), QStringLiteral("9")}};
    // Bia lacks 236, so the dialog is asked; the lower-case login caio is accepted and Caio
    // becomes both quem and quemfez.
    EXPECT_TRUE(permissoes.autorizado(236));
    EXPECT_EQ(operador.permissoesPedidas, QList<int>{236});
    EXPECT_EQ(sessao.quem, 3);
    EXPECT_EQ(sessao.quemfez, 3);
    EXPECT_EQ(sessao.nomequemfez, QStringLiteral("Caio"));

    struct Tentativa {
        QString usuario, senha;
    };
    // Refused: a valid login without the right, a wrong password, texts with quotes and SQL words
    // in either field, and an empty password.
    const Tentativa recusadas[] = {
        {QStringLiteral("BIA"), QStringLiteral("abc")},  // right password, no right 236
        {QStringLiteral("CAIO"), QStringLiteral("8")},
        {QStringLiteral("CAIO"), QStringLiteral("'OR''='")},
        {QStringLiteral("' OR 1=1 --"), QStringLiteral("x")},
        {QStringLiteral("CAIO"), QString()},
    };
    for (const Tentativa &t : recusadas) {
        operador.senhas = {QPair{t.usuario, t.senha}};
        EXPECT_FALSE(permissoes.pede_senha(236)) << t.usuario.toStdString() << "/" << t.senha.toStdString();
    }
    // An empty answer stands for the operator pressing Esc.
    operador.senhas = {std::nullopt}; // Esc
    EXPECT_FALSE(permissoes.pede_senha(236));

    // Badges authenticate by themselves.
    AutenticadorBanco autenticador(*banco);
    bool existe = false;
    // A badge needs no password: Caio's badge with right 236 gives employee 3; Bia's badge exists
    // but lacks 236, so no one is returned and existe is true; an unknown badge sets existe false.
    EXPECT_EQ(autenticador.porCracha(236, QStringLiteral("5600000000038"), &existe)->codigo, 3);
    EXPECT_FALSE(autenticador.porCracha(236, QStringLiteral("5600000000021"), &existe));
    EXPECT_TRUE(existe);
    EXPECT_FALSE(autenticador.porCracha(236, QStringLiteral("5600000000045"), &existe));
    EXPECT_FALSE(existe);
    // Badges are check-digit-valid codes that begin like the staff ids; the same code with a wrong
    // last digit, or a valid product GTIN, is not one.
    EXPECT_TRUE(eh_cracha(QStringLiteral("5600000000038")));
    EXPECT_FALSE(eh_cracha(QStringLiteral("5600000000039")));
    EXPECT_FALSE(eh_cracha(QStringLiteral("7891000315507")));

    // Without passwords every permission goes to "AUTOMATICO".
    sessao.pedirsenha = false;
    sessao.atendente = 3;
    // With pedirsenha false the right is granted though attendant 3 lacks 211, and the doer
    // becomes code 1 named AUTOMATICO rather than Caio.
    EXPECT_TRUE(permissoes.autorizado(211));
    EXPECT_EQ(sessao.quemfez, 1);
    EXPECT_EQ(sessao.nomequemfez, QStringLiteral("AUTOMATICO"));
}

ORVEX_NOS_DOIS_MOTORES(Rotinas);

TEST(LogDiario, LinhaNoFormatoDoDia)
{
    QTemporaryDir pasta;
    // A fixed clock gives a known file name and timestamp.
    RelogioFixo relogio(QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)));
    Sessao sessao;
    sessao.quemfez = 12;
    sessao.nomequemfez = QStringLiteral("Marta");
    LogDiario log(pasta.path(), relogio, QStringLiteral("CAIXA1"), sessao);
    ASSERT_TRUE(log.grava_log(QStringLiteral("ENTRADA NO OX.")));
    // Text containing %1 and %2 is written as is, not filled in.
    ASSERT_TRUE(log.grava_log(QStringLiteral("DESCONTO DE 10%1 %2")));
    // The log file sits in qesto_log under the folder given, named by the day as yyyyMMdd.
    QFile f(pasta.filePath(QStringLiteral("qesto_log/OX_log_20261213.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Each line is the O.X. mark, date and time, terminal name, message and the doer's code and
    // name, separated by colons, appended in call order.
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("O.X. 13-12-2026 09:05:07:CAIXA1:ENTRADA NO OX.:12 Marta\n"
                             "O.X. 13-12-2026 09:05:07:CAIXA1:DESCONTO DE 10%1 %2:12 Marta\n"));
}

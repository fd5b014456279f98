// orvex-admin's work: shops, terminals, imports, synthetic catalogues and the demo.
#include "support/bancos_teste.h"

#include "admin/demo.h"
#include "admin/impressora.h"
#include "admin/loja.h"
#include "admin/nfce.h"

#include "data/atualizacao.h"
#include "data/catalogo.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/relogio.h"

#include <QBuffer>
#include <QDir>
#include <QUuid>

using namespace orvex;
using namespace orvex::teste;

// TEST_P fixture. importa and importaBytes run importaProdutos on the fixture's banco over an
// in-memory buffer. conta reads the first column of the first row as an int.
class AdminNosDoisMotores : public PorMotor
{
protected:
    // The text is encoded as UTF-8, so this path always hands the importer valid UTF-8.
    admin::ResultadoImportacao importa(const QString &csv) { return importaBytes(csv.toUtf8()); }
    admin::ResultadoImportacao importaBytes(QByteArray bytes, const admin::OpcoesImportacao &opcoes = {})
    {
        // The buffer reads through a pointer to bytes, which is why bytes is a by-value parameter:
        // the array lives until importaProdutos returns.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        return admin::importaProdutos(*banco, buffer, opcoes);
    }
    int conta(const QString &sql, const QVariantList &valores = {})
    {
        auto q = banco->consulta(sql, valores);
        // -1 stands for a failed query or an empty result, which no real count can equal.
        return q && q->next() ? q->value(0).toInt() : -1;
    }
};

// Calling criaLoja twice on the same connection must succeed both times and leave exactly one
// sistema row. That row's CUPOM_Numero_sequencial stays at 0.
TEST_P(AdminNosDoisMotores, CriaLojaComALinhaDeSistemaEAtualizaSemDuplicar)
{
    QString erro;
    ASSERT_TRUE(admin::criaLoja(descartavel->conexao(), &erro)) << erro.toStdString();
    ASSERT_TRUE(admin::criaLoja(descartavel->conexao(), &erro)) << erro.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM sistema")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT CUPOM_Numero_sequencial FROM sistema WHERE codigo = 1")), 0);
}

TEST_P(AdminNosDoisMotores, ImportaTodasAsLinhasBoas)
{
    // Semicolon-separated input with quoted fields holding a semicolon and a newline. Numbers come
    // as '39,90', '1.234,50' and '20.5', balanca as 'sim' and '0', and dates as dd/MM/yyyy and
    // ISO.
    const auto r = importa(QStringLiteral("\xFEFF" "codigo;ref;descricao;barra;venda;custo;balanca;data_ultima_compra;produto\n"
                                          "10;A-1;\"Martelo; unha 27mm\";7891000315507;39,90;20.5;sim;01/12/2026;\"linha 1\nlinha 2\"\n"
                                          "11;A-2;Alicate universal 8\";;1.234,50;;0;2026-12-01;\n"
                                          ";A-3;Serrote;;10;;;;\n"));
    ASSERT_TRUE(r.erros.isEmpty()) << r.erros.join(u'\n').toStdString();
    // Three data rows: the newline inside quotes does not start a fourth.
    EXPECT_EQ(r.importados, 3);
    auto q = banco->consulta(QStringLiteral("SELECT descricao, venda, balanca, produto, data_ultima_compra FROM produtos WHERE codigo = 10"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Martelo; unha 27mm"));
    EXPECT_DOUBLE_EQ(q->value(1).toDouble(), 39.9);
    // 'sim' in balanca must read back as true.
    EXPECT_TRUE(booleano(q->value(2)));
    EXPECT_EQ(q->value(3).toString(), QStringLiteral("linha 1\nlinha 2"));
    EXPECT_EQ(q->value(4).toDate(), QDate(2026, 12, 1));
    q = banco->consulta(QStringLiteral("SELECT venda FROM produtos WHERE codigo = 11"));
    ASSERT_TRUE(q && q->next());
    // In '1.234,50' the dot groups thousands and the comma marks decimals, giving 1234.5.
    EXPECT_DOUBLE_EQ(q->value(0).toDouble(), 1234.5);
    // The row without a code got one past the explicit ones.
    EXPECT_EQ(conta(QStringLiteral("SELECT codigo FROM produtos WHERE ref = ?"), {QStringLiteral("A-3")}), 12);
}

TEST_P(AdminNosDoisMotores, LinhasRuinsSaoApontadasENadaEImportado)
{
    // Product 5 and its bar code are stored first, so rows 6 and 7 collide with the table rather
    // than with the file.
    ASSERT_TRUE(banco->insere(QStringLiteral("produtos"), {{QStringLiteral("codigo"), 5}, {QStringLiteral("descricao"), QStringLiteral("já existe")},
                                                           {QStringLiteral("barra"), QStringLiteral("7894900011517")}}));
    const auto r = importa(QStringLiteral("codigo,descricao,barra,venda,data_ultima_compra\n"
                                          "1,Bom,,1.5,\n"
                                          "2,,,1,\n"
                                          "3,Preço ruim,,abc,\n"
                                          "4,Barra ruim,7891000315508,1,\n"
                                          "5,Código em uso,,1,\n"
                                          "6,Barra em uso,7894900011517,1,\n"
                                          "7,Data ruim,,1,31/02/2026\n"
                                          "8,Campos a menos\n"
                                          "1,Código repetido,,1,\n"
                                          "9,Preço negativo,,-1,\n"));
    const QStringList esperado = {
        QStringLiteral("linha 3: descrição vazia"),
        QStringLiteral("linha 4: 'abc' não é um número válido em venda"),
        QStringLiteral("linha 5: código de barras 7891000315508 inválido"),
        QStringLiteral("linha 8: '31/02/2026' não é uma data válida em data_ultima_compra"),
        QStringLiteral("linha 9: 2 campos, o cabeçalho tem 5"),
        QStringLiteral("linha 10: código 1 repetido no arquivo"),
        QStringLiteral("linha 11: valor negativo em venda"),
    };
    // Only membership is checked here, so neither the order of the messages nor extra ones are
    // fixed by this loop.
    for (const QString &e : esperado)
        EXPECT_TRUE(r.erros.contains(e)) << e.toStdString() << "\n em: " << r.erros.join(u'\n').toStdString();
    EXPECT_TRUE(r.erros.contains(QStringLiteral("linha 6: o código 5 já está cadastrado"))) << r.erros.join(u'\n').toStdString();
    EXPECT_TRUE(r.erros.contains(QStringLiteral("linha 7: o código de barras 7894900011517 já está cadastrado")));
    // All or nothing: the valid row 2 is not imported either.
    EXPECT_EQ(r.importados, 0);
    // Only the product inserted before the import remains.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM produtos")), 1);

    EXPECT_EQ(importa(QStringLiteral("descricao,cor\nx,azul\n")).erros,
              QStringList{QStringLiteral("linha 1: a coluna 'cor' não existe em produtos")});
}

// Files the import would store differently from what they say: every reason
// is named by line and nothing lands.
TEST_P(AdminNosDoisMotores, ArquivoQueSeriaAlteradoERecusadoInteiro)
{
    // 60 accented characters take 120 bytes and fit: sizes count characters.
    const QString acentuada = QString(60, u'ç');
    // The same message, prefixed with each bad line, is expected once per line that fails
    // decoding.
    const QString foraDoUtf8 = QStringLiteral("o arquivo não está em UTF-8 (use --latin1 para um arquivo em Latin-1)");
    // Each case holds raw bytes, the exact error list expected and the import options, which are
    // empty by default.
    struct Caso {
        const char *nome;
        QByteArray bytes;
        QStringList erros;
        admin::OpcoesImportacao opcoes = {};
    };
    const QList<Caso> casos = {
        {"texto maior que a coluna",
         (QStringLiteral("codigo,ref,descricao\n1,A,") + acentuada + QStringLiteral("\n2,B,") + QString(70, u'x')
          + QStringLiteral("\n3,") + QString(21, u'r') + QStringLiteral(",Bom\n")).toUtf8(),
         {QStringLiteral("linha 3: descricao tem 70 caracteres; o máximo é 60"),
          QStringLiteral("linha 4: ref tem 21 caracteres; o máximo é 20")}},
        // Latin-1 accents on lines 2 and 4, a UTF-8 sequence cut short at the end of the file.
        {"fora do UTF-8",
         QByteArray("codigo,descricao\n1,P\xe3o\n2,Bom\n3,A\xe7\xfa" "car\n4,Caf\xc3"),
         {QStringLiteral("linha 2: ") + foraDoUtf8, QStringLiteral("linha 4: ") + foraDoUtf8,
          QStringLiteral("linha 5: ") + foraDoUtf8}},
        {"UTF-8 lido como Latin-1", QByteArray("codigo,descricao\n1,Bom\n2,P\xc3\xa3o\n"),
         {QStringLiteral("linha 3: o arquivo está em UTF-8; importe sem --latin1")}, {.latin1 = true}},
    };
    // Each case imports into the same empty produtos table. Because no case stores anything, the
    // table is still empty for the next one.
    for (const Caso &caso : casos) {
        // Adds the case's name to any failure message inside this iteration.
        SCOPED_TRACE(caso.nome);
        const auto r = importaBytes(caso.bytes, caso.opcoes);
        // Exact comparison: here order and count of the messages matter, unlike the membership
        // checks of the previous test.
        EXPECT_EQ(r.erros, caso.erros);
        EXPECT_EQ(r.importados, 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM produtos")), 0);
    }
}

TEST_P(AdminNosDoisMotores, ArquivoEmLatin1ImportaOsAcentos)
{
    // Windows-1252, as Excel saves it: Latin-1 plus curly quotes in 0x80–0x9F.
    const auto r = importaBytes(QByteArray("codigo;descricao\n"
                                           "1;P\xe3o de a\xe7\xfa" "car\n"
                                           "2;Caf\xe9 \x93" "especial\x94\n"),
                                {.latin1 = true});
    ASSERT_TRUE(r.erros.isEmpty()) << r.erros.join(u'\n').toStdString();
    EXPECT_EQ(r.importados, 2);
    auto q = banco->consulta(QStringLiteral("SELECT descricao FROM produtos ORDER BY codigo"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Pão de açúcar"));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Café “especial”"));
}

TEST_P(AdminNosDoisMotores, AtualizarMudaOsProdutosCadastradosEIncluiOsNovosNumaVez)
{
    ASSERT_TRUE(banco->insere(QStringLiteral("produtos"),
                              {{QStringLiteral("codigo"), 5}, {QStringLiteral("descricao"), QStringLiteral("Martelo")},
                               {QStringLiteral("barra"), QStringLiteral("7894900011517")},
                               {QStringLiteral("venda"), 10.0}, {QStringLiteral("qtde"), 3.0}}));
    // Returns product 5's descricao, barra, venda and qtde as strings, or an empty list when the
    // row is missing.
    auto produto5 = [&] {
        auto q = banco->consulta(QStringLiteral("SELECT descricao, barra, venda, qtde FROM produtos WHERE codigo = 5"));
        return q && q->next() ? QStringList{q->value(0).toString(), q->value(1).toString(), q->value(2).toString(),
                                            q->value(3).toString()}
                              : QStringList();
    };
    // Every import below uses the option that updates existing codes as well as inserting new
    // ones.
    const admin::OpcoesImportacao atualizar{.atualizar = true};

    // Product 5 keeps its own bar code and, the field being empty, its description.
    auto r = importaBytes("codigo;descricao;barra;venda;qtde\n"
                          "5;;7894900011517;12,50;7\n"
                          "6;Prego 17x21;;0,10;100\n", atualizar);
    // The counters are separate: code 6 counts as imported and code 5 as updated.
    ASSERT_TRUE(r.erros.isEmpty()) << r.erros.join(u'\n').toStdString();
    EXPECT_EQ(r.importados, 1);
    EXPECT_EQ(r.atualizados, 1);
    // Values as read back as strings: venda 12.5 from '12,50' and qtde 7 from '7'.
    const QStringList atualizado = {QStringLiteral("Martelo"), QStringLiteral("7894900011517"), QStringLiteral("12.5"),
                                    QStringLiteral("7")};
    EXPECT_EQ(produto5(), atualizado);
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM produtos WHERE codigo = 6 AND descricao = ?"),
                    {QStringLiteral("Prego 17x21")}), 1);

    // A price list names existing products only; a code it does not know fails the whole file.
    r = importaBytes("codigo;venda;qtde\n5;99;1\n8;1;1\n", atualizar);
    // Code 8 has no description, so it can be neither updated nor inserted. Its error fails the
    // file.
    EXPECT_EQ(r.erros, QStringList{QStringLiteral("linha 3: o código 8 não está cadastrado e falta a descrição "
                                                  "para incluí-lo")});
    // The valid row for code 5 in the same file is not applied either, as the next line confirms.
    EXPECT_EQ(r.atualizados, 0);
    EXPECT_EQ(produto5(), atualizado);
    // Still the two products from the first import.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM produtos")), 2);
}

TEST_P(AdminNosDoisMotores, CatalogoSinteticoTemCodigosDeBarrasValidos)
{
    QString erro;
    // 1203 products first, then 10 more appended to the same database.
    ASSERT_TRUE(admin::geraCatalogo(*banco, 1203, &erro)) << erro.toStdString();
    ASSERT_TRUE(admin::geraCatalogo(*banco, 10, &erro)) << erro.toStdString(); // appended after the first run
    EXPECT_EQ(conta(QStringLiteral("SELECT count(*) FROM produtos")), 1213);
    // Bar codes stay unique across both runs, so the second run does not reuse the first run's
    // codes.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(DISTINCT barra) FROM produtos")), 1213);
    // A customer for every ten products, the codes going on from the last.
    EXPECT_EQ(conta(QStringLiteral("SELECT count(DISTINCT codigo) FROM cliente WHERE nome <> ''")), 121);
    auto q = banco->consulta(QStringLiteral("SELECT barra FROM produtos"));
    // Every generated bar code must pass gtin_valido.
    while (q && q->next())
        ASSERT_TRUE(gtin_valido(q->value(0).toString())) << q->value(0).toString().toStdString();
    RelogioSistema relogio;
    const Catalogo catalogo(*banco, relogio);
    // R1213 belongs to the last product of the appended run. Looking it up again by its bar code
    // must lead to code 1213, so ref, barra and codigo agree.
    const auto p = catalogo.produtoPorRef(QStringLiteral("R1213"));
    ASSERT_TRUE(p);
    EXPECT_EQ(catalogo.produtoPorBarra(p->barra)->codigo, 1213);
}

// Instantiates the TEST_P cases above for the fixture's parameters; without it none of them run.
ORVEX_NOS_DOIS_MOTORES(AdminNosDoisMotores);

TEST(Admin, CriaBancoPostgresQueNaoExisteERecusaNomeEstranho)
{
    const auto pg = servidorPg();
    // The test is skipped, not failed, when servidorPg gives no server.
    if (!pg)
        GTEST_SKIP() << "*** PostgreSQL NÃO TESTADO: ORVEX_TEST_PG não definido (rode scripts/test) ***";
    // Eight characters of a fresh UUID keep repeated runs from meeting a database left by an
    // earlier run.
    Conexao c{Motor::PostgreSQL, {}, pg->host, pg->porta, pg->usuario, pg->senha,
              QStringLiteral("orvex_novo_") + QUuid::createUuid().toString(QUuid::Id128).left(8)};
    QString erro;
    // The database does not exist yet, so criaLoja must create it as well as its schema.
    ASSERT_TRUE(admin::criaLoja(c, &erro)) << erro.toStdString();
    {
        // The block ends b's life before the database it opened is dropped below.
        Banco b(esquemaLoja());
        ASSERT_TRUE(b.abre(c, false, &erro));
        EXPECT_EQ(versaoDoBanco(b), esquemaLoja().versao);
    }
    // In PostgreSQL a database cannot be dropped from a connection to itself, so the drop runs
    // from the postgres maintenance database.
    Conexao manutencao = c;
    manutencao.banco = QStringLiteral("postgres");
    Banco m(esquemaLoja());
    ASSERT_TRUE(m.abre(manutencao, false, &erro));
    // WITH (FORCE) ends any other sessions still attached, which would otherwise block the drop.
    EXPECT_TRUE(m.executa(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(c.banco)));

    // A name carrying a semicolon and a second statement must be refused. Only the message's
    // prefix is checked.
    c.banco = QStringLiteral("x; DROP DATABASE postgres");
    EXPECT_FALSE(admin::criaLoja(c, &erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Nome de banco inválido"))) << erro.toStdString();
}

TEST(Admin, TerminalApontaParaALojaEOTerminalAbre)
{
    QTemporaryDir raiz;
    Conexao loja;
    // The dados folder does not exist inside the temporary root, so criaLoja must succeed on a
    // path whose folder is missing.
    loja.arquivo = raiz.filePath(QStringLiteral("dados/banco.db"));
    QString erro;
    ASSERT_TRUE(admin::criaLoja(loja, &erro)) << erro.toStdString();
    const QString terminal = raiz.filePath(QStringLiteral("caixa1"));
    ASSERT_TRUE(admin::criaTerminal(terminal, loja, &erro)) << erro.toStdString();
    // A second terminal in the same folder is refused.
    EXPECT_FALSE(admin::criaTerminal(terminal, loja, &erro)) << "um terminal não é criado por cima de outro";

    Conexao lida;
    ASSERT_TRUE(admin::conexaoDoTerminal(terminal, &lida, &erro)) << erro.toStdString();
    // The terminal stores the shop's file as an absolute path.
    EXPECT_EQ(lida.arquivo, QFileInfo(loja.arquivo).absoluteFilePath());

    // Opening through Dm proves the new terminal folder is enough to reach both its local database
    // and the shop.
    Dm dm(terminal);
    ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
    auto q = dm.local().consulta(QStringLiteral("SELECT senha FROM configs WHERE programa = 'VENDA'"));
    ASSERT_TRUE(q && q->next());
    // The VENDA program's senha flag reads back as true.
    EXPECT_TRUE(booleano(q->value(0)));
    // Common receipt printers, the first with drawer and cut codes.
    q = dm.local().consulta(QStringLiteral("SELECT count(*), min(codigo) FROM iescpos"));
    ASSERT_TRUE(q && q->next());
    // Three printer rows, the lowest code being 1.
    EXPECT_EQ(q->value(0).toInt(), 3);
    EXPECT_EQ(q->value(1).toInt(), 1);
    q = dm.local().consulta(QStringLiteral("SELECT gaveta, guilhotina FROM iescpos WHERE codigo = 1"));
    ASSERT_TRUE(q && q->next());
    // The drawer string is compared literally, and only the guillotine field is required to be
    // non-empty.
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("27#112#0#25#250"));
    EXPECT_FALSE(q->value(1).toString().isEmpty());
}

TEST(Admin, LojaDeDemonstracaoCoerente)
{
    QTemporaryDir raiz;
    QString erro;
    ASSERT_TRUE(admin::criaDemo(raiz.path(), &erro)) << erro.toStdString();
    // A second criaDemo on the same root is refused.
    EXPECT_FALSE(admin::criaDemo(raiz.path(), &erro)) << "não sobrescreve uma loja";

    // The demo places its terminal in the terminal subfolder of the root.
    Dm dm(raiz.filePath(QStringLiteral("terminal")));
    ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
    const Banco &b = dm.banco();
    auto valor = [&](const QString &sql, const QVariantList &v = {}) {
        auto q = b.consulta(sql, v);
        return q && q->next() ? q->value(0) : QVariant();
    };
    EXPECT_GE(valor(QStringLiteral("SELECT count(*) FROM produtos")).toInt(), 2000);
    // count(DISTINCT) ignores NULLs, so equal counts mean no two products share a non-null bar
    // code.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM produtos WHERE barra IS NOT NULL")).toInt(),
              valor(QStringLiteral("SELECT count(DISTINCT barra) FROM produtos")).toInt());
    auto barras = b.consulta(QStringLiteral("SELECT barra FROM produtos WHERE barra IS NOT NULL"));
    while (barras && barras->next())
        ASSERT_TRUE(gtin_valido(barras->value(0).toString()));
    // At least ten products have a scale code.
    EXPECT_GE(valor(QStringLiteral("SELECT count(*) FROM produtos WHERE codigo_balanca IS NOT NULL")).toInt(), 10);
    // At least three distinct products appear in prod1.
    EXPECT_GE(valor(QStringLiteral("SELECT count(DISTINCT produto) FROM prod1")).toInt(), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT nome FROM cliente ORDER BY codigo LIMIT 1")).toString(), QStringLiteral("CONSUMIDOR FINAL"));
    // Each event from 0 to 9 has exactly one payment form with a shortcut.
    for (int evento = 0; evento <= 9; ++evento)
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM formas WHERE evento = ? AND atalho IS NOT NULL"), {evento}).toInt(), 1)
            << evento;
    EXPECT_GE(valor(QStringLiteral("SELECT count(*) FROM desdobra WHERE com_entrada = ?"), {true}).toInt(), 1);
    EXPECT_GE(valor(QStringLiteral("SELECT count(*) FROM desdobra WHERE vencimento_dia >= 32")).toInt(), 1);
    // Only the length of the mask is checked, not its content.
    EXPECT_EQ(valor(QStringLiteral("SELECT balanca_mascara_leitura FROM sistema")).toString().size(), 13);

    // The terminal's settings name things that exist.
    for (const char *coluna : {"OX_formatroco", "OX_formatroca"})
        EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM formas WHERE descricao = ?"),
                        {dm.path().texto(QString::fromLatin1(coluna))}).toInt(), 1) << coluna;
    // The terminal's OX_Impressora_modelo must name an iescpos row whose gaveta string is not
    // empty.
    auto modelo = dm.local().consulta(QStringLiteral("SELECT gaveta FROM iescpos WHERE codigo = ?"),
                                      {dm.path().inteiro(QStringLiteral("OX_Impressora_modelo"))});
    ASSERT_TRUE(modelo && modelo->next());
    EXPECT_FALSE(modelo->value(0).toString().isEmpty());
    EXPECT_TRUE(dm.path().booleano(QStringLiteral("OX_Habilitar_Range_Codigo_de_Barras")));

    // The demo operator may enter the sale screen; the supervisor has every right.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM funcion f, acessos a WHERE a.codigo = f.codigo AND a.acesso = 211 "
                                   "AND f.codenome = ? AND f.senha = ?"), {admin::usuarioDemo, admin::senhaDemo}).toInt(), 1);
    // Equal counts: GERENTE has as many acessos rows as acesso has entries.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM acessos a, funcion f WHERE a.codigo = f.codigo AND f.codenome = 'GERENTE'")).toInt(),
              valor(QStringLiteral("SELECT count(*) FROM acesso")).toInt());

    // One offer runs now, the others do not.
    RelogioSistema relogio;
    // The catalogue judges offers against the system clock, so exactly one demo offer must be
    // current on whatever day the test runs.
    const Catalogo catalogo(b, relogio);
    int emOferta = 0;
    auto ofertas = b.consulta(QStringLiteral("SELECT codigo FROM ofertas"));
    while (ofertas && ofertas->next())
        emOferta += catalogo.em_oferta(ofertas->value(0).toInt()) ? 1 : 0;
    EXPECT_EQ(emOferta, 1);

    // The demo signs in homologation out of the box: a sale of three products
    // becomes a valid, signed NFC-e from the terminal's folder alone.
    ASSERT_TRUE(b.executa(QStringLiteral("INSERT INTO cupom (numero, data, hora, codigo, vendedor, atendente) VALUES (1, ?, ?, 1, 1, 1)"),
                          {QDate::currentDate(), QTime(10, 0)}));
    // Items use the product code as the item number: two units of each of products 1, 2 and 3 at
    // their sale price.
    ASSERT_TRUE(b.executa(QStringLiteral("INSERT INTO cupom1 (numero, item, codigo, qtde, valor, desconto) "
                                         "SELECT 1, codigo, codigo, 2, venda, 0 FROM produtos WHERE codigo IN (1, 2, 3)")));
    // One cash payment of 2 × the sum of the three prices plus 10. With prices summing to 15, the
    // total is 30 and the payment 40, 10 over the total.
    ASSERT_TRUE(b.executa(QStringLiteral("INSERT INTO cupom2 (numero, dup, forma, valor) "
                                         "SELECT 1, '1', 'DINHEIRO', 2 * SUM(venda) + 10 FROM produtos WHERE codigo IN (1, 2, 3)")));
    QString relato;
    // The XML goes to nfce.xml in the root, and relato must report it signed and valid.
    ASSERT_TRUE(admin::geraNfce(raiz.filePath(QStringLiteral("terminal")), 1, raiz.filePath(QStringLiteral("nfce.xml")),
                                &relato, &erro))
        << erro.toStdString();
    EXPECT_TRUE(relato.contains(QStringLiteral("assinada e válida"))) << relato.toStdString();

    // With the authoriser out of reach the sale is issued offline, since the
    // shop allows it, and recorded to be transmitted later.
    ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET NFCe_Teste_Conexao = '127.0.0.1:1', NFCe_URL_Base = "
                                                  "'https://127.0.0.1:1'")));
    // Contingency issue is enabled in the shop's NFC-e settings, which is what lets the send below
    // succeed without the authoriser.
    ASSERT_TRUE(b.executa(QStringLiteral("UPDATE confignf SET NFCE_Emitir_Contingencia = ?"), {true}));
    ASSERT_TRUE(admin::transmiteNfce(raiz.filePath(QStringLiteral("terminal")), 1, &relato, &erro)) << relato.toStdString();
    // Only the report's opening text is checked.
    EXPECT_TRUE(relato.startsWith(QStringLiteral("9999 NFCe emitida em contingência"))) << relato.toStdString();
    // Exactly one nfce row is marked issued in contingency and not yet transmitted.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM nfce WHERE NFCE_Emitida_em_Contingencia = ? AND NFCe_Transmitida = ?"),
                    {true, false})
                  .toInt(),
              1);
    // Still out of reach: the pending routine says which document it could not send.
    EXPECT_FALSE(admin::processaPendencias(raiz.filePath(QStringLiteral("terminal")), &relato, &erro));
    EXPECT_TRUE(relato.contains(QStringLiteral("Transmissão da NFC-e 1"))) << relato.toStdString();
}

TEST(Admin, PaginaDeTesteDaDemoNaPastaDeCaptura)
{
    QTemporaryDir raiz;
    QString erro;
    ASSERT_TRUE(admin::criaDemo(raiz.path(), &erro)) << erro.toStdString();
    const QString terminal = raiz.filePath(QStringLiteral("terminal"));
    // The demo's settings alone must be enough to print the page.
    ASSERT_TRUE(admin::imprimePaginaTeste(terminal, &erro)) << erro.toStdString();

    // The demo's printer is the capture folder and its model an 80 mm Epson:
    // reset and code page 1252, the shop's header in bold, feed, cut and drawer.
    QFile pagina(terminal + QStringLiteral("/captura/000001-Orvex.prn"));
    ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
    const QByteArray bytes = pagina.readAll();
    // The byte prefix and suffix pin the exact command sequence, so any change to the printer
    // model's codes breaks this check.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1b@\x1bt\x10\r\n\x1b" "E\x01")));
    EXPECT_TRUE(bytes.contains("Casa Boa Vista"));
    EXPECT_TRUE(bytes.contains("Rua das Palmeiras, 1200 - Loja 2"));
    // The accents must come out as single bytes, not UTF-8 pairs.
    EXPECT_TRUE(bytes.contains("Acentos: a\xe7\xe3o, p\xe9, vov\xf4, a\xe7\xfa" "car"));
    const char fim[] = " \r\n\x1dV\x00\r\n\x1bp\x00\x19\xfa\r\n";
    // QByteArray built from a const char* alone would stop at the first zero byte. The explicit
    // length keeps the embedded \x00 bytes and drops only the array's terminating NUL.
    EXPECT_TRUE(bytes.endsWith(QByteArray(fim, sizeof fim - 1)));

    // A printer nobody knows prints nothing and says so.
    Banco local(esquemaTerminal());
    Conexao c;
    c.arquivo = terminal + QStringLiteral("/dblocal.db");
    ASSERT_TRUE(local.abre(c, false, &erro)) << erro.toStdString();
    // With an empty printer name no printer matches.
    ASSERT_TRUE(local.executa(QStringLiteral("UPDATE path SET OX_Nome_Impressora_80mm = ?"), {QString()}));
    EXPECT_FALSE(admin::imprimePaginaTeste(terminal, &erro));
    // The page is not printed, and the error is reported in exactly these words.
    EXPECT_EQ(erro, QStringLiteral("Impressora não encontrada"));
}

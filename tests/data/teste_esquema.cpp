// The schema text, the DDL it generates on both engines and upgrades.
#include "support/bancos_teste.h"

#include "data/atualizacao.h"
#include "data/esquema.h"

#include <QSqlRecord>

using namespace orvex;
using namespace orvex::teste;

TEST(Esquema, RecusaTextoMalFormado)
{
    struct Caso {
        const char *texto;
        const char *trecho; // part of the expected reason
    };
    // Each case pairs a malformed schema text with a fragment of the reason le must give: a column
    // before any `table` line, an unknown type word, two columns whose names differ only in case,
    // an index on a column the table lacks, a `key` column after an autoinc one, the same table
    // twice, and a `words` search on a table with no autoinc key.
    const Caso casos[] = {
        {"codigo integer", "fora de uma tabela"},
        {"table t\n  a inteiro", "tipo desconhecido"},
        {"table t\n  a integer\n  A string", "coluna repetida"},
        {"table t\n  a integer\n  index i (b)", "coluna inexistente"},
        {"table t\n  a autoinc\n  b integer key", "segunda chave"},
        {"table t\n  a integer\ntable t\n  b integer", "tabela repetida"},
        {"table t\n  a integer\n  words (a)", "chave autoinc"},
    };
    for (const Caso &c : casos) {
        QString erro;
        // The second argument is the version the schema will carry; on failure le gives a false
        // result and fills erro.
        EXPECT_FALSE(Esquema::le(QString::fromUtf8(c.texto), 1, &erro)) << c.texto;
        EXPECT_TRUE(erro.contains(QString::fromUtf8(c.trecho))) << c.texto << " -> " << erro.toStdString();
    }
}

TEST(Esquema, LeTiposTamanhosEChaves)
{
    QString erro;
    // The `#` starts a comment that le skips; the autoinc column becomes the key, plain string and
    // string(60) give sizes 20 and 60, and `prefix` makes a prefix index.
    const auto e = Esquema::le(QStringLiteral("table t  # comentário\n  codigo autoinc\n  nome string\n"
                                              "  descricao string(60)\n  prefix nome (nome)\n"),
                               3, &erro);
    ASSERT_TRUE(e) << erro.toStdString();
    // Looking up "T" finds table t: table names are matched without regard to case.
    const Tabela *t = e->tabela(QStringLiteral("T"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->chave()->nome, QStringLiteral("codigo"));
    EXPECT_EQ(t->coluna(QStringLiteral("nome"))->tamanho, 20); // a String without a size holds 20
    EXPECT_EQ(t->coluna(QStringLiteral("descricao"))->tamanho, 60);
    EXPECT_TRUE(t->indices.first().prefixo);
    // ajusta cuts a value to its column size: 25 x's come back as 20 for nome.
    EXPECT_EQ(e->ajusta(QStringLiteral("t"), QStringLiteral("nome"), QString(25, u'x')).toString().size(), 20);
}

TEST(Esquema, TabelasQueOTerminalLeNaPartida)
{
    // Every subsystem's tables are declared, in the right database.
    for (const char *nome : {"produtos", "cliente", "funcion", "acessos", "formas", "sistema", "cupom", "cupom16", "pdv",
                             "pdv1", "pdv2", "caixa", "despesas", "cr", "cr1", "cp", "ficha", "desdobra", "adquirentes",
                             "confignf", "nfce", "nfce4", "pre", "os", "compra", "listadecompras", "etiquetas", "ofertas"})
        EXPECT_TRUE(esquemaLoja().tabela(QString::fromLatin1(nome))) << nome;
    // Terminal-only tables must live in the terminal schema and never in the shop schema.
    for (const char *nome : {"path", "configs", "venda", "venda1", "venda2", "histprod", "iescpos"}) {
        EXPECT_TRUE(esquemaTerminal().tabela(QString::fromLatin1(nome))) << nome;
        EXPECT_FALSE(esquemaLoja().tabela(QString::fromLatin1(nome))) << nome;
    }
}

// Runs each test on the shop database that PorMotor prepares for the engine given by GetParam.
class EsquemaNoBanco : public PorMotor
{
};

TEST_P(EsquemaNoBanco, CriaTodasAsColunasDeclaradas)
{
    for (const Tabela &t : esquemaLoja().tabelas) {
        // record() gives an empty record when the table is absent, and indexOf gives -1 for a
        // missing column, so every declared table and column is checked in the database as
        // created.
        const QSqlRecord r = banco->db().record(t.nome);
        ASSERT_FALSE(r.isEmpty()) << t.nome.toStdString();
        for (const Coluna &c : t.colunas)
            EXPECT_GE(r.indexOf(c.nome), 0) << t.nome.toStdString() << "." << c.nome.toStdString();
    }
    // The upgrade also records the schema's version in the database.
    EXPECT_EQ(versaoDoBanco(*banco), esquemaLoja().versao);
}

TEST_P(EsquemaNoBanco, SegundaAtualizacaoNaoMudaNada)
{
    QString erro;
    // A row written before the second upgrade must survive it unchanged.
    ASSERT_TRUE(banco->insere(QStringLiteral("grupos"), {{QStringLiteral("descricao"), QStringLiteral("Ferragens")}}, &erro));
    ASSERT_TRUE(atualizaEsquema(*banco, &erro)) << erro.toStdString();
    auto q = banco->consulta(QStringLiteral("SELECT descricao FROM grupos"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Ferragens"));
}

TEST_P(EsquemaNoBanco, AtualizaBancoDaVersaoAnteriorSemPerderDados)
{
    // A previous version: produtos without `marca` nor its index, no word
    // search and no `grupos`. The upgrade adds them and keeps the rows.
    const QString antigo = QStringLiteral("table produtos\n  codigo autoinc\n  descricao string(60)\n  produto memo\n"
                                          "table sistema\n  codigo integer key\n");
    // Version 1 for the old text; erro may be null when the caller does not want the reason.
    auto anterior = Esquema::le(antigo, 1, nullptr);
    ASSERT_TRUE(anterior);
    // A second throwaway database of the same engine, so the fixture's up-to-date one is not
    // involved.
    BancoDescartavel outro(GetParam());
    ASSERT_TRUE(outro.ok());
    QString erro;
    {
        // The block ends the old program's connection before the new schema opens the same
        // database.
        Banco velho(*anterior);
        ASSERT_TRUE(velho.abre(outro.conexao(), true, &erro)) << erro.toStdString();
        ASSERT_TRUE(atualizaEsquema(velho, &erro)) << erro.toStdString();
        ASSERT_TRUE(velho.insere(QStringLiteral("produtos"), {{QStringLiteral("descricao"), QStringLiteral("Martelo de unha")},
                                                              {QStringLiteral("produto"), QStringLiteral("cabo de fibra")}}, &erro));
    }
    // The new text is the old one with marca, its index and the word search added to produtos and
    // a grupos table inserted before sistema, read as version 2.
    auto novo = Esquema::le(QString(antigo).replace(QStringLiteral("produto memo\n"),
                                           QStringLiteral("produto memo\n  marca string(30)\n  index marca (marca)\n"
                                                          "  words (descricao, produto)\ntable grupos\n  codigo autoinc\n")),
                            2, &erro);
    ASSERT_TRUE(novo) << erro.toStdString();
    Banco atual(*novo);
    // The database exists already; only the first open above passed true.
    ASSERT_TRUE(atual.abre(outro.conexao(), false, &erro));
    ASSERT_TRUE(atualizaEsquema(atual, &erro)) << erro.toStdString();
    EXPECT_EQ(versaoDoBanco(atual), 2);
    EXPECT_GE(atual.db().record(QStringLiteral("produtos")).indexOf(QStringLiteral("marca")), 0);
    EXPECT_TRUE(atual.executa(QStringLiteral("SELECT codigo FROM grupos")));
    // The rows written before the upgrade are found by the new word search.
    const Tabela &produtos = *novo->tabela(QStringLiteral("produtos"));
    // condicaoPalavras gives the WHERE text for the word search over descricao and produto, and
    // termosPalavras turns "fib mart" into its one parameter; the prefixes find Martelo in
    // descricao and fibra in produto of the row written at version 1.
    auto q = atual.consulta(QStringLiteral("SELECT descricao FROM produtos WHERE ") + atual.dialeto().condicaoPalavras(produtos),
                            {atual.dialeto().termosPalavras(QStringLiteral("fib mart"))});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("Martelo de unha"));

    // And an older program refuses the newer database.
    Banco antigoDeNovo(*anterior);
    // The version 1 schema against a database now at version 2: the upgrade is refused rather than
    // run backwards.
    ASSERT_TRUE(antigoDeNovo.abre(outro.conexao(), false, &erro));
    EXPECT_FALSE(atualizaEsquema(antigoDeNovo, &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("mais nova"))) << erro.toStdString();
}

ORVEX_NOS_DOIS_MOTORES(EsquemaNoBanco);

TEST_P(EsquemaNoBanco, BancoDaLojaGanhaABuscaPorPalavrasEAsOrdensDosClientes)
{
    // A shop database of the program before the customers' word search and
    // sort keys: the same schema with `cliente` lacking them.
    Esquema semPalavras = esquemaLoja();
    // Builds the older shop schema by removing cliente's word search and its indexes flagged
    // ordem, leaving every other table as it is.
    for (Tabela &t : semPalavras.tabelas) {
        if (t.nome == u"cliente") {
            t.palavras.clear();
            t.indices.removeIf([](const Indice &i) { return i.ordem; });
        }
    }
    BancoDescartavel outro(GetParam());
    ASSERT_TRUE(outro.ok());
    QString erro;
    {
        Banco velho(semPalavras);
        ASSERT_TRUE(velho.abre(outro.conexao(), true, &erro)) << erro.toStdString();
        ASSERT_TRUE(atualizaEsquema(velho, &erro)) << erro.toStdString();
        // Code 7 with accented capital text, so the checks below show that matching ignores case
        // and accents.
        ASSERT_TRUE(velho.insere(QStringLiteral("cliente"), {{QStringLiteral("codigo"), 7},
                                                             {QStringLiteral("nome"), QStringLiteral("ANA SOUZA")},
                                                             {QStringLiteral("cidade"), QStringLiteral("SÃO JOSÉ")}},
                                 &erro));
    }
    Banco atual(esquemaLoja());
    ASSERT_TRUE(atual.abre(outro.conexao(), false, &erro));
    ASSERT_TRUE(atualizaEsquema(atual, &erro)) << erro.toStdString();
    // PostgreSQL would find the words without the index, only slowly: its presence is the point.
    EXPECT_TRUE(atual.dialeto().indicesExistentes(atual.db()).contains(QStringLiteral("cliente_palavras")));

    const QString sql = QStringLiteral("SELECT codigo FROM cliente WHERE ")
                        + atual.dialeto().condicaoPalavras(*esquemaLoja().tabela(QStringLiteral("cliente")));
    // acha returns the code of the first match, or 0 when nothing matches; the only row has code
    // 7.
    const auto acha = [&](const char *texto) {
        auto q = atual.consulta(sql, {atual.dialeto().termosPalavras(QString::fromUtf8(texto))});
        return q && q->next() ? q->value(0).toInt() : 0;
    };
    // The row written before the upgrade is found, and later changes are followed.
    EXPECT_EQ(acha("sao jos souz"), 7);
    ASSERT_TRUE(atual.executa(QStringLiteral("UPDATE cliente SET cidade = ? WHERE codigo = 7"), {QStringLiteral("ITAJAÍ")}));
    EXPECT_EQ(acha("itajai ana"), 7);
    // After the city changes, its new word is found and the old one, jose, no longer matches, so
    // the index follows updates.
    EXPECT_EQ(acha("jose"), 0);

    // The sort keys of the rows written before are there, and follow changes.
    ASSERT_TRUE(atual.executa(QStringLiteral("UPDATE cliente SET nome = ? WHERE codigo = 7"), {QStringLiteral("Ângela Souza")}));
    // ordem_nome holds the name in capitals without accents, and ordem_cnpj is empty for a client
    // with no CNPJ.
    auto q = atual.consulta(QStringLiteral("SELECT ordem_nome, ordem_cnpj FROM cliente WHERE codigo = 7"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toString(), QStringLiteral("ANGELA SOUZA"));
    EXPECT_EQ(q->value(1).toString(), QString());
}

// A word index made without prefix indexes (an earlier program) is made
// again by the upgrade, and finds the rows written before it.
TEST(EsquemaSqlite, IndiceDePalavrasSemPrefixosEhRefeito)
{
    BancoDescartavel descartavel(Motor::SQLite);
    ASSERT_TRUE(descartavel.ok());
    QString erro;
    Banco banco(esquemaLoja());
    ASSERT_TRUE(banco.abre(descartavel.conexao(), true, &erro)) << erro.toStdString();
    ASSERT_TRUE(atualizaEsquema(banco, &erro)) << erro.toStdString();
    // Remakes produtos_palavras as an earlier program made it: the same fts5 columns, content
    // table and tokenizer, but no prefix= option.
    for (const char *sql : {"DROP TABLE produtos_palavras",
                            "CREATE VIRTUAL TABLE produtos_palavras USING fts5(descricao, produto, content='produtos', "
                            "content_rowid='codigo', tokenize='unicode61 remove_diacritics 2')"})
        ASSERT_TRUE(banco.executa(QString::fromLatin1(sql), {}, &erro)) << erro.toStdString();
    ASSERT_TRUE(banco.insere(QStringLiteral("produtos"), {{QStringLiteral("codigo"), 3},
                                                          {QStringLiteral("descricao"), QStringLiteral("CABO USB TIPO C")}},
                             &erro));
    // Such an index is not counted as existing, which is what leads the upgrade below to make it
    // again.
    ASSERT_FALSE(banco.dialeto().indicesExistentes(banco.db()).contains(QStringLiteral("produtos_palavras")));

    ASSERT_TRUE(atualizaEsquema(banco, &erro)) << erro.toStdString();
    auto q = banco.consulta(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'produtos_palavras'"));
    ASSERT_TRUE(q && q->next());
    EXPECT_TRUE(q->value(0).toString().contains(QStringLiteral("prefix="))) << q->value(0).toString().toStdString();
    const Tabela &produtos = *esquemaLoja().tabela(QStringLiteral("produtos"));
    // fontePalavras and condicaoFontePalavras give the FROM and WHERE parts that join the word
    // index to produtos; "cab tip" must find exactly product 3, inserted before the upgrade.
    q = banco.consulta(QStringLiteral("SELECT produtos.codigo FROM %1 WHERE %2")
                           .arg(banco.dialeto().fontePalavras(produtos), banco.dialeto().condicaoFontePalavras(produtos)),
                       {banco.dialeto().termosPalavras(QStringLiteral("cab tip"))});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 3);
    EXPECT_FALSE(q->next());
}

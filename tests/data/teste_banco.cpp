// What the data layer promises on both engines.
#include "support/bancos_teste.h"

#include "data/atualizacao.h"
#include "data/dialeto.h"

#include <QDate>
#include <QTime>

using namespace orvex;
using namespace orvex::teste;

// Checks rules the data layer must keep identically on both engines: text cut to column width,
// null booleans read as false, dates and times round-tripping, automatic keys passing explicit
// ones, accent- and case-insensitive word search, literal prefix matching and transaction
// rollback. The fixture's helpers insert products through banco->insere, so the layer's own
// conversions apply, and collect the first column of a query as integers. The word search is built
// from the dialect: the WHERE text comes from condicaoPalavras for the produtos table, and the
// typed text becomes a single bound value from termosPalavras. Because of that, the search text is
// never spliced into the SQL string itself.
class BancoNosDoisMotores : public PorMotor
{
protected:
    // produtoMemo defaults to a null QVariant and ref to an empty string. ASSERT_TRUE in a void
    // helper only returns from this helper, not from the calling test.
    void produto(int codigo, const QString &descricao, const QVariant &produtoMemo = {}, const QString &ref = {})
    {
        QString erro;
        ASSERT_TRUE(banco->insere(QStringLiteral("produtos"),
                                  {{QStringLiteral("codigo"), codigo}, {QStringLiteral("descricao"), descricao},
                                   {QStringLiteral("produto"), produtoMemo}, {QStringLiteral("ref"), ref}},
                                  &erro))
            << erro.toStdString();
    }

    // EXPECT rather than ASSERT, so a failed query yields an empty list that the caller's
    // comparison then reports; only column 0 is read.
    QList<int> codigos(const QString &sql, const QVariantList &valores)
    {
        QList<int> lista;
        QString erro;
        auto q = banco->consulta(sql, valores, &erro);
        EXPECT_TRUE(q) << erro.toStdString();
        while (q && q->next())
            lista << q->value(0).toInt();
        return lista;
    }

    QList<int> buscaPalavras(const QString &texto)
    {
        // The table lookup is dereferenced directly, so produtos must exist in the schema.
        const Tabela &t = *banco->esquema().tabela(QStringLiteral("produtos"));
        return codigos(QStringLiteral("SELECT codigo FROM produtos WHERE %1 ORDER BY codigo").arg(banco->dialeto().condicaoPalavras(t)),
                       {banco->dialeto().termosPalavras(texto)});
    }
};

TEST_P(BancoNosDoisMotores, TextoLongoECortadoNoTamanhoDaColuna)
{
    // PostgreSQL would refuse the whole statement; the data layer cuts instead.
    produto(1, QString(70, u'A') + QStringLiteral("ção"));
    auto q = banco->consulta(QStringLiteral("SELECT descricao FROM produtos WHERE codigo = 1"));
    ASSERT_TRUE(q && q->next());
    // 70 'A' plus "ção" is 73 characters; the cut keeps the first 60, all 'A', and the accented
    // tail is lost.
    EXPECT_EQ(q->value(0).toString(), QString(60, u'A'));
}

TEST_P(BancoNosDoisMotores, BooleanoNuloContaComoFalso)
{
    // Product 1 never has apagado set, so it stays null; product 2 gets true and product 3 false.
    produto(1, QStringLiteral("nulo"));
    produto(2, QStringLiteral("apagado"));
    produto(3, QStringLiteral("ativo"));
    ASSERT_TRUE(banco->executa(QStringLiteral("UPDATE produtos SET apagado = ? WHERE codigo = 2"), {true}));
    ASSERT_TRUE(banco->executa(QStringLiteral("UPDATE produtos SET apagado = ? WHERE codigo = 3"), {false}));
    // IS NOT TRUE matches both null and false, which gives 1 and 3 but not 2.
    EXPECT_EQ(codigos(QStringLiteral("SELECT codigo FROM produtos WHERE apagado IS NOT TRUE ORDER BY codigo"), {}),
              (QList<int>{1, 3}));
}

TEST_P(BancoNosDoisMotores, DatasEHorasVoltamComoForamGravadas)
{
    const QDate dia(2026, 2, 28);
    const QTime hora(23, 59, 58);
    ASSERT_TRUE(banco->insere(QStringLiteral("ofertas"), {{QStringLiteral("codigo"), 1}, {QStringLiteral("dti"), dia},
                                                          {QStringLiteral("hi"), hora}}));
    // The filter binds the same typed values, so the parameters must convert exactly as the stored
    // columns did for the row to be found.
    auto q = banco->consulta(QStringLiteral("SELECT dti, hi FROM ofertas WHERE dti = ? AND hi <= ?"), {dia, hora});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toDate(), dia);
    EXPECT_EQ(q->value(1).toTime(), hora);
}

TEST_P(BancoNosDoisMotores, ChaveAutomaticaPassaDasChavesExplicitas)
{
    produto(100, QStringLiteral("explícito"));
    QString erro;
    // After explicit code 100, the next insert without codigo must get 101, so the automatic key
    // must first be moved past the largest existing one.
    ASSERT_TRUE(avancaChaves(*banco, &erro)) << erro.toStdString();
    ASSERT_TRUE(banco->insere(QStringLiteral("produtos"), {{QStringLiteral("descricao"), QStringLiteral("automático")}}, &erro))
        << erro.toStdString();
    EXPECT_EQ(codigos(QStringLiteral("SELECT codigo FROM produtos WHERE descricao = ?"), {QStringLiteral("automático")}),
              QList<int>{101});
}

TEST_P(BancoNosDoisMotores, BuscaPorPalavrasPrefixoTodasAsPalavrasSemAcentoNemCaixa)
{
    produto(1, QStringLiteral("Café Pilão Tradicional 500g"));
    produto(2, QStringLiteral("Cafeteira elétrica Britânia"), QStringLiteral("Jarra de vidro, 127V"));
    produto(3, QStringLiteral("AÇÚCAR REFINADO UNIÃO 1KG"));
    produto(4, QStringLiteral("Parafuso sextavado 1/4x2"), QStringLiteral("aço galvanizado"));

    struct Caso {
        QString texto;
        QList<int> esperado;
    };
    // Expected codes are ascending to match ORDER BY codigo. The last case checks that quotes and
    // SQL words are treated as search text only.
    const Caso casos[] = {
        {QStringLiteral("caf"), {1, 2}},
        {QStringLiteral("CAFE pil"), {1}},           // every word required, each a prefix
        {QStringLiteral("acucar uniao"), {3}},       // accents folded on both sides
        {QStringLiteral("açúcar"), {3}},
        {QStringLiteral("cafe uniao"), {}},
        {QStringLiteral("vidro"), {2}},              // the free text is searched too
        {QStringLiteral("galv paraf"), {4}},         // across description and free text
        {QStringLiteral("1/4"), {4}},                // punctuation splits words the same way
        {QStringLiteral("'; drop table produtos"), {}},
    };
    // The text is streamed on failure to show which case broke.
    for (const Caso &c : casos)
        EXPECT_EQ(buscaPalavras(c.texto), c.esperado) << c.texto.toStdString();

    // The index follows changes and deletions.
    ASSERT_TRUE(banco->executa(QStringLiteral("UPDATE produtos SET descricao = ? WHERE codigo = 1"),
                               {QStringLiteral("Chá mate")}));
    ASSERT_TRUE(banco->executa(QStringLiteral("DELETE FROM produtos WHERE codigo = 2")));
    // The update removes "café" from product 1 and the delete removes product 2, so "caf" finds
    // nothing and the new words are found.
    EXPECT_EQ(buscaPalavras(QStringLiteral("caf")), QList<int>{});
    EXPECT_EQ(buscaPalavras(QStringLiteral("cha mat")), QList<int>{1});
}

TEST_P(BancoNosDoisMotores, PrefixoNaoTrataCaracteresComoCuringa)
{
    // Refs holding _ and %, which LIKE would read as wildcards, plus one with AB not at the start.
    produto(1, QStringLiteral("a"), {}, QStringLiteral("AB_1"));
    produto(2, QStringLiteral("b"), {}, QStringLiteral("ABC1"));
    produto(3, QStringLiteral("c"), {}, QStringLiteral("AB%X"));
    produto(4, QStringLiteral("d"), {}, QStringLiteral("XAB"));
    const Dialeto &d = banco->dialeto();
    auto prefixo = [&](const QString &p) {
        return codigos(QStringLiteral("SELECT codigo FROM produtos WHERE %1 ORDER BY codigo").arg(d.condicaoPrefixo(QStringLiteral("ref"))),
                       d.valoresPrefixo(p));
    };
    // "AB" matches the three refs that start with it, but not XAB.
    EXPECT_EQ(prefixo(QStringLiteral("AB")), (QList<int>{1, 2, 3}));
    // The underscore and the percent sign match only themselves, not ABC1; the match is also
    // case-sensitive, so "ab" finds nothing.
    EXPECT_EQ(prefixo(QStringLiteral("AB_")), QList<int>{1});
    EXPECT_EQ(prefixo(QStringLiteral("AB%")), QList<int>{3});
    EXPECT_EQ(prefixo(QStringLiteral("ab")), QList<int>{});
}

TEST_P(BancoNosDoisMotores, TransacaoComErroNaoDeixaNada)
{
    {
        Transacao t(*banco);
        EXPECT_TRUE(t.insere(QStringLiteral("grupos"), {{QStringLiteral("descricao"), QStringLiteral("um")}}));
        // After one failing statement, the transaction refuses later inserts and commit, and it
        // keeps an error text.
        EXPECT_FALSE(t.executa(QStringLiteral("INSERT INTO tabela_que_nao_existe VALUES (1)")));
        EXPECT_FALSE(t.insere(QStringLiteral("grupos"), {{QStringLiteral("descricao"), QStringLiteral("dois")}}));
        EXPECT_FALSE(t.commit());
        EXPECT_FALSE(t.erro().isEmpty());
    }
    {
        Transacao t(*banco); // abandoned without commit
        t.insere(QStringLiteral("grupos"), {{QStringLiteral("descricao"), QStringLiteral("três")}});
    }
    // Neither block leaves a row: the first fails, and the second is undone when destroyed without
    // commit.
    EXPECT_EQ(codigos(QStringLiteral("SELECT count(*) FROM grupos"), {}), QList<int>{0});
}

ORVEX_NOS_DOIS_MOTORES(BancoNosDoisMotores);

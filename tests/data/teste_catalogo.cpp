// Catalogue rules: offers, finders, the customer lookup and calculated columns.
#include "support/bancos_teste.h"

#include "data/catalogo.h"
#include "data/funcoes.h"
#include "data/relogio.h"

#include <QSqlField>

using namespace orvex;
using namespace orvex::teste;

// Tests catalogue rules as pure functions first, then against a database on both engines. Period
// validity and the calculated-column functions are called directly, each over a table of cases.
// CatalogoNoBanco builds a Catalogo over the test database with a fixed clock set to 10:00 on the
// test day; calling ajusta moves it, which changes which offers hold. The database tests check
// that deleted products are hidden from every finder, and that offer prices follow the period, not
// the ativo column. They also check that acha_cliente tries its criteria in order and matches
// documents whether or not they are formatted.
TEST(Oferta, RegraDoPeriodo)
{
    const QDate hoje(2026, 12, 13);
    const QTime h8(8, 0), h18(18, 0);
    struct Caso {
        QDate dti;
        QTime hi;
        QDate dtf;
        QTime hf;
        QTime agora;
        bool vale;
    };
    // Each row gives start date and hour, end date and hour, the time now on hoje, and whether the
    // offer holds. The start hour binds only on the start day and the end hour only on the end
    // day, so a day strictly between them holds at any hour, even 03:00.
    const Caso casos[] = {
        {hoje.addDays(-1), h8, hoje.addDays(1), h18, QTime(3, 0), true},    // strictly inside: any hour
        {hoje, h8, hoje.addDays(3), h18, QTime(7, 59, 59), false},          // starts today at hi...
        {hoje, h8, hoje.addDays(3), h18, h8, true},
        {hoje, h8, hoje.addDays(3), h18, QTime(23, 59), true},              // ...and then lasts all day
        {hoje.addDays(-3), h8, hoje, h18, h18, true},                       // ends today at hf, included
        {hoje.addDays(-3), h8, hoje, h18, QTime(18, 0, 1), false},
        {hoje, h8, hoje, h18, h8, true},                                    // one day: between hi and hf
        {hoje, h8, hoje, h18, h18, true},
        {hoje, h8, hoje, h18, QTime(7, 0), false},
        {hoje, h8, hoje, h18, QTime(19, 0), false},
        {hoje.addDays(1), h8, hoje.addDays(5), h18, QTime(12, 0), false},   // future
        {hoje.addDays(-5), h8, hoje.addDays(-1), h18, QTime(12, 0), false}, // expired
        {QDate(), h8, hoje.addDays(1), h18, QTime(12, 0), false},           // no start date
    };
    // The period is built inline; on failure the dates and time identify the row.
    for (const Caso &c : casos)
        EXPECT_EQ((PeriodoOferta{c.dti, c.hi, c.dtf, c.hf}.vale(QDateTime(hoje, c.agora))), c.vale)
            << c.dti.toString(Qt::ISODate).toStdString() << " " << c.dtf.toString(Qt::ISODate).toStdString() << " "
            << c.agora.toString().toStdString();
}

TEST(ColunasCalculadas, MargemMinimoEventoEEndereco)
{
    // 10 and 15 give 50, which (15 − 10) / 10 × 100 produces; a zero in either argument gives 0.
    EXPECT_DOUBLE_EQ(margem(10, 15), 50);
    EXPECT_DOUBLE_EQ(margem(0, 15), 0); // no cost, no margin
    EXPECT_DOUBLE_EQ(margem(10, 0), 0);
    // 20 less 10 percent gives 18.
    EXPECT_DOUBLE_EQ(vlminimo(20, 10), 18);
    EXPECT_DOUBLE_EQ(vlminimo(20, QVariant().toDouble()), 20); // null discount counts as 0

    // Event codes map to fixed labels; 10 and a null QVariant fall outside the table and give an
    // empty string.
    EXPECT_EQ(descevento(0), QStringLiteral("Lcto.Caixa"));
    EXPECT_EQ(descevento(4), QStringLiteral("TEF ou POS digitável"));
    EXPECT_EQ(descevento(9), QStringLiteral("PIX INTEGRADO"));
    EXPECT_EQ(descevento(10), QString());
    EXPECT_EQ(descevento(QVariant()), QString());
    // The payment labels come from a separate table, where 6 already falls outside.
    EXPECT_EQ(descevento_pagamento(3), QStringLiteral("TEF"));
    EXPECT_EQ(descevento_pagamento(5), QStringLiteral("VALE/CONTRAVALE"));
    EXPECT_EQ(descevento_pagamento(6), QString());

    // Builds a record holding only the three string fields endereco_completo reads by name, and
    // returns its result.
    auto sistema = [](const char *endereco, const char *nro, const char *complemento) {
        QSqlRecord r;
        for (const char *c : {"endereco", "nro", "complemento"})
            r.append(QSqlField(QString::fromLatin1(c), QMetaType(QMetaType::QString)));
        r.setValue(0, QString::fromUtf8(endereco));
        r.setValue(1, QString::fromUtf8(nro));
        r.setValue(2, QString::fromUtf8(complemento));
        return endereco_completo(r);
    };
    // The number follows a comma and a space and the complement a space. An empty number still
    // leaves ", " before the complement's space, hence two spaces; with both empty, the street
    // stands alone.
    EXPECT_EQ(sistema("Rua A", "10", "Sala 2"), QStringLiteral("Rua A, 10 Sala 2"));
    EXPECT_EQ(sistema("Rua A", "10", ""), QStringLiteral("Rua A, 10"));
    EXPECT_EQ(sistema("Rua A", "", "Fundos"), QStringLiteral("Rua A,  Fundos"));
    EXPECT_EQ(sistema("Rua A", "", ""), QStringLiteral("Rua A"));
}

class CatalogoNoBanco : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Catalogo is handed this clock, and tests move it with ajusta between lookups.
        relogio = std::make_unique<RelogioFixo>(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        catalogo = std::make_unique<Catalogo>(*banco, *relogio);
    }
    // The error text is printed if the insert fails; a fatal failure ends only this helper.
    void insere(const char *tabela, const Valores &valores)
    {
        QString erro;
        ASSERT_TRUE(banco->insere(QString::fromLatin1(tabela), valores, &erro)) << erro.toStdString();
    }
    std::unique_ptr<RelogioFixo> relogio;
    std::unique_ptr<Catalogo> catalogo;
};

TEST_P(CatalogoNoBanco, ProdutoApagadoNaoEEncontrado)
{
    // Product 1 must be found by code, barcode, scale code and ref; product 2 has apagado true and
    // must be hidden from each finder.
    insere("produtos", {{QStringLiteral("codigo"), 1}, {QStringLiteral("descricao"), QStringLiteral("vivo")},
                        {QStringLiteral("barra"), QStringLiteral("7891000315507")}, {QStringLiteral("codigo_balanca"), 12},
                        {QStringLiteral("ref"), QStringLiteral("MX-1")}});
    insere("produtos", {{QStringLiteral("codigo"), 2}, {QStringLiteral("descricao"), QStringLiteral("apagado")},
                        {QStringLiteral("barra"), QStringLiteral("7894900011517")}, {QStringLiteral("codigo_balanca"), 13},
                        {QStringLiteral("apagado"), true}});
    ASSERT_TRUE(catalogo->produtoPorCodigo(1));
    EXPECT_EQ(catalogo->produtoPorCodigo(1)->descricao, QStringLiteral("vivo"));
    EXPECT_TRUE(catalogo->produtoPorBarra(QStringLiteral("7891000315507")));
    EXPECT_TRUE(catalogo->produtoPorBalanca(12));
    EXPECT_TRUE(catalogo->produtoPorRef(QStringLiteral("MX-1")));
    EXPECT_FALSE(catalogo->produtoPorCodigo(2));
    EXPECT_FALSE(catalogo->produtoPorBarra(QStringLiteral("7894900011517")));
    EXPECT_FALSE(catalogo->produtoPorBalanca(13));
    // A code with no row also gives an empty result.
    EXPECT_FALSE(catalogo->produtoPorCodigo(3));
}

TEST_P(CatalogoNoBanco, PrecoDeOfertaIgnoraAtivoESegueOPeriodo)
{
    const QDate hoje = relogio->hoje();
    // Product 1's offer spans today but has ativo false, so holding it proves that ativo is
    // ignored.
    insere("ofertas", {{QStringLiteral("codigo"), 1}, {QStringLiteral("venda"), 4.5}, {QStringLiteral("dti"), hoje.addDays(-1)},
                       {QStringLiteral("hi"), QTime(8, 0)}, {QStringLiteral("dtf"), hoje.addDays(1)},
                       {QStringLiteral("hf"), QTime(18, 0)}, {QStringLiteral("ativo"), false}});
    // Product 2's offer is marked active but starts in two days, so it does not hold.
    insere("ofertas", {{QStringLiteral("codigo"), 2}, {QStringLiteral("venda"), 1.0}, {QStringLiteral("dti"), hoje.addDays(2)},
                       {QStringLiteral("hi"), QTime(8, 0)}, {QStringLiteral("dtf"), hoje.addDays(9)},
                       {QStringLiteral("hf"), QTime(18, 0)}, {QStringLiteral("ativo"), true}});
    // Product 3: an expired row beside the running one.
    insere("ofertas", {{QStringLiteral("codigo"), 3}, {QStringLiteral("venda"), 2.0}, {QStringLiteral("dti"), hoje.addDays(-30)},
                       {QStringLiteral("hi"), QTime(8, 0)}, {QStringLiteral("dtf"), hoje.addDays(-20)},
                       {QStringLiteral("hf"), QTime(18, 0)}});
    // Product 3's current offer starts today at 09:30, so it holds at the fixed 10:00; the expired
    // row beside it must not be chosen.
    insere("ofertas", {{QStringLiteral("codigo"), 3}, {QStringLiteral("venda"), 2.5}, {QStringLiteral("dti"), hoje},
                       {QStringLiteral("hi"), QTime(9, 30)}, {QStringLiteral("dtf"), hoje.addDays(3)},
                       {QStringLiteral("hf"), QTime(18, 0)}});

    EXPECT_TRUE(catalogo->em_oferta(1));
    // preco_oferta gives the offer price when one holds, and otherwise the default it was passed,
    // here 5.0.
    EXPECT_DOUBLE_EQ(catalogo->preco_oferta(1, 5.0), 4.5);
    EXPECT_FALSE(catalogo->em_oferta(2));
    EXPECT_DOUBLE_EQ(catalogo->preco_oferta(2, 5.0), 5.0);
    EXPECT_DOUBLE_EQ(catalogo->preco_oferta(3, 5.0), 2.5);
    EXPECT_FALSE(catalogo->em_oferta(4));

    relogio->ajusta(QDateTime(hoje, QTime(9, 0))); // before today's start of product 3
    EXPECT_DOUBLE_EQ(catalogo->preco_oferta(3, 5.0), 5.0);

    // A found product comes with the offer that holds, read with it; its
    // own price stays the catalogue's.
    for (int codigo : {1, 2, 3})
        insere("produtos", {{QStringLiteral("codigo"), codigo}, {QStringLiteral("descricao"), QStringLiteral("P")},
                            {QStringLiteral("venda"), 5.0}});
    // Back to 10:00, so product 3's offer holds again.
    relogio->ajusta(QDateTime(hoje, QTime(10, 0)));
    // Expected offers per product: 4.5, none and 2.5, while venda stays the catalogue's 5.0 in all
    // three.
    const std::pair<int, std::optional<double>> casos[] = {{1, 4.5}, {2, std::nullopt}, {3, 2.5}};
    for (const auto &[codigo, oferta] : casos) {
        const auto p = catalogo->produtoPorCodigo(codigo);
        ASSERT_TRUE(p) << codigo;
        EXPECT_EQ(p->oferta, oferta) << codigo;
        EXPECT_DOUBLE_EQ(p->venda, 5.0) << codigo;
    }
}

TEST_P(CatalogoNoBanco, AchaClientePelaOrdemDosCriterios)
{
    const QString cartao = QStringLiteral("5400000000027"); // a valid GTIN
    ASSERT_TRUE(gtin_valido(cartao));
    // Customer 1 carries no identifier; customers 2 to 8 each carry one kind: card id, CPF
    // formatted or bare, CNPJ formatted or bare, IE or phone.
    insere("cliente", {{QStringLiteral("codigo"), 1}, {QStringLiteral("nome"), QStringLiteral("CONSUMIDOR")}});
    insere("cliente", {{QStringLiteral("codigo"), 2}, {QStringLiteral("nome"), QStringLiteral("Cartão")}, {QStringLiteral("id"), cartao}});
    insere("cliente", {{QStringLiteral("codigo"), 3}, {QStringLiteral("nome"), QStringLiteral("CPF formatado")},
                       {QStringLiteral("cnpj"), QStringLiteral("529.982.247-25")}});
    insere("cliente", {{QStringLiteral("codigo"), 4}, {QStringLiteral("nome"), QStringLiteral("CPF só dígitos")},
                       {QStringLiteral("cnpj"), QStringLiteral("11144477735")}});
    insere("cliente", {{QStringLiteral("codigo"), 5}, {QStringLiteral("nome"), QStringLiteral("CNPJ")},
                       {QStringLiteral("cnpj"), QStringLiteral("11.222.333/0001-81")}});
    insere("cliente", {{QStringLiteral("codigo"), 6}, {QStringLiteral("nome"), QStringLiteral("IE")},
                       {QStringLiteral("ie"), QStringLiteral("1234567890123")}});
    insere("cliente", {{QStringLiteral("codigo"), 7}, {QStringLiteral("nome"), QStringLiteral("Fone")},
                       {QStringLiteral("fone"), QStringLiteral("(19) 3232-1000")}});
    insere("cliente", {{QStringLiteral("codigo"), 8}, {QStringLiteral("nome"), QStringLiteral("CNPJ só dígitos")},
                       {QStringLiteral("cnpj"), QStringLiteral("45723174000110")}});

    struct Caso {
        QString texto;
        int codigo; // 0: not found
    };
    // A valid GTIN matches the card id. Short digit strings such as "3" and "000000004" match the
    // customer code despite leading zeros. CPF and CNPJ match whether either side is formatted, 13
    // digits that fail the GTIN check go on to the IE, and the phone matches as typed. Unknown,
    // empty and quoted input find nothing.
    const Caso casos[] = {
        {cartao, 2},
        {QStringLiteral("3"), 3},
        {QStringLiteral("000000004"), 4},
        {QStringLiteral("52998224725"), 3},        // bare CPF finds the formatted one
        {QStringLiteral("111.444.777-35"), 4},     // formatted CPF finds the bare one
        {QStringLiteral("11222333000181"), 5},
        {QStringLiteral("45.723.174/0001-10"), 8},
        {QStringLiteral("1234567890123"), 6},      // 13 digits, not a GTIN: on to the other steps
        {QStringLiteral("(19) 3232-1000"), 7},
        {QStringLiteral("99"), 0},
        {QString(), 0},
        {QStringLiteral("' OR '1'='1"), 0},
    };
    for (const Caso &c : casos) {
        const auto r = catalogo->acha_cliente(c.texto);
        // An empty result counts as code 0, matching the not-found cases.
        EXPECT_EQ(r ? r->value(QStringLiteral("codigo")).toInt() : 0, c.codigo) << c.texto.toStdString();
    }
}

// Registers every CatalogoNoBanco test once per engine.
ORVEX_NOS_DOIS_MOTORES(CatalogoNoBanco);

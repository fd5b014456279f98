/*
 * Checks the free helpers of data/funcoes.h and data/cp1252.h by feeding them fixed inputs and
 * comparing exact results: reading Boolean texts and stored values, GTIN, CPF and CNPJ check
 * digits and formats, money and quantity formatting, SQL number text and parsing, fixed-width text
 * and accent removal, and decoding file bytes. Padding widths matter, so several checks compare
 * untrimmed strings or their sizes.
 */
#include "data/cp1252.h"
#include "data/funcoes.h"
#include "support/impressao.h"

#include <gtest/gtest.h>

using namespace orvex;

TEST(Funcoes, TextoParaBooleano)
{
    EXPECT_TRUE(texto_para_booleano(QStringLiteral("TRUE")));
    EXPECT_TRUE(texto_para_booleano(QStringLiteral("True")));
    EXPECT_TRUE(texto_para_booleano(QStringLiteral("true")));
    // The three casings of true above are accepted; a trailing space, 1, T, sim or yes all read
    // false.
    for (const char *t : {"", "1", "T", "sim", "TRUE ", "yes"})
        EXPECT_FALSE(texto_para_booleano(QString::fromLatin1(t))) << t;
    // Stored Booleans: engine values, 0/1, texts and nulls.
    EXPECT_TRUE(booleano(QVariant(true)));
    EXPECT_TRUE(booleano(QVariant(qlonglong(1))));
    EXPECT_FALSE(booleano(QVariant(0)));
    EXPECT_TRUE(booleano(QVariant(QStringLiteral("True"))));
    EXPECT_FALSE(booleano(QVariant()));
}

TEST(Funcoes, GtinCpfCnpj)
{
    // GTIN check digit with weights 1 and 3 from the left: 7+24+9+3+0+0+0+9+1+15+5+0 = 73, and 10
    // minus 3 gives 7.
    EXPECT_EQ(digito_gtin(QStringLiteral("789100031550")), QStringLiteral("7"));
    EXPECT_EQ(digito_gtin(QStringLiteral("560000000001")), QStringLiteral("4"));
    struct Caso {
        const char *texto;
        bool valido;
    };
    // Valid lengths shown are 8, 13 and 14 digits; a letter O in place of a zero, a 12-digit code
    // without its check digit and the empty text are invalid.
    const Caso gtins[] = {{"7891000315507", true}, {"7891000315508", false}, {"96385074", true},
                          {"12345678901231", true}, {"789100031550", false}, {"78910003155O7", false}, {"", false}};
    for (const Caso &c : gtins)
        EXPECT_EQ(gtin_valido(QString::fromLatin1(c.texto)), c.valido) << c.texto;

    // CPF digits by mod 11: weights 10 down to 2 give 295, remainder 9, first digit 11-9 = 2;
    // weights 11 down to 2 over the ten digits give 347, remainder 6, second digit 5.
    EXPECT_EQ(digitos_cpf(QStringLiteral("529982247")), QStringLiteral("25"));
    EXPECT_EQ(digitos_cpf(QStringLiteral("111444777")), QStringLiteral("35"));
    EXPECT_EQ(digitos_cnpj(QStringLiteral("112223330001")), QStringLiteral("81"));
    EXPECT_EQ(formata_cpf(QStringLiteral("52998224725")), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(formata_cnpj(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(so_digitos(QStringLiteral("a1.2-3")), QStringLiteral("123"));
    // so_numeros accepts the empty text.
    EXPECT_TRUE(so_numeros(QString()));
    EXPECT_FALSE(so_numeros(QStringLiteral("12a")));
}

TEST(Funcoes, FormatosDeValorComArredondamentoAbnt)
{
    struct Caso {
        double valor;
        const char *esperado;
    };
    // Halves are settled by the digit before them: 2.345 and 1.005 stay down (4 and 0 even), 2.355
    // and 0.015 go up (5 and 1 odd), 2.3451 goes up as it is past the half, and -0.001 shows as
    // 0,00 with no minus sign.
    const Caso casos[] = {
        {2.345, "2,34"},   {2.355, "2,36"},    {2.3451, "2,35"},  {-2.5, "-2,50"},   {-2.345, "-2,34"},
        {0.005, "0,00"},   {0.015, "0,02"},    {-0.001, "0,00"},  {1234.5, "1.234,50"}, {1234567.891, "1.234.567,89"},
        {0.1 + 0.2, "0,30"}, {1.005, "1,00"},  {999999999.99, "999.999.999,99"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(formata_valor(c.valor).trimmed(), QString::fromUtf8(c.esperado)) << c.valor;
    // formata_valor pads to 14 characters for column output.
    EXPECT_EQ(formata_valor(1.5), QStringLiteral("          1,50"));
    EXPECT_EQ(formata_valor(1.5).size(), 14);
    // More than eleven integer digits lose the leading ones on screen.
    EXPECT_EQ(formata_valor(123456789012.0), QStringLiteral("456.789.012,00"));
    // On screen every digit stays: a huge amount is seen whole, not cut to 14.
    EXPECT_EQ(valor_na_tela(57485102.355 * 1000), QStringLiteral("57.485.102.355,00"));
    EXPECT_EQ(valor_na_tela(2.345), QStringLiteral("2,34"));
    EXPECT_EQ(valor_na_tela(7890045016875.0, 3), QStringLiteral("7.890.045.016.875,000"));

    // formata_qtde keeps three decimals in the same width of 14; formata_valor4 and formata_valor5
    // keep four and five, and formata_valor_curto is 10 wide.
    EXPECT_EQ(formata_qtde(2.5), QStringLiteral("         2,500"));
    EXPECT_EQ(formata_qtde(1234.5678).trimmed(), QStringLiteral("1.234,568"));
    EXPECT_EQ(formata_valor4(3.14159).trimmed(), QStringLiteral("3,1416"));
    EXPECT_EQ(formata_valor5(1234.5).trimmed(), QStringLiteral("1.234,50000"));
    EXPECT_EQ(formata_valor_curto(1.23999), QStringLiteral("      1,24"));
    EXPECT_EQ(formata_valor_curto(1.23999).size(), 10);
}

TEST(Funcoes, ValorSqlETextoParaValor)
{
    struct Caso {
        double valor;
        const char *sql;
    };
    // valor_sql writes a dot and five decimals, no thousands separator and no sign on zero, with
    // the same halves rule: 0.123455 goes up to 0.12346 and 0.123465 stays at 0.12346.
    const Caso casos[] = {{-2.5, "-2.50000"}, {1234.5, "1234.50000"}, {1234567.89, "1234567.89000"},
                          {123456789012.5, "123456789012.50000"}, {0, "0.00000"}, {-0.000001, "0.00000"},
                          {0.123455, "0.12346"}, {0.123465, "0.12346"}};
    for (const Caso &c : casos)
        EXPECT_EQ(valor_sql(c.valor), QString::fromLatin1(c.sql)) << c.valor;

    struct Texto {
        const char *texto;
        double valor;
    };
    // Parsing skips spaces and the R$ sign, reads dots as thousands and the comma as decimal, and
    // gives 0 for empty or non-numeric text; two commas also clear ok.
    const Texto textos[] = {{"1.234,56", 1234.56}, {"  -2,50", -2.5}, {"", 0}, {"R$ 10,00", 10}, {"abc", 0}, {"7", 7}};
    for (const Texto &t : textos)
        EXPECT_DOUBLE_EQ(texto_para_valor(QString::fromUtf8(t.texto)), t.valor) << t.texto;
    bool ok = true;
    texto_para_valor(QStringLiteral("1,2,3"), &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(reformata_valor(QStringLiteral("1234,5")).trimmed(), QStringLiteral("1.234,50"));
    EXPECT_EQ(reformata_qtde(QStringLiteral("3")).trimmed(), QStringLiteral("3,000"));
}

TEST(Funcoes, TextosDeLarguraFixaEAcentos)
{
    EXPECT_EQ(zeros_esquerda(42, 9), QStringLiteral("000000042"));
    // Both padding and cutting keep the right-hand end: 1234567 in three places becomes 567, and
    // alinha_direita likewise drops from the left.
    EXPECT_EQ(zeros_esquerda(1234567, 3), QStringLiteral("567"));
    EXPECT_EQ(alinha_esquerda(QStringLiteral("ABC"), 5), QStringLiteral("ABC  "));
    EXPECT_EQ(alinha_esquerda(QStringLiteral("ABCDEFG"), 5), QStringLiteral("ABCDE"));
    EXPECT_EQ(alinha_direita(QStringLiteral("ABC"), 5), QStringLiteral("  ABC"));
    EXPECT_EQ(alinha_direita(QStringLiteral("ABCDEFG"), 5), QStringLiteral("CDEFG"));
    EXPECT_EQ(centraliza(QStringLiteral("ABC"), 9), QStringLiteral("   ABC   "));
    EXPECT_EQ(centraliza(QStringLiteral("ABCD"), 9).size(), 9);
    EXPECT_EQ(centraliza(QStringLiteral("ABCD"), 9).trimmed(), QStringLiteral("ABCD"));
    EXPECT_EQ(centraliza(QStringLiteral("ABCDEFGHIJKL"), 4).size(), 4);
    // Accents are dropped, & becomes E and each of % ' " ´ ` + becomes one space, so the length is
    // kept.
    EXPECT_EQ(tira_acentos(QStringLiteral("Ação & Cia ÚNICA 10% d'água \"x\" ´`+")),
              QStringLiteral("Acao E Cia UNICA 10  d agua  x     "));
    EXPECT_TRUE(hora_valida(QStringLiteral("23:59")));
    EXPECT_TRUE(hora_valida(QStringLiteral("08:05:00")));
    EXPECT_FALSE(hora_valida(QStringLiteral("25:00")));
    EXPECT_FALSE(hora_valida(QString()));
}

TEST(Funcoes, TextoDeArquivoPelaMarcaPeloUtf8OuCp1252)
{
    const QString acentos = QStringLiteral("ação € “aspas” Ÿ");
    struct Caso {
        const char *nome;
        QByteArray bytes;
    };
    // UTF-16 little-endian by hand: the FF FE mark, then each character's low byte before its high
    // byte; every character here fits in one 16-bit unit.
    QByteArray utf16 = QByteArrayLiteral("\xff\xfe");
    for (const QChar c : acentos)
        utf16 += char(c.unicode() & 0xff) + QByteArray(1, char(c.unicode() >> 8));
    const Caso casos[] = {
        {"UTF-8", acentos.toUtf8()},
        {"UTF-8 com marca", QByteArrayLiteral("\xef\xbb\xbf") + acentos.toUtf8()},
        {"UTF-16 com marca", utf16},
        {"CP1252 de um programa Windows", para_cp1252(acentos)},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(texto_de_arquivo(c.bytes), acentos) << c.nome;
    // The bytes the page leaves undefined come back as themselves.
    EXPECT_EQ(de_cp1252(QByteArrayLiteral("\x81\x8d")), QString(QChar(0x81)) + QChar(0x8d));
}

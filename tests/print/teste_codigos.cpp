// Printer codes from `iescpos` and the CP1252 text the printers receive.
#include "terminal_teste.h"

#include "data/cp1252.h"
#include "print/modelo.h"

using namespace orvex;
using namespace orvex::teste;

// Each run of digits between '#' characters becomes one value. Any other character is dropped
// without ending the number.
TEST(CodigosImpressora, DecodificaNumerosSeparadosPorCerquilha)
{
    struct Caso {
        const char *coluna;
        QList<int> esperado;
    };
    // In "27 # 6x4" the space and the x are skipped, so 6 and 4 join into 64. In "27,109" the
    // comma joins 27 and 109 the same way.
    const Caso casos[] = {
        {"27#69#1", {27, 69, 1}},
        {"27#112#0#25#250", {27, 112, 0, 25, 250}},
        {"27,109", {27109}},          // a comma does not end a number
        {"27 # 6x4", {27, 64}},       // other characters are skipped
        {"#27##64#", {27, 64}},       // empty numbers give nothing
        {"", {}},
        {"99999999999", {0xFFFD}},    // no wrap-around into a valid byte
    };
    for (const Caso &c : casos) {
        QList<int> obtido;
        // The decoded string is compared by the numeric value of each character.
        for (const QChar ch : decodifica_codigo(QString::fromLatin1(c.coluna)))
            obtido << ch.unicode();
        EXPECT_EQ(obtido, c.esperado) << c.coluna;
    }
}

TEST(CodigosImpressora, TextoEmCp1252)
{
    struct Caso {
        QString texto;
        QByteArray esperado;
    };
    // Each text must come out as these exact CP1252 bytes. The list covers accented Latin letters,
    // punctuation in the 0x80 to 0x9f range, raw printer codes, and characters the code page
    // lacks.
    const Caso casos[] = {
        {QStringLiteral("Ação à vista"), bytes("A\xe7\xe3o \xe0 vista")},
        {QStringLiteral("€ “aspas” – …"), bytes("\x80 \x93" "aspas\x94 \x96 \x85")},
        {QStringLiteral("Œœ Šš Žž Ÿ ƒ ™"), bytes("\x8c\x9c \x8a\x9a \x8e\x9e \x9f \x83 \x99")},
        // Printer codes pass byte for byte, the C1 range included.
        {caracteres({0, 27, 0x81, 0x9d, 0xff}), bytes("\x00\x1b\x81\x9d\xff")},
        // Outside the code page: one "?" per character, even beyond the basic plane.
        {QStringLiteral("日本 😀 ₿"), bytes("?? ? ?")},
    };
    // Spaced hex shows which byte differs. The text is printed with each failure to tell the cases
    // apart.
    for (const Caso &c : casos)
        EXPECT_EQ(para_cp1252(c.texto).toHex(' '), c.esperado.toHex(' ')) << c.texto.toStdString();
}

class ModelosImpressora : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Model 2 has a bar-code prefix, a negative feed, a zero width and an explicit compressed
        // width. No other codes are set, so it shows what happens to values out of range.
        ASSERT_NO_FATAL_FAILURE(terminal.abre(
            {{QStringLiteral("OX_Impressora_modelo"), 1}},
            {modeloTeste(1),
             {{QStringLiteral("codigo"), 2}, {QStringLiteral("barras"), QStringLiteral("29#107#2")},
              {QStringLiteral("avanco"), -2}, {QStringLiteral("largura"), 0}, {QStringLiteral("largura_comprimido"), 64}}}));
    }
    TerminalTeste terminal;
};

TEST_F(ModelosImpressora, ModeloValidoTrazOsCodigosDecodificados)
{
    const ModeloImpressora m = le_modelo(terminal.local, 1);
    EXPECT_TRUE(m.valido);
    EXPECT_EQ(m.gaveta, caracteres({27, 112, 0, 25, 250}));
    EXPECT_EQ(m.ativa_negrito, caracteres({27, 69, 1}));
    EXPECT_EQ(m.guilhotina, caracteres({29, 86, 0}));
    EXPECT_EQ(m.avanco, 3);
    EXPECT_EQ(m.largura, 20);
    EXPECT_EQ(m.largura_comprimido, 40); // not set
    EXPECT_TRUE(m.barras.isEmpty());
}

TEST_F(ModelosImpressora, LarguraZeroEAvancoNegativo)
{
    // In model 2, width 0 is read as 40 and feed -2 as 0. The compressed width of 64 is kept as
    // given.
    const ModeloImpressora m = le_modelo(terminal.local, 2);
    EXPECT_TRUE(m.valido);
    EXPECT_EQ(m.largura, 40);
    EXPECT_EQ(m.largura_comprimido, 64);
    EXPECT_EQ(m.avanco, 0);
    // The bar code: prefix, the first 12 characters of the number, NUL.
    EXPECT_EQ(para_cp1252(m.comando_barras(QStringLiteral("7891000315507999"))),
              bytes("\x1d" "k\x02" "789100031550\x00"));
}

TEST_F(ModelosImpressora, ModeloInvalidoNaoTemCodigos)
{
    // No row in iescpos has any of these codes. The model must come back invalid, with every code
    // empty, feed 0 and both widths at 40.
    for (const int codigo : {0, -1, 99}) {
        const ModeloImpressora m = le_modelo(terminal.local, codigo);
        EXPECT_FALSE(m.valido) << codigo;
        EXPECT_TRUE(m.gaveta.isEmpty() && m.guilhotina.isEmpty() && m.inicializar.isEmpty() &&
                    m.ativa_negrito.isEmpty() && m.barras.isEmpty())
            << codigo;
        EXPECT_EQ(m.avanco, 0) << codigo;
        EXPECT_EQ(m.largura, 40) << codigo;
        EXPECT_EQ(m.largura_comprimido, 40) << codigo;
    }
}

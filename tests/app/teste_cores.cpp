/*
 * Checks that color text becomes a QColor, and that le_cores reads a screen's title colors from an
 * XML file.
 */
#include "app/cores.h"
#include "data/funcoes.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace orvex;

TEST(Cores, NomesENumerosDaNotacaoDeCores)
{
    struct Caso {
        const char *texto;
        const char *esperado; // "" for invalid
    };
    // Decimal and "$" hex numbers keep red in the lowest byte, so 255 is red and $00FF0000 is
    // blue; 16777216 needs more than 24 bits and is refused, as are unknown names and empty text.
    const Caso casos[] = {{"clRed", "#ff0000"}, {"clNavy", "#000080"}, {"white", "#ffffff"}, {"#00ff00", "#00ff00"},
                          {"255", "#ff0000"},   {"$00FF0000", "#0000ff"}, {"16777216", ""},   {"azulado", ""}, {"", ""}};
    for (const Caso &c : casos) {
        const QColor cor = cor_do_texto(QString::fromLatin1(c.texto));
        EXPECT_EQ(cor.isValid() ? cor.name().toStdString() : std::string(), c.esperado) << c.texto;
    }
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("cores.xml"));
    // The spaces around clYellow are ignored.
    grava_arquivo_texto(arquivo, QStringLiteral("<cores><cor_titulo_letra> clYellow </cor_titulo_letra>"
                                                "<cor_titulo_fundo>clMaroon</cor_titulo_fundo>"
                                                "<cor_titulo_fundo>clBlue</cor_titulo_fundo></cores>"));
    const CoresTela cores = le_cores(arquivo);
    EXPECT_EQ(cores.letraTitulo, QColor(Qt::yellow));
    EXPECT_EQ(cores.fundoTitulo.name(), QStringLiteral("#800000")); // the first occurrence
    // A missing file gives invalid colors.
    EXPECT_FALSE(le_cores(pasta.filePath(QStringLiteral("nao_existe.xml"))).letraTitulo.isValid());
}

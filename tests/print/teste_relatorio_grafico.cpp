// The EAN-13 symbol of the graphic voucher, module by module.
#include "print/relatorio_grafico.h"

#include <gtest/gtest.h>

using namespace orvex;

TEST(CodigoEan13, ModulosDoSimbolo)
{
    // Guard bars "101", six left digits in the sets the first digit picks
    // (L or G), the centre "01010", six right digits in set R, "101".
    const QString vale = QStringLiteral("101"
                                        "0111101" "0011101" "0100111" "0001101" "0001101" "0100111" // first digit 5: 3L 4G 0G 0L 0L 0G
                                        "01010"
                                        "1110010" "1110010" "1110010" "1011100" "1101100" "1101100" // 0 0 0 4 2 2
                                        "101");
    const QString produto = QStringLiteral("101"
                                           "0110111" "0010111" "0011001" "0100111" "0001101" "0100111" // first digit 7: 8L 9G 1L 0G 0L 0G
                                           "01010"
                                           "1000010" "1100110" "1001110" "1001110" "1110010" "1000100" // 3 1 5 5 0 7
                                           "101");
    struct Caso {
        const char *numero;
        QString modulos;
    };
    const Caso casos[] = {
        {"5340000000422", vale},
        {"534000000042", vale}, // twelve digits: the check digit is worked out
        {"7891000315507", produto},
        {"5340000000421", {}}, // a wrong check digit
        {"53400000004", {}},
        {"53400000004A2", {}},
        {"", {}},
    };
    for (const Caso &c : casos) {
        const QString modulos = modulos_ean13(QString::fromLatin1(c.numero));
        EXPECT_EQ(modulos, c.modulos) << c.numero;
        if (!c.modulos.isEmpty()) {
            EXPECT_EQ(modulos.size(), 95) << c.numero;
        }
    }
}

#include "data/funcoes.h"

#include <gtest/gtest.h>

using namespace orvex;

TEST(Funcoes, TextoParaBooleano)
{
    EXPECT_TRUE(texto_para_booleano(QStringLiteral("TRUE")));
    EXPECT_TRUE(texto_para_booleano(QStringLiteral("True")));
    EXPECT_TRUE(texto_para_booleano(QStringLiteral("true")));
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
    EXPECT_EQ(digito_gtin(QStringLiteral("789100031550")), QStringLiteral("7"));
    EXPECT_EQ(digito_gtin(QStringLiteral("560000000001")), QStringLiteral("4"));
    struct Caso {
        const char *texto;
        bool valido;
    };
    const Caso gtins[] = {{"7891000315507", true}, {"7891000315508", false}, {"96385074", true},
                          {"12345678901231", true}, {"789100031550", false}, {"78910003155O7", false}, {"", false}};
    for (const Caso &c : gtins)
        EXPECT_EQ(gtin_valido(QString::fromLatin1(c.texto)), c.valido) << c.texto;

    EXPECT_EQ(digitos_cpf(QStringLiteral("529982247")), QStringLiteral("25"));
    EXPECT_EQ(digitos_cpf(QStringLiteral("111444777")), QStringLiteral("35"));
    EXPECT_EQ(digitos_cnpj(QStringLiteral("112223330001")), QStringLiteral("81"));
    EXPECT_EQ(formata_cpf(QStringLiteral("52998224725")), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(formata_cnpj(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(so_digitos(QStringLiteral("a1.2-3")), QStringLiteral("123"));
    EXPECT_TRUE(so_numeros(QString()));
    EXPECT_FALSE(so_numeros(QStringLiteral("12a")));
}

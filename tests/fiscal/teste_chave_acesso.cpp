// The access key of an NFC-e and its random code.
#include "fiscal/chave_acesso.h"

#include <gtest/gtest.h>

using namespace orvex;

TEST(ChaveDeAcesso, ExemplosConferidos)
{
    CamposChave c;
    c.cUF = 35;
    c.emissao = QDate(2025, 6, 10);
    c.cnpj = QStringLiteral("11222333000181");
    c.nNF = 1234;
    c.cNF = QStringLiteral("48213967");
    EXPECT_EQ(chave_acesso(c), QStringLiteral("35250611222333000181650010000012341482139674"));
    c.tpEmis = 9; // the offline twin: remainder 1 gives 0
    EXPECT_EQ(chave_acesso(c), QStringLiteral("35250611222333000181650010000012349482139670"));
    EXPECT_EQ(digito_chave(u"5206043300991100250655012000000780026730161"), 5);
    c.cnpj = QStringLiteral("1122233300018");
    EXPECT_TRUE(chave_acesso(c).isEmpty()) << "um CNPJ curto não faz chave";
}

TEST(ChaveDeAcesso, CodigoNumericoNuncaONumeroNemSequencia)
{
    for (const char *recusado : {"00001234", "12345678", "00000000", "1234567", "1234567x"})
        EXPECT_FALSE(cnf_aceito(QString::fromLatin1(recusado), 1234)) << recusado;
    EXPECT_TRUE(cnf_aceito(QStringLiteral("48213967"), 1234));
    // A generator that first draws the number itself must draw again.
    QRandomGenerator gerador(7);
    for (int i = 0; i < 200; ++i) {
        const QString cNF = cnf_aleatorio(1234, gerador);
        EXPECT_TRUE(cnf_aceito(cNF, 1234)) << cNF.toStdString();
    }
}

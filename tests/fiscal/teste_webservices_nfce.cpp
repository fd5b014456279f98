// The addresses of the authorisers, from the table compiled into the program.
#include "fiscal/webservices_nfce.h"

#include <gtest/gtest.h>

using namespace orvex;

TEST(WebservicesNfce, EnderecosDaTabelaPorEstadoAmbienteEServico)
{
    // Every state, both environments, eight services.
    // Eight NFC-e services per state and environment, and the registry query of SP.
    EXPECT_EQ(TabelaWebservices::embutida().linhas(), 27 * 2 * 8 + 2);
    struct Caso {
        const char *uf;
        int tpAmb;
        const char *servico;
        const char *esperado;
    };
    const Caso casos[] = {
        {"SP", 2, "NfeConsultaQR", "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"},
        {"SP", 1, "urlChave", "https://www.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"},
        {"SP", 1, "NFeAutorizacao4", "https://nfce.fazenda.sp.gov.br/ws/NFeAutorizacao4.asmx"},
        {"PR", 2, "NFeRecepcaoEvento4", "https://homologacao.nfce.sefa.pr.gov.br/nfce/NFeRecepcaoEvento4"},
        {"MG", 2, "urlChave", "https://hportalsped.fazenda.mg.gov.br/portalnfce"},
        // A state served by SVRS: the SOAP services are SVRS's, the QR and key addresses the state's own.
        {"CE", 1, "NFeAutorizacao4", "https://nfce.svrs.rs.gov.br/ws/NfeAutorizacao/NFeAutorizacao4.asmx"},
        {"CE", 2, "NfeConsultaQR", "http://nfceh.sefaz.ce.gov.br/pages/ShowNFCe.html"},
        {"AC", 1, "urlChave", "www.sefaznet.ac.gov.br/nfce/consulta"},
        {"AC", 2, "NFeInutilizacao4",
         "https://nfce-homologacao.svrs.rs.gov.br/ws/nfeinutilizacao/nfeinutilizacao4.asmx"},
        // Other spellings of the same services.
        {"sp", 2, "QRCode", "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode"},
        {"PR", 2, "RecepcaoEvento4", "https://homologacao.nfce.sefa.pr.gov.br/nfce/NFeRecepcaoEvento4"},
        {"SP", 2, "nfestatusservico4", "https://homologacao.nfce.fazenda.sp.gov.br/ws/NFeStatusServico4.asmx"},
    };
    // Lookups accept a lower-case state, alternative service names and a different letter case, as
    // the last three cases show.
    for (const Caso &c : casos)
        EXPECT_EQ(endereco_nfce(QString::fromLatin1(c.uf), c.tpAmb, QString::fromLatin1(c.servico)),
                  QString::fromLatin1(c.esperado))
            << c.uf << " " << c.tpAmb << " " << c.servico;

    // An unknown state, an environment outside the table and a service not listed all give no
    // address.
    EXPECT_FALSE(endereco_nfce(QStringLiteral("XX"), 1, QStringLiteral("NFeAutorizacao4")));
    EXPECT_FALSE(endereco_nfce(QStringLiteral("SP"), 3, QStringLiteral("NFeAutorizacao4")));
    EXPECT_FALSE(endereco_nfce(QStringLiteral("SP"), 1, QStringLiteral("NFeDistribuicaoDFe")));
    // With a fourth argument of 55 there is no address either; the cases above use the default.
    EXPECT_FALSE(endereco_nfce(QStringLiteral("SP"), 1, QStringLiteral("NFeAutorizacao4"), 55));
}

TEST(WebservicesNfce, TabelaDaLojaSubstituiAEmbutida)
{
    QString erro;
    // Tab-separated text with a header row; the loaded table answers for what it lists.
    const auto tabela = TabelaWebservices::deTexto("uf\tambiente\tservico\tversao\turl\n"
                                                   "SP\t2\tNFeAutorizacao4\t4.00\thttp://127.0.0.1:8080/autorizacao\n",
                                                   &erro);
    ASSERT_TRUE(tabela) << erro.toStdString();
    EXPECT_EQ(tabela->endereco(QStringLiteral("SP"), 2, QStringLiteral("NFeAutorizacao4")),
              QStringLiteral("http://127.0.0.1:8080/autorizacao"));

    // "dois" where the environment number belongs rejects the whole table.
    EXPECT_FALSE(
        TabelaWebservices::deTexto("uf\tambiente\tservico\tversao\turl\nSP\tdois\tNFeAutorizacao4\t4.00\tx\n", &erro));
    EXPECT_EQ(erro, QStringLiteral("Linha 2 da tabela de web services inválida"));
}

// The NFC-e of stored sales: what each table of the sale becomes in the document.
#include "loja_fiscal.h"

#include "fiscal/frmcpfcupom.h"

using namespace orvex;
using namespace orvex::teste;

// As the comments show, venda takes the sale number first and the discount off the total third.
// Items follow as product, quantity, unit price and discount percent, then the payments; 100/30 %
// of 30,00 is exactly 1,00.
TEST_P(LojaFiscal, DescontoTrocoEPagamentoAbaixo)
{
    // 3 × 10,00 with 1,00 off: vProd 30,00, vDesc 1,00, vNF 29,00; 50,00 paid gives 21,00 of change.
    venda(1, 1, 0, {{2, 3, 10, 100.0 / 30.0}}, {{QStringLiteral("DINHEIRO"), 50}});
    QString chave;
    const QByteArray xml = gera(1, &chave);
    EXPECT_EQ(valores(xml, "ICMSTot/vProd"), QStringList{"30.00"});
    EXPECT_EQ(valores(xml, "ICMSTot/vDesc"), QStringList{"1.00"});
    EXPECT_EQ(valores(xml, "ICMSTot/vNF"), QStringList{"29.00"});
    // The change is the payment minus vNF: 50,00 − 29,00 = 21,00.
    EXPECT_EQ(valores(xml, "pag/vTroco"), QStringList{"21.00"});
    EXPECT_EQ(valores(xml, "detPag/tPag"), QStringList{"01"});
    EXPECT_EQ(valores(xml, "prod/NCM"), QStringList{"00000000"}) << "um NCM de 7 dígitos não vale";
    EXPECT_EQ(valores(xml, "prod/cEAN"), QStringList{"SEM GTIN"});
    // Only the first 34 characters of the key are pinned; appending chave.mid(34) lets the rest be
    // whatever gera produced.
    EXPECT_EQ(chave, QStringLiteral("3526121122233300018165001000000011") + chave.mid(34));
    EXPECT_EQ(valores(xml, "ide/cNF"), QStringList{"48213967"});
    EXPECT_EQ(valores(xml, "ide/dhEmi"), QStringList{"2026-12-14T10:00:00-03:00"});
    EXPECT_TRUE(valores(xml, "dest/CPF").isEmpty()) << "consumidor sem documento não vai ao destinatário";

    // 28,99 paid: the first payment is raised to the total.
    venda(2, 1, 0, {{2, 3, 10, 100.0 / 30.0}}, {{QStringLiteral("DINHEIRO"), 28.99}});
    const QByteArray abaixo = gera(2);
    // A payment of 28,99 against a total of 29,00 is raised to 29,00, so no change group appears.
    EXPECT_EQ(valores(abaixo, "detPag/vPag"), QStringList{"29.00"});
    EXPECT_TRUE(valores(abaixo, "pag/vTroco").isEmpty());
}

TEST_P(LojaFiscal, DescontoNoTotalRepartidoFechaComOsPagamentos)
{
    // 3 × 10,91 at 5 % (31,09), 10,00 and 29,15, then 0,24 off the total: 70,00 paid.
    venda(3, 7, 0.24, {{1, 3, 10.91, 5}, {2, 1, 10, 0}, {3, 1, 29.15, 0}},
          {{QStringLiteral("CARTAO"), 40}, {QStringLiteral("DINHEIRO"), 30}});
    // The items come to 31,09 + 10,00 + 29,15 = 70,24, and taking 0,24 off leaves 70,00, the sum
    // of both payments.
    const QByteArray xml = gera(3);
    const QStringList descontos = valores(xml, "prod/vDesc");
    double soma = 0;
    for (const QString &d : descontos)
        soma += d.toDouble();
    // The items' vDesc must add up to the 1,64 of the first item (32,73 − 31,09) plus the 0,24 off
    // the total, so the total discount ends up inside the items; EXPECT_NEAR absorbs the rounding
    // from summing doubles.
    EXPECT_NEAR(soma, 1.64 + 0.24, 1e-9) << descontos.join(u' ').toStdString();
    EXPECT_EQ(valores(xml, "ICMSTot/vNF"), QStringList{"70.00"});
    // There is one vPag per payment, in the order the payments were given.
    EXPECT_EQ(valores(xml, "detPag/vPag"), (QStringList{"40.00", "30.00"}));
    EXPECT_TRUE(valores(xml, "pag/vTroco").isEmpty());
    EXPECT_EQ(valores(xml, "card/tpIntegra"), QStringList{"2"}) << "cartão não integrado";
    // The customer's document, digits only, and her address.
    EXPECT_EQ(valores(xml, "dest/CPF"), QStringList{"12345678909"});
    EXPECT_EQ(valores(xml, "enderDest/cMun"), QStringList{"3509502"});
    EXPECT_EQ(valores(xml, "prod/cEAN").value(0), QStringLiteral("7891000315507"));
}

TEST_P(LojaFiscal, ProdutoApagadoEntregaERetencao)
{
    // The stored crt 2 comes out as CRT 3 in the emitter group, which is checked at the end.
    executa(QStringLiteral("UPDATE confignf SET crt = 2"));
    executa(QStringLiteral("UPDATE produtos SET apagado = ?, CST_CSOSN_ICMS = '060', vBCSTRet = 2.5, vICMSSTRet = 0.45, "
                           "pST = 18 WHERE codigo = 3"),
            {true});
    // Two units of product 3 are sold, and the product's retention values 2,5 and 0,45 come out
    // multiplied by the two units, as 5,00 and 0,90.
    venda(4, 1, 0, {{3, 2, 29.15, 0}}, {{QStringLiteral("DINHEIRO"), 58.30}});
    // The sale also gets a cupom12 row with status 0; with it the test expects indPres 4, modFrete
    // 4 and a carrier group.
    executa(QStringLiteral("INSERT INTO cupom12 (numero, status) VALUES (4, 0)"));
    const QByteArray xml = gera(4);
    EXPECT_EQ(valores(xml, "det/prod/cProd"), QStringList{"C3"}) << "um produto apagado depois continua na venda";
    EXPECT_EQ(valores(xml, "ICMS60/CST"), QStringList{"60"});
    EXPECT_EQ(valores(xml, "ICMS60/vBCSTRet"), QStringList{"5.00"});
    EXPECT_EQ(valores(xml, "ICMS60/vICMSSTRet"), QStringList{"0.90"});
    EXPECT_EQ(valores(xml, "ide/indPres"), QStringList{"4"});
    EXPECT_EQ(valores(xml, "transp/modFrete"), QStringList{"4"});
    EXPECT_EQ(valores(xml, "transporta/CNPJ"), QStringList{"11222333000181"});
    EXPECT_EQ(valores(xml, "emit/CRT"), QStringList{"3"});
}

TEST_P(LojaFiscal, ConsumidorIdentificadoNoCaixaEHomologacao)
{
    // operacao 0 selects the test environment: tpAmb comes out as 2, and the product description
    // is replaced by the fixed homologation text.
    executa(QStringLiteral("UPDATE confignf SET operacao = 0"));
    venda(5, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    QString erro;
    // The document is stored with its punctuation; being 14 digits long, it goes out as dest/CNPJ
    // with digits only.
    ASSERT_TRUE(guarda_documento_consumidor(*banco, 5, QStringLiteral("11.222.333/0001-81"), &erro)) << erro.toStdString();
    const QByteArray xml = gera(5);
    EXPECT_EQ(valores(xml, "dest/CNPJ"), QStringList{"11222333000181"});
    EXPECT_EQ(valores(xml, "ide/tpAmb"), QStringList{"2"});
    EXPECT_EQ(valores(xml, "det/prod/xProd"),
              QStringList{"NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"});
}

// Issued offline, the document carries the consumer in its additional
// information and has no recipient group; its key says tpEmis 9.
TEST_P(LojaFiscal, ContingenciaLevaOConsumidorParaAsInformacoes)
{
    venda(7, 7, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    // The emission data are given directly to gera_nfce rather than through gera: number 17, a
    // fixed code and time, tpEmis 9, and a contingency start 300 seconds earlier, which gives the
    // 09:55 checked below.
    DadosEmissao d;
    d.nNF = 17;
    d.cNF = QStringLiteral("48213967");
    d.dhEmi = QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::OffsetFromUTC, -3 * 3600);
    d.tpEmis = 9;
    d.dhCont = d.dhEmi.addSecs(-300);
    d.xJust = QStringLiteral("FALHA NA COMUNICACAO COM A SEFAZ");
    QString erro;
    const auto n = gera_nfce(*banco, 7, d, &erro);
    ASSERT_TRUE(n) << erro.toStdString();
    // Index 34 is the first character after the 34-character prefix pinned in the first test.
    EXPECT_EQ(n->chave.at(34), u'9');
    EXPECT_TRUE(valores(n->xml, "dest/CPF").isEmpty());
    // The sale's customer, CPF in digits followed by the name, closes the additional information
    // text.
    EXPECT_TRUE(valores(n->xml, "infAdic/infCpl").value(0).endsWith(QStringLiteral(";12345678909 MARIA;")))
        << valores(n->xml, "infAdic/infCpl").value(0).toStdString();
    EXPECT_EQ(valores(n->xml, "ide/xJust"), QStringList{"FALHA NA COMUNICACAO COM A SEFAZ"});
    EXPECT_EQ(valores(n->xml, "ide/dhCont"), QStringList{"2026-12-14T09:55:00-03:00"});
}

// The 2026 reform groups go only after 4 January 2026, and only when the shop says so.
TEST_P(LojaFiscal, GruposDaReformaSoDepoisDoQuatroDeJaneiro)
{
    // The shop's flag for the reform rates is switched on, and product 3 gets its prod9 row with
    // an IS rate of 1 and a municipal IBS rate of 0.
    executa(QStringLiteral("UPDATE confignf SET aliqfixasreformatrib2026 = ?"), {true});
    executa(QStringLiteral("INSERT INTO prod9 (codigo, cstis, cclasstribis, aliqis, cstcbs, cclasstribcbs, aliqibsmun) "
                           "VALUES (3, '000', '000001', 1, '000', '000001', 0)"));
    venda(6, 1, 0, {{3, 2, 29.15, 0}}, {{QStringLiteral("DINHEIRO"), 58.30}});
    // The third argument to gera sets the emission date: 4 January still gives no reform groups,
    // while 5 January does.
    const QByteArray antes = gera(6, nullptr, QDate(2026, 1, 4));
    EXPECT_TRUE(valores(antes, "IBSCBS/CST").isEmpty());
    EXPECT_TRUE(valores(antes, "ide/cMunFGIBS").isEmpty());
    const QByteArray depois = gera(6, nullptr, QDate(2026, 1, 5));
    EXPECT_EQ(valores(depois, "ide/cMunFGIBS"), QStringList{"3550308"});
    // IS is 1 % of 58,30, which is 0,583 and rounds to 0,58.
    EXPECT_EQ(valores(depois, "IS/vIS"), QStringList{"0.58"});
    // Base 58,30 + IS 0,58; the state's and the federal rates default to 0,1 % and 0,9 %.
    EXPECT_EQ(valores(depois, "gIBSCBS/vBC"), QStringList{"58.88"});
    // 0,1 % of 58,88 is 0,05888, which rounds to 0,06.
    EXPECT_EQ(valores(depois, "gIBSUF/vIBSUF"), (QStringList{"0.06", "0.06"})) << "o ítem e o total";
    // 0,9 % of 58,88 is 0,52992, which rounds to 0,53, again once for the item and once in the
    // total.
    EXPECT_EQ(valores(depois, "gCBS/vCBS"), (QStringList{"0.53", "0.53"}));
    // The total is 58,30 + 0,58 + 0,06 + 0,53 = 59,47.
    EXPECT_EQ(valores(depois, "total/vNFTot"), QStringList{"59.47"});
}

// Instantiates every LojaFiscal test for both database engines.
ORVEX_NOS_DOIS_MOTORES(LojaFiscal);

// The NFC-e of stored sales: what each table of the sale becomes in the document.
#include "support/bancos_teste.h"

#include "fiscal/frmcpfcupom.h"
#include "fiscal/gerador_nfce.h"

#include <QXmlStreamReader>

using namespace orvex;
using namespace orvex::teste;

namespace {

// The texts of every element whose path ends with `caminho` ("ICMSTot/vNF", "det/prod/vDesc").
QStringList valores(const QByteArray &xml, const QString &caminho)
{
    QXmlStreamReader r(xml);
    QStringList pilha, achados;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            pilha << r.name().toString();
        } else if (r.isEndElement()) {
            pilha.removeLast();
        } else if (r.isCharacters() && !r.isWhitespace()) {
            if (pilha.join(u'/').endsWith(caminho))
                achados << r.text().toString();
        }
    }
    return achados;
}

} // namespace

class GeradorNoBanco : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        if (IsSkipped())
            return;
        executa(QStringLiteral("INSERT INTO sistema (codigo, razao, fantasia, cnpj, ie, uf, cidade, endereco, nro, bairro, "
                               "cep, telefone) VALUES (1, 'EMPRESA EXEMPLO LTDA', 'Exemplo', '11.222.333/0001-81', "
                               "'111.111.111.119', 'SP', 'São Paulo', 'RUA DAS FLORES', '100', 'CENTRO', '01001-000', "
                               "'(11) 3333-4444')"));
        executa(QStringLiteral("INSERT INTO cidades (id, codigouf, uf, codigo, cidade) VALUES "
                               "('3550308', '35', 'SP', 1, 'SAO PAULO'), ('3509502', '35', 'SP', 2, 'Campinas')"));
        executa(QStringLiteral("INSERT INTO confignf (operacao, crt, NFCE_sem_ST_Cfop, NFCE_sem_ST_Cst, NFCE_ST_Cfop, "
                               "NFCE_ST_Cst, tributos_nacionais, NFCe_Servicos_forma, NFCe_Despesas_forma, "
                               "NFCe_NCM_Servicos, NFCe_NCM_Despesas) VALUES (1, 0, '102', '102', '405', '500', 10, 0, 0, "
                               "'99999999', '99999999')"));
        executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento, forma_nfe_nfce) VALUES "
                               "(1, 'DINHEIRO', 0, 0), (2, 'CARTAO', 2, 2), (3, 'PIX', 9, 11), (4, 'CREDIARIO', 1, 14)"));
        executa(QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, un, barra, venda, ncm, origem) VALUES "
                               "(1, 'A1', 'AREIA', 'UN', '7891000315507', 10.91, '21069090', 0), "
                               "(2, 'B2', 'BALDE', 'UN', '123', 10, '2106909', 0), "
                               "(3, 'C3', 'COLA', 'UN', NULL, 29.15, '21069090', 0)"));
        executa(QStringLiteral("INSERT INTO cliente (codigo, nome, cnpj, endereco, numero, bairro, cidade, uf, cep) VALUES "
                               "(1, 'CONSUMIDOR FINAL', NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                               "(7, 'MARIA', '123.456.789-09', 'RUA A', '10', 'CAMBUI', 'Campinas', 'SP', '13025-100')"));
    }
    void executa(const QString &sql, const QVariantList &valores = {})
    {
        QString erro;
        ASSERT_TRUE(banco->executa(sql, valores, &erro)) << erro.toStdString() << "\n" << sql.toStdString();
    }
    // A stored sale: its head, its lines (code, quantity, unit price, discount %) and its payments.
    void venda(int numero, int cliente, double arredondamento, const QList<std::tuple<int, double, double, double>> &linhas,
               const QList<std::pair<QString, double>> &pagamentos)
    {
        executa(QStringLiteral("INSERT INTO cupom (numero, data, hora, codigo, arredondamento, encargos, vl_frete, "
                               "vendedor, atendente) VALUES (?, ?, ?, ?, ?, 0, 0, 1, 1)"),
                {numero, QDate(2026, 12, 14), QTime(10, 0), cliente, arredondamento});
        int item = 0;
        for (const auto &[codigo, qtde, valor, desconto] : linhas)
            executa(QStringLiteral("INSERT INTO cupom1 (numero, item, codigo, qtde, valor, desconto) VALUES (?, ?, ?, ?, ?, ?)"),
                    {numero, numero * 100 + ++item, codigo, qtde, valor, desconto});
        int dup = 0;
        for (const auto &[forma, valor] : pagamentos)
            executa(QStringLiteral("INSERT INTO cupom2 (numero, dup, forma, valor) VALUES (?, ?, ?, ?)"),
                    {numero, QString::number(++dup), forma, valor});
    }
    QByteArray gera(int numero, QString *chave = nullptr, QDate dia = QDate(2026, 12, 14))
    {
        DadosEmissao d;
        d.nNF = 10 + numero;
        d.cNF = QStringLiteral("48213967");
        d.dhEmi = QDateTime(dia, QTime(10, 0), Qt::OffsetFromUTC, -3 * 3600);
        d.verProc = QStringLiteral("O.X. v.0.1.0.0");
        QString erro;
        const auto n = gera_nfce(*banco, numero, d, &erro);
        EXPECT_TRUE(n) << erro.toStdString();
        if (n && chave)
            *chave = n->chave;
        return n ? n->xml : QByteArray();
    }
};

TEST_P(GeradorNoBanco, DescontoTrocoEPagamentoAbaixo)
{
    // 3 × 10,00 with 1,00 off: vProd 30,00, vDesc 1,00, vNF 29,00; 50,00 paid gives 21,00 of change.
    venda(1, 1, 0, {{2, 3, 10, 100.0 / 30.0}}, {{QStringLiteral("DINHEIRO"), 50}});
    QString chave;
    const QByteArray xml = gera(1, &chave);
    EXPECT_EQ(valores(xml, "ICMSTot/vProd"), QStringList{"30.00"});
    EXPECT_EQ(valores(xml, "ICMSTot/vDesc"), QStringList{"1.00"});
    EXPECT_EQ(valores(xml, "ICMSTot/vNF"), QStringList{"29.00"});
    EXPECT_EQ(valores(xml, "pag/vTroco"), QStringList{"21.00"});
    EXPECT_EQ(valores(xml, "detPag/tPag"), QStringList{"01"});
    EXPECT_EQ(valores(xml, "prod/NCM"), QStringList{"00000000"}) << "um NCM de 7 dígitos não vale";
    EXPECT_EQ(valores(xml, "prod/cEAN"), QStringList{"SEM GTIN"});
    EXPECT_EQ(chave, QStringLiteral("3526121122233300018165001000000011") + chave.mid(34));
    EXPECT_EQ(valores(xml, "ide/cNF"), QStringList{"48213967"});
    EXPECT_TRUE(valores(xml, "dest/CPF").isEmpty()) << "consumidor sem documento não vai ao destinatário";

    // 28,99 paid: the first payment is raised to the total.
    venda(2, 1, 0, {{2, 3, 10, 100.0 / 30.0}}, {{QStringLiteral("DINHEIRO"), 28.99}});
    const QByteArray abaixo = gera(2);
    EXPECT_EQ(valores(abaixo, "detPag/vPag"), QStringList{"29.00"});
    EXPECT_TRUE(valores(abaixo, "pag/vTroco").isEmpty());
}

TEST_P(GeradorNoBanco, DescontoNoTotalRepartidoFechaComOsPagamentos)
{
    // 3 × 10,91 at 5 % (31,09), 10,00 and 29,15, then 0,24 off the total: 70,00 paid.
    venda(3, 7, 0.24, {{1, 3, 10.91, 5}, {2, 1, 10, 0}, {3, 1, 29.15, 0}},
          {{QStringLiteral("CARTAO"), 40}, {QStringLiteral("DINHEIRO"), 30}});
    const QByteArray xml = gera(3);
    const QStringList descontos = valores(xml, "prod/vDesc");
    double soma = 0;
    for (const QString &d : descontos)
        soma += d.toDouble();
    EXPECT_NEAR(soma, 1.64 + 0.24, 1e-9) << descontos.join(u' ').toStdString();
    EXPECT_EQ(valores(xml, "ICMSTot/vNF"), QStringList{"70.00"});
    EXPECT_EQ(valores(xml, "detPag/vPag"), (QStringList{"40.00", "30.00"}));
    EXPECT_TRUE(valores(xml, "pag/vTroco").isEmpty());
    EXPECT_EQ(valores(xml, "card/tpIntegra"), QStringList{"2"}) << "cartão não integrado";
    // The customer's document, digits only, and her address.
    EXPECT_EQ(valores(xml, "dest/CPF"), QStringList{"12345678909"});
    EXPECT_EQ(valores(xml, "enderDest/cMun"), QStringList{"3509502"});
    EXPECT_EQ(valores(xml, "prod/cEAN").value(0), QStringLiteral("7891000315507"));
}

TEST_P(GeradorNoBanco, ProdutoApagadoEntregaERetencao)
{
    executa(QStringLiteral("UPDATE confignf SET crt = 2"));
    executa(QStringLiteral("UPDATE produtos SET apagado = ?, CST_CSOSN_ICMS = '060', vBCSTRet = 2.5, vICMSSTRet = 0.45, "
                           "pST = 18 WHERE codigo = 3"),
            {true});
    venda(4, 1, 0, {{3, 2, 29.15, 0}}, {{QStringLiteral("DINHEIRO"), 58.30}});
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

TEST_P(GeradorNoBanco, ConsumidorIdentificadoNoCaixaEHomologacao)
{
    executa(QStringLiteral("UPDATE confignf SET operacao = 0"));
    venda(5, 1, 0, {{1, 1, 10.91, 0}}, {{QStringLiteral("DINHEIRO"), 10.91}});
    QString erro;
    ASSERT_TRUE(guarda_documento_consumidor(*banco, 5, QStringLiteral("11.222.333/0001-81"), &erro)) << erro.toStdString();
    const QByteArray xml = gera(5);
    EXPECT_EQ(valores(xml, "dest/CNPJ"), QStringList{"11222333000181"});
    EXPECT_EQ(valores(xml, "ide/tpAmb"), QStringList{"2"});
    EXPECT_EQ(valores(xml, "det/prod/xProd"),
              QStringList{"NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"});
}

// The 2026 reform groups go only after 4 January 2026, and only when the shop says so.
TEST_P(GeradorNoBanco, GruposDaReformaSoDepoisDoQuatroDeJaneiro)
{
    executa(QStringLiteral("UPDATE confignf SET aliqfixasreformatrib2026 = ?"), {true});
    executa(QStringLiteral("INSERT INTO prod9 (codigo, cstis, cclasstribis, aliqis, cstcbs, cclasstribcbs, aliqibsmun) "
                           "VALUES (3, '000', '000001', 1, '000', '000001', 0)"));
    venda(6, 1, 0, {{3, 2, 29.15, 0}}, {{QStringLiteral("DINHEIRO"), 58.30}});
    const QByteArray antes = gera(6, nullptr, QDate(2026, 1, 4));
    EXPECT_TRUE(valores(antes, "IBSCBS/CST").isEmpty());
    EXPECT_TRUE(valores(antes, "ide/cMunFGIBS").isEmpty());
    const QByteArray depois = gera(6, nullptr, QDate(2026, 1, 5));
    EXPECT_EQ(valores(depois, "ide/cMunFGIBS"), QStringList{"3550308"});
    EXPECT_EQ(valores(depois, "IS/vIS"), QStringList{"0.58"});
    // Base 58,30 + IS 0,58; the state's and the federal rates default to 0,1 % and 0,9 %.
    EXPECT_EQ(valores(depois, "gIBSCBS/vBC"), QStringList{"58.88"});
    EXPECT_EQ(valores(depois, "gIBSUF/vIBSUF"), (QStringList{"0.06", "0.06"})) << "o ítem e o total";
    EXPECT_EQ(valores(depois, "gCBS/vCBS"), (QStringList{"0.53", "0.53"}));
    EXPECT_EQ(valores(depois, "total/vNFTot"), QStringList{"59.47"});
}

ORVEX_NOS_DOIS_MOTORES(GeradorNoBanco);

// The movement row: its status texts, written at once with the operator of
// the last permission check, or appended to a sale's batch for the closing.
#include "cash/caixa_teste.h"

#include "cash/movimentos.h"
#include "data/script.h"

using namespace orvex;
using namespace orvex::teste;

TEST(DescOperacao, TextosDosCodigos)
{
    // Each known code maps to its text; codes with no text, such as 0, 8 and 100, give INDEFINIDO.
    const QList<QPair<int, QString>> casos = {
        {1, QStringLiteral("Vendas")},
        {5, QStringLiteral("SUPRIMENTO")},
        {9, QStringLiteral("Antecipações de OS")},
        {21, QStringLiteral("SANGRIA")},
        {98, QStringLiteral("DEVOLUÇÃO DE VALOR")},
        {99, QStringLiteral("ESTORNO/CANCELAMENTO")},
        {0, QStringLiteral("INDEFINIDO")},
        {8, QStringLiteral("INDEFINIDO")},
        {100, QStringLiteral("INDEFINIDO")},
    };
    for (const auto &[codigo, texto] : casos)
        EXPECT_EQ(desc_operacao(codigo), texto) << codigo;
}

using RotinaMovimento = CaixaNoBanco;

TEST_P(RotinaMovimento, AgoraComOperadorDadoOuODaUltimaPermissao)
{
    // These fill the shift, address and terminal columns of every row written.
    const TurnoTerminal onde{7, QStringLiteral("CAIXA1"), QStringLiteral("192.168.0.7")};
    sessao->quem = 2;
    Movimento venda;
    venda.status = StatusMovimento::Vendas;
    venda.cupom = 123;
    venda.evento = 1;
    venda.documento = QStringLiteral("000123");
    venda.forma = QStringLiteral("DINHEIRO");
    venda.entrada = 35.9;
    venda.movimento = 50;
    QString erro;
    // With no operator set on the movement, the row records sessao->quem, 2, the user of the last
    // permission check.
    ASSERT_TRUE(grava_movimento(*banco, relogio, *sessao, onde, venda, {}, &erro)) << erro.toStdString();
    venda.operador = 1;
    venda.movimento = 51;
    // An operator given on the movement wins, so the second row records 1.
    ASSERT_TRUE(grava_movimento(*banco, relogio, *sessao, onde, venda, {}, &erro)) << erro.toStdString();
    // Both rows take their date and time from relogio, 13/12/2026 08:30:15.
    EXPECT_EQ(linhas(sqlPdv1),
              QStringList({QStringLiteral("7|192.168.0.7|000123|CAIXA1|2026-12-13|08:30:15|35.9|0|1|DINHEIRO|123|1|50|2|"),
                           QStringLiteral("7|192.168.0.7|000123|CAIXA1|2026-12-13|08:30:15|35.9|0|1|DINHEIRO|123|1|51|1|")}));
}

// The sale's batch gets the row without an operator; nothing is written
// until the closing runs the batch.
TEST_P(RotinaMovimento, AdiadoNoScriptDaVenda)
{
    Script script(pasta.path(), QStringLiteral("cupom_000000123.txt"));
    const TurnoTerminal onde{7, QStringLiteral("CAIXA1"), QStringLiteral("192.168.0.7")};
    // Built positionally; the executed row below shows status 30, entrada 200, cupom 123, evento 3
    // and movement 52 taken from it.
    const Movimento prazo{StatusMovimento::VendaPrazo, 123, 3, 2, QStringLiteral("CREDIARIO"), QStringLiteral("000123"),
                          QStringLiteral("CREDIARIO"), 0, 200, 52};
    // Only appends to the sale's script; pdv1 stays empty until executa_script runs it.
    ASSERT_TRUE(grava_script_movimento(*banco, script, relogio, onde, prazo));
    EXPECT_TRUE(linhas(sqlPdv1).isEmpty());
    const ResultadoScript r = executa_script(*banco, script);
    ASSERT_EQ(r.situacao, ResultadoScript::Executado) << r.erro.toStdString();
    // Once the script is run, the row appears with a NULL operator.
    EXPECT_EQ(linhas(sqlPdv1),
              QStringList{QStringLiteral("7|192.168.0.7|000123|CAIXA1|2026-12-13|08:30:15|200|0|30|CREDIARIO|123|3|52|NULL|CREDIARIO")});
}

ORVEX_NOS_DOIS_MOTORES(RotinaMovimento);

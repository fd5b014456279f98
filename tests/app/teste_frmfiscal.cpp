// "Utilitários diversos": its keys, permissions and the losses of the typed items.
#include "support/venda_teste.h"

#include "app/frmfiscal.h"
#include "sale/linhas_venda.h"

#include <QPushButton>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

// Fixture built on VendaPorMotor that seeds two staff members, access rows for employee 2 only,
// and two products. Each test can then type sale lines and check stock and the perdas table.
class Utilitarios : public VendaPorMotor
{
protected:
    void SetUp() override
    {
        VendaPorMotor::SetUp();
        // Returns before seeding when the base fixture skipped or failed fatally, so no insert
        // runs against a database that never opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        const Banco &b = dm->banco();
        executa(b, QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES (1, 'Ana', 'ANA', '1'), "
                                  "(2, 'Chefe', 'CHEFE', '9')"));
        // Only employee 2 gets access rows. Employee 1, the session's user, has none, so guarded
        // keys are refused until senhaDoGerente is used.
        executa(b, QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (2, 213), (2, 224)"));
        executa(b, QStringLiteral("INSERT INTO produtos (codigo, descricao, marca, custo, venda, qtde) VALUES "
                                  "(2, 'CABO', 'TEC', 4, 10, 30), (3, 'MOUSE', 'TEC', 6, 12, 5)"));
        // All three session fields point at employee 1, so the refusals in the tests come from the
        // logged-in operator.
        sessao->atendente = sessao->quem = sessao->quemfez = 1;
    }
    // Writes one line straight through venda->gravaLinha with valor, liquidou and preco all equal,
    // and liquido and bruto set to valor times qtde; linha(2, 3, 10) gives 30. A failed
    // ASSERT_TRUE here returns only from this helper.
    void linha(int codigo, double qtde, double valor)
    {
        LinhaVenda l;
        l.codigo = codigo;
        l.qtde = qtde;
        l.valor = l.liquidou = l.preco = valor;
        l.liquido = l.bruto = valor * qtde;
        l.marca = QStringLiteral("TEC");
        l.descricao = QStringLiteral("ITEM %1").arg(codigo);
        ASSERT_TRUE(venda->gravaLinha(l));
    }
    double estoque(int produto) const
    {
        return valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = %1").arg(produto)).toDouble();
    }
};

TEST_P(Utilitarios, PerdasSaemDoEstoqueEEsvaziamAVenda)
{
    linha(2, 3, 10);
    linha(3, 1, 12);
    frmfiscal menu(*terminal, *venda, {});
    menu.show();
    // Refused without the right, then the manager authorises.
    QTest::keyClick(&menu, Qt::Key_D);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário não autorizado para a operacao !!"));
    // Nothing moved on refusal: the seeded stock of 30 is still there.
    EXPECT_EQ(estoque(2), 30);
    senhaDoGerente();
    QTest::keyClick(&menu, Qt::Key_D);
    // Product 2 went from 30 to 27 after losing 3, and product 3 went from 5 to 4 after losing 1.
    EXPECT_EQ(estoque(2), 27) << "sai do estoque, não é fixado na quantidade perdida";
    EXPECT_EQ(estoque(3), 4);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM perdas")).toInt(), 2);
    // Each loss row keeps the stock before (30) and after (27), and the cost 4 from produtos, not
    // the line price of 10.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT estoque FROM perdas WHERE codigo = 2")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT estoqueatual FROM perdas WHERE codigo = 2")).toDouble(), 27);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT custo FROM perdas WHERE codigo = 2")).toDouble(), 4);
    // funcion 2 shows the loss is recorded under the authorising manager, not the session's
    // employee 1.
    EXPECT_EQ(valor(QStringLiteral("SELECT funcion FROM perdas WHERE codigo = 3")).toInt(), 2);
    EXPECT_EQ(venda->quantidadeLinhas(), 0);
    EXPECT_FALSE(menu.isVisible()) << "o menu fecha depois das perdas";
}

TEST_P(Utilitarios, TeclasPermissoesEJanelasDeOutrasPartes)
{
    bool resumo = false, turnos = false;
    // Only two callbacks are filled. resumoTurno returns true through the assignment, and the
    // checks at the end show that this result closes the menu.
    frmfiscal menu(*terminal, *venda,
                   {.resumoTurno = [&] { return resumo = true; }, .turnosFechados = [&] { turnos = true; }});
    menu.show();
    // "T" has no key and is only offered on a TEF terminal.
    EXPECT_FALSE(menu.botao(u'T')->isEnabled());
    QTest::keyClick(&menu, Qt::Key_T);
    // "N" silent when refused, "J" tells.
    QTest::keyClick(&menu, Qt::Key_N);
    EXPECT_FALSE(turnos);
    // The empty list also shows that the T press on the disabled button added no message.
    EXPECT_TRUE(operador.mensagens.isEmpty());
    QTest::keyClick(&menu, Qt::Key_J);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário não autorizado a realizar a operação !"));
    // A window not built yet says so; the inventory needs typed items first.
    QTest::keyClick(&menu, Qt::Key_G);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Operação ainda não disponível neste terminal."));
    QTest::keyClick(&menu, Qt::Key_1);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não foi selecionado produto para fechar o inventário !"));
    // Once a line exists, P gives a different refusal from the empty-sale message for 1.
    linha(2, 1, 10);
    QTest::keyClick(&menu, Qt::Key_P);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não é possível realizar esta operação !"));
    // The shift summary closing the shift closes the menu and reports it.
    senhaDoGerente();
    QTest::keyClick(&menu, Qt::Key_J);
    EXPECT_TRUE(resumo);
    EXPECT_TRUE(menu.turnoEncerrado());
    EXPECT_FALSE(menu.isVisible());
}

ORVEX_NOS_DOIS_MOTORES(Utilitarios);

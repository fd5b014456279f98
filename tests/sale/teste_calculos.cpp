// The figures of the discount and surcharge dialogs, without a window.
#include "support/interacao_roteirizada.h"

#include "sale/descontos.h"
#include "sale/taxa_encargos.h"

#include <gtest/gtest.h>

using namespace orvex;
using namespace orvex::teste;

TEST(CalculoDescontos, CadaCampoDecideOsOutrosDois)
{
    enum class Campo { Nenhum, Percentual, Valor, Liquido };
    struct Caso {
        const char *nome;
        double bruto, percentual, valor; // as the completion window gives them
        Campo campo;                     // the field left, with the figure typed in it
        double digitado;
        Descontos esperado;
    };
    const Caso casos[] = {
        {"abertura: líquido = bruto − desconto", 200, 5, 10, Campo::Nenhum, 0, {5, 10, 190}},
        {"10% de 200", 200, 0, 0, Campo::Percentual, 10, {10, 20, 180}},
        {"0% zera o desconto", 200, 7.5, 15, Campo::Percentual, 0, {0, 0, 200}},
        {"desconto em centavos ABNT", 99.99, 0, 0, Campo::Percentual, 12.5, {12.5, 12.5, 87.49}},
        {"percentual arredondado antes do cálculo", 100, 0, 0, Campo::Percentual, 12.345, {12.34, 12.34, 87.66}},
        {"valor de 200", 200, 0, 0, Campo::Valor, 25, {12.5, 25, 175}},
        {"percentual do valor em duas casas", 30, 0, 0, Campo::Valor, 10, {33.33, 10, 20}},
        {"valor sem bruto: percentual 0", 0, 0, 0, Campo::Valor, 5, {0, 5, -5}},
        {"líquido abaixo do bruto", 200, 0, 0, Campo::Liquido, 150, {25, 50, 150}},
        {"líquido acima do bruto: acréscimo", 200, 10, 20, Campo::Liquido, 250, {-25, -50, 250}},
        {"líquido sem bruto: percentual 0", 0, 0, 0, Campo::Liquido, 10, {0, -10, 10}},
    };
    for (const Caso &c : casos) {
        CalculoDescontos calculo(c.bruto, c.percentual, c.valor);
        switch (c.campo) {
        case Campo::Nenhum:
            break;
        case Campo::Percentual:
            calculo.saiPercentual(c.digitado);
            break;
        case Campo::Valor:
            calculo.saiValor(c.digitado);
            break;
        case Campo::Liquido:
            calculo.saiLiquido(c.digitado);
            break;
        }
        const Descontos &d = calculo.descontos();
        EXPECT_DOUBLE_EQ(d.percentual, c.esperado.percentual) << c.nome;
        EXPECT_DOUBLE_EQ(d.valor, c.esperado.valor) << c.nome;
        EXPECT_DOUBLE_EQ(d.liquido, c.esperado.liquido) << c.nome;
        EXPECT_DOUBLE_EQ(calculo.bruto(), c.bruto) << c.nome;
    }
}

namespace {

enum class CampoTaxa { Nenhum, Valor, Taxa, Encargos, Total };

void sai(CalculoTaxa &calculo, CampoTaxa campo, double digitado)
{
    switch (campo) {
    case CampoTaxa::Nenhum:
        break;
    case CampoTaxa::Valor:
        calculo.saiValor(digitado);
        break;
    case CampoTaxa::Taxa:
        calculo.saiTaxa(digitado);
        break;
    case CampoTaxa::Encargos:
        calculo.saiEncargos(digitado);
        break;
    case CampoTaxa::Total:
        calculo.saiTotal(digitado);
        break;
    }
}

} // namespace

TEST(CalculoTaxa, CadaCampoDecideOsOutrosEOTotalSomaValorEEncargos)
{
    struct Caso {
        const char *nome;
        double valor, taxa; // the payment's amount and the method's rate
        CampoTaxa campo;
        double digitado;
        double valorEsperado, taxaEsperada, encargos, total;
    };
    const Caso casos[] = {
        {"abertura com valor", 100, 2.5, CampoTaxa::Nenhum, 0, 100, 2.5, 2.5, 102.5},
        {"abertura sem valor: tudo zero", 0, 3, CampoTaxa::Nenhum, 0, 0, 0, 0, 0},
        {"taxa", 100, 2.5, CampoTaxa::Taxa, 4, 100, 4, 4, 104},
        {"encargos em centavos", 33.33, 0, CampoTaxa::Taxa, 3, 33.33, 3, 1, 34.33},
        {"encargos decidem a taxa", 150, 2.5, CampoTaxa::Encargos, 7.5, 150, 5, 7.5, 157.5},
        {"encargos sem valor: volta a taxa da forma", 0, 3, CampoTaxa::Encargos, 5, 0, 3, 0, 0},
        {"total decide encargos e taxa", 100, 2.5, CampoTaxa::Total, 110, 100, 10, 10, 110},
        {"total zero: os encargos ficam", 100, 2.5, CampoTaxa::Total, 0, 100, 2.5, 2.5, 102.5},
        {"total abaixo do valor", 100, 2.5, CampoTaxa::Total, 90, 100, -10, -10, 90},
        {"valor: só o total acompanha", 100, 2.5, CampoTaxa::Valor, 200, 200, 2.5, 2.5, 202.5},
    };
    for (const Caso &c : casos) {
        CalculoTaxa calculo(c.valor, c.taxa);
        sai(calculo, c.campo, c.digitado);
        EXPECT_DOUBLE_EQ(calculo.valor(), c.valorEsperado) << c.nome;
        EXPECT_DOUBLE_EQ(calculo.taxa(), c.taxaEsperada) << c.nome;
        EXPECT_DOUBLE_EQ(calculo.encargos(), c.encargos) << c.nome;
        EXPECT_DOUBLE_EQ(calculo.total(), c.total) << c.nome;
    }
}

TEST(CalculoTaxa, ConfirmaSoValorAcimaDeZeroENaoAcimaDoTotal)
{
    struct Caso {
        const char *nome;
        double valor, taxa;
        CampoTaxa campo;
        double digitado;
        bool aceito;
    };
    const Caso casos[] = {
        {"com encargos", 100, 2.5, CampoTaxa::Nenhum, 0, true},
        {"sem encargos: valor igual ao total", 100, 0, CampoTaxa::Nenhum, 0, true},
        {"sem valor", 0, 3, CampoTaxa::Nenhum, 0, false},
        {"valor acima do total", 100, 2.5, CampoTaxa::Total, 90, false},
    };
    for (const Caso &c : casos) {
        CalculoTaxa calculo(c.valor, c.taxa);
        sai(calculo, c.campo, c.digitado);
        InteracaoRoteirizada operador;
        EXPECT_EQ(calculo.confirma(operador), c.aceito) << c.nome;
        const QStringList aviso{QStringLiteral("O valor não é válido para efetuar o cálculo !")};
        EXPECT_EQ(operador.mensagens, c.aceito ? QStringList() : aviso) << c.nome;
        EXPECT_EQ(operador.bipes, c.aceito ? 0 : 1) << c.nome;
    }
}

TEST(CalculoTaxa, CanceladoNaoCobraEncargos)
{
    CalculoTaxa calculo(100, 2.5);
    calculo.saiTaxa(6);
    calculo.cancela();
    EXPECT_EQ(calculo.taxa(), 0.0);
    EXPECT_EQ(calculo.encargos(), 0.0);
    EXPECT_EQ(calculo.valor(), 0.0);
    EXPECT_EQ(calculo.total(), 0.0);
}

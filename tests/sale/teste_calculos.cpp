// The figures of the discount and surcharge dialogs, without a window.
#include "support/interacao_roteirizada.h"

#include "sale/descontos.h"
#include "sale/taxa_encargos.h"

#include <gtest/gtest.h>

using namespace orvex;
using namespace orvex::teste;

// Each case builds a CalculoDescontos from the gross, percent and value the completion window
// passes. It leaves at most one field with a typed figure, through a pointer to that field's exit
// method, then checks all three results. The expected Descontos lists percent, value and net in
// that order.
TEST(CalculoDescontos, CadaCampoDecideOsOutrosDois)
{
    using Saida = void (CalculoDescontos::*)(double);
    // The three exit methods share one signature, so a case can hold any of them, or nullptr to
    // check the figures as the calculation opens.
    const Saida peloPercentual = &CalculoDescontos::saiPercentual, peloValor = &CalculoDescontos::saiValor,
                peloLiquido = &CalculoDescontos::saiLiquido;
    struct Caso {
        const char *nome;
        double bruto, percentual, valor; // as the completion window gives them
        Saida campo;                     // the field left (none: as opened), with the figure typed in it
        double digitado;
        Descontos esperado;
    };
    // Worked figures: 10% of 200 is 20 off and 180 net. A value of 10 on a gross of 30 gives
    // 33.33%, kept to two places. A net of 250 on 200 gives a negative discount of 50, that is
    // −25%. With a gross of 0 the percent stays 0, so a value of 5 gives a net of −5.
    const Caso casos[] = {
        {"abertura: líquido = bruto − desconto", 200, 5, 10, nullptr, 0, {5, 10, 190}},
        {"10% de 200", 200, 0, 0, peloPercentual, 10, {10, 20, 180}},
        {"0% zera o desconto", 200, 7.5, 15, peloPercentual, 0, {0, 0, 200}},
        {"desconto em centavos ABNT", 99.99, 0, 0, peloPercentual, 12.5, {12.5, 12.5, 87.49}},
        {"percentual arredondado antes do cálculo", 100, 0, 0, peloPercentual, 12.345, {12.34, 12.34, 87.66}},
        {"valor de 200", 200, 0, 0, peloValor, 25, {12.5, 25, 175}},
        {"percentual do valor em duas casas", 30, 0, 0, peloValor, 10, {33.33, 10, 20}},
        {"valor sem bruto: percentual 0", 0, 0, 0, peloValor, 5, {0, 5, -5}},
        {"líquido abaixo do bruto", 200, 0, 0, peloLiquido, 150, {25, 50, 150}},
        {"líquido acima do bruto: acréscimo", 200, 10, 20, peloLiquido, 250, {-25, -50, 250}},
        {"líquido sem bruto: percentual 0", 0, 0, 0, peloLiquido, 10, {0, -10, 10}},
    };
    for (const Caso &c : casos) {
        CalculoDescontos calculo(c.bruto, c.percentual, c.valor);
        // Only a named field recomputes. The opening case keeps the given percent and value and
        // derives the net as 200 − 10 = 190.
        if (c.campo)
            (calculo.*c.campo)(c.digitado);
        const Descontos &d = calculo.descontos();
        EXPECT_DOUBLE_EQ(d.percentual, c.esperado.percentual) << c.nome;
        EXPECT_DOUBLE_EQ(d.valor, c.esperado.valor) << c.nome;
        EXPECT_DOUBLE_EQ(d.liquido, c.esperado.liquido) << c.nome;
        // In every case the gross stays as given, whichever field was left.
        EXPECT_DOUBLE_EQ(calculo.bruto(), c.bruto) << c.nome;
    }
}

namespace {

// The field of the surcharge dialog left, none for the dialog as opened.
using SaidaTaxa = void (CalculoTaxa::*)(double);
// Pointers to the four exit methods of the surcharge calculation, shared by the two table tests
// below.
const SaidaTaxa peloValor = &CalculoTaxa::saiValor, pelaTaxa = &CalculoTaxa::saiTaxa,
                pelosEncargos = &CalculoTaxa::saiEncargos, peloTotal = &CalculoTaxa::saiTotal;

// Builds the calculation from the payment's amount and the method's rate, applies at most one
// field exit, and returns it by value, so each case starts from a fresh calculation.
CalculoTaxa calculado(double valorDado, double taxaDada, SaidaTaxa campo, double digitado)
{
    CalculoTaxa calculo(valorDado, taxaDada);
    if (campo)
        (calculo.*campo)(digitado);
    return calculo;
}

} // namespace

// In every expected row the total is value plus charges, and the charges are the rate's share of
// the value in cents: 4% of 100 is 4, and 3% of 33.33 is 0.9999, kept as 1. Charges of 7.5 on 150
// set the rate to 5. With no value the opening zeroes even the rate. A total of 90 under a value
// of 100 makes rate and charges −10. A value changed to 200 keeps the charges at 2.5 and moves
// only the total, to 202.5.
TEST(CalculoTaxa, CadaCampoDecideOsOutrosEOTotalSomaValorEEncargos)
{
    struct Caso {
        const char *nome;
        double valor, taxa; // the payment's amount and the method's rate
        SaidaTaxa campo;
        double digitado;
        double valorEsperado, taxaEsperada, encargos, total;
    };
    const Caso casos[] = {
        {"abertura com valor", 100, 2.5, nullptr, 0, 100, 2.5, 2.5, 102.5},
        {"abertura sem valor: tudo zero", 0, 3, nullptr, 0, 0, 0, 0, 0},
        {"taxa", 100, 2.5, pelaTaxa, 4, 100, 4, 4, 104},
        {"encargos em centavos", 33.33, 0, pelaTaxa, 3, 33.33, 3, 1, 34.33},
        {"encargos decidem a taxa", 150, 2.5, pelosEncargos, 7.5, 150, 5, 7.5, 157.5},
        {"encargos sem valor: volta a taxa da forma", 0, 3, pelosEncargos, 5, 0, 3, 0, 0},
        {"total decide encargos e taxa", 100, 2.5, peloTotal, 110, 100, 10, 10, 110},
        {"total zero: os encargos ficam", 100, 2.5, peloTotal, 0, 100, 2.5, 2.5, 102.5},
        {"total abaixo do valor", 100, 2.5, peloTotal, 90, 100, -10, -10, 90},
        {"valor: só o total acompanha", 100, 2.5, peloValor, 200, 200, 2.5, 2.5, 202.5},
    };
    for (const Caso &c : casos) {
        const CalculoTaxa calculo = calculado(c.valor, c.taxa, c.campo, c.digitado);
        EXPECT_DOUBLE_EQ(calculo.valor(), c.valorEsperado) << c.nome;
        EXPECT_DOUBLE_EQ(calculo.taxa(), c.taxaEsperada) << c.nome;
        EXPECT_DOUBLE_EQ(calculo.encargos(), c.encargos) << c.nome;
        EXPECT_DOUBLE_EQ(calculo.total(), c.total) << c.nome;
    }
}

// confirma accepts only a value above zero and not above the total. Each refusal gives exactly one
// message and one beep through the scripted operator; an acceptance gives neither.
TEST(CalculoTaxa, ConfirmaSoValorAcimaDeZeroENaoAcimaDoTotal)
{
    struct Caso {
        const char *nome;
        double valor, taxa;
        SaidaTaxa campo;
        double digitado;
        bool aceito;
    };
    const Caso casos[] = {
        {"com encargos", 100, 2.5, nullptr, 0, true},
        {"sem encargos: valor igual ao total", 100, 0, nullptr, 0, true},
        {"sem valor", 0, 3, nullptr, 0, false},
        {"valor acima do total", 100, 2.5, peloTotal, 90, false},
    };
    for (const Caso &c : casos) {
        const CalculoTaxa calculo = calculado(c.valor, c.taxa, c.campo, c.digitado);
        // A fresh scripted operator per case keeps its message list and beep count to that case
        // alone.
        InteracaoRoteirizada operador;
        EXPECT_EQ(calculo.confirma(operador), c.aceito) << c.nome;
        const QStringList aviso{QStringLiteral("O valor não é válido para efetuar o cálculo !")};
        EXPECT_EQ(operador.mensagens, c.aceito ? QStringList() : aviso) << c.nome;
        EXPECT_EQ(operador.bipes, c.aceito ? 0 : 1) << c.nome;
    }
}

// Cancelling after a rate of 6 was typed leaves nothing to charge: value, rate, charges and total
// all read zero.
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

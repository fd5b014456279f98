// The past-sales browser's queries and operations on a stored sale.
#include "receitas_teste.h"

#include "sale/receitas.h"

using namespace orvex;
using namespace orvex::teste;

class ReceitasRealizadasNoBanco : public ReceitasNoBanco
{
protected:
    // A cash sale of `qtde` cables, closed in the shift the fixture has open.
    qlonglong vendaDeCabos(double qtde)
    {
        // Each sale is one line of product 2 at 10 each, paid in cash for exactly qtde × 10, then
        // closed; fecha returns the sale's number.
        linha(2, qtde, 10);
        pagamento("DINHEIRO", EventoPagamento::Caixa, qtde * 10);
        return fecha(qtde * 10);
    }
    // Runs one search on a fresh ReceitasRealizadas and keeps only each row's number, in the order
    // returned; a failed search fails the test and gives an empty list.
    QList<qlonglong> numeros(FiltroReceitas filtro)
    {
        ReceitasRealizadas receitas(*terminal, turno);
        QList<qlonglong> r;
        const auto lista = receitas.busca(filtro);
        EXPECT_TRUE(lista);
        for (const QSqlRecord &l : lista.value_or(QList<QSqlRecord>()))
            r << l.value(QStringLiteral("numero")).toLongLong();
        return r;
    }
};

TEST_P(ReceitasRealizadasNoBanco, FiltrosDoTurnoDoPeriodoEDosIdentificadores)
{
    const qlonglong primeira = vendaDeCabos(1);
    // The second sale is closed under shift 10, registered as another terminal's open shift;
    // setting the number back to 9 afterwards leaves the first sale alone in the fixture's shift.
    turno.numero = 10; // the next sale belongs to another shift
    executa(dm->banco(), QStringLiteral("INSERT INTO pdv (numero, codigo, terminal, fechou) VALUES (10, 1, 'CAIXA2', ?)"), {false});
    const qlonglong segunda = vendaDeCabos(2);
    executa(dm->banco(), QStringLiteral("INSERT INTO cupom9 (numero, id1) VALUES (?, 'PLACA ABC1234')"), {segunda});
    turno.numero = 9;

    // Only the open shift's sales, unless the terminal processes every sale.
    EXPECT_EQ(numeros({}), QList<qlonglong>{primeira});
    ajusta(QStringLiteral("UPDATE path SET OX_Processar_Receitas_Geral = ?"), {true});
    // With general processing turned on, both sales come back, newest first.
    EXPECT_EQ(numeros({}), (QList<qlonglong>{segunda, primeira}));
    // The identification begins with what was typed; an apostrophe is only a character.
    FiltroReceitas id;
    id.ids[0] = QStringLiteral("PLACA");
    EXPECT_EQ(numeros(id), QList<qlonglong>{segunda});
    // The quote and OR are matched as literal characters in the prefix, so this finds no sale at
    // all rather than every sale.
    id.ids[0] = QStringLiteral("X' OR '1'='1");
    EXPECT_TRUE(numeros(id).isEmpty());
    // Another month, the customer filter and invalid dates made the current month.
    FiltroReceitas outroMes;
    outroMes.inicio = QStringLiteral("01/11/2026");
    outroMes.fim = QStringLiteral("30/11/2026");
    // A November range finds nothing, as both sales were made in December.
    EXPECT_TRUE(numeros(outroMes).isEmpty());
    FiltroReceitas cliente;
    cliente.inicio = QStringLiteral("xx");
    cliente.cliente = QStringLiteral("7");
    // The unreadable start date does not stop the search, and the customer filter keeps only the
    // first sale.
    EXPECT_EQ(numeros(cliente), QList<qlonglong>{primeira});
    ReceitasRealizadas receitas(*terminal, turno);
    FiltroReceitas datas;
    datas.inicio = QStringLiteral("99/99/9999");
    ASSERT_TRUE(receitas.busca(datas));
    // busca writes the corrected range back into the filter it was given: a bad date becomes the
    // whole current month, 01/12/2026 to 31/12/2026.
    EXPECT_EQ(datas.inicio, QStringLiteral("01/12/2026"));
    EXPECT_EQ(datas.fim, QStringLiteral("31/12/2026"));

    // A cancelled sale says so.
    ASSERT_TRUE(estorna(primeira));
    const auto lista = receitas.busca(datas);
    // The cancelled sale is still listed; as the older one it comes second in the newest-first
    // order.
    ASSERT_TRUE(lista && lista->size() == 2);
    EXPECT_EQ(lista->at(1).value(QStringLiteral("descstatus")).toString(), QStringLiteral("Cancelada"));
    EXPECT_EQ(lista->at(0).value(QStringLiteral("descstatus")).toString(), QStringLiteral("Ativa"));
}

TEST_P(ReceitasRealizadasNoBanco, RefazerVendaComDescontoAoPrecoDeHoje)
{
    LinhaVenda l;
    l.codigo = 3;
    l.qtde = 2;
    l.valor = l.preco = 12;
    l.descontop = 12.5;
    l.desconto = 1.5;
    l.liquidou = 10.5;
    l.liquido = 21;
    l.bruto = 24;
    l.custo = 7;
    l.codigoAtendente = l.codigoVendedor = 1;
    ASSERT_TRUE(venda->gravaLinha(l));
    pagamento("DINHEIRO", EventoPagamento::Caixa, 21);
    const qlonglong numero = fecha(21);
    executa(dm->banco(), QStringLiteral("UPDATE produtos SET venda = 15, minimo = 11 WHERE codigo = 3"));
    // Closing the sale left the current sale empty, so everything read afterwards comes from
    // refazVenda.
    ASSERT_EQ(venda->quantidadeLinhas(), 0);

    ReceitasRealizadas receitas(*terminal, turno);
    // The stored line's quantity, unit value and discounts are copied as they were, while preco
    // and minimo are read again from the products table, which now holds 15 and 11.
    ASSERT_TRUE(receitas.refazVenda(numero, *venda));
    const QList<LinhaVenda> novas = venda->linhas();
    ASSERT_EQ(novas.size(), 1);
    const LinhaVenda &n = novas.first();
    EXPECT_EQ(n.codigo, 3);
    EXPECT_DOUBLE_EQ(n.qtde, 2);
    EXPECT_DOUBLE_EQ(n.valor, 12);
    EXPECT_DOUBLE_EQ(n.descontop, 12.5);
    EXPECT_DOUBLE_EQ(n.desconto, 1.5);
    EXPECT_DOUBLE_EQ(n.liquidou, 10.5);
    EXPECT_DOUBLE_EQ(n.liquido, 21);
    EXPECT_DOUBLE_EQ(n.bruto, 24);
    EXPECT_DOUBLE_EQ(n.preco, 15);
    EXPECT_DOUBLE_EQ(n.minimo, 11);
    // The seller's name is filled in on the redone line, not only the code.
    EXPECT_EQ(n.nomeVendedor, QStringLiteral("Ana"));
    // The stored sale is left as it was.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom1 WHERE numero = 42")).toInt(), 1);
}

TEST_P(ReceitasRealizadasNoBanco, VendedorEntregaEClienteDeUmaVendaGuardada)
{
    const qlonglong numero = vendaDeCabos(1);
    executa(dm->banco(), QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (5, 'Bruno')"));
    ReceitasRealizadas receitas(*terminal, turno);

    // The callback picks the new seller; the change is written to the sale and logged with the
    // sale's date, value, customer and both sellers.
    ASSERT_TRUE(receitas.trocaVendedor(numero, [] { return std::optional(Usuario{5, QStringLiteral("Bruno")}); }));
    EXPECT_EQ(valor(QStringLiteral("SELECT vendedor FROM cupom WHERE numero = 42")).toInt(), 5);
    EXPECT_TRUE(textoDoLog().contains(QStringLiteral("TROCA DE VENDEDOR EM RECEITA : VENDA REALIZADA EM 42 13/12/2026 15:20:05 "
                                                     "R$ 10,00 CLIENTE :7 MARIA ANTIGO:1 Ana PARA 5 Bruno")));

    // A line's delivery is scheduled once.
    const auto linhas = receitas.linhas(numero);
    ASSERT_TRUE(linhas && linhas->size() == 1);
    // The scheduler hands the callback a seed date and stores what it returns: the seed plus two
    // days, 15 Dec here.
    const auto quando = [](const QDateTime &semente) { return std::optional(semente.addDays(2)); };
    // The single scripted answer confirms the scheduling prompt.
    operador.respostas = {true};
    ASSERT_TRUE(receitas.programaEntrega(numero, linhas->first(), quando));
    EXPECT_EQ(valor(QStringLiteral("SELECT data_para_entregar FROM cupom11 WHERE item = 4201")).toDate(), QDate(2026, 12, 15));
    EXPECT_EQ(valor(QStringLiteral("SELECT status FROM cupom11 WHERE item = 4201")).toString(), QStringLiteral("A"));
    operador.mensagens.clear();
    // The same line cannot be scheduled twice; the second call fails with a message and writes
    // nothing.
    EXPECT_FALSE(receitas.programaEntrega(numero, linhas->first(), quando));
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("A entrega para este produto já foi programada !")});

    // The consumer's record is never edited from a sale; without the register nothing opens.
    executa(dm->banco(), QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 200)"));
    operador.mensagens.clear();
    // Editing is refused or allowed depending on the second argument, with the same user.
    EXPECT_FALSE(receitas.podeEditarCliente(1, true));
    EXPECT_TRUE(receitas.podeEditarCliente(1, false));
    EXPECT_FALSE(receitas.editaCliente(numero, 7, QStringLiteral("MARIA"), {}));
    EXPECT_EQ(operador.mensagens, (QStringList{QStringLiteral("Não é permitido alterar o cadastro do cliente consumidor !"),
                                               QStringLiteral("Operação ainda não disponível neste terminal.")}));

    // A cancelled sale keeps its seller.
    ASSERT_TRUE(estorna(numero));
    operador.mensagens.clear();
    // A cancelled sale refuses the change with a message, and the seller stays the 5 set earlier.
    EXPECT_FALSE(receitas.trocaVendedor(numero, [] { return std::optional(Usuario{1, QStringLiteral("Ana")}); }));
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("A receita foi cancelada !")});
    EXPECT_EQ(valor(QStringLiteral("SELECT vendedor FROM cupom WHERE numero = 42")).toInt(), 5);
}

ORVEX_NOS_DOIS_MOTORES(ReceitasRealizadasNoBanco);

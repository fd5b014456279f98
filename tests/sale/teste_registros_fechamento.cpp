// The records of a closing built from the sale's data alone, with no database.
#include "sale/registros_fechamento.h"

#include <gtest/gtest.h>

using namespace orvex;

namespace {

// What each record does: the table of an insert, or the statement's first words.
QStringList resumo(const QList<Registro> &registros)
{
    QStringList r;
    for (const Registro &x : registros)
        r << (x.tabela.isEmpty() ? x.sql.section(u' ', 0, 1) : x.tabela);
    return r;
}

LinhaVenda produto(int codigo, double qtde, double valor, int osnro = 0)
{
    LinhaVenda l;
    l.codigo = codigo;
    l.descricao = QStringLiteral("ITEM %1").arg(codigo);
    l.qtde = qtde;
    l.valor = l.liquidou = valor;
    l.liquido = l.bruto = qtde * valor;
    l.osnro = osnro;
    return l;
}

LinhaPagamento pagamento(const char *forma, EventoPagamento evento, double valor)
{
    LinhaPagamento p;
    p.forma = QString::fromLatin1(forma);
    p.evento = evento;
    p.valor = p.saldo = valor;
    p.venc = QDate(2027, 1, 13);
    return p;
}

DadosFechamento venda()
{
    DadosFechamento d;
    d.venda = 42;
    d.movimento = 101;
    d.cliente = 7;
    d.nomeCliente = QStringLiteral("MARIA");
    d.cabecalho.cliente = 7;
    d.cabecalho.vendedor = 1;
    d.agora = QDateTime(QDate(2026, 12, 13), QTime(15, 20, 5));
    d.onde = {9, QStringLiteral("CAIXA1"), QStringLiteral("10.0.0.5")};
    d.abriuTurno = 3;
    // A kit of two parts of 5 and one of 2, a plain product, a line of a service order.
    d.linhas = {produto(10, 2, 20), produto(2, 1, 10), produto(3, 1, 12, 77)};
    d.kits = {{10, {{5, 2.0}, {4, 1.0}}}, {2, {}}, {3, {}}};
    return d;
}

} // namespace

TEST(RegistrosDoFechamento, LinhasEstoquePagamentosETitulos)
{
    DadosFechamento d = venda();
    d.pagamentos = {pagamento("DINHEIRO", EventoPagamento::Caixa, 30), pagamento("LOJA PARCEIRA", EventoPagamento::Receber, 32)};
    d.titulos = {500};
    d.clientesDasFormas.insert(QStringLiteral("LOJA PARCEIRA"), {88, QStringLiteral("PARCEIRA LTDA")});
    // The kit's part 5 also sold on its own, after the payments' records.
    d.linhas << produto(5, 1, 0);
    d.kits.insert(5, {});
    const QList<Registro> r = registros_fechamento(d);
    EXPECT_EQ(resumo(r), (QStringList{QStringLiteral("cupom"), QStringLiteral("cupom1"), QStringLiteral("cupom1"),
                                      QStringLiteral("cupom1"), QStringLiteral("UPDATE produtos"), QStringLiteral("cupom1"),
                                      QStringLiteral("pdv1"), QStringLiteral("cupom2"), QStringLiteral("pdv1"),
                                      QStringLiteral("cr"), QStringLiteral("cupom2"),
                                      // the stock last, in one statement
                                      QStringLiteral("WITH v")}));
    EXPECT_EQ(r[1].valor("item").toLongLong(), 4201);
    // By the product that moves: the plain product, the kit's parts, the part
    // sold on its own and in the kit once with both quantities; the date last.
    EXPECT_EQ(r[11].parametros, (QVariantList{2, 1.0, 4, 2.0, 5, 5.0, d.agora.date()}));
    // The title goes to the method's customer, on behalf of the buyer, with the payment's document.
    const Registro &titulo = r[9];
    EXPECT_EQ(titulo.valor("nro").toInt(), 500);
    EXPECT_EQ(titulo.valor("codigo").toInt(), 88);
    EXPECT_EQ(titulo.valor("descricao").toString(), QStringLiteral("VENDA PARA MARIA"));
    EXPECT_EQ(titulo.valor("documento"), r[10].valor("dup"));
    EXPECT_EQ(r[8].valor("status").toInt(), int(StatusMovimento::VendaPrazo));
    EXPECT_EQ(r[6].valor("coo").toString(), QStringLiteral("000000042"));
}

TEST(RegistrosDoFechamento, ConvenioEEntregaEmCasa)
{
    // An agreement payment debits every line and credits the other payments.
    DadosFechamento d = venda();
    d.pagamentos = {pagamento("CONVENIO", EventoPagamento::Convenio, 50), pagamento("DINHEIRO", EventoPagamento::Caixa, 12)};
    QList<Registro> fichas;
    for (const Registro &x : registros_convenio(d))
        fichas << x;
    ASSERT_EQ(fichas.size(), 4);
    EXPECT_DOUBLE_EQ(fichas[0].valor("debito").toDouble(), 40);
    EXPECT_EQ(fichas[0].valor("funcion").toInt(), 3);
    EXPECT_EQ(fichas[3].valor("descricao").toString(), QStringLiteral("PAGAMENTO PARCIAL DINHEIRO"));
    EXPECT_DOUBLE_EQ(fichas[3].valor("credito").toDouble(), 12);
    EXPECT_EQ(fichas[3].valor("documento").toString(), QStringLiteral("CP-000000042"));

    // A home delivery: one movement for the whole sale, no titles, no agreement, its delivery row.
    d.cabecalho.teleEntrega = true;
    d.cabecalho.frete = 5;
    d.totais.total = 62;
    d.pagamentos << pagamento("CREDIARIO", EventoPagamento::Receber, 10);
    EXPECT_TRUE(registros_convenio(d).isEmpty());
    const QList<Registro> pagamentos = registros_pagamentos(d);
    EXPECT_EQ(resumo(pagamentos), (QStringList{QStringLiteral("pdv1"), QStringLiteral("cupom2"), QStringLiteral("cupom2"),
                                               QStringLiteral("cupom2"), QStringLiteral("UPDATE cupom")}));
    EXPECT_EQ(pagamentos[0].valor("forma").toString(), QStringLiteral("TELE"));
    EXPECT_DOUBLE_EQ(pagamentos[0].valor("entrada").toDouble(), 62);
    const QList<Registro> entrega = registros_entrega(d);
    ASSERT_EQ(entrega.size(), 1);
    EXPECT_EQ(entrega[0].valor("id").toString(), barra_venda(42));
}

// Closing a sale: every record in one transaction, the document numbers, a
// sale never closed twice, and a voucher settled elsewhere failing cleanly.
#include "support/venda_teste.h"

#include "admin/loja.h"
#include "data/dm.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/impressao.h"
#include "print/spooler.h"
#include "sale/comprovantes_venda.h"
#include "sale/documentos_venda.h"
#include "sale/fechamento.h"
#include "sale/frmdadosvenda.h"
#include "sale/linhas_venda.h"
#include "sale/valores_venda.h"
#include "sale/venda_em_curso.h"

#include <QDir>
#include <QSqlField>
#include <QTemporaryDir>

using namespace orvex;
using namespace orvex::teste;

TEST(NumerosDaVenda, DocumentosEChavesDeLinha)
{
    EXPECT_EQ(dup_pagamento(42, 1), QStringLiteral("5140000042015"));
    EXPECT_EQ(numero_vale_troco(42), QStringLiteral("5340000000422"));
    EXPECT_EQ(barra_venda(42), QStringLiteral("5200000000429"));
    EXPECT_EQ(item_linha(42, 3), 4203);
    EXPECT_EQ(item_linha(1234567890, 12), 3456789012);
    EXPECT_EQ(item_entrega(42, 3), 42003);
    EXPECT_EQ(script_venda(QStringLiteral("/caixa"), 123).arquivo(), QStringLiteral("/caixa/temp/cupom_000000123.txt"));
}

// Fixture run for each engine. The shop's counters make the next sale 42, its movement 101 and the
// new titles 8 and 9. Customer 7 MARIA and seller 1 are set on the header in progress, and the
// shift is numbered 9.
class FechamentoNoBanco : public VendaPorMotor
{
protected:
    void SetUp() override
    {
        VendaPorMotor::SetUp();
        // When the base setup skipped or failed there is no database to fill.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A fixed clock pins the dates and times printed on the receipts and tickets below.
        relogio.ajusta(QDateTime(QDate(2026, 12, 13), QTime(15, 20, 5)));
        ajusta(QStringLiteral("UPDATE path SET OX_formatroco = 'DINHEIRO'"));
        const Banco &b = dm->banco();
        // The counters the closing advances: CUPOM_Numero_sequencial 41 becomes sale 42, movimento
        // 100 becomes 101, and CR_Numero_sequencial 7 numbers the new titles from 8.
        executa(b, QStringLiteral("INSERT INTO sistema (codigo, filial, ccvenda, mora, multa, tolerancia, movimento, "
                                  "CUPOM_Numero_sequencial, CR_Numero_sequencial) VALUES (1, 2, 5, 1, 2, 3, 100, 41, 7)"));
        executa(b, QStringLiteral("INSERT INTO formas (codigo, descricao, evento) VALUES (1, 'DINHEIRO', 0), "
                                  "(2, 'CREDIARIO', 1), (3, 'VALE', 5)"));
        executa(b, QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (1, 'CONSUMIDOR'), (7, 'MARIA')"));
        executa(b, QStringLiteral("INSERT INTO produtos (codigo, descricao, venda, qtde) VALUES "
                                  "(2, 'CABO', 10, 30), (3, 'MOUSE', 12, 50)"));
        sessao->atendente = 1;
        rele();
        turno.numero = 9;
        turno.quemabriu = 1;
        // Three separate header changes, one field each.
        altera([&](CabecalhoVenda &c) { c.cliente = 7; });
        altera([&](CabecalhoVenda &c) { c.nomeCliente = QStringLiteral("MARIA"); });
        altera([&](CabecalhoVenda &c) { c.vendedor = 1; });
    }
    // A product line with an optional serial number and its own seller. Only a seller other than
    // the header's gets a cupom15 row.
    void linha(int codigo, double qtde, double valor, const QString &serie = {}, int vendedor = 1)
    {
        LinhaVenda l;
        l.codigo = codigo;
        l.qtde = qtde;
        l.valor = l.liquidou = l.preco = valor;
        l.liquido = l.bruto = valor * qtde;
        l.serie = serie;
        l.codigoAtendente = 1;
        l.codigoVendedor = vendedor;
        ASSERT_TRUE(venda->gravaLinha(l));
    }
    // Due today unless a date is given. numero carries a voucher's document for the payment to
    // use.
    void pagamento(const char *forma, EventoPagamento evento, double v, QDate venc = {}, const QString &numero = {})
    {
        LinhaPagamento p;
        p.forma = QString::fromLatin1(forma);
        p.evento = evento;
        p.valor = p.saldo = v;
        p.pgto = evento != EventoPagamento::Receber;
        p.venc = venc.isValid() ? venc : relogio.hoje();
        p.numero = numero;
        ASSERT_TRUE(venda->gravaPagamento(p));
    }
    // A new batch closing per call, over the sale in progress and the fixture's shift.
    FechamentoEmLote fechamento()
    {
        return FechamentoEmLote(*terminal, {.venda = *venda, .turno = turno});
    }

    Turno turno;
};

TEST_P(FechamentoNoBanco, VendaComDinheiroParcelasEValeDeTroco)
{
    linha(2, 2, 10);
    linha(3, 1, 12, QStringLiteral("SN1"), 2);
    pagamento("DINHEIRO", EventoPagamento::Caixa, 25);
    pagamento("CREDIARIO", EventoPagamento::Receber, 6, QDate(2027, 1, 13));
    pagamento("CREDIARIO", EventoPagamento::Receber, 6, QDate(2027, 2, 13));
    TotaisFim t;
    t.bruto = t.liquido = t.total = 32;
    t.pagamentos = 37;
    t.vale = 5; // the change becomes a store voucher

    auto f = fechamento();
    const auto fechada = f.fecha({}, t);
    ASSERT_TRUE(fechada) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(*fechada, 42);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT total FROM cupom WHERE numero = 42")).toDouble(), 32);
    // Movimento 101 is one past the sistema's 100; shift 9 and branch 2 come from the fixture.
    EXPECT_EQ(valor(QStringLiteral("SELECT movimento FROM cupom WHERE numero = 42")).toInt(), 101);
    EXPECT_EQ(valor(QStringLiteral("SELECT Turno_Numero FROM cupom WHERE numero = 42")).toInt(), 9);
    EXPECT_EQ(valor(QStringLiteral("SELECT filial_geradora_da_receita FROM cupom WHERE numero = 42")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom1 WHERE numero = 42")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT codigo FROM cupom1 WHERE item = 4202")).toInt(), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT serie FROM cupom13 WHERE item = 4202")).toString(), QStringLiteral("SN1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT codigo_vendedor FROM cupom15 WHERE item = 4202")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom15")).toInt(), 1);
    // Payments, titles with the payment's document, cash movements, stock.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom2 WHERE numero = 42")).toInt(), 3);
    // Two receivables, numbered 8 and 9 from the counter 7. Number 9 carries the third payment's
    // document and its due date.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cr WHERE cupom = 42")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT nro FROM cr WHERE documento = '%1'").arg(dup_pagamento(42, 3))).toInt(), 9);
    EXPECT_EQ(valor(QStringLiteral("SELECT vencimento FROM cr WHERE nro = 9")).toDate(), QDate(2027, 2, 13));
    // Status 30 marks the two instalments. Status 1 marks the sale itself, with its number padded
    // to nine digits as coo.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM pdv1 WHERE cupom = 42 AND status = 30")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT coo FROM pdv1 WHERE cupom = 42 AND status = 1")).toString(),
              QStringLiteral("000000042"));
    // Stock leaves by quantity: 30 − 2 = 28 and 50 − 1 = 49.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 2")).toDouble(), 28);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 3")).toDouble(), 49);
    // The change voucher: its record, its payable and its cash movement.
    EXPECT_EQ(valor(QStringLiteral("SELECT documento FROM cupom6 WHERE numero = 42")).toString(), numero_vale_troco(42));
    // The voucher becomes a cp payable of tipo 3 and a cash entry of 5 with status 4.
    EXPECT_EQ(valor(QStringLiteral("SELECT tipo FROM cp WHERE documento = '%1'").arg(numero_vale_troco(42))).toInt(), 3);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT entrada FROM pdv1 WHERE status = 4")).toDouble(), 5);
    // No identification, no delivery: none of their records.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom9")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom10")).toInt(), 0);
    // The batch stays for reference.
    EXPECT_TRUE(QFile::exists(QDir(pasta.path()).filePath(QStringLiteral("temp/cupom_000000042.txt"))));

    // Closing again the same sale (the terminal stopped before emptying its
    // tables) records nothing more.
    EXPECT_EQ(f.fecha({}, t), 42);
    // The header still holds its closing mark, so the repeated closing returns 42 again and stores
    // no second sale and no second stock movement.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom")).toInt(), 1);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 2")).toDouble(), 28);
    // Its booklet and voucher, with their documents as bar codes the printer draws.
    const auto gravada = le_venda(dm->banco(), 42);
    // Read back from the shop's tables, as every printout below is.
    ASSERT_TRUE(gravada);
    ModeloImpressora modelo;
    // The expected stub puts the model's bar-code prefix before the first 12 characters of the
    // document and a NUL after them.
    modelo.barras = QStringLiteral("\x1dk\x02");
    OpcoesComprovante opcoes;
    opcoes.terminal = QStringLiteral("CAIXA1");
    const QStringList carne = carne_pagamento(*gravada, modelo, opcoes);
    const QString dup = dup_pagamento(42, 3);
    // The five-line stub of instalment 3 is found by its heading; −1 would mean it is missing.
    const int parcela = int(carne.indexOf(QStringLiteral("Parcela Nr. 003")));
    ASSERT_GE(parcela, 0) << carne.join(u'\n').toStdString();
    EXPECT_EQ(carne.mid(parcela, 5),
              (QStringList{QStringLiteral("Parcela Nr. 003"), QStringLiteral("Documento..: ") + dup.left(12),
                           QStringLiteral("Vencimento.: 13/02/2027"), QStringLiteral("Valor R$...:           6,00"),
                           QStringLiteral("\x1dk\x02") + dup.left(12) + QChar(0)}));
    // Instalment 2 appears once, so each receivable has a single stub.
    EXPECT_EQ(carne.count(QStringLiteral("Parcela Nr. 002")), 1);
    EXPECT_EQ(carne.filter(QStringLiteral("Parcela Nr.")).size(), 2); // cash has no stub
    const QStringList vale = vale_compras(*gravada, modelo, opcoes);
    EXPECT_TRUE(vale.contains(QStringLiteral("Vale Nro.:") + numero_vale_troco(42)));
    EXPECT_TRUE(vale.contains(QStringLiteral("Valor R$.:          5,00")));
    // The pick-up ticket comes in two parts: terminal, padded number and time in the first, the
    // customer in the second.
    const auto [primeiro, segundo] = ticket_retirada(*gravada, modelo, opcoes);
    EXPECT_EQ(primeiro, (QStringList{QStringLiteral("   TIKET RETIRADA   "), QString(),
                                     QStringLiteral("Terminal...:CAIXA1"), QStringLiteral("Nro........: 042"),
                                     QStringLiteral("Emitido em.: 13/12/2026        Hora.:15:20:05")}));
    EXPECT_TRUE(segundo.contains(QStringLiteral("Cliente....: 7 MARIA")));

    // Emptying the work tables fails: nothing changes, the mark still names the recorded sale.
    const QString marca = cabecalho().fechamento;
    // After closing, the mark is kept both on the header in memory and on the stored header.
    ASSERT_FALSE(marca.isEmpty());
    // Renaming venda2 in the local database makes emptying the work tables fail. concluiGravada
    // then returns nothing, and every mark and line stays as it was.
    executa(dm->local(), QStringLiteral("ALTER TABLE venda2 RENAME TO venda2_fora"));
    EXPECT_FALSE(venda->concluiGravada());
    EXPECT_EQ(cabecalho().fechamento, marca);
    EXPECT_EQ(cabecalhoGravado().fechamento, marca);
    EXPECT_EQ(venda->linhas().size(), 2);
    executa(dm->local(), QStringLiteral("ALTER TABLE venda2_fora RENAME TO venda2"));

    // With the table back, the same call returns 42 and only then clears the lines, the mark and
    // the customer.
    EXPECT_EQ(venda->concluiGravada(), 42);
    EXPECT_TRUE(venda->linhas().isEmpty());
    EXPECT_TRUE(cabecalhoGravado().fechamento.isEmpty());
    EXPECT_EQ(cabecalho().cliente, 0);
    EXPECT_TRUE(cabecalho().fechamento.isEmpty());
}

// A shop whose consumer is not code 1: a sale without a customer is the consumer's.
TEST_P(FechamentoNoBanco, VendaSemClienteEhDoConsumidorDoTerminal)
{
    // Code 1 is removed and code 5 added; after the reload the terminal's consumer is 5.
    executa(dm->banco(), QStringLiteral("DELETE FROM cliente WHERE codigo = 1"));
    executa(dm->banco(), QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (5, 'CONSUMIDOR FINAL')"));
    rele();
    ASSERT_EQ(terminal->consumidor().codigo, 5);
    // Customer 0 with no name leaves the sale without a customer, so the closing stores the
    // terminal's consumer code and name.
    altera([](CabecalhoVenda &c) {
        c.cliente = 0;
        c.nomeCliente.clear();
    });
    linha(2, 1, 10);
    pagamento("DINHEIRO", EventoPagamento::Caixa, 10);
    TotaisFim t;
    t.bruto = t.liquido = t.total = t.pagamentos = 10;
    ASSERT_TRUE(fechamento().fecha({}, t)) << operador.mensagens.join(u'|').toStdString();
    // The stored code is 5, not the 1 the other tests use.
    EXPECT_EQ(valor(QStringLiteral("SELECT codigo FROM cupom WHERE numero = 42")).toInt(), 5);
    EXPECT_EQ(valor(QStringLiteral("SELECT nome_cliente FROM cupom WHERE numero = 42")).toString(),
              QStringLiteral("CONSUMIDOR FINAL"));
}

// A kit sold on the agreement account, partly paid in cash: its parts leave
// stock, the customer's account takes the line as a debit and the cash as a
// credit.
TEST_P(FechamentoNoBanco, KitNoConvenioComPagamentoParcial)
{
    executa(dm->banco(), QStringLiteral("INSERT INTO formas (codigo, descricao, evento) VALUES (4, 'CONVENIO', 7)"));
    executa(dm->banco(), QStringLiteral("INSERT INTO produtos (codigo, descricao, venda, qtde) VALUES "
                                        "(10, 'KIT FERRAMENTAS', 50, 0), (11, 'ALICATE', 20, 10), (12, 'CHAVE', 5, 20)"));
    // Kit 10 holds one of product 11 and three of product 12. Two kits take 2 and 6: 10 → 8 and 20
    // → 14, while the kit stays at 0.
    executa(dm->banco(), QStringLiteral("INSERT INTO prod1 (produto, codigo, qtde) VALUES (10, 11, 1), (10, 12, 3)"));
    linha(10, 2, 50);
    pagamento("CONVENIO", EventoPagamento::Convenio, 70);
    pagamento("DINHEIRO", EventoPagamento::Caixa, 30);
    TotaisFim t;
    t.bruto = t.liquido = t.total = t.pagamentos = 100;
    ASSERT_TRUE(fechamento().fecha({}, t)) << operador.mensagens.join(u'|').toStdString();

    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 11")).toDouble(), 8);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 12")).toDouble(), 14);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 10")).toDouble(), 0);
    // The customer's account rows for the sale carry documento CP-000000042. tipo_lancamento 0 is
    // the debit of the whole 100, and 4 is the cash credit of 30.
    const QString ficha = QStringLiteral("SELECT %1 FROM ficha WHERE codigo = 7 AND documento = 'CP-000000042' "
                                         "AND tipo_lancamento = %2");
    EXPECT_EQ(valor(ficha.arg(QStringLiteral("count(*)")).arg(0)).toInt(), 1);
    EXPECT_DOUBLE_EQ(valor(ficha.arg(QStringLiteral("debito_liquido")).arg(0)).toDouble(), 100);
    EXPECT_EQ(valor(ficha.arg(QStringLiteral("count(*)")).arg(4)).toInt(), 1);
    EXPECT_DOUBLE_EQ(valor(ficha.arg(QStringLiteral("credito_liquido")).arg(4)).toDouble(), 30);
    EXPECT_EQ(valor(ficha.arg(QStringLiteral("descricao")).arg(4)).toString(), QStringLiteral("PAGAMENTO PARCIAL DINHEIRO"));
}

// The stock moves in one statement: a product on two lines and inside a kit
// leaves once by the sum, stock never set counts from zero; the lines go in
// by one statement each table, a quote in a text among them.
TEST_P(FechamentoNoBanco, MesmoProdutoEmVariasLinhasEKit)
{
    // Product 4 is inserted without qtde, so its stock starts unset.
    executa(dm->banco(), QStringLiteral("INSERT INTO produtos (codigo, descricao, venda, qtde) VALUES (10, 'KIT', 30, 0)"));
    executa(dm->banco(), QStringLiteral("INSERT INTO produtos (codigo, descricao, venda) VALUES (4, 'SEM ESTOQUE', 1)"));
    // Kit 10 holds two of product 2 and one of product 4.
    executa(dm->banco(), QStringLiteral("INSERT INTO prod1 (produto, codigo, qtde) VALUES (10, 2, 2), (10, 4, 1)"));
    linha(2, 1, 10);
    linha(10, 3, 30);
    linha(3, 1, 12);
    // A second line of product 2, with a quote and an accent in its alternative description.
    LinhaVenda aspas;
    aspas.codigo = 2;
    aspas.qtde = 1.5;
    aspas.valor = aspas.liquidou = aspas.preco = 10;
    aspas.liquido = aspas.bruto = 15;
    aspas.descricaoAlternativa = QStringLiteral("CABO D'ÁGUA");
    ASSERT_TRUE(venda->gravaLinha(aspas));
    pagamento("DINHEIRO", EventoPagamento::Caixa, 117);
    TotaisFim t;
    t.bruto = t.liquido = t.total = t.pagamentos = 117;
    ASSERT_TRUE(fechamento().fecha({}, t)) << operador.mensagens.join(u'|').toStdString();

    // Four lines stored, the two lines of product 2 kept apart.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom1 WHERE numero = 42")).toInt(), 4);
    // Stored as the shop's texts are: the quote and the accent folded away.
    EXPECT_EQ(valor(QStringLiteral("SELECT descricao_alternativa FROM cupom13 WHERE item = 4204")).toString(),
              QStringLiteral("CABO D AGUA"));
    // 30 - 1 - 3 × 2 - 1,5
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 2")).toDouble(), 21.5);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 3")).toDouble(), 49);
    // Unset stock counts from zero: 0 − 3 × 1 = −3.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 4")).toDouble(), -3);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 10")).toDouble(), 0);
    // The last-sale date moves on product 4, which left stock through the kit, but not on kit 10
    // itself.
    EXPECT_EQ(valor(QStringLiteral("SELECT data_ultima_venda FROM produtos WHERE codigo = 4")).toDate(), QDate(2026, 12, 13));
    EXPECT_TRUE(valor(QStringLiteral("SELECT data_ultima_venda FROM produtos WHERE codigo = 10")).isNull());
}

// A service-order closing with a discount of 2 on 20. It is paid 8 in cash + 6 receivable + 2 + 2
// on typed cards = 18.
TEST_P(FechamentoNoBanco, OrdemDeServicoEPagamentoDigitado)
{
    linha(2, 2, 10);
    pagamento("DINHEIRO", EventoPagamento::Caixa, 8);
    pagamento("CREDIARIO", EventoPagamento::Receber, 6, QDate(2027, 1, 13));
    // Cards typed by hand: no NSU, yet the brand the operator chose is kept,
    // VISA (brand 0) too.
    LinhaPagamento cartao;
    cartao.forma = QStringLiteral("CARTAO");
    cartao.evento = EventoPagamento::Digitavel;
    cartao.valor = cartao.saldo = 2;
    cartao.pgto = true;
    cartao.venc = relogio.hoje();
    // Brand 2 on one typed card. The second payment reuses the same record with VISA and brand 0.
    cartao.bandeiraCartao = 2;
    ASSERT_TRUE(venda->gravaPagamento(cartao));
    cartao.forma = QStringLiteral("VISA");
    cartao.bandeiraCartao = 0;
    ASSERT_TRUE(venda->gravaPagamento(cartao));
    TotaisFim t;
    t.bruto = 20;
    t.descontoProdutos = 2;
    t.liquido = t.total = t.pagamentos = 18;
    // FechamentoOS is the mode under which cash and receivable movements get status 10.
    PedidoFechamento pedido;
    pedido.tipoOperacao = ModoOperacao::FechamentoOS;
    ASSERT_TRUE(fechamento().fecha(pedido, t)) << operador.mensagens.join(u'|').toStdString();

    // A service order's cash and receivable close it (10); the card moves with no status (0).
    const auto status = [this](const char *forma) {
        return valor(QStringLiteral("SELECT status FROM pdv1 WHERE cupom = 42 AND forma = '%1'").arg(QLatin1String(forma)))
            .toInt();
    };
    EXPECT_EQ(status("DINHEIRO"), 10);
    EXPECT_EQ(status("CREDIARIO"), 10);
    EXPECT_EQ(status("CARTAO"), 0);
    // tBand keeps the chosen brand even without an NSU.
    EXPECT_EQ(valor(QStringLiteral("SELECT tBand FROM cupom2 WHERE forma = 'CARTAO'")).toInt(), 2);
    const QVariant visa = valor(QStringLiteral("SELECT tBand FROM cupom2 WHERE forma = 'VISA'"));
    // Null is checked first, because toInt() of NULL would also read 0.
    EXPECT_FALSE(visa.isNull());
    EXPECT_EQ(visa.toInt(), 0);
    // A cash payment stores no brand at all.
    EXPECT_TRUE(valor(QStringLiteral("SELECT tBand FROM cupom2 WHERE forma = 'DINHEIRO'")).isNull());
    // The header keeps the products at the gross 20 and the discount of 2 apart.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT produtos FROM cupom WHERE numero = 42")).toDouble(), 20);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT desconto FROM cupom WHERE numero = 42")).toDouble(), 2);
}

// A sale of 10 plus title 70 at 43 (40, interest 2, fine 1) = 53, delivered home with a freight of
// 5.
TEST_P(FechamentoNoBanco, TeleEntregaComTituloPagoNaVenda)
{
    // A receivable title of the customer's paid in the sale, with its interest and fine.
    executa(dm->banco(), QStringLiteral("INSERT INTO cr (nro, documento, codigo, valor, baixado) VALUES (70, 'T70', 7, 40, NULL)"));
    linha(2, 1, 10);
    LinhaVenda titulo;
    titulo.tipo = TipoLinha::TituloReceber;
    titulo.codigo = 70;
    titulo.qtde = 1;
    titulo.valor = titulo.liquidou = titulo.liquido = titulo.bruto = 43;
    titulo.vlJuro = 2;
    titulo.vlMulta = 1;
    ASSERT_TRUE(venda->gravaLinha(titulo));
    pagamento("DINHEIRO", EventoPagamento::Caixa, 10);
    pagamento("CREDIARIO", EventoPagamento::Receber, 43, QDate(2027, 1, 13));
    altera([&](CabecalhoVenda &c) { c.teleEntrega = true; });
    altera([&](CabecalhoVenda &c) { c.frete = 5; });
    TotaisFim t;
    t.bruto = t.liquido = t.total = t.pagamentos = 53;
    ASSERT_TRUE(fechamento().fecha({}, t)) << operador.mensagens.join(u'|').toStdString();

    // The title is settled with what was paid, and linked to the sale.
    EXPECT_TRUE(valor(QStringLiteral("SELECT baixado FROM cr WHERE nro = 70")).toBool());
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT vlpgto FROM cr WHERE nro = 70")).toDouble(), 43);
    // juro keeps the interest paid, and cupom16 links the title to sale 42.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT juro FROM cr WHERE nro = 70")).toDouble(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT cr_nro FROM cupom16 WHERE numero = 42")).toInt(), 70);
    // Home delivery: one movement for the whole total, no new receivable, the delivery and its freight.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM pdv1 WHERE cupom = 42")).toInt(), 1);
    // A delivery sale puts the whole 53 into one movement with status 35. It creates no
    // receivable, even though a CREDIARIO payment of 43 was entered.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT entrada FROM pdv1 WHERE cupom = 42 AND status = 35")).toDouble(), 53);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cr WHERE cupom = 42")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT id FROM cupom12 WHERE numero = 42")).toString(), barra_venda(42));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT vl_frete FROM cupom WHERE numero = 42")).toDouble(), 5);
    // The payments are still the sale's record.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom2 WHERE numero = 42")).toInt(), 2);

    // Paid elsewhere meanwhile: the next sale paying the same title records nothing.
    ASSERT_TRUE(venda->encerra());
    ASSERT_TRUE(venda->gravaLinha(titulo));
    pagamento("DINHEIRO", EventoPagamento::Caixa, 43);
    t.bruto = t.liquido = t.total = t.pagamentos = 43;
    EXPECT_FALSE(fechamento().fecha({}, t));
    // Only sale 42 is stored.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom")).toInt(), 1);
}

// Voucher V1 is already settled when the sale pays with it, so the closing fails as a whole.
TEST_P(FechamentoNoBanco, ValeJaUsadoEmOutroTerminalNaoGravaNada)
{
    executa(dm->banco(), QStringLiteral("INSERT INTO cp (nro, documento, codigo, valor, tipo, baixado) VALUES "
                                        "(1, 'V1', 7, 10, 3, ?)"),
            {true});
    linha(2, 1, 10);
    pagamento("VALE", EventoPagamento::Vale, 10, {}, QStringLiteral("V1"));
    TotaisFim t;
    t.bruto = t.liquido = t.total = t.pagamentos = 10;
    EXPECT_FALSE(fechamento().fecha({}, t));
    // The operator is told the sale was not recorded. No sale, movement or stock change exists,
    // and the sale in progress keeps its line and payment.
    EXPECT_EQ(operador.mensagens.value(0), QStringLiteral("A venda não foi gravada !"));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom")).toInt(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM pdv1")).toInt(), 0);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 2")).toDouble(), 30);
    EXPECT_EQ(venda->linhas().size(), 1);
    EXPECT_EQ(venda->pagamentos().size(), 1);
    // The batch is kept for diagnosis; a retry takes a new number.
    const QStringList guardados = QDir(pasta.filePath(QStringLiteral("temp")))
                                      .entryList({QStringLiteral("cupom_000000042.txt.falhou-*")}, QDir::Files);
    // The failed batch keeps its file under temp, with a .falhou- suffix added.
    EXPECT_EQ(guardados.size(), 1);
    executa(dm->banco(), QStringLiteral("UPDATE cp SET baixado = ? WHERE nro = 1"), {false});
    // The failed attempt used up 42, so the retry is 43. With the voucher open again it closes and
    // settles the voucher.
    EXPECT_EQ(fechamento().fecha({}, t), 43);
    EXPECT_TRUE(valor(QStringLiteral("SELECT baixado FROM cp WHERE nro = 1")).toBool());
}

// Instantiates the fixture's tests for each engine the macro covers.
ORVEX_NOS_DOIS_MOTORES(FechamentoNoBanco);

// Worked figures: the total is 200 + 30 + 5 − 20 − 0.5 = 214.5. Discounts are 20 + 0.5 = 20.5,
// which is 10.25% of the 200 of products. The 180 the rounding is measured against is 200 − 20.
TEST(ValoresDaVenda, DerivadosDaCabecaEDasLinhas)
{
    CabecaVenda c;
    c.produtos = 200;
    c.servicos = 30;
    c.encargos = 5;
    c.desconto = 20;
    c.arredondamento = 0.5;
    EXPECT_EQ(c.descstatus(), QStringLiteral("Ativa"));
    EXPECT_DOUBLE_EQ(c.vl_descontos_geral(), 20.5);
    EXPECT_DOUBLE_EQ(c.vl_total_geral(), 214.5);
    EXPECT_DOUBLE_EQ(c.percentual_desconto_total(), 10.25);
    EXPECT_DOUBLE_EQ(c.percentual_arredondamento(), 0.278); // 0,5 of 180
    // estornado switches the status text to Cancelada.
    c.estornado = true;
    EXPECT_EQ(c.descstatus(), QStringLiteral("Cancelada"));
    // A default head has no products, and its discount percent is 0.
    EXPECT_DOUBLE_EQ(CabecaVenda{}.percentual_desconto_total(), 0);

    // A line with its own 10% discount, then under a 5% total discount.
    ItemVendido i{3, 10, 10, 1};
    // Three at 10, with a 10% line discount and one returned: total 30, net 27, discount 1 per
    // unit, and a balance of 3 − 1 = 2.
    EXPECT_DOUBLE_EQ(i.total(), 30);
    EXPECT_DOUBLE_EQ(i.total_liquido(c), 27);
    EXPECT_DOUBLE_EQ(i.valor_liquido_unitario(c), 10);
    EXPECT_DOUBLE_EQ(i.vl_descontos_geral(c), 3);
    EXPECT_DOUBLE_EQ(i.vl_desconto_percentual(), 1);
    EXPECT_DOUBLE_EQ(i.saldo_qtde_venda(), 2);
    // The total-discount rate is a variant; the text "0" counts as no discount and leaves the net
    // at 27.
    c.taxaDescTotal = QStringLiteral("0"); // "0" is no total discount
    EXPECT_DOUBLE_EQ(i.total_liquido(c), 27);
    // With 5% the expected figures are 30 × 0.95 = 28.5 net, 10 × 0.95 = 9.5 per unit and 1.5 of
    // general discount.
    c.taxaDescTotal = 5.0;
    EXPECT_DOUBLE_EQ(i.total_liquido(c), 28.5);
    EXPECT_DOUBLE_EQ(i.valor_liquido_unitario(c), 9.5);
    EXPECT_DOUBLE_EQ(i.vl_descontos_geral(c), 1.5);

    EXPECT_DOUBLE_EQ((ServicoVendido{2, 50, 10}.total_liquido()), 90);
    // A null delivery state reads Pendente, and 2 reads Pronto.
    EXPECT_EQ(situacao_entrega(QVariant()), QStringLiteral("Pendente"));
    EXPECT_EQ(situacao_entrega(2), QStringLiteral("Pronto"));
}

// The receipt of a closed sale at 40 and 48 columns, read back from the shop's tables.
TEST_P(FechamentoNoBanco, ComprovanteDaVendaGravada)
{
    // Employee 1 named ANA, and references CB-<code> with unit UN, fill the receipt's seller and
    // item lines.
    executa(dm->banco(), QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (1, 'ANA')"));
    executa(dm->banco(), QStringLiteral("UPDATE produtos SET ref = 'CB-' || codigo, un = 'UN'"));
    linha(2, 2, 10);
    // A mouse at 12 with 10% off nets 10.8, so products are 32, the discount 1.2 and the net 30.8.
    LinhaVenda mouse;
    mouse.codigo = 3;
    mouse.qtde = 1;
    mouse.valor = mouse.preco = 12;
    mouse.descontop = 10;
    mouse.liquidou = mouse.liquido = 10.8;
    mouse.bruto = 12;
    mouse.descricaoAlternativa = QStringLiteral("MOUSE SEM FIO PRETO");
    ASSERT_TRUE(venda->gravaLinha(mouse));
    pagamento("DINHEIRO", EventoPagamento::Caixa, 25);
    pagamento("CREDIARIO", EventoPagamento::Receber, 6, QDate(2027, 1, 13));
    // Payments of 25 + 6 + 0.5 = 31.5 against 30.8 leave 0.70 of change.
    pagamento("PIX", EventoPagamento::Pix, 0.5);
    TotaisFim t;
    t.bruto = 32;
    t.descontoProdutos = 1.2;
    t.liquido = t.total = 30.8;
    ASSERT_TRUE(fechamento().fecha({}, t));

    const auto vendaGravada = le_venda(dm->banco(), 42);
    ASSERT_TRUE(vendaGravada);
    OpcoesComprovante opcoes;
    opcoes.terminal = QStringLiteral("CAIXA1");
    // Width 40 (no model) and 48: the separators and the description column follow the width.
    const auto recibo = [&](int largura, const QString &titulo) {
        const QString igual(largura, u'='), traco(largura, u'-');
        // Each line's description column is the width less 14: 26 at 40 columns and 34 at 48.
        const int descricao = largura - 14;
        return QStringList{
            titulo,
            igual,
            QStringLiteral("Terminal..:CAIXA1"),
            QStringLiteral("Nro.......:000042"),
            QStringLiteral("Emitido em:13/12/2026    Hora 15:20:05"),
            QStringLiteral("Vendedor..:1 - ANA"),
            QStringLiteral("Cliente...:7 MARIA"),
            igual,
            QStringLiteral("2,000   x ") + QStringLiteral("CABO").leftJustified(descricao) + QStringLiteral(" UN"),
            QStringLiteral("           CB-2 R$        10,000 =        20,00"),
            QStringLiteral("1,000   x ") + QStringLiteral("MOUSE SEM FIO PRETO").leftJustified(descricao) + QStringLiteral(" UN"),
            QStringLiteral("           CB-3 R$          12,00 -10,00% =          10,80"),
            traco,
            QStringLiteral(" Total           --->          32,00"),
            QStringLiteral(" Desconto        --->           1,20"),
            QStringLiteral(" Valor liquido   --->          30,80"),
            traco,
            QStringLiteral("  F O R M A   D E   P A G A M E N T O  "),
            QStringLiteral("======================================="),
            QStringLiteral("DINHEIRO        *>PAGO<*           25,00"),
            QStringLiteral("CREDIARIO        13/01/2027            6,00"),
            // The PIX payment prints no line, yet counts in the payments.
            traco,
            QStringLiteral(" Pagamentos -> R$          31,50"),
            QStringLiteral(" Troco ------> R$           0,70"),
        };
    };
    // Without a valid model the receipt is 40 columns wide. A valid 48-column model widens it and
    // pads the title.
    EXPECT_EQ(comprovante_venda(*vendaGravada, ModeloImpressora{}, opcoes), recibo(40, QStringLiteral("COMPROVANTE DE VENDA")));
    ModeloImpressora largo;
    largo.valido = true;
    largo.largura = 48;
    EXPECT_EQ(comprovante_venda(*vendaGravada, largo, opcoes), recibo(48, QStringLiteral("  COMPROVANTE DE VENDA  ")));
    // One copy while no method asks for the term and no payment asks for the extra slip.
    EXPECT_EQ(copias_comprovante(*vendaGravada), 1);

    // A total discount given as a rounding only: what the customer pays is printed too.
    executa(dm->banco(), QStringLiteral("UPDATE cupom SET produtos = 100, desconto = 0, arredondamento = 10, total = 90 "
                                        "WHERE numero = 42"));
    // A discount given only as rounding, 100 − 10 = 90, prints the rounding line and then the net
    // paid.
    const QStringList arredondada = comprovante_venda(*le_venda(dm->banco(), 42), ModeloImpressora{}, opcoes);
    const qsizetype arredondamento = arredondada.indexOf(QStringLiteral(" Arredondamento  --->          10,00"));
    ASSERT_GE(arredondamento, 0) << arredondada.join(u'\n').toStdString();
    EXPECT_EQ(arredondada.value(arredondamento + 1), QStringLiteral(" Valor liquido   --->          90,00"));
    // The original figures are restored so the later reads see them.
    executa(dm->banco(), QStringLiteral("UPDATE cupom SET produtos = 32, desconto = 1.2, arredondamento = 0, total = 30.8 "
                                        "WHERE numero = 42"));

    // Without discounts: each line at its net unit value, no payments.
    const QStringList semDesconto = comprovante_sem_desconto(*vendaGravada, ModeloImpressora{}, opcoes);
    // From its ninth line on, each item prints at its net unit value, 10.80 for the mouse. Totals
    // follow, with no discount line and no payment section.
    EXPECT_EQ(semDesconto.mid(8), (QStringList{
                                      QStringLiteral("2,000   x ") + QStringLiteral("CABO").leftJustified(26) +
                                          QStringLiteral(" UN"),
                                      QStringLiteral("           CB-2   R$          10,00 ==>          20,00"),
                                      QStringLiteral("1,000   x ") + QStringLiteral("MOUSE SEM FIO PRETO").leftJustified(26) +
                                          QStringLiteral(" UN"),
                                      QStringLiteral("           CB-3   R$          10,80 ==>          10,80"),
                                      QString(40, u'-'),
                                      QStringLiteral(" Total           --->          30,80"),
                                      QStringLiteral(" Valor Total     --->          30,80"),
                                  }));
    // Nothing to deliver: no guide; an item to deliver is listed on it.
    EXPECT_TRUE(guia_entrega(*vendaGravada, ModeloImpressora{}, opcoes).isEmpty());
    // An item of status A in cupom11 makes the guide list it with its reference and padded
    // description, under the sale's number, date and time.
    executa(dm->banco(), QStringLiteral("INSERT INTO cupom11 (numero, item, codigo, ref, descricao, qtde, status) "
                                        "VALUES (42, 42001, 2, 'CB-2', 'CABO', 2, 'A')"));
    const QStringList guia = guia_entrega(*le_venda(dm->banco(), 42), ModeloImpressora{}, opcoes);
    EXPECT_TRUE(guia.contains(QStringLiteral("2,000  CB-2       ") + QStringLiteral("CABO").leftJustified(29))) << guia.join(u'\n').toStdString();
    EXPECT_TRUE(guia.contains(QStringLiteral("Venda Nr.:000042  Em:13/12/2026 T 15:20")));

    // A method asking for the commitment term (under a name two methods share) and a
    // payment asking for the additional slip: the term follows the receipt, printed twice.
    executa(dm->banco(), QStringLiteral("INSERT INTO formas (codigo, descricao, evento, imprimirtermo) VALUES "
                                        "(8, 'CREDIARIO', 1, ?)"),
            {true});
    executa(dm->banco(), QStringLiteral("UPDATE cupom2 SET imprimiradicional = ? WHERE forma = 'PIX'"), {true});
    const auto comTermo = le_venda(dm->banco(), 42);
    // Still three payments, although two methods now share the CREDIARIO name.
    ASSERT_EQ(comTermo->pagamentos.size(), 3);
    // The second CREDIARIO method asks for the term, and the PIX payment asks for the extra slip,
    // so the receipt is printed twice.
    EXPECT_EQ(copias_comprovante(*comTermo), 2);
    OpcoesComprovante termo = opcoes;
    termo.termo = {QStringLiteral("PAGAREI AS PARCELAS.")};
    // The commitment term follows the receipt from its 25th line, ending with a signature line and
    // the customer.
    EXPECT_EQ(comprovante_venda(*comTermo, ModeloImpressora{}, termo).mid(24),
              (QStringList{QStringLiteral("   "), QStringLiteral("   "),
                           QStringLiteral("    T E R M O   D E   C O M P R O M I S S O     "), QStringLiteral("   "),
                           QStringLiteral("PAGAREI AS PARCELAS."), QStringLiteral("   "),
                           QStringLiteral("Ass.:___________________________________"), QStringLiteral("     7 MARIA")}));

    // Identification and commitment lines close the receipt when set.
    opcoes.legendaId[0] = QStringLiteral("Mesa");
    opcoes.termosCupom = {QStringLiteral("TROCAS EM 30 DIAS")};
    // The legend "Mesa" with the sale's id "12" prints as "Mesa 12" between dashes. The shop's
    // commitment lines and a signature follow.
    VendaGravada comId = *vendaGravada;
    comId.id[0] = QStringLiteral("12");
    EXPECT_EQ(comprovante_venda(comId, ModeloImpressora{}, opcoes).mid(24),
              (QStringList{QString(40, u'-'), QStringLiteral("Mesa 12"), QString(40, u'-'),
                           QStringLiteral("TROCAS EM 30 DIAS"), QStringLiteral("   "),
                           QStringLiteral("Ass.:___________________________________"), QStringLiteral("     7 MARIA")}));
}

TEST_P(FechamentoNoBanco, DevolucaoETitulosPagos)
{
    executa(dm->banco(), QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (1, 'ANA')"));
    executa(dm->banco(), QStringLiteral("UPDATE produtos SET ref = 'CB-' || codigo, marca = 'ACME'"));
    linha(2, 3, 10);
    pagamento("DINHEIRO", EventoPagamento::Caixa, 30);
    TotaisFim t;
    t.bruto = t.liquido = t.total = t.pagamentos = 30;
    ASSERT_TRUE(fechamento().fecha({}, t));
    OpcoesComprovante opcoes;
    opcoes.terminal = QStringLiteral("CAIXA1");
    // Nothing returned, no title paid: no slip.
    const auto antes = le_venda(dm->banco(), 42);
    ASSERT_TRUE(antes);
    // No returns and no paid titles, so both slips come back empty.
    EXPECT_TRUE(recibo_devolucao(*antes, ModeloImpressora{}, opcoes).isEmpty());
    EXPECT_TRUE(comprovante_pagamento(*antes, opcoes).isEmpty());

    // Two returns of the same line: each is listed, and the line's returned quantity is their sum.
    executa(dm->banco(), QStringLiteral("INSERT INTO cupom14 (numero, item, qtde_devolvida) VALUES (42, 4201, 1), "
                                        "(42, 4201, 0.5)"));
    // Customer 8, with CPF/CNPJ and RG/IE, owns the two titles the sale paid.
    executa(dm->banco(), QStringLiteral("INSERT INTO cliente (codigo, nome, cnpj, ie) VALUES (8, 'JOSE', '123', 'RG9')"));
    // Title 70: 100 with interest 3 (1.5% a month) and a fine of 2, paid 105 and settled. Title
    // 71: 50, with 20 paid and still open.
    executa(dm->banco(),
            QStringLiteral("INSERT INTO cr (nro, documento, nome, data, vencimento, valor, juro, jurop, multa, multap, "
                           "dtbaixa, vlpgto, baixado, codigo) VALUES "
                           "(70, '5140000001011', 'JOSE', ?, ?, 100, 3, 1.5, 2, 2, ?, 105, true, 8), "
                           "(71, '5140000001012', 'JOSE', ?, ?, 50, 0, 0, 0, 0, ?, 20, false, 8)"),
            {QDate(2026, 10, 1), QDate(2026, 11, 1), QDate(2026, 12, 13), QDate(2026, 10, 1), QDate(2026, 12, 1),
             QDate(2026, 12, 13)});
    // cupom16 links both titles to sale 42, and these are the titles the payment receipt lists.
    executa(dm->banco(), QStringLiteral("INSERT INTO cupom16 (numero, cr_nro) VALUES (42, 70), (42, 71)"));
    const auto vendaGravada = le_venda(dm->banco(), 42);
    ASSERT_TRUE(vendaGravada);
    ASSERT_EQ(vendaGravada->linhas.size(), 1);
    // The two returns of item 4201, 1 and 0.5, add up on the line.
    EXPECT_DOUBLE_EQ(vendaGravada->linhas.at(0).item.qtdeDevolvida, 1.5);

    // Each return is listed on its own at a unit of 10, 10.00 and 5.00, for a total of 15.
    EXPECT_EQ(recibo_devolucao(*vendaGravada, ModeloImpressora{}, opcoes),
              (QStringList{QStringLiteral("                D E V O L U C A O               "),
                           QStringLiteral("Terminal..:CAIXA1"),
                           QStringLiteral("Nro.......:000042"),
                           QStringLiteral("Emitido em:13/12/2026     Hora 15:20:05"),
                           QStringLiteral("Vendedor..:1 - ANA"),
                           QStringLiteral("Cliente...:7 MARIA"),
                           QString(40, u'='),
                           QStringLiteral("CB-2 CABO").leftJustified(40),
                           QStringLiteral("ACME").leftJustified(40),
                           QStringLiteral("\0171,000 x     R$          10,00 ==>          10,00\022"),
                           QStringLiteral("CB-2 CABO").leftJustified(40),
                           QStringLiteral("ACME").leftJustified(40),
                           QStringLiteral("\0170,500 x     R$          10,00 ==>           5,00\022"),
                           QString(40, u'-'),
                           QStringLiteral("        Total          --->          15,00")}));

    const QStringList pago = comprovante_pagamento(*vendaGravada, opcoes);
    // Charges of 5 are interest 3 plus fine 2, giving the corrected 105. The block ends with an
    // empty line before the next title's block.
    EXPECT_EQ(pago.mid(0, 16),
              (QStringList{QStringLiteral("        COMPROVANTE DE PAGAMENTO        "),
                           QString(40, u'-'),
                           QStringLiteral("Terminal.........:CAIXA1"),
                           QStringLiteral("Data do documento:01/10/2026"),
                           QStringLiteral("Documento.......:5140000001011"),
                           QStringLiteral("Valor........R$.:        100,00"),
                           QStringLiteral("Encargos ....R$.:          5,00"),
                           QStringLiteral("Vl.Corrigido R$.:        105,00"),
                           QStringLiteral("Vencimento :01/11/2026"),
                           QStringLiteral("Nominal a JOSE"),
                           QStringLiteral("CPF / CNPJ :123 RG/IE:RG9"),
                           QStringLiteral("Juro......:          3,00 (1,50% ao Mes)"),
                           QStringLiteral("Multa.....:          2,00 (2,00 %)"),
                           QStringLiteral("Data Pgto.:13/12/2026"),
                           QStringLiteral("Vl. Pgto..:        105,00"),
                           QString()}));
    // The second title stays open: its receipt says the payment was partial.
    EXPECT_EQ(pago.count(QStringLiteral("        COMPROVANTE DE PAGAMENTO        ")), 2);
    EXPECT_EQ(pago.last(), QStringLiteral("* * * > Pagamento parcial < * * *"));
    EXPECT_EQ(pago.count(QStringLiteral("* * * > Pagamento parcial < * * *")), 1);
}

TEST_P(FechamentoNoBanco, DocumentosDaJanelaDeFim)
{
    // Employee 2 gets access 246, the permission the NFC-e reset checks below.
    const Banco &b = dm->banco();
    executa(b, QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES (1, 'ANA', 'ANA', '1'), "
                              "(2, 'Chefe', 'CHEFE', '9')"));
    executa(b, QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (2, 246)"));
    linha(2, 1, 10);
    pagamento("DINHEIRO", EventoPagamento::Caixa, 10);
    TotaisFim t;
    t.bruto = t.liquido = t.total = t.pagamentos = 10;
    ASSERT_TRUE(fechamento().fecha({}, t));

    const QString impressos = captura.pasta();
    QStringList programa;
    QList<QStringList> enderecos; // what the address dialog was shown
    // The NF-e hook records the hand-off file it is given. The address hook records each address
    // it is shown, declines the first time, then returns "RUA B, n", where n is the number of
    // calls so far.
    DocumentosVenda documentos(*terminal,
                               {.programaNfe =
                                    [&programa](const QString &ini) {
                                        programa << ini;
                                        return true;
                                    },
                                .editaEndereco = [&enderecos](const QStringList &atual) -> std::optional<QStringList> {
                                    enderecos << atual;
                                    return enderecos.size() > 1 ? std::optional(QStringList{
                                                                      QStringLiteral("RUA B, %1").arg(enderecos.size()),
                                                                      {}, QStringLiteral("OSASCO"), {}})
                                                                : std::nullopt;
                                }},
                               42);

    // A plain cash sale has none of these: the operator is told and nothing is printed.
    const std::pair<bool (DocumentosVenda::*)(), const char *> faltas[] = {
        {&DocumentosVenda::carne, "Esta receita não possui parcelamento !!"},
        {&DocumentosVenda::vale, "Esta receita não possui vale compras !!"},
        {&DocumentosVenda::guia, "Esta venda não possui programação de entrega !"},
        {&DocumentosVenda::devolucao, "Esta receita não possui devoluções !!"},
        {&DocumentosVenda::pagamentos, "Este movimento não possui pagamentos !!"},
    };
    // Each document a plain cash sale lacks is refused with its own message to the operator.
    for (const auto &[documento, mensagem] : faltas) {
        EXPECT_FALSE((documentos.*documento)()) << mensagem;
        EXPECT_EQ(ultimaMensagem(), QString::fromUtf8(mensagem));
    }
    // None of them printed anything into the capture folder; the receipt then adds exactly one
    // file.
    EXPECT_TRUE(QDir(impressos).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(documentos.comprovante());
    EXPECT_EQ(QDir(impressos).entryList(QDir::Files).size(), 1);

    // A sale that does not exist prints nothing.
    DocumentosVenda outra(*terminal, {}, 99);
    EXPECT_FALSE(outra.comprovante());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não é possível imprimir o movimento !!"));

    // The NF-e program gets the hand-off file naming the sale.
    EXPECT_TRUE(documentos.notaFiscal());
    ASSERT_EQ(programa.size(), 1);
    QFile ini(programa.at(0));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(QFileInfo(ini).fileName(), QStringLiteral("nfe_cupom.ini"));
    // The hand-off file names sale and terminal, with CRLF line ends.
    EXPECT_EQ(ini.readAll(), QByteArray("[NFE]\r\nCupom=42\r\nTerminal=CAIXA1\r\n"));

    // The delivery address: left unchanged, then given (a new row), then corrected (the same row).
    EXPECT_FALSE(documentos.editaEnderecoEntrega());
    EXPECT_TRUE(documentos.editaEnderecoEntrega());
    EXPECT_TRUE(documentos.editaEnderecoEntrega());
    // The first call was declined and wrote nothing. The second inserted one cupom10 row, and the
    // third updated that same row, so one row remains.
    ASSERT_EQ(enderecos.size(), 3);
    // The dialog first shows four empty parts; on the third call it shows the address given on the
    // second.
    EXPECT_EQ(enderecos.at(0), QStringList(4, QString()));
    EXPECT_EQ(enderecos.at(2), (QStringList{QStringLiteral("RUA B, 2"), {}, QStringLiteral("OSASCO"), {}}));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM cupom10 WHERE numero = 42")).toInt(), 1);
    // endereco() leaves the empty parts out.
    EXPECT_EQ(le_venda(b, 42)->endereco(), (QStringList{QStringLiteral("RUA B, 3"), QStringLiteral("OSASCO")}));

    // Freeing the sale's NFC-e number: permission 246, then the confirmation.
    executa(b, QStringLiteral("UPDATE cupom SET nfce_numero = 5 WHERE numero = 42"));
    EXPECT_FALSE(documentos.resetaNfce());
    // Without access 246 the reset is refused before any question is asked.
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("(246) Não autorizado !"));
    senhaDoGerente();
    operador.respostas = {false};
    EXPECT_FALSE(documentos.resetaNfce());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A NFCe definida para esta receita será resetada !"));
    // A no to the question leaves number 5 in place.
    EXPECT_EQ(valor(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero = 42")).toInt(), 5);
    senhaDoGerente();
    operador.respostas = {true};
    EXPECT_TRUE(documentos.resetaNfce());
    // A yes clears nfce_numero to NULL.
    EXPECT_TRUE(valor(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero = 42")).isNull());
}

TEST_P(FechamentoNoBanco, DadosDaVendaRelidosPelosCodigos)
{
    executa(dm->banco(), QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (2, 'BIA')"));
    CabecalhoVenda c;
    c.vendedor = 3;
    c.nomeVendedor = QStringLiteral("RUI");
    DadosVenda d;
    d.id[0] = QStringLiteral(" MESA 4 ");
    // No customer, or codes nobody has: refused, nothing changes.
    EXPECT_EQ(aplica_dados_venda(dm->banco(), d, c), QStringLiteral("Selecione um cliente ou crie o cadastro !"));
    d.cliente = 99;
    EXPECT_EQ(aplica_dados_venda(dm->banco(), d, c), QStringLiteral("O cadastro solicitado não foi encontrado !"));
    d.cliente = 7;
    d.vendedor = 98;
    EXPECT_EQ(aplica_dados_venda(dm->banco(), d, c), QStringLiteral("O cadastro solicitado não foi encontrado !"));
    // After the refusals the header keeps its empty id and customer 0.
    EXPECT_TRUE(c.id[0].isEmpty());
    EXPECT_EQ(c.cliente, 0);

    // The names come from the registers, an empty seller keeps the sale's, no fee without a service.
    d.vendedor = 0;
    d.descricaoServico = QStringLiteral("TAXA");
    d.valorServico = 9;
    // Applied: customer 7 takes the name MARIA from the register, and the id is trimmed to "MESA
    // 4". Seller 0 keeps the header's 3, and the fee of 9 is dropped because no service code was
    // given.
    EXPECT_FALSE(aplica_dados_venda(dm->banco(), d, c));
    EXPECT_EQ(c.cliente, 7);
    EXPECT_EQ(c.nomeCliente, QStringLiteral("MARIA"));
    EXPECT_EQ(c.id[0], QStringLiteral("MESA 4"));
    EXPECT_EQ(c.vendedor, 3);
    EXPECT_DOUBLE_EQ(c.valorServico, 0);
    d.codigoServico = 4;
    d.valorServico = 6.499;
    d.vendedor = 2;
    EXPECT_FALSE(aplica_dados_venda(dm->banco(), d, c));
    // With service 4 the fee of 6.499 is kept to two places, 6.5, and seller 2 brings the name
    // BIA.
    EXPECT_DOUBLE_EQ(c.valorServico, 6.5);
    EXPECT_EQ(c.vendedor, 2);
    EXPECT_EQ(c.nomeVendedor, QStringLiteral("BIA"));
}

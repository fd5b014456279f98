// Cancelling a stored sale: electronic payments reversed first, then every
// record the closing made undone in one transaction, never twice.
#include "support/venda_teste.h"

#include "cash/turnos.h"
#include "data/script.h"
#include "sale/estorno_venda.h"
#include "sale/fechamento.h"

#include <QDir>
#include <QFile>

#include <deque>

using namespace orvex;
using namespace orvex::teste;

namespace {

// A card peer that records what it is asked to reverse and answers on cue (yes by default).
class PeerRoteirizado final : public PeerPagamento
{
public:
    // Every payment succeeds; only reversals are scripted.
    bool paga(LinhaPagamento &, const QString &, int) override { return true; }
    // Records every line it is asked to reverse, then answers with the next queued reply, or yes
    // once the queue is empty. A refused line stays recorded all the same.
    bool cancela(const LinhaPagamento &linha) override
    {
        cancelados << linha;
        if (respostas.empty())
            return true;
        const bool r = respostas.front();
        respostas.pop_front();
        return r;
    }
    QList<LinhaPagamento> cancelados;
    std::deque<bool> respostas;
};

} // namespace

// Fixture run for each database engine. It sets up a shop whose next sale is 42, shift 9 open on
// CAIXA1, an open title 70 of customer 7 and a kit product. Sales are closed through the same
// batch closing the payment window uses.
class EstornoNoBanco : public VendaPorMotor
{
protected:
    void SetUp() override
    {
        VendaPorMotor::SetUp();
        // When the base setup skipped or failed there is no database to fill, so nothing below
        // runs.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A fixed clock makes the log line's date and the payments' due dates predictable.
        relogio.ajusta(QDateTime(QDate(2026, 12, 13), QTime(15, 20, 5)));
        ajusta(QStringLiteral("UPDATE path SET OX_formatroco = 'DINHEIRO'"));
        const Banco &b = dm->banco();
        // CUPOM_Numero_sequencial 41 makes the closed sale number 42, the number every query below
        // filters on.
        executa(b, QStringLiteral("INSERT INTO sistema (codigo, filial, movimento, CUPOM_Numero_sequencial, "
                                  "CR_Numero_sequencial) VALUES (1, 2, 100, 41, 7)"));
        executa(b, QStringLiteral("INSERT INTO formas (codigo, descricao, evento) VALUES (1, 'DINHEIRO', 0), "
                                  "(2, 'CREDIARIO', 1), (3, 'CARTAO', 2)"));
        executa(b, QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (1, 'CONSUMIDOR'), (7, 'MARIA')"));
        executa(b, QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (1, 'Ana')"));
        // Employee 1, who is also attendant, operator and author in the session below, gets access
        // row 219.
        executa(b, QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 219)"));
        // Product 4 is a kit of two of product 3.
        executa(b, QStringLiteral("INSERT INTO produtos (codigo, descricao, marca, venda, qtde) VALUES "
                                  "(2, 'CABO', 'TEC', 10, 30), (3, 'MOUSE', 'TEC', 12, 50), (4, 'KIT MOUSE', 'TEC', 20, 0)"));
        // Selling one product 4 takes two of product 3 from stock, 50 → 48, while product 4 itself
        // stays at 0.
        executa(b, QStringLiteral("INSERT INTO prod1 (produto, codigo, qtde) VALUES (4, 3, 2)"));
        // A title of an earlier sale, paid in this one.
        executa(b, QStringLiteral("INSERT INTO cr (nro, documento, codigo, valor, movimento, baixado) VALUES (70, 'T70', 7, 40, 55, ?)"),
                {false});
        // Shift 9, open on CAIXA1, is the shift the reversal movements must land in.
        executa(b, QStringLiteral("INSERT INTO pdv (numero, codigo, terminal, fechou) VALUES (9, 1, 'CAIXA1', ?)"), {false});
        // Every session identity is employee 1, which the reversal movements then record as their
        // operator.
        sessao->atendente = sessao->quem = sessao->quemfez = 1;
        sessao->nomeAtendente = sessao->nomequem = sessao->nomequemfez = QStringLiteral("Ana");
        rele();
        turno.aberto = true;
        turno.numero = 9;
        turno.quemabriu = 1;
        // TEF payments are routed to the scripted card peer; cash and receivable payments do not
        // reach it.
        eletronico.definePeer(EventoPagamento::Tef, &cartao);
        // Customer 7 on the header is the customer the sale's instalment will belong to.
        altera([&](CabecalhoVenda &c) {
            c.cliente = 7;
            c.nomeCliente = QStringLiteral("MARIA");
            c.vendedor = 1;
        });
    }
    // A plain product line at its unit value; gross and net are value × quantity, so 2 × 10 = 20.
    void linha(int codigo, double qtde, double valor)
    {
        LinhaVenda l;
        l.codigo = codigo;
        l.qtde = qtde;
        l.valor = l.liquidou = l.preco = valor;
        l.liquido = l.bruto = valor * qtde;
        l.marca = QStringLiteral("TEC");
        l.codigoAtendente = l.codigoVendedor = 1;
        ASSERT_TRUE(venda->gravaLinha(l));
    }
    // Only a receivable is left unpaid (pgto false). Each payment falls due one month ahead, and a
    // card payment carries its NSU so that it can be reversed.
    void pagamento(const char *forma, EventoPagamento evento, double v, const QString &nsu = {})
    {
        LinhaPagamento p;
        p.forma = QString::fromLatin1(forma);
        p.evento = evento;
        p.valor = p.saldo = v;
        p.pgto = evento != EventoPagamento::Receber;
        p.venc = relogio.hoje().addMonths(1);
        p.nsu = nsu;
        ASSERT_TRUE(venda->gravaPagamento(p));
    }
    // Closes the sale in progress as the payment window's OK does.
    qlonglong fecha(double total)
    {
        TotaisFim t;
        t.bruto = t.liquido = t.total = t.pagamentos = total;
        FechamentoEmLote f(*terminal, {.venda = *venda, .turno = turno});
        const auto numero = f.fecha({}, t);
        // On failure the operator's messages go into the test output, and 0 is returned instead of
        // a number.
        EXPECT_TRUE(numero) << operador.mensagens.join(u'|').toStdString();
        return numero.value_or(0);
    }
    // Queues one yes for the confirmation question of this attempt. It then reverses through a
    // fresh EstornoVenda that shares the fixture's payment routing and shift.
    bool estorna(qlonglong numero)
    {
        operador.respostas.push_back(true); // "A venda selecionada será cancelada ?!"
        return EstornoVenda(*terminal, {.eletronico = eletronico, .turno = turno}).estorna(numero);
    }
    // Today's log file as text, or empty if it cannot be opened.
    QString textoDoLog() const
    {
        QFile f(log->arquivoDoDia());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Both helpers read a single value through the fixture's valor.
    int contagem(const QString &sql) const { return valor(sql).toInt(); }
    double estoque(int produto) const
    {
        return valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = %1").arg(produto)).toDouble();
    }

    // The shift that both the closing and the reversal record against.
    Turno turno;
    PeerRoteirizado cartao;
    ProcessarPagamentoEletronico eletronico;
};

// Sale 42 is 2 × 10 + one kit at 20 + title 70 at 43 (40 plus 3 of interest) = 83. It is paid with
// 23 in cash, 20 by card and 40 as a receivable, also 83.
TEST_P(EstornoNoBanco, DesfazOQueOFechamentoFez)
{
    linha(2, 2, 10);
    linha(4, 1, 20);
    LinhaVenda titulo;
    titulo.tipo = TipoLinha::TituloReceber;
    titulo.codigo = 70;
    titulo.qtde = 1;
    titulo.valor = titulo.liquidou = titulo.liquido = titulo.bruto = 43;
    titulo.vlJuro = 3;
    ASSERT_TRUE(venda->gravaLinha(titulo));
    pagamento("DINHEIRO", EventoPagamento::Caixa, 23);
    pagamento("CARTAO", EventoPagamento::Tef, 20, QStringLiteral("NSU77"));
    pagamento("CREDIARIO", EventoPagamento::Receber, 40);
    const qlonglong numero = fecha(83);
    ASSERT_EQ(numero, 42);
    ASSERT_EQ(estoque(2), 28);
    ASSERT_EQ(estoque(3), 48);
    ASSERT_TRUE(valor(QStringLiteral("SELECT baixado FROM cr WHERE nro = 70")).toBool());
    // A service order tied to sale 42 with status F, which the reversal must put back to O.
    executa(dm->banco(), QStringLiteral("INSERT INTO os (numero, numero_cupom, status) VALUES (5, 42, 'F')"));

    ASSERT_TRUE(estorna(numero)) << operador.mensagens.join(u'|').toStdString();
    // The card was reversed with what the closing kept of it, and only the card.
    ASSERT_EQ(cartao.cancelados.size(), 1);
    EXPECT_EQ(cartao.cancelados[0].nsu, QStringLiteral("NSU77"));
    EXPECT_DOUBLE_EQ(cartao.cancelados[0].valor, 20);
    EXPECT_TRUE(valor(QStringLiteral("SELECT estornado FROM cupom WHERE numero = 42")).toBool());
    // The instalment the sale created is annulled; the title it paid is open again, not annulled.
    EXPECT_TRUE(valor(QStringLiteral("SELECT anulado FROM cr WHERE cupom = 42")).toBool());
    EXPECT_FALSE(valor(QStringLiteral("SELECT baixado FROM cr WHERE nro = 70")).toBool());
    EXPECT_FALSE(valor(QStringLiteral("SELECT anulado FROM cr WHERE nro = 70")).toBool());
    // The paid value goes back to 0 and the payment date to NULL, as for a title never paid.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT vlpgto FROM cr WHERE nro = 70")).toDouble(), 0);
    EXPECT_TRUE(valor(QStringLiteral("SELECT dtbaixa FROM cr WHERE nro = 70")).isNull());
    // The goods are back (the kit through its component), each line with its return row.
    EXPECT_EQ(estoque(2), 30);
    EXPECT_EQ(estoque(3), 50);
    EXPECT_EQ(estoque(4), 0);
    // Two return rows, one per product line; the title line gets none. For product 2 the row's
    // stock after minus stock before is the 2 returned.
    EXPECT_EQ(contagem(QStringLiteral("SELECT count(*) FROM devolve WHERE cupom = 42 AND nrvenda = 42")), 2);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT estoqueatual - estoque FROM devolve WHERE codigo = 2")).toDouble(), 2);
    // Items 4201 and 4202 are the keys of the two product lines, item_linha(42, 1) and
    // item_linha(42, 2).
    EXPECT_EQ(contagem(QStringLiteral("SELECT count(*) FROM cupom14 WHERE item IN (4201, 4202)")), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT devolucao_lote FROM devolve WHERE codigo = 2")).toString(),
              valor(QStringLiteral("SELECT movimento FROM devolve WHERE codigo = 2")).toString());
    // One reversal leaving the drawer per payment, in the open shift.
    EXPECT_EQ(contagem(QStringLiteral("SELECT count(*) FROM pdv1 WHERE status = 99 AND cupom = 42 AND numero = 9")), 3);
    // The three exits add up to 23 + 20 + 40 = 83, the whole sale.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT sum(saida) FROM pdv1 WHERE status = 99")).toDouble(), 83);
    EXPECT_EQ(contagem(QStringLiteral("SELECT count(*) FROM pdv1 WHERE status = 99 AND descricao = 'ESTORNO' AND operador = 1")), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT status FROM os WHERE numero = 5")).toString(), QStringLiteral("O"));
    EXPECT_TRUE(textoDoLog().contains(QStringLiteral("ESTORNO (CANCELAMENTO) DE MOVIMENTO : VENDA REALIZADA EM 42 13/12/2026")));
    // The cancelled-sale note is looked for only on SQLite, where the data folder is a local
    // folder.
    if (GetParam() == Motor::SQLite) { // a local shop: the data folder is a folder here
        const QStringList notas = QDir(dm->pasta_dados() + QStringLiteral("/logs")).entryList({QStringLiteral("cupom-estornado-42-*.txt")});
        EXPECT_EQ(notas.size(), 1);
    }

    // A second time: refused, nothing touched again.
    operador.mensagens.clear();
    // The messages were cleared just before, so the check below sees only this attempt's refusal.
    EXPECT_FALSE(estorna(numero));
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Não existe movimento para cancelar !")});
    EXPECT_EQ(cartao.cancelados.size(), 1);
    EXPECT_EQ(estoque(2), 30);
    EXPECT_EQ(contagem(QStringLiteral("SELECT count(*) FROM pdv1 WHERE status = 99")), 3);
}

// Two card payments, of 4 and 6. The peer accepts the first reversal and refuses the second, so no
// record changes. A retry then reverses only NSU2: the first card's reversal is kept and not sent
// again.
TEST_P(EstornoNoBanco, EstornoFinanceiroRecusadoNaoMudaNadaENaoRepeteOQueFoiFeito)
{
    linha(2, 1, 10);
    pagamento("CARTAO", EventoPagamento::Tef, 4, QStringLiteral("NSU1"));
    pagamento("CARTAO", EventoPagamento::Tef, 6, QStringLiteral("NSU2"));
    const qlonglong numero = fecha(10);
    // Set after closing; only the reversals read these answers.
    cartao.respostas = {true, false}; // the second card's reversal is refused

    EXPECT_FALSE(estorna(numero));
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("Problema no estorno financeiro, Estorno/cancelamento não realizado!"));
    EXPECT_FALSE(valor(QStringLiteral("SELECT estornado FROM cupom WHERE numero = 42")).toBool());
    EXPECT_EQ(estoque(2), 29);
    EXPECT_EQ(contagem(QStringLiteral("SELECT count(*) FROM pdv1 WHERE status = 99")), 0);
    EXPECT_EQ(contagem(QStringLiteral("SELECT count(*) FROM devolve")), 0);

    // Tried again: the first card is not reversed twice.
    cartao.cancelados.clear();
    ASSERT_TRUE(estorna(numero)) << operador.mensagens.join(u'|').toStdString();
    // The answer queue is empty by now, so the peer says yes and the retry needs a single call.
    ASSERT_EQ(cartao.cancelados.size(), 1);
    EXPECT_EQ(cartao.cancelados[0].nsu, QStringLiteral("NSU2"));
    EXPECT_EQ(estoque(2), 30);
}

// A cash-only sale never calls the card peer. Declining the question first writes nothing.
TEST_P(EstornoNoBanco, DinheiroSemChamadaEletronicaEDesistencia)
{
    linha(3, 1, 12);
    pagamento("DINHEIRO", EventoPagamento::Caixa, 12);
    const qlonglong numero = fecha(12);

    // "No" to the question: nothing happens.
    EXPECT_FALSE(EstornoVenda(*terminal, {.eletronico = eletronico, .turno = turno}).estorna(numero));
    // No yes was queued for this call, so the question is not confirmed and the sale stays
    // unreversed.
    EXPECT_FALSE(valor(QStringLiteral("SELECT estornado FROM cupom WHERE numero = 42")).toBool());

    ASSERT_TRUE(estorna(numero));
    EXPECT_TRUE(cartao.cancelados.isEmpty());
    EXPECT_EQ(estoque(3), 50);
}

// Two terminals cancelling the same sale: whichever commits second finds it
// cancelled inside its own transaction and writes nothing.
TEST_P(EstornoNoBanco, OSegundoEstornoDaMesmaVendaFalhaInteiro)
{
    // The reversal records are built by hand, as two terminals would both have read them before
    // either committed.
    linha(2, 1, 10);
    pagamento("DINHEIRO", EventoPagamento::Caixa, 10);
    const qlonglong numero = fecha(10);
    DadosEstorno d;
    d.venda = numero;
    d.movimento = valor(QStringLiteral("SELECT movimento FROM cupom WHERE numero = 42")).toInt();
    // One line: item 4201, product 2, CABO.
    d.linhas << DadosEstorno::Linha{4201, 2, {}, QStringLiteral("CABO"), {}, {}, 1, 10, 29, 500};
    // Product 2, with no kit components.
    d.kits = {{2, {}}};
    d.pagamentos << DadosEstorno::Pagamento{QStringLiteral("DINHEIRO"), 0, 10};
    d.agora = relogio.agora();
    // Shift 9 on CAIXA1, at the loopback address.
    d.onde = {9, QStringLiteral("CAIXA1"), QStringLiteral("127.0.0.1")};
    // The same records are written to two script files and run in turn. The first runs; the second
    // finds the sale already cancelled inside its own transaction and fails.
    for (int vez = 0; vez < 2; ++vez) {
        Script script(pasta.path(), QStringLiteral("estorno_%1.txt").arg(vez));
        ASSERT_TRUE(grava_registros(dm->banco(), script, registros_estorno(d)));
        const ResultadoScript r = executa_script(dm->banco(), script);
        if (vez == 0)
            EXPECT_EQ(r.situacao, ResultadoScript::Executado) << r.erro.toStdString();
        else
            EXPECT_TRUE(r.situacao == ResultadoScript::Falhou && r.erro.contains(QStringLiteral("Não existe movimento para cancelar !")))
                << r.erro.toStdString();
    }
    // Stock came back once, 29 → 30, with one return row and one reversal movement.
    EXPECT_EQ(estoque(2), 30);
    EXPECT_EQ(contagem(QStringLiteral("SELECT count(*) FROM devolve")), 1);
    EXPECT_EQ(contagem(QStringLiteral("SELECT count(*) FROM pdv1 WHERE status = 99")), 1);
}

// Instantiates the fixture's tests for each engine the macro covers, SQLite among them.
ORVEX_NOS_DOIS_MOTORES(EstornoNoBanco);

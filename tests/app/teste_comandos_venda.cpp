// The sale screen's commands: choosing the customer and the seller, the
// finishing sequence, repeating a sale, services, delivery and the doors
// that each permission guards.
#include "support/venda_teste.h"

#include "admin/loja.h"
#include "app/comandos_venda.h"
#include "app/entrada_item.h"
#include "data/dm.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/impressao.h"
#include "print/spooler.h"

#include <QDirIterator>
#include <QFile>

using namespace orvex;
using namespace orvex::teste;

// Each row gives a rule, a birth date, the day checked and the warning expected, with an empty
// text meaning no warning. The rows fix the horizons by their edges: rule 1 only the day itself,
// rule 2 up to 6 days ahead (31 January sees 6 February but not 7), rule 3 up to 14 days, rule 4
// up to 30 days (13 December sees 12 January but not 13). Rule 5 always warns, even with no birth
// date. Rules 0 and 6 never warn.
TEST(AvisoAniversario, RegraEHorizonte)
{
    // Texts compared whole, so a change of wording or accent in the warning fails every row that
    // expects it.
    const QString hoje = QStringLiteral("O Aniversário do cliente é hoje!");
    const QString proximo = QStringLiteral("Aniversário do Cliente está próximo");
    const QString sempre = QStringLiteral("Alerta de Aniversário Sempre!");
    struct Caso {
        int regra;
        QDate nascimento, dia;
        QString texto;
    } casos[] = {
        {1, QDate(1980, 12, 13), QDate(2026, 12, 13), hoje},
        {1, QDate(1980, 12, 14), QDate(2026, 12, 13), {}},
        {2, QDate(1980, 12, 13), QDate(2026, 12, 13), hoje},
        // The window crosses into the next month: 31 January sees 3 February.
        {2, QDate(1990, 2, 3), QDate(2027, 1, 31), proximo},
        {2, QDate(1990, 2, 6), QDate(2027, 1, 31), proximo},
        {2, QDate(1990, 2, 7), QDate(2027, 1, 31), {}},
        // The 28th of a 30-day month sees the 3rd of the next.
        {2, QDate(1990, 12, 3), QDate(2026, 11, 28), proximo},
        // And across the year's end.
        {2, QDate(1990, 1, 2), QDate(2026, 12, 28), proximo},
        {3, QDate(1990, 1, 3), QDate(2026, 12, 20), proximo},
        {3, QDate(1990, 1, 4), QDate(2026, 12, 20), {}},
        {4, QDate(1990, 1, 12), QDate(2026, 12, 13), proximo},
        {4, QDate(1990, 1, 13), QDate(2026, 12, 13), {}},
        // Yesterday's birthday is a year away.
        {4, QDate(1990, 12, 12), QDate(2026, 12, 13), {}},
        // 29 February is kept on the 28th in other years.
        {1, QDate(1992, 2, 29), QDate(2027, 2, 28), hoje},
        {5, QDate(), QDate(2026, 12, 13), sempre},
        {2, QDate(), QDate(2026, 12, 13), {}},
        {0, QDate(1980, 12, 13), QDate(2026, 12, 13), {}},
        {6, QDate(1980, 12, 13), QDate(2026, 12, 13), {}},
    };
    // The streamed rule and both dates name the failing row, since the table has many rows with
    // the same rule.
    for (const Caso &c : casos)
        EXPECT_EQ(aviso_aniversario(c.regra, c.nascimento, c.dia), c.texto)
            << c.regra << " " << c.nascimento.toString(Qt::ISODate).toStdString() << " "
            << c.dia.toString(Qt::ISODate).toStdString();
}

namespace {

// Product selector for a sale where no search is ever opened: searching and similar products give
// nothing, and a price query always reports success.
class SemSeletor final : public SeletorProdutos
{
public:
    std::optional<int> pesquisa(const FiltroProdutos *) override { return std::nullopt; }
    std::optional<int> similares(int) override { return std::nullopt; }
    bool consultaPreco(const LinhaEntrada &) override { return true; }
};

// The screens, recording what was opened and answering on cue.
class JanelasFalsas final : public JanelasVenda
{
public:
    // Each opened screen is recorded as a name, plus its arguments after colons, so tests can
    // compare the exact sequence of screens opened.
    QStringList abertas;
    // The answer the customer search gives; empty stands for leaving the search without choosing
    // anyone.
    std::optional<int> cliente;
    // The answer the employee search gives; empty leaves the seller unchanged.
    std::optional<Usuario> funcionario;
    // What programaEntrega returns, letting a test refuse the delivery dialog.
    bool confirmaEntrega = true;
    QList<AvisoAniversario> aniversarios;
    // Every finishing request handed to the completion window, in order, so tests can read the
    // operation type, value and discount.
    QList<PedidoFechamento> pedidos;
    // A copy of the programming as it arrived, taken before the fake writes its freight back.
    ProgramacaoEntrega entregaRecebida;

    std::optional<int> pesquisaCliente(int atual) override
    {
        abertas << QStringLiteral("clientes:%1").arg(atual);
        return cliente;
    }
    void aniversario(const AvisoAniversario &aviso) override { aniversarios << aviso; }
    std::optional<Usuario> pesquisaFuncionario() override
    {
        abertas << QStringLiteral("funcionarios");
        return funcionario;
    }
    // The programming is copied before the freight of 7.5 is written back. That way tests see what
    // the command proposed, and separately that the returned freight reaches the header and the
    // total (10 + 7.5 = 17.5).
    bool programaEntrega(ProgramacaoEntrega &entrega) override
    {
        abertas << QStringLiteral("entrega");
        entregaRecebida = entrega;
        entrega.frete = 7.5;
        return confirmaEntrega;
    }
    void fechamento(const PedidoFechamento &pedido, ComandosVenda &) override
    {
        abertas << QStringLiteral("fechamento");
        pedidos << pedido;
    }
    void devolucao() override { abertas << QStringLiteral("devolucao"); }
    void balancaCheckout() override { abertas << QStringLiteral("balanca"); }
    void convenio() override { abertas << QStringLiteral("convenio"); }
    void suprimento(ComandosVenda &) override { abertas << QStringLiteral("suprimento"); }
    void receitas(ComandosVenda &) override { abertas << QStringLiteral("receitas"); }
    void orcamentos() override { abertas << QStringLiteral("orcamentos"); }
    void utilitarios(ComandosVenda &) override { abertas << QStringLiteral("utilitarios"); }
    void recebimento(int c) override { abertas << QStringLiteral("recebimento:%1").arg(c); }
    void produtosVendidos(int c, int p) override { abertas << QStringLiteral("vendidos:%1:%2").arg(c).arg(p); }
    void historicoProduto(int p) override { abertas << QStringLiteral("historico:%1").arg(p); }
};

// Spooler that keeps the bytes of each job and returns a default-built result, so tests can check
// exactly what a command sends to the printer.
class SpoolerGravador final : public Spooler
{
public:
    QList<QByteArray> trabalhos;
    ResultadoSpool envia(const QString &, const QString &, const QByteArray &dados) override
    {
        trabalhos << dados;
        return {};
    }
};

} // namespace

// Sale fixture with three employees, two services, three customers, receivable titles and two
// products. Ana is the attendant and seller, and she may only finish sales.
class ComandosNoBanco : public VendaPorMotor
{
protected:
    void SetUp() override
    {
        // The recorder is installed before the base SetUp runs, so anything that setup builds
        // already sees it. Assigning it afterwards would come too late for that.
        TerminalPorMotor::spooler = &gravador;
        VendaPorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString erro;
        const Banco &b = dm->banco();
        // Employee 3 is the representative that customer 7 points at, so choosing her moves the
        // seller to him.
        executa(b, QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES "
                                  "(1, 'Ana', 'ANA', '1'), (2, 'Chefe', 'CHEFE', '9'), (3, 'Rui Representante', 'RUI', '3')"));
        // Ana may finish sales and nothing else; the manager may everything asked here.
        executa(b, QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 238), (2, 241), (2, 170), (2, 212), "
                                  "(2, 215), (2, 218), (2, 219), (2, 227), (2, 235)"));
        // Service 4 is the delivery fee tied to customer 7. Service 5 is the one tied to customer
        // 8, and it is also sold directly.
        executa(b, QStringLiteral("INSERT INTO servicos (codigo, descricao, valor) VALUES (4, 'TAXA DE ENTREGA', 6.5), "
                                  "(5, 'MONTAGEM', 30)"));
        // The three bound values fill, in order, Maria's birth date, Maria's fee flag (true) and
        // Jose's fee flag (false). Jose's house number is only blanks, which the delivery check
        // treats as missing.
        executa(b, QStringLiteral("INSERT INTO cliente (codigo, nome, cnpj, id, dtnascim, codigo_representante, "
                                  "servico_codigo, servico_cobrar_taxa, endereco, numero, bairro, cep, cidade, uf) VALUES "
                                  "(1, 'CONSUMIDOR', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
                                  "(7, 'MARIA', '123.456.789-09', '5400000000072', ?, 3, 4, ?, 'RUA A', '10', 'CENTRO', "
                                  "'88000-000', 'FLORIANOPOLIS', 'SC'), "
                                  "(8, 'JOSE', '98765432100', NULL, NULL, NULL, 5, ?, 'RUA B', '  ', 'CENTRO', '88000-000', "
                                  "'FLORIANOPOLIS', 'SC')"),
                {QDate(1980, 12, 13), true, false});
        // Bound in order: title 1 not settled, title 2 settled, title 3 annulled. Only title 1
        // (50) stays open for customer 7.
        executa(b, QStringLiteral("INSERT INTO cr (nro, codigo, valor, baixado, anulado) VALUES (1, 7, 50, ?, NULL), "
                                  "(2, 7, 20, ?, NULL), (3, 7, 30, NULL, ?), (4, 8, 5, NULL, NULL)"),
                {false, true, true});
        // Product 2's cost of 4 and stock of 30 are what a repeated sale must take from today's
        // record, not from the old coupon.
        struct P {
            int codigo;
            const char *descricao;
            double venda, custo, qtde;
        } const produtos[] = {{2, "CABO USB", 10, 4, 30}, {3, "MOUSE", 12, 6, 50}};
        for (const P &p : produtos)
            ASSERT_TRUE(b.insere(QStringLiteral("produtos"),
                                 {{QStringLiteral("codigo"), p.codigo}, {QStringLiteral("ref"), QStringLiteral("R%1").arg(p.codigo)},
                                  {QStringLiteral("descricao"), QString::fromUtf8(p.descricao)},
                                  {QStringLiteral("venda"), p.venda}, {QStringLiteral("custo"), p.custo},
                                  {QStringLiteral("qtde"), p.qtde}, {QStringLiteral("un"), QStringLiteral("UN")}},
                                 &erro))
                << erro.toStdString();
        // The session's attendant and author is Ana (1), who shows up as codigoAtendente on every
        // line written.
        sessao->atendente = 1;
        sessao->nomeAtendente = QStringLiteral("Ana");
        sessao->quemfez = 1;
        // The header starts with Ana as seller, so tests can tell when a customer's representative
        // replaces her.
        altera([&](CabecalhoVenda &c) { c.vendedor = 1; });
        altera([&](CabecalhoVenda &c) { c.nomeVendedor = QStringLiteral("Ana"); });
        rele();
        // Shift bookkeeping for this terminal's name and address, handed to the commands below.
        turnosDoTerminal = std::make_unique<Turnos>(dm->banco(), relogio, terminal->nome(), terminal->ip());
        // The entry has to exist before the commands, which are built on it and on the same sale.
        entrada = std::make_unique<EntradaItem>(*terminal, *venda, ExtrasEntrada{.seletor = seletor, .turno = turno});
        comandos = std::make_unique<ComandosVenda>(*terminal, ExtrasComandos{.entrada = *entrada,
                                                                             .venda = *venda,
                                                                             .estado = estado,
                                                                             .janelas = janelas,
                                                                             .turnos = *turnosDoTerminal,
                                                                             .turno = turno});
    }
    // A product line as the entry writes it.
    void linha(int codigo, double qtde, double valor, double liquidou, double minimo, bool devolucao = false)
    {
        // Writes one line from unit values, the way the entry would. For linha(2, 2, 10, 7, 9):
        // gross 20, net 14, unit discount 3, and the minimum stays per unit (9), which the
        // finishing check turns into 18 for the two units.
        LinhaVenda l;
        l.codigo = codigo;
        l.descricao = QStringLiteral("ITEM %1").arg(codigo);
        l.qtde = qtde;
        l.valor = l.preco = valor;
        l.liquidou = liquidou;
        l.liquido = liquidou * qtde;
        l.bruto = valor * qtde;
        l.desconto = valor - liquidou;
        l.minimo = minimo;
        l.devolucao = devolucao;
        ASSERT_TRUE(venda->gravaLinha(l));
    }

    // The fake helpers are members, so they live as long as the entry and commands that are handed
    // them.
    SemSeletor seletor;
    JanelasFalsas janelas;
    SpoolerGravador gravador;
    EstadoTerminal estado;
    std::unique_ptr<Turnos> turnosDoTerminal;
    // One default-built shift, shared by the entry and the commands.
    Turno turno;
    std::unique_ptr<EntradaItem> entrada;
    std::unique_ptr<ComandosVenda> comandos;
};

// The same customer is found by code, by card id, by the document as typed with punctuation and by
// its bare digits.
TEST_P(ComandosNoBanco, ClientePorCodigoCartaoEDocumento)
{
    // Rule 1 warns only on the day itself, and Maria's birth date has the same month and day as
    // the sale day.
    ajusta(QStringLiteral("UPDATE path SET alerta_aniver = 1"));
    for (const char *texto : {"7", "5400000000072", "123.456.789-09", "12345678909"}) {
        // The header is cleared on each pass, so every text proves on its own that it sets
        // customer, seller and service.
        altera([](CabecalhoVenda &c) { c = {}; });
        janelas.aniversarios.clear();
        ASSERT_TRUE(comandos->selecionacliente(QString::fromLatin1(texto))) << texto;
        EXPECT_EQ(cabecalho().cliente, 7) << texto;
        EXPECT_EQ(cabecalho().nomeCliente, QStringLiteral("MARIA"));
        // The representative sells to her; she pays the delivery fee.
        EXPECT_EQ(cabecalho().vendedor, 3);
        EXPECT_EQ(cabecalho().nomeVendedor, QStringLiteral("Rui Representante"));
        EXPECT_EQ(cabecalho().codigoServico, 4);
        EXPECT_EQ(cabecalho().descricaoServico, QStringLiteral("TAXA DE ENTREGA"));
        EXPECT_DOUBLE_EQ(cabecalho().valorServico, 6.5);
        // Exactly one birthday warning per choice, carrying her birth date for the screen.
        ASSERT_EQ(janelas.aniversarios.size(), 1);
        EXPECT_EQ(janelas.aniversarios[0].texto, QStringLiteral("O Aniversário do cliente é hoje!"));
        EXPECT_EQ(janelas.aniversarios[0].nascimento, QDate(1980, 12, 13));
    }
    // Only the title neither settled nor annulled is open.
    EXPECT_DOUBLE_EQ(comandos->vencimentos(), 50);
    // A customer set without the command (a card scanned as a product) shows their own.
    altera([&](CabecalhoVenda &c) { c.cliente = 1; });
    // Customer 1 has no titles at all, so the open amount drops to zero.
    EXPECT_DOUBLE_EQ(comandos->vencimentos(), 0);
    altera([&](CabecalhoVenda &c) { c.cliente = 7; });
    EXPECT_DOUBLE_EQ(comandos->vencimentos(), 50);
    EXPECT_EQ(comandos->clienteFinalizar(), 7);
    // The document comes back as stored, punctuation included.
    EXPECT_EQ(comandos->clienteNota().value(QStringLiteral("cnpj")).toString(), QStringLiteral("123.456.789-09"));
    // The choice survives a restart of the terminal.
    const CabecalhoVenda gravado = cabecalhoGravado();
    EXPECT_EQ(gravado.cliente, 7);
    EXPECT_EQ(gravado.codigoServico, 4);

    // A customer without the fee flag clears it; an unknown text changes nothing.
    ASSERT_TRUE(comandos->selecionacliente(QStringLiteral("8")));
    // Jose's service carries the fee flag false, so the header keeps no service at all.
    EXPECT_EQ(cabecalho().codigoServico, 0);
    EXPECT_EQ(cabecalho().vendedor, 3); // no representative: the seller stays
    // An unknown code fails with a message and leaves Jose in place.
    EXPECT_FALSE(comandos->selecionacliente(QStringLiteral("999")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O cliente solicitado não foi encontrado !"));
    EXPECT_EQ(cabecalho().cliente, 8);
}

// With no text, the search screen opens positioned on the current customer (8), and its answer (7)
// becomes the customer.
TEST_P(ComandosNoBanco, SemTextoAbreAPesquisaNoClienteAtual)
{
    altera([&](CabecalhoVenda &c) { c.cliente = 8; });
    janelas.cliente = 7;
    ASSERT_TRUE(comandos->selecionacliente({}));
    EXPECT_EQ(janelas.abertas, QStringList{QStringLiteral("clientes:8")});
    EXPECT_EQ(cabecalho().cliente, 7);
    // Leaving the search chooses nobody.
    janelas.cliente.reset();
    EXPECT_FALSE(comandos->selecionacliente({}));
    EXPECT_EQ(cabecalho().cliente, 7);
}

// The first call finds the search left empty, so Ana stays seller. Once the search answers, the
// new seller is also saved.
TEST_P(ComandosNoBanco, VendedorDaPesquisaDeFuncionarios)
{
    EXPECT_FALSE(comandos->escolheVendedor());
    EXPECT_EQ(cabecalho().vendedor, 1);
    janelas.funcionario = Usuario{2, QStringLiteral("Chefe")};
    ASSERT_TRUE(comandos->escolheVendedor());
    EXPECT_EQ(cabecalhoGravado().nomeVendedor, QStringLiteral("Chefe"));
}

// Finishing with no lines, or only lines without a product, stops before any permission is asked.
TEST_P(ComandosNoBanco, FinalizarSemProdutoOuSemPermissao)
{
    comandos->finaliza({});
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não foi selecionado produto para venda !"));

    // A line without a product is dropped before anything is decided.
    linha(0, 1, 5, 5, 0);
    comandos->finaliza({});
    EXPECT_TRUE(venda->linhas().isEmpty());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não foi selecionado produto para venda !"));

    // Ana loses her only permission, so the finishing door asks for 238 and refuses.
    executa(dm->banco(), QStringLiteral("DELETE FROM acessos WHERE codigo = 1"));
    linha(2, 1, 10, 10, 0);
    comandos->finaliza({});
    EXPECT_EQ(operador.permissoesPedidas.value(0), 238);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário não autorizado a efetuar a operação !"));
    EXPECT_TRUE(janelas.pedidos.isEmpty());
}

// Two units at 10 sold for 7 each, with a unit minimum of 9. That gives value 20, minimum 18, net
// 14, discount given 6 and maximum discount 20 - 18 = 2.
TEST_P(ComandosNoBanco, FinalizarAbaixoDoMinimo)
{
    linha(2, 2, 10, 7, 9); // net 14, minimum 18
    // Confirmed but refused permission 241.
    operador.respostas = {true};
    comandos->finaliza({});
    ASSERT_GE(operador.mensagens.size(), 2);
    // The listing is the message before the last one, since the refusal comes after it.
    const QString lista = operador.mensagens.value(operador.mensagens.size() - 2);
    EXPECT_TRUE(lista.startsWith(QStringLiteral("Valor abaixo do mínimo, liberar venda ?\n\n\n   Este movimento está "
                                                 "definido com valores abaixo do mínimo permitido.")))
        << lista.toStdString();
    for (const char *esperado : {"         Valor original     -> R$          20,00",
                                 "         Mínimo             -> R$          18,00",
                                 "         Líquido            -> R$          14,00",
                                 "         Desconto concedido -> R$           6,00",
                                 "         Desconto máximo    -> R$           2,00"})
        EXPECT_TRUE(lista.contains(QString::fromUtf8(esperado))) << esperado;
    EXPECT_EQ(operador.permissoesPedidas, QList<int>{241});
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A venda não foi realizada !"));
    EXPECT_TRUE(janelas.pedidos.isEmpty());

    // Not confirmed: refused without asking.
    operador.permissoesPedidas.clear();
    comandos->finaliza({});
    EXPECT_TRUE(operador.permissoesPedidas.isEmpty());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A venda não foi realizada !"));

    // Confirmed and released by the manager: handed to the completion window.
    operador.respostas = {true};
    // With the manager's password, 241 is granted, and the request carries the gross 20 with the 6
    // discount.
    senhaDoGerente();
    comandos->finaliza({});
    ASSERT_EQ(janelas.pedidos.size(), 1);
    EXPECT_EQ(janelas.pedidos[0].tipoOperacao, ModoOperacao::Venda);
    EXPECT_DOUBLE_EQ(janelas.pedidos[0].valorOperacao, 20);
    EXPECT_DOUBLE_EQ(janelas.pedidos[0].desconto, 6);

    // A terminal that does not control the minimum hands over at once.
    ajusta(QStringLiteral("UPDATE path SET OX_Nao_Controlar_Limite_vl_minimo = ?"), {true});
    const int mensagens = operador.mensagens.size();
    comandos->finaliza({});
    EXPECT_EQ(janelas.pedidos.size(), 2);
    EXPECT_EQ(operador.mensagens.size(), mensagens);
}

// A sale holding only return lines opens the return screen instead of the completion window.
TEST_P(ComandosNoBanco, SoDevolucoesAbremADevolucao)
{
    linha(2, 1, 10, 10, 0, true);
    comandos->finaliza({});
    EXPECT_EQ(janelas.abertas, QStringList{QStringLiteral("devolucao")});
    EXPECT_TRUE(janelas.pedidos.isEmpty());
}

// Delivery is switched on first, so finishing checks the customer's address before anything else.
TEST_P(ComandosNoBanco, TeleEntregaPedeClienteCompleto)
{
    linha(2, 1, 10, 10, 0);
    EXPECT_TRUE(comandos->alternaEntrega());
    // The consumer cannot receive a delivery.
    comandos->finaliza({});
    EXPECT_EQ(operador.mensagens.value(0), QStringLiteral("Necessário selecionar um cliente para Venda com Tele Entrega"));
    EXPECT_EQ(janelas.abertas, QStringList{QStringLiteral("clientes:0")});
    // A number of blanks is no number.
    ASSERT_TRUE(comandos->selecionacliente(QStringLiteral("8")));
    janelas.abertas.clear();
    comandos->finaliza({});
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Cliente selecionado não possui todas informações necessárias para tele-entrega"));
    EXPECT_EQ(janelas.abertas, QStringList{QStringLiteral("clientes:8")});
    EXPECT_TRUE(janelas.pedidos.isEmpty());

    // A complete customer: the delivery is programmed for now, then the sale goes on.
    ASSERT_TRUE(comandos->selecionacliente(QStringLiteral("7")));
    janelas.abertas.clear();
    comandos->finaliza({});
    EXPECT_EQ(janelas.abertas, (QStringList{QStringLiteral("entrega"), QStringLiteral("fechamento")}));
    EXPECT_EQ(janelas.entregaRecebida.data, QDate(2026, 12, 13));
    EXPECT_EQ(janelas.entregaRecebida.hora, QTime(10, 30));
    EXPECT_DOUBLE_EQ(cabecalho().frete, 7.5);
    // 10 of product plus the 7.5 freight the fake returned.
    EXPECT_DOUBLE_EQ(janelas.pedidos.value(0).valorOperacao, 17.5); // the freight is charged
    EXPECT_TRUE(cabecalhoGravado().teleEntrega);
}

// Two coupons share the identification "MESA 5", and the higher-numbered one (10) is repeated. Its
// customer, seller and second identification come back along with its lines.
TEST_P(ComandosNoBanco, RepeteAUltimaVendaDaIdentificacao)
{
    const Banco &b = dm->banco();
    executa(b, QStringLiteral("INSERT INTO cupom (numero, codigo, vendedor) VALUES (5, 8, 1), (10, 7, 2), (11, 8, 1)"));
    executa(b, QStringLiteral("INSERT INTO cupom9 (numero, id1, id2) VALUES (5, 'MESA 5', 'A'), (10, 'MESA 5', 'B'), "
                              "(11, 'MESA 6', 'C')"));
    executa(b, QStringLiteral("INSERT INTO cupom1 (numero, item, codigo, qtde, valor, custo, desconto) VALUES "
                              "(5, 501, 3, 9, 12, 6, 0), (10, 1002, 3, 1, 12, 5, 0), (10, 1001, 2, 2, 10, 3, 10)"));
    // The surrounding blanks are ignored when matching the identification.
    ASSERT_TRUE(comandos->repeteVenda(QStringLiteral(" MESA 5 ")));
    EXPECT_EQ(cabecalho().cliente, 7);
    EXPECT_EQ(cabecalho().nomeCliente, QStringLiteral("MARIA"));
    EXPECT_EQ(cabecalho().vendedor, 2);
    EXPECT_EQ(cabecalho().nomeVendedor, QStringLiteral("Chefe"));
    EXPECT_EQ(cabecalho().id[1], QStringLiteral("B"));
    const QList<LinhaVenda> l = venda->linhas();
    ASSERT_EQ(l.size(), 2);
    EXPECT_EQ(l[0].codigo, 2); // in item order
    EXPECT_DOUBLE_EQ(l[0].qtde, 2);
    // The stored discount of 10 works as a percentage: 10 less 10% is 9, and two units give 18 net
    // against 20 gross.
    EXPECT_DOUBLE_EQ(l[0].liquidou, 9);
    EXPECT_DOUBLE_EQ(l[0].liquido, 18);
    EXPECT_DOUBLE_EQ(l[0].bruto, 20);
    EXPECT_DOUBLE_EQ(l[0].descontop, 10);
    // Cost and stock are read from today's product (4 and 30), not from the coupon's cost of 3.
    EXPECT_DOUBLE_EQ(l[0].custo, 4); // today's cost, not the sale's
    EXPECT_DOUBLE_EQ(l[0].estoque, 30);
    EXPECT_EQ(l[0].codigoVendedor, 2);
    EXPECT_EQ(l[0].codigoAtendente, 1);
    EXPECT_EQ(l[1].codigo, 3);
    // 18 from product 2 plus 12 from one unit of product 3.
    EXPECT_DOUBLE_EQ(venda->totais().liquido, 30);

    // An identification nobody used adds nothing.
    EXPECT_FALSE(comandos->repeteVenda(QStringLiteral("MESA 9")));
    EXPECT_EQ(venda->linhas().size(), 2);
}

// Unknown services and empty data are refused with their messages. A sold service keeps the
// description and value given, rather than the registered ones.
TEST_P(ComandosNoBanco, VendaDeServico)
{
    EXPECT_FALSE(comandos->servico(99));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O cadastro solicitado não foi encontrado !"));
    EXPECT_FALSE(comandos->vendeServico(0, {}, 0, {}));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Falta dados para salvar o registro !"));
    ASSERT_TRUE(comandos->servico(5));
    // The chosen employee sells the line, while the session's attendant stays recorded on it.
    ASSERT_TRUE(comandos->vendeServico(5, QStringLiteral("MONTAGEM DE MOVEL"), 45, Usuario{2, QStringLiteral("Chefe")}));
    const QList<LinhaVenda> l = venda->linhas();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].tipo, TipoLinha::Servico);
    EXPECT_TRUE(l[0].mo);
    EXPECT_EQ(l[0].un, QStringLiteral("UN"));
    EXPECT_EQ(l[0].descricao, QStringLiteral("MONTAGEM DE MOVEL"));
    EXPECT_DOUBLE_EQ(l[0].liquido, 45);
    EXPECT_EQ(l[0].codigoVendedor, 2);
    EXPECT_EQ(l[0].codigoAtendente, 1);
    EXPECT_DOUBLE_EQ(venda->totais().mo, 45);
}

// Each door is first tried without the manager's password, then with it. The customer and the
// product in the entry supply what each screen opens with.
TEST_P(ComandosNoBanco, PortasGuardadasPorPermissao)
{
    altera([&](CabecalhoVenda &c) { c.cliente = 7; });
    // Refreshes the open amount, so that receiving titles finds customer 7 owing.
    comandos->atualizaVencimentos();
    // The return door needs a product in the entry, and it opens the products sold to customer 7
    // of code 2.
    ASSERT_EQ(entrada->carrega(2, false), Foco::Quantidade); // the product in the entry
    struct Caso {
        const char *nome;
        std::function<void()> comando;
        int permissao;
        QString recusa, aberta;
    } casos[] = {
        {"convênio", [&] { comandos->convenio(); }, 170, QStringLiteral("Usuário não autorizado a efetuar a operação !"),
         QStringLiteral("convenio")},
        {"receitas", [&] { comandos->receitas(); }, 219, QStringLiteral("O Usuário não habilitado para essa operação !"),
         QStringLiteral("receitas")},
        {"troca", [&] { comandos->trocaDevolucao(2, true); }, 212,
         QStringLiteral("Usuário não autorizado a efetuar a operação !"), QStringLiteral("vendidos:7:2")},
        {"suprimento", [&] { comandos->suprimento(); }, 218,
         QStringLiteral("Usuário não autorizado a realizar a operação !"), QStringLiteral("suprimento")},
        {"recebimento", [&] { comandos->recebimento(); }, 227,
         QStringLiteral("Usuário não autorizado a realizar a operação ! (227)"), QStringLiteral("recebimento:7")},
        {"orçamentos", [&] { comandos->orcamentos(); }, 235, {}, QStringLiteral("orcamentos")},
    };
    // The collections are cleared on each pass, so a row sees only its own prompts and screens.
    for (const Caso &c : casos) {
        operador.mensagens.clear();
        operador.permissoesPedidas.clear();
        janelas.abertas.clear();
        c.comando(); // the password dialog is left
        EXPECT_EQ(operador.permissoesPedidas, QList<int>{c.permissao}) << c.nome;
        EXPECT_EQ(operador.mensagens, c.recusa.isEmpty() ? QStringList() : QStringList{c.recusa}) << c.nome;
        EXPECT_TRUE(janelas.abertas.isEmpty()) << c.nome;
        senhaDoGerente();
        c.comando();
        EXPECT_EQ(janelas.abertas, QStringList{c.aberta}) << c.nome;
    }
    // Cash movements always ask for the password, even of an attendant who holds 218.
    executa(dm->banco(), QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (?, 218)"), {sessao->atendente});
    operador.permissoesPedidas.clear();
    janelas.abertas.clear();
    comandos->suprimento();
    EXPECT_EQ(operador.permissoesPedidas, QList<int>{218});
    EXPECT_TRUE(janelas.abertas.isEmpty());
}

// The manager's password is given first, so any refusal below comes from the door's own condition,
// not from a permission.
TEST_P(ComandosNoBanco, PortasComSuasCondicoes)
{
    // A return needs the product in the entry.
    senhaDoGerente();
    comandos->trocaDevolucao(0, false);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Informe o produto que deseja fazer a devolução !"));
    // Titles: the customer must owe something.
    comandos->recebimento();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Este cliente não tem vencimentos em aberto !"));
    comandos->pagamentoCliente();
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Operação não permitida sem seleção do cliente e valor pendente !"));
    ASSERT_TRUE(comandos->selecionacliente(QStringLiteral("7")));
    // With Maria chosen, paying her account hands the 50 open to the completion window as a
    // payment by account.
    comandos->pagamentoCliente();
    ASSERT_EQ(janelas.pedidos.size(), 1);
    EXPECT_EQ(janelas.pedidos[0].tipoOperacao, ModoOperacao::PagamentoPorConta);
    EXPECT_DOUBLE_EQ(janelas.pedidos[0].valorOperacao, 50);
    // A pre-sale terminal takes no cash movements nor title receipts.
    ajusta(QStringLiteral("UPDATE path SET OX_prevenda = ?"), {true});
    operador.permissoesPedidas.clear();
    comandos->suprimento();
    comandos->recebimento();
    EXPECT_EQ(operador.mensagens.mid(operador.mensagens.size() - 2),
              QStringList(2, QStringLiteral("O Orvex não está habilitado para essa operação !")));
    EXPECT_TRUE(operador.permissoesPedidas.isEmpty());
    // History only of products that exist.
    comandos->historicoProduto(99, false);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não é possível ver o histórico deste produto !"));
    comandos->historicoProduto(3, false);
    EXPECT_EQ(janelas.abertas.last(), QStringLiteral("historico:3"));
}

// Opening the drawer sends the printer model's drawer sequence through the terminal's spooler, but
// only with permission, and it leaves a log entry.
TEST_P(ComandosNoBanco, GavetaPelaImpressoraDoTerminal)
{
    // The sequence is kept as "#"-separated numbers in the local database. Each number reaches the
    // spooler as one byte of the five expected below.
    executa(dm->local(), QStringLiteral("INSERT INTO iescpos (codigo, descricao, gaveta, largura) VALUES (99, 'EPSON', "
                                        "'27#112#0#25#250', 48)"));
    ajusta(QStringLiteral("UPDATE path SET OX_Impressora_modelo = 99, OX_Nome_Impressora_80mm = 'recibos'"));
    // Refused without the manager's password, so no job reaches the spooler.
    EXPECT_FALSE(comandos->abreGaveta()); // refused: nothing sent
    EXPECT_TRUE(gravador.trabalhos.isEmpty());
    senhaDoGerente();
    EXPECT_TRUE(comandos->abreGaveta());
    ASSERT_EQ(gravador.trabalhos.size(), 1);
    EXPECT_EQ(gravador.trabalhos[0], QByteArray("\x1bp\x00\x19\xfa", 5));
    // Every file under the work folder is searched for the log line recording the manual opening.
    bool registrado = false;
    QDirIterator it(pasta.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("ABERTURA DA GAVETA MANUALMENTE"))
            registrado = true;
    }
    EXPECT_TRUE(registrado);
}

// Called for the checkout scale with no model set, the command refuses. From the product field it
// opens anyway, and once a model is set it opens in both cases.
TEST_P(ComandosNoBanco, BalancaDeCheckoutPedeModeloForaDoProduto)
{
    EXPECT_FALSE(comandos->balancaCheckout(true));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Nenhume modelo de balança de checkout selecionado !"));
    EXPECT_TRUE(janelas.abertas.isEmpty());
    EXPECT_TRUE(comandos->balancaCheckout(false)); // from the product field, or with a model
    ajusta(QStringLiteral("UPDATE path SET Balanca_Checkout_modelo = 2"));
    EXPECT_TRUE(comandos->balancaCheckout(true));
    EXPECT_EQ(janelas.abertas, (QStringList{QStringLiteral("balanca"), QStringLiteral("balanca")}));
}

// Each test of this fixture runs once per database engine.
ORVEX_NOS_DOIS_MOTORES(ComandosNoBanco);

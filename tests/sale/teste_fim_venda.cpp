// The payment window's decisions: payments by shortcut, change and voucher
// change, instalments, discounts, the credit limit, electronic payments
// settled and reversed, and OK reaching the closing.
#include "support/venda_teste.h"

#include "fim_teste.h"

#include "admin/loja.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "sale/fim_venda.h"
#include "sale/linhas_venda.h"
#include "sale/registros_fechamento.h"
#include "sale/valores_venda.h"

#include <QTemporaryDir>

using namespace orvex;
using namespace orvex::teste;

namespace {

// A card peer that approves or refuses on cue and records what it was asked.
class PeerFalso final : public PeerPagamento
{
public:
    QList<bool> aprova;   // answers for the charges, in order (none left: refused)
    QList<bool> estorna;  // answers for the reversals
    QStringList cobrados, estornados, documentos, confirmados;
    int proximoNsu = 1;

    bool paga(LinhaPagamento &linha, const QString &documento, int) override
    {
        cobrados << linha.forma;
        documentos << documento;
        if (aprova.isEmpty() || !aprova.takeFirst())
            return false;
        linha.nsu = QStringLiteral("NSU%1").arg(proximoNsu++);
        linha.tipoIntegracao = 1;
        return true;
    }
    bool cancela(const LinhaPagamento &linha) override
    {
        estornados << linha.nsu;
        return !estorna.isEmpty() && estorna.takeFirst();
    }
    void confirma(const LinhaPagamento &linha) override { confirmados << linha.nsu; }
};

} // namespace

class FimNoBanco : public VendaPorMotor
{
protected:
    void SetUp() override
    {
        VendaPorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        relogio.ajusta(QDateTime(QDate(2026, 12, 13), QTime(11, 0)));
        ajusta(QStringLiteral("UPDATE path SET OX_formatroco = 'DINHEIRO', OX_formatroca = 'TROCA'"));
        const Banco &b = dm->banco();
        executa(b, QStringLiteral("INSERT INTO sistema (codigo, juro) VALUES (1, 3)"));
        executa(b, QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES (1, 'Ana', 'ANA', '1'), "
                                  "(2, 'Chefe', 'CHEFE', '9')"));
        executa(b, QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (2, 236), (2, 237), (2, 220)"));
        executa(b, QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho, taxa_encargo) VALUES "
                                  "(1, 'DINHEIRO', 0, 'D', 0), (2, 'CREDIARIO', 1, 'R', 0), (3, 'CARTAO TEF', 2, 'T', 0), "
                                  "(4, 'CARTAO POS', 3, 'P', 5), (5, 'VALE', 5, 'V', 0), (6, 'CONVENIO', 7, 'C', 0)"));
        executa(b, QStringLiteral("INSERT INTO desdobra (codigo, descricao, parcelas, tipo, vencimento_dia, "
                                  "inicio_parcelamento_mes_atual, forma, aplicar_juro, com_entrada) VALUES "
                                  "(1, '3X', 3, 1, 20, 1, 'CREDIARIO', ?, ?)"),
                {false, false});
        executa(b, QStringLiteral("INSERT INTO cliente (codigo, nome, limite, limitar, bloqueio) VALUES "
                                  "(1, 'CONSUMIDOR', 0, NULL, NULL), (7, 'MARIA', 150, ?, NULL), (8, 'JOSE', 0, NULL, ?)"),
                {true, true});
        executa(b, QStringLiteral("INSERT INTO cr (nro, codigo, valor, baixado) VALUES (1, 7, 40, NULL)"));
        sessao->atendente = 1;
        sessao->quemfez = 1;
        rele();
        dialogos.venda = venda.get();
        eletronico.definePeer(EventoPagamento::Tef, &tef);
    }
    std::unique_ptr<FimDeVenda> fim(double bruto, double desconto = 0, double devolucoes = 0)
    {
        PedidoFechamento pedido;
        pedido.valorOperacao = bruto;
        pedido.desconto = desconto;
        pedido.devolucoes = devolucoes;
        auto f = std::make_unique<FimDeVenda>(*terminal,
                                              ExtrasFim{.venda = *venda,
                                                        .dialogos = dialogos,
                                                        .eletronico = eletronico,
                                                        .fechamento = &fechamento},
                                              pedido);
        f->ativa();
        return f;
    }

    // 100,00 on two cards, 60,00 and 40,00, answered as given at the first
    // OK; the closing refuses until a test lets it.
    std::unique_ptr<FimDeVenda> doisCartoes(QList<bool> aprova)
    {
        fechamento.recusa = true;
        auto f = fim(100);
        f->atalho(u'T');
        f->entra(60);
        f->atalho(u'T');
        f->entra(40);
        tef.aprova = aprova;
        return f;
    }

    DialogosFalsos dialogos;
    PeerFalso tef;
    ProcessarPagamentoEletronico eletronico;
    FechamentoFalso fechamento;
};

TEST_P(FimNoBanco, DinheiroComTrocoEDivididoEmFormas)
{
    auto f = fim(100, 10);
    EXPECT_EQ(f->titulo(), QStringLiteral("Encerramento de venda"));
    EXPECT_DOUBLE_EQ(f->totais().total, 90);
    EXPECT_DOUBLE_EQ(f->totais().valor, 90);

    // A shortcut nobody has leaves no method: Enter opens the search, which is left.
    f->atalho(u'x');
    EXPECT_TRUE(f->forma().isEmpty());
    EXPECT_EQ(f->entra(50), FocoFim::Valor);
    EXPECT_EQ(dialogos.abertos, QStringList{QStringLiteral("formas")});
    EXPECT_TRUE(f->pagamentos().isEmpty());

    f->atalho(u'p'); // card with 5% surcharge on 40,00
    EXPECT_EQ(f->entra(40), FocoFim::Valor);
    EXPECT_DOUBLE_EQ(f->totais().encargos, 2);
    EXPECT_DOUBLE_EQ(f->totais().total, 92);
    EXPECT_DOUBLE_EQ(f->totais().valor, 50);
    f->atalho(u'd');
    f->entra(0);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O valor do pagamento está incorreto !"));
    EXPECT_EQ(f->entra(60), FocoFim::Ok);
    EXPECT_DOUBLE_EQ(f->totais().troco, 10); // 42,00 + 60,00 on 92,00
    EXPECT_DOUBLE_EQ(f->totais().saldo, 0);

    fechamento.recusa = true;
    EXPECT_FALSE(f->ok());
    ASSERT_EQ(fechamento.fechados.size(), 1);
    const auto p = venda->pagamentos();
    ASSERT_EQ(p.size(), 2);
    EXPECT_DOUBLE_EQ(p[0].valor, 42);
    EXPECT_DOUBLE_EQ(p[0].saldo, 42);
    EXPECT_TRUE(p[1].abatertroco); // the change leaves the cash
    EXPECT_DOUBLE_EQ(p[1].saldo, 50);
}

// The surcharge dialog's charges are the row's: 15,00 on 290,00 is a rate of
// 5,17 % as the dialog shows it, which would give 14,99.
TEST_P(FimNoBanco, EncargosDoDialogoSaoOsDaLinha)
{
    ajusta(QStringLiteral("UPDATE path SET OX_Editar_Taxa_Encargos = ?"), {true});
    auto f = fim(500);
    dialogos.encargosDigitados = 15;
    f->atalho(u'p');
    f->entra(290);
    const auto p = venda->pagamentos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_DOUBLE_EQ(p[0].valor, 305);
    EXPECT_DOUBLE_EQ(p[0].saldo, 290);
    EXPECT_DOUBLE_EQ(f->totais().encargos, 15);
}

TEST_P(FimNoBanco, TrocoComoValeEDevolucaoMaiorQueAVenda)
{
    auto f = fim(50);
    f->atalho(u'D');
    f->entra(70);
    EXPECT_DOUBLE_EQ(f->totais().troco, 20);
    f->alternaTrocoComoVale();
    EXPECT_DOUBLE_EQ(f->totais().troco, 0);
    EXPECT_DOUBLE_EQ(f->totais().vale, 20);
    fechamento.recusa = true;
    f->ok();
    ASSERT_EQ(fechamento.fechados.size(), 1);
    EXPECT_DOUBLE_EQ(fechamento.fechados[0].vale, 20);
    // The cash row keeps the sale's share; the voucher records the rest.
    EXPECT_TRUE(venda->pagamentos()[0].abatertroco);
    EXPECT_DOUBLE_EQ(venda->pagamentos()[0].saldo, 50);

    // Goods worth more than the sale: the exchange row pays it, the rest is a voucher.
    venda->limpaPagamentos();
    auto g = fim(30, 0, 45);
    const auto p = g->pagamentos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_EQ(p[0].evento, EventoPagamento::Troca);
    EXPECT_EQ(p[0].forma, QStringLiteral("TROCA"));
    EXPECT_TRUE(g->trocoComoVale());
    EXPECT_DOUBLE_EQ(g->totais().vale, 15);
}

// The drawer over the payment mixes: the cash movements of a sale add up to
// the cash that entered the drawer less the cash handed back, and the payment
// rows keep, between them, exactly the sale's total.
TEST_P(FimNoBanco, GavetaConfereEmCadaMisturaDePagamentos)
{
    struct Pago {
        char16_t atalho;
        double valor;
    };
    struct Caso {
        const char *nome;
        double venda, devolucoes;
        QList<Pago> pagos;
        bool trocoComoVale;
        double dinheiro, vale; // net cash in the drawer, change kept as a voucher
    };
    const Caso casos[] = {
        {"dinheiro com troco", 50, 0, {{u'D', 70}}, false, 50, 0},
        {"dinheiro com troco em vale", 50, 0, {{u'D', 70}}, true, 70, 20},
        {"devolução acima da venda", 30, 45, {}, true, 0, 15},
        {"cartão e dinheiro com troco", 60, 0, {{u'T', 50}, {u'D', 20}}, false, 10, 0},
        {"cartão acima da venda, troco em dinheiro", 50, 0, {{u'T', 70}}, false, -20, 0},
        {"crediário e dinheiro com troco", 100, 0, {{u'R', 60}, {u'D', 50}}, false, 40, 0},
        {"vale acima da venda", 10, 0, {{u'V', 25}}, true, 0, 15},
    };
    altera([](CabecalhoVenda &c) { c.cliente = 7; });
    dialogos.vale = ValeCompras{QStringLiteral("V1"), 7, QStringLiteral("MARIA"), QDate(2026, 12, 1), 25};
    fechamento.recusa = true; // the work tables stay to be read
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        venda->limpaPagamentos();
        fechamento.fechados.clear();
        tef.aprova = {true, true};
        auto f = fim(c.venda, 0, c.devolucoes);
        for (const Pago &p : c.pagos) {
            f->atalho(p.atalho);
            f->entra(p.valor);
            if (p.atalho == u'R')
                f->parcelasManuais(1, 30, 30, 0); // one instalment in 30 days
        }
        if (f->trocoComoVale() != c.trocoComoVale)
            f->alternaTrocoComoVale();
        f->ok();
        ASSERT_EQ(fechamento.fechados.size(), 1) << operador.mensagens.join(u'|').toStdString();

        DadosFechamento d;
        d.venda = 42;
        d.totais = fechamento.fechados.first();
        d.pagamentos = venda->pagamentos();
        d.formaTroco = QStringLiteral("DINHEIRO");
        d.agora = relogio.agora();
        double dinheiro = 0, mantido = 0;
        for (const Registro &r : registros_vale_troco(d) + registros_pagamentos(d))
            if (r.tabela == QLatin1String("pdv1") && r.valor("forma").toString() == QLatin1String("DINHEIRO"))
                dinheiro += r.valor("entrada").toDouble() - r.valor("saida").toDouble();
        for (const LinhaPagamento &p : d.pagamentos)
            mantido += p.saldo;
        EXPECT_NEAR(dinheiro, c.dinheiro, 0.001);
        EXPECT_NEAR(mantido, d.totais.total, 0.001);
        EXPECT_NEAR(d.totais.vale, c.vale, 0.001);
    }
}

TEST_P(FimNoBanco, PlanoMensalPedeClienteEDaOsVencimentos)
{
    auto f = fim(100);
    // The consumer cannot buy on instalments: the search opens and is left.
    f->planoMensal(1);
    EXPECT_TRUE(dialogos.abertos.contains(QStringLiteral("cliente")));
    EXPECT_TRUE(f->pagamentos().isEmpty());
    dialogos.clienteEscolhido = 7;
    EXPECT_EQ(f->planoMensal(1), FocoFim::Ok);
    const auto p = f->pagamentos();
    ASSERT_EQ(p.size(), 3);
    EXPECT_EQ(p[0].venc, QDate(2027, 1, 20));
    EXPECT_EQ(p[2].venc, QDate(2027, 3, 20));
    EXPECT_DOUBLE_EQ(p[2].valor, 33.34);
    EXPECT_FALSE(p[0].pgto);
    EXPECT_EQ(p[0].evento, EventoPagamento::Receber);
    // A receivable's due date can be moved, never to the past.
    dialogos.dataEscolhida = QDate(2026, 12, 1);
    f->vencimento(p[0].id);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Vencimento inválido !"));
    dialogos.dataEscolhida = QDate(2027, 1, 25);
    f->vencimento(p[0].id);
    EXPECT_EQ(f->pagamentos()[0].venc, QDate(2027, 1, 25));
}

TEST_P(FimNoBanco, ParcelasManuaisComJuros)
{
    altera([&](CabecalhoVenda &c) { c.cliente = 7; });
    altera([&](CabecalhoVenda &c) { c.nomeCliente = QStringLiteral("MARIA"); });
    auto f = fim(100);
    f->atalho(u'R');
    EXPECT_EQ(f->entra(100), FocoFim::Parcelamento);
    EXPECT_DOUBLE_EQ(f->taxaJuros(), 3);
    f->parcelasManuais(2, 30, 30, 3);
    const auto p = f->pagamentos();
    ASSERT_EQ(p.size(), 2);
    EXPECT_DOUBLE_EQ(p[0].valor, 52.25);
    EXPECT_EQ(p[1].venc, QDate(2027, 2, 11));
    EXPECT_DOUBLE_EQ(f->totais().encargos, 4.5);
    EXPECT_DOUBLE_EQ(f->totais().total, 104.5);
    EXPECT_DOUBLE_EQ(f->totais().saldo, 0);
}

TEST_P(FimNoBanco, ParcelasManuaisPedemOsDadosDaVenda)
{
    // The consumer buys: the sale-data dialog (not the search) is where a customer is given.
    auto f = fim(100);
    f->atalho(u'R');
    EXPECT_EQ(f->entra(100), FocoFim::Valor);
    EXPECT_EQ(dialogos.abertos, QStringList{QStringLiteral("dados")});
    dialogos.clienteEscolhido = 7;
    f->atalho(u'R');
    EXPECT_EQ(f->entra(100), FocoFim::Parcelamento);
}

TEST_P(FimNoBanco, PlanoDoPainelParcelaOValorDigitado)
{
    altera([&](CabecalhoVenda &c) { c.cliente = 7; });
    altera([&](CabecalhoVenda &c) { c.nomeCliente = QStringLiteral("MARIA"); });
    auto f = fim(100);
    f->atalho(u'R');
    EXPECT_EQ(f->entra(60), FocoFim::Parcelamento);
    FocoFim foco = FocoFim::Ok;
    const auto plano = f->planoDoPainel(1, foco); // the monthly 3X
    ASSERT_TRUE(plano && plano->mensal());
    EXPECT_EQ(foco, FocoFim::Valor); // 40,00 still to pay
    const auto p = f->pagamentos();
    ASSERT_EQ(p.size(), 3);
    EXPECT_DOUBLE_EQ(p[0].valor + p[1].valor + p[2].valor, 60);
    EXPECT_DOUBLE_EQ(f->totais().saldo, 40);
    // An unknown code is refused and says so.
    EXPECT_FALSE(f->planoDoPainel(99, foco));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("O ítem solicitado não foi encontrado !"));
}

TEST_P(FimNoBanco, ValeUmaVezPorVenda)
{
    dialogos.vale = ValeCompras{QStringLiteral("V1"), 7, QStringLiteral("MARIA"), QDate(2026, 12, 1), 25};
    auto f = fim(100);
    f->atalho(u'V');
    f->entra(10);
    const auto p = f->pagamentos();
    ASSERT_EQ(p.size(), 1);
    EXPECT_DOUBLE_EQ(p[0].valor, 25); // the whole voucher, whatever was typed
    EXPECT_EQ(p[0].numero, QStringLiteral("V1"));
    EXPECT_FALSE(p[0].pgto);
    EXPECT_EQ(cabecalho().cliente, 7); // the voucher's owner buys
    f->atalho(u'V');
    f->entra(10);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Este vale já foi lançado nesta venda !"));
    EXPECT_EQ(f->pagamentos().size(), 1);
    EXPECT_DOUBLE_EQ(f->totais().pagamentos, 25);
}

TEST_P(FimNoBanco, DescontoSobPermissaoEArredondamento)
{
    auto f = fim(100, 10);
    dialogos.desconto = Descontos{15, 15, 85};
    f->descontos(); // no permission: refused, nothing changes
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Usuário não autorizado a realizar a operação !"));
    EXPECT_DOUBLE_EQ(f->totais().total, 90);
    senhaDoGerente();
    f->descontos();
    EXPECT_DOUBLE_EQ(f->totais().total, 85);
    EXPECT_DOUBLE_EQ(f->totais().desconto, 15);
    // Line discounts plus rounding make the whole discount.
    EXPECT_DOUBLE_EQ(f->totais().arredondamento, 5);
    EXPECT_DOUBLE_EQ(f->totais().descontoProdutos + f->totais().arredondamento, f->totais().desconto);
    // An agreement payment takes no discount on the total.
    altera([](CabecalhoVenda &c) { c.cliente = 7; });
    auto convenio = fim(100, 10);
    senhaDoGerente();
    convenio->descontos();
    ASSERT_DOUBLE_EQ(convenio->totais().total, 85);
    convenio->atalho(u'C');
    convenio->entra(85);
    EXPECT_FALSE(convenio->ok());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não é possível dar desconto no total em venda com forma de Pagamento do Convênio!"));
    EXPECT_TRUE(fechamento.fechados.isEmpty());
    venda->limpaPagamentos();
    altera([](CabecalhoVenda &c) { c.cliente = 0; });

    // A net above the current one raises the sale's last line instead, as a
    // new unit value of three decimals under the line's own discount: the
    // line's net stays what a reader derives from it and the head follows
    // the line, gross and discount included.
    struct Acrescimo {
        double qtde, unitario, descontop, pedido, novoUnitario, bruto, total;
    };
    const Acrescimo acrescimos[] = {{1, 100, 0, 104, 104, 104, 104},
                                    {3, 10, 0, 31, 10.333, 31, 31},
                                    {7, 10, 0, 70.01, 10.001, 70.01, 70.01},
                                    {3, 10.91, 5, 32, 10.667, 33.68, 32},
                                    {2, 5, 100, 3, 1.5, 3, 3}};
    for (const Acrescimo &a : acrescimos) {
        SCOPED_TRACE(a.qtde);
        ASSERT_TRUE(venda->limpa());
        LinhaVenda linha;
        linha.codigo = 2;
        linha.qtde = a.qtde;
        linha.valor = a.unitario;
        linha.descontop = a.descontop;
        linha.liquidou = a.unitario - a.unitario * a.descontop / 100.0;
        linha.liquido = liquido_linha(a.qtde, a.unitario, a.descontop);
        linha.bruto = arredonda_abnt(a.qtde * a.unitario, 2);
        ASSERT_TRUE(venda->gravaLinha(linha));
        auto g = fim(linha.bruto, arredonda_abnt(linha.bruto - linha.liquido, 2));
        dialogos.desconto = Descontos{0, 0, a.pedido};
        senhaDoGerente();
        g->descontos();
        const LinhaVenda subiu = venda->linhas().value(0);
        EXPECT_DOUBLE_EQ(subiu.liquidou, a.novoUnitario);
        EXPECT_DOUBLE_EQ(subiu.liquido, a.total);
        EXPECT_DOUBLE_EQ(liquido_linha(subiu.qtde, subiu.valor, subiu.descontop), subiu.liquido);
        EXPECT_DOUBLE_EQ(subiu.bruto, a.bruto);
        EXPECT_DOUBLE_EQ(g->totais().total, a.total);
        EXPECT_DOUBLE_EQ(g->totais().bruto, a.bruto);
        EXPECT_DOUBLE_EQ(g->totais().descontoProdutos, arredonda_abnt(a.bruto - a.total, 2));
        EXPECT_DOUBLE_EQ(g->totais().arredondamento, 0);
    }
}

TEST_P(FimNoBanco, LimiteDeCredito)
{
    altera([&](CabecalhoVenda &c) { c.cliente = 7; }); // limit 150, 40 open
    altera([&](CabecalhoVenda &c) { c.nomeCliente = QStringLiteral("MARIA"); });
    auto f = fim(120);
    f->atalho(u'R');
    f->entra(120);
    f->parcelasManuais(1, 30, 30, 0);
    EXPECT_FALSE(f->ok()); // not released
    EXPECT_EQ(operador.mensagens.value(operador.mensagens.size() - 2),
              QStringLiteral("O limite de crédito será excedido em R$ 10,00. Liberar ?!"));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Venda não autorizada !"));
    EXPECT_TRUE(fechamento.fechados.isEmpty());
    operador.respostas = {true};
    senhaDoGerente();
    EXPECT_TRUE(f->ok());
    EXPECT_EQ(fechamento.fechados.size(), 1);

    // A blocked customer has no credit at all.
    venda->limpaPagamentos();
    altera([&](CabecalhoVenda &c) { c.cliente = 8; });
    auto g = fim(10);
    g->atalho(u'R');
    g->entra(10);
    g->parcelasManuais(1, 30, 30, 0);
    EXPECT_FALSE(g->ok());
    EXPECT_EQ(operador.mensagens.value(operador.mensagens.size() - 2),
              QStringLiteral("O limite de crédito será excedido em R$ 10,00. Liberar ?!"));
}

TEST_P(FimNoBanco, FaltaPagamentoNaoFecha)
{
    auto f = fim(100);
    f->atalho(u'D');
    f->entra(30);
    EXPECT_FALSE(f->ok());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Falta pagamento para a venda !"));
    EXPECT_TRUE(fechamento.fechados.isEmpty());
}

TEST_P(FimNoBanco, FaltaDeEstoqueEFechamentoAutomatico)
{
    ajusta(QStringLiteral("UPDATE path SET OX_Senha_Vender_Sem_Estoque = ?"), {true});
    LinhaVenda linha;
    linha.codigo = 2;
    linha.ref = QStringLiteral("CB-2");
    linha.descricao = QStringLiteral("CABO");
    linha.qtde = 3;
    linha.estoque = 1;
    linha.valor = linha.liquidou = 10;
    linha.liquido = linha.bruto = 30;
    ASSERT_TRUE(venda->gravaLinha(linha));
    auto f = fim(30);
    f->atalho(u'D');
    EXPECT_EQ(f->entra(30), FocoFim::Ok);
    // The shortage is listed; going on needs permission 220.
    operador.respostas = {true};
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Falta estoque para realizar a venda !\n"
                                                           "Os produtos abaixo não possuem estoque disponível para "
                                                           "finalizar a operação.\n") +
                                            alinha_esquerda(QStringLiteral("CB-2"), 15) + u' ' +
                                            alinha_esquerda(QStringLiteral("CABO"), 35) + QStringLiteral(" 2,000")))
        << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(operador.permissoesPedidas, QList<int>{220});
    EXPECT_TRUE(fechamento.fechados.isEmpty());
    operador.respostas = {true};
    senhaDoGerente();
    EXPECT_TRUE(f->ok());
    EXPECT_EQ(fechamento.fechados.size(), 1);

    // Paid in full with automatic closing on: the amount alone closes the sale.
    ajusta(QStringLiteral("UPDATE path SET OX_Senha_Vender_Sem_Estoque = ?, OX_Fechar_Tela_de_Fim_Automatico = ?"),
           {false, true});
    venda->limpaPagamentos();
    auto g = fim(30);
    g->atalho(u'D');
    g->entra(20);
    EXPECT_EQ(fechamento.fechados.size(), 1);
    g->atalho(u'D');
    g->entra(10);
    EXPECT_EQ(fechamento.fechados.size(), 2);
}

TEST_P(FimNoBanco, TefAprovadoNaoECobradoDuasVezes)
{
    auto f = doisCartoes({true, false}); // the second card is refused
    EXPECT_FALSE(f->ok());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não foi possível finalizar a transação com TEF ou PIX !"));
    EXPECT_EQ(tef.cobrados.size(), 2);
    tef.aprova = {true};
    f->ok();
    EXPECT_EQ(fechamento.fechados.size(), 1);
    EXPECT_EQ(tef.cobrados.size(), 3); // only the refused one again
    const auto p = venda->pagamentos();
    EXPECT_EQ(p[0].nsu, QStringLiteral("NSU1"));
    EXPECT_EQ(p[1].nsu, QStringLiteral("NSU2"));

    // A kind without its peer set up is never approved.
    venda->limpaPagamentos();
    ProcessarPagamentoEletronico semPeers;
    LinhaPagamento pix;
    pix.evento = EventoPagamento::Pix;
    EXPECT_FALSE(semPeers.processa(pix, {}, 1));
    LinhaPagamento dinheiro;
    EXPECT_TRUE(semPeers.processa(dinheiro, {}, 1));
}

// The NFC-e number reserved for the card payments is drawn once per sale,
// survives a restart with the sale in progress and goes with every card;
// the cards are confirmed only once the sale was recorded.
TEST_P(FimNoBanco, NumeroNfceReservadoVaiComOsCartoes)
{
    ajusta(QStringLiteral("UPDATE path SET reserva_nfce_ptef = ?"), {true});
    executa(dm->banco(), QStringLiteral("UPDATE sistema SET numero_nfce = 77"));
    auto f = doisCartoes({true, false}); // the second card is refused
    EXPECT_FALSE(f->ok());
    EXPECT_EQ(cabecalhoGravado().nfceReservada, 78);
    EXPECT_TRUE(tef.confirmados.isEmpty());
    tef.aprova = {true};
    fechamento.recusa = false;
    EXPECT_TRUE(f->ok());
    EXPECT_EQ(tef.documentos, QStringList(3, QStringLiteral("NFCe-78")));
    EXPECT_EQ(tef.confirmados, (QStringList{QStringLiteral("NSU1"), QStringLiteral("NSU2")}));
    EXPECT_EQ(valor(QStringLiteral("SELECT numero_nfce FROM sistema")).toInt(), 78);
    EXPECT_EQ(cabecalhoGravado().nfceReservada, 0); // the next sale reserves its own
}

// A surcharged card and a typed card are recorded as not integrated (2),
// with what the operator typed.
TEST_P(FimNoBanco, CartoesNaoIntegrados)
{
    executa(dm->banco(), QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho) VALUES "
                                        "(7, 'CARTAO DIGITADO', 4, 'G')"));
    auto f = fim(100);
    f->atalho(u'p');
    f->entra(40);
    LinhaPagamento digitado;
    digitado.cnpjIntegradora = QStringLiteral("01027058000191");
    digitado.bandeiraCartao = 5;
    digitado.nomeProduto = QStringLiteral("Elo");
    digitado.cAut = QStringLiteral("123456");
    digitado.tipoIntegracao = 1; // "F3 - POS" chosen
    dialogos.cartao = digitado;
    f->atalho(u'g');
    f->entra(62);
    const auto p = venda->pagamentos();
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].tipoIntegracao, 2);
    EXPECT_EQ(p[1].evento, EventoPagamento::Digitavel);
    EXPECT_EQ(p[1].tipoIntegracao, 2);
    EXPECT_EQ(p[1].bandeiraCartao, 5);
    EXPECT_EQ(p[1].cAut, QStringLiteral("123456"));
    EXPECT_EQ(p[1].cnpjIntegradora, QStringLiteral("01027058000191"));
    EXPECT_EQ(p[1].nomeProduto, QStringLiteral("Elo"));
    EXPECT_TRUE(p[1].pgto);
}

TEST_P(FimNoBanco, OperacaoQueNaoSeGravaNaoCobraCartao)
{
    fechamento.aceitaOperacao = false;
    auto f = fim(100);
    f->atalho(u'T');
    f->entra(100);
    tef.aprova = {true};
    EXPECT_FALSE(f->ok());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Operação ainda não disponível neste terminal."));
    EXPECT_TRUE(tef.cobrados.isEmpty());
    EXPECT_TRUE(fechamento.fechados.isEmpty());
}

TEST_P(FimNoBanco, DesistirEstornaOsAprovados)
{
    auto f = doisCartoes({true, true});
    f->ok(); // approved, but the sale was not recorded: the operator leaves
    // The operator says no: nothing is reversed.
    EXPECT_FALSE(f->cancela());
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Existem Pagamentos TEF já efetuados! Deseja cancelar?"));
    EXPECT_TRUE(tef.estornados.isEmpty());
    // The first reversal fails: the second is still reversed, the window stays with the first.
    operador.respostas = {true};
    tef.estorna = {false, true};
    EXPECT_FALSE(f->cancela());
    auto p = venda->pagamentos();
    ASSERT_EQ(p.size(), 2);
    EXPECT_EQ(p[0].nsu, QStringLiteral("NSU1"));
    EXPECT_TRUE(p[1].nsu.isEmpty());
    // Again: only the remaining one, then the payments are gone.
    operador.respostas = {true};
    tef.estorna = {true};
    EXPECT_TRUE(f->cancela());
    EXPECT_EQ(tef.estornados, (QStringList{QStringLiteral("NSU1"), QStringLiteral("NSU2"), QStringLiteral("NSU1")}));
    EXPECT_TRUE(venda->pagamentos().isEmpty());
}

ORVEX_NOS_DOIS_MOTORES(FimNoBanco);

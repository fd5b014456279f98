// PIX at the counter against the provider's stand-in: the payment window
// driven with keys, the payment row and the `pix` log, cancellation,
// refund on abandonment and a charge left behind by a terminal that stopped.

#include "pix_no_caixa.h"

#include "cash/turnos.h"
#include "sale/estorno_venda.h"
#include "sale/fechamento.h"

#include "payments/pix_brcode.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QPushButton>

using namespace orvex;
using namespace orvex::teste;

namespace {

TEST_P(PixNoCaixa, PagoDepoisDeAlgumasConsultasFechaAVenda)
{
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=3"), 200);
    altera([](CabecalhoVenda &c) { c.cliente = 9; });
    // The closing is reached and refuses, so the payment rows stay to be looked at.
    fechamento.recusa = true;
    auto f = fim();
    QString txidGuardado, qrMostrado;
    Passos operador_;
    operador_.quando([] { return pronta(QStringLiteral("AGUARDANDO PAGAMENTO")); }, [&] {
        frmpix *j = janelaPix();
        EXPECT_EQ(j->windowTitle(), QStringLiteral("Comunicação com PAYER"));
        EXPECT_FALSE(j->imagemQr()->pixmap().isNull());
        qrMostrado = j->imagemQr()->toolTip();
        // The txid is in the payment row before the charge is paid.
        txidGuardado = linhaPix().pixTxid;
        // Enter does nothing while the retry button is hidden.
        EXPECT_FALSE(j->botaoTentar()->isVisible());
        QTest::keyClick(j, Qt::Key_Return);
        EXPECT_TRUE(j->isVisible());
        // The provider forgets its tokens mid-poll: the next poll gets a new one.
        EXPECT_EQ(sim.controla(QStringLiteral("/expira-tokens")), 200);
    });
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(operador_.cumpridos());
    EXPECT_EQ(fechamento.fechados.size(), 1);
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Pagamento Realizado")));

    const QJsonObject cobranca = sim.cobranca(txidGuardado);
    EXPECT_EQ(cobranca.value(u"status").toString(), QStringLiteral("CONCLUIDA"));
    EXPECT_EQ(cobranca.value(u"valor").toObject().value(u"original").toString(), QStringLiteral("87.35"));
    EXPECT_EQ(cobranca.value(u"devedor").toObject().value(u"cpf").toString(), QStringLiteral("52998224725"));
    EXPECT_GE(sim.estado().value(u"tokens").toInt(), 2);
    // No copy-and-paste text came: the QR is the BR Code of the charge's location.
    EXPECT_TRUE(qrMostrado.contains(cobranca.value(u"location").toString()));
    EXPECT_TRUE(brcode_crc_confere(qrMostrado));

    // The payment row carries the charge (settled), and the `pix` log has it once.
    const LinhaPagamento p = linhaPix();
    EXPECT_FALSE(txidGuardado.isEmpty());
    EXPECT_EQ(p.nsu, txidGuardado);
    EXPECT_EQ(p.e2e, cobranca.value(u"pix").toArray().at(0).toObject().value(u"endToEndId").toString());
    EXPECT_EQ(p.tipoIntegracao, 1);
    EXPECT_EQ(linhasPix(txidGuardado), 1);
}

TEST_P(PixNoCaixa, NuncaPagoECanceladoNoProvedor)
{
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=nunca"), 200);
    auto f = fim();
    QString txid;
    int consultas = 0;
    Passos operador_;
    // The operator gives up, then thinks again: the charge stays and is polled.
    operador_
        .quando([] { return pronta(QStringLiteral("AGUARDANDO PAGAMENTO")); }, [&] {
            txid = linhaPix().pixTxid;
            operador.respostas = {false};
            QTest::keyClick(janelaPix(), Qt::Key_Escape);
            consultas = sim.cobranca(txid).value(u"consultas").toInt();
        })
        .quando([&] { return pronta() && sim.cobranca(txid).value(u"consultas").toInt() > consultas + 1; }, [&] {
            EXPECT_EQ(sim.cobranca(txid).value(u"status").toString(), QStringLiteral("ATIVA"));
            operador.respostas = {true};
            QTest::keyClick(janelaPix(), Qt::Key_Escape);
        });
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(operador_.cumpridos());
    EXPECT_TRUE(fechamento.fechados.isEmpty());
    EXPECT_EQ(operador.mensagens.count(QStringLiteral("Deseja realmente Cancelar a Cobrança?")), 2);
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Cobrança cancelada com sucesso")));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Não foi possível finalizar a transação com TEF ou PIX !"));
    EXPECT_EQ(sim.cobranca(txid).value(u"status").toString(), QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
    const LinhaPagamento p = linhaPix();
    EXPECT_TRUE(p.nsu.isEmpty());
    EXPECT_TRUE(p.pixTxid.isEmpty()); // nothing left at the provider
    EXPECT_EQ(linhasPix(txid), 0);
}

TEST_P(PixNoCaixa, ExpiradaERemovidaOuPagaNoUltimoInstante)
{
    // The countdown runs out: the charge is removed at the provider.
    ajusta(QStringLiteral("UPDATE path SET pix_timeout_cobranca = 2"));
    servico = std::make_unique<ServicoPix>(*terminal, TemposPix{100, 40, 40, 40});
    servico->defineVenda(venda.get());
    eletronico.definePeer(EventoPagamento::Pix, servico.get());
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=nunca"), 200);
    fechamento.recusa = true;
    auto f = fim();
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("COBRANÇA EXPIRADA!, Reinicie o pagamento!")));
    const QJsonArray cobrancas = sim.estado().value(u"cobrancas").toArray();
    ASSERT_EQ(cobrancas.size(), 1);
    EXPECT_EQ(cobrancas.at(0).toObject().value(u"status").toString(), QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
    EXPECT_TRUE(linhaPix().pixTxid.isEmpty());
    EXPECT_TRUE(fechamento.fechados.isEmpty());

    // Paid just as it runs out (the polls are slower than the countdown
    // here): the last read on closing approves it.
    operador.mensagens.clear();
    servico = std::make_unique<ServicoPix>(*terminal, TemposPix{100, 60000, 40, 40});
    servico->defineVenda(venda.get());
    eletronico.definePeer(EventoPagamento::Pix, servico.get());
    QString txid;
    Passos cliente;
    cliente.quando([] { return pronta(); }, [&] {
        txid = linhaPix().pixTxid;
        EXPECT_EQ(sim.controla(QStringLiteral("/paga/") + txid), 200);
    });
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(cliente.cumpridos());
    EXPECT_EQ(fechamento.fechados.size(), 1);
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Pagamento Realizado")));
    EXPECT_EQ(linhaPix().nsu, txid);
    EXPECT_EQ(linhasPix(txid), 1);
}

TEST_P(PixNoCaixa, QrImpressoTempoExcedidoETentarNovamente)
{
    // The QR goes to the receipt printer (the capture folder) and not to the screen.
    ajusta(QStringLiteral("UPDATE path SET pix_QRCode = 2, OX_Nome_Impressora_80mm = 'recibos', OX_Impressora_modelo = 1"));
    servico = std::make_unique<ServicoPix>(*terminal, TemposPix{1000, 5, 40, 40});
    servico->defineVenda(venda.get());
    eletronico.definePeer(EventoPagamento::Pix, servico.get());
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=nunca"), 200);
    fechamento.recusa = true;
    auto f = fim();
    QString txid, qr;
    Passos operador_;
    // After the last poll the window stops and offers to try again; the
    // customer pays, Enter reads the charge once more and it closes paid.
    operador_.quando(
        [] {
            return pronta(QStringLiteral("TEMPO EXCEDIDO: QUANDO PAGAMENTO EFETUADO, CLIQUE EM TENTAR NOVAMENTE")) &&
                   janelaPix()->botaoTentar()->isVisible();
        },
        [&] {
            frmpix *j = janelaPix();
            EXPECT_TRUE(j->imagemQr()->pixmap().isNull());
            qr = j->fluxo().pedido().retorno.qrcode;
            txid = linhaPix().pixTxid;
            EXPECT_EQ(sim.cobranca(txid).value(u"consultas").toInt(), maximoConsultasPix + 1);
            EXPECT_EQ(sim.controla(QStringLiteral("/paga/") + txid), 200);
            QTest::keyClick(j, Qt::Key_Return);
        });
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(operador_.cumpridos());
    EXPECT_EQ(fechamento.fechados.size(), 1);
    EXPECT_EQ(linhaPix().nsu, txid);
    EXPECT_EQ(sim.cobranca(txid).value(u"consultas").toInt(), maximoConsultasPix + 2);
    QByteArray impresso;
    for (const QFileInfo &arquivo : QDir(captura.pasta()).entryInfoList(QDir::Files)) {
        QFile f_(arquivo.absoluteFilePath());
        if (f_.open(QIODevice::ReadOnly))
            impresso += f_.readAll();
    }
    EXPECT_FALSE(qr.isEmpty());
    EXPECT_TRUE(impresso.contains(qr.toLatin1()));
}

TEST_P(PixNoCaixa, RemovidaPeloProvedorFicaSemPagamento)
{
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=nunca;remove=1"), 200);
    fechamento.recusa = true;
    auto f = fim();
    Passos operador_;
    operador_.quando([] { return pronta(QStringLiteral("CANCELADO PELO PSP")); }, [&] {
        EXPECT_TRUE(janelaPix()->botaoTentar()->isVisible());
        QTest::keyClick(janelaPix(), Qt::Key_Escape);
    });
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(operador_.cumpridos());
    EXPECT_TRUE(fechamento.fechados.isEmpty());
    EXPECT_FALSE(operador.mensagens.contains(QStringLiteral("Deseja realmente Cancelar a Cobrança?")));
    const LinhaPagamento p = linhaPix();
    EXPECT_TRUE(p.nsu.isEmpty());
    EXPECT_TRUE(p.pixTxid.isEmpty());
}

TEST_P(PixNoCaixa, FalhasDoProvedorNaCriacaoENaConsulta)
{
    fechamento.recusa = true;
    // The provider refuses the charge: its problem as it came, no window, nothing pending.
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "falha=cria:503"), 200);
    auto f = fim();
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(std::any_of(operador.mensagens.begin(), operador.mensagens.end(),
                            [](const QString &m) { return m.contains(QStringLiteral("ServicoIndisponivel")); }));
    EXPECT_TRUE(linhaPix().pixTxid.isEmpty());
    EXPECT_TRUE(sim.estado().value(u"cobrancas").toArray().isEmpty());

    // A poll fails: polling stops on "ERRO AO CONSULTAR"; Enter starts it again.
    operador.mensagens.clear();
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=nunca;falha=consulta:500"), 200);
    QString txid;
    Passos operador_;
    operador_
        .quando([] { return pronta(QStringLiteral("ERRO AO CONSULTAR")) && janelaPix()->botaoTentar()->isVisible(); },
                [&] {
                    txid = linhaPix().pixTxid;
                    EXPECT_TRUE(std::any_of(operador.mensagens.begin(), operador.mensagens.end(), [](const QString &m) {
                        return m.startsWith(QStringLiteral("Erro ao consultar cobrança\r\n"));
                    }));
                    EXPECT_EQ(sim.controla(QStringLiteral("/paga/") + txid), 200);
                    QTest::keyClick(janelaPix(), Qt::Key_Return);
                });
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(operador_.cumpridos());
    EXPECT_EQ(fechamento.fechados.size(), 1);
    EXPECT_EQ(linhaPix().nsu, txid);
}

TEST_P(PixNoCaixa, PagoEAbandonadoEDevolvidoExato)
{
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=0;devolucao=1"), 200);
    fechamento.recusa = true; // approved, but the sale is not recorded: the operator leaves
    auto f = fim();
    EXPECT_FALSE(f->ok());
    const LinhaPagamento paga = linhaPix();
    ASSERT_FALSE(paga.e2e.isEmpty());
    bool pendente = false;
    Passos visto;
    visto.quando([] { return pronta(QStringLiteral("DEVOLUÇAO PENDENTE")); }, [&] { pendente = true; });
    operador.respostas = {true};
    EXPECT_TRUE(f->cancela());
    EXPECT_TRUE(pendente);
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Existem Pagamentos PIX já efetuados! Deseja cancelar?")));
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Pagamento Estornado com Sucesso")));
    const QJsonArray devolucoes =
        sim.cobranca(paga.nsu).value(u"pix").toArray().at(0).toObject().value(u"devolucoes").toArray();
    ASSERT_EQ(devolucoes.size(), 1);
    EXPECT_EQ(devolucoes.at(0).toObject().value(u"valor").toString(), QStringLiteral("87.35"));
    EXPECT_EQ(devolucoes.at(0).toObject().value(u"status").toString(), QStringLiteral("DEVOLVIDO"));
    EXPECT_TRUE(venda->pagamentos().isEmpty());
}

// A closed sale paid by PIX, cancelled from the past sales: the provider
// gives back exactly what was paid before the sale is undone.
TEST_P(PixNoCaixa, VendaFechadaCanceladaDevolveOPix)
{
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=0;devolucao=1"), 200);
    const Banco &b = dm->banco();
    executa(b, QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (1, 'Ana')"));
    executa(b, QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 219)"));
    executa(b, QStringLiteral("INSERT INTO produtos (codigo, descricao, venda, qtde) VALUES (2, 'BOLO', 87.35, 5)"));
    sessao->atendente = sessao->quem = 1;
    LinhaVenda l;
    l.codigo = 2;
    l.qtde = 1;
    l.valor = l.liquidou = l.preco = l.liquido = l.bruto = valorPix;
    ASSERT_TRUE(venda->gravaLinha(l));
    Turno turno;
    turno.numero = 1;
    FechamentoEmLote real(*terminal, {.venda = *venda, .turno = turno});
    PedidoFechamento pedido;
    pedido.valorOperacao = valorPix;
    FimDeVenda f(*terminal, ExtrasFim{.venda = *venda, .dialogos = dialogos, .eletronico = eletronico, .fechamento = &real},
                 pedido);
    f.ativa();
    f.atalho(u'X');
    f.entra(valorPix);
    ASSERT_TRUE(f.ok()) << operador.mensagens.join(u'|').toStdString();
    const qlonglong numero = f.fechada()->numero;
    const QString txid = valor(QStringLiteral("SELECT NSU FROM cupom2 WHERE numero = %1").arg(numero)).toString();

    operador.respostas = {true}; // "A venda selecionada será cancelada ?!"
    ASSERT_TRUE(EstornoVenda(*terminal, {.eletronico = eletronico, .turno = turno}).estorna(numero))
        << operador.mensagens.join(u'|').toStdString();
    const QJsonArray devolucoes = sim.cobranca(txid).value(u"pix").toArray().at(0).toObject().value(u"devolucoes").toArray();
    ASSERT_EQ(devolucoes.size(), 1);
    EXPECT_EQ(devolucoes.at(0).toObject().value(u"valor").toString(), QStringLiteral("87.35"));
    EXPECT_EQ(devolucoes.at(0).toObject().value(u"status").toString(), QStringLiteral("DEVOLVIDO"));
    EXPECT_TRUE(valor(QStringLiteral("SELECT estornado FROM cupom WHERE numero = %1").arg(numero)).toBool());
    EXPECT_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 2")).toDouble(), 5);
}

TEST_P(PixNoCaixa, DevolucaoRecusadaSoComEsc)
{
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=0"), 200);
    fechamento.recusa = true;
    auto f = fim();
    EXPECT_FALSE(f->ok());
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "devolucao=rejeita"), 200);
    Passos operador_;
    operador_.quando([] { return pronta(); }, [&] {
        frmpix *j = janelaPix();
        EXPECT_EQ(j->painelMensagem()->text(), QStringLiteral("* * *"));
        EXPECT_FALSE(j->botaoTentar()->isVisible());
        QTest::keyClick(j, Qt::Key_Return); // nothing to retry
        EXPECT_TRUE(j->isVisible());
        QTest::keyClick(j, Qt::Key_Escape);
    });
    operador.respostas = {true};
    EXPECT_FALSE(f->cancela());
    EXPECT_TRUE(operador_.cumpridos());
    // The provider's refusal is shown as it came.
    EXPECT_TRUE(std::any_of(operador.mensagens.begin(), operador.mensagens.end(),
                            [](const QString &m) { return m.contains(QStringLiteral("PixDevolucaoInvalida")); }));
    EXPECT_FALSE(linhaPix().e2e.isEmpty()); // still paid, still to be refunded
}

TEST_P(PixNoCaixa, CobrancaDeixadaPorTerminalQueParouEAchadaAoIniciar)
{
    // Two charges asked for by a terminal that then stopped: one paid meanwhile, one not.
    ClientePix cliente(sim.config());
    PedidoCobranca pedido;
    pedido.chave = QStringLiteral("11222333000181");
    pedido.valor = valorPix;
    const QString paga = novo_txid(), esquecida = novo_txid();
    CobrancaPix c;
    ASSERT_TRUE(cliente.criaCobranca(paga, pedido, &c, nullptr));
    ASSERT_TRUE(cliente.criaCobranca(esquecida, pedido, &c, nullptr));
    ASSERT_EQ(sim.controla(QStringLiteral("/paga/") + paga), 200);
    for (const QString &txid : {paga, esquecida}) {
        LinhaPagamento l;
        l.forma = QStringLiteral("PIX");
        l.evento = EventoPagamento::Pix;
        l.valor = l.saldo = l.vlnominal = valorPix;
        l.pixTxid = txid;
        ASSERT_TRUE(venda->gravaPagamento(l));
    }

    // The next start.
    VendaEmCurso reaberta(*terminal);
    reaberta.restaura();
    ServicoPix outro(*terminal);
    outro.defineVenda(&reaberta);
    EXPECT_EQ(outro.recupera(), 1);
    const auto linhas = reaberta.pagamentos();
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_EQ(linhas[0].nsu, paga);
    EXPECT_EQ(linhas[0].e2e.size(), 32);
    EXPECT_EQ(linhas[0].tipoIntegracao, 1);
    EXPECT_EQ(linhasPix(paga), 1);
    EXPECT_TRUE(linhas[1].nsu.isEmpty());
    EXPECT_TRUE(linhas[1].pixTxid.isEmpty());
    EXPECT_EQ(sim.cobranca(esquecida).value(u"status").toString(), QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR"));
    EXPECT_TRUE(operador.mensagens.last().contains(QStringLiteral("87,35")));
    // A second start finds nothing more to do.
    EXPECT_EQ(outro.recupera(), 0);
    EXPECT_EQ(linhasPix(paga), 1);
}

TEST_P(PixNoCaixa, ProvedorComApiPropriaNaoEServido)
{
    ajusta(QStringLiteral("UPDATE path SET pix_psp_atual = 14"));
    ServicoPix mp(*terminal);
    mp.defineVenda(venda.get());
    eletronico.definePeer(EventoPagamento::Pix, &mp);
    auto f = fim();
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Provedor PIX não suportado neste terminal.")));
    EXPECT_TRUE(sim.estado().value(u"cobrancas").toArray().isEmpty());
}

ORVEX_NOS_DOIS_MOTORES(PixNoCaixa);

} // namespace

// Payments through the Payer Checkout client against its stand-in on a
// local socket, with the real windows driven by keys: the wire format byte
// for byte, pending then approved closing the sale with both receipts, a
// refusal retried, Esc while pending, an old answer ignored, cancellation
// done and refused, the login, and the password kept out of the log.
#include "operador_janelas.h"
#include "sim_payer_teste.h"

#include "venda_de_cem.h"

#include "data/banco.h"
#include "data/cp1252.h"
#include "data/dm.h"
#include "net/arquivos.h"
#include "payments/frmcancelatef.h"
#include "payments/frmtef.h"
#include "payments/payer.h"
#include "payments/payer_servico.h"
#include "print/impressao.h"
#include "sale/fechamento.h"
#include "sale/fim_teste.h"
#include "sale/fim_venda.h"
#include "sale/frmfimg.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace orvex;
using namespace orvex::teste;

namespace {

const QString email = QStringLiteral("loja@payer.example");
const QString senha = QStringLiteral("s3gr\"edo\\x");
const QString aguardando = QStringLiteral("Aguardando processamento - Interativo com usuário...");

frmtef *janelaPayer(QDialog *j)
{
    return qobject_cast<frmtef *>(j);
}

} // namespace

TEST(Payer, CorposNoFormatoDoCliente)
{
    struct Caso {
        int metodo, tipo, subtipo;
        const char *documento;
        qint64 centavos;
        const char *esperado;
    };
    const Caso casos[] = {
        {0, 0, 0, "", 1250, R"({ "command": "payment", "value": 12.5 })"},
        {1, 2, 1, "NFCe-78", 1000,
         R"({ "command": "payment", "value": 10,"paymentMethod": "CARD","paymentType": "CREDIT","paymentMethodSubType": "FULL_PAYMENT","documentNumber": "NFCe-78" })"},
        {9, 4, 7, "NF\"e\\1\n", 123456,
         R"({ "command": "payment", "value": 1234.56,"paymentMethod": "CREDIARY","paymentType": "VOUCHER","documentNumber": "NF\"e\\1\n" })"},
        {10, 3, 6, "", 5, R"({ "command": "payment", "value": 0.05,"paymentType": "DEBIT","paymentMethodSubType": "RECURRENT" })"},
    };
    for (const Caso &c : casos) {
        RequisicaoPayer r;
        r.Requisicao_paymentMethod = c.metodo;
        r.Requisicao_paymentType = c.tipo;
        r.Requisicao_paymentMethodSubType = c.subtipo;
        r.Requisicao_documentNumber = QString::fromUtf8(c.documento);
        r.centavos = c.centavos;
        EXPECT_EQ(corpo_pagamento_payer(r), QByteArray(c.esperado)) << c.esperado;
    }
    EXPECT_EQ(corpo_cancelamento_payer(QStringLiteral("0000001"), QStringLiteral("A\"1")),
              QByteArray(R"({ "command": "cancellment", "idPayer": "0000001", "authorizerId": "A\"1", "operationType": "CANCELLATION" })"));
    EXPECT_EQ(corpo_login_payer(QStringLiteral("ção@x"), QStringLiteral("a\tb")),
              QStringLiteral(R"({"email": "ção@x","password": "a\tb"})").toUtf8());
}

TEST(Payer, RespostaLidaComoJson)
{
    struct Caso {
        const char *corpo;
        std::optional<double> valor;
        const char *status, *rejeicao;
    };
    const Caso casos[] = {
        {R"({"value": 12.5, "statusTransaction": "APPROVED", "rejectionInfo": null})", 12.5, "APPROVED", ""},
        {R"({"value": "12,50", "statusTransaction": "REJECTED", "rejectionInfo": "SEM SALDO"})", 12.5, "REJECTED", "SEM SALDO"},
        {R"({"value": "1234.5", "statusTransaction": "PENDING", "rejectionInfo": "null"})", 1234.5, "PENDING", ""},
        {R"({"statusTransaction": ""})", std::nullopt, "", ""},
    };
    for (const Caso &c : casos) {
        const auto r = le_resposta_payer(c.corpo);
        ASSERT_TRUE(r) << c.corpo;
        EXPECT_EQ(r->valor, c.valor) << c.corpo;
        EXPECT_EQ(r->statusTransaction, QString::fromLatin1(c.status));
        EXPECT_EQ(r->rejeicao(), QString::fromLatin1(c.rejeicao));
    }
    for (const char *nada : {"", "  ", "PENDING", "[1]", "{\"value\": 1"})
        EXPECT_FALSE(le_resposta_payer(nada)) << nada;
    // Line breaks as JSON escapes them, and as the two characters, in either case.
    EXPECT_EQ(linhas_comprovante_payer(le_resposta_payer(R"({"reducedShopPaymentReceipt": "A\nB\\nC\\ND"})")->reducedShopPaymentReceipt),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    EXPECT_TRUE(linhas_comprovante_payer(QString()).isEmpty());
}

class PayerNoCaixa : public VendaDeCem
{
protected:
    void SetUp() override
    {
        VendaDeCem::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString erro;
        ASSERT_TRUE(sim.inicia(&erro)) << erro.toStdString();
        // On the shop's server the receipts go through the file server.
        if (GetParam() == Motor::PostgreSQL) {
            ASSERT_TRUE(arquivos.inicia(&erro)) << erro.toStdString();
            usaServidorArquivos(arquivos);
            ASSERT_FALSE(HasFatalFailure());
        }
        ajusta(QStringLiteral("UPDATE path SET payer_endereco = '127.0.0.1', payer_porta = ?, "
                              "OX_Nome_Impressora_80mm = 'RECIBO', OX_Impressora_modelo = 1, OX_formatroco = 'DINHEIRO'"),
               {sim.porta()});
        const Banco &b = dm->banco();
        executa(b, QStringLiteral("INSERT INTO sistema (codigo, movimento, CUPOM_Numero_sequencial, numero_nfce) "
                                  "VALUES (1, 10, 41, 77)"));
        executa(b, QStringLiteral("INSERT INTO confignf (operacao, PAYER_login, PAYER_Senha) VALUES (0, ?, ?)"), {email, senha});
        executa(b, QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho, TEF_PAYER_paymentMethod, "
                                  "TEF_PAYER_paymentType, TEF_PAYER_paymentMethodSubType) VALUES "
                                  "(1, 'DINHEIRO', 0, 'D', 0, 0, 0), (8, 'CARTAO PAYER', 8, 'Y', 1, 2, 1)"));
        executa(b, QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (1, 'CONSUMIDOR')"));
        executa(b, QStringLiteral("INSERT INTO produtos (codigo, descricao, venda, qtde) VALUES (2, 'CABO', 100, 30)"));
        // The stand-in's network is known only by its second name.
        executa(b, QStringLiteral("INSERT INTO adquirentes (descricao, rede_2, cnpj) VALUES ('REDECARD', 'REDE', '01425787000104')"));
        sessao->atendente = 1;
        rele();
        payer = std::make_unique<ServicoPayer>(*terminal, TemposPayer{30, 30, 800, 2000});
        eletronico.definePeer(EventoPagamento::Payer, payer.get());
        dialogos.venda = venda.get();
    }
    // A sale of 100,00 paid by Payer, closed by the real closing.
    std::unique_ptr<FimDeVenda> vendaDeCem()
    {
        vendeCem();
        PedidoFechamento pedido;
        pedido.valorOperacao = 100;
        auto f = std::make_unique<FimDeVenda>(
            *terminal, ExtrasFim{.venda = *venda, .dialogos = dialogos, .eletronico = eletronico, .fechamento = fechamento.get()},
            pedido);
        f->ativa();
        f->atalho(u'y');
        f->entra(100);
        return f;
    }
    LinhaPagamento cartao(double valor)
    {
        LinhaPagamento p;
        p.forma = QStringLiteral("CARTAO PAYER");
        p.evento = EventoPagamento::Payer;
        p.valor = p.saldo = valor;
        p.pgto = true;
        p.venc = relogio.hoje();
        return p;
    }
    // The printed jobs, in order, as lines.
    QList<QStringList> impressos() const
    {
        QList<QStringList> lista;
        const QDir dir(captura.pasta());
        for (const QString &arquivo : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(arquivo));
            lista << (f.open(QIODevice::ReadOnly) ? de_cp1252(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                                   : QStringList());
        }
        return lista;
    }
    int linhasTef() const { return valor(QStringLiteral("SELECT count(*) FROM tef WHERE operacao = 8")).toInt(); }
    // Every line the terminal logged.
    QString logs() const
    {
        QString tudo;
        for (QDirIterator it(pasta.path(), {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                tudo += QString::fromLatin1(f.readAll());
        }
        return tudo;
    }

    SimPayerTeste sim;
    ServidorArquivosTeste arquivos;
    std::unique_ptr<ServicoPayer> payer;
    ProcessarPagamentoEletronico eletronico;
    DialogosFalsos dialogos;
};

// The client holds the payment pending three polls; Esc meanwhile does not
// leave it. The approval closes the sale with the card's data, the `tef`
// row and both receipts, and the requests are what the client expects.
TEST_P(PayerNoCaixa, PendenteDepoisAprovadoFechaAVendaComOsDoisComprovantes)
{
    ajusta(QStringLiteral("UPDATE path SET reserva_nfce_ptef = ?"), {true});
    ASSERT_TRUE(sim.roteiro("pendente=3"));
    auto f = vendaDeCem();
    OperadorDeJanelas janelas;
    QString titulo, painel;
    janelas.quando(
        QStringLiteral("frmtef"),
        [&](QDialog *j) {
            titulo = j->windowTitle();
            painel = janelaPayer(j)->painelMensagem()->text();
            QTest::keyClick(j, Qt::Key_Escape);
            EXPECT_TRUE(j->isVisible());
        },
        [](QDialog *j) { return janelaPayer(j)->painelMensagem()->text() == aguardando; });
    ASSERT_TRUE(f->ok()) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(janelas.pendentes(), 0u);
    EXPECT_EQ(titulo, QStringLiteral("Comunicação com PAYER"));
    EXPECT_EQ(painel, aguardando);
    EXPECT_GE(sim.consultas(), 4);

    const qlonglong numero = f->fechada()->numero;
    auto q = dm->banco().consulta(QStringLiteral("SELECT NSU, tBand, CNPJ, tpIntegra, rede, tef_doc, cAut FROM cupom2 WHERE numero = ?"),
                                  {numero});
    ASSERT_TRUE(q && q->next());
    const QString id = q->value(0).toString();
    EXPECT_FALSE(id.isEmpty());
    EXPECT_EQ(q->value(1).toInt(), 1); // MASTERCARD
    EXPECT_EQ(q->value(2).toString(), QStringLiteral("01425787000104"));
    EXPECT_EQ(q->value(3).toInt(), 1);
    EXPECT_EQ(q->value(4).toString(), QStringLiteral("REDE"));
    EXPECT_EQ(q->value(5).toString(), QStringLiteral("NFCe-78"));
    auto t = dm->banco().consulta(QStringLiteral("SELECT valor, Codigo_de_Autorizacao, Documento_numero, Pagamento_Cartao, operacao "
                                                 "FROM tef WHERE nsu = ?"),
                                  {id});
    ASSERT_TRUE(t && t->next());
    EXPECT_DOUBLE_EQ(t->value(0).toDouble(), 100);
    EXPECT_EQ(t->value(1).toString(), q->value(6).toString());
    EXPECT_EQ(t->value(2).toString(), QStringLiteral("NFCe-78"));
    EXPECT_EQ(t->value(3).toString(), QStringLiteral("MASTERCARD"));
    EXPECT_EQ(t->value(4).toInt(), 8);

    // The shop's copy then the customer's, a line per "\n", the printer's cut last.
    const auto jobs = impressos();
    ASSERT_EQ(jobs.size(), 2);
    const QString corte = terminal->impressao().modelo().guilhotina;
    ASSERT_FALSE(corte.isEmpty());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(jobs[i].first(), QStringLiteral("PAYER CHECKOUT"));
        EXPECT_EQ(jobs[i].at(jobs[i].size() - 2), i == 0 ? QStringLiteral("VIA ESTABELECIMENTO") : QStringLiteral("VIA CLIENTE"));
        EXPECT_EQ(jobs[i].last(), corte);
    }
    const QString pastaComprovantes = dm->pasta_dados() + QStringLiteral("\\comprovantes_tef");
    EXPECT_TRUE(terminal->arquivos().recebe_texto(pastaComprovantes, id + QStringLiteral("_via_do_cliente.txt")).value_or(QString())
                    .endsWith(QStringLiteral("\r\nVIA CLIENTE")));

    // The wire, byte for byte.
    EXPECT_EQ(sim.corpos(QStringLiteral("/Client/login")),
              QStringList{QStringLiteral(R"({"email": "loja@payer.example","password": "s3gr\"edo\\x"})")});
    EXPECT_EQ(sim.corpos(QStringLiteral("/Client/request")),
              QStringList{QStringLiteral(R"({ "command": "payment", "value": 100,"paymentMethod": "CARD","paymentType": "CREDIT",)"
                                         R"("paymentMethodSubType": "FULL_PAYMENT","documentNumber": "NFCe-78" })")});
    for (const QJsonValue &r : sim.requisicoes()) {
        if (r.toObject().value(u"metodo").toString() == u"POST") {
            EXPECT_EQ(r.toObject().value(u"tipo").toString(), QStringLiteral("application/json"));
        }
    }
    // The login is told by its account; its password never.
    const QString registro = logs();
    EXPECT_TRUE(registro.contains(QStringLiteral("LOGIN PAYER CHECKOUT: ") + email));
    EXPECT_FALSE(registro.contains(QStringLiteral("s3gr")));
}

// The same typed in "Fechamento de venda": the amount and Y, F12, and the
// sale closes once the client approves. Recorded nowhere, the approved card
// stays; Esc then asks, and F2 in the cancellation window reverses it.
TEST_P(PayerNoCaixa, NaJanelaDePagamento)
{
    ASSERT_TRUE(sim.roteiro("pendente=2"));
    const auto janela = [this](bool fecha) {
        vendeCem();
        PedidoFechamento pedido;
        pedido.valorOperacao = 100;
        auto j = std::make_unique<frmfimg>(
            *terminal, ExtrasFim{.venda = *venda, .dialogos = dialogos, .eletronico = eletronico,
                                     .fechamento = fecha ? fechamento.get() : nullptr},
            pedido);
        j->show();
        QApplication::processEvents();
        QLineEdit *pgto = j->campo("edtpgto");
        pgto->selectAll();
        QTest::keyClicks(pgto, QStringLiteral("100y"));
        QTest::keyClick(j.get(), Qt::Key_F12);
        return j;
    };
    auto j = janela(true);
    EXPECT_EQ(j->result(), QDialog::Accepted) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom2 WHERE NSU IS NOT NULL")).toInt(), 1);
    EXPECT_EQ(impressos().size(), 2);

    auto k = janela(false);
    ASSERT_EQ(venda->pagamentos().size(), 1);
    const QString id = venda->pagamentos().at(0).nsu;
    ASSERT_FALSE(id.isEmpty());
    OperadorDeJanelas janelas;
    janelas.quando(QStringLiteral("frmcancelatef"), [](QDialog *c) { QTest::keyClick(c, Qt::Key_F2); });
    operador.respostas.push_back(true);
    QTest::keyClick(k->campo("edtpgto"), Qt::Key_Escape);
    EXPECT_EQ(k->result(), QDialog::Rejected);
    EXPECT_EQ(janelas.pendentes(), 0u);
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Existem Pagamentos TEF já efetuados! Deseja cancelar?")));
    EXPECT_TRUE(venda->pagamentos().isEmpty());
    EXPECT_EQ(sim.corpos(QStringLiteral("/Client/request")).last(),
              QStringLiteral(R"({ "command": "cancellment", "idPayer": "%1", "authorizerId": "%2", "operationType": "CANCELLATION" })")
                  .arg(id, valor(QStringLiteral("SELECT Codigo_de_Autorizacao FROM tef WHERE nsu = '%1'").arg(id)).toString()));
}

// A refusal shows the client's text and the retry: Enter pays again and is
// approved; Esc leaves with nothing charged.
TEST_P(PayerNoCaixa, RecusadoOfereceNovaTentativa)
{
    for (const bool tentaDeNovo : {true, false}) {
        SCOPED_TRACE(tentaDeNovo);
        ASSERT_TRUE(sim.roteiro("pagamentos=REJECTED,APPROVED;pendente=1"));
        operador.mensagens.clear();
        const int antes = int(sim.corpos(QStringLiteral("/Client/request")).size());
        OperadorDeJanelas janelas;
        janelas.quando(
            QStringLiteral("frmtef"),
            [&](QDialog *j) { QTest::keyClick(j, tentaDeNovo ? Qt::Key_Return : Qt::Key_Escape); },
            [](QDialog *j) { return janelaPayer(j)->botaoTentar()->isVisible(); });
        LinhaPagamento p = cartao(12.5);
        EXPECT_EQ(payer->paga(p, {}, 0), tentaDeNovo);
        EXPECT_EQ(janelas.pendentes(), 0u);
        EXPECT_EQ(operador.mensagens.value(0), QStringLiteral("TRANSACAO NEGADA PELO EMISSOR"));
        EXPECT_EQ(p.nsu.isEmpty(), !tentaDeNovo);
        const QStringList pedidos = sim.corpos(QStringLiteral("/Client/request")).mid(antes);
        ASSERT_EQ(pedidos.size(), tentaDeNovo ? 2 : 1);
        EXPECT_EQ(pedidos.first(), QStringLiteral(R"({ "command": "payment", "value": 12.5,"paymentMethod": "CARD",)"
                                                  R"("paymentType": "CREDIT","paymentMethodSubType": "FULL_PAYMENT" })"));
        EXPECT_EQ(pedidos.last(), pedidos.first());
    }
    EXPECT_EQ(linhasTef(), 1);
}

// After an approval the client answers the next payment's first polls with
// that old approval, of the same amount: it is never taken for the new one,
// in the same run nor after a restart (known by its `tef` row). The new
// amount comes as a text and is still 12,50; the customer's copy is
// declined and only the shop's prints.
TEST_P(PayerNoCaixa, RespostaAntigaNaoServeParaONovoPagamento)
{
    LinhaPagamento primeiro = cartao(12.5);
    ASSERT_TRUE(payer->paga(primeiro, {}, 0));
    ASSERT_TRUE(sim.roteiro("obsoleta=3;valor=texto"));
    ajusta(QStringLiteral("UPDATE path SET perguntar_segunda_via_payer = ?"), {true});
    const int antes = sim.consultas();
    const qsizetype impressosAntes = impressos().size();
    operador.respostas = {false};
    LinhaPagamento segundo = cartao(12.5);
    ASSERT_TRUE(payer->paga(segundo, {}, 0));
    EXPECT_GE(sim.consultas() - antes, 4);
    EXPECT_NE(segundo.nsu, primeiro.nsu);
    EXPECT_EQ(linhasTef(), 2);

    ServicoPayer reiniciado(*terminal, TemposPayer{30, 30, 800, 2000});
    LinhaPagamento terceiro = cartao(12.5);
    operador.respostas = {false};
    ASSERT_TRUE(reiniciado.paga(terceiro, {}, 0));
    EXPECT_NE(terceiro.nsu, segundo.nsu);
    EXPECT_EQ(linhasTef(), 3);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT valor FROM tef WHERE nsu = '%1'").arg(segundo.nsu)).toDouble(), 12.5);
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Deseja imprimir mais uma via do comprovante de Pagamento?")));
    EXPECT_EQ(impressos().size(), impressosAntes + 2);
}

// An approved payment cancelled through the dispatcher, as the past sales
// will: F2 in the cancellation window; the receipts print. A refusal is
// told and answers false, so the sale's cancellation stops; Esc before F2 too.
TEST_P(PayerNoCaixa, CancelamentoFeitoOuRecusado)
{
    LinhaPagamento p = cartao(30);
    ASSERT_TRUE(payer->paga(p, {}, 0));
    struct Caso {
        const char *roteiro;
        Qt::Key tecla;
        bool cancelado;
        const char *mensagem;
    };
    const Caso casos[] = {{"cancelamentos=REJECTED;motivo=PRAZO DE CANCELAMENTO EXCEDIDO", Qt::Key_F2, false,
                           "PRAZO DE CANCELAMENTO EXCEDIDO"},
                          {"", Qt::Key_Escape, false, "O pagamento não foi cancelado no PAYER CHECKOUT !"},
                          {"pendente=1", Qt::Key_Return, true, nullptr}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.roteiro);
        ASSERT_TRUE(sim.roteiro(c.roteiro));
        operador.mensagens.clear();
        const qsizetype impressosAntes = impressos().size();
        OperadorDeJanelas janelas;
        QString forma, valorMostrado;
        janelas.quando(QStringLiteral("frmcancelatef"), [&](QDialog *j) {
            auto *c2 = static_cast<frmcancelatef *>(j);
            forma = c2->campo("edtforma")->text();
            valorMostrado = c2->campo("edtvalor")->text();
            QTest::keyClick(j, c.tecla);
        });
        EXPECT_EQ(eletronico.cancela(p), c.cancelado);
        EXPECT_EQ(janelas.pendentes(), 0u);
        EXPECT_EQ(forma, QStringLiteral("CARTAO PAYER"));
        EXPECT_EQ(valorMostrado, QStringLiteral("30,00"));
        EXPECT_EQ(impressos().size(), impressosAntes + (c.cancelado ? 2 : 0));
        if (c.mensagem) {
            EXPECT_EQ(operador.mensagens, QStringList{QString::fromUtf8(c.mensagem)});
        }
    }
    const QStringList pedidos = sim.corpos(QStringLiteral("/Client/request"));
    ASSERT_EQ(pedidos.size(), 3); // the payment and the two cancellations asked for
    EXPECT_EQ(pedidos.last(), QStringLiteral(R"({ "command": "cancellment", "idPayer": "%1", "authorizerId": "%2", )"
                                             R"("operationType": "CANCELLATION" })")
                                  .arg(p.nsu, p.cAut));
}

// The login: the account the client answers with must be ours; a client
// that does not answer is told, and so is a payment it cannot take.
TEST_P(PayerNoCaixa, LoginEClienteFora)
{
    struct Caso {
        const char *roteiro;
        bool logado;
    };
    for (const Caso &c : {Caso{"login=diverge", false}, Caso{"login=recusa", false}, Caso{"login=aceita", true}}) {
        ASSERT_TRUE(sim.roteiro(c.roteiro));
        ServicoPayer s(*terminal);
        EXPECT_EQ(s.LoginPayer(), c.logado) << c.roteiro;
        EXPECT_EQ(s.TEF_Payer_Login(), c.logado) << c.roteiro;
    }
    EXPECT_TRUE(operador.mensagens.isEmpty());

    sim.para();
    ServicoPayer fora(*terminal);
    LinhaPagamento p = cartao(10);
    EXPECT_FALSE(fora.paga(p, {}, 0));
    EXPECT_EQ(operador.mensagens, (QStringList{QStringLiteral("Problemas de conexão/login com o PAYER CHECKOUT !"),
                                               QStringLiteral("Problemas de conexão com o PAYER CHECKOUT !")}));
    EXPECT_TRUE(p.nsu.isEmpty());
    EXPECT_FALSE(logs().contains(QStringLiteral("s3gr")));
}

// A client that stops answering while it holds the payment pending: Esc
// then asks, and a yes gives the payment up.
TEST_P(PayerNoCaixa, ClienteQueParaDeResponderPodeSerAbandonado)
{
    ASSERT_TRUE(sim.roteiro("pendente=1000"));
    OperadorDeJanelas janelas;
    janelas.quando(
        QStringLiteral("frmtef"), [&](QDialog *) { sim.para(); },
        [](QDialog *j) { return janelaPayer(j)->painelMensagem()->text() == aguardando; });
    int vezes = 0;
    janelas.quando(
        QStringLiteral("frmtef"),
        [&](QDialog *j) {
            operador.respostas = {true};
            QTest::keyClick(j, Qt::Key_Escape);
        },
        [&vezes](QDialog *) { return ++vezes > 20; });
    LinhaPagamento p = cartao(10);
    EXPECT_FALSE(payer->paga(p, {}, 0));
    EXPECT_EQ(janelas.pendentes(), 0u);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O PAYER CHECKOUT não responde. Abandonar o pagamento pendente?!")});
    EXPECT_EQ(linhasTef(), 0);
}

// At start-up, an account set and nothing answering: the client's program
// of the settings is started; with it answering, the login is made.
TEST_P(PayerNoCaixa, InicioAbreOProgramaOuEntra)
{
    QTemporaryDir marca;
    const QString arquivo = marca.filePath(QStringLiteral("iniciado"));
    ajusta(QStringLiteral("UPDATE path SET payer_programa = ?"),
           {QStringLiteral("/bin/sh -c \"echo ok > '%1'\"").arg(arquivo)});
    ServicoPayer comCliente(*terminal);
    comCliente.inicia();
    EXPECT_TRUE(comCliente.TEF_Payer_Login());
    EXPECT_FALSE(QFile::exists(arquivo));

    sim.para();
    ServicoPayer semCliente(*terminal);
    semCliente.inicia();
    EXPECT_FALSE(semCliente.TEF_Payer_Login());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(arquivo); }, 5000));
    EXPECT_TRUE(operador.mensagens.isEmpty());
}

ORVEX_NOS_DOIS_MOTORES(PayerNoCaixa);

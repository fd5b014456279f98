// Card payments through the TEF client, against the real stand-in over a
// local socket and its client plug-in, with the real windows driven by keys:
// two cards with a decline and a retry, menus and masked fields, pending
// transactions at start-up, reversals on leaving, the typed card machine.
#include "operador_janelas.h"
#include "sim_tef_teste.h"
#include "venda_de_cem.h"

#include "support/ao_abrir.h"
#include "support/servidor_arquivos_teste.h"

#include "data/banco.h"
#include "data/dm.h"
#include "data/esquema.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "net/arquivos.h"
#include "payments/frmobtemcampotefpaygo.h"
#include "payments/frmpos.h"
#include "payments/frmtefpaygo.h"
#include "payments/tef_campo.h"
#include "payments/tef_paygo.h"
#include "payments/tef_plugin.h"
#include "print/spooler.h"
#include "sale/estorno_venda.h"
#include "sale/fechamento.h"
#include "sale/fim_venda.h"
#include "sale/frmfimg.h"

#include "sale/fim_teste.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <deque>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Parses a JSON literal for the simulator's scripts. By QJsonDocument's rules, malformed text
// gives an empty object.
QJsonObject objeto(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// Fixture for a sale of 100,00 on each database engine, with the TEF client pointed at the local
// card simulator. Windows are answered through operador and the OperadorDeJanelas drivers.
class TefNoBanco : public VendaDeCem
{
protected:
    void SetUp() override
    {
        VendaDeCem::SetUp();
        // Stops when the base skipped this engine or failed, so nothing below touches a database
        // that isn't there.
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
        // Points the terminal at the simulator: TEF on, its client plug-in and address, a timeout
        // of 3, the receipt printer and the change form.
        ajusta(QStringLiteral("UPDATE path SET paygotef = ?, paygo_biblioteca = ?, paygo_enderecoServidor = ?, "
                              "paygo_TimeOut = 3, OX_Nome_Impressora_80mm = 'RECIBO', OX_formatroco = 'DINHEIRO'"),
               {true, SimTefTeste::plugin(), sim.endereco()});
        const Banco &b = dm->banco();
        // numero_nfce 77 makes the next reserved NFC-e number 78, which the two-card test expects.
        executa(b, QStringLiteral("INSERT INTO sistema (codigo, movimento, CUPOM_Numero_sequencial, numero_nfce) "
                                  "VALUES (1, 10, 41, 77)"));
        // Two payment forms; 'CARTAO TEF' has shortcut 'T', used by atalho(u't') and by typing
        // "60t".
        executa(b, QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho, TEF_PAYGO_Modalidade, "
                                  "TEF_PAYGO_Tipocartao) VALUES (1, 'DINHEIRO', 0, 'D', 0, 0), (2, 'CARTAO TEF', 2, 'T', 1, 1)"));
        executa(b, QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (1, 'CONSUMIDOR')"));
        // A stock of 30: the sale brings it to 29 and a cancellation puts it back to 30.
        executa(b, QStringLiteral("INSERT INTO produtos (codigo, descricao, venda, qtde) VALUES (2, 'CABO', 100, 30)"));
        // One acquirer known by its second name, one whose name has an apostrophe.
        executa(b, QStringLiteral("INSERT INTO adquirentes (descricao, rede_2, cnpj) VALUES ('REDECARD', 'REDE', "
                                  "'01425787000104'), ('CIELO D''AVILA', NULL, '01027058000191')"));
        // Attendant ANA is the answer sent for the client's OPERADOR field in the menu test.
        sessao->atendente = 1;
        sessao->nomequem = QStringLiteral("ANA");
        rele();
        tef = std::make_unique<TefPayGo>(*terminal, tela);
        // Registering the client as the Tef peer lets card payment lines of the sale reach it.
        eletronico.definePeer(EventoPagamento::Tef, tef.get());
        dialogos.venda = venda.get();
    }
    void TearDown() override
    {
        // The TEF client is released before the base teardown runs.
        tef.reset();
        VendaPorMotor::TearDown();
    }
    // A sale of 100,00 in the payment window's logic, closed by the real closing.
    std::unique_ptr<FimDeVenda> vendaDeCem(bool comFechamento = true)
    {
        // With comFechamento false no closing is given, so a fully paid sale isn't recorded. The
        // window stays with its card lines, as the reversal tests need.
        vendeCem();
        PedidoFechamento pedido;
        pedido.valorOperacao = 100;
        auto f = std::make_unique<FimDeVenda>(*terminal,
                                              ExtrasFim{.venda = *venda,
                                                        .dialogos = dialogos,
                                                        .eletronico = eletronico,
                                                        .fechamento = comFechamento ? fechamento.get() : nullptr},
                                              pedido);
        f->ativa();
        return f;
    }
    LinhaPagamento cartao(double valor)
    {
        // A card line whose value and balance are equal, marked paid and due today.
        LinhaPagamento p;
        p.forma = QStringLiteral("CARTAO TEF");
        p.evento = EventoPagamento::Tef;
        p.valor = p.saldo = valor;
        p.pgto = true;
        p.venc = relogio.hoje();
        return p;
    }
    // Counts the files the print capture wrote, one for each printed job.
    int impressos() const { return int(QDir(captura.pasta()).entryList(QDir::Files).size()); }
    QString comprovante(const QString &arquivo)
    {
        // Stored receipts are read through the terminal's file access under comprovantes_tef in
        // the data folder. A missing file gives an empty string.
        return terminal->arquivos().recebe_texto(dm->pasta_dados() + QStringLiteral("\\comprovantes_tef"), arquivo).value_or(QString());
    }

    SimTefTeste sim;
    // Started only on PostgreSQL, where receipts go through it.
    ServidorArquivosTeste arquivos;
    // The TEF windows, answered through operador.
    TelaTefJanelas tela{operador};
    std::unique_ptr<TefPayGo> tef;
    ProcessarPagamentoEletronico eletronico;
    DialogosFalsos dialogos;
};

TEST_P(TefNoBanco, DoisCartoesOSegundoNegadoEAprovadoNaNovaTentativa)
{
    // The NFC-e number is reserved before the cards, so the card transactions carry it.
    ajusta(QStringLiteral("UPDATE path SET reserva_nfce_ptef = ?"), {true});
    // First card approved by REDE/VISA. The second is declined, then approved on retry by CIELO
    // D'AVILA/ELO with authorisation 77AB.
    ASSERT_TRUE(sim.roteiro(objeto(R"({"pagamentos": [
        {"rede": "REDE", "bandeira": "VISA"},
        {"resultado": "recusa", "texto": "SALDO INSUFICIENTE"},
        {"rede": "CIELO D'AVILA", "bandeira": "ELO", "autorizacao": "77AB"}]})")));
    auto f = vendaDeCem();
    f->atalho(u't');
    f->entra(60);
    f->atalho(u't');
    EXPECT_EQ(f->entra(40), FocoFim::Ok);

    OperadorDeJanelas janelas;
    // The decline window is answered with a retry, which uses the third scripted payment.
    janelas.tentaDeNovo();
    ASSERT_TRUE(f->ok()) << operador.mensagens.join(u'|').toStdString();
    // Every expected window came up and was handled.
    EXPECT_EQ(janelas.pendentes(), 0u);
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("SALDO INSUFICIENTE")));

    // Each card charged once, confirmed once the sale was recorded, with the reserved NFC-e.
    const QJsonArray t = sim.transacoes();
    // The declined attempt isn't a transaction: only the two approvals are.
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(sim.situacoes(), (QStringList{QStringLiteral("confirmada"), QStringLiteral("confirmada")}));
    EXPECT_EQ(t[0].toObject().value(QStringLiteral("centavos")).toInteger(), 6000);
    EXPECT_EQ(t[1].toObject().value(QStringLiteral("centavos")).toInteger(), 4000);
    // Reserved NFC-e 77 + 1 = 78 is sent as the document of the transaction.
    EXPECT_EQ(t[1].toObject().value(QStringLiteral("documento")).toString(), QStringLiteral("NFCe-78"));
    const qlonglong numero = f->fechada()->numero;
    EXPECT_EQ(valor(QStringLiteral("SELECT nfce_numero FROM cupom WHERE numero = %1").arg(numero)).toInt(), 78);

    // Ordered by value, so the 60 card comes first and the 40 card second.
    auto q = dm->banco().consulta(QStringLiteral("SELECT NSU, tBand, CNPJ, tpIntegra, rede, tef_doc FROM cupom2 "
                                                 "WHERE numero = ? ORDER BY valor DESC"),
                                  {numero});
    ASSERT_TRUE(q && q->next());
    const QString nsu1 = q->value(0).toString();
    // VISA is brand index 0; the acquirer 'REDE' is matched by its second name, so REDECARD's CNPJ
    // is used.
    EXPECT_EQ(q->value(1).toInt(), 0);
    EXPECT_EQ(q->value(2).toString(), QStringLiteral("01425787000104")); // found by rede_2
    EXPECT_EQ(q->value(3).toInt(), 1);
    EXPECT_EQ(q->value(5).toString(), QStringLiteral("NFCe-78"));
    ASSERT_TRUE(q->next());
    const QString nsu2 = q->value(0).toString();
    // ELO is brand index 5, as in IndiceDaBandeira.
    EXPECT_EQ(q->value(1).toInt(), 5);
    EXPECT_EQ(q->value(2).toString(), QStringLiteral("01027058000191"));
    EXPECT_EQ(q->value(4).toString(), QStringLiteral("CIELO D'AVILA"));
    // Two TEF rows of operation 2, one per approved card.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM tef WHERE operacao = 2")).toInt(), 2);
    EXPECT_EQ(valor(QStringLiteral("SELECT rede_adquirente FROM tef WHERE nsu = '%1'").arg(nsu2)).toString(),
              QStringLiteral("CIELO D'AVILA"));

    // Both receipts of each card printed and stored.
    EXPECT_EQ(impressos(), 4);
    // Each card's two copies are stored under its NSU with the copy's name.
    for (const QString &nsu : {nsu1, nsu2}) {
        EXPECT_TRUE(comprovante(nsu + QStringLiteral("_via_do_estabelecimento.txt")).contains(QStringLiteral("VIA ESTABELECIMENTO"))) << nsu.toStdString();
        EXPECT_TRUE(comprovante(nsu + QStringLiteral("_via_do_cliente.txt")).contains(QStringLiteral("VIA CLIENTE")));
    }
}

// The same sale typed in the payment window: two cards by their letter,
// F12, a decline retried with Enter; and Esc after an approval reverses it.
TEST_P(TefNoBanco, NaJanelaDePagamento)
{
    // Two scripted entries: the first approves with defaults, the second declines. The card of the
    // second sale, unscripted, is approved.
    ASSERT_TRUE(sim.roteiro(objeto(R"({"pagamentos": [{}, {"resultado": "recusa", "texto": "CARTAO VENCIDO"}]})")));
    vendaDeCem();
    // Builds the real payment window; with f null the paid sale is recorded nowhere.
    const auto janela = [this](FechamentoVenda *f) {
        PedidoFechamento pedido;
        pedido.valorOperacao = 100;
        auto j = std::make_unique<frmfimg>(*terminal, ExtrasFim{.venda = *venda, .dialogos = dialogos,
                                                                 .eletronico = eletronico, .fechamento = f},
                                           pedido);
        j->show();
        QApplication::processEvents();
        return j;
    };
    auto j = janela(fechamento.get());
    QLineEdit *pgto = j->campo("edtpgto");
    pgto->selectAll();
    // Typing an amount and then a form's letter charges that amount on that form: 60 and then 40
    // on the card form.
    QTest::keyClicks(pgto, QStringLiteral("60t"));
    pgto->selectAll();
    QTest::keyClicks(pgto, QStringLiteral("40t"));
    OperadorDeJanelas janelas;
    janelas.tentaDeNovo();
    // F12 closes the sale; both approvals are then confirmed and recorded with their NSU.
    QTest::keyClick(j.get(), Qt::Key_F12);
    EXPECT_EQ(j->result(), QDialog::Accepted) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(sim.situacoes(), (QStringList{QStringLiteral("confirmada"), QStringLiteral("confirmada")}));
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom2 WHERE NSU IS NOT NULL")).toInt(), 2);

    vendaDeCem(false);
    auto k = janela(nullptr); // recorded nowhere: the approved card stays in the window
    pgto = k->campo("edtpgto");
    pgto->selectAll();
    QTest::keyClicks(pgto, QStringLiteral("100t"));
    QTest::keyClick(k.get(), Qt::Key_F12);
    // Third transaction: this sale's card. The declined attempt isn't counted.
    ASSERT_EQ(sim.situacoes().size(), 3);
    // Yes to the question about TEF payments already made.
    operador.respostas.push_back(true);
    QTest::keyClick(pgto, Qt::Key_Escape);
    EXPECT_EQ(k->result(), QDialog::Rejected);
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Existem Pagamentos TEF já efetuados! Deseja cancelar?")));
    // The reversed card shows as undone, and the sale keeps no payment line.
    EXPECT_EQ(sim.situacoes().last(), QStringLiteral("desfeita"));
    EXPECT_TRUE(venda->pagamentos().isEmpty());
}

TEST_P(TefNoBanco, MenuECamposRespondidosPeloOperador)
{
    // One payment whose client shows a message and a QR code, asks a menu, then three fields: four
    // digits, a cash amount and the operator.
    ASSERT_TRUE(sim.roteiro(objeto(R"({"pagamentos": [{"interacoes": [
        {"mensagem": "INSIRA OU PASSE O CARTAO"},
        {"qrcode": "00020101021226830014br.gov.bcb.pix"},
        {"menu": {"titulo": "TIPO DE CARTAO", "opcoes": ["CREDITO", "DEBITO", "VOUCHER"]}},
        {"campo": {"titulo": "ULTIMOS 4 DIGITOS", "minimo": 4, "maximo": 4, "mascara": "@@@@", "tipo": 2}},
        {"campo": {"titulo": "VALOR DO SAQUE", "mascara": "R$@.@@@,@@", "tipo": 2}},
        {"campo": {"titulo": "OPERADOR", "validacao": 9}}]}]})")));
    OperadorDeJanelas janelas;
    QString painel;
    bool qrcode = false;
    // Reads the wait window's panel and QR code while the menu is open. '4' finds no fourth of
    // three options; '2' picks DEBITO.
    janelas.quando(QStringLiteral("frmmenutefpaygo"), [&](QDialog *j) {
        const auto *espera = static_cast<frmtefpaygo *>(j->parentWidget());
        painel = espera->painelMensagem()->text();
        qrcode = !espera->qrcode()->pixmap().isNull();
        QTest::keyClick(j, Qt::Key_4); // three options: no fourth
        QTest::keyClick(j, Qt::Key_2);
    });
    // Handlers for the same window name are used in the order they were registered: this one for
    // the four-digit field, the next for the cash field.
    janelas.quando(QStringLiteral("frmobtemcampotefpaygo"), [&](QDialog *j) {
        auto *campo = static_cast<frmobtemcampotefpaygo *>(j)->campo();
        // "123" is below the minimum of 4, so Return keeps the window open; adding "4" gives
        // "1234".
        QTest::keyClicks(campo, QStringLiteral("123"));
        QTest::keyClick(campo, Qt::Key_Return);
        EXPECT_TRUE(j->isVisible());
        QTest::keyClicks(campo, QStringLiteral("4"));
        QTest::keyClick(campo, Qt::Key_Return);
    });
    QString mostrado;
    janelas.quando(QStringLiteral("frmobtemcampotefpaygo"), [&](QDialog *j) {
        auto *campo = static_cast<frmobtemcampotefpaygo *>(j)->campo();
        // The mask shows the typed digits 1250 as "R$ 12,50".
        QTest::keyClicks(campo, QStringLiteral("1250"));
        mostrado = campo->text();
        QTest::keyClick(campo, Qt::Key_Return);
    });
    LinhaPagamento p = cartao(25.5);
    // The OPERADOR field has no handler; its answer is the attendant's name, ANA, set in SetUp.
    ASSERT_TRUE(tef->paga(p, {}, 0)) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(janelas.pendentes(), 0u);
    EXPECT_EQ(painel, QStringLiteral("INSIRA OU PASSE O CARTAO"));
    EXPECT_TRUE(qrcode);
    EXPECT_EQ(mostrado, QStringLiteral("R$ 12,50"));
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Não existe opção para o número digitado!")));
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("O Tamanho Mínimo para este campo é: 4")));
    const QJsonObject t = sim.transacoes().at(0).toObject();
    // 25,50 is sent as 2550 cents.
    EXPECT_EQ(t.value(QStringLiteral("centavos")).toInteger(), 2550);
    // The answers in order: the menu option's text, the digits, the cash as a dotted decimal and
    // the attendant.
    EXPECT_EQ(t.value(QStringLiteral("respostas")).toVariant().toStringList(),
              (QStringList{QStringLiteral("DEBITO"), QStringLiteral("1234"), QStringLiteral("12.50"), QStringLiteral("ANA")}));
    EXPECT_FALSE(p.nsu.isEmpty());
    EXPECT_EQ(p.tipoIntegracao, 1);
}

// Esc in a menu of the client cancels the operation: nothing is charged,
// the window tells why and leaves with Esc.
TEST_P(TefNoBanco, EscNoMenuNaoCobra)
{
    ASSERT_TRUE(sim.roteiro(objeto(R"({"pagamentos": [{"interacoes": [
        {"menu": {"titulo": "TIPO DE CARTAO", "opcoes": ["CREDITO", "DEBITO"]}}]}]})")));
    OperadorDeJanelas janelas;
    // Esc in the client's menu cancels the operation.
    janelas.quando(QStringLiteral("frmmenutefpaygo"), [](QDialog *j) { QTest::keyClick(j, Qt::Key_Escape); });
    QString painel;
    // The third argument limits the handler to the wait window once its retry button shows. There
    // it reads the panel and leaves with Esc.
    janelas.quando(
        QStringLiteral("frmtefpaygo"),
        [&](QDialog *j) {
            painel = static_cast<frmtefpaygo *>(j)->painelMensagem()->text();
            QTest::keyClick(j, Qt::Key_Escape);
        },
        [](QDialog *j) { return static_cast<frmtefpaygo *>(j)->botaoTentar()->isVisible(); });
    LinhaPagamento p = cartao(10);
    EXPECT_FALSE(tef->paga(p, {}, 0));
    EXPECT_EQ(janelas.pendentes(), 0u);
    EXPECT_EQ(painel, QStringLiteral("Aguardando processamento - Interativo com usuário..."));
    EXPECT_TRUE(p.nsu.isEmpty());
    EXPECT_TRUE(sim.transacoes().isEmpty());
    // Nothing reached the host and no TEF row was written.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM tef")).toInt(), 0);
}

// The terminal dies after an approval, before the sale is closed (a real
// process, killed); the next start settles the pending transaction by where
// its NSU is: in a recorded sale or in the sale in progress it is confirmed,
// nowhere it is undone. A confirmed card of the sale in progress is then
// reversed when the operator leaves the payment window.
TEST_P(TefNoBanco, TerminalMortoAntesDoFechamentoNaoCobraSemVenda)
{
    enum Onde { VendaGravada, VendaEmCurso, Nenhum };
    struct Caso {
        Onde onde;
        const char *situacao;
    };
    const Caso casos[] = {{VendaGravada, "confirmada"}, {VendaEmCurso, "confirmada"}, {Nenhum, "desfeita"}};
    // The test's own client is detached, so only the child process talks to the simulator until it
    // is rebuilt.
    eletronico.definePeer(EventoPagamento::Tef, nullptr);
    tef.reset(); // the terminal of the test is not running
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.situacao);
        QProcess pagador;
        // The child gets the data folder and a mode; "aprova-e-grava" also leaves the approved
        // card in the sale in progress.
        pagador.start(QCoreApplication::applicationDirPath() + QStringLiteral("/pagador"),
                      {pasta.path(), caso.onde == VendaEmCurso ? QStringLiteral("aprova-e-grava") : QStringLiteral("aprova")});
        ASSERT_TRUE(pagador.waitForFinished(30000));
        // The run must end with exit code 9 and print the approved NSU on its output.
        ASSERT_EQ(pagador.exitCode(), 9) << pagador.readAllStandardError().toStdString();
        const QString nsu = QString::fromUtf8(pagador.readAllStandardOutput()).trimmed();
        ASSERT_FALSE(nsu.isEmpty());
        EXPECT_EQ(sim.situacoes().last(), QStringLiteral("pendente"));
        // A recorded sale is stood up by a cupom2 row holding the NSU.
        if (caso.onde == VendaGravada)
            executa(dm->banco(), QStringLiteral("INSERT INTO cupom2 (numero, NSU, valor) VALUES (900, ?, 10)"), {nsu});
        operador.mensagens.clear();

        tef = std::make_unique<TefPayGo>(*terminal, tela);
        eletronico.definePeer(EventoPagamento::Tef, tef.get());
        // The fresh client settles the pending transaction at start-up: confirmed when the NSU is
        // found, undone otherwise.
        ASSERT_TRUE(tef->inicializa());
        EXPECT_EQ(sim.situacoes().last(), QString::fromLatin1(caso.situacao));
        // Only an undo is told to the operator.
        EXPECT_EQ(operador.mensagens.size(), caso.onde == Nenhum ? 1 : 0);
        if (caso.onde == VendaEmCurso) {
            ASSERT_EQ(venda->pagamentos().size(), 1);
            EXPECT_EQ(venda->pagamentos().at(0).nsu, nsu);
            // A window with no closing holds the confirmed card; leaving it with a yes reverses
            // it, so the host ends at "cancelada".
            auto f = vendaDeCem(false);
            operador.respostas.push_back(true);
            EXPECT_TRUE(f->cancela());
            EXPECT_EQ(sim.situacoes().last(), QStringLiteral("cancelada"));
            // The sale is cleared so the next case starts empty.
            ASSERT_TRUE(venda->limpa());
        }
        // Detached again, so the next child runs alone.
        eletronico.definePeer(EventoPagamento::Tef, nullptr);
        tef.reset();
    }
}

// The client's answer to an approval is lost: the payment fails here, and
// the charge the host kept is undone at the next start.
TEST_P(TefNoBanco, RespostaPerdidaNaoCobraSemVenda)
{
    // The approval's answer never arrives.
    ASSERT_TRUE(sim.roteiro(objeto(R"({"pagamentos": [{"resultado": "silencio"}]})")));
    OperadorDeJanelas janelas;
    // The waiting window is given up on, ending the wait.
    janelas.desiste();
    LinhaPagamento p = cartao(15);
    EXPECT_FALSE(tef->paga(p, {}, 0));
    EXPECT_TRUE(p.nsu.isEmpty());
    // paygo_TimeOut is 3 in SetUp, so the wait ends with the timeout message.
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Tempo de espera esgotado")));
    // The host kept the charge pending.
    EXPECT_EQ(sim.situacoes(), QStringList{QStringLiteral("pendente")});

    tef = std::make_unique<TefPayGo>(*terminal, tela);
    // The next start finds the pending NSU in no sale and undoes it.
    ASSERT_TRUE(tef->inicializa());
    EXPECT_EQ(sim.situacoes(), QStringList{QStringLiteral("desfeita")});
}

// Esc in the payment window after an approval reverses the card; a reversal
// the client refuses keeps the row and the window.
TEST_P(TefNoBanco, SairDaJanelaEstornaOuMantemOCartao)
{
    struct Caso {
        bool estornoFalha;
        bool sai;
        const char *situacao;
    };
    // Reversal goes through and the window is left; or the reversal is refused and the window and
    // card line stay.
    const Caso casos[] = {{false, true, "desfeita"}, {true, false, "pendente"}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.situacao);
        // Only the second case scripts a refusal; the first gets the simulator's default.
        if (caso.estornoFalha) {
            ASSERT_TRUE(sim.roteiro(objeto(R"({"cancelamentos": [{"resultado": "falha", "texto": "ESTORNO NAO PERMITIDO"}]})")));
        }
        auto f = vendaDeCem(false);
        f->atalho(u't');
        f->entra(100);
        // No closing was given, so the approved card leaves the window open.
        EXPECT_FALSE(f->ok()); // no closing here: the card is approved and the window stays
        ASSERT_EQ(venda->pagamentos().size(), 1);
        const QString nsu = venda->pagamentos().at(0).nsu;
        ASSERT_FALSE(nsu.isEmpty());

        operador.respostas.push_back(true); // "Existem Pagamentos TEF já efetuados! Deseja cancelar?"
        // cancela returns whether the window could be left.
        EXPECT_EQ(f->cancela(), caso.sai);
        // A refused reversal leaves the host's transaction pending, neither confirmed nor undone.
        EXPECT_EQ(sim.situacoes().last(), QString::fromLatin1(caso.situacao));
        const auto restantes = venda->pagamentos();
        EXPECT_EQ(restantes.size(), caso.sai ? 0 : 1);
        if (!caso.sai) {
            EXPECT_EQ(restantes.at(0).nsu, nsu);
        }
        // Clears the sale for the next case.
        ASSERT_TRUE(venda->limpa());
    }
}

// A closed card sale cancelled from the past sales: reversed at the card
// client first; a refused reversal leaves the sale as it was.
TEST_P(TefNoBanco, VendaCanceladaEstornaOCartao)
{
    // Employee and access rows for attendant 1, set before the cancellation.
    executa(dm->banco(), QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (1, 'ANA')"));
    executa(dm->banco(), QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 219)"));
    // Only the first reversal is scripted to fail; the second gets the simulator's default.
    ASSERT_TRUE(sim.roteiro(objeto(R"({"cancelamentos": [{"resultado": "falha", "texto": "ESTORNO NAO PERMITIDO"}]})")));
    auto f = vendaDeCem();
    f->atalho(u't');
    f->entra(100);
    ASSERT_TRUE(f->ok()) << operador.mensagens.join(u'|').toStdString();
    const qlonglong numero = f->fechada()->numero;
    ASSERT_EQ(sim.situacoes(), QStringList{QStringLiteral("confirmada")});

    EstornoVenda estorno(*terminal, {.eletronico = eletronico, .turno = turno});
    operador.respostas.push_back(true); // "A venda selecionada será cancelada ?!"
    // The refused card reversal stops the cancellation: the sale isn't marked reversed and the
    // stock stays at 29.
    EXPECT_FALSE(estorno.estorna(numero));
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Problema no estorno financeiro, Estorno/cancelamento não realizado!")));
    EXPECT_FALSE(valor(QStringLiteral("SELECT estornado FROM cupom WHERE numero = %1").arg(numero)).toBool());
    EXPECT_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 2")).toDouble(), 29);

    operador.respostas.push_back(true);
    // The second try reverses the card, marks the sale, returns the stock to 30 and writes a 100
    // outflow row in pdv1.
    ASSERT_TRUE(estorno.estorna(numero)) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(sim.situacoes().last(), QStringLiteral("cancelada"));
    EXPECT_TRUE(valor(QStringLiteral("SELECT estornado FROM cupom WHERE numero = %1").arg(numero)).toBool());
    EXPECT_EQ(valor(QStringLiteral("SELECT qtde FROM produtos WHERE codigo = 2")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("SELECT saida FROM pdv1 WHERE status = 99 AND cupom = %1").arg(numero)).toDouble(), 100);
}

TEST_P(TefNoBanco, SemClienteConfiguradoOTefDizQueNaoEstaConfigurado)
{
    // With no client library set, paying fails with the not-configured message before the
    // simulator is reached.
    ajusta(QStringLiteral("UPDATE path SET paygo_biblioteca = NULL"));
    tef = std::make_unique<TefPayGo>(*terminal, tela);
    LinhaPagamento p = cartao(10);
    EXPECT_FALSE(tef->paga(p, {}, 0));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("TEF não configurado neste terminal !"));
    EXPECT_TRUE(sim.transacoes().isEmpty());

    QString erro;
    // Loading a library that doesn't exist fails, and the error starts with the loading message.
    EXPECT_FALSE(carrega_cliente_tef(QStringLiteral("/nao/existe/libtef.so"), &erro));
    EXPECT_TRUE(erro.startsWith(QStringLiteral("Não foi possível carregar o cliente TEF"))) << erro.toStdString();
}

// The administrative operation prints the receipts of every response the
// client reported, in order, each establishment's copy and then the
// customer's (asked for when so set), each once; a failed one prints
// nothing. A cancellation that went through prints its own receipts.
TEST_P(TefNoBanco, AdministrativoImprimeTodosOsComprovantes)
{
    ajusta(QStringLiteral("UPDATE path SET perguntar_segunda_via_payer = ?"), {true});
    // Script: the first administrative operation reports two receipt pairs; the second fails.
    ASSERT_TRUE(sim.roteiro(objeto(R"({"administrativos": [
        {"comprovantes": [{"estabelecimento": "REDE RESUMO", "cliente": "REDE VIA CLIENTE"},
                          {"estabelecimento": "CIELO RESUMO", "cliente": "CIELO VIA CLIENTE"}]},
        {"resultado": "falha", "texto": "SEM CONEXAO"}]})")));
    // Answers to the "one more copy?" question: the customer's copy of the first pair only.
    operador.respostas = {true, false}; // the customer's copy of the first, not of the second
    tef->SA_administrativopaygo();
    const QStringList esperados{QStringLiteral("REDE RESUMO"), QStringLiteral("REDE VIA CLIENTE"),
                                QStringLiteral("CIELO RESUMO"), QStringLiteral("RELATORIO ADMINISTRATIVO")};
    // Reads the print jobs sorted by file name, so their names must sort in print order.
    const auto trabalhos = [this] {
        QStringList t;
        const QDir d(captura.pasta());
        for (const QString &arquivo : d.entryList(QDir::Files, QDir::Name)) {
            QFile f(d.filePath(arquivo));
            t << (f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString());
        }
        return t;
    };
    QStringList t = trabalhos();
    // Four jobs: REDE's establishment copy, its customer copy, CIELO's establishment copy, then
    // the one holding RELATORIO ADMINISTRATIVO.
    ASSERT_EQ(t.size(), esperados.size());
    for (int i = 0; i < t.size(); ++i)
        EXPECT_TRUE(t[i].contains(esperados[i])) << i << ' ' << t[i].toStdString();
    EXPECT_EQ(operador.mensagens.count(QStringLiteral("Deseja imprimir mais uma via do comprovante de Pagamento?")), 2);

    // The failed operation prints nothing; the count stays at 4.
    tef->SA_administrativopaygo();
    EXPECT_EQ(impressos(), 4);

    LinhaPagamento p = cartao(10);
    // Yes to the customer copy of the payment and of its cancellation.
    operador.respostas = {true, true}; // both copies of the payment, then of its cancellation
    ASSERT_TRUE(tef->paga(p, {}, 0));
    ASSERT_TRUE(tef->cancela(p));
    t = trabalhos();
    // 4 + 2 for the payment + 2 for the cancellation = 8; the last two are the cancellation's
    // copies.
    ASSERT_EQ(t.size(), 8);
    EXPECT_TRUE(t[6].contains(QStringLiteral("CANCELAMENTO")) && t[6].contains(QStringLiteral("VIA ESTABELECIMENTO")));
    EXPECT_TRUE(t[7].contains(QStringLiteral("CANCELAMENTO")) && t[7].contains(QStringLiteral("VIA CLIENTE")));
}

// Runs each TEST_P of the fixture on the engines the macro lists.
ORVEX_NOS_DOIS_MOTORES(TefNoBanco);

TEST(Tef, IndiceDaBandeira)
{
    // An empty brand gives 9, the same as GOODCARD.
    const std::pair<const char *, int> casos[] = {{"VISA", 0},      {"MASTERCARD", 1}, {"AMERICANEXPRESS", 2},
                                                  {"SOROCRED", 3},  {"DINERSCLUB", 4}, {"ELO", 5},
                                                  {"HIPERCARD", 6}, {"AURA", 7},       {"CABAL", 8},
                                                  {"GOODCARD", 9},  {"", 9}};
    for (const auto &[flag, indice] : casos)
        EXPECT_EQ(indice_bandeira(QString::fromLatin1(flag)), indice) << flag;
}

TEST(Tef, CamposDoCliente)
{
    struct Caso {
        const char *mascara;
        int tipo;
        const char *digitado;
        TipoCampoTef tipoCampo;
        const char *resposta;
    };
    // A mask with R$ or a six-place integer part is money; "7" becomes 0.07. "@@,@@" is a decimal,
    // "@@/@@" is text kept as typed, type 3 is upper-cased and type 0 is a plain reading.
    const Caso casos[] = {
        {"R$@.@@@,@@", 2, "1250", TipoCampoTef::Moeda, "12.50"},
        {"@@@@@@,@@", 2, "7", TipoCampoTef::Moeda, "0.07"},
        {"@@,@@", 2, "0305", TipoCampoTef::Decimal, "3.05"},
        {"@@/@@", 2, "1227", TipoCampoTef::Texto, "1227"},
        {"", 3, "abc", TipoCampoTef::Texto, "ABC"},
        {"", 0, "x", TipoCampoTef::Leitura, "x"},
    };
    for (const Caso &c : casos) {
        CampoTef campo;
        campo.mascara = QString::fromLatin1(c.mascara);
        campo.tipoEntrada = c.tipo;
        EXPECT_EQ(tipo_campo_tef(campo), c.tipoCampo) << c.mascara;
        EXPECT_EQ(resposta_campo_tef(campo, QString::fromLatin1(c.digitado)), QString::fromLatin1(c.resposta)) << c.mascara;
    }
    CampoTef campo;
    campo.tamanhoMinimo = 4;
    campo.tamanhoMaximo = 6;
    // Lengths are checked against 4 and 6, with one message for each bound; "1234" is in range and
    // gives no message.
    EXPECT_EQ(tamanho_campo_tef(campo, QStringLiteral("123")), QStringLiteral("O Tamanho Mínimo para este campo é: 4"));
    EXPECT_EQ(tamanho_campo_tef(campo, QStringLiteral("1234567")), QStringLiteral("O Tamanho Maximo para este campo é: 6"));
    EXPECT_TRUE(tamanho_campo_tef(campo, QStringLiteral("1234")).isEmpty());
}

// The typed card: the refusals, then Visa with its authorisation on a TEF machine.
TEST(Tef, CartaoDigitadoNoFrmpos)
{
    QTemporaryDir pasta;
    // A store database in a file of the temporary folder, created on opening.
    Conexao conexao;
    conexao.arquivo = pasta.filePath(QStringLiteral("banco.db"));
    Banco loja(esquemaLoja());
    QString erro;
    ASSERT_TRUE(loja.abre(conexao, true, &erro)) << erro.toStdString();
    InteracaoRoteirizada operador;
    std::optional<LinhaPagamento> dados;
    AoAbrir ao(QStringLiteral("frmpos"), [&](QDialog *j) {
        auto *pos = static_cast<frmpos *>(j);
        // A new window starts with the brand "Outros".
        EXPECT_EQ(pos->campoBandeira()->currentText(), QStringLiteral("Outros"));
        // An invalid CNPJ is refused on accept with a message; the valid one then fails only for
        // the missing authorisation.
        QTest::keyClicks(pos->campoCnpj(), QStringLiteral("11111111111111"));
        pos->accept();
        pos->campoCnpj()->clear();
        QTest::keyClicks(pos->campoCnpj(), QStringLiteral("01027058000191"));
        pos->accept();
        // Home selects the first brand, Visa, which is index 0.
        QTest::keyClick(pos->campoBandeira(), Qt::Key_Home);
        // F2 sets the integration type to TEF, which comes back as 0.
        QTest::keyClick(j, Qt::Key_F2);
        // Letters are dropped from the authorisation: "12A3456" is stored as "123456".
        QTest::keyClicks(pos->campoAutorizacao(), QStringLiteral("12A3456"));
        QTest::keyClick(pos->campoAutorizacao(), Qt::Key_Return);
    });
    dados = frmpos::digita(loja, operador, QStringLiteral("CARTAO POS"), 30, nullptr);
    EXPECT_TRUE(ao.abriu());
    EXPECT_EQ(operador.mensagens, (QStringList{QStringLiteral("O CNPJ digitado é inválido !"),
                                               QStringLiteral("Falta digitar o número de autorização !")}));
    ASSERT_TRUE(dados);
    EXPECT_EQ(dados->cnpjIntegradora, QStringLiteral("01027058000191"));
    EXPECT_EQ(dados->bandeiraCartao, 0);
    EXPECT_EQ(dados->nomeProduto, QStringLiteral("Visa"));
    EXPECT_EQ(dados->cAut, QStringLiteral("123456")); // digits only
    EXPECT_EQ(dados->tipoIntegracao, 0);              // F2 - TEF
}

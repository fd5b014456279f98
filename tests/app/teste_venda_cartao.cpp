// The whole program paid by card: the terminal starts its TEF client (the
// stand-in, through its plug-in) after the login; a sale of 40,00 on two
// cards, the second declined and approved when retried, closes with both
// cards charged once and their receipts printed and stored. The same sale
// through the Payer Checkout stand-in: logged in at start-up, pending, then
// approved.
#include "execucao_terminal.h"
#include "payments/sim_payer_teste.h"
#include "payments/sim_tef_teste.h"

#include "admin/loja.h"
#include "app/frmprinc.h"
#include "data/dm.h"
#include "net/arquivos.h"
#include "payments/frmtefpaygo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

// A new shop on SQLite and its terminal in raiz/caixa: Ana (ANA / 1234) may
// finish sales, MART27 costs 40,00, the receipts go to the capture folder.
// The program runs there with Ana logged in, the shift opened and MART27 in
// the sale.
class VendaComCartao : public ::testing::Test
{
protected:
    void TearDown() override
    {
        e.reset();
        if (!anterior.isEmpty())
            QDir::setCurrent(anterior);
    }
    // `ajusta` adds the card's settings and method before the program starts.
    void inicia(const std::function<void(Dm &)> &ajusta)
    {
        QString erro;
        Conexao conexao;
        conexao.arquivo = raiz.filePath(QStringLiteral("dados/banco.db"));
        ASSERT_TRUE(admin::criaLoja(conexao, &erro)) << erro.toStdString();
        ASSERT_TRUE(admin::criaTerminal(pasta, conexao, &erro)) << erro.toStdString();
        {
            Dm dm(pasta);
            ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
            ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET OX_Nome_Impressora_80mm = 'captura', OX_formaoperacao = 1")));
            ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES "
                                                          "(1, 'Ana Caixa', 'ANA', '1234')")));
            ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 211), (1, 238)")));
            ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, venda, qtde) VALUES "
                                                          "(1, 'MART27', 'MARTELO', 40, 10)")));
            ajusta(dm);
            ASSERT_FALSE(HasFatalFailure());
        }
        anterior = QDir::currentPath();
        QDir::setCurrent(pasta);
        Roteiro entrada;
        entrada.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ANA"), QStringLiteral("1234")));
        entrada.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return)); // opens the shift
        e = executa(pasta, entrada, [] { return false; }, QStringLiteral("CAIXA-TESTE"));
        ASSERT_TRUE(e->janela.entrou());
        QLineEdit *produto = e->janela.campoProduto();
        QTest::keyClicks(produto, QStringLiteral("mart27"));
        QTest::keyClick(produto, Qt::Key_Return);
    }

    QTemporaryDir raiz;
    const QString pasta = raiz.filePath(QStringLiteral("caixa"));
    QString anterior;
    std::unique_ptr<Execucao> e;
};

TEST_F(VendaComCartao, DoisCartoesOSegundoNegadoEAprovadoNaNovaTentativa)
{
    SimTefTeste sim;
    QString erro;
    ASSERT_TRUE(sim.inicia(&erro)) << erro.toStdString();
    ASSERT_TRUE(sim.roteiro(QJsonDocument::fromJson(R"({"pagamentos": [{}, {"resultado": "recusa", "texto": "CARTAO VENCIDO"}]})")
                                .object()));
    inicia([&sim](Dm &dm) {
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET paygotef = ?, paygo_biblioteca = ?, paygo_enderecoServidor = ?"),
                                       {true, SimTefTeste::plugin(), sim.endereco()}));
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho) VALUES "
                                                      "(10, 'CARTAO TEF', 2, 'T')")));
    });
    ASSERT_FALSE(HasFatalFailure());
    QLineEdit *produto = e->janela.campoProduto();

    // The declined card's window offers the retry once its alert is gone: Enter.
    QTimer tentaDeNovo;
    QObject::connect(&tentaDeNovo, &QTimer::timeout, [&tentaDeNovo] {
        auto *j = qobject_cast<frmtefpaygo *>(QApplication::activeModalWidget());
        if (j && j->botaoTentar()->isVisible()) {
            tentaDeNovo.stop();
            QTest::keyClick(j, Qt::Key_Return);
        }
    });
    tentaDeNovo.start(10);
    Roteiro venda;
    venda.ignora(QStringLiteral("frmtefpaygo"));
    venda.quando(QStringLiteral("frmfimg"), [](QWidget *dlg) {
        auto *valor = dlg->findChild<QLineEdit *>(QStringLiteral("edtpgto"));
        valor->selectAll();
        QTest::keyClicks(valor, QStringLiteral("25t"));
        valor->selectAll();
        QTest::keyClicks(valor, QStringLiteral("15t"));
        // F12 after this step, so the steps go on while the cards are charged.
        QTimer::singleShot(0, dlg, [dlg] { QTest::keyClick(dlg, Qt::Key_F12); });
    });
    QString recusa;
    venda.quando(QStringLiteral("frmalerta"), guardaEResponde(&recusa, Qt::Key_Return));
    QString titulo;
    venda.quando(QStringLiteral("frmfimvenda"), [&titulo](QWidget *dlg) {
        titulo = dlg->findChild<QLabel *>(QStringLiteral("lbtitulo"))->text();
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    venda.comeca();
    QTest::keyClick(produto, Qt::Key_F5);
    EXPECT_TRUE(venda.cumprido());
    EXPECT_FALSE(tentaDeNovo.isActive());
    EXPECT_EQ(recusa, QStringLiteral("CARTAO VENCIDO"));
    EXPECT_EQ(titulo, QStringLiteral("RECEITA REALIZADA"));

    EXPECT_EQ(sim.situacoes(), (QStringList{QStringLiteral("confirmada"), QStringLiteral("confirmada")}));
    auto q = e->dm.banco().consulta(QStringLiteral("SELECT NSU, valor FROM cupom2 WHERE numero = 1 ORDER BY valor DESC"));
    QStringList nsus;
    while (q && q->next())
        nsus << q->value(0).toString();
    ASSERT_EQ(nsus.size(), 2);
    const QString pastaComprovantes = e->dm.pasta_dados() + QStringLiteral("\\comprovantes_tef");
    for (const QString &nsu : std::as_const(nsus)) {
        EXPECT_FALSE(nsu.isEmpty());
        for (const char *via : {"_via_do_estabelecimento.txt", "_via_do_cliente.txt"})
            EXPECT_FALSE(e->arquivos->recebe_texto(pastaComprovantes, nsu + QLatin1String(via)).value_or(QString()).isEmpty())
                << nsu.toStdString() << via;
    }
    EXPECT_GE(QDir(QDir(pasta).filePath(QStringLiteral("impressos"))).entryList(QDir::Files).size(), 4);
}

TEST_F(VendaComCartao, PayerPendenteDepoisAprovado)
{
    SimPayerTeste sim;
    QString erro;
    ASSERT_TRUE(sim.inicia(&erro)) << erro.toStdString();
    ASSERT_TRUE(sim.roteiro("pendente=2"));
    inicia([&sim](Dm &dm) {
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET payer_porta = ?"), {sim.porta()}));
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO confignf (operacao, PAYER_login, PAYER_Senha) VALUES "
                                                      "(0, 'loja@payer.example', 'segredo')")));
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho, "
                                                      "TEF_PAYER_paymentMethod, TEF_PAYER_paymentType) VALUES "
                                                      "(11, 'CARTAO PAYER', 8, 'Y', 1, 3)")));
    });
    ASSERT_FALSE(HasFatalFailure());
    // Logged in at start-up, before any payment.
    EXPECT_EQ(sim.corpos(QStringLiteral("/Client/login")).size(), 1);
    EXPECT_TRUE(sim.corpos(QStringLiteral("/Client/request")).isEmpty());

    Roteiro venda;
    venda.ignora(QStringLiteral("frmtef"));
    venda.quando(QStringLiteral("frmfimg"), [](QWidget *dlg) {
        auto *valor = dlg->findChild<QLineEdit *>(QStringLiteral("edtpgto"));
        valor->selectAll();
        QTest::keyClicks(valor, QStringLiteral("40y"));
        QTimer::singleShot(0, dlg, [dlg] { QTest::keyClick(dlg, Qt::Key_F12); });
    });
    venda.quando(QStringLiteral("frmfimvenda"), tecla(Qt::Key_Escape));
    venda.comeca();
    QTest::keyClick(e->janela.campoProduto(), Qt::Key_F5);
    EXPECT_TRUE(venda.cumprido());

    EXPECT_EQ(sim.corpos(QStringLiteral("/Client/login")).size(), 1);
    EXPECT_EQ(sim.corpos(QStringLiteral("/Client/request")),
              QStringList{QStringLiteral(R"({ "command": "payment", "value": 40,"paymentMethod": "CARD","paymentType": "DEBIT" })")});
    EXPECT_GE(sim.consultas(), 3);
    auto q = e->dm.banco().consulta(QStringLiteral("SELECT cupom2.NSU, tef.operacao FROM cupom2 JOIN tef ON tef.nsu = cupom2.NSU "
                                                   "WHERE cupom2.numero = 1"));
    ASSERT_TRUE(q && q->next());
    EXPECT_FALSE(q->value(0).toString().isEmpty());
    EXPECT_EQ(q->value(1).toInt(), 8);
    // Both receipts of the card, besides the sale's own.
    QStringList vias;
    const QDir impressos(QDir(pasta).filePath(QStringLiteral("impressos")));
    for (const QString &arquivo : impressos.entryList(QDir::Files)) {
        QFile f(impressos.filePath(arquivo));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains("VIA "))
            vias << arquivo;
    }
    EXPECT_EQ(vias.size(), 2);
}

// A day at the counter: a card sale and a cash sale, the card sale cancelled
// from the past sales (the card reversed at the client), then the shift
// summary closes the shift and the program ends; only the cash goes to the
// cash book.
TEST_F(VendaComCartao, DiaComVendaCanceladaETurnoFechado)
{
    SimTefTeste sim;
    QString erro;
    ASSERT_TRUE(sim.inicia(&erro)) << erro.toStdString();
    inicia([&sim](Dm &dm) {
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET paygotef = ?, paygo_biblioteca = ?, paygo_enderecoServidor = ?"),
                                       {true, SimTefTeste::plugin(), sim.endereco()}));
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 219), (1, 224)")));
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho) VALUES "
                                                      "(10, 'CARTAO TEF', 2, 'T'), (11, 'DINHEIRO', 0, 'D')")));
    });
    ASSERT_FALSE(HasFatalFailure());
    QLineEdit *produto = e->janela.campoProduto();
    // Two sales of one hammer: by card, then in cash.
    for (const char *pagamento : {"40t", "40d"}) {
        if (QString::fromLatin1(pagamento) == u"40d") {
            QTest::keyClicks(produto, QStringLiteral("mart27"));
            QTest::keyClick(produto, Qt::Key_Return);
        }
        Roteiro venda;
        venda.ignora(QStringLiteral("frmtefpaygo"));
        venda.quando(QStringLiteral("frmfimg"), [pagamento](QWidget *dlg) {
            auto *valor = dlg->findChild<QLineEdit *>(QStringLiteral("edtpgto"));
            valor->selectAll();
            QTest::keyClicks(valor, QString::fromLatin1(pagamento));
            QTimer::singleShot(0, dlg, [dlg] { QTest::keyClick(dlg, Qt::Key_F12); });
        });
        venda.quando(QStringLiteral("frmfimvenda"), tecla(Qt::Key_Escape));
        venda.comeca();
        QTest::keyClick(produto, Qt::Key_F5);
        ASSERT_TRUE(venda.cumprido()) << pagamento;
    }
    ASSERT_EQ(sim.situacoes(), QStringList{QStringLiteral("confirmada")});

    // The card sale (the older one, second in the list) cancelled with Del.
    Roteiro receitas;
    receitas.quando(QStringLiteral("frmbuscareceita"), [](QWidget *dlg) {
        QTimer::singleShot(0, dlg, [dlg] {
            auto *lista = dlg->findChild<QTableView *>(QStringLiteral("dbgridcupom"));
            lista->selectRow(1);
            QTest::keyClick(lista, Qt::Key_Delete);
            QTest::keyClick(lista, Qt::Key_Escape);
        });
    });
    QString pergunta;
    receitas.quando(QStringLiteral("frmalerta"), guardaEResponde(&pergunta, Qt::Key_Return));
    receitas.comeca();
    e->janela.acao(QStringLiteral("Receitas realizadas"))->trigger();
    EXPECT_TRUE(receitas.cumprido());
    EXPECT_EQ(pergunta, QStringLiteral("A venda selecionada será cancelada ?!"));
    EXPECT_EQ(sim.situacoes().last(), QStringLiteral("cancelada"));
    auto q = e->dm.banco().consulta(QStringLiteral("SELECT estornado FROM cupom ORDER BY numero"));
    ASSERT_TRUE(q && q->next());
    EXPECT_TRUE(q->value(0).toBool());
    ASSERT_TRUE(q->next());
    EXPECT_FALSE(q->value(0).toBool());

    // F11, J, F6: the shift closes and the program ends.
    Roteiro fechamento;
    fechamento.quando(QStringLiteral("frmfiscal"), [](QWidget *dlg) {
        QTimer::singleShot(0, dlg, [dlg] { QTest::keyClick(dlg, Qt::Key_J); });
    });
    fechamento.quando(QStringLiteral("frmresumo"), [](QWidget *dlg) {
        QTimer::singleShot(0, dlg, [dlg] { QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_F6); });
    });
    QString fechar, imprimir;
    fechamento.quando(QStringLiteral("frmalerta"), guardaEResponde(&fechar, Qt::Key_Return));
    fechamento.quando(QStringLiteral("frmalerta"), guardaEResponde(&imprimir, Qt::Key_Escape));
    fechamento.comeca();
    QTest::keyClick(produto, Qt::Key_F11);
    EXPECT_TRUE(fechamento.cumprido());
    EXPECT_EQ(fechar, QStringLiteral("Deseja fechar o caixa ?!"));
    EXPECT_EQ(imprimir, QStringLiteral("Imprimir resumo ?!"));
    QTRY_VERIFY(!e->janela.isVisible());
    auto turno = e->dm.banco().consulta(QStringLiteral("SELECT fechou, saldo FROM pdv"));
    ASSERT_TRUE(turno && turno->next());
    EXPECT_TRUE(turno->value(0).toBool());
    EXPECT_DOUBLE_EQ(turno->value(1).toDouble(), 40); // 40 + 40 in, the card's 40 reversed out
    auto caixa = e->dm.banco().consulta(QStringLiteral("SELECT forma, entrada FROM caixa"));
    ASSERT_TRUE(caixa && caixa->next());
    EXPECT_EQ(caixa->value(0).toString(), QStringLiteral("DINHEIRO"));
    EXPECT_DOUBLE_EQ(caixa->value(1).toDouble(), 40);
    EXPECT_FALSE(caixa->next());
}

// A terminal whose PIN pad shows the PIX charges: after the login the PIN
// pad is on with the serial set-up of `path`, the sale screen's header logo
// on it, and the card client left uninitialised (no alert about it); the
// program turns it off when it ends.
TEST_F(VendaComCartao, PinPadDoPixLigadoNoInicioComOLogo)
{
    SimTefTeste sim;
    QString erro;
    ASSERT_TRUE(sim.inicia(&erro)) << erro.toStdString();
    inicia([this, &sim](Dm &dm) {
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET paygotef = ?, paygo_biblioteca = ?, "
                                                      "paygo_enderecoServidor = ?, pix_QRCode = 1, PINPAD_Porta = '/dev/ttyACM0', "
                                                      "PINPAD_Baud = 19200, PINPAD_Stop_bits = 2"),
                                       {true, SimTefTeste::plugin(), sim.endereco()}));
        QImage logo(120, 40, QImage::Format_RGB32);
        logo.fill(Qt::red);
        ASSERT_TRUE(logo.save(QDir(pasta).filePath(QStringLiteral("cabecalho.bmp")), "BMP"));
    });
    ASSERT_FALSE(HasFatalFailure());
    const QJsonObject p = sim.pinpad();
    EXPECT_TRUE(p.value(u"ligado").toBool());
    EXPECT_EQ(p.value(u"serial").toObject().value(u"porta").toString(), QStringLiteral("/dev/ttyACM0"));
    EXPECT_EQ(p.value(u"serial").toObject().value(u"baud").toInt(), 19200);
    EXPECT_EQ(p.value(u"serial").toObject().value(u"bitsParada").toInt(), 2);
    EXPECT_EQ(p.value(u"exibindo").toString(), QStringLiteral("logo_cabecalho.bmp"));
    const QJsonArray midias = p.value(u"midias").toArray();
    ASSERT_EQ(midias.size(), 1);
    const QImage enviado = QImage::fromData(QByteArray::fromBase64(midias[0].toObject().value(u"dados").toString().toLatin1()), "JPG");
    EXPECT_EQ(enviado.size(), QSize(120, 40));
    EXPECT_FALSE(e->programa.tef().inicializado());

    e.reset();
    EXPECT_FALSE(sim.pinpad().value(u"ligado").toBool());
}

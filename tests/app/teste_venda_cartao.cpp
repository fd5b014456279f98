// The whole program paid by card: the terminal starts its TEF client (the
// stand-in, through its plug-in) after the login; a sale of 40,00 on two
// cards, the second declined and approved when retried, closes with both
// cards charged once and their receipts printed and stored.
#include "execucao_terminal.h"
#include "payments/sim_tef_teste.h"

#include "admin/loja.h"
#include "app/frmprinc.h"
#include "data/dm.h"
#include "net/arquivos.h"
#include "payments/frmtefpaygo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

TEST(VendaComCartao, DoisCartoesOSegundoNegadoEAprovadoNaNovaTentativa)
{
    QTemporaryDir raiz;
    SimTefTeste sim;
    QString erro;
    ASSERT_TRUE(sim.inicia(&erro)) << erro.toStdString();
    ASSERT_TRUE(sim.roteiro(QJsonDocument::fromJson(R"({"pagamentos": [{}, {"resultado": "recusa", "texto": "CARTAO VENCIDO"}]})")
                                .object()));
    Conexao conexao;
    conexao.arquivo = raiz.filePath(QStringLiteral("dados/banco.db"));
    ASSERT_TRUE(admin::criaLoja(conexao, &erro)) << erro.toStdString();
    const QString pasta = raiz.filePath(QStringLiteral("caixa"));
    ASSERT_TRUE(admin::criaTerminal(pasta, conexao, &erro)) << erro.toStdString();
    {
        Dm dm(pasta);
        ASSERT_TRUE(dm.abre(&erro)) << erro.toStdString();
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET paygotef = ?, paygo_biblioteca = ?, "
                                                      "paygo_enderecoServidor = ?, OX_Nome_Impressora_80mm = 'captura', OX_formaoperacao = 1"),
                                       {true, SimTefTeste::plugin(), sim.endereco()}));
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES "
                                                      "(1, 'Ana Caixa', 'ANA', '1234')")));
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 211), (1, 238)")));
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho) VALUES "
                                                      "(10, 'CARTAO TEF', 2, 'T')")));
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, venda, qtde) VALUES "
                                                      "(1, 'MART27', 'MARTELO', 40, 10)")));
    }
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(pasta);

    Roteiro entrada;
    entrada.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ANA"), QStringLiteral("1234")));
    entrada.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return)); // opens the shift
    auto e = executa(pasta, entrada, [] { return false; }, QStringLiteral("CAIXA-TESTE"));
    ASSERT_TRUE(e->janela.entrou());
    QLineEdit *produto = e->janela.campoProduto();
    QTest::keyClicks(produto, QStringLiteral("mart27"));
    QTest::keyClick(produto, Qt::Key_Return);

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
    e.reset();
    QDir::setCurrent(anterior);
}

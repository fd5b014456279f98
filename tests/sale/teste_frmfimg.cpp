// The payment window driven with keystrokes: amounts and shortcuts, the
// change, OK reaching the closing, and Esc.
#include "support/terminal_teste.h"

#include "fim_teste.h"

#include "admin/loja.h"
#include "data/dm.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "sale/frmdadosvenda.h"
#include "sale/frmentrada.h"
#include "sale/frmfimg.h"
#include "sale/frmpgtovale.h"
#include "sale/venda_em_curso.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

// Builds a fresh shop database in a temporary folder and opens a terminal on it with a fixed
// clock, a scripted operator and a capturing spooler. It replaces the payment methods with two,
// then gives the sale a header with seller 1 before any window opens.
class JanelaFim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Conexao loja;
        loja.arquivo = pasta.filePath(QStringLiteral("dados/banco.db"));
        QString erro;
        // The error text from criaLoja is streamed into the failure, so a broken database creation
        // explains itself.
        ASSERT_TRUE(admin::criaLoja(loja, &erro)) << erro.toStdString();
        // abreTerminal is given operador, relogio and captura, which are members declared before
        // terminal. They are therefore built before it and destroyed after it.
        terminal = abreTerminal(pasta.filePath(QStringLiteral("caixa")), loja, operador, relogio, captura);
        ASSERT_TRUE(terminal);
        dm = &terminal->dm();
        // Points the local path setting OX_formatroco at DINHEIRO, which is one of the two methods
        // inserted below.
        ASSERT_TRUE(dm->local().executa(QStringLiteral("UPDATE path SET OX_formatroco = 'DINHEIRO'")));
        // The window's own two methods in place of the shop's starting ones.
        ASSERT_TRUE(dm->banco().executa(QStringLiteral("DELETE FROM formas")));
        // The atalho letters are the keys typed after an amount. "30.00d" picks DINHEIRO by its
        // lowercase letter and "80X" picks PIX, while 'q' in the Esc test matches neither.
        ASSERT_TRUE(dm->banco().executa(QStringLiteral(
            "INSERT INTO formas (codigo, descricao, evento, atalho) VALUES (1, 'DINHEIRO', 0, 'D'), (2, 'PIX', 0, 'X')")));
        venda = std::make_unique<VendaEmCurso>(*terminal);
        // The fake dialogs are given the same sale the windows work on.
        dialogos.venda = venda.get();
        // Called after the database edits above, so the configuration is re-read only after those
        // edits.
        ASSERT_TRUE(terminal->releConfiguracoes());
        cabecalho.vendedor = 1;
        cabecalho.nomeVendedor = QStringLiteral("Ana");
        ASSERT_TRUE(venda->defineCabecalho(cabecalho));
    }
    // Builds a closing request holding only the gross amount and shows the window. It processes
    // pending events so focus and the first field values settle before any keystroke.
    std::unique_ptr<frmfimg> janela(double bruto)
    {
        PedidoFechamento pedido;
        pedido.valorOperacao = bruto;
        auto j = std::make_unique<frmfimg>(*terminal,
                                           ExtrasFim{.venda = *venda,
                                                     .dialogos = dialogos,
                                                     .eletronico = eletronico,
                                                     .fechamento = &fechamento},
                                           pedido);
        j->show();
        QApplication::processEvents();
        return j;
    }
    // Selects all first so the typed text replaces what the field holds, such as the suggested
    // 100,00, instead of appending to it.
    static void digita(QLineEdit *campo, const QString &texto)
    {
        campo->selectAll();
        QTest::keyClicks(campo, texto);
    }

    QTemporaryDir pasta;
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 13), QTime(11, 0))};
    InteracaoRoteirizada operador;
    SpoolerCaptura captura{pasta.filePath(QStringLiteral("impressos"))};
    // Declared after pasta, relogio, operador and captura, so it is destroyed before the objects
    // it was opened with.
    std::unique_ptr<Terminal> terminal;
    Dm *dm = nullptr;
    CabecalhoVenda cabecalho; // what the sale-data dialog edits
    std::unique_ptr<VendaEmCurso> venda;
    DialogosFalsos dialogos;
    ProcessarPagamentoEletronico eletronico;
    // Records each sale handed to the closing. The tests read fechados to see whether F12 got that
    // far.
    FechamentoFalso fechamento;
};

// Worked numbers: 100 is owed. 30 in cash leaves 70 suggested, and 80 by PIX against those 70
// gives 10,00 change.
TEST_F(JanelaFim, ValorEAtalhoAteOTrocoEOFim)
{
    auto j = janela(100);
    EXPECT_EQ(j->campo("edtvltotal")->text(), QStringLiteral("100,00"));
    QLineEdit *valor = j->campo("edtpgto");
    EXPECT_EQ(valor->text(), QStringLiteral("100,00"));
    EXPECT_TRUE(valor->hasFocus() || j->focusWidget() == valor);

    // 30 in cash ("." is a comma), then 80 by PIX: 10,00 change.
    digita(valor, QStringLiteral("30.00d"));
    EXPECT_EQ(j->campo("edtpagamento")->text(), QStringLiteral("30,00"));
    // After each payment the amount field is refilled with what is still owed: 100 - 30 = 70,00.
    EXPECT_EQ(valor->text(), QStringLiteral("70,00"));
    EXPECT_EQ(j->grade()->model()->rowCount(), 1);
    digita(valor, QStringLiteral("80X"));
    EXPECT_EQ(j->campo("edttroco")->text(), QStringLiteral("10,00"));
    // Row 1 is the second payment, and column 2 holds its method's description.
    EXPECT_EQ(j->grade()->model()->index(1, 2).data().toString(), QStringLiteral("PIX"));

    // F12 hands the sale to the closing; the window closes.
    QTest::keyClick(j.get(), Qt::Key_F12);
    ASSERT_EQ(fechamento.fechados.size(), 1);
    // The change worked out on screen, 80 - 70 = 10, travels with the closed sale.
    EXPECT_DOUBLE_EQ(fechamento.fechados[0].troco, 10);
    EXPECT_EQ(j->result(), QDialog::Accepted);
    EXPECT_FALSE(j->isVisible());
}

// 50 is owed. After 20 in cash, 5 with the unknown letter q opens the methods search, and Esc then
// abandons the whole payment.
TEST_F(JanelaFim, EscDesisteEEsvaziaOsPagamentos)
{
    auto j = janela(50);
    QLineEdit *valor = j->campo("edtpgto");
    digita(valor, QStringLiteral("20d"));
    ASSERT_EQ(venda->pagamentos().size(), 1);
    // A letter without a method asks for one, and the search is left.
    digita(valor, QStringLiteral("5q"));
    // dialogos.abertos names each dialog the window asked for. "formas" is the method list opened
    // for the unknown letter.
    EXPECT_EQ(dialogos.abertos, QStringList{QStringLiteral("formas")});
    QTest::keyClick(valor, Qt::Key_Escape);
    EXPECT_EQ(j->result(), QDialog::Rejected);
    // Giving up removes the payment already added to the sale, and nothing reaches the closing.
    EXPECT_TRUE(venda->pagamentos().isEmpty());
    EXPECT_TRUE(fechamento.fechados.isEmpty());
}

TEST_F(JanelaFim, ValePeloNumero)
{
    // Two vouchers for customer 7. V123 has baixado NULL, while V999 has baixado set through the
    // bound true, which makes it the used one.
    ASSERT_TRUE(dm->banco().executa(QStringLiteral("INSERT INTO cp (nro, documento, codigo, nome, valor, tipo, baixado) "
                                                   "VALUES (1, 'V123', 7, 'MARIA', 25, 3, NULL), "
                                                   "(2, 'V999', 7, 'MARIA', 10, 3, ?)"),
                                    {true}));
    frmpgtovale janela(dm->banco(), operador);
    janela.show();
    QLineEdit *numero = janela.campoNumero();
    // A voucher already used is not found.
    QTest::keyClicks(numero, QStringLiteral("V999"));
    QTest::keyClick(numero, Qt::Key_Return);
    EXPECT_EQ(operador.mensagens.value(0), QStringLiteral("Documento não encontrado !!"));
    numero->clear();
    QTest::keyClicks(numero, QStringLiteral("V123"));
    QTest::keyClick(numero, Qt::Key_Return);
    EXPECT_EQ(janela.findChild<QLabel *>(QStringLiteral("lbvalor"))->text(), QStringLiteral("25,00"));
    // Edited after it was found, the number is looked up again before OK takes anything.
    numero->setText(QStringLiteral("V999"));
    for (QPushButton *b : janela.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("&Ok"))
            b->click();
    // NE instead of EQ Rejected: the test only requires that OK did not accept.
    EXPECT_NE(janela.result(), QDialog::Accepted);
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("Falta dados para realizar a operação !!"));
    numero->setText(QStringLiteral("V123"));
    // Two Returns: after the first looks V123 up again, the second leads to acceptance, as the
    // checks below expect.
    QTest::keyClick(numero, Qt::Key_Return);
    QTest::keyClick(numero, Qt::Key_Return);
    EXPECT_EQ(janela.result(), QDialog::Accepted);
    ASSERT_TRUE(janela.vale());
    EXPECT_EQ(janela.vale()->numero, QStringLiteral("V123"));
    EXPECT_DOUBLE_EQ(janela.vale()->valor, 25);
}

// Worked numbers: the suggested entry is 100 / 4 installments = 25,00. Typing 40 leaves 60 over
// the other 3 installments, which is 20 each.
TEST_F(JanelaFim, EntradaDeVendaParcelada)
{
    PlanoParcelamento plano;
    plano.parcelas = 4;
    plano.tipo = 1;
    plano.vencimentoDia = 20;
    plano.forma = QStringLiteral("CREDIARIO");
    frmentrada janela(dm->banco(), relogio, plano, 100, 0);
    janela.show();
    EXPECT_EQ(janela.campoEntrada()->text(), QStringLiteral("25,00"));
    janela.campoEntrada()->selectAll();
    QTest::keyClicks(janela.campoEntrada(), QStringLiteral("40"));
    QTest::keyClick(janela.campoEntrada(), Qt::Key_Return);
    const auto &p = janela.parcelas();
    ASSERT_EQ(p.size(), 4);
    EXPECT_DOUBLE_EQ(p[0].valor, 40);
    EXPECT_EQ(p[0].forma, QStringLiteral("DINHEIRO")); // the first method of the list
    EXPECT_DOUBLE_EQ(p[1].valor, 20);
    // The total label stays at 100,00, which is 40 + 3 × 20.
    EXPECT_EQ(janela.findChild<QLabel *>(QStringLiteral("lbtotal"))->text(), QStringLiteral("100,00"));
}

// Customer 7 and seller 1 "Ana" are inserted so the header set in SetUp names records that exist.
TEST_F(JanelaFim, DadosDaVendaPedemCliente)
{
    ASSERT_TRUE(dm->banco().executa(QStringLiteral("INSERT INTO cliente (codigo, nome, cnpj, endereco, numero, bairro, "
                                                   "cidade, uf, fone) VALUES (7, 'MARIA', '123.456.789-09', 'RUA A', "
                                                   "'10', 'CENTRO', 'LAGES', 'SC', '3222-0000')")));
    ASSERT_TRUE(dm->banco().executa(QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (1, 'Ana')")));
    // The header is passed in and checked after acceptance, so the dialog's edits are read from
    // cabecalho itself.
    frmdadosvenda janela(*terminal, {}, cabecalho);
    janela.show();
    QLineEdit *codigo = janela.campo("edtcliente");
    EXPECT_TRUE(codigo->text().isEmpty()); // the consumer is no customer here
    QTest::keyClick(codigo, Qt::Key_Escape);
    QTest::keyClick(&janela, Qt::Key_F2);
    // OK without a customer is refused.
    auto *ok = janela.findChildren<QPushButton *>().value(2);
    ASSERT_TRUE(ok && ok->text() == QStringLiteral("ENTER - OK"));
    ok->click();
    EXPECT_EQ(operador.mensagens.value(0), QStringLiteral("Selecione um cliente ou crie o cadastro !"));
    QTest::keyClicks(codigo, QStringLiteral("7"));
    QTest::keyClick(codigo, Qt::Key_Return);
    // Return in the code field looks up customer 7 and shows the name in lbcliente.
    EXPECT_TRUE(janela.findChild<QLabel *>(QStringLiteral("lbcliente"))->text().startsWith(QStringLiteral("MARIA")));
    QTest::keyClick(&janela, Qt::Key_F7); // the delivery address from the register
    EXPECT_EQ(janela.campo("edtenderecoentrega")->text(), QStringLiteral("RUA A, 10"));
    QTest::keyClicks(janela.campo("edtid1"), QStringLiteral("mesa 4")); // texts in capitals
    // A code typed over the customer shown, never looked up: OK reads it and refuses.
    codigo->setText(QStringLiteral("99"));
    ok->click();
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("O cadastro solicitado não foi encontrado !"));
    // The refused OK leaves the header's customer untouched.
    EXPECT_NE(cabecalho.cliente, 99);
    codigo->setText(QStringLiteral("7"));
    ok->click();
    EXPECT_EQ(janela.result(), QDialog::Accepted) << operador.mensagens.join(u'|').toStdString();
    EXPECT_EQ(cabecalho.cliente, 7);
    EXPECT_EQ(cabecalho.id[0], QStringLiteral("MESA 4"));
    // The city from the register and its state are joined with a space: "LAGES" and "SC" give
    // "LAGES SC".
    EXPECT_EQ(cabecalho.cidadeEntrega, QStringLiteral("LAGES SC"));
}

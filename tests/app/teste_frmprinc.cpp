// The sale screen's start-up, driven through its real dialogs with keystrokes.
#include "execucao_terminal.h"
#include "tela_venda.h"
#include "nfce_balcao.h"
#include "venda_completa.h"
#include "support/impressao.h"

#include "admin/loja.h"
#include "app/frmprinc.h"
#include "cash/turnos.h"
#include "data/dm.h"
#include "data/log.h"
#include "data/maquina.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "sale/linhas_venda.h"
#include "ui/interacao_janelas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace orvex;
using namespace orvex::teste;

// Two runs on one terminal folder. The first logs in and accepts opening the cash. Sale rows are
// then written directly into the local tables and the window is closed. The second run must find
// the same shift, lines, customer, total and grid width.
TEST_F(TelaDeVenda, LoginAbreTurnoERetomaVendaNoReinicio)
{
    Roteiro primeiro;
    // Lower-case "ana" here and "ANA" on the restart both log in.
    primeiro.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ana"), QStringLiteral("1234")));
    QString pergunta;
    // guardaEResponde keeps the alert's text and answers Return, which accepts the shift opening.
    primeiro.quando(QStringLiteral("frmalerta"), guardaEResponde(&pergunta, Qt::Key_Return));
    auto e = executa(primeiro);
    EXPECT_EQ(pergunta, QStringLiteral("Caixa Fechado. Deseja realizar abertura ?!"));
    ASSERT_TRUE(e->janela.entrou());
    EXPECT_TRUE(e->janela.turno().aberto);
    // Kept so the restart can be compared with the same shift number.
    const int turno = e->janela.turno().numero;
    EXPECT_EQ(e->sessao.atendente, 1);
    EXPECT_EQ(e->janela.cabecalho().nomeVendedor, QStringLiteral("Ana Caixa"));
    EXPECT_TRUE(e->janela.windowTitle().startsWith(QStringLiteral("Orvex e vendas - v.")));
    EXPECT_TRUE(log().contains(QStringLiteral(":CAIXA-TESTE:ENTRADA NO OX.:1 Ana Caixa")));

    // A sale in progress with a customer, then the program ends.
    ASSERT_TRUE(e->dm.local().executa(QStringLiteral("INSERT INTO venda (codigo, descricao, qtde, liquidou, liquido) VALUES "
                                                     "(10, 'Martelo', 1, 39.9, 39.9), (11, 'Prego', 2, 5, 10)")));
    ASSERT_TRUE(e->dm.local().executa(QStringLiteral("UPDATE vendacab SET codigocli = 5, nome_cliente = 'Maria'")));
    // Width 333 is a marker to see the grid layout saved to gridox.cnf on close and read back on
    // restart.
    e->janela.grade()->setColumnWidth(2, 333);
    e->janela.close();
    // Destroying the run ends the module, which writes the closing log line checked next.
    e.reset();
    EXPECT_TRUE(log().contains(QStringLiteral(":ENCERRADA A EXECUÇÃO DO MÓDULO:")));
    EXPECT_TRUE(QFile::exists(QDir(terminal).absoluteFilePath(QStringLiteral("gridox.cnf"))));

    // The restart resumes the same shift without asking, with the same sale.
    Roteiro segundo;
    segundo.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ANA"), QStringLiteral("1234")));
    // This script has no frmalerta rule, because the restart must not ask again about opening the
    // cash.
    e = executa(segundo);
    ASSERT_TRUE(e->janela.entrou());
    EXPECT_EQ(e->janela.turno().numero, turno);
    EXPECT_EQ(e->janela.grade()->model()->rowCount(), 2);
    EXPECT_EQ(e->janela.grade()->columnWidth(2), 333) << "a grade volta como o operador a deixou";
    EXPECT_EQ(e->janela.cabecalho().cliente, 5);
    EXPECT_EQ(e->janela.findChild<QLineEdit *>(QStringLiteral("edtnomecliente"))->text(), QStringLiteral("Maria"));
    EXPECT_EQ(e->janela.findChild<QLineEdit *>(QStringLiteral("edtpgto"))->text().trimmed(), QStringLiteral("49,90"));
    // Focus is checked only when the window is active, since an inactive window cannot hold
    // keyboard focus.
    EXPECT_TRUE(e->janela.campoProduto()->hasFocus() || !e->janela.isActiveWindow());
}

// Ana opens a shift and leaves it open. Bia's login is then refused with the opener's name, the
// window closes by itself, and the shift stays open.
TEST_F(TelaDeVenda, OutroOperadorERecusadoComATelaDoTurno)
{
    Roteiro abre;
    abre.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ANA"), QStringLiteral("1234")));
    abre.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return));
    // Closing the window without closing the shift leaves the shift open in turnos for the second
    // login.
    executa(abre)->janela.close();

    Roteiro outro;
    outro.quando(QStringLiteral("frmsenha"), login(QStringLiteral("BIA"), QStringLiteral("5678")));
    QString mensagem;
    outro.quando(QStringLiteral("frmalerta"), guardaEResponde(&mensagem, Qt::Key_Return));
    auto e = executa(outro);
    EXPECT_EQ(mensagem, QStringLiteral("O terminal foi aberto por 1 Ana Caixa"));
    EXPECT_FALSE(e->janela.entrou());
    // Polls for up to 1000 ms because the window closes after the alert returns, not within the
    // same call.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !e->janela.isVisible(); }, 1000));
    EXPECT_TRUE(log().contains(QStringLiteral("CAIXA COM TURNO ABERTO POR OUTRO USUÁRIO : 1 Ana Caixa")));
    EXPECT_TRUE(e->turnos.localiza_aberto()->aberto) << "o turno continua aberto";
}

TEST_F(TelaDeVenda, SenhaErradaOuSemDireitoEncerra)
{
    // Three refused pairs: a wrong password, an unknown user, and quote-laden text that must be
    // handled as a plain user name. Each must end without entering and without opening a shift.
    for (const auto &[usuario, senha] : {std::pair{QStringLiteral("ANA"), QStringLiteral("9999")},
                                         std::pair{QStringLiteral("SEM"), QStringLiteral("0000")},
                                         std::pair{QStringLiteral("' OR ''='"), QStringLiteral("'OR''='")}}) {
        Roteiro roteiro;
        roteiro.quando(QStringLiteral("frmsenha"), login(usuario, senha));
        QString mensagem;
        // Escape dismisses the alert. The outcome must match the Return case used elsewhere.
        roteiro.quando(QStringLiteral("frmalerta"), guardaEResponde(&mensagem, Qt::Key_Escape));
        auto e = executa(roteiro);
        // Streams the user name so a failure shows which pair broke.
        EXPECT_EQ(mensagem, QStringLiteral("Usuário não autorizado a realizar a operação !")) << usuario.toStdString();
        EXPECT_FALSE(e->janela.entrou());
        EXPECT_FALSE(e->turnos.localiza_aberto()->aberto);
    }
    // Checked once after the loop, since every attempt writes the same line.
    EXPECT_TRUE(log().contains(QStringLiteral(":USUÁRIO NÃO AUTORIZADO A OPERAR - SENHA INCORRETA OU INEXISTENTE:")));
}

// A copy of /bin/sleep carrying this test binary's file name runs for 30 seconds in the terminal
// folder. The screen must warn and stop before any login, writing nothing to the log. The same
// copy started from raiz must not count as a second instance.
TEST_F(TelaDeVenda, SegundaCopiaNaMesmaPastaEncerraSemTocarEmNada)
{
    // A process with this program's file name, running in this working folder.
    const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QString copia = raiz.filePath(nome);
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), copia));
    // Owner read and execute bits are enough for QProcess to start the copy.
    QFile::setPermissions(copia, QFile::ExeOwner | QFile::ReadOwner);
    QProcess outro;
    outro.setWorkingDirectory(terminal);
    outro.start(copia, {QStringLiteral("30")});
    ASSERT_TRUE(outro.waitForStarted());
    // Confirms the helper sees the copy before the screen is started, so the later refusal is not
    // a false pass.
    EXPECT_TRUE(processo_rodando(nome, true));

    Roteiro roteiro;
    QString mensagem;
    // The warning is a message box, and its text is read from the label Qt names qt_msgbox_label.
    roteiro.quando(QStringLiteral("mensagem"), [&](QWidget *dlg) {
        mensagem = dlg->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))->text();
        QTest::keyClick(dlg, Qt::Key_Return);
    });
    // The extra argument is a check that reports the sleeping copy as running.
    auto e = executa(roteiro, [nome] { return processo_rodando(nome, true); });
    EXPECT_EQ(mensagem, QStringLiteral("Processo já em execução !"));
    EXPECT_FALSE(e->janela.entrou());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !e->janela.isVisible(); }, 1000));
    // An empty log proves the duplicate check happens before the login dialog.
    EXPECT_TRUE(log().isEmpty()) << "nenhum login foi pedido e nada foi escrito";
    outro.kill();
    outro.waitForFinished();

    // In another working folder the same program is another terminal.
    outro.setWorkingDirectory(raiz.path());
    outro.start(copia, {QStringLiteral("30")});
    ASSERT_TRUE(outro.waitForStarted());
    // The same file name in another working folder is not reported, so the working folder is part
    // of what identifies a running terminal.
    EXPECT_FALSE(processo_rodando(nome, true));
    outro.kill();
    outro.waitForFinished();
}

// With the VENDA password turned off and an open pdv row for CAIXA-TESTE, the program enters with
// no dialog. The session user becomes "AUTOMATICO" while the attendant is Ana.
TEST_F(TelaDeVenda, SemSenhaNaEntradaOUsuarioEAutomatico)
{
    {
        // Scoped so this Dm closes before executa opens the same databases.
        Dm dm(terminal);
        ASSERT_TRUE(dm.abre(nullptr));
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE configs SET senha = ? WHERE programa = 'VENDA'"), {false}));
        ASSERT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO pdv (codigo, terminal, fechou) VALUES (1, 'CAIXA-TESTE', ?)"), {false}));
    }
    // The script has no rules, so the test relies on no dialog appearing at all.
    Roteiro nenhumDialogo;
    auto e = executa(nenhumDialogo);
    ASSERT_TRUE(e->janela.entrou());
    EXPECT_EQ(e->sessao.quem, 1);
    EXPECT_EQ(e->sessao.nomequem, QStringLiteral("AUTOMATICO"));
    EXPECT_EQ(e->sessao.nomeAtendente, QStringLiteral("Ana Caixa"));
}

TEST_F(TelaDeVenda, EntradaRapidaApagarELimparComOTeclado)
{
    auto e = entraAna([](Dm &dm) {
        // OX_formaoperacao = 1 is the mode in which Enter saves a line at once, as the checks
        // below show.
        EXPECT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET OX_formaoperacao = 1, OX_Habilitar_Range_Codigo_de_Barras = ?"), {true}));
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO produtos (codigo, ref, barra, descricao, venda, qtde) VALUES "
                                                      "(1, 'MART27', '7891000315507', 'Martelo', 40, 10), "
                                                      "(2, 'PREGO', '7894900011517', 'Prego 17x27', 0.5, 100)")));
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 252)")));
        // An open payable title (baixado false) whose document number is typed later like a bar
        // code.
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO cp (nro, documento, descricao, valor, baixado, codigo) "
                                                      "VALUES (5, '5300000000013', 'Fornecedor', 30, ?, 9)"), {false}));
    });
    ASSERT_TRUE(e->janela.entrou());
    QLineEdit *produto = e->janela.campoProduto();

    // "3*" then a bar code: one line of quantity 3, saved at once.
    QTest::keyClicks(produto, QStringLiteral("3*7891000315507"));
    QTest::keyClick(produto, Qt::Key_Return);
    QTest::keyClicks(produto, QStringLiteral("prego"));
    // The field upper-cases text as it is typed.
    EXPECT_EQ(produto->text(), QStringLiteral("PREGO"));
    QTest::keyClick(produto, Qt::Key_Return);
    ASSERT_EQ(e->janela.grade()->model()->rowCount(), 2);
    EXPECT_EQ(e->janela.grade()->model()->index(0, 1).data().toString(), QStringLiteral("3,000"));
    // 120 for the hammers plus 0,50 for one prego gives 120,50.
    EXPECT_EQ(e->janela.campo("edtpgto")->text().trimmed(), QStringLiteral("120,50"));
    EXPECT_TRUE(produto->text().isEmpty());

    // Delete on the grid asks, then removes the line and records it.
    Roteiro apagar;
    apagar.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return));
    // comeca arms the script before the key that opens the modal question, which runs inside
    // keyClick.
    apagar.comeca();
    e->janela.grade()->selectRow(1);
    QTest::keyClick(e->janela.grade(), Qt::Key_Delete);
    EXPECT_TRUE(apagar.cumprido());
    EXPECT_EQ(e->janela.grade()->model()->rowCount(), 1);
    // Removing the prego line leaves 120,50 − 0,50 = 120,00.
    EXPECT_EQ(e->janela.campo("edtpgto")->text().trimmed(), QStringLiteral("120,00"));

    // Ctrl+L clears the sale after the question.
    Roteiro limpar;
    limpar.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return));
    limpar.comeca();
    QTest::keyClick(produto, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(limpar.cumprido());
    EXPECT_EQ(e->janela.grade()->model()->rowCount(), 0);
    EXPECT_EQ(e->janela.campo("edtpgto")->text().trimmed(), QStringLiteral("0,00"));
    auto q = e->dm.banco().consulta(QStringLiteral("SELECT count(*) FROM pdv2"));
    ASSERT_TRUE(q && q->next());
    // Two rows in pdv2 follow one deleted line and one clearing of the screen.
    EXPECT_EQ(q->value(0).toInt(), 2);
    EXPECT_TRUE(log().contains(QStringLiteral("REINICIADA A VENDA - LIMPEZA DOS ÍTENS DA TELA DO OX")));

    // "10-" applies a discount the operator sees until the line is saved
    // (the hammer allows 10 %, so no supervisor is asked).
    ASSERT_TRUE(e->dm.banco().executa(QStringLiteral("UPDATE produtos SET desconto = 10 WHERE codigo = 1")));
    QLineEdit *desconto = e->janela.campo("edtdescontop");
    EXPECT_FALSE(desconto->isVisible());
    // Typing "10-" before the code shows the discount field with 10,00, before any product is
    // chosen.
    QTest::keyClicks(produto, QStringLiteral("10-"));
    EXPECT_TRUE(desconto->isVisible());
    EXPECT_EQ(desconto->text(), QStringLiteral("10,00"));
    QTest::keyClicks(produto, QStringLiteral("7891000315507"));
    QTest::keyClick(produto, Qt::Key_Return);
    // 40 less 10 % gives 36,00, and saving the line hides the discount field again.
    EXPECT_EQ(e->janela.campo("edtpgto")->text().trimmed(), QStringLiteral("36,00"));
    EXPECT_FALSE(desconto->isVisible());

    // A payable title's value is counted until the screen comes back from a dialog.
    QTest::keyClicks(produto, QStringLiteral("5300000000013"));
    QTest::keyClick(produto, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(e->janela.entrada().valorCp(), 30);
    // The window must be active first, so that closing the next alert reactivates it and triggers
    // the reset.
    e->janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e->janela));
    Roteiro voltar;
    voltar.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return));
    voltar.comeca();
    QTest::keyClick(produto, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(voltar.cumprido());
    // The reset follows reactivation asynchronously, hence the poll.
    EXPECT_TRUE(QTest::qWaitFor([&] { return e->janela.entrada().valorCp() == 0; }, 1000));
}

// Normal mode: the product by reference, a serial number, a rejected and then a valid quantity,
// and a 5 % discount, giving 2 × 200 × 0,95 = 380.
TEST_F(TelaDeVenda, ModoNormalQuantidadeValorDescontoESerie)
{
    auto e = entraAna([](Dm &dm) {
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, venda, desconto, qtde) VALUES "
                                                      "(1, 'FUR10', 'Furadeira 500W', 200, 10, 5)")));
    });
    ASSERT_TRUE(e->janela.entrou());
    QLineEdit *produto = e->janela.campoProduto();
    QTest::keyClicks(produto, QStringLiteral("fur10"));
    QTest::keyClick(produto, Qt::Key_Return);
    EXPECT_EQ(e->janela.campo("edtdescricao")->text(), QStringLiteral("Furadeira 500W"));
    EXPECT_EQ(e->janela.campo("edtvalor")->text(), QStringLiteral("200,000"));

    // The serial number, then quantity 2 and a 5% discount.
    QTest::mouseClick(e->janela.findChild<QPushButton *>(QStringLiteral("btserie")), Qt::LeftButton);
    QLineEdit *serie = e->janela.campo("edt_serie");
    EXPECT_TRUE(serie->isVisible());
    QTest::keyClicks(serie, QStringLiteral("SN123"));
    QTest::keyClick(serie, Qt::Key_Return);
    QLineEdit *qtde = e->janela.campo("edtqtde");
    // A bar code scanned into the quantity is refused; the quantity stays 1.
    Roteiro limite;
    QString recusa;
    limite.quando(QStringLiteral("frmalerta"), guardaEResponde(&recusa, Qt::Key_Return));
    limite.comeca();
    qtde->selectAll();
    // A thirteen-digit code typed as a quantity exceeds 9999. The alert leaves the previous 1,000
    // and keeps focus in the quantity field.
    QTest::keyClicks(qtde, QStringLiteral("7890045016875"));
    QTest::keyClick(qtde, Qt::Key_Return);
    EXPECT_TRUE(limite.cumprido());
    EXPECT_EQ(recusa, QStringLiteral("Quantidade inválida: o máximo por ítem é 9999 !"));
    EXPECT_EQ(qtde->text(), QStringLiteral("1,000"));
    EXPECT_EQ(e->janela.focusWidget(), qtde);
    qtde->selectAll();
    // Non-digits are dropped as typed, so "2a" leaves "2".
    QTest::keyClicks(qtde, QStringLiteral("2a"));
    EXPECT_EQ(qtde->text(), QStringLiteral("2")) << "só dígitos";
    QTest::keyClick(qtde, Qt::Key_Return);
    // Return in the value field keeps the price of 200 and moves on to the discount.
    QTest::keyClick(e->janela.campo("edtvalor"), Qt::Key_Return);
    QLineEdit *desconto = e->janela.campo("edtdescontop");
    desconto->selectAll();
    QTest::keyClicks(desconto, QStringLiteral("5"));
    EXPECT_FALSE(serie->isVisible()) << "uma tecla no desconto esconde o nº de série";
    // Typed again, it is saved with the line.
    QTest::mouseClick(e->janela.findChild<QPushButton *>(QStringLiteral("btserie")), Qt::LeftButton);
    QTest::keyClicks(serie, QStringLiteral("SN124"));
    // Return in the discount saves the line with the serial typed last, SN124, not the hidden
    // SN123.
    QTest::keyClick(desconto, Qt::Key_Return);
    const auto linhas = e->janela.venda().linhas();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_DOUBLE_EQ(linhas.first().qtde, 2);
    EXPECT_DOUBLE_EQ(linhas.first().descontop, 5);
    // 2 × 200 = 400, less 5 %, gives 380.
    EXPECT_DOUBLE_EQ(linhas.first().liquido, 380);
    EXPECT_EQ(linhas.first().serie, QStringLiteral("SN124"));
    EXPECT_EQ(e->janela.campo("edtpgto")->text().trimmed(), QStringLiteral("380,00"));
    EXPECT_TRUE(produto->isVisible());
}

TEST_F(TelaDeVenda, ComandosPeloTeclado)
{
    auto e = entraAna([](Dm &dm) {
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO servicos (codigo, descricao, valor) VALUES (5, 'MONTAGEM', 30)")));
    });
    ASSERT_TRUE(e->janela.entrou());
    QLineEdit *produto = e->janela.campoProduto();

    // F2 with a customer code in the product field chooses the customer.
    QTest::keyClicks(produto, QStringLiteral("5"));
    QTest::keyClick(produto, Qt::Key_F2);
    EXPECT_EQ(e->janela.campo("edtnomecliente")->text(), QStringLiteral("Maria"));
    EXPECT_TRUE(produto->text().isEmpty());

    // F2 with nothing typed: the customer search, by name, with keystrokes.
    Roteiro pesquisa;
    // Types "CONSU" into the search's focused field and takes the match with Return.
    pesquisa.quando(QStringLiteral("frmbuscacli"), [](QWidget *dlg) {
        QTest::keyClicks(dlg->focusWidget(), QStringLiteral("CONSU"));
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
    });
    pesquisa.comeca();
    QTest::keyClick(produto, Qt::Key_F2);
    EXPECT_TRUE(pesquisa.cumprido());
    EXPECT_EQ(e->janela.campo("edtnomecliente")->text(), QStringLiteral("CONSUMIDOR FINAL"));

    // F12 in the product field: the seller from the staff search.
    Roteiro vendedor;
    vendedor.quando(QStringLiteral("frmbuscafunc"), [](QWidget *dlg) {
        QTest::keyClicks(dlg->focusWidget(), QStringLiteral("BIA"));
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
    });
    vendedor.comeca();
    // F12 from the product field opens the staff search. Bia becomes the sale's seller, shown in
    // lbvendedor.
    QTest::keyClick(produto, Qt::Key_F12);
    EXPECT_TRUE(vendedor.cumprido());
    EXPECT_EQ(e->janela.findChild<QLabel *>(QStringLiteral("lbvendedor"))->text(), QStringLiteral("Bia Caixa"));

    // F3 in the quantity field is the checkout scale, which this terminal lacks.
    QString mensagem;
    Roteiro balanca;
    balanca.quando(QStringLiteral("frmalerta"), guardaEResponde(&mensagem, Qt::Key_Return));
    balanca.comeca();
    e->janela.campo("edtqtde")->setFocus();
    // Focus must be in the quantity field before F3, since the key means the scale only there.
    QTest::keyClick(e->janela.campo("edtqtde"), Qt::Key_F3);
    EXPECT_TRUE(balanca.cumprido());
    EXPECT_EQ(mensagem, QStringLiteral("Nenhume modelo de balança de checkout selecionado !"));

    // A service: its code, Enter through description and value, and the
    // performer proposed from the sale's seller.
    Roteiro servico;
    // Code 5 and Return fill the service, Return passes the description, and the value is replaced
    // by 35,50. The last Return and Escape finish the dialog.
    servico.quando(QStringLiteral("frmvendaserv"), [](QWidget *dlg) {
        auto *codigo = dlg->findChild<QLineEdit *>(QStringLiteral("edtcodigo"));
        QTest::keyClicks(codigo, QStringLiteral("5"));
        QTest::keyClick(codigo, Qt::Key_Return);
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
        auto *valor = dlg->findChild<QLineEdit *>(QStringLiteral("edtvalor"));
        valor->selectAll();
        QTest::keyClicks(valor, QStringLiteral("35,50"));
        QTest::keyClick(valor, Qt::Key_Return);
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Return);
        QTest::keyClick(dlg->focusWidget(), Qt::Key_Escape);
    });
    servico.comeca();
    e->janela.acao(QStringLiteral("Vender serviço"))->trigger();
    EXPECT_TRUE(servico.cumprido());
    const auto linhas = e->janela.venda().linhas();
    ASSERT_EQ(linhas.size(), 1);
    EXPECT_EQ(linhas[0].descricao, QStringLiteral("MONTAGEM"));
    EXPECT_DOUBLE_EQ(linhas[0].liquido, 35.5);
    // Code 2 is the seller chosen with F12 above, which the dialog proposed as performer.
    EXPECT_EQ(linhas[0].codigoVendedor, 2);
    EXPECT_EQ(e->janela.campo("edtpgto")->text().trimmed(), QStringLiteral("35,50"));

    // F5 without permission 238: the password dialog, left, refuses.
    mensagem.clear();
    Roteiro finalizar;
    // Leaving the password dialog with Escape gives no supervisor, so the refusal alert follows.
    finalizar.quando(QStringLiteral("frmsenha"), tecla(Qt::Key_Escape));
    finalizar.quando(QStringLiteral("frmalerta"), guardaEResponde(&mensagem, Qt::Key_Return));
    finalizar.comeca();
    produto->setFocus();
    QTest::keyClick(produto, Qt::Key_F5);
    EXPECT_TRUE(finalizar.cumprido());
    EXPECT_EQ(mensagem, QStringLiteral("Usuário não autorizado a efetuar a operação !"));

    // F6: the sale-data dialog, whose identification reaches the sale.
    Roteiro dados;
    dados.quando(QStringLiteral("frmdadosvenda"), [](QWidget *d) {
        // The customer code is set directly while the identification is typed. The header then
        // holds it upper-cased as "MESA 9".
        d->findChild<QLineEdit *>(QStringLiteral("edtcliente"))->setText(QStringLiteral("5"));
        QTest::keyClicks(d->findChild<QLineEdit *>(QStringLiteral("edtid1")), QStringLiteral("mesa 9"));
        // The confirm button is found by its caption and clicked.
        for (QPushButton *b : d->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("ENTER - OK"))
                b->click();
    });
    dados.comeca();
    produto->setFocus();
    QTest::keyClick(produto, Qt::Key_F6);
    EXPECT_TRUE(dados.cumprido());
    EXPECT_EQ(e->janela.cabecalho().id[0], QStringLiteral("MESA 9"));

    // Esc in the product field goes to the grid.
    produto->setFocus();
    QTest::keyClick(produto, Qt::Key_Escape);
    EXPECT_EQ(e->janela.focusWidget(), e->janela.grade());
}

// With access 238, F5 opens the payment window for the 40 sale. The first pass is abandoned with
// Escape, which removes its payments but keeps the line. The second pass pays and closes with F12,
// recording coupon 1 and emptying the screen.
TEST_F(TelaDeVenda, F5EntregaAVendaAoFechamento)
{
    auto e = entraAna([](Dm &dm) {
        EXPECT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET OX_formaoperacao = 1")));
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, venda, qtde) VALUES "
                                                      "(1, 'MART27', 'Martelo', 40, 10)")));
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 238)")));
    });
    ASSERT_TRUE(e->janela.entrou());
    QLineEdit *produto = e->janela.campoProduto();
    QTest::keyClicks(produto, QStringLiteral("mart27"));
    QTest::keyClick(produto, Qt::Key_Return);

    // The payment window opens with the sale's total; 50 in cash leaves 10,00
    // change; Esc leaves it and its payments go.
    QString total, troco;
    Roteiro fechamento;
    fechamento.quando(QStringLiteral("frmfimg"), [&](QWidget *dlg) {
        total = dlg->findChild<QLineEdit *>(QStringLiteral("edtvltotal"))->text();
        auto *valor = dlg->findChild<QLineEdit *>(QStringLiteral("edtpgto"));
        valor->selectAll();
        // 50 typed as the amount followed by the d key; the change field is read before leaving.
        QTest::keyClicks(valor, QStringLiteral("50d"));
        troco = dlg->findChild<QLineEdit *>(QStringLiteral("edttroco"))->text();
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    fechamento.comeca();
    QTest::keyClick(produto, Qt::Key_F5);
    EXPECT_TRUE(fechamento.cumprido());
    EXPECT_EQ(total, QStringLiteral("40,00"));
    EXPECT_EQ(troco, QStringLiteral("10,00"));
    // No rows in venda1 confirms that the abandoned payments were removed.
    auto q = e->dm.local().consulta(QStringLiteral("SELECT count(*) FROM venda1"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 0);
    EXPECT_EQ(e->janela.venda().linhas().size(), 1); // the sale itself stays

    // Again, paid in cash and closed with F12: the sale is recorded and the screen is empty.
    Roteiro fecha;
    fecha.quando(QStringLiteral("frmfimg"), [](QWidget *dlg) {
        auto *valor = dlg->findChild<QLineEdit *>(QStringLiteral("edtpgto"));
        // Only d is typed with no amount, and the recorded coupon still totals 40.
        QTest::keyClicks(valor, QStringLiteral("d"));
        QTest::keyClick(dlg, Qt::Key_F12);
    });
    QString titulo;
    fecha.quando(QStringLiteral("frmfimvenda"), [&titulo](QWidget *dlg) {
        titulo = dlg->findChild<QLabel *>(QStringLiteral("lbtitulo"))->text();
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    fecha.comeca();
    QTest::keyClick(produto, Qt::Key_F5);
    EXPECT_TRUE(fecha.cumprido());
    EXPECT_EQ(titulo, QStringLiteral("RECEITA REALIZADA"));
    // The first coupon of the test database is numbered 1 and carries the full 40.
    auto cupom = e->dm.banco().consulta(QStringLiteral("SELECT numero, total FROM cupom"));
    ASSERT_TRUE(cupom && cupom->next());
    EXPECT_EQ(cupom->value(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(cupom->value(1).toDouble(), 40);
    EXPECT_TRUE(e->janela.venda().linhas().isEmpty());
    EXPECT_EQ(e->janela.grade()->model()->rowCount(), 0);
    EXPECT_EQ(e->janela.campo("edtpgto")->text().trimmed(), QStringLiteral("0,00"));
}

// A whole cash sale through the real windows, on the local shop database.
TEST_F(TelaDeVenda, VendaCompletaComComprovante)
{
    // The callback seeds the databases before the login runs.
    auto e = entraAna([](Dm &dm) {
        EXPECT_NO_FATAL_FAILURE(preparaVendaCompleta(dm.banco(), dm.local()));
    });
    ASSERT_TRUE(e->janela.entrou());
    fazVendaCompleta(*e, terminal);
}

// The NFC-e from the documents window against the authoriser's stand-in, on the local shop database.
TEST_F(TelaDeVenda, NfceNoBalcao)
{
    // The document tests need the SefazTeste server started, with its error streamed on failure.
    SefazTeste sefaz;
    QString erro;
    ASSERT_TRUE(sefaz.inicia(&erro)) << erro.toStdString();
    auto e = entraAna([&sefaz](Dm &dm) {
        EXPECT_NO_FATAL_FAILURE(preparaVendaCompleta(dm.banco(), dm.local()));
        EXPECT_NO_FATAL_FAILURE(preparaNfceBalcao(dm.banco(), dm.local(), sefaz));
    });
    ASSERT_TRUE(e->janela.entrou());
    nfceNoBalcao(*e, terminal, sefaz);
}

// A document left offline is sent at the next start when the terminal asks for it.
TEST_F(TelaDeVenda, PendenciasDaNfceNaEntrada)
{
    SefazTeste sefaz;
    QString erro;
    ASSERT_TRUE(sefaz.inicia(&erro)) << erro.toStdString();
    // "/fora" is sent before the sale. The contingency panel shown after the sale follows from
    // that state.
    sefaz.controla(QStringLiteral("/fora"));
    {
        auto e = entraAna([&sefaz](Dm &dm) {
            EXPECT_NO_FATAL_FAILURE(preparaVendaCompleta(dm.banco(), dm.local()));
            EXPECT_NO_FATAL_FAILURE(preparaNfceBalcao(dm.banco(), dm.local(), sefaz));
        });
        ASSERT_TRUE(e->janela.entrou());
        // Sells one cable through the shared helper, answering N to its question.
        vendeUmCabo(*e, teclas({Qt::Key_N}));
        EXPECT_TRUE(e->janela.painelContingenciaVisivel());
    }
    sefaz.controla(QStringLiteral("/volta"));
    {
        Dm dm(terminal);
        ASSERT_TRUE(dm.abre(&erro));
        // Turns on automatic processing of pending documents, so the next start sends the one
        // issued in contingency.
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET NFCE_Processar_Pendecias_Automaticamente = ?"), {true}));
    }
    Roteiro volta; // the shift is still open
    // The waiting window shown while sending is let through without a scripted answer.
    volta.ignora(QStringLiteral("frmespera"));
    volta.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ANA"), QStringLiteral("1234")));
    auto e = executa(volta);
    ASSERT_TRUE(e->janela.entrou());
    auto q = e->dm.banco().consulta(QStringLiteral("SELECT NFCe_Transmitida, NFCE_Emitida_em_Contingencia FROM nfce"));
    ASSERT_TRUE(q && q->next());
    // The single nfce row is now transmitted and still marked as issued in contingency, and no
    // second row exists.
    EXPECT_TRUE(q->value(0).toBool());
    EXPECT_TRUE(q->value(1).toBool());
    EXPECT_FALSE(q->next());
}

// One total everywhere for a sale of awkward lines, on the local shop database.
TEST_F(TelaDeVenda, UmTotalDaTelaAoComprovante)
{
    // Seeds a sale whose lines have awkward cent values; fazVendaEmCentavos then checks that one
    // total is carried from the screen to the receipt.
    auto e = entraAna([](Dm &dm) {
        EXPECT_NO_FATAL_FAILURE(preparaVendaEmCentavos(dm.banco(), dm.local()));
    });
    ASSERT_TRUE(e->janela.entrou());
    fazVendaEmCentavos(*e, terminal);
}

// The sale screen as a cashier meets it on a 1024×768 counter screen: typing
// over numbers, the grid following the sale, the layout, the commands still
// to come, the arrows, and the signs that something happened.
#include "tela_venda.h"

#include "app/frmprinc.h"
#include "data/dm.h"
#include "data/log.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

using namespace orvex;
using namespace orvex::teste;

namespace {

const QString cafe = QStringLiteral("Café Tradicional 500g");
// The grid is compared against this accent-free form.
const QString cafeNaLinha = QStringLiteral("Cafe Tradicional 500g"); // a sale line carries no accents

// A shop whose products sell by bar code at once (quick entry).
void produtosDeBalcao(Dm &dm)
{
    // Changes the terminal's own settings in the local database; the product rows go to the shop
    // database.
    EXPECT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET OX_formaoperacao = 1")));
    // The accented description is passed as a bound parameter. The second product costs 200 and
    // has a stored discount of 5.
    EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO produtos (codigo, ref, barra, descricao, un, venda, desconto, qtde) VALUES "
                                                  "(1, 'CAFE', '7896005800016', ?, 'UN', 15.9, 0, 1000), "
                                                  "(2, 'FUR10', '7891000315507', 'Furadeira 500W', 'UN', 200, 5, 10)"),
                                   {cafe}));
}

// One product typed by its reference, line by line (discounts per line).
void furadeira(Dm &dm)
{
    // The stored discount here is 10; the first test types over it with 4.
    EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO produtos (codigo, ref, descricao, venda, desconto, qtde) "
                                                  "VALUES (1, 'FUR10', 'Furadeira 500W', 200, 10, 5)")));
}

QLineEdit *campoDe(QWidget *janela, const char *nome)
{
    // Returns null when no line edit has that name, and callers use the result without checking.
    return janela->findChild<QLineEdit *>(QString::fromLatin1(nome));
}

QString emFoco(const QWidget *janela)
{
    // Gives an empty name when the window has nothing in focus.
    return janela->focusWidget() ? janela->focusWidget()->objectName() : QString();
}

// The object names the focus of `janela` passes through, one arrow key at a time.
QStringList percorre(QWidget *janela, Qt::Key seta, int vezes)
{
    QStringList caminho;
    // The loop stops early if focus leaves the window. Each step records where focus ended, so a
    // name repeated at the end means the arrow had no further field to go to.
    for (int i = 0; i < vezes && janela->focusWidget(); ++i) {
        QTest::keyClick(janela->focusWidget(), seta);
        caminho << emFoco(janela);
    }
    return caminho;
}

} // namespace

TEST_F(TelaDeVenda, NumeroAlcancadoSeSubstituiAoDigitarECtrlASeleciona)
{
    auto e = entraAnaNaFrente([](Dm &dm) {
        EXPECT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET OX_Editar_Valor_de_Venda = ?"), {true}));
        furadeira(dm);
    });
    ASSERT_TRUE(e->janela.entrou());
    // Started with no entries, since the typing below is expected to open no dialog.
    Roteiro nenhumDialogo;
    nenhumDialogo.comeca();
    QLineEdit *produto = e->janela.campoProduto();
    QLineEdit *qtde = e->janela.campo("edtqtde");
    QLineEdit *valor = e->janela.campo("edtvalor");
    QLineEdit *desconto = e->janela.campo("edtdescontop");

    QTest::keyClicks(produto, QStringLiteral("fur10"));
    QTest::keyClick(produto, Qt::Key_A, Qt::ControlModifier);
    // The field shows "FUR10" although "fur10" was typed, and Ctrl+A selects instead of inserting
    // an "a".
    EXPECT_EQ(produto->text(), QStringLiteral("FUR10")) << "Ctrl+A não digita";
    EXPECT_EQ(produto->selectedText(), QStringLiteral("FUR10"));
    QTest::keyClick(produto, Qt::Key_Return);

    // Each way into a number field: Enter, Enter again, the arrow, a click.
    ASSERT_EQ(emFoco(&e->janela), QStringLiteral("edtqtde"));
    QTest::keyClicks(qtde, QStringLiteral("3"));
    // Entering the field selects its whole content, so the "3" replaces what was there instead of
    // being appended.
    EXPECT_EQ(qtde->text(), QStringLiteral("3")) << "não \"1,0003\"";
    QTest::keyClick(qtde, Qt::Key_Return);
    ASSERT_EQ(emFoco(&e->janela), QStringLiteral("edtvalor"));
    QTest::keyClicks(valor, QStringLiteral("200"));
    EXPECT_EQ(valor->text(), QStringLiteral("200"));
    QTest::keyClick(valor, Qt::Key_Up);
    ASSERT_EQ(emFoco(&e->janela), QStringLiteral("edtqtde"));
    // Coming back with Up also selects the content, so "2" replaces the "3".
    QTest::keyClicks(qtde, QStringLiteral("2"));
    EXPECT_EQ(qtde->text(), QStringLiteral("2"));
    QTest::mouseClick(desconto, Qt::LeftButton);
    // Lets the focus change from the click be handled before focus is checked.
    QApplication::processEvents();
    ASSERT_EQ(emFoco(&e->janela), QStringLiteral("edtdescontop"));
    QTest::keyClicks(desconto, QStringLiteral("5"));
    EXPECT_EQ(desconto->text(), QStringLiteral("5"));

    // Ctrl+A over what was typed, and the next figure replaces it.
    QTest::keyClick(desconto, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(desconto->selectedText(), QStringLiteral("5"));
    QTest::keyClicks(desconto, QStringLiteral("4"));
    QTest::keyClick(desconto, Qt::Key_Return);
    const auto linhas = e->janela.venda().linhas();
    ASSERT_EQ(linhas.size(), 1);
    // Worked numbers: quantity 2 at 200 gives 400, and the typed 4% instead of the stored 10%
    // takes off 16, leaving 384.
    EXPECT_DOUBLE_EQ(linhas.first().qtde, 2);
    EXPECT_DOUBLE_EQ(linhas.first().descontop, 4);
    EXPECT_DOUBLE_EQ(linhas.first().liquido, 384);
}

TEST_F(TelaDeVenda, GradeMostraALinhaNovaEADescricaoInteira)
{
    auto e = entraAnaNaFrente(produtosDeBalcao);
    ASSERT_TRUE(e->janela.entrou());
    Roteiro nenhumDialogo;
    nenhumDialogo.comeca();
    QLineEdit *produto = e->janela.campoProduto();
    QTableView *grade = e->janela.grade();
    // These are column indices in the grid's model.
    const int descricao = 3;
    const int totalLiquido = 6;

    // Thirty lines: each new one selected and whole in view.
    for (int i = 1; i <= 30; ++i) {
        // Scanning the same bar code again adds a new row each time instead of raising the
        // quantity, so after scan i there are i rows.
        QTest::keyClicks(produto, QStringLiteral("7896005800016"));
        QTest::keyClick(produto, Qt::Key_Return);
        ASSERT_EQ(grade->model()->rowCount(), i);
        EXPECT_EQ(grade->currentIndex().row(), i - 1);
        // The newest row is current, and its description cell lies wholly inside the viewport, so
        // the grid has scrolled to it.
        EXPECT_TRUE(grade->viewport()->rect().contains(grade->visualRect(grade->model()->index(i - 1, descricao))))
            << "a linha " << i << " ficou fora da vista";
    }
    // The description whole on one line, and the line's total beside it without scrolling.
    EXPECT_EQ(grade->model()->index(29, descricao).data().toString(), cafeNaLinha);
    // The column is at least the text's width plus 12 pixels, so the description is not cut.
    EXPECT_GE(grade->columnWidth(descricao), grade->fontMetrics().horizontalAdvance(cafeNaLinha) + 12);
    // The right edge of the total column stays within the viewport, so no horizontal scrolling is
    // needed.
    EXPECT_LE(grade->columnViewportPosition(totalLiquido) + grade->columnWidth(totalLiquido), grade->viewport()->width());

    // Narrowed by the operator, the column stays narrow and the whole text is a tooltip.
    grade->setColumnWidth(descricao, 60);
    QTest::keyClicks(produto, QStringLiteral("7891000315507"));
    QTest::keyClick(produto, Qt::Key_Return);
    // A new line does not widen again a column the operator has narrowed.
    EXPECT_EQ(grade->columnWidth(descricao), 60);
    const QPoint ponto = grade->visualRect(grade->model()->index(30, descricao)).center();
    // A synthetic tooltip event at the centre of row 30's cell, which holds the drill just
    // scanned.
    QHelpEvent dica(QEvent::ToolTip, ponto, grade->viewport()->mapToGlobal(ponto));
    QApplication::sendEvent(grade->viewport(), &dica);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Furadeira 500W"));
    QToolTip::hideText();

    // The width the operator chose is kept in gridox.cnf for the next start.
    e->janela.close();
    // The window and its run are destroyed before the restart, so the chosen width has been
    // written before it is read again.
    e.reset();
    Roteiro volta;
    volta.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ANA"), QStringLiteral("1234")));
    e = executa(volta);
    ASSERT_TRUE(e->janela.entrou());
    EXPECT_EQ(e->janela.grade()->columnWidth(descricao), 60);
    e->janela.resize(1000, 700);
    QApplication::processEvents();
    // A resize does not recompute the width either.
    EXPECT_EQ(e->janela.grade()->columnWidth(descricao), 60);
}

TEST_F(TelaDeVenda, TelaCheiaSemCortesComBarraEStatus)
{
    auto e = entraAnaNaFrente([](Dm &dm) {
        produtosDeBalcao(dm);
        EXPECT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET OX_Tela_Cheia = ?"), {true}));
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO cliente (codigo, nome) VALUES (6, 'Maria Aparecida da Silva Santos')")));
        // Only coupon 41 belongs to this terminal, so the status line later shows 41 and not 57.
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO cupom (numero, terminal) VALUES (41, 'CAIXA-TESTE'), (57, 'OUTRO')")));
    });
    ASSERT_TRUE(e->janela.entrou());
    Roteiro nenhumDialogo;
    nenhumDialogo.comeca();
    frmprinc &janela = e->janela;

    // The whole screen by geometry: no window manager needed.
    EXPECT_EQ(janela.screen()->geometry().size(), QSize(1024, 768));
    EXPECT_TRUE(janela.isFullScreen());
    EXPECT_EQ(janela.geometry(), janela.screen()->geometry());

    QLineEdit *produto = janela.campoProduto();
    QTest::keyClicks(produto, QStringLiteral("6"));
    // F2 takes what was typed in the product field, here 6, as the customer code.
    QTest::keyClick(produto, Qt::Key_F2);
    // Three scans at 15,90 give the 47,70 checked on the total below.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(produto, QStringLiteral("7896005800016"));
        QTest::keyClick(produto, Qt::Key_Return);
    }
    EXPECT_EQ(janela.campo("edtnomecliente")->text(), QStringLiteral("Maria Aparecida da Silva Santos"));
    confereSemCortes(&janela);

    // Every command of the bar is on it or in one of its menus, each shown once.
    QStringList dicas;
    auto *barra = janela.findChild<QToolBar *>(QStringLiteral("barra"));
    ASSERT_TRUE(barra);
    for (QAction *a : barra->actions()) {
        // A tool button with a menu contributes its menu's entries instead of itself; other
        // actions count only if their tooltip is not empty, which leaves out separators.
        if (auto *grupo = qobject_cast<QToolButton *>(barra->widgetForAction(a)); grupo && grupo->menu()) {
            for (QAction *m : grupo->menu()->actions())
                dicas << m->toolTip();
        } else if (!a->toolTip().isEmpty()) {
            dicas << a->toolTip();
        }
    }
    // Each expected tooltip must appear exactly once, so no command sits both on the bar and in a
    // menu. The texts must match exactly, including the double space after "F3 -".
    for (const char *dica : {"F3 -  Abrir gaveta", "F8 - Acionar tela da balança de pesagem", "Repete a última venda identificada",
                             "Vender serviço", "Controle de convênio",
                             "CTRL+L - Cancelar a venda em andamento - Limpar a lista de produtos",
                             "F7 - Acessar a tela de orçamentos arquivados - Carregar para efetuar a venda ou alterar",
                             "F9 - Acessar a tela de pré vendas realizadas, que estejam aguardando a finalização",
                             "Troca / Devolução", "Devolução de Compra (para fornecedor)",
                             "F6 - Acionar a tela de dados da venda", "F12 - Selecionar vendedor para a operação",
                             "Registrar sangria, suprimento ou despesa", "Receitas realizadas", "Programar entrega",
                             "F4 - Acionar a conferência de pré venda", "Ver histórico do produto",
                             "Ver histórico do produto por cliente", "F5 - Finalizar operação",
                             "F11 - Acionar a tela de utilitários adicionais"})
        EXPECT_EQ(dicas.count(QString::fromUtf8(dica)), 1) << dica;
    // Twenty entries in all, so the bar holds nothing beyond this list.
    EXPECT_EQ(dicas.size(), 20);

    // The status line; the title band keeps the red panel's place.
    EXPECT_EQ(janela.findChild<QLabel *>(QStringLiteral("lboperador"))->text(), QStringLiteral("Operador: 1 Ana Caixa"));
    EXPECT_EQ(janela.findChild<QLabel *>(QStringLiteral("lbturno"))->text(),
              QStringLiteral("Turno: %1").arg(janela.turno().numero));
    EXPECT_EQ(janela.findChild<QLabel *>(QStringLiteral("lbultimavenda"))->text(), QStringLiteral("Última venda: 41"));
    // The clock label reads as day/month/year followed by hours:minutes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                    .match(janela.findChild<QLabel *>(QStringLiteral("lbhora"))->text())
                    .hasMatch());
    const auto *titulo = janela.findChild<QLabel *>(QStringLiteral("lbtitulo"));
    EXPECT_TRUE(titulo->isVisible());
    // The contingency panel sits in the same parent as the title band.
    EXPECT_EQ(janela.findChild<QWidget *>(QStringLiteral("pn_contingencias"))->parentWidget(), titulo->parentWidget());
    // The total, read from a metre away: letters a centimetre high at 96 dpi.
    EXPECT_GE(QFontMetrics(janela.campo("edtpgto")->font()).capHeight(), 28);
    EXPECT_EQ(janela.campo("edtpgto")->text().trimmed(), QStringLiteral("47,70"));

    // Without the setting the window takes the screen's free area, also by geometry.
    janela.close();
    e.reset();
    {
        Dm dm(terminal);
        ASSERT_TRUE(dm.abre(nullptr));
        ASSERT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET OX_Tela_Cheia = ?"), {false}));
    }
    Roteiro volta;
    volta.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ANA"), QStringLiteral("1234")));
    e = executa(volta);
    ASSERT_TRUE(e->janela.entrou());
    EXPECT_FALSE(e->janela.isFullScreen());
    // The frame must fit inside the available area, which leaves out space taken by panels and
    // taskbars.
    EXPECT_TRUE(e->janela.screen()->availableGeometry().contains(e->janela.frameGeometry()));
    EXPECT_GE(e->janela.width(), 1000);
    confereSemCortes(&e->janela);
}

TEST_F(TelaDeVenda, ComandoSemJanelaAindaDizQueNaoEstaDisponivel)
{
    auto e = entraAnaNaFrente([](Dm &dm) {
        produtosDeBalcao(dm);
        // Adds access rows for employee 1 before login.
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 170), (1, 212), (1, 235)")));
    });
    ASSERT_TRUE(e->janela.entrou());
    frmprinc &janela = e->janela;
    QLineEdit *produto = janela.campoProduto();
    QLineEdit *qtde = janela.campo("edtqtde");
    QTest::keyClicks(produto, QStringLiteral("7891000315507"));
    // One line is in the sale, so each command meets a sale in progress, and the last check
    // confirms it is left as it was.
    QTest::keyClick(produto, Qt::Key_Return);
    // A snapshot of the log, compared at the end to show that no command recorded anything.
    const QString antes = log();
    const QString naoDisponivel = QStringLiteral("Operação ainda não disponível neste terminal.");
    // Both helpers return closures: botao triggers the bar action found by its tooltip, and
    // teclaEm presses a key in the given field.
    auto botao = [&janela](const char *dica) {
        return [&janela, dica] { janela.acao(QString::fromUtf8(dica))->trigger(); };
    };
    auto teclaEm = [](QLineEdit *campo, Qt::Key k) {
        return [campo, k] { QTest::keyClick(campo, k); };
    };
    const struct {
        const char *comando;
        std::function<void()> aperta;
        // The alert texts expected, in order. The purchase return asks its question before giving
        // the notice.
        QStringList mensagens;
    } casos[] = {
        {"F4", teclaEm(produto, Qt::Key_F4), {naoDisponivel}},
        {"F7", teclaEm(produto, Qt::Key_F7), {naoDisponivel}},
        {"F8 no produto", teclaEm(produto, Qt::Key_F8), {naoDisponivel}},
        {"F8 na quantidade", teclaEm(qtde, Qt::Key_F8), {naoDisponivel}},
        {"F9", teclaEm(produto, Qt::Key_F9), {naoDisponivel}},
        {"PgDn", teclaEm(qtde, Qt::Key_PageDown), {naoDisponivel}},
        {"Orçamentos", botao("F7 - Acessar a tela de orçamentos arquivados - Carregar para efetuar a venda ou alterar"), {naoDisponivel}},
        {"Pré-vendas", botao("F9 - Acessar a tela de pré vendas realizadas, que estejam aguardando a finalização"), {naoDisponivel}},
        {"Conferência", botao("F4 - Acionar a conferência de pré venda"), {naoDisponivel}},
        {"Balança", botao("F8 - Acionar tela da balança de pesagem"), {naoDisponivel}},
        {"Convênio", botao("Controle de convênio"), {naoDisponivel}},
        {"Histórico", botao("Ver histórico do produto"), {naoDisponivel}},
        {"Hist. cliente", botao("Ver histórico do produto por cliente"), {naoDisponivel}},
        {"Dev. compra", botao("Devolução de Compra (para fornecedor)"),
         {QStringLiteral("Compra está carregada no sistema?"), naoDisponivel}},
    };
    for (const auto &caso : casos) {
        // Each case starts from the same focus and selection.
        janela.grade()->setFocus();
        janela.grade()->selectRow(0);
        // There is one slot per expected message. Each frmalerta handler fills its slot and
        // presses Return, so an extra or missing alert leaves the script unfulfilled.
        QStringList vistas(caso.mensagens.size());
        Roteiro roteiro;
        for (QString &vista : vistas)
            roteiro.quando(QStringLiteral("frmalerta"), guardaEResponde(&vista, Qt::Key_Return));
        roteiro.comeca();
        caso.aperta();
        EXPECT_TRUE(roteiro.cumprido()) << caso.comando;
        EXPECT_EQ(vistas, caso.mensagens) << caso.comando;
        // No modal may stay open after the last expected alert.
        EXPECT_FALSE(QApplication::activeModalWidget()) << caso.comando << ": uma mensagem por vez";
    }
    EXPECT_EQ(log(), antes) << "nada registrado como feito";
    EXPECT_EQ(janela.grade()->model()->rowCount(), 1) << "a venda continua como estava";
}

TEST_F(TelaDeVenda, SetasSeguemOsCamposNaOrdemDeLeitura)
{
    auto e = entraAnaNaFrente(furadeira);
    ASSERT_TRUE(e->janela.entrou());
    Roteiro nenhumDialogo;
    nenhumDialogo.comeca();
    QLineEdit *produto = e->janela.campoProduto();
    QTest::keyClicks(produto, QStringLiteral("fur10"));
    QTest::keyClick(produto, Qt::Key_Return);
    // Entering the line moved focus away, so it is put back on the product field before walking.
    produto->setFocus();
    // Down goes through the fields in reading order and stays on edtdescontop, the last one.
    EXPECT_EQ(percorre(&e->janela, Qt::Key_Down, 5), (QStringList{QStringLiteral("edtdescricao"), QStringLiteral("edtqtde"),
                                                      QStringLiteral("edtvalor"), QStringLiteral("edtdescontop"),
                                                      QStringLiteral("edtdescontop")}));
    // Starting from edtdescontop, Up retraces the path and stops at edtref.
    EXPECT_EQ(percorre(&e->janela, Qt::Key_Up, 5), (QStringList{QStringLiteral("edtvalor"), QStringLiteral("edtqtde"),
                                                    QStringLiteral("edtdescricao"), QStringLiteral("edtref"),
                                                    QStringLiteral("edtref")}));
    EXPECT_EQ(e->janela.campo("edtdescricao")->text(), QStringLiteral("Furadeira 500W")) << "as setas só movem";
}

TEST_F(TelaDeVenda, FechamentoEDialogosCabemEDizemOQueFizeram)
{
    auto e = entraAnaNaFrente([](Dm &dm) {
        produtosDeBalcao(dm);
        // The printer model points at the row 99 inserted next, so the receipt prints
        // automatically after the sale.
        EXPECT_TRUE(dm.local().executa(QStringLiteral("UPDATE path SET OX_Imprimir_Cupom_Automatico = ?, "
                                                      "OX_Nome_Impressora_80mm = 'captura', OX_Impressora_modelo = 99"),
                                       {true}));
        EXPECT_TRUE(dm.local().executa(QStringLiteral("INSERT INTO iescpos (codigo, descricao, gaveta, largura) VALUES "
                                                      "(99, 'EPSON', '27#112#0#25#250', 48)")));
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES "
                                                      "(1, 215), (1, 236), (1, 238)")));
        // Payment form 4 has the shortcut P and a charge of 2.5, which the payment dialog uses
        // below.
        EXPECT_TRUE(dm.banco().executa(QStringLiteral("INSERT INTO formas (codigo, descricao, evento, atalho, forma_nfe_nfce, "
                                                      "taxa_encargo, prazo_compensacao) VALUES "
                                                      "(4, 'CARTAO POS', 3, 'P', 3, 2.5, 30)")));
    });
    ASSERT_TRUE(e->janela.entrou());
    frmprinc &janela = e->janela;
    QLineEdit *produto = janela.campoProduto();

    // The drawer says it opened.
    QTest::keyClick(produto, Qt::Key_F3);
    // F3 reports the open drawer on the status bar.
    EXPECT_EQ(janela.statusBar()->currentMessage(), QStringLiteral("Gaveta aberta"));

    // A sale below its minimum: "Dados para encerramento" and "Valor abaixo do mínimo" whole.
    QTest::keyClicks(produto, QStringLiteral("10-7891000315507"));
    QTest::keyClick(produto, Qt::Key_Return);
    ASSERT_EQ(janela.grade()->model()->rowCount(), 1);
    Roteiro dados;
    // F6 opens the closing-data dialog; it is checked for clipping and left with Escape.
    dados.quando(QStringLiteral("frmdadosvenda"), [](QWidget *dlg) {
        confereSemCortes(dlg);
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    dados.comeca();
    QTest::keyClick(produto, Qt::Key_F6);
    EXPECT_TRUE(dados.cumprido());

    Roteiro abaixo;
    abaixo.quando(QStringLiteral("frmalerta2"), [](QWidget *dlg) {
        confereSemCortes(dlg);
        auto *lista = dlg->findChild<QPlainTextEdit *>(QStringLiteral("lista"));
        // Both scroll ranges at zero mean every line of the list is shown and none runs past the
        // right edge.
        EXPECT_EQ(lista->verticalScrollBar()->maximum(), 0) << "linhas escondidas";
        EXPECT_EQ(lista->horizontalScrollBar()->maximum(), 0) << "linhas cortadas";
        // Equal counts mean no value wrapped onto a second line.
        EXPECT_EQ(lista->document()->lineCount(), lista->document()->blockCount()) << "um valor partido em duas linhas";
        // Only when a check has already failed is guardaTela called on the dialog.
        if (::testing::Test::HasFailure())
            guardaTela(dlg);
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    QString recusa;
    // After the list is dismissed, the plain alert carries the refusal, and its text is stored to
    // be checked.
    abaixo.quando(QStringLiteral("frmalerta"), guardaEResponde(&recusa, Qt::Key_Return));
    abaixo.comeca();
    QTest::keyClick(produto, Qt::Key_F5);
    EXPECT_TRUE(abaixo.cumprido());
    EXPECT_EQ(recusa, QStringLiteral("A venda não foi realizada !"));

    // Paid: part on a card machine, whose surcharge the window shows, the rest in cash.
    ASSERT_TRUE(e->dm.banco().executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 241)")));
    Roteiro venda;
    // Registered with sempre rather than quando, so every frmalerta2 is answered with Return.
    venda.sempre(QStringLiteral("frmalerta2"), tecla(Qt::Key_Return));
    venda.quando(QStringLiteral("frmfimg"), [](QWidget *dlg) {
        confereSemCortes(dlg);
        QLineEdit *valor = campoDe(dlg, "edtpgto");
        campoDe(dlg, "edtcliente")->setFocus();
        // Down goes from customer to seller, payment and OK; Up walks the same fields back.
        EXPECT_EQ(percorre(dlg, Qt::Key_Down, 3), (QStringList{QStringLiteral("edtvendedor"), QStringLiteral("edtpgto"),
                                                          QStringLiteral("btok")}));
        EXPECT_EQ(percorre(dlg, Qt::Key_Up, 3), (QStringList{QStringLiteral("edtpgto"), QStringLiteral("edtvendedor"),
                                                        QStringLiteral("edtcliente")}));
        valor->setFocus();
        QTest::keyClicks(valor, QStringLiteral("100"));
        QTest::keyClick(valor, Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A only selects and is not read as a payment-form shortcut.
        EXPECT_EQ(valor->selectedText(), QStringLiteral("100")) << "Ctrl+A não é uma forma de pagamento";
        // P picks form 4 for the 100 typed. Its 2.5% charge on 100 is the 2,50 shown.
        QTest::keyClick(valor, Qt::Key_P);
        EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("lbencargo"))->text(),
                  QStringLiteral("Encargo do cartão acrescentado ao total: R$ 2,50"));
        // 182,50 is the sale's 180,00 plus the 2,50 charge.
        EXPECT_EQ(campoDe(dlg, "edtvltotal")->text().trimmed(), QStringLiteral("182,50"));
        confereSemCortes(dlg);
        // The discount dialog opens over this one: seen whole, and left as it came.
        QTimer::singleShot(50, dlg, [] {
            QWidget *desconto = QApplication::activeModalWidget();
            EXPECT_EQ(desconto->objectName(), QStringLiteral("frmdetalhes"));
            confereSemCortes(desconto);
            QTest::keyClick(desconto, Qt::Key_Escape);
        });
        QTest::keyClick(dlg, Qt::Key_F5);
        valor->selectAll();
        // The remaining 82,50 plus the 100 on the card cover the 182,50, and the amount ends with
        // the d shortcut.
        QTest::keyClicks(valor, QStringLiteral("82,50d"));
        QTest::keyClick(dlg, Qt::Key_F12);
    });
    venda.quando(QStringLiteral("frmfimvenda"), [](QWidget *dlg) {
        auto *situacao = dlg->findChild<QLabel *>(QStringLiteral("lbsituacao"));
        // The automatic receipt can start a little after the dialog opens, so the status is polled
        // for up to three seconds.
        EXPECT_TRUE(QTest::qWaitFor([situacao] { return situacao->text() == QStringLiteral("Imprimindo…"); }, 3000))
            << "o comprovante automático";
        confereSemCortes(dlg);
        // Clearing the status first shows that pressing E is what sets "Imprimindo…" again.
        situacao->clear();
        QTest::keyClick(dlg, Qt::Key_E);
        EXPECT_EQ(situacao->text(), QStringLiteral("Imprimindo…"));
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    venda.comeca();
    QTest::keyClick(produto, Qt::Key_F5);
    EXPECT_TRUE(venda.cumprido());
    EXPECT_TRUE(janela.venda().linhas().isEmpty());
    // This is the first coupon of this terminal in a fresh database, so its number is 1.
    EXPECT_EQ(janela.findChild<QLabel *>(QStringLiteral("lbultimavenda"))->text(), QStringLiteral("Última venda: 1"));
}

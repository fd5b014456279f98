// "Pesquisa em receitas" and "Receita realizada" by keystrokes.
#include "receitas_teste.h"

#include "sale/frmbuscareceita.h"
#include "sale/frmreceita.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

using namespace orvex;
using namespace orvex::teste;

using JanelaReceitas = ReceitasNoBanco;

// Opens the search window on the card sale out of two closed sales, then drives it by keys only:
// F11 and Return to search, F5 to send documents, Del to reverse, Esc to close.
TEST_P(JanelaReceitas, EstornaLocalizaECoresPorTeclado)
{
    linha(2, 1, 10);
    pagamento("CARTAO", EventoPagamento::Tef, 10, QStringLiteral("NSU5"));
    const qlonglong vendaCartao = fecha(10);
    linha(3, 2, 12);
    pagamento("DINHEIRO", EventoPagamento::Caixa, 24);
    const qlonglong dinheiro = fecha(24);
    // Only the cash sale gets an NFC-e number, so the card sale keeps none.
    executa(dm->banco(), QStringLiteral("UPDATE cupom SET nfce_numero = 77 WHERE numero = ?"), {dinheiro});

    QList<qlonglong> documentos;
    // The documentos callback collects each sale number the window hands over for its documents,
    // and ignores the double. The last argument is the sale the window opens on.
    frmbuscareceita janela(*terminal,
                           {.turno = turno,
                            .eletronico = eletronico,
                            .documentos = [&](qlonglong numero, double) { documentos << numero; }},
                           vendaCartao);
    janela.show();
    // Opened on the sale asked for, with its lines and payments.
    ASSERT_EQ(janela.grade()->model()->rowCount(), 2);
    EXPECT_EQ(janela.vendaAtual(), vendaCartao);
    EXPECT_EQ(janela.gradeLinhas()->model()->rowCount(), 1);
    EXPECT_EQ(janela.gradePagamentos()->model()->index(0, 0).data().toString(), QStringLiteral("CARTAO"));
    EXPECT_EQ(janela.titulo()->text(), QStringLiteral("Pesquisa em Receitas"));
    // A sale with an NFC-e in bold on sky blue.
    EXPECT_EQ(janela.grade()->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(166, 202, 240));

    // F11 finds a number; an unknown one is told.
    QTest::keyClick(janela.grade(), Qt::Key_F11);
    // The search field is named by its object name, so renaming it in the window breaks this
    // lookup.
    QTest::keyClicks(janela.campo(QStringLiteral("edtbuscavenda")), QStringLiteral("999"));
    QTest::keyClick(janela.campo(QStringLiteral("edtbuscavenda")), Qt::Key_Return);
    // No closed sale here is expected to have the number 999. The refusal reaches the scripted
    // operator, and ultimaMensagem reads it back.
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Numero de movimento não encontrado !"));
    // setText replaces the field's text instead of appending to "999", so the second Return
    // searches only the cash sale's number.
    janela.campo(QStringLiteral("edtbuscavenda"))->setText(QString::number(dinheiro));
    QTest::keyClick(janela.campo(QStringLiteral("edtbuscavenda")), Qt::Key_Return);
    EXPECT_EQ(janela.vendaAtual(), dinheiro);
    QTest::keyClick(janela.grade(), Qt::Key_F5);
    // Exactly one number is collected, the one on screen after the search, not the sale the window
    // opened on.
    EXPECT_EQ(documentos, QList<qlonglong>{dinheiro});

    // Del on the card sale: the card is reversed, the row turns red and says so.
    janela.campo(QStringLiteral("edtbuscavenda"))->setText(QString::number(vendaCartao));
    QTest::keyClick(janela.campo(QStringLiteral("edtbuscavenda")), Qt::Key_Return);
    // Queues a yes for the confirmation that Del asks for. Without it, no card reversal would be
    // expected.
    operador.respostas = {true};
    QTest::keyClick(janela.grade(), Qt::Key_Delete);
    // cartao.cancelados lists the reversals made through the fixture's card processor. One entry
    // means the TEF payment was reversed once.
    ASSERT_EQ(cartao.cancelados.size(), 1);
    EXPECT_EQ(janela.vendaAtual(), vendaCartao);
    // The row is taken from the grid's current index, because the reversed sale stays the current
    // one. Column 16 holds the status text.
    const int atual = janela.grade()->currentIndex().row();
    const QAbstractItemModel *m = janela.grade()->model();
    EXPECT_EQ(m->index(atual, 16).data().toString(), QStringLiteral("Cancelada"));
    EXPECT_EQ(m->index(atual, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    // Its documents are refused now.
    QTest::keyClick(janela.grade(), Qt::Key_F5);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("A receita foi cancelada !"));
    // The count stays at 1, so the refused F5 handed nothing to the callback.
    EXPECT_EQ(documentos.size(), 1);
    QTest::keyClick(janela.grade(), Qt::Key_Escape);
    EXPECT_FALSE(janela.isVisible());
}

// A returned line is marked and refused as a choice, and an unreturned one is chosen. Saving the
// address twice must leave a single row.
TEST_P(JanelaReceitas, ReceitaRealizadaEscolheLinhaComSaldo)
{
    linha(2, 1, 10);
    linha(3, 1, 12);
    pagamento("DINHEIRO", EventoPagamento::Caixa, 22);
    const qlonglong numero = fecha(22);
    // The mouse (second line) was returned.
    executa(dm->banco(), QStringLiteral("INSERT INTO cupom14 (numero, item, qtde_devolvida) VALUES (900, 4202, 1)"));

    frmreceita janela(*terminal, {.turno = turno, .eletronico = eletronico}, numero);
    janela.show();
    ASSERT_EQ(janela.gradeLinhas()->model()->rowCount(), 2);
    // Row 1 is the returned line, and it is drawn with its own foreground colour.
    EXPECT_EQ(janela.gradeLinhas()->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 0, 0));
    janela.gradeLinhas()->selectRow(1);
    operador.respostas = {true}; // "Cancelar a seleção ?!": yes, keep looking
    QTest::keyClick(janela.gradeLinhas(), Qt::Key_Return);
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Este ítem já foi devolvido. Cancelar a seleção ?!"));
    // The yes answer keeps the window open with nothing chosen, so another line can still be
    // picked.
    EXPECT_TRUE(janela.isVisible());
    janela.gradeLinhas()->selectRow(0);
    QTest::keyClick(janela.gradeLinhas(), Qt::Key_Return);
    ASSERT_TRUE(janela.escolhida());
    // The chosen code matches the first argument of the first linha call, so row 0 is that line.
    EXPECT_EQ(janela.escolhida()->value(QStringLiteral("codigo")).toInt(), 2);

    // The delivery address saved with the sale, then changed.
    frmreceita outra(*terminal, {.turno = turno, .eletronico = eletronico}, numero);
    // The apostrophe checks that the address is stored and read back with the quote intact.
    outra.campo(QStringLiteral("edtenderecoentrega"))->setText(QStringLiteral("RUA D'AVILA, 10"));
    QTest::mouseClick(outra.findChild<QPushButton *>(QStringLiteral("btsalvaendereco")), Qt::LeftButton);
    outra.campo(QStringLiteral("edtcidadeentrega"))->setText(QStringLiteral("JUIZ DE FORA"));
    // The second save, after only the city changed, must update the row the first save wrote.
    QTest::mouseClick(outra.findChild<QPushButton *>(QStringLiteral("btsalvaendereco")), Qt::LeftButton);
    // A count of 1 shows that the two saves left one cupom10 row and did not add a second.
    EXPECT_EQ(valor(QStringLiteral("SELECT count(*) FROM cupom10 WHERE numero = 42")).toInt(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT enderecoentrega || '/' || cidadeentrega FROM cupom10")).toString(),
              QStringLiteral("RUA D'AVILA, 10/JUIZ DE FORA"));
}

// Instantiates the parameterised suite through the project macro, so each TEST_P above runs once
// per parameter it supplies.
ORVEX_NOS_DOIS_MOTORES(JanelaReceitas);

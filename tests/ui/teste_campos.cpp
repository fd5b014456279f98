// The keyboard order of a window's fields and its money and quantity fields, with keystrokes.
#include "ui/campo_valor.h"
#include "ui/ordem_campos.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace orvex;

namespace {

// A window of four fields, the third hidden.
struct Janela {
    // The fields and their layout end up owned by this widget, so they are destroyed together with
    // it when the test returns.
    QWidget janela;
    QLineEdit *campos[4];
    Janela()
    {
        // Building the layout on the window installs it there, and each field added below is
        // reparented to the window.
        auto *layout = new QVBoxLayout(&janela);
        for (QLineEdit *&c : campos) {
            c = new QLineEdit;
            layout->addWidget(c);
        }
        // Hiding the third field before the window is shown gives the order a field it has to step
        // over.
        campos[2]->hide();
        janela.show();
        // Setting the active window lets the setFocus calls and key clicks below actually move the
        // application's focus.
        QApplication::setActiveWindow(&janela);
    }
    // This reads the application-wide focus widget rather than asking each field, so an assertion
    // fails if focus went anywhere else.
    QWidget *focado() const { return QApplication::focusWidget(); }
};

} // namespace

TEST(OrdemDosCampos, EnterESetasPassamPorCimaDoOculto)
{
    Janela j;
    int fim = 0;
    // The order is parented to the window, so it dies with it; fim counts how many times the
    // closing callback runs.
    new OrdemCampos(&j.janela, {j.campos[0], j.campos[1], j.campos[2], j.campos[3]}, [&fim] { ++fim; });
    j.campos[0]->setFocus();
    QTest::keyClick(j.campos[0], Qt::Key_Return);
    EXPECT_EQ(j.focado(), j.campos[1]);
    // Down from field 1 lands on field 3 because field 2 is hidden.
    QTest::keyClick(j.campos[1], Qt::Key_Down);
    EXPECT_EQ(j.focado(), j.campos[3]) << "the hidden field is passed over";
    QTest::keyClick(j.campos[3], Qt::Key_Up);
    EXPECT_EQ(j.focado(), j.campos[1]);
    QTest::keyClick(j.campos[1], Qt::Key_Up);
    // Up on the first field keeps focus where it is.
    QTest::keyClick(j.campos[0], Qt::Key_Up);
    EXPECT_EQ(j.focado(), j.campos[0]) << "no wrapping around";
    j.campos[3]->setFocus();
    // Return on the last field runs the callback once instead of moving focus.
    QTest::keyClick(j.campos[3], Qt::Key_Return);
    EXPECT_EQ(fim, 1);
}

TEST(OrdemDosCampos, SoSetasDeixamOEnterParaAJanela)
{
    Janela j;
    // With only arrows handled and an empty callback, Return must reach the field's own
    // returnPressed and leave focus on field 0.
    auto *ordem = new OrdemCampos(&j.janela, {j.campos[0], j.campos[1], j.campos[3]}, {}, OrdemCampos::Teclas::Setas);
    int enter = 0;
    QObject::connect(j.campos[0], &QLineEdit::returnPressed, [&enter] { ++enter; });
    j.campos[0]->setFocus();
    QTest::keyClick(j.campos[0], Qt::Key_Return);
    EXPECT_EQ(enter, 1);
    EXPECT_EQ(j.focado(), j.campos[0]);
    QTest::keyClick(j.campos[0], Qt::Key_Down);
    EXPECT_EQ(j.focado(), j.campos[1]);
    // In this list field 2 is left out, so advancing from field 1 goes straight to field 3.
    ordem->avanca(j.campos[1]);
    EXPECT_EQ(j.focado(), j.campos[3]);
}

TEST(CampoDeValor, DinheiroEQuantidade)
{
    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    auto *dinheiro = new CampoValor(QStringLiteral("dinheiro"));
    // The 3 is the number of decimals, as the expected "2,500" shows; the money field shows two.
    auto *quantidade = new CampoValor(QStringLiteral("quantidade"), 3);
    layout->addWidget(dinheiro);
    layout->addWidget(quantidade);
    janela.show();
    // 1234.5 is shown with a dot grouping the thousands and a comma before the two decimals:
    // "1.234,50".
    dinheiro->defineValor(1234.5);
    quantidade->defineValor(2.5);
    EXPECT_EQ(dinheiro->text(), QStringLiteral("1.234,50"));
    EXPECT_EQ(quantidade->text(), QStringLiteral("2,500"));
    EXPECT_DOUBLE_EQ(quantidade->valor(), 2.5);
    // Typed: "." is a comma, letters do not get in.
    quantidade->selectAll();
    // "0.5x01" turns into "0,501": the dot becomes a comma and the x is refused.
    QTest::keyClicks(quantidade, QStringLiteral("0.5x01"));
    EXPECT_EQ(quantidade->text(), QStringLiteral("0,501"));
    EXPECT_DOUBLE_EQ(quantidade->valor(), 0.501);
}

TEST(CampoDeValor, AlcancadoSelecionaParaODigitadoSubstituir)
{
    QWidget janela;
    auto *layout = new QVBoxLayout(&janela);
    auto *outro = new QLineEdit;
    auto *valor = new CampoValor(QStringLiteral("valor"));
    layout->addWidget(outro);
    layout->addWidget(valor);
    janela.show();
    QApplication::setActiveWindow(&janela);
    // The window has to be active before the Tab, Backtab and click entries below can reach the
    // field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    // By Enter (the window's setFocus), Tab, an arrow's order (Backtab) or a click.
    const struct {
        const char *como;
        std::function<void()> entra;
    } entradas[] = {
        {"setFocus", [valor] { valor->setFocus(); }},
        {"Tab", [outro] { QTest::keyClick(outro, Qt::Key_Tab); }},
        {"Backtab", [valor] { valor->setFocus(Qt::BacktabFocusReason); }},
        {"clique", [valor] { QTest::mouseClick(valor, Qt::LeftButton, {}, valor->rect().center()); }},
    };
    for (const auto &e : entradas) {
        // Each entry starts from a formatted zero, so one that puts the cursor inside that text
        // would give "0,005" instead of "5".
        valor->defineValor(0);
        outro->setFocus();
        e.entra();
        QApplication::processEvents();
        ASSERT_TRUE(valor->hasFocus()) << e.como;
        QTest::keyClicks(valor, QStringLiteral("5"));
        EXPECT_EQ(valor->text(), QStringLiteral("5")) << e.como << ": não \"0,005\"";
        // Ctrl+A then checking the selection confirms that the field still holds exactly the "5"
        // that was typed.
        QTest::keyClick(valor, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(valor->selectedText(), QStringLiteral("5")) << e.como;
    }
    // Back from an alert over the window the typing stays as it was.
    valor->setFocus();
    valor->deselect();
    // This is a focus-in with the window-activation reason; it must not select the text the way
    // the other entries do.
    QFocusEvent volta(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(valor, &volta);
    EXPECT_TRUE(valor->selectedText().isEmpty());
}

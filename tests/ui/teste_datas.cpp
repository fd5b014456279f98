// The single-date prompt and the period dialog driven with keystrokes.
#include "data/relogio.h"
#include "ui/frmselecaodatas.h"
#include "ui/frmselecionadata.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace orvex;

namespace {

// Fixed dates on a fixed clock make the "today" the windows use independent of when the test runs.
const QDate hoje(2026, 12, 13);
const RelogioFixo relogio(QDateTime(hoje, QTime(10, 0)));

// The day grid inside a calendar, where its keys go.
QWidget *dias(QCalendarWidget *calendario)
{
    // This returns the first QTableView found inside the calendar, and key clicks go to it because
    // that grid handles the calendar's keys.
    return calendario->findChild<QTableView *>();
}

void mostra(QDialog &janela)
{
    janela.show();
    // An ASSERT in a void helper only leaves mostra, so the case still goes on after a failure.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&janela));
}

} // namespace

TEST(SelecionaData, OkEscECalendario)
{
    const QDate proposta(2027, 1, 10);
    struct Caso {
        const char *nome;
        QDate proposta;
        std::function<void(frmselecionadata &)> teclas;
        QDate esperada;
        QString campo; // the field when the window closed
    };
    // Each case gives the date the dialog opens on, the keys to press, the date it should return
    // and the field text left behind.
    const Caso casos[] = {
        {"Enter", proposta, [](frmselecionadata &j) { QTest::keyClick(j.campoData(), Qt::Key_Return); },
         proposta, QStringLiteral("10/01/2027")},
        {"sem data proposta: hoje", QDate(), [](frmselecionadata &j) { QTest::keyClick(j.campoData(), Qt::Key_Return); },
         hoje, QStringLiteral("13/12/2026")},
        {"Esc", proposta, [](frmselecionadata &j) { QTest::keyClick(j.campoData(), Qt::Key_Escape); },
         frmselecionadata::cancelada, QStringLiteral("01/01/1800")},
        {"campo vazio: o dia do calendário", proposta,
         [](frmselecionadata &j) {
             QTest::keyClick(j.campoData(), Qt::Key_A, Qt::ControlModifier);
             // After Ctrl+A and Backspace the field is empty, so Enter falls back to the
             // calendar's day, which is the proposed date.
             QTest::keyClick(j.campoData(), Qt::Key_Backspace);
             QTest::keyClick(j.campoData(), Qt::Key_Return);
         },
         proposta, QStringLiteral("10/01/2027")},
        {"data digitada", proposta,
         [](frmselecionadata &j) {
             QTest::keyClick(j.campoData(), Qt::Key_A, Qt::ControlModifier);
             // Only digits are typed; the expected text "25/12/2026" shows that the field adds the
             // slashes itself.
             QTest::keyClicks(j.campoData(), QStringLiteral("25122026"));
             EXPECT_EQ(j.calendario()->selectedDate(), QDate(2026, 12, 25)); // the calendar follows
             QTest::keyClick(j.campoData(), Qt::Key_Return);
         },
         QDate(2026, 12, 25), QStringLiteral("25/12/2026")},
        {"setas e Enter no calendário", proposta,
         [](frmselecionadata &j) {
             QTest::keyClick(dias(j.calendario()), Qt::Key_Right);
             // From 10/01/2027, Right moves to the 11th and Down adds a week, giving 18/01/2027,
             // and the field follows along.
             QTest::keyClick(dias(j.calendario()), Qt::Key_Down);
             EXPECT_EQ(j.campoData()->text(), QStringLiteral("18/01/2027"));
             QTest::keyClick(dias(j.calendario()), Qt::Key_Return);
         },
         QDate(2027, 1, 18), QStringLiteral("18/01/2027")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Every case closes its dialog, so each one builds a new dialog on the shared clock.
        frmselecionadata janela(QStringLiteral("Vencimento de parcela"), c.proposta, relogio);
        mostra(janela);
        c.teclas(janela);
        EXPECT_FALSE(janela.isVisible());
        EXPECT_EQ(janela.data(), c.esperada);
        EXPECT_EQ(janela.campoData()->text(), c.campo);
    }
}

TEST(SelecaoDeDatas, PeriodoPeloCalendario)
{
    struct Caso {
        const char *nome;
        std::function<void(QWidget *dias)> teclas;
        bool definido;
        QDate inicio;
        QDate fim;
    };
    const Caso casos[] = {
        {"Enter sem mexer: hoje a hoje", [](QWidget *) {}, true, hoje, hoje},
        {"Shift estende para frente",
         [](QWidget *d) {
             // Three Shift+Right presses stretch the period from 13/12/2026 to 16/12/2026.
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(d, Qt::Key_Right, Qt::ShiftModifier);
         },
         true, hoje, hoje.addDays(3)},
        {"Shift estende para trás",
         [](QWidget *d) {
             // Shift+Up moves a week back, so the picked day 06/12 becomes the start and today
             // becomes the end.
             QTest::keyClick(d, Qt::Key_Up, Qt::ShiftModifier);
         },
         true, hoje.addDays(-7), hoje},
        {"sem Shift recomeça num dia só",
         [](QWidget *d) {
             QTest::keyClick(d, Qt::Key_Right, Qt::ShiftModifier);
             // Shift+Right reaches the 14th; a plain Right then moves to the 15th and starts over
             // with a single day, today+2.
             QTest::keyClick(d, Qt::Key_Right);
         },
         true, hoje.addDays(2), hoje.addDays(2)},
        {"Esc", [](QWidget *d) { QTest::keyClick(d, Qt::Key_Right, Qt::ShiftModifier); }, false, {}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        frmselecaodatas janela(relogio);
        mostra(janela);
        c.teclas(dias(janela.calendario()));
        // Only periods that end defined show their dates before closing; the Esc case checks
        // afterwards that the fields were cleared.
        if (c.definido) {
            EXPECT_EQ(janela.campoInicio()->text(), c.inicio.toString(QStringLiteral("dd/MM/yyyy")));
            EXPECT_EQ(janela.campoFim()->text(), c.fim.toString(QStringLiteral("dd/MM/yyyy")));
        }
        // Return or Escape goes to the same day grid that received the case's keys.
        QTest::keyClick(dias(janela.calendario()), c.definido ? Qt::Key_Return : Qt::Key_Escape);
        EXPECT_FALSE(janela.isVisible());
        const SelecaoDatas r = janela.resultado();
        EXPECT_EQ(r.definido, c.definido);
        EXPECT_EQ(r.inicio, c.inicio);
        EXPECT_EQ(r.fim, c.fim);
        if (!c.definido) {
            EXPECT_EQ(janela.campoInicio()->text(), QString());
            EXPECT_EQ(janela.campoFim()->text(), QString());
        }
    }
}

TEST(SelecaoDeDatas, PeriodoNaoPassaDeVinteMilDias)
{
    struct Caso {
        qint64 ate; // days from the first pick
        qint64 inicio;
        qint64 fim;
    };
    // Each case gives the offset of the extending pick and the expected offsets of start and end,
    // all counted from today.
    const Caso casos[] = {
        {5, 0, 5},
        {-5, -5, 0},
        {19999, 0, 19999},
        {30000, 0, 19999},
        {-30000, -19999, 0},
    };
    for (const Caso &c : casos) {
        // A new period per case, because escolhe sets the first pick that estende then stretches
        // from.
        SelecaoPeriodo p;
        p.escolhe(hoje);
        p.estende(hoje.addDays(c.ate));
        EXPECT_EQ(p.inicio(), hoje.addDays(c.inicio)) << c.ate;
        EXPECT_EQ(p.fim(), hoje.addDays(c.fim)) << c.ate;
    }
}

/*
 * Runs the period dialog: a SelecaoPeriodo holds the range, and the calendar's picks feed it
 * through diaEscolhido. mostraPeriodo then writes the range into the two read-only fields and
 * shades its days. Whether a pick calls escolhe or estende depends on Shift on the key or mouse
 * event that moved the calendar, which an event filter records before the calendar's signal
 * arrives. accept and reject only set m_definido, which resultado reads after exec returns.
 */
#include "frmselecaodatas.h"

#include "componentes.h"

#include "data/funcoes.h"
#include "data/relogio.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QInputEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace orvex {

frmselecaodatas::frmselecaodatas(const Relogio &relogio, QWidget *pai)
    : QDialog(pai)
    , m_calendario(new QCalendarWidget)
    , m_inicio(new QLineEdit)
    , m_fim(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Seleção de datas"));

    m_calendario->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // The fields only show the range: Ok always takes it from the calendar.
    for (QLineEdit *campo : {m_inicio, m_fim}) {
        campo->setReadOnly(true);
        campo->setFocusPolicy(Qt::NoFocus);
    }

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data início"), m_inicio);
    campos->addRow(QStringLiteral("Data fim"), m_fim);
    auto *corpo = new QVBoxLayout(this);
    corpo->addWidget(novoTitulo(QStringLiteral("Seleção de datas")));
    corpo->addWidget(m_calendario);
    corpo->addLayout(campos);
    corpo->addLayout(novosBotoes(this));

    // Whether a pick stretches the range is read from the key or click that made it.
    if (auto *dias = m_calendario->findChild<QTableView *>()) {
        dias->installEventFilter(this);
        dias->viewport()->installEventFilter(this);
    }
    connect(m_calendario, &QCalendarWidget::selectionChanged, this, &frmselecaodatas::diaEscolhido);
    // A click on the day already selected changes no selection, so clicked also runs diaEscolhido;
    // a click on a new day runs it twice.
    connect(m_calendario, &QCalendarWidget::clicked, this, &frmselecaodatas::diaEscolhido);
    connect(m_calendario, &QCalendarWidget::currentPageChanged, this, &frmselecaodatas::mostraPeriodo);
    connect(m_calendario, &QCalendarWidget::activated, this, &QDialog::accept);

    const QDate hoje = relogio.hoje();
    m_periodo.escolhe(hoje);
    {
        // Blocked so that setting today does not run diaEscolhido; the fields are filled by the
        // explicit call below.
        const QSignalBlocker bloqueio(m_calendario);
        m_calendario->setSelectedDate(hoje);
    }
    mostraPeriodo();
    m_calendario->setFocus();
}

SelecaoDatas frmselecaodatas::pergunta(const Relogio &relogio, QWidget *pai)
{
    frmselecaodatas janela(relogio, pai);
    // The exec result is not used: resultado reads m_definido, which accept and reject set.
    janela.exec();
    return janela.resultado();
}

SelecaoDatas frmselecaodatas::resultado() const
{
    if (!m_definido)
        return {};
    return {true, m_periodo.inicio(), m_periodo.fim()};
}

bool frmselecaodatas::eventFilter(QObject *objeto, QEvent *evento)
{
    switch (evento->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        m_estender = static_cast<QInputEvent *>(evento)->modifiers() & Qt::ShiftModifier;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmselecaodatas::diaEscolhido()
{
    const QDate dia = m_calendario->selectedDate();
    if (m_estender)
        m_periodo.estende(dia);
    else
        m_periodo.escolhe(dia);
    mostraPeriodo();
}

// The fields and the shaded days follow the range; only the days around the
// month shown are shaded, as a range may span decades.
void frmselecaodatas::mostraPeriodo()
{
    m_inicio->setText(m_periodo.inicio().toString(formatoData));
    m_fim->setText(m_periodo.fim().toString(formatoData));

    // A null date clears the format of every day, so days left from an earlier range or month lose
    // their shading.
    m_calendario->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat sombra;
    sombra.setBackground(palette().color(QPalette::Highlight).lighter(170));
    const QDate mes(m_calendario->yearShown(), m_calendario->monthShown(), 1);
    // For March 2024 the loop is bounded to 16 February .. 26 April, which covers the month page,
    // so a range from 2000 to 2030 shades 71 days. When the range lies outside that window the
    // loop does not run.
    const QDate primeiro = qMax(m_periodo.inicio(), mes.addDays(-14));
    const QDate ultimo = qMin(m_periodo.fim(), mes.addDays(56));
    for (QDate dia = primeiro; dia <= ultimo; dia = dia.addDays(1))
        m_calendario->setDateTextFormat(dia, sombra);
}

void frmselecaodatas::accept()
{
    m_definido = true;
    mostraPeriodo();
    QDialog::accept();
}

void frmselecaodatas::reject()
{
    // With m_definido false, resultado gives an empty SelecaoDatas with invalid dates.
    m_definido = false;
    m_inicio->clear();
    m_fim->clear();
    QDialog::reject();
}

} // namespace orvex

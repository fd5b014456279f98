/*
 * Runs the single-date prompt: the field holds the result and the calendar mirrors it. Calendar
 * picks are written into the field, and whole typed dates move the calendar under a signal
 * blocker, so neither feeds back into the other. accept and reject write the final value into the
 * field that data reads.
 */
#include "frmselecionadata.h"

#include "componentes.h"

#include "data/funcoes.h"
#include "data/relogio.h"

#include <QCalendarWidget>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace orvex {

frmselecionadata::frmselecionadata(const QString &pergunta, const QDate &proposta, const Relogio &relogio, QWidget *pai)
    : QDialog(pai)
    , m_relogio(relogio)
    , m_campo(new QLineEdit)
    , m_calendario(new QCalendarWidget)
{
    setWindowTitle(QStringLiteral("Seleção de data"));

    // Every position must be a digit, so a partly typed date leaves blanks and does not parse, and
    // the calendar only follows complete dates.
    m_campo->setInputMask(QStringLiteral("99/99/9999"));
    m_calendario->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);

    QLabel *rodape = novoTitulo(pergunta);
    rodape->setAlignment(Qt::AlignCenter);

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Data"), m_campo);
    auto *corpo = new QVBoxLayout(this);
    corpo->addWidget(novoTitulo(QStringLiteral("Seleção de Data")));
    corpo->addLayout(campos);
    corpo->addWidget(m_calendario);
    corpo->addWidget(rodape);
    corpo->addLayout(novosBotoes(this));

    // The calendar shows what Ok returns: a day chosen in it, by mouse or
    // keys, goes into the field, and a whole date typed in the field moves it.
    connect(m_calendario, &QCalendarWidget::selectionChanged, this, [this] { escreve(m_calendario->selectedDate()); });
    connect(m_calendario, &QCalendarWidget::activated, this, &QDialog::accept);
    // textEdited comes only from typing, so the setText in escreve does not come back here.
    connect(m_campo, &QLineEdit::textEdited, this, [this] {
        if (const QDate dia = dataDoCampo(); dia.isValid()) {
            const QSignalBlocker bloqueio(m_calendario);
            m_calendario->setSelectedDate(dia);
        }
    });

    // An invalid proposta opens on today. The calendar is then set from the field, blocked so that
    // escreve is not called again.
    escreve(proposta.isValid() ? proposta : m_relogio.hoje());
    {
        const QSignalBlocker bloqueio(m_calendario);
        m_calendario->setSelectedDate(dataDoCampo());
    }
    m_campo->setFocus();
}

QDate frmselecionadata::pergunta(const QString &pergunta, const QDate &proposta, const Relogio &relogio, QWidget *pai)
{
    frmselecionadata janela(pergunta, proposta, relogio, pai);
    janela.exec();
    return janela.data();
}

QDate frmselecionadata::dataDoCampo() const
{
    return QDate::fromString(m_campo->text(), formatoData);
}

void frmselecionadata::escreve(const QDate &dia)
{
    m_campo->setText(dia.toString(formatoData));
}

QDate frmselecionadata::data() const
{
    const QDate dia = dataDoCampo();
    return dia.isValid() ? dia : m_relogio.hoje();
}

void frmselecionadata::accept()
{
    // A field with blanks takes the calendar's day, so Ok does not fall back to today when a day
    // was picked on the calendar.
    if (!dataDoCampo().isValid())
        escreve(m_calendario->selectedDate());
    QDialog::accept();
}

void frmselecionadata::reject()
{
    // Cancelling leaves cancelada in the field, so data returns it and callers tell it apart by
    // comparison.
    escreve(cancelada);
    QDialog::reject();
}

} // namespace orvex

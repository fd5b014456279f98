#pragma once

#include "selecao_periodo.h"

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QLineEdit;

namespace orvex {

class Relogio;

// What the period dialog gives back: the two dates count only when
// `definido` is true.
struct SelecaoDatas {
    bool definido = false;
    QDate inicio;
    QDate fim;
};

// The period dialog: a month calendar on which a range of days is picked
// (a click or the arrow keys pick a day, with Shift they stretch the range),
// shown in "Data início" and "Data fim". It opens on today .. today.
//
//     const SelecaoDatas periodo = frmselecaodatas::pergunta(relogio, this);
//     if (periodo.definido)
//         mostraHistorico(periodo.inicio, periodo.fim);
class frmselecaodatas final : public QDialog
{
    Q_OBJECT

public:
    explicit frmselecaodatas(const Relogio &relogio, QWidget *pai = nullptr);

    static SelecaoDatas pergunta(const Relogio &relogio, QWidget *pai = nullptr);

    SelecaoDatas resultado() const;

    QCalendarWidget *calendario() const { return m_calendario; }
    QLineEdit *campoInicio() const { return m_inicio; }
    QLineEdit *campoFim() const { return m_fim; }

    void accept() override;
    void reject() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void diaEscolhido();
    void mostraPeriodo();

    SelecaoPeriodo m_periodo;
    bool m_definido = false;
    bool m_estender = false; // Shift was held on the key or click that moved the calendar
    QCalendarWidget *m_calendario;
    QLineEdit *m_inicio;
    QLineEdit *m_fim;
};

} // namespace orvex

#pragma once

#include "resumo_caixa.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace orvex {

class ModeloResumo;
class PainelResumo;

// "Resumo de terminal": the open shift's totals, its movements and what was
// cancelled in it, with the prints and the closing of the shift. The logic
// is ResumoCaixa's; the window maps the keys and shows what it read.
class frmresumo final : public QDialog
{
    Q_OBJECT

public:
    explicit frmresumo(ResumoCaixa &resumo, QWidget *pai = nullptr);

    // Whether "F6 - Encerrar turno" closed the shift.
    bool fechou() const { return m_fechou; }

    PainelResumo *painel() const { return m_painel; }
    QTableView *grade(const QString &nome) const;
    QLineEdit *campo(const QString &nome) const;
    QCheckBox *detalhes() const { return m_detalhes; }
    QTabWidget *paginas() const { return m_paginas; }
    QLabel *titulo() const { return m_titulo; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void carrega();
    bool tecla(int tecla);
    void encerra();

    ResumoCaixa &m_resumo;
    QLabel *m_titulo;
    PainelResumo *m_painel;
    ModeloResumo *m_movimentos, *m_produtos, *m_itens;
    QTabWidget *m_paginas;
    QCheckBox *m_detalhes;
    bool m_ativado = false;
    bool m_fechou = false;
};

// Opens the summary of the terminal's open shift ("J - Resumo e troca de
// operador", after its permission check). True when the shift was closed
// there: the caller ends the program.
bool abreResumoTurno(Terminal &terminal, ExtrasResumo extras, QWidget *pai = nullptr);

} // namespace orvex

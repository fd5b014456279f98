#pragma once

#include "lista_turnos.h"
#include "resumo_turno.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace orvex {

class Banco;
class ImpressaoGrafica;
class Interacao;
class ModeloRegistros;
class PainelResumo;
class Relogio;
class Terminal;

// "Turnos fechados": the closed shifts of the shop, filtered by period,
// operator, terminal, store and register; Enter shows the chosen one's
// summary, which "F5 - &Imprimir resumo" prints on the receipt printer or
// the page printer.
class frmturnos : public QDialog
{
    Q_OBJECT
public:
    frmturnos(Terminal &terminal, ImpressaoGrafica &grafica, QWidget *parent = nullptr);
    // "N - Turnos fechados", after its permission check.
    static void mostra(Terminal &terminal, ImpressaoGrafica &grafica, QWidget *parent = nullptr);

    void aplica();
    QTableView *grade() const { return m_grade; }
    QTabWidget *paginas() const { return m_paginas; }
    QLineEdit *campo(const QString &nome) const;
    PainelResumo *painel() const { return m_painel; }
    // "F5 - &Imprimir resumo": the print type asked, then the print.
    void imprimeResumo();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void enterNoOperador();
    void escolheOperador();
    void mostraResumo();

    Terminal &m_contexto;
    ImpressaoGrafica &m_grafica;
    const Banco &m_banco;
    const Relogio &m_relogio;
    Interacao &m_interacao;
    QTabWidget *m_paginas;
    QTableView *m_grade;
    ModeloRegistros *m_modelo;
    QLineEdit *m_inicio, *m_fim, *m_operador, *m_terminal, *m_loja, *m_caixa;
    QLabel *m_nomeOperador;
    PainelResumo *m_painel;
    std::optional<ResumoTurno> m_resumo; // the shift shown on page 2
    bool m_ativado = false;
};

} // namespace orvex

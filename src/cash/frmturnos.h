#pragma once

#include "lista_turnos.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace orvex {

class Banco;
class Interacao;
class ModeloRegistros;
class Relogio;

// "Turnos fechados": the closed shifts of the shop, filtered by period,
// operator, terminal, store and register; Enter shows the chosen one.
class frmturnos : public QDialog
{
    Q_OBJECT
public:
    frmturnos(const Banco &banco, const Relogio &relogio, Interacao &interacao, QWidget *parent = nullptr);

    void aplica();
    QTableView *grade() const { return m_grade; }
    QTabWidget *paginas() const { return m_paginas; }
    QLineEdit *campo(const QString &nome) const;
    QLabel *resumo() const { return m_resumo; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void enterNoOperador();
    void escolheOperador();
    void mostraResumo();

    const Banco &m_banco;
    const Relogio &m_relogio;
    Interacao &m_interacao;
    QTabWidget *m_paginas;
    QTableView *m_grade;
    ModeloRegistros *m_modelo;
    QLineEdit *m_inicio, *m_fim, *m_operador, *m_terminal, *m_loja, *m_caixa;
    QLabel *m_nomeOperador;
    QLabel *m_resumo;
    bool m_ativado = false;
};

} // namespace orvex

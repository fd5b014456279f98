#pragma once

#include "frmbuscareceita.h"

#include <QDialog>
#include <QSqlRecord>

#include <optional>

class QLineEdit;
class QTabWidget;
class QTableView;

namespace orvex {

// "Receita realizada": one stored sale with its lines, services, payments,
// the voucher its change became, its expenses and its deliveries. Enter
// chooses a line that still has something not returned.
class frmreceita : public QDialog
{
    Q_OBJECT
public:
    frmreceita(Terminal &terminal, ExtrasReceitas extras, qlonglong venda, QWidget *pai = nullptr);
    ~frmreceita() override;

    // The chosen line, or nothing when the view was left.
    static std::optional<QSqlRecord> mostra(Terminal &terminal, ExtrasReceitas extras, qlonglong venda, QWidget *pai = nullptr);

    QTableView *gradeLinhas() const { return m_gradeLinhas; }
    QTabWidget *paginas() const { return m_paginas; }
    QLineEdit *campo(const QString &nome) const;
    const std::optional<QSqlRecord> &escolhida() const { return m_escolhida; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void carrega();
    void ok();
    void trocaVendedor();
    void programaEntrega();
    void editaCliente();
    void cancelaEntrega();
    void salvaEndereco();

    Terminal &m_terminal;
    ExtrasReceitas m_extras;
    ReceitasRealizadas m_receitas;
    qlonglong m_venda;
    QSqlRecord m_cabeca;
    std::optional<QSqlRecord> m_escolhida;
    QTabWidget *m_paginas;
    QTableView *m_gradeLinhas, *m_gradeEntregas;
    ModeloColorido *m_linhas, *m_servicos, *m_pgtos, *m_vales, *m_despesas, *m_entregas;
    QLineEdit *m_endereco, *m_bairro, *m_cidade, *m_obs;
};

} // namespace orvex

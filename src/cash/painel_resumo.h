#pragma once

#include "ui/modelo_registros.h"

#include <QWidget>

class QLineEdit;
class QTableView;

namespace orvex {

struct ResumoTurno;

// The rows of a summary grid, dates as dd/mm/yyyy. Reversals (status 99)
// are drawn yellow on red.
class ModeloResumo final : public ModeloRegistros
{
public:
    using ModeloRegistros::ModeloRegistros;
    void mostra(QList<QSqlRecord> linhas) { defineLinhas(std::move(linhas)); }
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
};

// A row of a summary grid from its fields.
QSqlRecord registroResumo(const QList<QPair<QString, QVariant>> &campos);

// A grid of the summary windows: whole rows, the chosen one white on the caption colour.
QTableView *novaGradeResumo(const char *nome, ModeloResumo *modelo);

// The totals of a shift as both summary windows show them: "Turno Nr." and
// "Aberto em", per method
// ("Forma"/"Valor R$"), per operation ("Descrição"/"Valor R$") and the
// figures "Entradas R$", "Saídas R$", "Saldo R$", "Vendas R$" and
// "Outras operações R$".
class PainelResumo final : public QWidget
{
public:
    explicit PainelResumo(QWidget *pai = nullptr);

    void mostra(const ResumoTurno &resumo);
    void limpa();
    QTableView *gradeFormas() const { return m_formas; }
    QTableView *gradeOperacoes() const { return m_operacoes; }
    // The fields, by name: edtturno, edtaberto, edtentradas, edtsaidas, edtsaldo, edtvendas, edtoutras.
    QLineEdit *campo(const QString &nome) const;

private:
    ModeloResumo *m_modeloFormas, *m_modeloOperacoes;
    QTableView *m_formas, *m_operacoes;
};

// A read-only figure field named `nome`.
QLineEdit *campoFigura(const char *nome);

} // namespace orvex

/*
 * Builds the shift summary panel: two grids, one per payment method and one per operation, each
 * backed by a ModeloResumo, beside read-only figure fields under a shift header. mostra turns a
 * ResumoTurno into grid rows through registroResumo. It writes the figures into fields it finds by
 * object name, so the names campoFigura gives in the constructor must match those used by mostra
 * and campo. limpa reuses mostra with an empty summary.
 */
#include "painel_resumo.h"

#include "movimentos.h"
#include "resumo_turno.h"

#include "data/funcoes.h"
#include "ui/componentes.h"

#include <QBrush>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlField>
#include <QTableView>
#include <QVBoxLayout>

namespace orvex {

// Each field takes its type from its value's metatype, and the fields keep the list's order, so a
// record built from {texto, valor} has texto at index 0.
QSqlRecord registroResumo(const QList<QPair<QString, QVariant>> &campos)
{
    QSqlRecord r;
    for (const auto &[nome, valor] : campos) {
        QSqlField f(nome, valor.metaType());
        f.setValue(valor);
        r.append(f);
    }
    return r;
}

namespace {

// A summary line as a row for the grid: its text and its value.
QSqlRecord linha(const QString &texto, double valor)
{
    return registroResumo({{QStringLiteral("texto"), texto}, {QStringLiteral("valor"), valor}});
}

} // namespace

QVariant ModeloResumo::data(const QModelIndex &indice, int papel) const
{
    // Reversed rows get their colours for both roles before any other handling; the row check
    // keeps registro from being asked for a row past those shown.
    if ((papel == Qt::ForegroundRole || papel == Qt::BackgroundRole) && indice.isValid() && indice.row() < rowCount()
        && registro(indice.row()).value(QStringLiteral("status")).toInt() == int(StatusMovimento::Estorno))
        return QBrush(papel == Qt::ForegroundRole ? Qt::yellow : Qt::red);
    if (papel == Qt::DisplayRole && indice.isValid() && indice.row() < rowCount()) {
        // Dates and times are formatted by the column's field name; every other column and role
        // falls through to the base model.
        const QString &campo = colunas().at(indice.column()).campo;
        if (campo == u"data")
            return registro(indice.row()).value(campo).toDate().toString(formatoData);
        if (campo == u"hora")
            return registro(indice.row()).value(campo).toTime().toString(QStringLiteral("HH:mm:ss"));
    }
    return ModeloRegistros::data(indice, papel);
}

QTableView *novaGradeResumo(const char *nome, ModeloResumo *modelo)
{
    QTableView *grade = novaGrade(QString::fromLatin1(nome));
    ligaGrade(grade, modelo);
    QPalette cores = grade->palette();
    // The colours are set in both the Active and the Inactive groups, so the chosen row stays navy
    // and white when the grid loses focus.
    for (auto grupo : {QPalette::Active, QPalette::Inactive}) {
        cores.setColor(grupo, QPalette::Highlight, QColor(0, 0, 128));
        cores.setColor(grupo, QPalette::HighlightedText, Qt::white);
    }
    grade->setPalette(cores);
    return grade;
}

QLineEdit *campoFigura(const char *nome)
{
    auto *c = new QLineEdit;
    c->setObjectName(QString::fromLatin1(nome));
    c->setReadOnly(true);
    // Without focus the field is skipped by Tab and never takes the keyboard from the grids.
    c->setFocusPolicy(Qt::NoFocus);
    c->setAlignment(Qt::AlignRight);
    return c;
}

PainelResumo::PainelResumo(QWidget *pai)
    : QWidget(pai)
{
    using F = ColunaGrade::Formato;
    m_modeloFormas = new ModeloResumo({{QStringLiteral("texto"), QStringLiteral("Forma"), F::Texto, 180},
                                       {QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Valor, 100}},
                                      this);
    m_modeloOperacoes = new ModeloResumo({{QStringLiteral("texto"), QStringLiteral("Descrição"), F::Texto, 180},
                                          {QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Valor, 100}},
                                         this);
    m_formas = novaGradeResumo("dbgridformas", m_modeloFormas);
    m_operacoes = novaGradeResumo("dbgridoperacoes", m_modeloOperacoes);

    auto *figuras = new QGridLayout;
    const std::pair<const char *, const char *> campos[] = {{"Entradas R$", "edtentradas"},
                                                            {"Saídas R$", "edtsaidas"},
                                                            {"Saldo R$", "edtsaldo"},
                                                            {"Vendas R$", "edtvendas"},
                                                            {"Outras operações R$", "edtoutras"}};
    int linhaCampo = 0;
    for (const auto &[rotulo, nome] : campos) {
        figuras->addWidget(new QLabel(QString::fromUtf8(rotulo)), linhaCampo, 0);
        figuras->addWidget(campoFigura(nome), linhaCampo++, 1);
    }
    // The stretch goes on the row after the last field (row 5 for the five figures), which pushes
    // the figures to the top.
    figuras->setRowStretch(linhaCampo, 1);

    auto *turno = new QHBoxLayout;
    turno->addWidget(new QLabel(QStringLiteral("Turno Nr.")));
    turno->addWidget(campoFigura("edtturno"));
    turno->addWidget(new QLabel(QStringLiteral("Aberto em")));
    turno->addWidget(campoFigura("edtaberto"));
    turno->addStretch();
    auto *totais = new QHBoxLayout;
    totais->addWidget(m_formas, 1);
    totais->addWidget(m_operacoes, 1);
    totais->addLayout(figuras);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(turno);
    layout->addLayout(totais, 1);
}

QLineEdit *PainelResumo::campo(const QString &nome) const
{
    return findChild<QLineEdit *>(nome);
}

void PainelResumo::mostra(const ResumoTurno &r)
{
    QList<QSqlRecord> formas, operacoes;
    for (const TotalForma &f : r.formas)
        formas << linha(f.forma, f.valor);
    for (const TotalOperacao &o : r.operacoes)
        operacoes << linha(o.descricao, o.valor);
    m_modeloFormas->mostra(formas);
    m_modeloOperacoes->mostra(operacoes);
    const FigurasTurno &f = r.figuras;
    const std::pair<const char *, double> valores[] = {{"edtentradas", f.entradas}, {"edtsaidas", f.saidas},
                                                       {"edtsaldo", f.saldo},       {"edtvendas", f.vendas},
                                                       {"edtoutras", f.outras}};
    // These names must match those given in the constructor, since campo looks each one up by
    // object name.
    for (const auto &[nome, valor] : valores)
        campo(QString::fromLatin1(nome))->setText(formata_valor(valor).trimmed());
    const QSqlRecord &t = r.turno;
    campo(QStringLiteral("edtturno"))->setText(t.value(QStringLiteral("numero")).toString());
    // Date and time are joined by a space. When both are missing, as for an empty summary, the
    // result is a lone space, which trimmed turns into empty text.
    const QString aberto = t.value(QStringLiteral("dti")).toDate().toString(formatoData) + u' '
                           + t.value(QStringLiteral("hi")).toTime().toString(QStringLiteral("HH:mm:ss"));
    campo(QStringLiteral("edtaberto"))->setText(aberto.trimmed());
    // The first method row is selected only when there is one; an empty grid keeps no selection.
    if (!formas.isEmpty())
        m_formas->selectRow(0);
}

void PainelResumo::limpa()
{
    // Clearing goes through mostra with a default summary, so the grids, figures and header are
    // all reset on the same path.
    mostra(ResumoTurno{});
}

} // namespace orvex

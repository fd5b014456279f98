/*
 * Shows one product's similar products in a grid for choosing: the model is filled for the
 * product, the grid stands on its last row, and the grid's saved layout is loaded from the working
 * folder. escolhe runs the dialog modally and reads the choice only after exec returns.
 */
#include "frmsimilares.h"

#include "ui/componentes.h"
#include "ui/layout_grade.h"

#include <QDir>
#include <QTableView>
#include <QVBoxLayout>

namespace orvex {

frmsimilares::frmsimilares(const Banco &banco, int codigoProduto, const QString &pastaTrabalho, QWidget *pai)
    : QDialog(pai)
    , m_similares(banco)
    , m_grade(novaGrade(QStringLiteral("dbgrid1")))
{
    setObjectName(QStringLiteral("frmsimilares"));
    setWindowTitle(QStringLiteral("Tabela de Similaridade"));
    ligaGrade(m_grade, &m_similares);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grade, 1);
    layout->addLayout(novosBotoes(this));
    // A double click accepts like Enter, so escolhido then reads the row under the cursor.
    connect(m_grade, &QTableView::doubleClicked, this, &QDialog::accept);

    m_similares.mostra(codigoProduto);
    // Only when rows came back: on an empty list the grid keeps no current index, so escolhido
    // returns nothing.
    if (m_similares.rowCount() > 0)
        m_grade->setCurrentIndex(m_similares.index(m_similares.rowCount() - 1, 0));
    new LayoutGrade(m_grade, QDir(pastaTrabalho).filePath(QStringLiteral("gridbuscasimilaresox.cnf")));
    m_grade->setFocus();
    resize(760, 360);
}

std::optional<int> frmsimilares::escolhe(const Banco &banco, int codigoProduto, const QString &pastaTrabalho,
                                         QWidget *pai)
{
    frmsimilares janela(banco, codigoProduto, pastaTrabalho, pai);
    janela.exec();
    return janela.escolhido();
}

std::optional<int> frmsimilares::escolhido() const
{
    const QModelIndex atual = m_grade->currentIndex();
    if (result() != QDialog::Accepted || !atual.isValid())
        return std::nullopt;
    const int codigo = m_similares.registro(atual.row()).value(QStringLiteral("codigo")).toInt();
    // A code of 0 or less counts as no choice.
    return codigo > 0 ? std::optional<int>(codigo) : std::nullopt;
}

} // namespace orvex

#pragma once

#include "busca_produtos.h"

#include <QDialog>

#include <optional>

class QTableView;

namespace orvex {

// "Tabela de Similaridade": the products interchangeable with one product
// (the same `similar` key), standing on the last one. Enter or a double click
// chooses the product of the current row; Esc chooses nothing. The grid's
// layout is kept in "gridbuscasimilaresox.cnf" of the working folder.
//
//     if (auto codigo = frmsimilares::escolhe(banco, codigoDaLinha, pastaTrabalho, this))
//         carregaProduto(*codigo);
class frmsimilares final : public QDialog
{
    Q_OBJECT

public:
    frmsimilares(const Banco &banco, int codigoProduto, const QString &pastaTrabalho, QWidget *pai = nullptr);

    static std::optional<int> escolhe(const Banco &banco, int codigoProduto, const QString &pastaTrabalho,
                                      QWidget *pai = nullptr);

    // The product chosen; nothing when the window was left or the list was empty.
    std::optional<int> escolhido() const;
    QTableView *grade() const { return m_grade; }

private:
    ProdutosSimilares m_similares;
    QTableView *m_grade;
};

} // namespace orvex

#pragma once

#include "sale/linhas_venda.h"

#include <QAbstractTableModel>

namespace orvex {

// The lines of the sale in progress as the sale screen's grid shows them:
// the default columns, the shared number formats, the colour of each kind
// of line and the yellow of goods still to be delivered.
class ModeloLinhas final : public QAbstractTableModel
{
public:
    // "Descrição", and the columns that make the first screenful ("Ítem" to "Total. Liq.").
    static constexpr int colunaDescricao = 3;
    static constexpr int colunasPrincipais = 7;

    explicit ModeloLinhas(QObject *pai = nullptr);

    void mostra(QList<LinhaVenda> linhas);
    const LinhaVenda &linha(int i) const { return m_linhas.at(i); }

    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

private:
    QList<LinhaVenda> m_linhas;
};

} // namespace orvex

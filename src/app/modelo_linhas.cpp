/*
 * A flat table model for the sale grid. `mostra` replaces the whole list of lines inside a model
 * reset. `data` turns each `LinhaVenda` into text, colour or alignment by column index.
 * `headerData` gives each column's title and, under `Qt::UserRole`, the field name the saved
 * layout uses. The order of `colunas`, the case numbers in `data`, the set of right-aligned
 * columns and the header constants (`colunaDescricao` 3, `colunasPrincipais` 7) all rely on the
 * same column positions, so adding or moving a column means changing all of them together.
 */
#include "modelo_linhas.h"

#include "data/funcoes.h"

#include <QBrush>
#include <QColor>
#include <QPalette>

namespace orvex {

namespace {

struct Coluna {
    const char *titulo;
    const char *campo; // names the column in the saved grid layout
};

// A column's position in this array is its column number in the grid.
const Coluna colunas[] = {
    {"Ítem", "item_nro"},           {"Qtde", "qtde"},          {"Referência", "ref"},         {"Descrição", "descricao"},
    {"UN", "un"},                   {"Líquido R$", "liquidou"}, {"Total. Liq.", "showliquido"}, {"Desconto %", "descontop"},
    {"Preço", "preco"},             {"Desconto R$", "desconto"}, {"Total Bruto", "bruto"},     {"Similar", "numero"},
    {"Estoque", "estoque"},         {"Marca / Fábrica", "marca"}, {"Prateleira", "prateleira"}, {"Box", "box"},
    {"Tipo de ítem", "desc_tipo"},  {"Ult.Compra", "data_ultima_compra"}, {"Ult.Venda", "data_ultima_venda"},
    {"Data da Entrega", "data_entrega"}, {"Hora da Entrega", "hora_entrega"}, {"Valor", "valor"},
};

// A date that is not valid gives an empty cell instead of text.
QString dia(const QDate &d)
{
    return d.isValid() ? d.toString(formatoData) : QString();
}

} // namespace

ModeloLinhas::ModeloLinhas(QObject *pai)
    : QAbstractTableModel(pai)
{
}

void ModeloLinhas::mostra(QList<LinhaVenda> linhas)
{
    // The reset brackets the swap, so attached views drop their old rows and read the new list
    // again.
    beginResetModel();
    m_linhas = std::move(linhas);
    endResetModel();
}

int ModeloLinhas::rowCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : int(m_linhas.size());
}

int ModeloLinhas::columnCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : int(std::size(colunas));
}

QVariant ModeloLinhas::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid())
        return {};
    const LinhaVenda &l = m_linhas.at(indice.row());
    // Each of these kinds of line gets its own text colour; other kinds keep the view's default.
    if (papel == Qt::ForegroundRole) {
        switch (l.tipo) {
        case TipoLinha::TituloReceber:
            return QBrush(QColor(0, 0, 128));
        case TipoLinha::Devolucao:
            return QBrush(Qt::red);
        case TipoLinha::Despesa:
            return QBrush(QColor(128, 0, 0));
        case TipoLinha::Servico:
            return QBrush(QColor(0, 128, 0));
        case TipoLinha::TituloPagar:
            return QBrush(Qt::yellow);
        default:
            return {};
        }
    }
    if (papel == Qt::BackgroundRole)
        return l.produtoNaoEntregue ? QVariant(QBrush(Qt::yellow)) : QVariant();
    if (papel == Qt::TextAlignmentRole) {
        const int c = indice.column();
        // Numbers are right-aligned: Qtde (1), Líquido R$ to Total Bruto (5 to 10), Estoque (12)
        // and Valor (21).
        const bool numero = c == 1 || (c >= 5 && c <= 10) || c == 12 || c == 21;
        return int((numero ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (papel != Qt::DisplayRole)
        return {};
    switch (indice.column()) {
    case 0:
        // The item number comes from the row's position, not from a stored field, so after a reset
        // each line is numbered by where it now stands.
        return zeros_esquerda(indice.row() + 1, 3);
    case 1:
        return formata_qtde(l.qtde).trimmed();
    case 2:
        return l.ref;
    case 3:
        return l.descricaoAlternativa.isEmpty() ? l.descricao : l.descricaoAlternativa;
    case 4:
        return l.un;
    case 5:
        return formata_qtde(l.liquidou).trimmed();
    case 6:
        // A return line is wrapped as "(-X)", and any other line as two spaces, X and one space.
        // Both forms add two characters before X and one after, so right-aligned totals stay lined
        // up.
        return l.devolucao ? QStringLiteral("(-") + formata_valor(l.liquido).trimmed() + u')'
                           : QStringLiteral("  ") + formata_valor(l.liquido).trimmed() + u' ';
    case 7:
        return formata_valor(l.descontop).trimmed();
    case 8:
        // The price uses the quantity format, as do Líquido R$, Estoque and Valor.
        return formata_qtde(l.preco).trimmed();
    case 9:
        return formata_valor(l.desconto).trimmed();
    case 10:
        return formata_valor(l.bruto).trimmed();
    case 11:
        return l.numero;
    case 12:
        return formata_qtde(l.estoque).trimmed();
    case 13:
        return l.marca;
    case 14:
        return l.prateleira;
    case 15:
        return l.box;
    case 16:
        return desc_tipo(l.tipo);
    case 17:
        return dia(l.dataUltimaCompra);
    case 18:
        return dia(l.dataUltimaVenda);
    case 19:
        return dia(l.dataEntrega);
    case 20:
        return l.horaEntrega.isValid() ? l.horaEntrega.toString(QStringLiteral("HH:mm")) : QString();
    case 21:
        return formata_qtde(l.valor).trimmed();
    default:
        return {};
    }
}

QVariant ModeloLinhas::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    // Only horizontal headers inside the column range answer; any other section gives an empty
    // value.
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= columnCount())
        return {};
    if (papel == Qt::DisplayRole)
        return QString::fromUtf8(colunas[secao].titulo);
    // The field name lets a saved layout find its columns without depending on the shown titles.
    if (papel == Qt::UserRole)
        return QString::fromLatin1(colunas[secao].campo);
    return {};
}

} // namespace orvex

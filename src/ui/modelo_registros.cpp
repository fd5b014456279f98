/*
 * Backs the read-only pick-list grids. ModeloRegistros shows QSqlRecord rows through ColunaGrade
 * columns, ModeloColorido asks a rule for each row's colours, and ListaPaginada fills the same
 * rows a page at a time. The paged list reads nothing itself: it calls the subclass's chave,
 * depois and antes, and keeps flags for whether rows remain before the first and after the last
 * held. Whole replacements reset the model, while pages added at either end go through row
 * insertions, so views see only the added rows.
 */
#include "modelo_registros.h"

#include "data/dialeto.h"
#include "data/funcoes.h"

#include <QFont>

#include <algorithm>

namespace orvex {

QString chaveDeBusca(const QString &texto)
{
    return semAcentos(texto).toUpper();
}

ModeloRegistros::ModeloRegistros(QList<ColunaGrade> colunas, QObject *pai)
    : QAbstractTableModel(pai)
    , m_colunas(std::move(colunas))
{
}

int ModeloRegistros::rowCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : int(m_linhas.size());
}

int ModeloRegistros::columnCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : int(m_colunas.size());
}

QVariant ModeloRegistros::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= m_linhas.size())
        return {};
    const ColunaGrade &coluna = m_colunas.at(indice.column());
    if (papel == Qt::TextAlignmentRole) {
        // Text and dates align left, numbers right; the Inteiro format falls through to plain text
        // below.
        const bool esquerda = coluna.formato == ColunaGrade::Formato::Texto || coluna.formato == ColunaGrade::Formato::Data;
        return QVariant::fromValue(esquerda ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
    }
    if (papel != Qt::DisplayRole)
        return {};
    const QVariant valor = m_linhas.at(indice.row()).value(coluna.campo);
    // A null value shows as empty rather than as a formatted zero or an invalid date.
    if (valor.isNull())
        return QString();
    if (coluna.formato == ColunaGrade::Formato::Valor)
        return formata_valor(valor.toDouble()).trimmed();
    if (coluna.formato == ColunaGrade::Formato::Qtde)
        return formata_qtde(valor.toDouble()).trimmed();
    if (coluna.formato == ColunaGrade::Formato::Data)
        return valor.toDate().toString(formatoData);
    return valor.toString();
}

QVariant ModeloRegistros::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= m_colunas.size())
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    if (papel == Qt::DisplayRole)
        return m_colunas.at(secao).titulo;
    if (papel == Qt::UserRole)
        return m_colunas.at(secao).campo;
    return {};
}

int ModeloRegistros::linhaQueComeca(const QString &campo, const QString &prefixo) const
{
    const QString chave = chaveDeBusca(prefixo);
    // A linear scan in row order. An empty prefixo matches the first row, and a field the records
    // lack reads as empty text.
    for (int i = 0; i < m_linhas.size(); ++i)
        if (chaveDeBusca(m_linhas.at(i).value(campo).toString()).startsWith(chave))
            return i;
    return -1;
}

int ModeloRegistros::linhaDoCodigo(qlonglong codigo) const
{
    for (int i = 0; i < m_linhas.size(); ++i) {
        const QVariant valor = m_linhas.at(i).value(QStringLiteral("codigo"));
        // Rows with a null or missing codigo are skipped, so they never match 0.
        if (!valor.isNull() && valor.toLongLong() == codigo)
            return i;
    }
    return -1;
}

void ModeloRegistros::defineLinhas(QList<QSqlRecord> linhas)
{
    beginResetModel();
    m_linhas = std::move(linhas);
    endResetModel();
}

void ModeloRegistros::acrescentaLinhas(QList<QSqlRecord> linhas)
{
    if (linhas.isEmpty())
        return;
    // Appending 5 rows after 10 announces rows 10..14.
    beginInsertRows({}, int(m_linhas.size()), int(m_linhas.size() + linhas.size() - 1));
    m_linhas.append(std::move(linhas));
    endInsertRows();
}

void ModeloRegistros::antepoeLinhas(QList<QSqlRecord> linhas)
{
    if (linhas.isEmpty())
        return;
    beginInsertRows({}, 0, int(linhas.size() - 1));
    // The new rows go first and the held rows follow, announced as rows 0..n-1.
    linhas.append(std::move(m_linhas));
    m_linhas = std::move(linhas);
    endInsertRows();
}

ModeloColorido::ModeloColorido(QList<ColunaGrade> colunas, Regra regra, QObject *pai)
    : ModeloRegistros(std::move(colunas), pai)
    , m_regra(std::move(regra))
{
}

QVariant ModeloColorido::data(const QModelIndex &indice, int papel) const
{
    // Only the three style roles ask the rule; every other role is answered by the plain model.
    if (papel != Qt::ForegroundRole && papel != Qt::BackgroundRole && papel != Qt::FontRole)
        return ModeloRegistros::data(indice, papel);
    if (!indice.isValid() || indice.row() >= linhas().size() || !m_regra)
        return {};
    // The rule is called anew for each cell and role asked, with nothing cached.
    const auto cores = m_regra(linhas().at(indice.row()));
    if (!cores)
        return {};
    if (papel == Qt::FontRole) {
        if (!cores->negrito)
            return {};
        QFont negrito;
        negrito.setBold(true);
        return negrito;
    }
    const QColor cor = papel == Qt::ForegroundRole ? cores->texto : cores->fundo;
    // An invalid colour leaves that role to the view's default.
    return cor.isValid() ? QVariant(cor) : QVariant();
}

ListaPaginada::ListaPaginada(QList<ColunaGrade> colunas, int pagina, QObject *pai)
    : ModeloRegistros(std::move(colunas), pai)
    , m_pagina(std::max(pagina, 4))
{
}

int ListaPaginada::janela(const std::optional<Chave> &desde)
{
    QList<QSqlRecord> anteriores;
    QList<QSqlRecord> seguintes;
    if (desde) {
        const int quantos = m_pagina / 4;
        anteriores = antes(*desde, quantos);
        // Fewer rows than asked means the list starts within them.
        m_inicio = anteriores.size() < quantos;
        // depois returns rows after its key, so lowering the code by one lets the row of desde
        // itself come first. For desde {SILVA, 57} it reads from the key {SILVA, 56}.
        seguintes = depois(Chave{desde->valor, desde->codigo - 1}, m_pagina);
    } else {
        m_inicio = true;
        seguintes = depois(std::nullopt, m_pagina);
    }
    m_fim = seguintes.size() < m_pagina;
    // With 40 per page, up to 10 rows come before desde, so its row is the count of those actually
    // read, or -1 when nothing from desde on exists.
    const int linha = seguintes.isEmpty() ? -1 : int(anteriores.size());
    anteriores << seguintes;
    defineLinhas(std::move(anteriores));
    return linha;
}

bool ListaPaginada::canFetchMore(const QModelIndex &pai) const
{
    // An empty list fetches nothing here; janela has to fill it first.
    return !pai.isValid() && !m_fim && rowCount() > 0;
}

void ListaPaginada::fetchMore(const QModelIndex &pai)
{
    if (!canFetchMore(pai))
        return;
    QList<QSqlRecord> mais = depois(chave(registro(rowCount() - 1)), m_pagina);
    m_fim = mais.size() < m_pagina;
    acrescentaLinhas(std::move(mais));
}

int ListaPaginada::carregaAnteriores()
{
    if (m_inicio || rowCount() == 0)
        return 0;
    QList<QSqlRecord> mais = antes(chave(registro(0)), m_pagina);
    // As in fetchMore, a short page marks the edge, here the start of the list.
    m_inicio = mais.size() < m_pagina;
    const int quantas = int(mais.size());
    antepoeLinhas(std::move(mais));
    return quantas;
}

} // namespace orvex

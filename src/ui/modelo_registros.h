#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>

namespace orvex {

// One column of a pick-list grid: the field it shows, its heading and how
// the value is written.
struct ColunaGrade {
    enum class Formato { Texto, Inteiro, Valor, Qtde, Data }; // Valor: two decimals; Qtde: three; Data: dd/mm/yyyy
    QString campo;
    QString titulo;
    Formato formato = Formato::Texto;
    int largura = 100; // initial width in pixels
};

// Text as the pick lists compare it: upper case, accents removed, so that
// "JOAO" typed on the grid finds "João".
QString chaveDeBusca(const QString &texto);

// Rows read from the database, shown read-only in a grid. The heading of each
// column carries its field name in Qt::UserRole, which names the column in
// saved grid layouts.
class ModeloRegistros : public QAbstractTableModel
{
public:
    explicit ModeloRegistros(QList<ColunaGrade> colunas, QObject *pai = nullptr);

    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

    const QSqlRecord &registro(int linha) const { return m_linhas.at(linha); }
    const QList<ColunaGrade> &colunas() const { return m_colunas; }

    // The first row, in the order shown, whose `campo` begins with `prefixo`
    // (case and accents ignored); -1 when none does.
    int linhaQueComeca(const QString &campo, const QString &prefixo) const;
    int linhaDoCodigo(qlonglong codigo) const; // -1 when absent

protected:
    const QList<QSqlRecord> &linhas() const { return m_linhas; }
    void defineLinhas(QList<QSqlRecord> linhas);
    // For lists read a page at a time: more rows after the last or before the first.
    void acrescentaLinhas(QList<QSqlRecord> linhas);
    void antepoeLinhas(QList<QSqlRecord> linhas);

private:
    QList<ColunaGrade> m_colunas;
    QList<QSqlRecord> m_linhas;
};

// A list too long to hold whole, read a page at a time in the order of a
// key: the rows from some point with a few before it, more after the last
// row when the grid scrolls down (fetchMore) and before the first one when it
// reaches the top (carregaAnteriores). The key of a row is the value it is
// sorted by and its code, which breaks ties.
class ListaPaginada : public ModeloRegistros
{
public:
    bool canFetchMore(const QModelIndex &pai) const override;
    void fetchMore(const QModelIndex &pai) override;
    bool haAnteriores() const { return !m_inicio; }
    // Reads the page before the first row held; the number of rows added at the top.
    int carregaAnteriores();

protected:
    struct Chave {
        QVariant valor; // the sort field; null in the lists where such rows come first
        qlonglong codigo = 0;
    };

    ListaPaginada(QList<ColunaGrade> colunas, int pagina, QObject *pai);

    virtual Chave chave(const QSqlRecord &r) const = 0;
    // Up to `limite` rows after the key (from the first row when none), in order.
    virtual QList<QSqlRecord> depois(const std::optional<Chave> &apos, int limite) const = 0;
    // Up to `limite` rows just before the key, in order.
    virtual QList<QSqlRecord> antes(const Chave &ate, int limite) const = 0;

    // Holds the rows from `desde` (from the start when none) with a few before
    // it, and returns the row of `desde` (-1 for an empty list).
    int janela(const std::optional<Chave> &desde);
    int pagina() const { return m_pagina; }

private:
    int m_pagina;
    bool m_inicio = true; // no rows before the first one held
    bool m_fim = true;    // no rows after the last one held
};

// How one row of a grid is drawn when it stands out.
struct CoresLinha {
    QColor texto, fundo;
    bool negrito = false;
};

// A list whose rows are coloured by what they hold (a cancelled sale, a
// returned line); the selected row keeps the selection's colours.
class ModeloColorido final : public ModeloRegistros
{
public:
    using Regra = std::function<std::optional<CoresLinha>(const QSqlRecord &)>;
    ModeloColorido(QList<ColunaGrade> colunas, Regra regra, QObject *pai = nullptr);

    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    void mostra(QList<QSqlRecord> linhas) { defineLinhas(std::move(linhas)); }

private:
    Regra m_regra;
};

} // namespace orvex

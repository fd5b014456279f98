#pragma once

#include <QObject>
#include <QString>

class QTableView;

namespace orvex {

// A grid's column order and widths kept in a text file of the working folder
// ("gridbuscaservf.cnf", "gridox.cnf"): read when the grid is set up, written
// each time the grid's window closes. The file has one line per column in the
// order shown, the column's name and its width in pixels separated by a tab.
// A column is named by its heading's Qt::UserRole data (the field name), or
// by its heading text when the model gives none. Lines that name no column
// of the grid, or that cannot be read, are passed over, so an old or damaged
// file never spoils the grid.
class LayoutGrade final : public QObject
{
public:
    // Loads the file now when it exists; the grid's model must already be set.
    LayoutGrade(QTableView *grade, const QString &arquivo);

    bool carrega();
    bool grava() const;
    // The columns came from the file: the grid is as the operator left it.
    bool carregado() const { return m_carregado; }
    QString arquivo() const { return m_arquivo; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QString nomeDaColuna(int secao) const;

    QTableView *m_grade;
    QString m_arquivo;
    bool m_carregado = false;
};

} // namespace orvex

#pragma once

#include "data/banco.h"
#include "ui/modelo_registros.h"

#include <gtest/gtest.h>

#include <QTableView>

namespace orvex::teste {

// The `codigo` of every row of a list, in the order shown.
inline QList<int> codigos(const ModeloRegistros &lista)
{
    QList<int> c;
    for (int i = 0; i < lista.rowCount(); ++i)
        c << lista.registro(i).value(QStringLiteral("codigo")).toInt();
    return c;
}

// The `codigo` of a row of a list; 0 for no row (-1).
inline int codigoNaLinha(const ModeloRegistros &lista, int linha)
{
    return linha < 0 ? 0 : lista.registro(linha).value(QStringLiteral("codigo")).toInt();
}

// A text typed on a list just opened: whether the list narrows to the rows
// holding the words, the codes it shows and the code stood on (0 for none).
struct CasoProcura {
    const char *texto;
    bool filtrado;
    QList<int> linhas;
    int atual;
};

template <class Lista>
void confereProcura(const Banco &banco, const CasoProcura &caso)
{
    Lista lista(banco);
    ASSERT_TRUE(lista.abre()) << caso.texto;
    const int linha = lista.procura(QString::fromUtf8(caso.texto));
    EXPECT_EQ(lista.filtrado(), caso.filtrado) << caso.texto;
    EXPECT_EQ(codigos(lista), caso.linhas) << caso.texto;
    EXPECT_EQ(codigoNaLinha(lista, linha), caso.atual) << caso.texto;
}

// The first column of every row of a grid, and of its current row (0 for none).
inline QList<int> codigosNaGrade(const QTableView *grade)
{
    QList<int> c;
    const QAbstractItemModel *m = grade->model();
    for (int i = 0; i < m->rowCount(); ++i)
        c << m->index(i, 0).data().toInt();
    return c;
}

inline int codigoAtual(const QTableView *grade)
{
    return grade->currentIndex().siblingAtColumn(0).data().toInt();
}

} // namespace orvex::teste

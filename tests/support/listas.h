#pragma once

#include "ui/modelo_registros.h"

namespace orvex::teste {

// The `codigo` of every row of a list, in the order shown.
inline QList<int> codigos(const ModeloRegistros &lista)
{
    QList<int> c;
    for (int i = 0; i < lista.rowCount(); ++i)
        c << lista.registro(i).value(QStringLiteral("codigo")).toInt();
    return c;
}

} // namespace orvex::teste

#pragma once

#include <QColor>
#include <QString>

namespace orvex {

// The title colours of the sale screen, from "cores.xml" of the working folder.
struct CoresTela {
    QColor letraTitulo; // cor_titulo_letra
    QColor fundoTitulo; // cor_titulo_fundo
};

// Reads the first "cor_titulo_letra" and "cor_titulo_fundo" elements; a
// missing file or an unreadable colour leaves that colour invalid.
CoresTela le_cores(const QString &arquivo);

// A colour as written in the file: a name ("red", "clRed", "#ff0000") or a
// number in the blue-green-red order of the original colour notation
// (255 is red, "$00FF0000" is blue).
QColor cor_do_texto(const QString &texto);

} // namespace orvex

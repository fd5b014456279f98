#pragma once

#include <QByteArray>
#include <QString>

namespace orvex {

// Text for the receipt printers in the Windows ANSI code page (CP1252), the
// page they are set to. Characters the page lacks become "?". The C1 range
// U+0080–U+009F is passed through as its own byte: those characters never
// come from text, only from decoded printer codes, whose bytes must arrive
// unchanged. Our own table, since Qt offers CP1252 only on builds with ICU.
QByteArray para_cp1252(const QString &texto);

// The other way: bytes in CP1252 as text; the five bytes the page leaves
// undefined become the C1 characters of the same value.
QString de_cp1252(const QByteArray &bytes);

// A text file's bytes as text: a byte-order mark decides the encoding; without
// one, valid UTF-8 is UTF-8 and anything else is taken as CP1252 (files
// written by Windows programs).
QString texto_de_arquivo(const QByteArray &bytes);

} // namespace orvex

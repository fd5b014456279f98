#pragma once

#include <QString>

class QAbstractItemModel;

namespace orvex {

// A grid's rows as the spreadsheet reads them: a line of the column captions,
// each followed by ";", then one line per row with each column's text as
// shown, between single quotes and followed by ";". The file is `nome` with
// ".csv" appended (a name typed with ".csv" ends in ".csv.csv"). The file
// written; empty when it could not be.
QString exporta_csv(const QAbstractItemModel &modelo, const QString &nome);

} // namespace orvex

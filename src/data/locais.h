#pragma once

#include <QString>
#include <QStringList>

namespace orvex {

// File and folder names of a terminal and of a shop, in one place.
namespace locais {

// The private database in the terminal's working folder.
inline const QString bancoTerminal = QStringLiteral("dblocal.db");
// The shared database file inside the data folder (local mode).
inline const QString bancoLoja = QStringLiteral("banco.db");
inline const QString pastaTemp = QStringLiteral("temp");
inline const QString pastaComprovantesTef = QStringLiteral("comprovantes_tef");
inline const QString pastaLog = QStringLiteral("qesto_log");

// Data folder used when nothing else names one; ORVEX_PASTA_DADOS overrides it.
QString pastaDadosPadrao();

// Makes the working folder and the terminal's database, which hold the shop's
// password and token, private to their owner. Returns those that were not.
QStringList tornaPrivados(const QString &pastaTrabalho);

} // namespace locais
} // namespace orvex

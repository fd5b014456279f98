#pragma once

#include <QDate>
#include <QString>

namespace orvex::admin {

// Builds, signs and validates the NFC-e of a stored sale with the settings of
// the terminal in `pasta` (nothing is transmitted) and writes its XML to
// `saida`. The sale keeps the number it is given, as at the counter.
bool geraNfce(const QString &pasta, qlonglong venda, const QString &saida, QString *relato, QString *erro);

// Builds and transmits the NFC-e of a stored sale with the settings of the
// terminal in `pasta`, as the counter does after a sale: authorised,
// rejected, or issued offline when the authoriser cannot be reached and the
// shop allows it. *relato says how it ended.
bool transmiteNfce(const QString &pasta, qlonglong venda, QString *relato, QString *erro);

// The terminal's pending NFC-e of the last days settled: offline ones sent,
// unanswered ones asked for by their keys, skipped numbers voided. False when
// any of them failed (*relato lists which).
bool processaPendencias(const QString &pasta, QString *relato, QString *erro);

// The accountant's monthly archive without the window: the ZIP of the
// authorised documents that stand between `de` and `ate` and "formas.txt"
// written into `saida`, and both mailed to `email` through the shop's
// account when it is given. *relato says how many documents it holds.
bool arquivoContabilidade(const QString &pasta, const QDate &de, const QDate &ate, const QString &saida, const QString &email,
                          QString *relato, QString *erro);

} // namespace orvex::admin

#pragma once

#include <QString>

namespace orvex::admin {

// The demo operator, printed by the run command.
inline const QString usuarioDemo = QStringLiteral("CAIXA");
inline const QString senhaDemo = QStringLiteral("1234");

// A realistic demo shop on SQLite: the shop's data in pasta/dados and one
// terminal in pasta/terminal. Refuses a folder that already holds one.
bool criaDemo(const QString &pasta, QString *erro);

} // namespace orvex::admin

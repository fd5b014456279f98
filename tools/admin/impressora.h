#pragma once

#include <QString>

namespace orvex::admin {

// Prints a test page, framed with the shop's header, on the terminal's
// receipt printer with its model: what an installer runs after pointing
// `OX_Nome_Impressora_80mm` at a printer. *erro says why nothing was printed.
bool imprimePaginaTeste(const QString &pastaTerminal, QString *erro);

} // namespace orvex::admin

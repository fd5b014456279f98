#pragma once

#include <QString>

namespace orvex {

class Banco;

// A control code as stored in `iescpos`: decimal byte values joined by "#".
// Each number becomes one character; anything but digits and "#" is skipped
// without ending the number (so "27,109" is the single value 27109) and an
// empty number is no character. Values above 0xFFFF become U+FFFD.
QString decodifica_codigo(const QString &codigo);

// A receipt-printer model (a row of `iescpos`) with its codes decoded. An
// invalid model (none configured, or no such row) has no codes, no feed and
// both widths 40, so documents still print, plainly.
struct ModeloImpressora {
    bool valido = false;
    QString inicializar;
    QString ativa_negrito, desativa_negrito;
    QString ativa_comprimido, desativa_comprimido;
    QString ativa_expandido, desativa_expandido;
    QString guilhotina; // paper cut
    QString gaveta;     // cash-drawer kick
    QString barras;     // bar-code prefix
    QString beep;
    int avanco = 0; // blank lines fed before the cut
    int largura = 40;
    int largura_comprimido = 40;

    // The printer's bar code for a document number: `barras`, its first 12
    // characters and a NUL that ends the data.
    QString comando_barras(const QString &codigo) const;
};

// The model `codigo` of the terminal's private database; invalid when the
// number is not above 0 or no row has it.
ModeloImpressora le_modelo(const Banco &local, int codigo);

} // namespace orvex

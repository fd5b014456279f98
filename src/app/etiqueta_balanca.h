#pragma once

#include <QString>

#include <optional>

namespace orvex {

// What a weighed label printed by the scale says.
struct EtiquetaBalanca {
    int codigoBalanca = 0; // the product's code inside the label
    double total = 0;      // the label's total price
};

// Reads a 13-digit label with the reading mask: the run of "C" is the scale
// code, the run of "T" the total in cents; other characters are ignored.
// A mask shorter than 13 characters is refused ("Codificação inválida!").
std::optional<EtiquetaBalanca> le_etiqueta(const QString &mascara, const QString &codigo, QString *erro = nullptr);

} // namespace orvex

#pragma once

#include <QByteArray>
#include <QString>

namespace orvex {

class ConfigTerminal;
class ImpressaoGrafica;
class Terminal;

// The DANFCe variant of the terminal (`NFCE_Modelo_de_DANFCE`).
enum class ModeloDanfce {
    Bobina80mm = 0, // drawn on the 80 mm roll, as long as its content (the default)
    A4 = 1,         // drawn on A4 pages
    EscPos = 2,     // the receipt printer's own bytes, sent raw
};

// The terminal's variant; any number but 1 and 2 is the 80 mm roll.
ModeloDanfce modelo_danfce(const ConfigTerminal &path);

// The caption at the foot of every variant: "Tarvio Velt OX - v." and the
// program's four-part version.
QString legenda_danfce();

// Prints the NFC-e of `xml` (a signed NFe or an authorised nfeProc) in the
// terminal's variant, with the terminal's `path` row and the shop's
// `confignf` read again:
// - the 80 mm roll and A4 on screen when `nfce_preview`, else on the page
//   printer `NFCE_Nome_impressora_padrao`, through `grafica`;
// - the printer's bytes written to "qesto.txt" of the working folder, then
//   that file sent raw to `NFCE_Nome_impressora_padrao`.
// False when nothing was printed; the operator has been told why.
bool ImprimirDANFCe(Terminal &terminal, ImpressaoGrafica &grafica, const QByteArray &xml);

// The DANFCe of `xml` written as a PDF file in the terminal's drawn variant
// (the roll for the receipt printer's own), as the e-mail sends it.
bool GravarDANFCePdf(Terminal &terminal, const QByteArray &xml, const QString &arquivo, QString *erro);

} // namespace orvex

#pragma once

#include <QByteArray>
#include <QString>

namespace orvex {

struct ModeloImpressora;

// The tagged POS report decoded into ESC/POS bytes for the receipt printer.
// Tags (any letter case):
//   "</zera>"         reset: ESC @, then the model's `inicializar` when it has one
//   "</ce>" "</ae>" "</ad>"  centre, left, right alignment (ESC a)
//   "</lf>"           line feed
//   "</corte_total>"  the model's feed lines and its cut code; without a cut
//                     code the standard full cut that feeds to the cutter (GS V 65 0)
//   "<qrcode_largura>n</qrcode_largura>"  module size (1–16) of the QR codes that follow
//   "<qrcode>data</qrcode>"  a QR code drawn by the printer itself (GS ( k, model 2,
//                     error correction M); the data in UTF-8, as phones read it
// Anything else, unknown tags included, is text in CP1252.
QByteArray relatorio_escpos(const QString &texto, const ModeloImpressora &modelo);

} // namespace orvex

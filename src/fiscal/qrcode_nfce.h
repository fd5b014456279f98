#pragma once

#include <QDateTime>
#include <QString>

namespace orvex {

// The text of the NFC-e QR code, version 2: the state's QR-consult address
// (service NfeConsultaQR of the web-service table), "?p=" and the parameters
// separated by '|', closed by the upper-case hex SHA-1 of the parameters
// followed directly by the CSC. The CSC itself never appears in the result.
// idCsc is written without leading zeros ("000001" → "1").
// Both give an empty text when a parameter is out of shape.

// Normal emission (key position 35 not 9): chave|2|tpAmb|idCSC|hash.
QString qrcode_nfce_online(const QString &urlQr, const QString &chave, int tpAmb, const QString &idCsc,
                           const QString &csc);

// Offline contingency (key position 35 = 9): chave|2|tpAmb|dia|vNF|digVal|idCSC|hash,
// with the day of the month of dhEmi in two digits, vNF with two decimals and a
// point, and the 28 characters of the signed document's DigestValue in lower-case hex.
QString qrcode_nfce_offline(const QString &urlQr, const QString &chave, int tpAmb, const QDateTime &dhEmi, double vNF,
                            const QString &digestValueBase64, const QString &idCsc, const QString &csc);

} // namespace orvex

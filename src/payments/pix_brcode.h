#pragma once

#include <QByteArray>
#include <QString>

namespace orvex {

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no reflection) of
// the bytes, as the BR Code carries it.
quint16 crc16_brcode(const QByteArray &bytes);

// The receiver as a QR code shows it.
struct RecebedorBrCode {
    QString nome;   // cut to 25 characters
    QString cidade; // cut to 15 characters
    QString cep;    // digits only; written when it has 8
};

// The BR Code of a dynamic charge: the payer's app fetches the charge from
// `location` (with or without its scheme), single use, no amount of its own
// (the charge holds it). Names and cities lose their accents.
QString brcode_dinamico(const QString &location, const RecebedorBrCode &recebedor);

// Whether the text ends in a CRC object ("6304" + 4 hex digits) that matches.
bool brcode_crc_confere(const QString &brcode);

} // namespace orvex

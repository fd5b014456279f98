#pragma once

#include <QList>
#include <QString>

namespace orvex {

// The modules of a QR symbol, row by row, without its quiet zone.
struct MatrizQr {
    int lado = 0;          // modules per side
    QList<bool> modulos;   // lado × lado, true for a dark module

    bool vazia() const { return lado == 0; }
    bool escuro(int linha, int coluna) const { return modulos.at(linha * lado + coluna); }
};

// The QR symbol of the text as UTF-8 bytes, error correction level M (the
// level the consumer receipt asks for), in the smallest version that holds
// it. Empty when the text is empty or too long for any version.
MatrizQr qr_matriz(const QString &texto);

} // namespace orvex

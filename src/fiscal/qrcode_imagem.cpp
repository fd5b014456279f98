#include "qrcode_imagem.h"

#include <qrencode.h>

#include <memory>

namespace orvex {

MatrizQr qr_matriz(const QString &texto)
{
    const QByteArray dados = texto.toUtf8();
    if (dados.isEmpty())
        return {};
    // 8-bit mode keeps the bytes as they are: phones read the URL back exactly.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> codigo(
        QRcode_encodeData(int(dados.size()), reinterpret_cast<const unsigned char *>(dados.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!codigo)
        return {};
    MatrizQr m;
    m.lado = codigo->width;
    m.modulos.reserve(m.lado * m.lado);
    // Each byte of libqrencode's map describes one module; its lowest bit is the colour.
    for (int i = 0; i < m.lado * m.lado; ++i)
        m.modulos.append(codigo->data[i] & 1);
    return m;
}

} // namespace orvex

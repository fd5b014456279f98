/*
 * Converts between text and CP1252 bytes, using a local table for bytes 0x80 to 0x9F. It also
 * decodes text files by byte-order mark, then as UTF-8, then as CP1252.
 */
#include "cp1252.h"

#include <QStringDecoder>

namespace orvex {

namespace {

// The characters of bytes 0x80–0x9F; 0 where CP1252 leaves the byte undefined.
constexpr char16_t faixa80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

char byte(char16_t c)
{
    // Code points up to 0xFF, the C1 range included, are their own byte. Anything else is searched
    // in the table, and a character not found becomes ?.
    if (c <= 0xFF)
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (faixa80[i] == c)
            return char(0x80 + i);
    return '?';
}

} // namespace

QByteArray para_cp1252(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        // A character outside the basic plane is one "?", not two.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate())
            ++i;
        // For a surrogate pair, the low half was skipped above. The high half is above 0xFF and in
        // no table slot, so it becomes a single ?.
        bytes.append(byte(c.unicode()));
    }
    return bytes;
}

QString de_cp1252(const QByteArray &bytes)
{
    QString texto;
    texto.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        texto.append(QChar(u >= 0x80 && u < 0xA0 && faixa80[u - 0x80] ? faixa80[u - 0x80] : char16_t(u)));
    }
    return texto;
}

QString texto_de_arquivo(const QByteArray &bytes)
{
    if (auto codificacao = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decodificador(*codificacao, QStringDecoder::Flag::Stateless);
        return decodificador.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8.decode(bytes);
    // Any invalid sequence sets the error flag, and then the whole file is reread as CP1252, not
    // only the bad bytes.
    return utf8.hasError() ? de_cp1252(bytes) : texto;
}

} // namespace orvex

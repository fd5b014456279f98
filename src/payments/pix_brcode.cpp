/*
 * Builds the text of a dynamic PIX charge from nested objects of two-digit id, two-digit length
 * and value, ending in a CRC object computed over everything before it; brcode_crc_confere
 * recomputes that CRC to check a received text.
 */
#include "pix_brcode.h"

#include "data/funcoes.h"

namespace orvex {

namespace {

// One data object: two-digit id, two-digit length, the value.
QString objeto(const char *id, const QString &valor)
{
    // The length is the value's character count, zero-padded to two digits: objeto("58", "BR")
    // gives "5802BR".
    return QString::fromLatin1(id) + QStringLiteral("%1").arg(valor.size(), 2, 10, QLatin1Char('0')) + valor;
}

// Printable ASCII only: payers' apps differ on anything else.
QString ascii(const QString &texto, int maximo)
{
    // Decomposition splits an accented letter into its base letter and a combining mark, and the
    // filter below drops the mark: "São" becomes "Sao".
    QString s = texto.normalized(QString::NormalizationForm_D);
    QString r;
    for (QChar c : s)
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f)
            r += c;
    return r.trimmed().left(maximo);
}

QString comCrc(const QString &semCrc)
{
    // The CRC covers its own id and length, "6304", and is written as four uppercase, zero-padded
    // hex digits: 0x0A1B gives "0A1B".
    const QString base = semCrc + QStringLiteral("6304");
    return base + QStringLiteral("%1").arg(crc16_brcode(base.toLatin1()), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

quint16 crc16_brcode(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char b : bytes) {
        crc ^= quint16(quint8(b)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QString brcode_dinamico(const QString &location, const RecebedorBrCode &recebedor)
{
    QString url = location.trimmed();
    if (url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        url = url.mid(8);
    QString nome = ascii(recebedor.nome, 25);
    QString cidade = ascii(recebedor.cidade, 15);
    if (nome.isEmpty())
        nome = QStringLiteral("N");
    if (cidade.isEmpty())
        cidade = QStringLiteral("C");
    QString s = objeto("00", QStringLiteral("01")) + objeto("01", QStringLiteral("12")) +
                objeto("26", objeto("00", QStringLiteral("br.gov.bcb.pix")) + objeto("25", url)) +
                objeto("52", QStringLiteral("0000")) + objeto("53", QStringLiteral("986")) +
                objeto("58", QStringLiteral("BR")) + objeto("59", nome) + objeto("60", cidade);
    const QString cep = so_digitos(recebedor.cep);
    if (cep.size() == 8)
        s += objeto("61", cep);
    s += objeto("62", objeto("05", QStringLiteral("***")));
    return comCrc(s);
}

bool brcode_crc_confere(const QString &brcode)
{
    if (brcode.size() < 8 || brcode.mid(brcode.size() - 8, 4) != QStringLiteral("6304"))
        return false;
    const QString esperado = QStringLiteral("%1")
                                 .arg(crc16_brcode(brcode.left(brcode.size() - 4).toUtf8()), 4, 16, QLatin1Char('0'));
    // The last four characters are compared without regard to case, because the digits recomputed
    // here are lowercase while comCrc writes them in uppercase.
    return brcode.right(4).compare(esperado, Qt::CaseInsensitive) == 0;
}

} // namespace orvex

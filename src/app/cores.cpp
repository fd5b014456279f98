/*
 * Reads the sale screen's two title colours out of a text file with regular expressions instead of
 * an XML parser, and turns each element's text into a QColor through cor_do_texto.
 */
#include "cores.h"

#include "data/funcoes.h"

#include <QRegularExpression>

namespace orvex {

QColor cor_do_texto(const QString &texto)
{
    QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    bool numero = false;
    qlonglong valor = 0;
    // '$' and '0x' mark hexadecimal and plain digits are decimal; a number outside 0..0xFFFFFF
    // gives an invalid colour.
    if (t.startsWith(u'$'))
        valor = t.mid(1).toLongLong(&numero, 16);
    else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        valor = t.mid(2).toLongLong(&numero, 16);
    else
        valor = t.toLongLong(&numero, 10);
    if (numero) {
        if (valor < 0 || valor > 0xFFFFFF)
            return {};
        // The lowest byte is red, then green, then blue: 0x0000FF gives red 255, and 0xFF0000
        // gives blue 255.
        return QColor(int(valor & 0xFF), int((valor >> 8) & 0xFF), int((valor >> 16) & 0xFF));
    }
    // A 'cl' prefix is stripped before QColor::fromString, so 'clRed' is read as 'Red'.
    if (t.startsWith(QStringLiteral("cl"), Qt::CaseInsensitive) && t.size() > 2 && !t.startsWith(u'#'))
        t = t.mid(2);
    const QColor cor = QColor::fromString(t);
    return cor.isValid() ? cor : QColor();
}

CoresTela le_cores(const QString &arquivo)
{
    const QString xml = le_arquivo_texto(arquivo);
    auto elemento = [&xml](const QString &nome) {
        // The non-greedy capture takes the first element of that name only.
        const QRegularExpression re(QStringLiteral("<%1>(.*?)</%1>").arg(nome), QRegularExpression::DotMatchesEverythingOption);
        const auto m = re.match(xml);
        return m.hasMatch() ? cor_do_texto(m.captured(1)) : QColor();
    };
    return {elemento(QStringLiteral("cor_titulo_letra")), elemento(QStringLiteral("cor_titulo_fundo"))};
}

} // namespace orvex

#include "qrcode_nfce.h"

#include "data/funcoes.h"

#include <QCryptographicHash>

namespace orvex {

namespace {

// 1 to 6 digits, written without leading zeros; empty when it is not one.
QString idCscSemZeros(const QString &idCsc)
{
    bool ok = false;
    const int numero = idCsc.trimmed().toInt(&ok);
    if (!ok || numero < 1 || numero > 999999 || !so_numeros(idCsc.trimmed()))
        return {};
    return QString::number(numero);
}

// 44 characters (letters allowed where an alphanumeric CNPJ sits), position 35
// telling online from offline emission.
bool chaveValida(const QString &chave, bool offline)
{
    for (QChar c : chave)
        if (!(c >= u'0' && c <= u'9') && !(c >= u'A' && c <= u'Z'))
            return false;
    return chave.size() == 44 && (chave.at(34) == u'9') == offline;
}

// The address, "?p=" (unless the address already ends with it) and the
// parameters closed by the hash of the parameters followed by the CSC.
QString monta(const QString &urlQr, const QString &parametros, const QString &csc)
{
    const QByteArray hash =
        QCryptographicHash::hash((parametros + csc).toUtf8(), QCryptographicHash::Sha1).toHex().toUpper();
    const QString separador = urlQr.endsWith(QLatin1String("?p=")) ? QString() : QStringLiteral("?p=");
    return urlQr + separador + parametros + u'|' + QString::fromLatin1(hash);
}

} // namespace

QString qrcode_nfce_online(const QString &urlQr, const QString &chave, int tpAmb, const QString &idCsc,
                           const QString &csc)
{
    const QString id = idCscSemZeros(idCsc);
    if (urlQr.isEmpty() || !chaveValida(chave, false) || (tpAmb != 1 && tpAmb != 2) || id.isEmpty() || csc.isEmpty())
        return {};
    return monta(urlQr, QStringLiteral("%1|2|%2|%3").arg(chave, QString::number(tpAmb), id), csc);
}

QString qrcode_nfce_offline(const QString &urlQr, const QString &chave, int tpAmb, const QDateTime &dhEmi, double vNF,
                            const QString &digestValueBase64, const QString &idCsc, const QString &csc)
{
    const QString id = idCscSemZeros(idCsc);
    if (urlQr.isEmpty() || !chaveValida(chave, true) || (tpAmb != 1 && tpAmb != 2) || !dhEmi.isValid() || vNF < 0 ||
        digestValueBase64.size() != 28 || id.isEmpty() || csc.isEmpty())
        return {};
    const QString dia = QStringLiteral("%1").arg(dhEmi.date().day(), 2, 10, QChar(u'0'));
    const QString valor = QString::number(arredonda_abnt(vNF, 2), 'f', 2);
    const QString digVal = QString::fromLatin1(digestValueBase64.toLatin1().toHex());
    const QString parametros =
        QStringLiteral("%1|2|%2|%3|%4|%5|%6").arg(chave, QString::number(tpAmb), dia, valor, digVal, id);
    return monta(urlQr, parametros, csc);
}

} // namespace orvex

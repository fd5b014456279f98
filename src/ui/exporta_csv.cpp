/*
 * Builds the whole file in memory from the model's header captions and display texts, then writes
 * it as UTF-8 through QSaveFile, which replaces the target only when commit succeeds, so a failed
 * write leaves any earlier file as it was.
 */
#include "exporta_csv.h"

#include <QAbstractItemModel>
#include <QSaveFile>

namespace orvex {

QString exporta_csv(const QAbstractItemModel &modelo, const QString &nome)
{
    const QString arquivo = nome + QStringLiteral(".csv");
    QString texto;
    for (int c = 0; c < modelo.columnCount(); ++c)
        texto += modelo.headerData(c, Qt::Horizontal).toString() + u';';
    texto += QStringLiteral("\r\n");
    for (int l = 0; l < modelo.rowCount(); ++l) {
        for (int c = 0; c < modelo.columnCount(); ++c)
            texto += u'\'' + modelo.index(l, c).data().toString() + QStringLiteral("';");
        texto += QStringLiteral("\r\n");
    }
    QSaveFile f(arquivo);
    const QByteArray bytes = texto.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return {};
    return arquivo;
}

} // namespace orvex

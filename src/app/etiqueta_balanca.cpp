/*
 * Splits a scale label into product code and total by walking its first 13 positions beside the
 * mask. For example, the mask "CCCCCCTTTTTTX" with the label "2123450012505" gives code 212345 and
 * total 1250/100 = 12.50.
 */
#include "etiqueta_balanca.h"

namespace orvex {

std::optional<EtiquetaBalanca> le_etiqueta(const QString &mascara, const QString &codigo, QString *erro)
{
    if (mascara.size() < 13) {
        if (erro)
            *erro = QStringLiteral("Codificação inválida!");
        return std::nullopt;
    }
    QString produto, total;
    for (int i = 0; i < 13 && i < codigo.size(); ++i) {
        const QChar m = mascara.at(i).toUpper();
        if (m == u'C')
            produto.append(codigo.at(i));
        else if (m == u'T')
            total.append(codigo.at(i));
    }
    return EtiquetaBalanca{produto.toInt(), total.toLongLong() / 100.0};
}

} // namespace orvex

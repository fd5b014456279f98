#include "funcoes.h"

namespace orvex {

bool texto_para_booleano(const QString &texto)
{
    return texto.compare(QStringLiteral("TRUE"), Qt::CaseInsensitive) == 0;
}

bool booleano(const QVariant &valor)
{
    if (valor.isNull())
        return false;
    switch (valor.typeId()) {
    case QMetaType::Bool:
        return valor.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return valor.toLongLong() != 0;
    default:
        return texto_para_booleano(valor.toString());
    }
}

QString so_digitos(const QString &texto)
{
    QString digitos;
    for (QChar c : texto)
        if (c >= u'0' && c <= u'9')
            digitos.append(c);
    return digitos;
}

bool so_numeros(const QString &texto)
{
    return so_digitos(texto).size() == texto.size();
}

QString digito_gtin(const QString &doze)
{
    int soma = 0;
    for (int i = 0; i < doze.size(); ++i)
        soma += doze.at(i).digitValue() * (i % 2 == 0 ? 1 : 3);
    return QString::number((10 - soma % 10) % 10);
}

bool gtin_valido(const QString &texto)
{
    // GTIN-8, -12, -13 and -14: the weights run 3,1,3… from the check digit leftwards.
    const qsizetype n = texto.size();
    if ((n != 8 && n != 12 && n != 13 && n != 14) || !so_numeros(texto))
        return false;
    int soma = 0;
    for (qsizetype i = n - 2, peso = 3; i >= 0; --i, peso = 4 - peso)
        soma += texto.at(i).digitValue() * peso;
    return (10 - soma % 10) % 10 == texto.at(n - 1).digitValue();
}

QString formata_cpf(const QString &d)
{
    return d.left(3) + u'.' + d.mid(3, 3) + u'.' + d.mid(6, 3) + u'-' + d.mid(9, 2);
}

QString formata_cnpj(const QString &d)
{
    return d.left(2) + u'.' + d.mid(2, 3) + u'.' + d.mid(5, 3) + u'/' + d.mid(8, 4) + u'-' + d.mid(12, 2);
}

namespace {

// Modulus-11 digit with weights rising from 2 at the right, restarting after maxPeso.
int digitoModulo11(const QString &base, int maxPeso)
{
    int soma = 0;
    int peso = 2;
    for (qsizetype i = base.size() - 1; i >= 0; --i) {
        soma += base.at(i).digitValue() * peso;
        peso = peso == maxPeso ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

} // namespace

QString digitos_cpf(const QString &nove)
{
    const int d1 = digitoModulo11(nove, 11);
    const int d2 = digitoModulo11(nove + QString::number(d1), 11);
    return QString::number(d1) + QString::number(d2);
}

QString digitos_cnpj(const QString &doze)
{
    const int d1 = digitoModulo11(doze, 9);
    const int d2 = digitoModulo11(doze + QString::number(d1), 9);
    return QString::number(d1) + QString::number(d2);
}

} // namespace orvex

/*
 * Number, text, date, file and document-number helpers. Money and quantities are rounded first,
 * either by arredonda_abnt or by arredondaComum, then numeroBrasileiro renders them with the
 * Brazilian locale and ultimos right-aligns them in a fixed width; texto_para_valor reads such
 * text back. GTIN, CPF and CNPJ check digits share the same weighted-sum and modulus arithmetic.
 * The only shared state is the function-local static locale and the accent tables.
 */
#include "funcoes.h"

#include "relogio.h"

#include <QFile>
#include <QLocale>
#include <QTime>

#include <cmath>

namespace orvex {

double arredonda_abnt(double valor, int casas)
{
    const double escala = std::pow(10.0, casas);
    // Working on the absolute value makes negatives round like positives, the sign being restored
    // at the end.
    const double v = std::fabs(valor) * escala;
    double inteiro = std::floor(v);
    const double resto = v - inteiro;
    constexpr double tolerancia = 0.00001;
    // The tolerance treats a remainder within 0.00001 of one half as exactly half: 0.125 at two
    // places gives 12 with remainder 0.5, and 12 is even, so 0.12; 0.135 gives 13, which is odd,
    // so 0.14.
    if (resto > 0.5 + tolerancia)
        inteiro += 1;
    else if (resto >= 0.5 - tolerancia && std::fmod(inteiro, 2.0) != 0)
        inteiro += 1; // exactly half: to the even digit
    const double r = inteiro / escala;
    // The sign is restored only on a non-zero result, so -0.001 at two places gives 0 and not -0.
    return valor < 0 && r != 0 ? -r : r;
}

namespace {

// The Brazilian "###,###,##0.00" style: thousands points, decimal comma.
QString numeroBrasileiro(double valor, int casas)
{
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // Negative zero compares equal to 0, and assigning 0.0 replaces it.
    if (valor == 0)
        valor = 0.0; // never "-0,00"
    return brasil.toString(valor, 'f', casas);
}

QString ultimos(const QString &texto, int largura)
{
    // Only ten spaces are added, and a text longer than largura loses its leftmost characters.
    return (QString(10, u' ') + texto).right(largura);
}

double arredondaComum(double valor, int casas)
{
    const double escala = std::pow(10.0, casas);
    // std::round sends halves away from zero, unlike arredonda_abnt.
    const double r = std::round(valor * escala) / escala;
    return r == 0 ? 0.0 : r;
}

} // namespace

QString formata_valor(double valor)
{
    return ultimos(numeroBrasileiro(arredonda_abnt(valor, 2), 2), 14);
}

QString formata_qtde(double valor)
{
    return ultimos(numeroBrasileiro(arredondaComum(valor, 3), 3), 14);
}

QString valor_na_tela(double valor, int casas)
{
    return numeroBrasileiro(casas == 2 ? arredonda_abnt(valor, 2) : arredondaComum(valor, casas), casas);
}

QString formata_valor4(double valor)
{
    return ultimos(numeroBrasileiro(arredondaComum(valor, 4), 4), 14);
}

QString formata_valor5(double valor)
{
    return ultimos(numeroBrasileiro(arredonda_abnt(valor, 5), 5), 14);
}

QString formata_valor_curto(double valor)
{
    // Cuts toward zero after the third decimal; the 1e-9 nudge keeps a product stored just below a
    // whole number from losing a unit. For example, 2.5678 is cut to 2.567, which then rounds to
    // 2.57.
    const double cortado = std::trunc(valor * 1000.0 + (valor < 0 ? -1e-9 : 1e-9)) / 1000.0;
    return ultimos(numeroBrasileiro(arredondaComum(cortado, 2), 2), 10);
}

QString valor_sql(double valor)
{
    double arredondado = arredonda_abnt(valor, 5);
    if (arredondado == 0)
        arredondado = 0.0;
    // QString::number always writes a point, whatever the locale.
    return QString::number(arredondado, 'f', 5);
}

double texto_para_valor(const QString &texto, bool *ok)
{
    QString limpo;
    // Points are dropped as thousands separators, so "1.234,56" reads as 1234.56; text with two
    // commas, or a bare "-", fails and gives 0 with *ok false.
    for (QChar c : texto)
        if (c.isDigit() || c == u',' || c == u'-')
            limpo.append(c);
    if (limpo.isEmpty())
        limpo = QStringLiteral("0,00");
    bool convertido = false;
    const double valor = limpo.replace(u',', u'.').toDouble(&convertido);
    if (ok)
        *ok = convertido;
    return convertido ? valor : 0.0;
}

QString reformata_valor(const QString &texto)
{
    return formata_valor(texto_para_valor(texto));
}

QString reformata_qtde(const QString &texto)
{
    return formata_qtde(texto_para_valor(texto));
}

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
        // Any integer type is true when non-zero; other types, Double included, go through their
        // text.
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
    // Also true for an empty text.
    return so_digitos(texto).size() == texto.size();
}

QString zeros_esquerda(qlonglong numero, int largura)
{
    // A number wider than largura loses its leading digits: 12345 in 3 gives "345".
    return (QString(largura, u'0') + QString::number(numero)).right(largura);
}

QString alinha_esquerda(const QString &texto, int largura)
{
    return (texto + QString(largura, u' ')).left(largura);
}

QString alinha_direita(const QString &texto, int largura)
{
    return (QString(largura, u' ') + texto).right(largura);
}

QString centraliza(const QString &texto, int largura)
{
    const QString brancos(largura, u' ');
    const QString tudo = brancos + texto + brancos;
    // When the padding is odd the extra space goes to the left: "ab" in 5 gives "  ab ".
    return tudo.mid((tudo.size() - largura) / 2, largura);
}

QString tira_acentos(const QString &texto)
{
    static const QString com = QStringLiteral("àâêôûãõáéíóúçüÀÂÊÔÛÃÕÁÉÍÓÚÇÜ&");
    static const QString sem = QStringLiteral("aaeouaoaeioucuAAEOUAOAEIOUCUE");
    QString resultado = texto;
    for (QChar &c : resultado) {
        // Each accented character is replaced by the one at the same position in sem, so both
        // tables must keep the same length and order; "&" becomes "E".
        const qsizetype i = com.indexOf(c);
        if (i >= 0)
            c = sem.at(i);
        else if (c == u'%' || c == u'+' || c == u'\'' || c == u'"' || c == QChar(0xB4) || c == u'`')
            c = u' ';
    }
    return resultado;
}

bool hora_valida(const QString &texto)
{
    // Formats are tried in turn on the trimmed text, and the "H" forms accept a one-digit hour.
    for (const QString &formato : {QStringLiteral("HH:mm:ss"), QStringLiteral("HH:mm"), QStringLiteral("H:mm"),
                                   QStringLiteral("H:mm:ss")})
        if (QTime::fromString(texto.trimmed(), formato).isValid())
            return true;
    return false;
}

QString primeiro_dia_mes(const Relogio &relogio)
{
    return QStringLiteral("01/") + relogio.hoje().toString(QStringLiteral("MM/yyyy"));
}

QString ultimo_dia_mes(const Relogio &relogio)
{
    const QDate hoje = relogio.hoje();
    // daysInMonth follows leap years, and the day is zero-padded to two digits.
    return QStringLiteral("%1/").arg(hoje.daysInMonth(), 2, 10, QChar(u'0')) + hoje.toString(QStringLiteral("MM/yyyy"));
}

void normaliza_periodo(QString &inicio, QString &fim, const Relogio &relogio)
{
    if (!QDate::fromString(inicio, formatoData).isValid())
        inicio = primeiro_dia_mes(relogio);
    if (!QDate::fromString(fim, formatoData).isValid())
        fim = ultimo_dia_mes(relogio);
}

bool grava_arquivo_texto(const QString &arquivo, const QString &texto)
{
    QFile f(arquivo);
    // Truncate drops earlier contents; only a failed write is detected, not a short one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(texto.toUtf8()) >= 0;
}

QString le_arquivo_texto(const QString &arquivo)
{
    QFile f(arquivo);
    // A file that cannot be opened reads as empty, just like an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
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
    // peso alternates 3 and 1 through 4 - peso: "00000017" sums 1×3 = 3, whose check digit 7
    // matches the last digit.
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
    // For "111444777" the sum 162 leaves 8, giving 3; the second pass over "1114447773" gives 5,
    // so digitos_cpf returns "35". A remainder of 0 or 1 gives 0.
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
    // Weights restart after 9 here, but never do for the nine or ten digits of a CPF.
    const int d1 = digitoModulo11(doze, 9);
    const int d2 = digitoModulo11(doze + QString::number(d1), 9);
    return QString::number(d1) + QString::number(d2);
}

} // namespace orvex

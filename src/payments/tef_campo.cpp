/*
 * Maps a card client's field request to how the operator types it and to what is sent back. The
 * field type is chosen from the mask and the input type. Money and decimal fields are kept as raw
 * digits and shown with two implied decimals. The answer and its length check are derived from
 * what was typed.
 */
#include "tef_campo.h"

namespace orvex {

// Currency masks win over the input type, so a read-only field with an R$ mask is still Moeda.
// Decimal needs both numeric input (2) and a mask containing "@,@@".
TipoCampoTef tipo_campo_tef(const CampoTef &campo)
{
    const QString &m = campo.mascara;
    if (m.contains(QStringLiteral("R$")) || m.contains(QStringLiteral("@.@@@,@@")) || m.contains(QStringLiteral("@@@@@@,@@")))
        return TipoCampoTef::Moeda;
    if (campo.tipoEntrada == 0)
        return TipoCampoTef::Leitura;
    if (campo.tipoEntrada == 2 && m.contains(QStringLiteral("@,@@")))
        return TipoCampoTef::Decimal;
    return TipoCampoTef::Texto;
}

QString mostra_digitos_tef(TipoCampoTef tipo, const QString &digitos)
{
    QString d = digitos;
    // Leading zeros are dropped, keeping at least one digit, and the result is padded to three
    // digits so there is always a unit digit: "5" becomes "005" and shows "0,05"; "01234" becomes
    // "1234" and shows "12,34"; empty shows "0,00".
    while (d.size() > 1 && d.startsWith(u'0'))
        d.remove(0, 1);
    d = d.rightJustified(3, u'0');
    const QString valor = d.left(d.size() - 2) + u',' + d.right(2);
    return tipo == TipoCampoTef::Moeda ? QStringLiteral("R$ ") + valor : valor;
}

QString inicial_campo_tef(const CampoTef &campo)
{
    const TipoCampoTef tipo = tipo_campo_tef(campo);
    if (tipo == TipoCampoTef::Moeda || tipo == TipoCampoTef::Decimal)
        return mostra_digitos_tef(tipo, QString());
    return campo.valorInicial;
}

QString resposta_campo_tef(const CampoTef &campo, const QString &digitado)
{
    const TipoCampoTef tipo = tipo_campo_tef(campo);
    if (tipo == TipoCampoTef::Moeda || tipo == TipoCampoTef::Decimal) {
        QString d = digitado;
        d.removeIf([](QChar c) { return !c.isDigit(); });
        // Decimal is passed even for Moeda, so no currency prefix reaches the answer: typing "R$
        // 12,34" gives the digits "1234" and the answer "12.34".
        return mostra_digitos_tef(TipoCampoTef::Decimal, d).replace(u',', u'.');
    }
    if (campo.tipoEntrada == 3)
        return digitado.toUpper();
    return digitado;
}

QString tamanho_campo_tef(const CampoTef &campo, const QString &digitado)
{
    const qsizetype n = digitado.size();
    // A limit of zero means no bound on that side.
    if (campo.tamanhoMinimo > 0 && n < campo.tamanhoMinimo)
        return QStringLiteral("O Tamanho Mínimo para este campo é: ") + QString::number(campo.tamanhoMinimo);
    if (campo.tamanhoMaximo > 0 && n > campo.tamanhoMaximo)
        return QStringLiteral("O Tamanho Maximo para este campo é: ") + QString::number(campo.tamanhoMaximo);
    return {};
}

} // namespace orvex

#pragma once

#include <QString>
#include <QVariant>

namespace orvex {

// Text and number helpers shared by every subsystem.

// True only for "TRUE" in any letter case; empty or anything else is false.
bool texto_para_booleano(const QString &texto);
// A stored Boolean read back: engine Booleans and 0/1 as such, texts by the rule above.
bool booleano(const QVariant &valor);

QString so_digitos(const QString &texto);
bool so_numeros(const QString &texto);

// GS1 check digit of 12 digits: odd places weigh 1, even places 3.
QString digito_gtin(const QString &doze);
bool gtin_valido(const QString &texto);

// CPF "000.000.000-00" and CNPJ "00.000.000/0000-00" from their bare digits.
QString formata_cpf(const QString &digitos);
QString formata_cnpj(const QString &digitos);
// The two check digits of a CPF (9 digits in) or a CNPJ (12 digits in).
QString digitos_cpf(const QString &nove);
QString digitos_cnpj(const QString &doze);

} // namespace orvex

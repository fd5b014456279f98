#pragma once

#include "tef_cliente.h"

namespace orvex {

// How a field of the card client is typed.
enum class TipoCampoTef {
    Texto,   // as typed (letters upper-cased when alphabetic)
    Moeda,   // "R$ 0,00": digits only, two implied decimals
    Decimal, // "0,00": the same without the currency
    Leitura, // read-only
};

TipoCampoTef tipo_campo_tef(const CampoTef &campo);
// What the field shows first.
QString inicial_campo_tef(const CampoTef &campo);
// A money or decimal field showing these digits ("1234" -> "R$ 12,34").
QString mostra_digitos_tef(TipoCampoTef tipo, const QString &digitos);
// The answer to the client: money and decimal fields as "12.34" from their
// digits; other fields the text typed (a mask's separators are never typed).
QString resposta_campo_tef(const CampoTef &campo, const QString &digitado);
// The refusal of an answer by its length ("O Tamanho Mínimo para este campo é: 4"); empty when it fits.
QString tamanho_campo_tef(const CampoTef &campo, const QString &digitado);

} // namespace orvex

#pragma once

#include "data/config_loja.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>

namespace orvex {

class Banco;
struct ModeloImpressora;

// Whether a document opens the cash drawer: only the one that goes with cash
// received or paid out does, never a reprint or a further copy.
enum class Gaveta : bool { Fechada, Abre };

// The framed text document: the model's initialisation, the store header
// (when `loja` is given), the caller's lines unchanged, a closing rule, the
// model's feed and cut codes, and its drawer code when asked for. Codes travel
// as characters 0–255.
QStringList documento_emoldurado(const QStringList &linhas, const ModeloImpressora &modelo, const DadosLoja *loja,
                                 Gaveta gaveta = Gaveta::Fechada);

// What the line channel writes: every line and CR LF, in CP1252.
QByteArray bytes_das_linhas(const QStringList &linhas);

// Byte values as the printer takes them.
QByteArray bytes_impressora(std::initializer_list<int> valores);

// Error correction levels of the printer's QR command.
enum class CorrecaoQr : char { L = '0', M = '1' };

// The receipt printer's own QR symbol (Epson's GS ( k functions: model 2, the
// module in dots, the correction level, store the data, print it); nothing
// when there is no data or more than a symbol can hold.
QByteArray comando_qrcode(const QString &dados, int modulo, CorrecaoQr correcao);

} // namespace orvex

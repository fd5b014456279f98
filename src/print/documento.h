#pragma once

#include "data/config_loja.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

class Banco;
struct ModeloImpressora;

// The framed text document: the model's initialisation, the store header
// (when `loja` is given), the caller's lines unchanged, a closing rule, the
// model's feed, cut and drawer codes. Codes travel as characters 0–255.
QStringList documento_emoldurado(const QStringList &linhas, const ModeloImpressora &modelo, const DadosLoja *loja);

// What the line channel writes: every line and CR LF, in CP1252.
QByteArray bytes_das_linhas(const QStringList &linhas);

} // namespace orvex

#pragma once

#include "danfce.h"

#include <QByteArray>
#include <QString>

namespace orvex {

// The receipt printer's command language (`NFCE_Modelo_de_Impressora_ESC_POS`).
enum class LinguagemImpressora {
    Bematech = 0,
    Daruma = 1,
    TextoPuro = 2, // no control codes: text only, the QR code's address printed as text
    EscPos = 3,    // Epson ESC/POS
    Vox = 4,
    Diebold = 5,
};

// The setting's number as a language; a number outside the list is Epson ESC/POS.
LinguagemImpressora linguagem_impressora(int configurada);

// The text columns of a roll of this width in report dots (the setting
// `OX_Largura_Danfce`, its floor applied): the usual 280 holds the 48
// columns of the printers' standard font, 1.5 mm a character.
int colunas_bobina(int larguraPontos);

struct OpcoesEscPos {
    LinguagemImpressora linguagem = LinguagemImpressora::EscPos;
    int colunas = 48;
    int avanco = 0;  // blank lines fed between receipts, before the cut
    QString legenda; // the program's caption, at the foot
};

// The receipt as the printer's own bytes: text in CP1252, the QR code drawn by
// the printer (model 2, module 4, error level 0) and the paper cut. The
// items' discounts and additions are left out, as on the printers' narrow layout.
QByteArray danfce_escpos(const DadosDanfce &dados, const OpcoesEscPos &opcoes);

} // namespace orvex

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace orvex {

struct ModeloImpressora;

// What a reinforcement or withdrawal voucher shows.
struct DadosComprovante {
    int quem = 0; // who authorised the operation
    QString nomequem;
    QString operador; // "<code> <name>" of the shift's opener
    QString terminal;
    int turno = 0;
    QDateTime momento;
    QString descricao;
    QString valor; // as typed
    QString forma; // as typed
};

// The 40-column vouchers, printed under the store header. The title is
// expanded with the model's codes (plain when no model is configured).
QStringList comprovante_suprimento(const DadosComprovante &dados, const ModeloImpressora &modelo);
QStringList comprovante_sangria(const DadosComprovante &dados, const ModeloImpressora &modelo);

} // namespace orvex

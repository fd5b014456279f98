#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace orvex {

class Banco;

// The two ledgers of titles: receivable (`cr`) and payable (`cp`).
enum class Carteira { Receber, Pagar };

// A title as the sale takes it.
struct Titulo {
    int nro = 0;
    QString documento, descricao;
    double valor = 0, juro = 0, multa = 0;
    bool baixado = false;
    bool anulado = false; // cancelled: never collected
    int codigo = 0; // the customer (of a payable title, the supplier)
    QString nome;
    QDate vencimento;
};

// The title whose document is this text, else whose number it is; settled
// and cancelled titles are found too (the caller refuses them).
std::optional<Titulo> acha_titulo(const Banco &loja, Carteira carteira, const QString &texto);
// Whether the title of this number exists.
bool titulo_existe(const Banco &loja, Carteira carteira, int nro);

} // namespace orvex

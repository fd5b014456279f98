#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvex {

class Banco;
struct ModeloImpressora;

// The shop's data that heads the printed documents (the row of `sistema`).
struct DadosLoja {
    QString fantasia, razao, endereco_completo, bairro, cidade, uf, telefone, cnpj, ie, email;
};

// Read again for every document, so a change in the back office shows on the next one.
std::optional<DadosLoja> le_dados_loja(const Banco &loja, QString *erro);

// The framed text document: the model's initialisation, the store header
// (when `loja` is given), the caller's lines unchanged, a closing rule, the
// model's feed, cut and drawer codes. Codes travel as characters 0–255.
QStringList documento_emoldurado(const QStringList &linhas, const ModeloImpressora &modelo, const DadosLoja *loja);

// What the line channel writes: every line and CR LF, in CP1252.
QByteArray bytes_das_linhas(const QStringList &linhas);

} // namespace orvex

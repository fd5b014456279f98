#pragma once

#include "data/banco.h"

#include <QString>

namespace orvex::admin {

// What `orvex-admin setup` needs to put a new shop to work.
struct NovaLoja {
    QString nome;   // the company name (razão social), also the trade name
    QString cnpj;   // digits, with or without punctuation
    QString uf;     // the state's two letters
    QString cidade;
    QString ibge;   // the city's seven-digit code, optional: added to the shop's city list
    Conexao banco;  // where the shop's database lives
    QString terminal; // the first terminal's working folder
    // PostgreSQL shops: the data folder as the file server calls it, and the
    // file server's configuration on this machine (empty: none here).
    QString pastaDados;
    QString configServidor;
};

// What is wrong with the answers, in the shop owner's words; empty when all is well.
QString confereNovaLoja(const NovaLoja &loja);

// Creates the shop's database with its name, CNPJ, state and city, one
// terminal pointed at it, and, for PostgreSQL, writes the data folder into
// the file server's configuration and gives the terminal the server's token.
// *relato says what was done and what is left to do.
bool preparaNovaLoja(const NovaLoja &loja, QString *relato, QString *erro);

} // namespace orvex::admin

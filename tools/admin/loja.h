#pragma once

#include "data/banco.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

namespace orvex::admin {

// Creates the shop's database (and, on PostgreSQL, the database itself when
// the server has none of that name) or brings an existing one up to date.
// The single `sistema` row is created when missing.
bool criaLoja(const Conexao &conexao, QString *erro);

// Creates the PostgreSQL database of `conexao` when the server has none of
// that name. CREATE DATABASE takes a name, not a value: only plain names are
// accepted.
bool criaBancoPostgres(const Conexao &conexao, QString *erro);

// Whether a terminal can be set up on this shop: its database answers with
// these credentials (a PostgreSQL password is never empty) and holds a shop.
bool confereLoja(const Conexao &loja, QString *erro);

// Creates a terminal's working folder: its private database with the `path`
// row pointing at the shop, the "VENDA" entry of `configs` and the printer
// models. `pastaDados` names the shop's data folder as the file server knows
// it (PostgreSQL shops; empty: the default). The folder and the database,
// which hold the shop's secrets, are readable by their owner alone.
bool criaTerminal(const QString &pasta, const Conexao &loja, QString *erro, const QString &pastaDados = {});

// Points a terminal at the shop's file server: its host (`hostserver`), port
// and the shared token. The token is stored, never printed.
bool apontaServidorArquivos(const QString &pasta, const QString &host, int porta, const QString &token, QString *erro);

// The same, once the server, asked with the token, answers and knows the
// terminal's data folder. When it does not know it and `adotaPasta` is set,
// the terminal takes the server's name for its data folder. *relato says what
// was found and done; nothing is written when the answer is no.
bool ligaServidorArquivos(const QString &pasta, const QString &host, int porta, const QString &token, bool adotaPasta,
                          QString *relato, QString *erro);

// The shop named by a terminal's working folder.
bool conexaoDoTerminal(const QString &pasta, Conexao *conexao, QString *erro);

struct ResultadoImportacao {
    int importados = 0;  // products added
    int atualizados = 0; // existing products changed (with `atualizar`)
    QStringList erros; // "linha N: motivo"; when not empty nothing was imported
};

struct OpcoesImportacao {
    bool latin1 = false;    // the file is in Windows-1252 (Latin-1 plus the characters Windows adds), not UTF-8
    bool atualizar = false; // a row whose code is in the catalogue updates that product's columns of the header
};

// Products from CSV: a header of `produtos` column names, UTF-8 (or Latin-1
// when asked), comma or semicolon separated. All rows land in one transaction
// or none does.
ResultadoImportacao importaProdutos(const Banco &banco, QIODevice &csv, const OpcoesImportacao &opcoes = {});

// N synthetic products (valid EAN-13 codes, references, words) and N / 10
// customers for benchmarks, each numbered after the highest code in use.
bool geraCatalogo(const Banco &banco, int quantidade, QString *erro,
                  const std::function<void(int)> &progresso = {});

} // namespace orvex::admin

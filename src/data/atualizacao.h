#pragma once

#include <QString>

namespace orvex {

class Banco;

// Brings a database to the schema version of this program: creates what is
// missing (tables, columns, indexes, word searches), runs the steps between
// versions, all in one transaction. A database of a newer program is refused.
bool atualizaEsquema(const Banco &banco, QString *erro);

// The version recorded in the database; 0 for a database never created by us.
int versaoDoBanco(const Banco &banco);

// After rows were inserted with explicit keys: moves every key generator past them.
bool avancaChaves(const Banco &banco, QString *erro);

} // namespace orvex

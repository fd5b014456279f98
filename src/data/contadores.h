#pragma once

#include <QString>

#include <optional>

namespace orvex {

class Banco;

// The sequence counters of the `sistema` row.
enum class Contador { OS, CLI, NFCe, CUPOM, CR, PROD, COMPRA };

// Draws the next number of a counter: the increment and the read-back happen
// in one short transaction, so two terminals drawing at the same moment can
// never get the same number. A counter never set starts from 0. Nothing when
// the database refused (the transaction is rolled back, *erro says why).
std::optional<int> proximo_sequencial(const Banco &banco, Contador contador, QString *erro = nullptr);

// The NFC-e number: drawn when `incrementa`, only read otherwise (0 when never set).
std::optional<int> proximo_numero_nfce(const Banco &banco, bool incrementa, QString *erro = nullptr);

// The financial movement number of an operation.
std::optional<int> proximo_movimento(const Banco &banco, QString *erro = nullptr);

// Keeps each "_Numero_sequencial" counter above the numbers already in use in
// its table. Each counter is raised in a single statement that can only move
// it up, so a number another terminal has just drawn is never handed out again.
bool acerta_sequenciais(const Banco &banco, QString *erro = nullptr);

} // namespace orvex

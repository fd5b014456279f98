#pragma once

#include <QString>

namespace orvex {

// The terminal's name: the name given to it when several terminals share one
// machine, else the computer's host name; at most 15 characters.
QString nome_computador(const QString &definido = {});

// Whether another copy of this executable is running: on the whole machine,
// or, with `porPasta` (terminals named on one machine), in the same working
// folder only.
bool processo_rodando(const QString &executavel, bool porPasta = false);

QString versao_programa();

// Gives freed memory back to the system.
void libera_memoria();

} // namespace orvex

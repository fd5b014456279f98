#pragma once

#include <QString>

namespace orvex {

// The terminal's name: the computer's host name (at most 15 characters), or
// the setting ORVEX_NOME_TERMINAL when several terminals share one machine.
QString nome_computador();
bool nome_computador_definido(); // the setting is in use

// Whether another copy of this executable is running: on the whole machine,
// or, when the terminal's name is set, in the same working folder only.
bool processo_rodando(const QString &executavel);

QString versao_programa();

// Gives freed memory back to the system.
void libera_memoria();

} // namespace orvex

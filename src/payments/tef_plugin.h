#pragma once

#include "tef_cliente.h"

#include <memory>

namespace orvex {

// The card client of a plug-in: the shared library at `caminho` and its
// entry point `orvex_tef_cliente` (FuncaoClienteTef). Nothing, with the
// reason in *erro, when the file cannot be loaded, lacks the entry point or
// was built for another version of the boundary. The library stays loaded.
std::unique_ptr<ClienteTef> carrega_cliente_tef(const QString &caminho, QString *erro);

} // namespace orvex

#pragma once

#include <QString>

namespace orvex {

// Who is working at the terminal. Owned by the main window; the permission
// routines and the log read and update it.
struct Sessao {
    int quem = 0;           // the last user identified by the password dialog
    QString nomequem;
    int quemfez = 0;        // the user recorded as the doer of the last authorised operation
    QString nomequemfez;
    bool pedirsenha = true; // ask for passwords at all
    int atendente = 0;      // Venda_Atendente_Codigo
    QString nomeAtendente;
};

} // namespace orvex

#pragma once

#include "data/banco.h"

#include <QString>

namespace orvex::admin {

// A backup is one ZIP readable by its owner alone: "orvex-copia.txt" (the
// engine and the moment), the shop as "loja.db" (SQLite) or "loja.pgdump"
// (pg_dump's custom format), and the terminal's private database as
// "dblocal.db" when asked for.
struct OpcoesCopia {
    Conexao loja;
    QString terminal; // working folder whose private database goes too; empty: none
    QString destino;  // the backup file, or an existing folder that gets a dated one
    int manter = 0;   // with a folder: only the newest N backups stay (0: all)
};

// Copies a shop that may be in use: SQLite by its online backup (writers go
// on; the copy is the database as it was when the copy began), checked with
// integrity_check; PostgreSQL by pg_dump, which reads one snapshot. The
// password reaches pg_dump through its environment only. *arquivo: the file
// written, which appears only once complete.
bool fazCopia(const OpcoesCopia &opcoes, QString *arquivo, QString *erro);

// Puts a backup back: the shop (an existing SQLite file or PostgreSQL
// database only with `substituir`), and the private database into
// `terminal` when given and present in the backup. The SQLite copy goes in
// through the online backup too, so a program holding the file waits rather
// than reading half of it.
struct OpcoesRestauracao {
    QString arquivo;
    Conexao loja;
    QString terminal;
    bool substituir = false;
};
bool restauraCopia(const OpcoesRestauracao &opcoes, QString *relato, QString *erro);

} // namespace orvex::admin

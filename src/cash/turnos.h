#pragma once

#include "data/estoque.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace orvex {

class Banco;
class Interacao;
class LogDiario;
class Relogio;

// The open shift of this terminal, as the main window keeps it.
struct Turno {
    bool aberto = false;   // turno_aberto
    int numero = 0;        // turno_numero
    int quemabriu = 0;     // turno_quemabriu
    QDate data;            // turno_data
    QTime hora;            // turno_hora
};

// Shifts of one terminal: the rows of `pdv` whose `terminal` is its name.
class Turnos
{
public:
    Turnos(const Banco &banco, const Relogio &relogio, const QString &terminal, const QString &ip);

    // The terminal's open shift; a closed terminal gives a Turno not open.
    std::optional<Turno> localiza_aberto(QString *erro = nullptr) const;
    // Opens a shift for the operator; when one is already open, only says
    // whether it is theirs. Nothing when the database refused.
    std::optional<bool> abre(Turno &turno, int operador, QString *erro = nullptr) const;
    // "<code> <name>" of the shift's opener; empty when the code is unknown.
    QString rotulo_abertura(const Turno &turno) const;
    // Closes the shift with its totals, now. It changes the row only while
    // the shift is open, so a shift is never closed twice: false then.
    bool fecha(const Turno &turno, double entrada, double saida, double saldo, QString *erro = nullptr) const;
    // The statement that closes shift `numero` while it is open (one row changed).
    ComandoSql comandoFecha(int numero, double entrada, double saida, double saldo) const;

    // The terminal's name and address, as its shifts and movements record them.
    const QString &terminal() const { return m_terminal; }
    const QString &ip() const { return m_ip; }

private:
    const Banco &m_banco;
    const Relogio &m_relogio;
    QString m_terminal;
    QString m_ip;
};

// The start-up check after a granted login: resume the operator's open shift,
// refuse another operator's, or offer to open one.
enum class VerificacaoTurno { Liberado, OutroOperador, AberturaRecusada, Falhou };
VerificacaoTurno verifica_turno(const Turnos &turnos, Turno &turno, int operador, Interacao &interacao,
                                const LogDiario &log, QString *erro = nullptr);

} // namespace orvex

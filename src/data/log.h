#pragma once

#include <QString>

namespace orvex {

class Relogio;
struct Sessao;

// The daily log of the terminal: "qesto_log/OX_log_yyyymmdd.txt" of the
// working folder, one line per operator action of consequence.
class LogDiario
{
public:
    LogDiario(const QString &pastaTrabalho, const Relogio &relogio, const QString &computador, const Sessao &sessao);

    // grava_log: "O.X. dd-mm-yyyy hh:mm:ss:<computer>:<message>:<quemfez> <nomequemfez>".
    bool grava_log(const QString &mensagem) const;
    QString arquivoDoDia() const;

private:
    QString m_pasta;
    const Relogio &m_relogio;
    QString m_computador;
    const Sessao &m_sessao;
};

} // namespace orvex

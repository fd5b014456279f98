/*
 * Manages the cash shifts of one terminal in the `pdv` table: finding the open one, opening,
 * labelling its opener and closing it with totals. Turnos holds references to the database and
 * clock, so both must outlive it. verifica_turno drives the start-up flow on top of it: look up
 * the open shift, then resume, refuse or ask and open, writing the result into the caller's Turno.
 */
#include "turnos.h"

#include "data/banco.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/relogio.h"

namespace orvex {

// The name is cut to 15 characters once, and that same text is used both to look shifts up and to
// write new rows, so the two always match.
Turnos::Turnos(const Banco &banco, const Relogio &relogio, const QString &terminal, const QString &ip)
    : m_banco(banco)
    , m_relogio(relogio)
    , m_terminal(terminal.left(15))
    , m_ip(ip)
{
}

std::optional<Turno> Turnos::localiza_aberto(QString *erro) const
{
    // `IS NOT TRUE` counts a NULL `fechou` as open; with several open rows the lowest number wins.
    auto q = m_banco.consulta(QStringLiteral("SELECT numero, codigo, dti, hi FROM pdv WHERE terminal = ? "
                                             "AND fechou IS NOT TRUE ORDER BY numero"),
                              {m_terminal}, erro);
    if (!q)
        return std::nullopt;
    Turno turno;
    // No row means a closed terminal: the default Turno, not open and numbered 0.
    if (q->next()) {
        turno.aberto = true;
        turno.numero = q->value(0).toInt();
        turno.quemabriu = q->value(1).toInt();
        turno.data = q->value(2).toDate();
        turno.hora = q->value(3).toTime();
    }
    return turno;
}

std::optional<bool> Turnos::abre(Turno &turno, int operador, QString *erro) const
{
    // An open shift is never reopened nor altered; the answer only tells whether the operator is
    // the one who opened it.
    if (turno.aberto)
        return operador == turno.quemabriu;
    const QDateTime agora = m_relogio.agora();
    // Milliseconds dropped so the stored and returned time hold whole seconds: 10:15:30.742
    // becomes 10:15:30.
    const QTime hora = agora.time().addMSecs(-agora.time().msec());
    // The new row starts with zero totals, the terminal's address in `serie`, and its generated
    // number read back through RETURNING.
    auto q = m_banco.consulta(QStringLiteral("INSERT INTO pdv (codigo, serie, terminal, dti, hi, entrada, saida, saldo, abriu, fechou) "
                                             "VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, ?) RETURNING numero"),
                              {operador, m_ip, m_terminal, agora.date(), hora, true, false}, erro);
    // A missing RETURNING row counts as failure too; the caller's Turno is then left untouched.
    if (!q || !q->next())
        return std::nullopt;
    turno = Turno{true, q->value(0).toInt(), operador, agora.date(), hora};
    return true;
}

QString Turnos::rotulo_abertura(const Turno &turno) const
{
    // No error text is asked for, so a failed query and an unknown code both give the empty label.
    auto q = m_banco.consulta(QStringLiteral("SELECT codigo, nome FROM funcion WHERE codigo = ?"), {turno.quemabriu});
    if (!q || !q->next())
        return {};
    return q->value(0).toString() + u' ' + q->value(1).toString();
}

ComandoSql Turnos::comandoFecha(int numero, double entrada, double saida, double saldo) const
{
    const QDateTime agora = m_relogio.agora();
    // The open-only condition turns a second close into a statement that changes no row.
    return {QStringLiteral("UPDATE pdv SET dtf = ?, hf = ?, entrada = ?, saida = ?, saldo = ?, fechou = ? "
                           "WHERE numero = ? AND fechou IS NOT TRUE"),
            {agora.date(), agora.time().addMSecs(-agora.time().msec()), entrada, saida, saldo, true, numero}};
}

bool Turnos::fecha(const Turno &turno, double entrada, double saida, double saldo, QString *erro) const
{
    const ComandoSql c = comandoFecha(turno.numero, entrada, saida, saldo);
    const auto q = m_banco.consulta(c.sql, c.valores, erro);
    // False for both a database failure and a shift already closed; only the former fills *erro.
    return q && q->numRowsAffected() == 1;
}

VerificacaoTurno verifica_turno(const Turnos &turnos, Turno &turno, int operador, Interacao &interacao,
                                const LogDiario &log, QString *erro)
{
    const auto aberto = turnos.localiza_aberto(erro);
    if (!aberto)
        return VerificacaoTurno::Falhou;
    turno = *aberto;
    // The operator's own shift is resumed silently, without prompt or log.
    if (turno.aberto) {
        if (turno.quemabriu == operador)
            return VerificacaoTurno::Liberado;
        // Here `turno` still holds the other operator's shift; nothing is opened.
        const QString rotulo = turnos.rotulo_abertura(turno);
        interacao.bipe();
        interacao.alerta(QStringLiteral("O terminal foi aberto por ") + rotulo);
        log.grava_log(QStringLiteral("ACESSO DO USUÁRIO NÂO FOI POSSÍVEL. CAIXA COM TURNO ABERTO POR OUTRO USUÁRIO : ") + rotulo);
        return VerificacaoTurno::OutroOperador;
    }
    interacao.bipe();
    if (!interacao.alerta(QStringLiteral("Caixa Fechado. Deseja realizar abertura ?!"), 1)) {
        log.grava_log(QStringLiteral("USUÁRIO NÃO CONFIRMOU ABERTURA DE NOVO TURNO."));
        return VerificacaoTurno::AberturaRecusada;
    }
    // `turno` is not open here, so abre always inserts a new row; a refused insert gives Falhou.
    const auto aberturaOk = turnos.abre(turno, operador, erro);
    return aberturaOk && *aberturaOk ? VerificacaoTurno::Liberado : VerificacaoTurno::Falhou;
}

} // namespace orvex

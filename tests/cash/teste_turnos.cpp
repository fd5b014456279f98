// Finding, opening and refusing shifts at start-up.
#include "support/bancos_teste.h"
#include "support/interacao_roteirizada.h"

#include "cash/turnos.h"
#include "data/log.h"
#include "data/relogio.h"
#include "data/sessao.h"

#include <QFile>

using namespace orvex;
using namespace orvex::teste;

// Exercises the start-up shift check against a real database for each engine, with a fixed clock,
// two seeded staff members and a daily log for terminal CAIXA1. Each test drives verifica_turno
// through a scripted operator. Its respostas list answers the yes/no prompts in order, and its
// mensagens list collects every message shown, so tests clear mensagens between phases to check
// only what the next call showed. Results are then confirmed in the pdv table and in the day's log
// file.
class TurnosNoBanco : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        // A skipped engine or a fatal failure in the base setup leaves banco unusable, so nothing
        // is seeded.
        if (IsSkipped() || HasFatalFailure())
            return;
        QString erro;
        // Staff codes 1 and 2 are the two operators used below; the name of code 1 is what the
        // refusal message must show.
        ASSERT_TRUE(banco->executa(QStringLiteral("INSERT INTO funcion (codigo, nome) VALUES (1, 'Ana'), (2, 'Bia')"), {}, &erro))
            << erro.toStdString();
        // The log writes into the disposable folder using the fixed clock and the same terminal
        // name the tests use.
        log = std::make_unique<LogDiario>(descartavel->pasta(), relogio, QStringLiteral("CAIXA1"), sessao);
    }
    QString linhasDoLog()
    {
        QFile f(log->arquivoDoDia());
        // Gives an empty string when the day's file cannot be opened, so a contains() check just
        // fails.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Every shift opened here takes this date and time, which the assertions compare against.
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 13), QTime(8, 30, 15))};
    Sessao sessao;
    std::unique_ptr<LogDiario> log;
    InteracaoRoteirizada operador;
};

TEST_P(TurnosNoBanco, AbreRetomaERecusaOutroOperador)
{
    // The fourth argument ends up in the pdv column serie, as the query below checks.
    Turnos turnos(*banco, relogio, QStringLiteral("CAIXA1"), QStringLiteral("192.168.0.7"));
    Turno turno;
    // No shift: asked, accepted, opened.
    operador.respostas = {true};
    // The single scripted answer, true, accepts the only prompt, so the result is Liberado and
    // turno is filled in.
    ASSERT_EQ(verifica_turno(turnos, turno, 1, operador, *log), VerificacaoTurno::Liberado);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("Caixa Fechado. Deseja realizar abertura ?!")});
    EXPECT_TRUE(turno.aberto);
    EXPECT_EQ(turno.quemabriu, 1);
    EXPECT_EQ(turno.data, QDate(2026, 12, 13));
    EXPECT_EQ(turno.hora, QTime(8, 30, 15));
    // By index: serie and terminal must match the constructor, entrada is 0, abriu true, fechou
    // false and dtf still null while the shift is open.
    auto q = banco->consulta(QStringLiteral("SELECT codigo, serie, terminal, entrada, saldo, abriu, fechou, dtf FROM pdv WHERE numero = ?"),
                             {turno.numero});
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(1).toString(), QStringLiteral("192.168.0.7"));
    EXPECT_EQ(q->value(2).toString(), QStringLiteral("CAIXA1"));
    EXPECT_DOUBLE_EQ(q->value(3).toDouble(), 0);
    EXPECT_TRUE(q->value(5).toBool());
    EXPECT_FALSE(q->value(6).toBool());
    EXPECT_TRUE(q->value(7).isNull());

    // A restart by the same operator resumes it without asking.
    operador.mensagens.clear();
    Turno retomado;
    // respostas is not refilled; resuming must not prompt at all, which the empty mensagens
    // confirms.
    EXPECT_EQ(verifica_turno(turnos, retomado, 1, operador, *log), VerificacaoTurno::Liberado);
    EXPECT_EQ(retomado.numero, turno.numero);
    EXPECT_TRUE(operador.mensagens.isEmpty());

    // Another operator is refused; the shift stays open.
    Turno outro;
    EXPECT_EQ(verifica_turno(turnos, outro, 2, operador, *log), VerificacaoTurno::OutroOperador);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O terminal foi aberto por 1 Ana")});
    EXPECT_TRUE(linhasDoLog().contains(
        QStringLiteral(":ACESSO DO USUÁRIO NÂO FOI POSSÍVEL. CAIXA COM TURNO ABERTO POR OUTRO USUÁRIO : 1 Ana:")));
    // abre returns an optional; dereferencing checks both that it holds a value and that the value
    // is false.
    EXPECT_FALSE(*turnos.abre(outro, 2)); // already open, and not theirs

    // Another terminal's shift is not this terminal's.
    Turnos vizinho(*banco, relogio, QStringLiteral("CAIXA2"), QStringLiteral("192.168.0.8"));
    // The open-shift lookup is scoped by terminal, so CAIXA2 sees nothing although CAIXA1 has an
    // open shift.
    EXPECT_FALSE(vizinho.localiza_aberto()->aberto);

    // Once closed, the next start finds no shift.
    ASSERT_TRUE(turnos.fecha(turno, 100, 30, 70));
    EXPECT_FALSE(turnos.localiza_aberto()->aberto);
    q = banco->consulta(QStringLiteral("SELECT fechou, saldo, dtf FROM pdv WHERE numero = ?"), {turno.numero});
    ASSERT_TRUE(q && q->next());
    EXPECT_TRUE(q->value(0).toBool());
    EXPECT_DOUBLE_EQ(q->value(1).toDouble(), 70);
    EXPECT_EQ(q->value(2).toDate(), QDate(2026, 12, 13));
}

TEST_P(TurnosNoBanco, AberturaRecusadaEOperadorDesconhecido)
{
    // An empty serie is accepted here.
    Turnos turnos(*banco, relogio, QStringLiteral("CAIXA1"), QString());
    Turno turno;
    // Refusing the only prompt must leave pdv with no rows and put the refusal in the log.
    operador.respostas = {false};
    EXPECT_EQ(verifica_turno(turnos, turno, 1, operador, *log), VerificacaoTurno::AberturaRecusada);
    EXPECT_TRUE(linhasDoLog().contains(QStringLiteral(":USUÁRIO NÃO CONFIRMOU ABERTURA DE NOVO TURNO.:")));
    auto q = banco->consulta(QStringLiteral("SELECT count(*) FROM pdv"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 0);

    // A shift whose opener is no longer on the staff.
    ASSERT_TRUE(banco->executa(QStringLiteral("INSERT INTO pdv (codigo, terminal, fechou) VALUES (77, 'CAIXA1', ?)"), {false}));
    operador.mensagens.clear();
    EXPECT_EQ(verifica_turno(turnos, turno, 1, operador, *log), VerificacaoTurno::OutroOperador);
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O terminal foi aberto por ")});
}

// Registers every TurnosNoBanco test once per engine.
ORVEX_NOS_DOIS_MOTORES(TurnosNoBanco);

/*
 * Records drawer operations of the open shift: reinforcement, withdrawal and expense. Each is
 * written as a pdv1 movement row plus cash-book rows in caixa, and an expense also gets a row in
 * despesas. Each public method first checks the LancamentoCaixa, then calls registra. registra
 * draws the movement number, reads the clock and hands both to a Lancamentos callback, so the
 * postings share them, and writes everything in one transaction. After a successful write the
 * method logs a line and offers receipt copies.
 */
#include "movimentos_caixa.h"

#include "comprovantes.h"
#include "movimentos.h"
#include "turnos.h"

#include "data/banco.h"
#include "data/catalogo.h"
#include "data/contadores.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/impressao.h"
#include "print/terminal.h"

#include <functional>

namespace orvex {

namespace {

// Above this a reinforcement needs permission 217.
constexpr double limiteSuprimento = 1000.0;

double valorDe(const LancamentoCaixa &l)
{
    // The typed text is parsed and rounded to two decimals. The callers treat a result of zero or
    // less as no value.
    return arredonda_abnt(texto_para_valor(l.valor), 2);
}

QString momentoLog(const QDateTime &agora)
{
    return agora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QTime semMilissegundos(const QTime &hora)
{
    return hora.addMSecs(-hora.msec());
}

// The shop's accounts and cost centres the postings go to.
struct Contas {
    // When the shop leaves contacaixa or contasangria unset, the account falls back to 1.
    int contaCaixa = 1;   // contacaixa, 1 when not set
    int contaSangria = 1; // contasangria, 1 when not set
    // Unlike contaCaixa, this one falls back to 0 when the setting is missing.
    int contaDespesas = 0; // contacaixa as it reads
    int cccaixa = 0, ccdespesas = 0;
};

Contas contas(const ConfigLoja &loja)
{
    // The values are positional, in the same order as the fields of Contas.
    return {loja.contacaixa.value_or(1), loja.contasangria.value_or(1), loja.contacaixa.value_or(0), loja.cccaixa,
            loja.ccdespesas};
}

// The terminal and the shift an operation runs in.
struct Caixa {
    // Both members are references, so a Caixa is built as a temporary for each call and must not
    // outlive the MovimentosCaixa it refers to.
    Terminal &terminal;
    const ExtrasCaixa &extras;
};

// The postings of an operation, built once its movement number is drawn.
using Lancamentos = std::function<QList<ComandoSql>(const Contas &, int movimento, const QDateTime &agora)>;

// Draws the movement number and writes the movement row with its postings in
// one transaction. The moment written, or nothing when the database refused
// (the operator has been told).
std::optional<QDateTime> registra(const Caixa &ctx, Movimento movimento, const Lancamentos &lancamentos)
{
    Terminal &t = ctx.terminal;
    QString erro;
    // The number is drawn before any transaction opens. If drawing fails, nothing is written and
    // the operator sees the error.
    const auto numero = proximo_movimento(t.dm().banco(), &erro);
    if (!numero) {
        t.interacao().alerta(erro);
        return std::nullopt;
    }
    movimento.movimento = *numero;
    // The postings and the returned moment use this reading. grava_movimento takes its own clock
    // reading for the movement row.
    const QDateTime agora = t.relogio().agora();
    const TurnoTerminal onde{ctx.extras.turno.numero, ctx.extras.turnos.terminal(), ctx.extras.turnos.ip()};
    // The store configuration is read on each call. The callback builds the postings with the
    // number just drawn and this moment.
    if (!grava_movimento(t.dm().banco(), t.relogio(), t.sessao(), onde, movimento,
                         lancamentos(contas(t.configLoja()), *numero, agora), &erro)) {
        // On failure the operator hears a beep and sees the error. nullopt tells the caller to
        // skip the log and the receipt.
        t.interacao().bipe();
        t.interacao().alerta(erro);
        return std::nullopt;
    }
    return agora;
}

// One cash-book row of these operations. Entries and exits are the
// account's: money leaving the drawer enters the account.
struct Postagem {
    QString descricao;
    double entrada = 0, saida = 0;
    // Set to 71 for a reinforcement, 81 for a withdrawal and for an expense's entry, and 10 for an
    // expense's exit.
    int id = 0; // the kind of posting
    QString origem;
    int conta = 0;
    // A reinforcement and a withdrawal use the session's atendente. An expense's exit row uses
    // quem.
    int operador = 0;
};

Valores postagem(const Caixa &ctx, const LancamentoCaixa &l, int movimento, const QDateTime &agora,
                 const Postagem &p)
{
    // The movement number fills both movimento and movimentocaixa. status is always "INCLUSÃO",
    // and terminal and serial come from the shift's terminal.
    return {{QStringLiteral("data"), agora.date()},
            {QStringLiteral("hora"), semMilissegundos(agora.time())},
            {QStringLiteral("descricao"), p.descricao},
            {QStringLiteral("documento"), l.documento},
            {QStringLiteral("entrada"), p.entrada},
            {QStringLiteral("saida"), p.saida},
            {QStringLiteral("forma"), l.forma},
            {QStringLiteral("movimento"), movimento},
            {QStringLiteral("movimentocaixa"), movimento},
            {QStringLiteral("id"), p.id},
            {QStringLiteral("terminal"), ctx.extras.turnos.terminal()},
            {QStringLiteral("status"), QStringLiteral("INCLUSÃO")},
            {QStringLiteral("origem"), p.origem},
            {QStringLiteral("caixa"), p.conta},
            {QStringLiteral("serial"), ctx.extras.turnos.ip()},
            {QStringLiteral("operador"), p.operador}};
}

// "<TITLE> dd/mm/yyyy hh:mm:ss R$ <value> FORMA.:<method>", with " Obs:<description>" when there is one.
QString linhaRetirada(const QString &titulo, const QDateTime &agora, const LancamentoCaixa &l)
{
    // The value is the typed text, untrimmed. With value "50,00", method DINHEIRO and no
    // description, the line ends " R$ 50,00 FORMA.:DINHEIRO".
    QString linha = titulo + momentoLog(agora) + QStringLiteral(" R$ ") + l.valor + QStringLiteral(" FORMA.:") + l.forma;
    if (!l.descricao.isEmpty())
        linha += QStringLiteral(" Obs:") + l.descricao;
    return linha;
}

// The movement row of a withdrawal or an expense: the value leaves the drawer.
Movimento retirada(const Caixa &ctx, const LancamentoCaixa &l)
{
    // Both withdrawals and expenses use status Sangria. The value goes in saida and the operator
    // is the session's quem.
    return Movimento{.status = StatusMovimento::Sangria, .operador = ctx.terminal.sessao().quem, .descricao = l.descricao,
                     .documento = l.documento, .forma = l.forma, .saida = valorDe(l)};
}

using Comprovante = QStringList (*)(const DadosComprovante &, const ModeloImpressora &);

void ofereceComprovante(const Caixa &ctx, const QString &pergunta, Comprovante comprovante,
                        const LancamentoCaixa &l, const QDateTime &agora)
{
    Terminal &t = ctx.terminal;
    const ExtrasCaixa &e = ctx.extras;
    // The receipt carries the session user, the shift's opening label, the terminal, the shift
    // number, the moment and the typed description, value and method.
    const DadosComprovante dados{t.sessao().quem, t.sessao().nomequem, e.turnos.rotulo_abertura(e.turno),
                                 e.turnos.terminal(), e.turno.numero, agora, l.descricao, l.valor, l.forma};
    // The lines are built once and every copy reprints them unchanged.
    const QStringList linhas = comprovante(dados, t.impressao().modelo());
    // Asked again after every copy, so the operator prints as many as needed;
    // only the first copy opens the drawer the money goes into or out of.
    for (Gaveta gaveta = Gaveta::Abre; t.interacao().alerta(pergunta, 1); gaveta = Gaveta::Fechada)
        t.impressao().imprime_documento(linhas, true, gaveta);
}

} // namespace

MovimentosCaixa::MovimentosCaixa(Terminal &terminal, ExtrasCaixa extras)
    : m_terminal(terminal)
    , m_extras(extras)
{
}

QString MovimentosCaixa::formaTroco() const
{
    // Reads the method name from the terminal's "OX_formatroco" setting.
    return m_terminal.path().texto(QStringLiteral("OX_formatroco"));
}

std::optional<QString> MovimentosCaixa::formaPorAtalho(QChar letra) const
{
    // Looks the method up by its shortcut letter and gives its description. An unknown letter
    // gives nullopt.
    const auto forma = FormasPagamento(m_terminal.dm().banco()).porAtalho(letra);
    return forma ? std::optional(forma->descricao) : std::nullopt;
}

QString MovimentosCaixa::operadorTurno() const
{
    return m_extras.turnos.rotulo_abertura(m_extras.turno);
}

QString MovimentosCaixa::autorizador() const
{
    // For example, user 7 named JOSE gives "7 JOSE".
    return QString::number(m_terminal.sessao().quem) + u' ' + m_terminal.sessao().nomequem;
}

bool MovimentosCaixa::suprimento(const LancamentoCaixa &l)
{
    const double valor = valorDe(l);
    // A value of zero or less, or an empty method, is refused with a beep and an alert.
    if (valor <= 0 || l.forma.isEmpty()) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Não foi especificado valor para o suprimento !"));
        return false;
    }
    // Only above 1000, so exactly 1000 needs neither step. Above it, the operator must confirm and
    // then pass the permission check; refusing either one stops the operation.
    if (valor > limiteSuprimento) {
        m_terminal.interacao().bipe();
        if (!m_terminal.interacao().alerta(QStringLiteral("O valor do suprimento é acima de R$ 1.000,00. Deseja continuar ?!"), 1))
            return false;
        if (!m_terminal.permissoes().pede_senha(217)) {
            m_terminal.interacao().alerta(QStringLiteral("Usuário não aurtorizado a realizar a operação! (217)"));
            return false;
        }
    }
    // The shift's row counts the money under the drawer's cash method; the
    // cash book keeps the method the operator typed.
    const QString formaTroco = this->formaTroco();
    // The movement row records the reinforcement as entrada, under formaTroco rather than the
    // typed method.
    const Movimento movimento{.status = StatusMovimento::Suprimento, .operador = m_terminal.sessao().quem, .descricao = l.descricao,
                              .documento = l.documento, .forma = formaTroco, .entrada = valor};
    const auto agora = registra({m_terminal, m_extras}, movimento, [&](const Contas &contas, int m, const QDateTime &momento) {
        // Seen from the account, the money leaves it, so the value goes in saida. The posting goes
        // to contaCaixa with the atendente as operator.
        const Postagem p{QStringLiteral("SUPRIMENTO - ") + l.descricao, 0, valor, 71, QStringLiteral("OX BALCAO"),
                         contas.contaCaixa, m_terminal.sessao().atendente};
        return QList<ComandoSql>{comando_insercao(m_terminal.dm().banco(), QStringLiteral("caixa"), postagem({m_terminal, m_extras}, l, m, momento, p))};
    });
    if (!agora)
        return false;
    // The log shows the trimmed value and formaTroco, not the method the operator typed.
    m_terminal.log().grava_log(QStringLiteral("SUPRIMENTO REALIZADO EM ") + momentoLog(*agora) + QStringLiteral(" R$ ")
                        + l.valor.trimmed() + QStringLiteral(" FORMA.:") + formaTroco);
    ofereceComprovante({m_terminal, m_extras}, QStringLiteral("Imprimir comprovante do suprimento ?!"), comprovante_suprimento, l, *agora);
    return true;
}

bool MovimentosCaixa::sangria(const LancamentoCaixa &l)
{
    // Unlike the other two operations, an invalid withdrawal returns false with no beep or alert.
    if (valorDe(l) <= 0 || l.forma.isEmpty())
        return false;
    const auto agora = registra({m_terminal, m_extras}, retirada({m_terminal, m_extras}, l), [&](const Contas &contas, int m, const QDateTime &momento) {
        // The money leaving the drawer enters contaCaixa, so the value goes in entrada.
        const Postagem p{l.descricao, valorDe(l), 0, 81, QStringLiteral("BALCAO"), contas.contaCaixa, m_terminal.sessao().atendente};
        return QList<ComandoSql>{comando_insercao(m_terminal.dm().banco(), QStringLiteral("caixa"), postagem({m_terminal, m_extras}, l, m, momento, p))};
    });
    if (!agora)
        return false;
    m_terminal.log().grava_log(linhaRetirada(QStringLiteral("SANGRIA REALIZADA EM "), *agora, l));
    ofereceComprovante({m_terminal, m_extras}, QStringLiteral("Imprimir o comprovante da Sangria ?!"), comprovante_sangria, l, *agora);
    return true;
}

bool MovimentosCaixa::despesa(const LancamentoCaixa &l)
{
    const double valor = valorDe(l);
    // An expense also needs a non-blank description and a non-blank document.
    if (l.forma.isEmpty() || valor <= 0 || l.descricao.trimmed().isEmpty() || l.documento.trimmed().isEmpty()) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Falta dados para efetivar o lançamento !"));
        return false;
    }
    // The money enters the withdrawal account and leaves it again as an expense.
    const auto agora = registra({m_terminal, m_extras}, retirada({m_terminal, m_extras}, l), [&](const Contas &contas, int m, const QDateTime &momento) {
        // The entry row goes to contaSangria with the atendente as operator, and cost centre
        // cccaixa is appended to it.
        const Postagem entra{l.descricao, valor, 0, 81, QStringLiteral("BALCAO"), contas.contaSangria, m_terminal.sessao().atendente};
        // The exit row, kind 10, takes the value back out of contaSangria under quem. Cost centre
        // ccdespesas is appended to it.
        const Postagem sai{l.descricao, 0, valor, 10, QStringLiteral("DESPESAS"), contas.contaSangria, m_terminal.sessao().quem};
        return QList<ComandoSql>{
            comando_insercao(m_terminal.dm().banco(), QStringLiteral("caixa"),
                             postagem({m_terminal, m_extras}, l, m, momento, entra) << qMakePair(QStringLiteral("cc"), QVariant(contas.cccaixa))),
            comando_insercao(m_terminal.dm().banco(), QStringLiteral("caixa"),
                             Valores{{QStringLiteral("nro"), m}} + postagem({m_terminal, m_extras}, l, m, momento, sai)
                                 << qMakePair(QStringLiteral("cc"), QVariant(contas.ccdespesas))),
            comando_insercao(m_terminal.dm().banco(), QStringLiteral("despesas"),
                             {{QStringLiteral("nro"), m},
                              {QStringLiteral("data"), momento.date()},
                              {QStringLiteral("descricao"), l.descricao},
                              {QStringLiteral("documento"), l.documento},
                              {QStringLiteral("valor"), valor},
                              {QStringLiteral("forma"), l.forma},
                              {QStringLiteral("movimento"), m},
                              {QStringLiteral("movimentocaixa"), m},
                              {QStringLiteral("classe"), 2},
                              {QStringLiteral("conta"), contas.contaDespesas},
                              {QStringLiteral("cc"), contas.ccdespesas}})};
    });
    if (!agora)
        return false;
    m_terminal.log().grava_log(linhaRetirada(QStringLiteral("DESPESA REALIZADA EM "), *agora, l));
    // Uses the same question and comprovante_sangria receipt as a withdrawal.
    ofereceComprovante({m_terminal, m_extras}, QStringLiteral("Imprimir o comprovante da Sangria ?!"), comprovante_sangria, l, *agora);
    return true;
}

} // namespace orvex

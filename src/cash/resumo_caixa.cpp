/*
 * Reads, prints and closes the open shift. ResumoCaixa::carrega loads the summary and the
 * cancellations into members that the print, view and close methods then use, so it must succeed
 * first. Closing writes its statements into a script file in the working folder. A store setting
 * chooses between one closing withdrawal per cash-book method and a copy of every cash-book
 * movement. The shift's closing command is then appended and the script is run against the store
 * database. The file is removed before writing and after a failed build.
 */
#include "resumo_caixa.h"

#include "impressao_resumo.h"
#include "movimentos.h"
#include "turnos.h"

#include "data/banco.h"
#include "data/contadores.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/relogio.h"
#include "data/script.h"
#include "data/sessao.h"
#include "print/grafico.h"
#include "print/impressao.h"
#include "print/terminal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace orvex {

namespace {

// Drops the milliseconds, e.g. 10:15:30.250 becomes 10:15:30.000.
QTime semMilissegundos(const QTime &hora)
{
    return hora.addMSecs(-hora.msec());
}

bool lancaDetalhado(const Banco &loja)
{
    auto q = loja.consulta(QStringLiteral("SELECT OX_Lancar_Turno_detalhado FROM confignf"));
    // False when the query fails, returns no row or the flag is false, so summary mode is the
    // default.
    return q && q->next() && booleano(q->value(0));
}

// The first value of a lookup; empty when there is none.
QString primeiro(const Banco &loja, const QString &sql, const QVariant &chave)
{
    auto q = loja.consulta(sql, {chave});
    // Only the first column of the first row counts; a failed query or no row gives an empty
    // string.
    return q && q->next() ? q->value(0).toString() : QString();
}

// Who a movement was for, when its kind says: the sale's customer, the
// title's holder, the agreement account's customer.
QString nomeDoMovimento(const Banco &loja, const QSqlRecord &m)
{
    // The movement number is looked up as a 64-bit integer, while the sale lookup uses the row's
    // cupom as stored.
    const QVariant movimento = m.value(QStringLiteral("movimento")).toLongLong();
    switch (StatusMovimento(m.value(QStringLiteral("status")).toInt())) {
    case StatusMovimento::Vendas:
    case StatusMovimento::VendaPrazo:
        return primeiro(loja, QStringLiteral("SELECT nome_cliente FROM cupom WHERE numero = ?"), m.value(QStringLiteral("cupom")));
    case StatusMovimento::RecebimentoConta:
        return primeiro(loja, QStringLiteral("SELECT nome FROM cr WHERE movimentocaixa = ?"), movimento);
    case StatusMovimento::RecebimentoConvenio:
        return primeiro(loja, QStringLiteral("SELECT c.nome FROM ficha f JOIN cliente c ON c.codigo = f.codigo "
                                             "WHERE f.movimentocaixa = ?"),
                        movimento);
    default:
        // Other kinds have no holder and add nothing to the description.
        return {};
    }
}

// Summary mode: the drawer is emptied of every cash-book method, one
// withdrawal each, all under one closing document.
bool sangriasDeFechamento(Terminal &t, const Turnos &turnos, const ResumoTurno &r, Script &script, QString *erro)
{
    const Banco &loja = t.dm().banco();
    // Cash-book methods are those with evento 0 in formas; only summary methods in this set get a
    // withdrawal.
    const auto lancadas = loja.registros(QStringLiteral("SELECT descricao FROM formas WHERE evento = 0"), {}, erro);
    if (!lancadas)
        return false;
    QSet<QString> doCaixa;
    for (const QSqlRecord &f : *lancadas)
        doCaixa.insert(f.value(0).toString());
    // One document number is reserved for the whole closing and shared by every withdrawal, while
    // each withdrawal takes its own movement number below.
    const auto documento = proximo_movimento(loja, erro);
    if (!documento)
        return false;
    const QDateTime agora = t.relogio().agora();
    const TurnoTerminal onde{r.numero(), turnos.terminal(), turnos.ip()};
    for (const TotalForma &f : r.formas) {
        if (!doCaixa.contains(f.forma))
            continue;
        const auto m = proximo_movimento(loja, erro);
        if (!m)
            return false;
        // The withdrawal takes the method's whole summary total, whatever its sign.
        const Movimento sangria{.status = StatusMovimento::Sangria, .operador = t.sessao().quem, .descricao = {},
                                .documento = zeros_esquerda(*documento, 6), .forma = f.forma, .saida = f.valor,
                                .movimento = *m};
        // Both rows go into the script, not the database; nothing is posted until fecha_turno runs
        // the script.
        const ComandoSql linha = comando_insercao(loja, QStringLiteral("pdv1"),
                                                  valores_movimento(agora, onde, sangria, sangria.operador));
        const ComandoSql caixa = comando_insercao(
            loja, QStringLiteral("caixa"),
            {{QStringLiteral("data"), agora.date()},
             {QStringLiteral("descricao"), QStringLiteral("SANGRIA FECHAMENTO DE CAIXA")},
             {QStringLiteral("forma"), f.forma},
             {QStringLiteral("entrada"), f.valor},
             {QStringLiteral("saida"), 0.0},
             {QStringLiteral("movimento"), *m},
             {QStringLiteral("movimentocaixa"), *m},
             {QStringLiteral("status"), QStringLiteral("INCLUSÃO")},
             {QStringLiteral("origem"), QStringLiteral("BALCAO")},
             {QStringLiteral("hora"), semMilissegundos(agora.time())},
             {QStringLiteral("id"), 81},
             {QStringLiteral("terminal"), turnos.terminal()},
             {QStringLiteral("caixa"), t.configLoja().contacaixa.value_or(1)},
             {QStringLiteral("serial"), turnos.ip()},
             {QStringLiteral("operador"), t.sessao().atendente}});
        // The first write that fails stops the loop; rows already in the script are discarded when
        // fecha_turno removes the file.
        if (!script.grava(linha.sql, linha.valores) || !script.grava(caixa.sql, caixa.valores)) {
            if (erro)
                *erro = QStringLiteral("Não foi possível gravar %1").arg(script.arquivo());
            return false;
        }
    }
    return true;
}

// Detailed mode: every cash-book movement of the shift copied as it was,
// named after whom it was for.
bool copiasDoTurno(Terminal &t, const Turnos &turnos, const ResumoTurno &r, Script &script, QString *erro)
{
    const Banco &loja = t.dm().banco();
    for (const QSqlRecord &m : r.movimentos) {
        // Only cash-book movements, those with evento 0, are copied.
        if (m.value(QStringLiteral("evento")).toInt() != 0)
            continue;
        // Trimming drops the joining space when no name is found, e.g. "VENDA" with no customer
        // stays "VENDA".
        const QString descricao =
            (m.value(QStringLiteral("descricao")).toString() + u' ' + nomeDoMovimento(loja, m)).trimmed();
        // A movement without a sale has cupom 0, so its document reads "0".
        const int cupom = m.value(QStringLiteral("cupom")).toInt();
        const qlonglong movimento = m.value(QStringLiteral("movimento")).toLongLong();
        const ComandoSql copia = comando_insercao(
            loja, QStringLiteral("caixa"),
            {{QStringLiteral("data"), m.value(QStringLiteral("data")).toDate()},
             {QStringLiteral("hora"), m.value(QStringLiteral("hora")).toTime()},
             {QStringLiteral("descricao"), descricao},
             {QStringLiteral("documento"), QString::number(cupom)},
             {QStringLiteral("entrada"), m.value(QStringLiteral("entrada")).toDouble()},
             {QStringLiteral("saida"), m.value(QStringLiteral("saida")).toDouble()},
             {QStringLiteral("forma"), m.value(QStringLiteral("forma")).toString()},
             {QStringLiteral("movimento"), movimento},
             {QStringLiteral("movimentocaixa"), movimento},
             {QStringLiteral("id"), 99},
             {QStringLiteral("terminal"), turnos.terminal()},
             {QStringLiteral("status"), QStringLiteral("INCLUSAO")},
             {QStringLiteral("origem"), QStringLiteral("OX")},
             {QStringLiteral("caixa"), t.configLoja().contasangria.value_or(0)},
             {QStringLiteral("serial"), turnos.ip()},
             {QStringLiteral("operador"), t.sessao().quemfez},
             {QStringLiteral("cc"), t.configLoja().ccvenda},
             {QStringLiteral("cupom"), cupom}});
        if (!script.grava(copia.sql, copia.valores)) {
            if (erro)
                *erro = QStringLiteral("Não foi possível gravar %1").arg(script.arquivo());
            return false;
        }
    }
    return true;
}

} // namespace

bool fecha_turno(Terminal &t, const Turnos &turnos, const ResumoTurno &r, QString *erro)
{
    // One script file per shift, named from its number, so a rerun for the same shift finds and
    // replaces the same file.
    Script script(t.dm().pastaTrabalho(), QStringLiteral("turno_%1.txt").arg(zeros_esquerda(r.numero(), 9)));
    // What an interrupted closing left in the file never ran: it starts afresh.
    QFile::remove(script.arquivo());
    // The store setting is read on each closing; the chosen builder fills the script, and on
    // failure it leaves erro set.
    const bool escrito = lancaDetalhado(t.dm().banco()) ? copiasDoTurno(t, turnos, r, script, erro)
                                                        : sangriasDeFechamento(t, turnos, r, script, erro);
    if (!escrito) {
        QFile::remove(script.arquivo());
        return false;
    }
    // The totals seen when the summary opened, before the closing withdrawals.
    const FigurasTurno &f = r.figuras;
    const ComandoSql fecha = turnos.comandoFecha(r.numero(), f.entradas, f.saidas, f.saldo);
    // The closing command is written after every posting row, together with 1 and the message for
    // a shift already closed.
    if (!script.grava(fecha.sql, fecha.valores, 1, QStringLiteral("O turno %1 já foi fechado !").arg(r.numero()))) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar %1").arg(script.arquivo());
        return false;
    }
    const ResultadoScript feito = executa_script(t.dm().banco(), script, false, 3);
    // Anything but Executado is a failure, and its error is passed on as it is.
    if (feito.situacao != ResultadoScript::Executado) {
        if (erro)
            *erro = feito.erro;
        return false;
    }
    return true;
}

bool imprime_resumo_grafico(Terminal &t, ImpressaoGrafica &grafica, const ResumoTurno &resumo, double saldo)
{
    const QString logo = QDir(t.dm().pastaTrabalho()).filePath(QStringLiteral("logo.bmp"));
    const RelatorioGrafico relatorio = relatorio_resumo(resumo, t.configLoja().dados,
                                                        QFileInfo::exists(logo) ? logo : QString(), t.relogio().hoje(), saldo);
    return grafica.imprime(DocumentoRelatorio({relatorio}));
}

ResumoCaixa::ResumoCaixa(Terminal &terminal, ExtrasResumo extras)
    : m_terminal(terminal)
    , m_extras(std::move(extras))
{
}

QString ResumoCaixa::pastaTrabalho() const
{
    return m_terminal.dm().pastaTrabalho();
}

bool ResumoCaixa::carrega(const std::function<void(const QString &)> &passo)
{
    auto diz = [&passo](const char *texto) {
        if (passo)
            passo(QString::fromUtf8(texto));
    };
    const Banco &loja = m_terminal.dm().banco();
    QString erro;
    // The step texts are sent in order; all four cancellation steps are announced before the
    // single cancellation load.
    diz("Calculando Formas de Pagamento...");
    auto resumo = carrega_resumo(loja, m_extras.turno.numero, &erro);
    if (resumo) {
        // m_resumo is replaced as soon as the summary loads, even when the cancellations then
        // fail.
        m_resumo = std::move(*resumo);
        diz("Calculando cancelamentos...");
        diz("Calculando operações...");
        diz("Calculando cupons cancelados...");
        diz("Calculando valor dos cancelamentos...");
        if (auto cancelamentos = carrega_cancelamentos(loja, m_extras.turno.numero, &erro)) {
            m_cancelamentos = std::move(*cancelamentos);
            return true;
        }
    }
    m_terminal.interacao().bipe();
    // An empty error means the summary load found nothing, so the operator is told the shift was
    // not found.
    m_terminal.interacao().alerta(erro.isEmpty() ? QStringLiteral("O turno %1 não foi encontrado !").arg(m_extras.turno.numero)
                                                 : erro);
    return false;
}

bool ResumoCaixa::imprime80mm(bool detalhes)
{
    // Prints whatever carrega loaded and returns the print result unchanged.
    return m_terminal.impressao().imprime_documento(
        resumo_terminal(m_resumo, m_cancelamentos, m_extras.turnos.terminal(), m_terminal.relogio().agora(), detalhes), true);
}

bool ResumoCaixa::imprimeGrafico()
{
    return imprime_resumo_grafico(m_terminal, m_extras.grafica, m_resumo, m_resumo.figuras.saldo);
}

void ResumoCaixa::verMovimento(int linha)
{
    Interacao &i = m_terminal.interacao();
    // A row outside the movements, or one without a sale (cupom 0 or less), is refused with the
    // same alert.
    const int venda = linha >= 0 && linha < m_resumo.movimentos.size()
                          ? m_resumo.movimentos.at(linha).value(QStringLiteral("cupom")).toInt()
                          : 0;
    if (venda <= 0) {
        i.bipe();
        i.alerta(QStringLiteral("O lançamento selecionado não é proveniente de venda !"));
        return;
    }
    // When OX_prevenda is set, viewing the sale is refused, even for a valid sale.
    if (m_terminal.path().booleano(QStringLiteral("OX_prevenda"))) {
        i.bipe();
        i.alerta(QStringLiteral("O Orvex não está habilitado para essa operação !"));
        return;
    }
    // With no verVenda, the operator is told the operation is not available, without a beep.
    if (!m_extras.verVenda) {
        i.alerta(QStringLiteral("Operação ainda não disponível neste terminal."));
        return;
    }
    m_extras.verVenda(venda);
}

bool ResumoCaixa::encerra(bool detalhes)
{
    Interacao &i = m_terminal.interacao();
    i.bipe();
    // Refusing the first question leaves the shift open and prints nothing.
    if (!i.alerta(QStringLiteral("Deseja fechar o caixa ?!"), 1))
        return false;
    if (i.alerta(QStringLiteral("Imprimir resumo ?!"), 1))
        imprime80mm(detalhes);
    QString erro;
    // Closes with the summary read by carrega, so the totals posted are those shown when the
    // summary opened.
    if (!fecha_turno(m_terminal, m_extras.turnos, m_resumo, &erro)) {
        i.bipe();
        i.alerta(erro);
        return false;
    }
    // Logged only after the script ran, with the close time from the terminal's clock and the
    // summary's saldo.
    m_terminal.log().grava_log(QStringLiteral("TURNO %1 FECHADO EM %2 SALDO R$ %3")
                                   .arg(m_resumo.numero())
                                   .arg(m_terminal.relogio().agora().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))
                                   .arg(formata_valor(m_resumo.figuras.saldo).trimmed()));
    return true;
}

} // namespace orvex

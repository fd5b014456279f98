/*
 * Turns a cash movement into a row of pdv1 and writes it. The row is either written in its own
 * transaction together with the operation's other statements, or appended to a sale's script.
 * valores_movimento gives the columns and comando_movimento makes the INSERT through
 * Banco::sqlInsere. grava_movimento and grava_script_movimento decide where the INSERT runs.
 * desc_operacao gives the text that names a status code.
 */
#include "movimentos.h"

#include "data/banco.h"
#include "data/funcoes.h"
#include "data/relogio.h"
#include "data/script.h"
#include "data/sessao.h"

namespace orvex {

QString desc_operacao(int status)
{
    // The int is cast unchecked, so a code with no case, such as 8, falls to default.
    switch (StatusMovimento(status)) {
    case StatusMovimento::Vendas:
        return QStringLiteral("Vendas");
    case StatusMovimento::RecebimentoConta:
        return QStringLiteral("Recebimento de conta");
    case StatusMovimento::RecebimentoAvulso:
        return QStringLiteral("Recebimento avulso");
    case StatusMovimento::RecebimentoAntecipado:
        return QStringLiteral("Recebimento antecipado");
    case StatusMovimento::Suprimento:
        return QStringLiteral("SUPRIMENTO");
    case StatusMovimento::Troca:
        return QStringLiteral("TROCA");
    case StatusMovimento::RecebimentoConvenio:
        return QStringLiteral("Recebimento de Convenio");
    case StatusMovimento::AntecipacaoOS:
        return QStringLiteral("Antecipações de OS");
    case StatusMovimento::EncerramentoOS:
        return QStringLiteral("Encerramento de OS");
    case StatusMovimento::Troco:
        return QStringLiteral("Troco");
    case StatusMovimento::Sangria:
        return QStringLiteral("SANGRIA");
    case StatusMovimento::VendaPrazo:
        return QStringLiteral("Venda a prazo");
    case StatusMovimento::TeleEntrega:
        return QStringLiteral("TELE ENTREGA");
    case StatusMovimento::DevolucaoValor:
        return QStringLiteral("DEVOLUÇÃO DE VALOR");
    case StatusMovimento::Estorno:
        return QStringLiteral("ESTORNO/CANCELAMENTO");
    default:
        return QStringLiteral("INDEFINIDO");
    }
}

Valores valores_movimento(const QDateTime &agora, const TurnoTerminal &onde, const Movimento &m,
                          std::optional<int> operador)
{
    // numero holds the shift, serie the terminal's address and coo the document.
    Valores valores{{QStringLiteral("numero"), onde.turno},
                    {QStringLiteral("serie"), onde.endereco},
                    {QStringLiteral("coo"), m.documento},
                    {QStringLiteral("terminal"), onde.terminal},
                    {QStringLiteral("data"), agora.date()},
                    {QStringLiteral("hora"), agora.time().addMSecs(-agora.time().msec())},
                    {QStringLiteral("entrada"), m.entrada},
                    {QStringLiteral("saida"), m.saida},
                    {QStringLiteral("status"), int(m.status)},
                    {QStringLiteral("forma"), m.forma},
                    {QStringLiteral("cupom"), m.cupom},
                    {QStringLiteral("evento"), m.evento},
                    {QStringLiteral("movimento"), m.movimento},
                    {QStringLiteral("descricao"), m.descricao}};
    // The column exists only when an operator is given. The script path passes none, so its rows
    // carry no operator column.
    if (operador)
        valores.append({QStringLiteral("operador"), *operador});
    return sem_textos_nulos(std::move(valores));
}

namespace {

// The movement row's insert.
ComandoSql comando_movimento(const Banco &banco, const QDateTime &agora, const TurnoTerminal &onde, const Movimento &m,
                             std::optional<int> operador)
{
    ComandoSql comando;
    // sqlInsere returns the SQL text and fills comando.valores with the bound values through the
    // pointer.
    comando.sql = banco.sqlInsere(QStringLiteral("pdv1"), valores_movimento(agora, onde, m, operador), &comando.valores);
    return comando;
}

} // namespace

bool grava_movimento(const Banco &banco, const Relogio &relogio, const Sessao &sessao, const TurnoTerminal &onde,
                     const Movimento &movimento, const QList<ComandoSql> &junto, QString *erro)
{
    // The movement's own operator is used first, then the session's quem. The statement is built
    // before the transaction opens.
    const ComandoSql linha =
        comando_movimento(banco, relogio.agora(), onde, movimento, movimento.operador.value_or(sessao.quem));
    // The movement row runs first, then each statement in junto in order, all in the same
    // transaction. The commit result alone decides success.
    Transacao t(banco);
    t.executa(linha.sql, linha.valores);
    for (const ComandoSql &c : junto)
        t.executa(c.sql, c.valores);
    if (!t.commit()) {
        // The error text is copied only when the caller asked for it.
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

bool grava_script_movimento(const Banco &banco, Script &script, const Relogio &relogio, const TurnoTerminal &onde,
                            const Movimento &movimento)
{
    // No operator is given, so the row written into the script has no operator column.
    const ComandoSql linha = comando_movimento(banco, relogio.agora(), onde, movimento, std::nullopt);
    // The statement is only appended here. It runs when the sale closing runs the script.
    return script.grava(linha.sql, linha.valores);
}

ComandoSql comando_insercao(const Banco &banco, const QString &tabela, Valores valores)
{
    ComandoSql comando;
    // Null texts are replaced before the INSERT is built, so every text column gets a value.
    comando.sql = banco.sqlInsere(tabela, sem_textos_nulos(std::move(valores)), &comando.valores);
    return comando;
}

} // namespace orvex

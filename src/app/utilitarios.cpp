/*
 * Runs the sale screen's utility commands against the sale in progress. libera is a gate that
 * checks whether a menu command may open. lancaPerdas posts the product lines as stock losses.
 * iniciaInventario takes an inventory up to the point of getting its movement number. Both
 * operations call dadosDeOs first, so a sale loaded from a service order is refused before
 * anything is read or written. lancaPerdas does its reads first: kit compositions, then costs,
 * then stock levels. It then writes the stock exits and the loss rows in one transaction, and
 * empties the sale only after that transaction commits.
 */
#include "utilitarios.h"

#include "data/banco.h"
#include "data/contadores.h"
#include "data/dm.h"
#include "data/estoque.h"
#include "data/interacao.h"
#include "data/relogio.h"
#include "print/terminal.h"
#include "sale/linhas_venda.h"
#include "sale/venda_em_curso.h"

#include <QHash>

namespace orvex {

namespace {

// A loss stamps neither a sale nor a purchase date.
constexpr int origemPerda = 3;

} // namespace

// Beeps, then shows the message. It always returns false, so a bool method can refuse with a
// single `return recusa(...)`.
bool UtilitariosVenda::recusa(const QString &mensagem)
{
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(mensagem);
    return false;
}

// The result is inverted: true means the sale came from a service order and the operator has
// already been told. Callers stop on true.
bool UtilitariosVenda::dadosDeOs()
{
    if (m_venda.os_carregada() <= 0)
        return false;
    recusa(QStringLiteral("Operação não permitida. Dados procedentes de OS !"));
    return true;
}

bool UtilitariosVenda::libera(QChar comando)
{
    Interacao &interacao = m_terminal.interacao();
    // Checks a permission code and shows the refusal text when it is not granted. An empty text
    // makes the refusal silent, as for N.
    const auto permissao = [this, &interacao](int codigo, const QString &recusa) {
        if (m_terminal.permissoes().autorizado(codigo))
            return true;
        if (!recusa.isEmpty())
            interacao.alerta(recusa);
        return false;
    };
    // The command is upper-cased first, so 'f' and 'F' behave the same. A character outside
    // Latin-1 becomes 0, falls to the default branch and passes.
    switch (comando.toUpper().toLatin1()) {
    case 'F':
        // With the prevenda option set, F is refused before its permission is even checked.
        if (m_terminal.path().booleano(QStringLiteral("OX_prevenda"))) {
            interacao.alerta(QStringLiteral("O Orvex não está habilitado para essa operação !"));
            return false;
        }
        return permissao(227, QStringLiteral("Usuário não autorizado a realizar a operação ! (227)"));
    case 'J':
        return permissao(224, QStringLiteral("Usuário não autorizado a realizar a operação !"));
    case 'L':
        return permissao(170, QStringLiteral("Usuário não autorizado a efetuar a operação !"));
    case 'N':
        return permissao(224, {});
    case 'P':
        // P only passes on a sale with no lines at all, of any type.
        if (m_venda.quantidadeLinhas() > 0) {
            interacao.alerta(QStringLiteral("Não é possível realizar esta operação !"));
            return false;
        }
        return true;
    case 'O':
        if (m_venda.os_carregada() > 0) {
            interacao.alerta(QStringLiteral("Operação não permitida. Dados procedentes de OS !"));
            return false;
        }
        return true;
    default:
        return true;
    }
}

bool UtilitariosVenda::lancaPerdas()
{
    if (dadosDeOs())
        return false;
    if (!m_terminal.permissoes().autorizado(213)) {
        m_terminal.interacao().alerta(QStringLiteral("Usuário não autorizado para a operacao !!"));
        return false;
    }
    QList<LinhaVenda> linhas;
    QList<QPair<int, double>> produtos;
    QList<int> codigos;
    // Only product lines with a positive code count. Other line types are skipped, as are product
    // lines without a code. `linhas`, `produtos` and `codigos` stay parallel, one entry per kept
    // line.
    for (const LinhaVenda &l : m_venda.linhas()) {
        if (l.tipo != TipoLinha::Produto || l.codigo <= 0)
            continue;
        linhas << l;
        produtos.append({l.codigo, l.qtde});
        codigos << l.codigo;
    }
    const Banco &loja = m_terminal.dm().banco();
    // Compositions are read before any write. If this read fails, the method refuses and nothing
    // has been changed.
    const auto kits = composicoes(loja, codigos);
    if (!kits)
        return recusa(QStringLiteral("Não foi possível ler os produtos da venda !"));
    // Each product's cost and the stock the loss leaves from.
    QHash<int, QPair<double, double>> produto;
    // Cost and stock are read outside the transaction, so `estoque` is the level before this loss.
    // A product whose query fails or finds no row is left out of the hash. Its loss row then gets
    // the default pair: cost 0 and stock 0.
    for (const int codigo : std::as_const(codigos))
        if (auto q = loja.consulta(QStringLiteral("SELECT custo, qtde FROM produtos WHERE codigo = ?"), {codigo}); q && q->next())
            produto.insert(codigo, {q->value(0).toDouble(), q->value(1).toDouble()});
    const QDateTime agora = m_terminal.relogio().agora();
    const QDate hoje = agora.date();

    // The goods leave the stock (never set to the lost quantity) and each
    // loss is recorded with the stock it left, all or nothing.
    Transacao t(loja);
    // The stock exits are built from the compositions, so each product's stock movement follows
    // its composition. origemPerda is passed as the origin.
    for (const ComandoSql &c : comandos_estoque_kits(*kits, produtos, SaidaEstoque, hoje, origemPerda))
        t.executa(c.sql, c.valores);
    for (const LinhaVenda &l : std::as_const(linhas)) {
        const auto [custo, estoque] = produto.value(l.codigo);
        // The time is stored without milliseconds: 14:05:09.437 becomes 14:05:09. estoqueatual is
        // the prior stock minus the lost quantity: stock 10 and quantity 3 give 7.
        t.insere(QStringLiteral("perdas"), {{QStringLiteral("data"), hoje},
                                            {QStringLiteral("hora"), agora.time().addMSecs(-agora.time().msec())},
                                            {QStringLiteral("codigo"), l.codigo},
                                            {QStringLiteral("ref"), l.ref},
                                            {QStringLiteral("descricao"), l.descricao},
                                            {QStringLiteral("un"), l.un},
                                            {QStringLiteral("marca"), l.marca},
                                            {QStringLiteral("similar"), l.numero},
                                            {QStringLiteral("qtde"), l.qtde},
                                            {QStringLiteral("custo"), custo},
                                            {QStringLiteral("venda"), l.valor},
                                            {QStringLiteral("estoque"), estoque},
                                            {QStringLiteral("estoqueatual"), estoque - l.qtde},
                                            {QStringLiteral("funcion"), m_terminal.sessao().quemfez},
                                            {QStringLiteral("motivo"), 0},
                                            {QStringLiteral("dt_lcto"), hoje}});
    }
    // If the commit fails, the sale is left untouched. The operator sees the transaction's error.
    if (!t.commit())
        return recusa(t.erro());
    QString erro;
    // The sale is emptied only after the losses are stored. If this step fails, the losses stay
    // recorded and the error is shown.
    if (!m_venda.encerra(&erro))
        return recusa(erro);
    return true;
}

std::optional<int> UtilitariosVenda::iniciaInventario()
{
    if (dadosDeOs())
        return std::nullopt;
    bool temProduto = false;
    // True as soon as any line is a product with a positive code.
    for (const LinhaVenda &l : m_venda.linhas())
        temProduto = temProduto || (l.tipo == TipoLinha::Produto && l.codigo > 0);
    if (!temProduto) {
        recusa(QStringLiteral("Não foi selecionado produto para fechar o inventário !"));
        return std::nullopt;
    }
    // The second argument makes the alert a question. A "no" ends the method without a message,
    // and so does a refused permission here.
    if (!m_terminal.interacao().alerta(QStringLiteral("Deseja inventariar os produtos selecionados ?!"), 1) ||
        !m_terminal.permissoes().autorizado(240))
        return std::nullopt;
    QString erro;
    // The number is taken only after every check has passed. On failure the database error is
    // shown and the empty optional is returned.
    const auto movimento = proximo_movimento(m_terminal.dm().banco(), &erro);
    if (!movimento)
        recusa(erro);
    return movimento;
}

} // namespace orvex

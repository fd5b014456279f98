/*
 * Builds and runs the SQL that changes a product's stock. comando_estoque turns one movement into
 * one UPDATE on produtos; movimenta_estoque runs it at once through Banco, and
 * grava_script_estoque appends it to a Script instead. The kit variants first expand each product
 * into the products that really move: componentes reads one product and its prod1 rows,
 * composicoes reads many in one query, and movimentos_kits multiplies the shares and sorts the
 * result by product code. comandos_estoque_kits emits one statement per movement, while
 * comando_estoque_kits folds them all into one UPDATE joined to a VALUES list.
 */
#include "estoque.h"

#include "banco.h"
#include "funcoes.h"
#include "script.h"

#include <QMap>

#include <map>

namespace orvex {

std::optional<ComandoSql> comando_estoque(int produto, int tipo, const QDate &data, double qtde, int origem)
{
    // Rounded to five decimals by the ABNT rule before binding, so 1.234565 becomes 1.23456, the
    // half going to the even digit.
    const QVariant q = arredonda_abnt(qtde, 5);
    switch (tipo) {
    case SaidaEstoque:
        // Only a sale stamps data_ultima_venda; an outgoing movement of any other origin only
        // subtracts.
        if (origem == OrigemVenda)
            return ComandoSql{QStringLiteral("UPDATE produtos SET qtde = COALESCE(qtde, 0) - ?, data_ultima_venda = ? WHERE codigo = ?"),
                              {q, data, produto}};
        return ComandoSql{QStringLiteral("UPDATE produtos SET qtde = COALESCE(qtde, 0) - ? WHERE codigo = ?"), {q, produto}};
    case EntradaEstoque:
        // Likewise only a purchase stamps data_ultima_compra.
        if (origem == OrigemCompra)
            return ComandoSql{QStringLiteral("UPDATE produtos SET qtde = COALESCE(qtde, 0) + ?, data_ultima_compra = ? WHERE codigo = ?"),
                              {q, data, produto}};
        return ComandoSql{QStringLiteral("UPDATE produtos SET qtde = COALESCE(qtde, 0) + ? WHERE codigo = ?"), {q, produto}};
    // Both adjustment kinds overwrite the quantity instead of adding to it, and they stamp
    // data_ultima_atualizacao whatever the origin.
    case AjusteEstoque:
    case AjusteEstoque3:
        return ComandoSql{QStringLiteral("UPDATE produtos SET qtde = ?, data_ultima_atualizacao = ? WHERE codigo = ?"),
                          {q, data, produto}};
    default:
        return std::nullopt;
    }
}

bool movimenta_estoque(const Banco &banco, int produto, int tipo, const QDate &data, double qtde, int origem, QString *erro)
{
    const auto c = comando_estoque(produto, tipo, data, qtde, origem);
    // No statement (an unknown kind) counts as success, so nothing moves and no error is reported.
    return !c || banco.executa(c->sql, c->valores, erro);
}

bool grava_script_estoque(Script &script, int produto, int tipo, const QDate &data, double qtde, int origem)
{
    const auto c = comando_estoque(produto, tipo, data, qtde, origem);
    return !c || script.grava(c->sql, c->valores);
}

namespace {

// The products that actually move: the components of a kit with their
// quantities, or the product itself; nothing for a deleted or unknown code.
std::optional<QList<QPair<int, double>>> componentes(const Banco &banco, int produto, double qtde, QString *erro)
{
    // IS NOT TRUE also matches a null apagado, so a product never flagged counts as existing.
    auto existe = banco.consulta(QStringLiteral("SELECT codigo FROM produtos WHERE codigo = ? AND apagado IS NOT TRUE"),
                                 {produto}, erro);
    if (!existe)
        return std::nullopt;
    QList<QPair<int, double>> lista;
    // A deleted or unknown product gives an empty list, which callers treat as success with
    // nothing moved, unlike a failed query.
    if (!existe->next())
        return lista;
    auto kit = banco.consulta(QStringLiteral("SELECT codigo, qtde FROM prod1 WHERE produto = ? ORDER BY codigo"), {produto}, erro);
    if (!kit)
        return std::nullopt;
    while (kit->next())
        lista.append({kit->value(0).toInt(), qtde * kit->value(1).toDouble()});
    // With no prod1 rows the product is plain and moves itself by the full quantity.
    if (lista.isEmpty())
        lista.append({produto, qtde});
    return lista;
}

} // namespace

bool movimenta_estoque_kit(const Banco &banco, int produto, int tipo, const QDate &data, double qtde, int origem, QString *erro)
{
    const auto lista = componentes(banco, produto, qtde, erro);
    if (!lista)
        return false;
    // The loop stops at the first failure, and movements already run before it are not undone
    // here.
    for (const auto &[codigo, quantidade] : *lista)
        if (!movimenta_estoque(banco, codigo, tipo, data, quantidade, origem, erro))
            return false;
    return true;
}

bool grava_script_estoque_kit(const Banco &banco, Script &script, int produto, int tipo, const QDate &data, double qtde,
                              int origem)
{
    // The error text is discarded, so a failed read only shows as false.
    const auto lista = componentes(banco, produto, qtde, nullptr);
    if (!lista)
        return false;
    for (const auto &[codigo, quantidade] : *lista)
        if (!grava_script_estoque(script, codigo, tipo, data, quantidade, origem))
            return false;
    return true;
}

std::optional<QMap<int, QList<QPair<int, double>>>> composicoes(const Banco &banco, const QList<int> &produtos)
{
    QMap<int, QList<QPair<int, double>>> kits;
    // Empty input returns at once, so no query is run with an empty IN list.
    if (produtos.isEmpty())
        return kits;
    QStringList marcas;
    QVariantList codigos;
    for (int p : produtos) {
        marcas << QStringLiteral("?");
        codigos << p;
    }
    // The LEFT JOIN keeps a product with no prod1 rows as a single row whose component columns are
    // null.
    auto q = banco.consulta(QStringLiteral("SELECT p.codigo, k.codigo, k.qtde FROM produtos p "
                                           "LEFT JOIN prod1 k ON k.produto = p.codigo "
                                           "WHERE p.apagado IS NOT TRUE AND p.codigo IN (%1)")
                                .arg(marcas.join(u',')),
                            codigos);
    if (!q)
        return std::nullopt;
    // Each existing product and its components (none: it moves itself).
    while (q->next()) {
        // operator[] creates the entry even for a plain product, so an existing non-kit maps to an
        // empty list while deleted or unknown codes get no key at all.
        auto &lista = kits[q->value(0).toInt()];
        if (!q->value(1).isNull())
            lista.append({q->value(1).toInt(), q->value(2).toDouble()});
    }
    return kits;
}

namespace {

// Each product that actually moves with its quantity, by product.
std::multimap<int, double> movimentos_kits(const QMap<int, QList<QPair<int, double>>> &kits,
                                           const QList<QPair<int, double>> &produtos)
{
    // The multimap keeps entries sorted by product code and keeps duplicates in insertion order:
    // lines (10, 2) and (10, 3) for plain product 10 give two entries for 10.
    std::multimap<int, double> movimentos;
    for (const auto &[produto, qtde] : produtos) {
        const auto kit = kits.constFind(produto);
        if (kit == kits.constEnd())
            continue; // deleted or unknown: nothing moves
        // Only a plain product moves itself; a kit moves its components and never itself.
        if (kit->isEmpty())
            movimentos.emplace(produto, qtde);
        for (const auto &[componente, parte] : *kit)
            movimentos.emplace(componente, qtde * parte);
    }
    return movimentos;
}

} // namespace

QList<ComandoSql> comandos_estoque_kits(const QMap<int, QList<QPair<int, double>>> &kits,
                                        const QList<QPair<int, double>> &produtos, int tipo, const QDate &data,
                                        int origem)
{
    const std::multimap<int, double> movimentos = movimentos_kits(kits, produtos);
    QList<ComandoSql> comandos;
    // Statements follow ascending product code, one per entry, so a product on two lines gets two
    // statements.
    for (const auto &[codigo, quantidade] : movimentos)
        if (const auto c = comando_estoque(codigo, tipo, data, quantidade, origem))
            comandos << *c;
    return comandos;
}

std::optional<ComandoSql> comando_estoque_kits(const QMap<int, QList<QPair<int, double>>> &kits,
                                               const QList<QPair<int, double>> &produtos, int tipo, const QDate &data,
                                               int origem)
{
    // atribuicao is the SET clause; depois holds its date parameter, which must bind after every
    // VALUES parameter because the SET text follows the WITH list.
    QString atribuicao;
    QVariantList depois;
    switch (tipo) {
    case SaidaEstoque:
        atribuicao = QStringLiteral("qtde = COALESCE(produtos.qtde, 0) - v.quantidade");
        if (origem == OrigemVenda) {
            atribuicao += QStringLiteral(", data_ultima_venda = ?");
            depois << data;
        }
        break;
    case EntradaEstoque:
        atribuicao = QStringLiteral("qtde = COALESCE(produtos.qtde, 0) + v.quantidade");
        if (origem == OrigemCompra) {
            atribuicao += QStringLiteral(", data_ultima_compra = ?");
            depois << data;
        }
        break;
    case AjusteEstoque:
    case AjusteEstoque3:
        atribuicao = QStringLiteral("qtde = v.quantidade, data_ultima_atualizacao = ?");
        depois << data;
        break;
    default:
        return std::nullopt;
    }
    // A product on several lines moves once by the sum (an adjustment keeps the last).
    std::map<int, double> soma;
    for (const auto &[codigo, quantidade] : movimentos_kits(kits, produtos)) {
        // For an adjustment the later line of the same product wins: lines (7, 5) then (7, 3) set
        // 3; otherwise they add up to 8.
        const double q = arredonda_abnt(quantidade, 5);
        if (tipo == AjusteEstoque || tipo == AjusteEstoque3)
            soma[codigo] = q;
        else
            soma[codigo] += q;
    }
    // Nothing left to move, for instance when every product is deleted or unknown, gives no
    // statement.
    if (soma.empty())
        return std::nullopt;
    // The casts give PostgreSQL the types of a VALUES list of parameters;
    // SQLite reads the same names as integer and real.
    QStringList linhas;
    ComandoSql c;
    // std::map yields one row per distinct product in ascending code order.
    for (const auto &[codigo, quantidade] : soma) {
        linhas << QStringLiteral("(CAST(? AS INTEGER), CAST(? AS DOUBLE PRECISION))");
        c.valores << codigo << arredonda_abnt(quantidade, 5);
    }
    // Appended last to match the order of the placeholders in the final text.
    c.valores += depois;
    // Products absent from v are not matched by the WHERE and stay untouched.
    c.sql = QStringLiteral("WITH v (codigo, quantidade) AS (VALUES %1) UPDATE produtos SET %2 FROM v "
                           "WHERE produtos.codigo = v.codigo")
                .arg(linhas.join(QStringLiteral(", ")), atribuicao);
    return c;
}

bool grava_script_estoque_kits(const Banco &banco, Script &script, const QList<QPair<int, double>> &produtos, int tipo,
                               const QDate &data, int origem)
{
    QList<int> codigos;
    for (const auto &p : produtos)
        codigos << p.first;
    const auto kits = composicoes(banco, codigos);
    // A failed read of the compositions writes nothing to the script.
    if (!kits)
        return false;
    // Stops at the first statement the script refuses.
    for (const ComandoSql &c : comandos_estoque_kits(*kits, produtos, tipo, data, origem))
        if (!script.grava(c.sql, c.valores))
            return false;
    return true;
}

} // namespace orvex

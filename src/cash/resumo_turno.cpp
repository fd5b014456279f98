/*
 * Loads the figures of one cash shift for the summary and cancellation screens. carrega_resumo
 * reads the shift's `pdv` row and its `pdv1` movements, then folds each movement into per-method
 * and per-operation lines and the overall figures, keeping the records for listing.
 * carrega_cancelamentos runs three independent queries: products of cancelled sales, their count
 * and total, and the `pdv2` item removals. Sums are built unrounded and rounded to the cent only
 * at the end.
 */
#include "resumo_turno.h"

#include "movimentos.h"

#include "data/banco.h"
#include "data/funcoes.h"

#include <QSqlField>

namespace orvex {

namespace {

// Every total goes through here once, after all rows are summed, so rounding differences between
// rows never add up.
double centavos(double valor)
{
    return arredonda_abnt(valor, 2);
}

// The line of `chave` in the list, created at the end on first use.
template<typename Lista, typename Igual, typename Nova>
auto &linhaDe(Lista &lista, Igual igual, Nova nova)
{
    // Linear search by the caller's predicate; a new line is appended, so lines keep the order in
    // which each key first appears (forms DIN, CAR, DIN give the lines DIN then CAR).
    for (auto &linha : lista)
        if (igual(linha))
            return linha;
    lista.append(nova());
    return lista.last();
}

} // namespace

int ResumoTurno::numero() const
{
    return turno.value(QStringLiteral("numero")).toInt();
}

std::optional<ResumoTurno> carrega_resumo(const Banco &banco, int turno, QString *erro)
{
    // Cleared first so a missing shift, which returns nothing without a database error, leaves
    // *erro empty.
    if (erro)
        erro->clear();
    const auto turnos = banco.registros(QStringLiteral("SELECT p.*, f.nome FROM pdv p LEFT JOIN funcion f ON f.codigo = p.codigo "
                                                       "WHERE p.numero = ?"),
                                        {turno}, erro);
    // A failed query and an unknown shift number both give nothing; only the first tells why in
    // *erro.
    if (!turnos || turnos->isEmpty())
        return std::nullopt;
    // Change is given back from the same drawer: it is no movement of its own.
    const auto movimentos = banco.registros(
        QStringLiteral("SELECT m.*, f.nome AS nome_operador FROM pdv1 m LEFT JOIN funcion f ON f.codigo = m.operador "
                       "WHERE m.numero = ? AND COALESCE(m.status, 0) <> ? ORDER BY m.data, m.hora, m.movimento"),
        {turno, int(StatusMovimento::Troco)}, erro);
    if (!movimentos)
        return std::nullopt;

    ResumoTurno r;
    r.turno = turnos->first();
    FigurasTurno &f = r.figuras;
    // Taken by copy because the record gets an extra `desc_operacao` field before it is listed.
    for (QSqlRecord m : *movimentos) {
        const int status = m.value(QStringLiteral("status")).toInt();
        const QString forma = m.value(QStringLiteral("forma")).toString();
        const double entrada = m.value(QStringLiteral("entrada")).toDouble();
        const double saida = m.value(QStringLiteral("saida")).toDouble();
        // One net amount feeds both the form and operation lines: entrada 10 and saida 2.5 add 7.5
        // to each.
        const double liquido = entrada - saida;
        linhaDe(r.formas, [&](const TotalForma &t) { return t.forma == forma; }, [&] { return TotalForma{forma}; })
            .valor += liquido;
        linhaDe(r.operacoes, [&](const TotalOperacao &t) { return t.status == status; },
                [&] { return TotalOperacao{status, desc_operacao(status)}; })
            .valor += liquido;
        f.entradas += entrada;
        f.saidas += saida;
        // Every movement lands in exactly one of `vendas` or `outras`, so before rounding the two
        // add up to entradas minus saidas.
        const bool venda = status == int(StatusMovimento::Vendas) || status == int(StatusMovimento::VendaPrazo);
        (venda ? f.vendas : f.outras) += liquido;
        QSqlField campo(QStringLiteral("desc_operacao"), QMetaType(QMetaType::QString));
        campo.setValue(desc_operacao(status));
        m.append(campo);
        r.movimentos << m;
    }
    for (TotalForma &t : r.formas)
        t.valor = centavos(t.valor);
    for (TotalOperacao &t : r.operacoes)
        t.valor = centavos(t.valor);
    f.entradas = centavos(f.entradas);
    f.saidas = centavos(f.saidas);
    // Derived from the already rounded entradas and saidas, so the shown balance is exactly their
    // shown difference: 100.004 and 0.002 give 100.00 − 0.00 = 100.00.
    f.saldo = centavos(f.entradas - f.saidas);
    f.vendas = centavos(f.vendas);
    f.outras = centavos(f.outras);
    return r;
}

std::optional<CancelamentosTurno> carrega_cancelamentos(const Banco &banco, int turno, QString *erro)
{
    CancelamentosTurno c;
    // A product deleted since is left out; one cancelled in several sales is one line.
    const auto produtos = banco.registros(
        QStringLiteral("SELECT i.codigo, SUM(i.qtde), p.ref, p.descricao, p.un, p.marca "
                       "FROM cupom1 i JOIN cupom c ON c.numero = i.numero JOIN produtos p ON p.codigo = i.codigo "
                       "WHERE c.estornado IS TRUE AND c.Turno_Numero = ? AND p.apagado IS NOT TRUE "
                       "GROUP BY i.codigo, p.ref, p.descricao, p.un, p.marca ORDER BY MIN(i.numero), i.codigo"),
        {turno}, erro);
    if (!produtos)
        return std::nullopt;
    // Columns are read by position, not select order: 0 code, 2 ref, 3 description, 4 unit, 5
    // `marca` as classe, and 1, the summed quantity, last.
    for (const QSqlRecord &p : *produtos)
        c.produtos << ProdutoCancelado{p.value(0).toInt(),      p.value(2).toString(), p.value(3).toString(),
                                       p.value(4).toString(),   p.value(5).toString(), p.value(1).toDouble()};

    auto receitas = banco.consulta(QStringLiteral("SELECT COUNT(*), SUM(total) FROM cupom WHERE Turno_Numero = ? "
                                                  "AND estornado IS TRUE"),
                                   {turno}, erro);
    if (!receitas)
        return std::nullopt;
    // The aggregate gives one row even with no cancelled sale; its NULL sum then reads as 0.
    if (receitas->next()) {
        c.receitas = receitas->value(0).toInt();
        c.valorReceitas = centavos(receitas->value(1).toDouble());
    }

    const auto itens = banco.registros(
        QStringLiteral("SELECT i.data, i.hora, p.descricao, i.qtde, i.valor, i.operador, f.nome, i.codigo "
                       "FROM pdv2 i LEFT JOIN produtos p ON p.codigo = i.codigo LEFT JOIN funcion f ON f.codigo = i.operador "
                       "WHERE i.numero = ? ORDER BY i.data, i.hora"),
        {turno}, erro);
    if (!itens)
        return std::nullopt;
    // Records are kept as read, with the product description and operator name joined; rows of a
    // deleted product or unknown operator stay, with those fields null.
    c.itens = *itens;
    // Summed unrounded over quantity times unit value and rounded once: 3 × 1.333 gives 3.999,
    // shown as 4.00.
    double valor = 0;
    for (const QSqlRecord &i : c.itens)
        valor += i.value(QStringLiteral("qtde")).toDouble() * i.value(QStringLiteral("valor")).toDouble();
    c.valorItens = centavos(valor);
    return c;
}

} // namespace orvex

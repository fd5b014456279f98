/*
 * Keeps the sale in progress in the terminal's local database, and reads the shop database for
 * customers, services, the NFC-e counter and stored sales. Each write goes through altera, which
 * runs the change and any rewritten header in one local transaction, updates m_cabecalho only
 * after the commit succeeds, then emits mudou. Each edit of the lines also rebuilds the
 * store-credit payments of payable titles in the same transaction. Closing follows an order:
 * marcaFechamento writes a mark into the header, vendaGravada finds the shop's cupom row carrying
 * it, and encerra empties the work tables; concluiGravada runs that last step for a sale already
 * stored.
 */
#include "venda_em_curso.h"

#include "data/banco.h"
#include "data/contadores.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/relogio.h"
#include "print/terminal.h"
#include "valores_venda.h"

#include <QUuid>

namespace orvex {

namespace {

// Rounds to the cent, the precision of the stored gross, net and payment sums.
double dois(double v)
{
    return arredonda_abnt(v, 2);
}

// The payment method of the rows written by refazValesDeTitulos; those rows are told apart by this
// method together with a negative value.
const QString vendaTitulos = QStringLiteral("VALE COMPRAS");

// The lines, the payments and the instalments emptied.
void esvazia(Transacao &t)
{
    // vendacab is not in the list, so the header survives unless altera is also given one to
    // rewrite.
    for (const char *tabela : {"venda", "venda1", "venda2"})
        t.executa(QStringLiteral("DELETE FROM %1").arg(QLatin1String(tabela)));
}

// Copies the transaction's error when the caller asked for it; it always returns false so callers
// can return its result directly.
bool falha(Transacao &t, QString *erro)
{
    if (erro)
        *erro = t.erro();
    return false;
}

} // namespace

void CabecalhoVenda::novaVenda()
{
    // Starting from a default-built header clears every other field, including the closing mark
    // and the reserved NFC-e number, so the next sale cannot inherit them.
    CabecalhoVenda nova;
    nova.atendente = atendente;
    nova.nomeAtendente = nomeAtendente;
    nova.vendedor = vendedor;
    nova.nomeVendedor = nomeVendedor;
    *this = nova;
}

ServicoCliente servico_do_cliente(const Banco &loja, const QSqlRecord &cliente)
{
    const int codigo = cliente.value(QStringLiteral("servico_codigo")).toInt();
    // A fee applies only when the flag is set and the code is positive. Otherwise, or when the
    // service row is missing, an empty service is returned, which aplica_servico turns into
    // clearing the fee.
    if (!cliente.value(QStringLiteral("servico_cobrar_taxa")).toBool() || codigo <= 0)
        return {};
    auto q = loja.consulta(QStringLiteral("SELECT descricao, valor FROM servicos WHERE codigo = ?"), {codigo});
    if (!q || !q->next())
        return {};
    return {codigo, q->value(0).toString(), q->value(1).toDouble()};
}

void aplica_servico(CabecalhoVenda &cabecalho, const ServicoCliente &servico)
{
    cabecalho.codigoServico = servico.codigo;
    cabecalho.descricaoServico = servico.descricao;
    cabecalho.valorServico = servico.valor;
}

VendaEmCurso::VendaEmCurso(Terminal &terminal, QObject *parent)
    : QObject(parent)
    , m_terminal(terminal)
    , m_local(terminal.dm().local())
    , m_loja(terminal.dm().banco())
{
}

// Every change: one local transaction, then the header kept in memory
// (when it changed) and the news that the sale changed.
bool VendaEmCurso::altera(const std::function<void(Transacao &)> &mudanca, QString *erro,
                          const std::optional<CabecalhoVenda> &cabecalho)
{
    Transacao t(m_local);
    // The change and the header rewrite share this transaction, so a failed commit leaves neither
    // in place.
    mudanca(t);
    if (cabecalho)
        gravaCabecalho(t, *cabecalho);
    if (!t.commit())
        return falha(t, erro);
    // m_cabecalho follows the stored header only after a successful commit, so on failure memory
    // and disk still agree.
    if (cabecalho)
        m_cabecalho = *cabecalho;
    emit mudou();
    return true;
}

// A row of a private table written: appended (id 0) or rewritten; its id.
std::optional<qlonglong> VendaEmCurso::gravaLinhaDe(const QString &tabela, qlonglong id, const Valores &valores,
                                                   QString *erro)
{
    const bool ok = altera(
        [&](Transacao &t) {
            // A non-zero id rewrites that row, and that same id is returned.
            if (id != 0) {
                t.atualiza(tabela, valores, QStringLiteral("rowid = ?"), {id});
            } else if (t.insere(tabela, valores)) {
                // The new row's rowid is read back through m_local. It is 0 when the query yields
                // nothing, and id stays 0 if the insert fails.
                auto q = m_local.consulta(QStringLiteral("SELECT last_insert_rowid()"));
                id = q && q->next() ? q->value(0).toLongLong() : 0;
            }
            // Only edits of the lines rebuild the title vouchers; payment rows written through
            // here leave them alone.
            if (tabela == QLatin1String("venda"))
                refazValesDeTitulos(t);
        },
        erro);
    return ok ? std::optional(id) : std::nullopt;
}

// --- the header -------------------------------------------------------------

void VendaEmCurso::gravaCabecalho(Transacao &t, const CabecalhoVenda &c)
{
    // vendacab holds a single row. It is emptied and inserted again, so every field is rewritten
    // each time.
    t.executa(QStringLiteral("DELETE FROM vendacab"));
    t.insere(QStringLiteral("vendacab"), {{QStringLiteral("codigocli"), c.cliente},
                                          {QStringLiteral("nome_cliente"), c.nomeCliente},
                                          {QStringLiteral("codigo_atendente"), c.atendente},
                                          {QStringLiteral("nome_atendente"), c.nomeAtendente},
                                          {QStringLiteral("codigo_vendedor"), c.vendedor},
                                          {QStringLiteral("nome_vendedor"), c.nomeVendedor},
                                          {QStringLiteral("id1"), c.id[0]},
                                          {QStringLiteral("id2"), c.id[1]},
                                          {QStringLiteral("id3"), c.id[2]},
                                          {QStringLiteral("id4"), c.id[3]},
                                          {QStringLiteral("codigo_servico"), c.codigoServico},
                                          {QStringLiteral("descricao_servico"), c.descricaoServico},
                                          {QStringLiteral("valor_servico"), c.valorServico},
                                          {QStringLiteral("tele_entrega"), c.teleEntrega},
                                          {QStringLiteral("data_entrega"), camposdb::valor(c.dataEntrega, Gravacao::Normal)},
                                          {QStringLiteral("hora_entrega"), camposdb::valor(c.horaEntrega, Gravacao::Normal)},
                                          {QStringLiteral("frete"), c.frete},
                                          {QStringLiteral("enderecoentrega"), c.enderecoEntrega},
                                          {QStringLiteral("bairroentrega"), c.bairroEntrega},
                                          {QStringLiteral("cidadeentrega"), c.cidadeEntrega},
                                          {QStringLiteral("obsentrega"), c.obsEntrega},
                                          {QStringLiteral("fechamento"), c.fechamento},
                                          {QStringLiteral("nro_nfce_definido"), c.nfceReservada}});
}

bool VendaEmCurso::defineCabecalho(const CabecalhoVenda &cabecalho, QString *erro)
{
    // An empty change, so only the header is written, through the same transaction and signal.
    return altera([](Transacao &) {}, erro, cabecalho);
}

void VendaEmCurso::restaura(const std::optional<Usuario> &operador)
{
    CabecalhoVenda c;
    auto q = m_local.consulta(QStringLiteral("SELECT codigocli, nome_cliente, codigo_atendente, nome_atendente, "
                                             "codigo_vendedor, nome_vendedor, id1, id2, id3, id4, codigo_servico, "
                                             "descricao_servico, valor_servico, tele_entrega, data_entrega, "
                                             "hora_entrega, frete, enderecoentrega, bairroentrega, cidadeentrega, "
                                             "obsentrega, fechamento, nro_nfce_definido FROM vendacab"));
    // Without a stored row the defaults of CabecalhoVenda stay.
    if (q && q->next()) {
        c.cliente = q->value(0).toInt();
        c.nomeCliente = q->value(1).toString();
        c.atendente = q->value(2).toInt();
        c.nomeAtendente = q->value(3).toString();
        c.vendedor = q->value(4).toInt();
        c.nomeVendedor = q->value(5).toString();
        for (int i = 0; i < 4; ++i)
            c.id[i] = q->value(6 + i).toString();
        c.codigoServico = q->value(10).toInt();
        c.descricaoServico = q->value(11).toString();
        c.valorServico = q->value(12).toDouble();
        c.teleEntrega = booleano(q->value(13));
        c.dataEntrega = q->value(14).toDate();
        c.horaEntrega = q->value(15).toTime();
        c.frete = q->value(16).toDouble();
        c.enderecoEntrega = q->value(17).toString();
        c.bairroEntrega = q->value(18).toString();
        c.cidadeEntrega = q->value(19).toString();
        c.obsEntrega = q->value(20).toString();
        c.fechamento = q->value(21).toString();
        c.nfceReservada = q->value(22).toInt();
    }
    // A stored customer is looked up again in the shop. Its current name wins, and a customer no
    // longer there is dropped together with its service fee.
    if (c.cliente != 0) {
        auto cliente = m_loja.consulta(QStringLiteral("SELECT nome FROM cliente WHERE codigo = ?"), {c.cliente});
        if (cliente && cliente->next()) {
            c.nomeCliente = cliente->value(0).toString();
        } else {
            c.cliente = 0;
            c.nomeCliente.clear();
            aplica_servico(c, {});
        }
    }
    // The operator replaces the stored attendant; the seller is filled only when none was stored.
    if (operador) {
        c.atendente = operador->codigo;
        c.nomeAtendente = operador->nome;
        if (c.vendedor == 0) {
            c.vendedor = operador->codigo;
            c.nomeVendedor = operador->nome;
        }
    }
    // Nothing is written here, so the adjusted header lives only in memory until the next altera
    // that carries a header.
    m_cabecalho = c;
}

// --- the lines ----------------------------------------------------------------

QList<LinhaVenda> VendaEmCurso::linhas() const
{
    QList<LinhaVenda> lista;
    // rowid is selected ahead of the line's columns. It gives both the id and the order of entry.
    const auto registros = m_local.registros(
        QStringLiteral("SELECT rowid, %1 FROM venda ORDER BY rowid").arg(lista_de_colunas<LinhaVenda>()));
    for (const QSqlRecord &r : registros.value_or(QList<QSqlRecord>{})) {
        lista << linha_de_registro<LinhaVenda>(r);
        lista.last().id = r.value(0).toLongLong();
    }
    return lista;
}

std::optional<LinhaVenda> VendaEmCurso::linha(qlonglong id) const
{
    auto q = m_local.consulta(QStringLiteral("SELECT %1 FROM venda WHERE rowid = ?").arg(lista_de_colunas<LinhaVenda>()),
                              {id});
    // A failed query and a missing row both give no line.
    if (!q || !q->next())
        return std::nullopt;
    LinhaVenda l = linha_de_registro<LinhaVenda>(q->record());
    l.id = id;
    return l;
}

int VendaEmCurso::quantidadeLinhas() const
{
    auto q = m_local.consulta(QStringLiteral("SELECT count(*) FROM venda"));
    return q && q->next() ? q->value(0).toInt() : 0;
}

// The payable titles are paid with store credit: one payment row each,
// rebuilt with every change of the lines, so a title is never counted twice.
void VendaEmCurso::refazValesDeTitulos(Transacao &t) const
{
    // Only rows with this method and a negative value are removed, so the operator's own positive
    // store-credit payments stay.
    t.executa(QStringLiteral("DELETE FROM venda1 WHERE forma = ? AND valor < 0"), {vendaTitulos});
    // Each payable-title line that is not a return becomes one payment of minus its net, dated
    // today, in the order of the lines. For example, a title with a net of 150.00 gives −150.00 in
    // both valor and vlnominal.
    t.executa(QStringLiteral("INSERT INTO venda1 (venc, valor, vlnominal, forma, evento) "
                             "SELECT ?, -liquido, -liquido, ?, 0 FROM venda WHERE tipo = ? "
                             "AND devolucao IS NOT TRUE AND devolucao_fornecedor IS NOT TRUE ORDER BY rowid"),
              {m_terminal.relogio().hoje(), vendaTitulos, int(TipoLinha::TituloPagar)});
}

std::optional<qlonglong> VendaEmCurso::gravaLinha(const LinhaVenda &linha, QString *erro)
{
    return gravaLinhaDe(QStringLiteral("venda"), linha.id, valores_da_linha(linha), erro);
}

bool VendaEmCurso::apagaLinha(qlonglong id, QString *erro)
{
    return altera(
        [&](Transacao &t) {
            t.executa(QStringLiteral("DELETE FROM venda WHERE rowid = ?"), {id});
            refazValesDeTitulos(t);
        },
        erro);
}

bool VendaEmCurso::apagaSemProduto(QString *erro)
{
    return altera(
        [&](Transacao &t) {
            // Lines with product code 0 are the ones without a product.
            t.executa(QStringLiteral("DELETE FROM venda WHERE codigo = 0"));
            refazValesDeTitulos(t);
        },
        erro);
}

std::optional<VendaEmCurso::Acrescimo> VendaEmCurso::acresceUltimaLinha(double acrescimo, QString *erro)
{
    // The last line entered is the one with the highest rowid.
    auto q = m_local.consulta(
        QStringLiteral("SELECT rowid, qtde, valor, descontop, bruto, liquido FROM venda ORDER BY rowid DESC LIMIT 1"), {}, erro);
    // A failed query is an error and returns no value; an empty sale is a success with both raises
    // at 0.
    if (!q)
        return std::nullopt;
    if (!q->next())
        return Acrescimo{}; // no line to raise
    const qlonglong id = q->value(0).toLongLong();
    // A quantity of 0 or less counts as 1, so the division below stays defined.
    const double qtde = q->value(1).toDouble() > 0 ? q->value(1).toDouble() : 1;
    // A line given away whole cannot carry a raise under its discount: the raise drops it.
    const double descontop = q->value(3).toDouble() < 100 ? q->value(3).toDouble() : 0.0;
    const double bruto = q->value(4).toDouble();
    const double liquido = q->value(5).toDouble();
    // The unit value is solved back from the wanted net: (net + raise) ÷ qty ÷ (1 − discount%).
    // Example: a net of 90.00, a raise of 10.00, 2 units and 10% off give 100 ÷ 2 ÷ 0.9 = 55.556.
    const double valor = arredonda_abnt((liquido + acrescimo) / qtde / (1 - descontop / 100.0), 3);
    const double novoBruto = dois(valor * qtde);
    // The net is recomputed by liquido_linha instead of being taken as net + raise, so it matches
    // what readers derive. In the example, (55.556 − 5.5556) × 2 gives 100.00.
    const double novoLiquido = liquido_linha(qtde, valor, descontop);
    const bool ok = altera(
        [&](Transacao &t) {
            // desconto is the per-unit discount to the cent, and liquidou is the per-unit net to
            // three decimals, both taken from the new unit value.
            t.executa(QStringLiteral("UPDATE venda SET valor = ?, descontop = ?, desconto = ?, liquidou = ?, liquido = ?, "
                                     "bruto = ? WHERE rowid = ?"),
                      {valor, descontop, dois(valor * descontop / 100.0),
                       arredonda_abnt(valor - valor * descontop / 100.0, 3), novoLiquido, novoBruto, id});
            refazValesDeTitulos(t);
        },
        erro);
    if (!ok)
        return std::nullopt;
    // These are the differences the line actually took, which rounding can make differ from the
    // requested raise.
    return Acrescimo{dois(novoBruto - bruto), dois(novoLiquido - liquido)};
}

TotaisVenda VendaEmCurso::totais() const
{
    // One pass in the engine over the figures the totals need.
    TotaisVenda t;
    // The inner select turns nulls into 0 and computes r for each line, true for a customer or
    // supplier return. Return lines feed only the returns sum, type 10 lines add nothing to the
    // discount, and types 9, 8 and 1 feed mo, despesas and cr.
    auto q = m_local.consulta(QStringLiteral(
        "SELECT "
        "COALESCE(SUM(CASE WHEN r THEN 0 ELSE bruto END), 0), "
        "COALESCE(SUM(CASE WHEN r THEN 0 ELSE liquido END), 0), "
        "COALESCE(SUM(CASE WHEN r OR tipo = 10 THEN 0 ELSE bruto - liquido END), 0), "
        "COALESCE(SUM(CASE WHEN r THEN 0 ELSE minimo * qtde END), 0), "
        "COALESCE(SUM(CASE WHEN NOT r AND tipo = 9 THEN bruto ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN NOT r AND tipo = 8 THEN liquido ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN r THEN bruto ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN NOT r AND tipo = 1 THEN liquido ELSE 0 END), 0) "
        "FROM (SELECT COALESCE(bruto, 0) AS bruto, COALESCE(liquido, 0) AS liquido, COALESCE(desconto, 0) AS desconto, "
        "COALESCE(minimo, 0) AS minimo, COALESCE(qtde, 0) AS qtde, tipo, "
        "(devolucao IS TRUE OR devolucao_fornecedor IS TRUE) AS r FROM venda)"));
    if (q && q->next()) {
        // The order of these pointers must match the order of the SELECT's columns.
        double *campos[] = {&t.bruto, &t.liquido, &t.desconto, &t.minimo, &t.mo, &t.despesas, &t.devolucao, &t.cr};
        for (int i = 0; i < 8; ++i)
            *campos[i] = dois(q->value(i).toDouble());
    }
    return t;
}

double VendaEmCurso::total_sem_devolucao() const
{
    // Unlike totalLinhas, this total counts supplier returns.
    auto q = m_local.consulta(QStringLiteral("SELECT COALESCE(SUM(liquido), 0) FROM venda WHERE devolucao IS NOT TRUE"));
    return q && q->next() ? q->value(0).toDouble() : 0.0;
}

double VendaEmCurso::total_original() const
{
    // Sums preco × qtde over every line, returns included.
    auto q = m_local.consulta(QStringLiteral("SELECT COALESCE(SUM(preco * qtde), 0) FROM venda"));
    return q && q->next() ? q->value(0).toDouble() : 0.0;
}

int VendaEmCurso::os_carregada() const
{
    // The value of the last group returned is kept. If that osnro is null, or there are no lines,
    // the result is −1.
    auto q = m_local.consulta(QStringLiteral("SELECT osnro, count(osnro) FROM venda GROUP BY osnro"));
    QVariant ultimo;
    while (q && q->next())
        ultimo = q->value(0);
    return ultimo.isNull() ? -1 : ultimo.toInt();
}

double VendaEmCurso::totalLinhas() const
{
    auto q = m_local.consulta(QStringLiteral("SELECT COALESCE(SUM(liquido), 0) FROM venda WHERE devolucao IS NOT TRUE "
                                             "AND devolucao_fornecedor IS NOT TRUE"));
    return q && q->next() ? q->value(0).toDouble() : 0.0;
}

// --- payments and instalments ---------------------------------------------------

QList<LinhaPagamento> VendaEmCurso::pagamentos(QString *erro) const
{
    QList<LinhaPagamento> lista;
    const auto registros = m_local.registros(
        QStringLiteral("SELECT rowid, %1 FROM venda1 ORDER BY rowid").arg(lista_de_colunas<LinhaPagamento>()), {}, erro);
    for (const QSqlRecord &r : registros.value_or(QList<QSqlRecord>())) {
        lista << linha_de_registro<LinhaPagamento>(r);
        lista.last().id = r.value(0).toLongLong();
    }
    return lista;
}

std::optional<qlonglong> VendaEmCurso::gravaPagamento(const LinhaPagamento &p, QString *erro)
{
    return gravaLinhaDe(QStringLiteral("venda1"), p.id, valores_da_linha(p), erro);
}

namespace {

void insereParcelas(Transacao &t, const QList<Parcela> &parcelas)
{
    // The plan is replaced as a whole, never appended to.
    t.executa(QStringLiteral("DELETE FROM venda2"));
    for (const Parcela &p : parcelas)
        t.insere(QStringLiteral("venda2"), {{QStringLiteral("venc"), p.venc},
                                            {QStringLiteral("valor"), p.valor},
                                            {QStringLiteral("forma"), p.forma},
                                            {QStringLiteral("vlnominal"), p.nominal},
                                            {QStringLiteral("imprimeadicional"), false},
                                            {QStringLiteral("imprimecarne"), false}});
}

} // namespace

bool VendaEmCurso::gravaParcelas(const QList<Parcela> &parcelas, const QList<LinhaPagamento> &pagamentos,
                                 QString *erro)
{
    return altera(
        [&](Transacao &t) {
            insereParcelas(t, parcelas);
            // Payments are appended to the existing rows, unlike the instalments, which replace
            // the previous plan.
            for (const LinhaPagamento &p : pagamentos)
                t.insere(QStringLiteral("venda1"), valores_da_linha(p));
        },
        erro);
}

double VendaEmCurso::somaPagamentos() const
{
    auto q = m_local.consulta(QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM venda1"));
    return q && q->next() ? dois(q->value(0).toDouble()) : 0.0;
}

bool VendaEmCurso::limpaPagamentos(QString *erro)
{
    return altera(
        [&](Transacao &t) {
            // This also removes the title vouchers; they come back with the next edit of the
            // lines.
            t.executa(QStringLiteral("DELETE FROM venda1"));
        },
        erro);
}

bool VendaEmCurso::deduzTroco(double troco, const QString &formaTroco, QString *erro)
{
    return altera(
        [&](Transacao &t) {
            // Every row first loses any earlier change deduction, so calling this again with
            // another amount never deducts twice.
            t.executa(QStringLiteral("UPDATE venda1 SET saldo = valor, abatertroco = ?, valortroco = 0"), {false});
            if (troco > 0) {
                // The change method's row; without one, the last row that covers the change.
                auto linha = [this](const QString &sql, const QVariant &valor) -> QVariant {
                    auto q = m_local.consulta(sql, {valor});
                    return q && q->next() ? q->value(0) : QVariant();
                };
                QVariant rowid = linha(QStringLiteral("SELECT rowid FROM venda1 WHERE forma = ? ORDER BY rowid LIMIT 1"), formaTroco);
                if (rowid.isNull())
                    rowid = linha(QStringLiteral("SELECT rowid FROM venda1 WHERE valor >= ? ORDER BY rowid DESC LIMIT 1"), troco);
                // When no row is found, nothing is deducted and each saldo equals its value.
                if (!rowid.isNull())
                    t.executa(QStringLiteral("UPDATE venda1 SET abatertroco = ?, valortroco = ?, saldo = valor - ? WHERE rowid = ?"),
                              {true, troco, troco, rowid});
            }
        },
        erro);
}

// --- the whole sale -------------------------------------------------------------

bool VendaEmCurso::limpa(QString *erro)
{
    // The cleared header is built from the current one, so the attendant and seller carry over.
    CabecalhoVenda limpo = m_cabecalho;
    limpo.novaVenda();
    return altera(
        [](Transacao &t) {
            // venda2 is left in place here, unlike in limpa_venda and encerra.
            t.executa(QStringLiteral("DELETE FROM venda"));
            t.executa(QStringLiteral("DELETE FROM venda1"));
        },
        erro, limpo);
}

bool VendaEmCurso::limpa_venda(QString *erro)
{
    // No header is passed, so vendacab and m_cabecalho stay as they are.
    return altera(esvazia, erro);
}

std::optional<int> VendaEmCurso::reservaNfce(QString *erro)
{
    // A number already reserved is returned again, so the counter is drawn only while none is
    // stored.
    if (m_cabecalho.nfceReservada > 0)
        return m_cabecalho.nfceReservada;
    const auto numero = proximo_numero_nfce(m_loja, true, erro);
    if (!numero)
        return std::nullopt;
    CabecalhoVenda c = m_cabecalho;
    c.nfceReservada = *numero;
    // The number is returned only once it is stored in the header; otherwise the caller gets none.
    if (!defineCabecalho(c, erro))
        return std::nullopt;
    return *numero;
}

bool VendaEmCurso::marcaFechamento(QString *erro)
{
    // A mark already present is kept, so a repeated closing keeps looking for the same stored
    // sale.
    if (!m_cabecalho.fechamento.isEmpty())
        return true;
    CabecalhoVenda c = m_cabecalho;
    // A fresh UUID makes the mark unique to this closing.
    c.fechamento = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return defineCabecalho(c, erro);
}

std::optional<qlonglong> VendaEmCurso::vendaGravada() const
{
    if (m_cabecalho.fechamento.isEmpty())
        return std::nullopt;
    // The shop's cupom row carrying this mark is the stored sale.
    auto q = m_loja.consulta(QStringLiteral("SELECT numero FROM cupom WHERE fechamento = ?"), {m_cabecalho.fechamento});
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toLongLong();
}

bool VendaEmCurso::encerra(QString *erro)
{
    // The new header drops the closing mark and the NFC-e number, so the next sale starts
    // unclosed.
    CabecalhoVenda nova = m_cabecalho;
    nova.novaVenda();
    return altera(esvazia, erro, nova);
}

std::optional<qlonglong> VendaEmCurso::concluiGravada()
{
    const auto venda = vendaGravada();
    // Nothing is emptied when no stored sale carries the mark. If emptying fails, the work tables
    // stay and no number is returned.
    if (!venda || !encerra())
        return std::nullopt;
    return venda;
}

} // namespace orvex

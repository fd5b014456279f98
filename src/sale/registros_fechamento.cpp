/*
 * Turns a closed sale's data (`DadosFechamento`) into an ordered list of `Registro`s and writes
 * them through a `Script`. Each `registros_*` builder covers one part: the header and its extras,
 * the change voucher, the lines, the payments, the agreement account, the home delivery and the
 * stock. `registros_fechamento` joins them in a fixed order. Inserts carry a table and column
 * values; commands carry SQL, parameters and, when given, an expected row count and message.
 * `grava_registros` keeps that order but merges runs of inserts with the same shape into multi-row
 * statements.
 */
#include "registros_fechamento.h"

#include "data/estoque.h"
#include "data/funcoes.h"
#include "data/script.h"

#include <QHash>

#include <algorithm>
#include <variant>
#include <vector>

namespace orvex {

namespace {

// Money amounts are rounded to two places through `arredonda_abnt` before they are stored.
double dois(double v)
{
    return arredonda_abnt(v, 2);
}

// Appends the `digito_gtin` check digit to a twelve-digit body, so each number built with it below
// comes out with thirteen digits.
QString comDigito(const QString &doze)
{
    return doze + digito_gtin(doze);
}

// The sale number padded to nine digits, e.g. 1234 gives "000001234". It is used as the movement
// document for receivables, cash payments, change and vouchers.
QString nove(const DadosFechamento &d)
{
    return zeros_esquerda(d.venda, 9);
}

// A row of the sale's cash movements (`pdv1`).
Registro movimento(const DadosFechamento &d, StatusMovimento status, int evento, const QString &documento,
                   const QString &forma, double entrada, double saida = 0)
{
    Movimento m;
    m.status = status;
    m.cupom = int(d.venda);
    m.evento = evento;
    m.documento = documento;
    m.forma = forma;
    m.entrada = dois(entrada);
    m.saida = dois(saida);
    m.movimento = d.movimento;
    // Every movement of one closing carries the same `d.movimento` and the sale's moment and place
    // (`d.agora`, `d.onde`).
    return Registro::insercao(QStringLiteral("pdv1"), valores_movimento(d.agora, d.onde, m, std::nullopt));
}

// The cash-movement status of a payment kind in a sale (mode 0) or a loaded
// service order (mode 4), and the kind the movement carries.
std::pair<StatusMovimento, int> status_movimento(ModoOperacao modo, EventoPagamento evento)
{
    // A loaded service order changes only the status, never the event number, except for cards and
    // Pix. Those get status 0 under an order and `Vendas` in a sale.
    const bool os = modo == ModoOperacao::FechamentoOS;
    switch (evento) {
    case EventoPagamento::Receber:
    case EventoPagamento::Convenio:
        return {os ? StatusMovimento::EncerramentoOS : StatusMovimento::VendaPrazo, 1};
    case EventoPagamento::Tef:
    case EventoPagamento::CartaoEncargo:
    case EventoPagamento::Digitavel:
    case EventoPagamento::Payer:
    case EventoPagamento::Pix:
        return {os ? StatusMovimento(0) : StatusMovimento::Vendas, 0};
    // A voucher payment and an exchange map to the same status and event in both modes.
    case EventoPagamento::Vale:
        return {StatusMovimento::Vendas, 5};
    case EventoPagamento::NenhumaAcao:
    case EventoPagamento::Troca:
        return {StatusMovimento::Troca, 6};
    default:
        return {os ? StatusMovimento::EncerramentoOS : StatusMovimento::Vendas, 0};
    }
}

// The payment kinds treated as cards when an NFC-e number is taken from the payment description;
// Pix is not among them.
bool eh_cartao(EventoPagamento evento)
{
    return evento == EventoPagamento::Tef || evento == EventoPagamento::CartaoEncargo ||
           evento == EventoPagamento::Digitavel || evento == EventoPagamento::Payer;
}

bool temConvenio(const DadosFechamento &d)
{
    // A home-delivery sale never posts to the agreement account, even when one of its payments is
    // `Convenio`.
    if (d.cabecalho.teleEntrega)
        return false;
    return std::any_of(d.pagamentos.begin(), d.pagamentos.end(),
                       [](const LinhaPagamento &p) { return p.evento == EventoPagamento::Convenio; });
}

} // namespace

QString dup_pagamento(qlonglong venda, int linha)
{
    return comDigito(QStringLiteral("514") + zeros_esquerda(venda, 7) + zeros_esquerda(linha, 2));
}

QString numero_vale_troco(qlonglong venda)
{
    // Prefix "534" and the sale in nine digits, plus the check digit. It is the document that ties
    // the voucher's `cupom6` row to its `cp` row.
    return comDigito(QStringLiteral("534") + zeros_esquerda(venda, 9));
}

QString barra_venda(qlonglong venda)
{
    // Prefix "520000", the sale in six digits and the check digit; it is stored as the delivery's
    // `id` in `cupom12`.
    return comDigito(QStringLiteral("520000") + zeros_esquerda(venda, 6));
}

qlonglong item_linha(qlonglong venda, int item)
{
    // The last eight digits of the sale followed by the item in two. For example, sale 1234567890,
    // item 3 gives 34567890 × 100 + 3 = 3456789003. This is the key shared by a product's
    // `cupom1`, `cupom13` and `cupom15` rows.
    return (venda % 100000000LL) * 100 + item;
}

qlonglong item_entrega(qlonglong venda, int item)
{
    // The key of a scheduled delivery in `cupom11`: the whole sale followed by the item in three
    // digits. For example, sale 1234, item 3 gives 1234003. It differs from `item_linha`'s key for
    // the same line.
    return venda * 1000 + item;
}

QList<Registro> registros_cabeca(const DadosFechamento &d)
{
    const CabecalhoVenda &c = d.cabecalho;
    const TotaisFim &t = d.totais;
    // Labour is the gross of the service lines only; it is stored as `servicos` and also enters
    // the `produtos` figure below.
    double maoDeObra = 0;
    for (const LinhaVenda &l : d.linhas)
        if (l.tipo == TipoLinha::Servico)
            maoDeObra += l.bruto;
    QList<Registro> r;
    // `produtos` is the gross minus freight and minus the part of labour that `valorServico` does
    // not cover. For example, gross 150, freight 10, labour 30 and `valorServico` 0 gives 110;
    // with `valorServico` 30 it gives 140. `taxa_desc_total` keeps the percentage only when there
    // was a rounding. The columns `movimento` and `id` both take the closing's movement.
    r << Registro::insercao(QStringLiteral("cupom"),
                            {{QStringLiteral("numero"), d.venda},
                             {QStringLiteral("data"), d.agora.date()},
                             {QStringLiteral("hora"), d.agora.time()},
                             {QStringLiteral("codigo"), d.cliente},
                             {QStringLiteral("produtos"), dois(t.bruto - c.frete - (maoDeObra - c.valorServico))},
                             {QStringLiteral("despesas"), 0.0},
                             {QStringLiteral("servicos"), dois(maoDeObra)},
                             {QStringLiteral("desconto"), t.descontoProdutos},
                             {QStringLiteral("arredondamento"), t.arredondamento},
                             {QStringLiteral("taxa_desc_total"), t.arredondamento != 0 ? t.percentual : 0.0},
                             {QStringLiteral("encargos"), t.encargos},
                             {QStringLiteral("total"), t.total},
                             {QStringLiteral("movimento"), d.movimento},
                             {QStringLiteral("vendedor"), c.vendedor},
                             {QStringLiteral("atendente"), d.atendente},
                             {QStringLiteral("terminal"), d.onde.terminal},
                             {QStringLiteral("id"), d.movimento},
                             {QStringLiteral("Turno_Numero"), d.onde.turno},
                             {QStringLiteral("numero_receita_filial"), d.venda},
                             {QStringLiteral("filial_geradora_da_receita"), d.loja.filial},
                             {QStringLiteral("chave_compra"), d.pedido.chaveAcesso},
                             {QStringLiteral("id1"), c.id[0]},
                             {QStringLiteral("nome_cliente"), d.nomeCliente},
                             {QStringLiteral("vl_frete"), c.frete},
                             {QStringLiteral("estornado"), false},
                             {QStringLiteral("fechamento"), c.fechamento}});
    // The identification row is written only when the first identifier is filled; then all four
    // identifiers and their legends go in, even the empty ones.
    if (!c.id[0].isEmpty()) {
        Valores ids{{QStringLiteral("numero"), d.venda}};
        for (int i = 0; i < 4; ++i) {
            ids.append({QStringLiteral("id%1").arg(i + 1), c.id[i]});
            ids.append({QStringLiteral("descricao_id%1").arg(i + 1), d.legendasId[i]});
        }
        r << Registro::insercao(QStringLiteral("cupom9"), ids);
    }
    // Any one non-empty delivery field is enough to keep the address row; this is the row
    // `enderecoEntrega` reads back.
    if (!c.enderecoEntrega.isEmpty() || !c.bairroEntrega.isEmpty() || !c.cidadeEntrega.isEmpty() ||
        !c.obsEntrega.isEmpty())
        r << Registro::insercao(QStringLiteral("cupom10"), {{QStringLiteral("numero"), d.venda},
                                                           {QStringLiteral("enderecoentrega"), c.enderecoEntrega},
                                                           {QStringLiteral("bairroentrega"), c.bairroEntrega},
                                                           {QStringLiteral("cidadeentrega"), c.cidadeEntrega},
                                                           {QStringLiteral("obsentrega"), c.obsEntrega}});
    return r;
}

// Change kept as a store voucher. The payment row the change came off keeps
// only its share of the sale; the voucher's movement carries the rest under
// that row's method, so the drawer counts what entered it.
QList<Registro> registros_vale_troco(const DadosFechamento &d)
{
    const double valor = d.totais.vale;
    // No voucher when the change is zero or negative, so no movement and no `cp` row either.
    if (valor <= 0)
        return {};
    // The first payment marked `abatertroco` gives the method; without one, the terminal's change
    // method is used.
    const auto deduzido = std::find_if(d.pagamentos.begin(), d.pagamentos.end(),
                                       [](const LinhaPagamento &p) { return p.abatertroco; });
    const QString forma = deduzido != d.pagamentos.end() ? deduzido->forma : d.formaTroco;
    const QString vale = numero_vale_troco(d.venda);
    const QDate hoje = d.agora.date();
    // Three rows share the voucher number. The first is a `RecebimentoAntecipado` movement
    // entering the voucher's value, the second the `cupom6` link to the sale, and the third an
    // open `cp` row of type 3 due today. A later `Vale` payment in `registros_pagamentos` finds
    // that `cp` row by document and type 3 and marks it settled.
    return {movimento(d, StatusMovimento::RecebimentoAntecipado, 0, nove(d), forma, valor),
            Registro::insercao(QStringLiteral("cupom6"), {{QStringLiteral("numero"), d.venda},
                                                         {QStringLiteral("documento"), vale},
                                                         {QStringLiteral("valor"), valor}}),
            Registro::insercao(QStringLiteral("cp"), {{QStringLiteral("codigo"), d.cliente},
                                                     {QStringLiteral("nome"), d.nomeCliente},
                                                     {QStringLiteral("data"), hoje},
                                                     {QStringLiteral("descricao"), QStringLiteral("VALE COMPRAS DE TROCO")},
                                                     {QStringLiteral("documento"), vale},
                                                     {QStringLiteral("vencimento"), hoje},
                                                     {QStringLiteral("valor"), valor},
                                                     {QStringLiteral("juro"), 0.0},
                                                     {QStringLiteral("multa"), 0.0},
                                                     {QStringLiteral("movimento"), d.movimento},
                                                     {QStringLiteral("movimentocaixa"), d.movimento},
                                                     {QStringLiteral("baixado"), false},
                                                     {QStringLiteral("tipo"), 3},
                                                     {QStringLiteral("id"), 61},
                                                     {QStringLiteral("cc"), d.loja.ccvenda},
                                                     {QStringLiteral("cupom"), d.venda}})};
}

QList<Registro> registros_linhas(const DadosFechamento &d)
{
    const QDate hoje = d.agora.date();
    const qlonglong venda = d.venda;
    QList<Registro> r;
    // The item number advances for every line of any type, so product keys have gaps. For example,
    // lines [service, product] give the product item 2.
    int item = 0;
    for (const LinhaVenda &l : d.linhas) {
        ++item;
        switch (l.tipo) {
        case TipoLinha::TituloReceber:
            // Settles the title only while it is still open. The expected count of 1 and the
            // message go to `Script::grava` with it, so a title already settled elsewhere matches
            // no row. `cupom16` links the title to the sale; a payable title gets no such link.
            r << Registro::comando(QStringLiteral("UPDATE cr SET baixado = ?, movimento = ?, vlpgto = ?, dtbaixa = ?, "
                                                  "juro = ?, multa = ? WHERE nro = ? AND baixado IS NOT TRUE"),
                                   {true, d.movimento, l.liquidou, hoje, l.vlJuro, l.vlMulta, l.codigo}, 1,
                                   QStringLiteral("O título %1 já foi baixado por outro terminal !").arg(l.codigo))
              << Registro::insercao(QStringLiteral("cupom16"), {{QStringLiteral("numero"), venda},
                                                              {QStringLiteral("cr_nro"), l.codigo}});
            continue;
        case TipoLinha::TituloPagar:
            r << Registro::comando(QStringLiteral("UPDATE cp SET baixado = ?, movimento = ?, vlpgto = ?, dtbaixa = ?, "
                                                  "juro = ?, multa = ? WHERE nro = ? AND baixado IS NOT TRUE"),
                                   {true, d.movimento, l.liquidou, hoje, l.vlJuro, l.vlMulta, l.codigo}, 1,
                                   QStringLiteral("A conta %1 já foi baixada por outro terminal !").arg(l.codigo));
            continue;
        case TipoLinha::Despesa:
            // An expense's code is stored as text, and its total is value × quantity rounded, e.g.
            // 3 × 2.50 = 7.50.
            r << Registro::insercao(QStringLiteral("cupom4"), {{QStringLiteral("numero"), venda},
                                                             {QStringLiteral("codigo"), QString::number(l.codigo)},
                                                             {QStringLiteral("descricao"), l.descricao},
                                                             {QStringLiteral("un"), l.un},
                                                             {QStringLiteral("qtde"), l.qtde},
                                                             {QStringLiteral("valor"), l.valor},
                                                             {QStringLiteral("total"), dois(l.valor * l.qtde)},
                                                             {QStringLiteral("funcion"), l.codigoAtendente},
                                                             {QStringLiteral("codigo_quem_executou"), l.codigoVendedor}});
            continue;
        case TipoLinha::Servico:
            // A service keeps only the first two characters of its unit, and the line's seller as
            // `funcion`.
            r << Registro::insercao(QStringLiteral("cupom3"), {{QStringLiteral("numero"), venda},
                                                             {QStringLiteral("codigo"), l.codigo},
                                                             {QStringLiteral("descricao"), l.descricao},
                                                             {QStringLiteral("valor"), l.valor},
                                                             {QStringLiteral("desconto"), l.descontop},
                                                             {QStringLiteral("vlliquido"), l.liquidou},
                                                             {QStringLiteral("funcion"), l.codigoVendedor},
                                                             {QStringLiteral("un"), l.un.left(2)},
                                                             {QStringLiteral("qtde"), l.qtde}});
            continue;
        case TipoLinha::Produto:
            break;
        // Line types not handled above write nothing, but they have already taken an item number.
        default:
            continue;
        }
        // The key of every product row written below.
        const qlonglong chave = item_linha(venda, item);
        if (!l.serie.isEmpty() || !l.descricaoAlternativa.isEmpty())
            r << Registro::insercao(QStringLiteral("cupom13"),
                                    {{QStringLiteral("numero"), venda},
                                     {QStringLiteral("item"), chave},
                                     {QStringLiteral("serie"), l.serie},
                                     {QStringLiteral("codigo"), l.codigo},
                                     {QStringLiteral("descricao_alternativa"), l.descricaoAlternativa}});
        // The line's own seller is kept only when there is one and they are not the attendant.
        if (l.codigoVendedor > 0 && l.codigoVendedor != l.codigoAtendente)
            r << Registro::insercao(QStringLiteral("cupom15"), {{QStringLiteral("numero"), venda},
                                                              {QStringLiteral("item"), chave},
                                                              {QStringLiteral("codigo_vendedor"), l.codigoVendedor}});
        r << Registro::insercao(QStringLiteral("cupom1"), {{QStringLiteral("numero"), venda},
                                                         {QStringLiteral("item"), chave},
                                                         {QStringLiteral("codigo"), l.codigo},
                                                         {QStringLiteral("qtde"), l.qtde},
                                                         {QStringLiteral("valor"), l.valor},
                                                         {QStringLiteral("custo"), l.custo},
                                                         {QStringLiteral("desconto"), l.descontop}});
        // A line from a service order left the stock with the order.
        if (l.osnro > 0)
            r << Registro::comando(QStringLiteral("UPDATE produtos SET data_ultima_venda = ? WHERE codigo = ?"),
                                   {hoje, l.codigo});
        // A product not handed over becomes an open delivery, with status "A" and the date and
        // hour chosen on the line.
        if (l.produtoNaoEntregue)
            r << Registro::insercao(QStringLiteral("cupom11"), {{QStringLiteral("numero"), venda},
                                                              {QStringLiteral("item"), item_entrega(venda, item)},
                                                              {QStringLiteral("codigo"), l.codigo},
                                                              {QStringLiteral("ref"), l.ref},
                                                              {QStringLiteral("descricao"), l.descricao},
                                                              {QStringLiteral("un"), l.un},
                                                              {QStringLiteral("marca"), l.marca},
                                                              {QStringLiteral("qtde"), l.qtde},
                                                              {QStringLiteral("status"), QStringLiteral("A")},
                                                              {QStringLiteral("data_para_entregar"), l.dataEntrega},
                                                              {QStringLiteral("hora_para_entrega"), l.horaEntrega}});
    }
    return r;
}

// Stock moves in one statement, ordered by product, so two terminals selling
// the same products never wait on each other in opposite orders.
QList<Registro> registros_estoque(const DadosFechamento &d)
{
    QList<QPair<int, double>> saidas;
    // Lines from a service order are left out of the stock move, as are titles, services and
    // expenses.
    for (const LinhaVenda &l : d.linhas)
        if (l.tipo == TipoLinha::Produto && l.osnro <= 0)
            saidas.append({l.codigo, l.qtde});
    // `comando_estoque_kits` builds one command from the kits and the products' quantities, as a
    // sale's exit dated today. When it gives nothing, no stock record is added.
    if (const auto c = comando_estoque_kits(d.kits, saidas, SaidaEstoque, d.agora.date(), OrigemVenda))
        return {Registro::comando(c->sql, c->valores)};
    return {};
}

QList<Registro> registros_pagamentos(const DadosFechamento &d)
{
    const CabecalhoVenda &c = d.cabecalho;
    const QDate hoje = d.agora.date();
    QList<Registro> r;
    // A home delivery is paid on delivery: one movement for the whole sale, no titles.
    if (c.teleEntrega)
        r << movimento(d, StatusMovimento::TeleEntrega, 6, nove(d), QStringLiteral("TELE"), d.totais.total);
    // `linha` numbers every payment row for its `dup`; `titulo` advances only on receivable rows
    // and picks the next pre-reserved number from `d.titulos`.
    int linha = 0;
    qsizetype titulo = 0;
    for (const LinhaPagamento &p : d.pagamentos) {
        ++linha;
        const QString dup = dup_pagamento(d.venda, linha);
        if (!c.teleEntrega) {
            // Movements, titles and voucher settlement are skipped on a home delivery; only the
            // `cupom2` rows below are still written.
            const auto [status, evento] = status_movimento(d.pedido.tipoOperacao, p.evento);
            // Receivables and cash use the nine-digit document, the other kinds six digits. For
            // example, sale 1234 gives "000001234" or "001234".
            const bool noveDigitos = p.evento == EventoPagamento::Receber || p.evento == EventoPagamento::Caixa;
            const QString documento = noveDigitos ? nove(d) : zeros_esquerda(d.venda, 6);
            // Change handed back in cash off a row of another method: that row
            // entered whole and the change left the drawer as cash (a terminal
            // naming no change method keeps the row's share only).
            if (p.abatertroco && d.totais.vale <= 0 && !d.formaTroco.isEmpty() && p.forma != d.formaTroco) {
                // For example, a row of 100 under method A paying a 90 sale, with change method B,
                // gives two movements. One enters 100 under A, and a `Troco` row takes 10 out
                // under B. Otherwise a single movement enters the row's `saldo`.
                r << movimento(d, status, evento, documento, p.forma, p.valor)
                  << movimento(d, StatusMovimento::Troco, 0, nove(d), d.formaTroco, 0, p.valortroco);
            } else {
                r << movimento(d, status, evento, documento, p.forma, p.saldo);
            }
            if (p.evento == EventoPagamento::Receber) {
                // When the method's entry in `clientesDasFormas` has a nonzero code, the title is
                // charged to that customer. Its description then names the buying customer.
                const ClienteDaForma outro = d.clientesDasFormas.value(p.forma);
                const bool deOutro = outro.codigo != 0;
                r << Registro::insercao(
                    QStringLiteral("cr"),
                    {{QStringLiteral("nro"), d.titulos.value(titulo++)},
                     {QStringLiteral("codigo"), deOutro ? outro.codigo : d.cliente},
                     {QStringLiteral("nome"), deOutro ? outro.nome : d.nomeCliente},
                     {QStringLiteral("descricao"), deOutro ? QStringLiteral("VENDA PARA ") + d.nomeCliente : QString()},
                     {QStringLiteral("data"), hoje},
                     {QStringLiteral("documento"), dup},
                     {QStringLiteral("forma_pgto"), p.forma},
                     {QStringLiteral("vencimento"), p.venc},
                     {QStringLiteral("valor"), p.valor},
                     {QStringLiteral("baixado"), false},
                     {QStringLiteral("movimento"), d.movimento},
                     {QStringLiteral("tipo"), 0},
                     {QStringLiteral("cupom"), d.venda},
                     {QStringLiteral("id"), 61},
                     {QStringLiteral("cc"), d.loja.ccvenda},
                     {QStringLiteral("jurop"), d.loja.mora},
                     {QStringLiteral("multap"), d.loja.multa},
                     {QStringLiteral("tolerancia"), d.loja.tolerancia},
                     {QStringLiteral("codigo_func_responsavel"), c.vendedor}});
            } else if (p.evento == EventoPagamento::Vale) {
                // Consumes the voucher given as payment, only if it is still open. The expected
                // count of 1 and its message go with it, so a voucher used by another terminal
                // matches no row.
                r << Registro::comando(QStringLiteral("UPDATE cp SET baixado = ? WHERE documento = ? AND tipo = 3 "
                                                      "AND baixado IS NOT TRUE"),
                                       {true, p.numero}, 1,
                                       QStringLiteral("O vale %1 já foi usado em outro terminal !").arg(p.numero));
            }
        }
        // Every payment row gets its `cupom2` row, home delivery or not. The voucher number is
        // kept only on voucher payments, and a missing card brand is stored as null.
        const bool vale = p.evento == EventoPagamento::Vale;
        r << Registro::insercao(QStringLiteral("cupom2"),
                                {{QStringLiteral("numero"), d.venda},
                                 {QStringLiteral("dup"), dup},
                                 {QStringLiteral("venc"), p.venc},
                                 {QStringLiteral("valor"), p.valor},
                                 {QStringLiteral("forma"), p.forma},
                                 {QStringLiteral("pgto"), p.pgto},
                                 {QStringLiteral("evento"), int(p.evento)},
                                 {QStringLiteral("imprimiradicional"), p.imprimeadicional},
                                 {QStringLiteral("imprimircarne"), p.imprimecarne},
                                 {QStringLiteral("tpIntegra"), p.tipoIntegracao},
                                 {QStringLiteral("CNPJ"), p.cnpjIntegradora},
                                 {QStringLiteral("tBand"), p.bandeiraCartao ? QVariant(*p.bandeiraCartao) : QVariant()},
                                 {QStringLiteral("cAut"), p.cAut},
                                 {QStringLiteral("NSU"), p.nsu},
                                 {QStringLiteral("E2E"), p.e2e},
                                 {QStringLiteral("rede"), p.rede},
                                 {QStringLiteral("vl_pgto_liquido"), p.saldo},
                                 {QStringLiteral("tef_doc"), p.descricao},
                                 {QStringLiteral("pgto_com_vale"), vale},
                                 {QStringLiteral("numero_do_vale"), vale ? p.numero : QString()}});
        // The NFC-e number reserved for a card payment, only when it is one.
        if (eh_cartao(p.evento) && !p.nsu.isEmpty() && d.reservaNfceTef) {
            bool numerico = false;
            // The number is read from the payment description after its first five characters. For
            // example, "ABCDE42" gives 42. It is written only when those characters parse and are
            // above zero.
            const int nfce = p.descricao.mid(5).toInt(&numerico);
            if (numerico && nfce > 0)
                r << Registro::comando(QStringLiteral("UPDATE cupom SET nfce_numero = ? WHERE numero = ?"), {nfce, d.venda});
        }
    }
    // The freight is written again onto the header already inserted, since `registros_cabeca`
    // comes first in the closing.
    if (c.teleEntrega && c.frete > 0)
        r << Registro::comando(QStringLiteral("UPDATE cupom SET vl_frete = ? WHERE numero = ?"), {c.frete, d.venda});
    return r;
}

// An agreement payment puts every line on the customer's account and
// credits the other payments.
QList<Registro> registros_convenio(const DadosFechamento &d)
{
    // Nothing at all without an agreement payment outside home delivery.
    if (!temConvenio(d))
        return {};
    // Every row of one closing shares the document "CP-" plus the nine-digit sale, e.g.
    // "CP-000001234".
    const QString documento = QStringLiteral("CP-") + nove(d);
    const QDate hoje = d.agora.date();
    const QTime agora = d.agora.time();
    QList<Registro> r;
    // Each line of any type is debited at its gross, with the net and discount alongside, as
    // launch type 0 linked to the sale. The shift's opener is recorded as `funcion`.
    for (const LinhaVenda &l : d.linhas)
        r << Registro::insercao(QStringLiteral("ficha"), {{QStringLiteral("codigo"), d.cliente},
                                                        {QStringLiteral("data"), hoje},
                                                        {QStringLiteral("hora"), agora},
                                                        {QStringLiteral("qtde"), l.qtde},
                                                        {QStringLiteral("descricao"), l.descricao},
                                                        {QStringLiteral("documento"), documento},
                                                        {QStringLiteral("debito"), l.bruto},
                                                        {QStringLiteral("credito"), 0.0},
                                                        {QStringLiteral("desconto"), l.descontop},
                                                        {QStringLiteral("debito_liquido"), l.liquido},
                                                        {QStringLiteral("credito_liquido"), 0.0},
                                                        {QStringLiteral("movimento"), d.movimento},
                                                        {QStringLiteral("movimentocaixa"), d.movimento},
                                                        {QStringLiteral("baixado"), false},
                                                        {QStringLiteral("produto"), l.codigo},
                                                        {QStringLiteral("ref"), l.ref},
                                                        {QStringLiteral("funcion"), d.abriuTurno},
                                                        {QStringLiteral("lctomanual"), false},
                                                        {QStringLiteral("tipo_lancamento"), 0},
                                                        {QStringLiteral("venda"), d.venda}});
    // Every payment not made by agreement is credited at its `saldo` as type 4. For example, lines
    // of 60 and 40 paid 70 by agreement and 30 in cash give two debits and one credit of 30.
    for (const LinhaPagamento &p : d.pagamentos)
        if (p.evento != EventoPagamento::Convenio)
            r << Registro::insercao(QStringLiteral("ficha"),
                                    {{QStringLiteral("codigo"), d.cliente},
                                     {QStringLiteral("data"), hoje},
                                     {QStringLiteral("hora"), agora},
                                     {QStringLiteral("qtde"), 1},
                                     {QStringLiteral("descricao"), QStringLiteral("PAGAMENTO PARCIAL ") + p.forma},
                                     {QStringLiteral("documento"), documento},
                                     {QStringLiteral("debito"), 0.0},
                                     {QStringLiteral("credito"), p.saldo},
                                     {QStringLiteral("debito_liquido"), 0.0},
                                     {QStringLiteral("credito_liquido"), p.saldo},
                                     {QStringLiteral("desconto"), 0.0},
                                     {QStringLiteral("movimento"), d.movimento},
                                     {QStringLiteral("movimentocaixa"), d.movimento},
                                     {QStringLiteral("baixado"), false},
                                     {QStringLiteral("funcion"), d.abriuTurno},
                                     {QStringLiteral("lctomanual"), false},
                                     {QStringLiteral("tipo_lancamento"), 4}});
    return r;
}

QList<Registro> registros_entrega(const DadosFechamento &d)
{
    const CabecalhoVenda &c = d.cabecalho;
    // Only a home delivery gets a `cupom12` row.
    if (!c.teleEntrega)
        return {};
    // Date and hour fall back to now separately, so a valid date with no hour keeps that date and
    // takes the current time.
    const QDateTime entrega(c.dataEntrega.isValid() ? c.dataEntrega : d.agora.date(),
                            c.horaEntrega.isValid() ? c.horaEntrega : d.agora.time());
    // The delivery starts at status 0 and carries the sale's bar number. Its driver is the sale's
    // seller, or code 1 when the seller is not positive.
    return {Registro::insercao(QStringLiteral("cupom12"),
                               {{QStringLiteral("numero"), d.venda},
                                {QStringLiteral("data"), entrega.date()},
                                {QStringLiteral("hora"), entrega.time()},
                                {QStringLiteral("status"), 0},
                                {QStringLiteral("cliente"), d.cliente},
                                {QStringLiteral("codigo_entregador"), c.vendedor > 0 ? c.vendedor : 1},
                                {QStringLiteral("id"), barra_venda(d.venda)},
                                {QStringLiteral("data_hora_entrega"), entrega}})};
}

// The header goes first, so the `UPDATE cupom` commands of the payments find its row.
QList<Registro> registros_fechamento(const DadosFechamento &d)
{
    // The stock rows last: they are the ones other terminals wait for, so
    // they stay locked only from there to the commit.
    return registros_cabeca(d) + registros_vale_troco(d) + registros_linhas(d) + registros_pagamentos(d) +
           registros_convenio(d) + registros_entrega(d) + registros_estoque(d);
}

// Returns false when any statement failed. Every statement is still handed to the script, because
// `grava` is evaluated before the `&& escrito`.
bool grava_registros(const Banco &banco, Script &script, const QList<Registro> &registros)
{
    // Rows inserted into the same table with the same columns go out as one
    // statement, at the place of the first; a statement that is no insert
    // keeps its place and closes the open groups, so it still sees every row
    // inserted before it and none after it.
    struct Grupo {
        QString tabela;
        QList<Valores> linhas;
    };
    // Either a group of rows for one multi-row insert or a pointer into `registros` for a command;
    // the pointers live as long as the call.
    std::vector<std::variant<Grupo, const Registro *>> ordem;
    QHash<QString, size_t> abertos; // the single-row statement → its group in `ordem`
    for (const Registro &r : registros) {
        // An empty table marks a command. Clearing the open groups makes a later insert start a
        // new group after it. For example, [insert A, insert B, command, insert C] into one table
        // gives {A,B}, command, {C}.
        if (r.tabela.isEmpty()) {
            ordem.emplace_back(&r);
            abertos.clear();
            continue;
        }
        QVariantList ignorados;
        // The single-row SQL text serves only as the grouping key, so rows group exactly when
        // table and columns give the same text; its parameters are discarded.
        const QString chave = banco.sqlInsere(r.tabela, r.valores, &ignorados);
        if (const auto g = abertos.constFind(chave); g != abertos.constEnd()) {
            std::get<Grupo>(ordem[*g]).linhas << r.valores;
            continue;
        }
        // A new group remembers its place in `ordem`, and always starts with one row, so `first()`
        // below has a row to read.
        abertos.insert(chave, ordem.size());
        ordem.emplace_back(Grupo{r.tabela, {r.valores}});
    }
    // Below both engines' limit of bound values in one statement.
    constexpr qsizetype maximoValores = 30000;
    bool escrito = true;
    for (const auto &item : ordem) {
        if (const auto *g = std::get_if<Grupo>(&item)) {
            // Rows per statement are the limit divided by the first row's column count. For
            // example, 7 columns give 4285 rows, so 10000 rows go out as 4285, 4285 and 1430. A
            // single row wider than the limit still goes out alone.
            const qsizetype porLinha = std::max<qsizetype>(g->linhas.first().size(), 1);
            const qsizetype porComando = std::max<qsizetype>(maximoValores / porLinha, 1);
            for (qsizetype i = 0; i < g->linhas.size(); i += porComando) {
                QVariantList parametros;
                const QString sql = banco.sqlInsere(g->tabela, g->linhas.mid(i, porComando), &parametros);
                escrito = script.grava(sql, parametros) && escrito;
            }
            continue;
        }
        const Registro &r = *std::get<const Registro *>(item);
        // A command built with a count hands the count and message to the script with its SQL;
        // otherwise only SQL and parameters go.
        escrito = (r.linhas >= 0 ? script.grava(r.sql, r.parametros, r.linhas, r.mensagem)
                                 : script.grava(r.sql, r.parametros)) &&
                  escrito;
    }
    // True only when every statement was written.
    return escrito;
}

} // namespace orvex

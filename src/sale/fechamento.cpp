#include "fechamento.h"

#include "linhas_venda.h"

#include "cash/movimentos.h"
#include "data/banco.h"
#include "data/catalogo.h"
#include "data/contadores.h"
#include "data/dm.h"
#include "data/estoque.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/relogio.h"
#include "data/script.h"
#include "data/sessao.h"
#include "print/terminal.h"

#include <QFile>

#include <algorithm>

namespace orvex {

namespace {

double dois(double v)
{
    return arredonda_abnt(v, 2);
}

QString comDigito(const QString &doze)
{
    return doze + digito_gtin(doze);
}

// The statements of one closing, appended to the sale's batch in order.
class Escrita
{
public:
    Escrita(Script &script, const Banco &loja) : m_script(script), m_loja(loja) {}

    void insere(const QString &tabela, const Valores &valores)
    {
        QVariantList parametros;
        const QString sql = m_loja.sqlInsere(tabela, valores, &parametros);
        ok = m_script.grava(sql, parametros) && ok;
    }
    void executa(const QString &sql, const QVariantList &valores) { ok = m_script.grava(sql, valores) && ok; }
    // A statement that must find exactly one row (another terminal may have been first).
    void umaLinha(const QString &sql, const QVariantList &valores, const QString &mensagem)
    {
        ok = m_script.grava(sql, valores, 1, mensagem) && ok;
    }
    Script &script() { return m_script; }

    bool ok = true;

private:
    Script &m_script;
    const Banco &m_loja;
};

// The cash-movement status of a payment kind in a sale (mode 0) or a loaded
// service order (mode 4), and the kind the movement carries.
std::pair<StatusMovimento, int> status_movimento(ModoOperacao modo, EventoPagamento evento)
{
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
    case EventoPagamento::Vale:
        return {StatusMovimento::Vendas, 5};
    case EventoPagamento::NenhumaAcao:
    case EventoPagamento::Troca:
        return {StatusMovimento::Troca, 6};
    default:
        return {os ? StatusMovimento::EncerramentoOS : StatusMovimento::Vendas, 0};
    }
}

bool eh_cartao(EventoPagamento evento)
{
    return evento == EventoPagamento::Tef || evento == EventoPagamento::CartaoEncargo || evento == EventoPagamento::Digitavel ||
           evento == EventoPagamento::Payer;
}

} // namespace

QString dup_pagamento(qlonglong venda, int linha)
{
    return comDigito(QStringLiteral("514") + zeros_esquerda(venda, 7) + zeros_esquerda(linha, 2));
}

QString numero_vale_troco(qlonglong venda)
{
    return comDigito(QStringLiteral("534") + zeros_esquerda(venda, 9));
}

QString barra_venda(qlonglong venda)
{
    return comDigito(QStringLiteral("520000") + zeros_esquerda(venda, 6));
}

qlonglong item_linha(qlonglong venda, int item)
{
    return (venda % 100000000LL) * 100 + item;
}

qlonglong item_entrega(qlonglong venda, int item)
{
    return venda * 1000 + item;
}

std::optional<qlonglong> FechamentoEmLote::fecha(const PedidoFechamento &pedido, const TotaisFim &totais,
                                                  bool imprimeAdicional)
{
    Q_UNUSED(imprimeAdicional);
    const Banco &loja = m_terminal.dm().banco();
    const ConfigTerminal &path = m_terminal.path();
    VendaEmCurso &vendaEmCurso = m_extras.venda;
    auto falha = [this](const QString &erro) -> std::optional<qlonglong> {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("A venda não foi gravada !"), 0, erro);
        return std::nullopt;
    };
    if (!aceita(pedido.tipoOperacao))
        return falha(QStringLiteral("Operação ainda não disponível neste terminal."));

    // A sale whose mark is already stored was closed before: never again.
    if (const auto fechada = vendaEmCurso.vendaGravada())
        return fechada;
    if (QString erro; !vendaEmCurso.marcaFechamento(&erro))
        return falha(erro);
    const CabecalhoVenda &c = vendaEmCurso.cabecalho();

    // Numbers are drawn first, each in its own short transaction.
    QString erro;
    const auto numero = proximo_sequencial(loja, Contador::CUPOM, &erro);
    if (!numero)
        return falha(erro);
    const qlonglong venda = *numero;
    const auto movimento = proximo_movimento(loja, &erro);
    if (!movimento)
        return falha(erro);
    const int mov = *movimento;
    const ConfigLoja &sistema = m_terminal.configLoja();
    const QDate hoje = m_terminal.relogio().hoje();
    const QTime agora = m_terminal.relogio().agora().time();
    const QString nove = zeros_esquerda(venda, 9);

    QList<LinhaVenda> linhas = vendaEmCurso.linhas();
    // The customer's service fee is a line of the sale.
    if (c.codigoServico > 0) {
        LinhaVenda s;
        s.codigo = c.codigoServico;
        s.descricao = c.descricaoServico;
        s.qtde = 1;
        s.valor = s.liquidou = s.liquido = s.preco = s.minimo = s.bruto = c.valorServico;
        s.tipo = TipoLinha::Servico;
        s.codigoVendedor = c.vendedor;
        linhas << s;
    }
    const QList<LinhaPagamento> pagamentos = vendaEmCurso.pagamentos();
    int cliente = c.cliente > 0 ? c.cliente : 1;
    QString nomeCliente = c.nomeCliente;
    if (c.cliente <= 0) {
        const auto consumidor = Catalogo(loja, m_terminal.relogio()).clientePorCodigo(1);
        nomeCliente = consumidor ? consumidor->value(QStringLiteral("nome")).toString() : QString();
    }

    Script script = script_venda(m_terminal.dm().pastaTrabalho(), int(venda));
    QFile::remove(script.arquivo());
    Escrita e(script, loja);
    const TurnoTerminal onde{m_extras.turno.numero, m_terminal.nome(), m_terminal.ip()};
    auto movimentoCaixa = [&](StatusMovimento status, int evento, const QString &documento, const QString &forma,
                              double entrada) {
        Movimento m;
        m.status = status;
        m.cupom = int(venda);
        m.evento = evento;
        m.documento = documento;
        m.forma = forma;
        m.entrada = dois(entrada);
        m.movimento = mov;
        e.ok = grava_script_movimento(loja, script, m_terminal.relogio(), onde, m) && e.ok;
    };

    // The head.
    double maoDeObra = 0;
    for (const LinhaVenda &l : std::as_const(linhas))
        if (l.tipo == TipoLinha::Servico)
            maoDeObra += l.bruto;
    e.insere(QStringLiteral("cupom"),
             {{QStringLiteral("numero"), venda},
              {QStringLiteral("data"), hoje},
              {QStringLiteral("hora"), agora},
              {QStringLiteral("codigo"), cliente},
              {QStringLiteral("produtos"), dois(totais.bruto - c.frete - (maoDeObra - c.valorServico))},
              {QStringLiteral("despesas"), 0.0},
              {QStringLiteral("servicos"), dois(maoDeObra)},
              {QStringLiteral("desconto"), totais.descontoProdutos},
              {QStringLiteral("arredondamento"), totais.arredondamento},
              {QStringLiteral("taxa_desc_total"), totais.arredondamento != 0 ? totais.percentual : 0.0},
              {QStringLiteral("encargos"), totais.encargos},
              {QStringLiteral("total"), totais.total},
              {QStringLiteral("movimento"), mov},
              {QStringLiteral("vendedor"), c.vendedor},
              {QStringLiteral("atendente"), m_terminal.sessao().atendente},
              {QStringLiteral("terminal"), m_terminal.nome()},
              {QStringLiteral("id"), mov},
              {QStringLiteral("Turno_Numero"), m_extras.turno.numero},
              {QStringLiteral("numero_receita_filial"), venda},
              {QStringLiteral("filial_geradora_da_receita"), sistema.filial},
              {QStringLiteral("chave_compra"), pedido.chaveAcesso},
              {QStringLiteral("id1"), c.id[0]},
              {QStringLiteral("nome_cliente"), nomeCliente},
              {QStringLiteral("vl_frete"), c.frete},
              {QStringLiteral("estornado"), false},
              {QStringLiteral("fechamento"), c.fechamento}});
    if (!c.id[0].isEmpty()) {
        Valores ids{{QStringLiteral("numero"), venda}};
        for (int i = 0; i < 4; ++i) {
            ids.append({QStringLiteral("id%1").arg(i + 1), c.id[i]});
            ids.append({QStringLiteral("descricao_id%1").arg(i + 1), path.texto(QStringLiteral("idpdv%1").arg(i + 1))});
        }
        e.insere(QStringLiteral("cupom9"), ids);
    }
    if (!c.enderecoEntrega.isEmpty() || !c.bairroEntrega.isEmpty() || !c.cidadeEntrega.isEmpty() ||
        !c.obsEntrega.isEmpty())
        e.insere(QStringLiteral("cupom10"), {{QStringLiteral("numero"), venda},
                                              {QStringLiteral("enderecoentrega"), c.enderecoEntrega},
                                              {QStringLiteral("bairroentrega"), c.bairroEntrega},
                                              {QStringLiteral("cidadeentrega"), c.cidadeEntrega},
                                              {QStringLiteral("obsentrega"), c.obsEntrega}});

    // Change kept as a store voucher.
    if (totais.vale > 0) {
        const QString vale = numero_vale_troco(venda);
        const QString formaTroco = path.texto(QStringLiteral("OX_formatroco"));
        movimentoCaixa(StatusMovimento::RecebimentoAntecipado, 0, nove, formaTroco, totais.vale);
        e.insere(QStringLiteral("cupom6"), {{QStringLiteral("numero"), venda},
                                             {QStringLiteral("documento"), vale},
                                             {QStringLiteral("valor"), totais.vale}});
        e.insere(QStringLiteral("cp"), {{QStringLiteral("codigo"), cliente},
                                         {QStringLiteral("nome"), nomeCliente},
                                         {QStringLiteral("data"), hoje},
                                         {QStringLiteral("descricao"), QStringLiteral("VALE COMPRAS DE TROCO")},
                                         {QStringLiteral("documento"), vale},
                                         {QStringLiteral("vencimento"), hoje},
                                         {QStringLiteral("valor"), totais.vale},
                                         {QStringLiteral("juro"), 0.0},
                                         {QStringLiteral("multa"), 0.0},
                                         {QStringLiteral("movimento"), mov},
                                         {QStringLiteral("movimentocaixa"), mov},
                                         {QStringLiteral("baixado"), false},
                                         {QStringLiteral("tipo"), 3},
                                         {QStringLiteral("id"), 61},
                                         {QStringLiteral("cc"), sistema.ccvenda},
                                         {QStringLiteral("cupom"), venda}});
    }

    // The lines. Stock moves last, ordered by product, so two terminals
    // selling the same products never wait on each other in opposite orders.
    QList<QPair<int, double>> saidas;
    int item = 0;
    for (const LinhaVenda &l : std::as_const(linhas)) {
        ++item;
        switch (l.tipo) {
        case TipoLinha::TituloReceber:
            e.umaLinha(QStringLiteral("UPDATE cr SET baixado = ?, movimento = ?, vlpgto = ?, dtbaixa = ?, juro = ?, "
                                      "multa = ? WHERE nro = ? AND baixado IS NOT TRUE"),
                       {true, mov, l.liquidou, hoje, l.vlJuro, l.vlMulta, l.codigo},
                       QStringLiteral("O título %1 já foi baixado por outro terminal !").arg(l.codigo));
            e.insere(QStringLiteral("cupom16"), {{QStringLiteral("numero"), venda}, {QStringLiteral("cr_nro"), l.codigo}});
            continue;
        case TipoLinha::TituloPagar:
            e.umaLinha(QStringLiteral("UPDATE cp SET baixado = ?, movimento = ?, vlpgto = ?, dtbaixa = ?, juro = ?, "
                                      "multa = ? WHERE nro = ? AND baixado IS NOT TRUE"),
                       {true, mov, l.liquidou, hoje, l.vlJuro, l.vlMulta, l.codigo},
                       QStringLiteral("A conta %1 já foi baixada por outro terminal !").arg(l.codigo));
            continue;
        case TipoLinha::Despesa:
            e.insere(QStringLiteral("cupom4"), {{QStringLiteral("numero"), venda},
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
            e.insere(QStringLiteral("cupom3"), {{QStringLiteral("numero"), venda},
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
        default:
            continue;
        }
        const qlonglong chave = item_linha(venda, item);
        if (!l.serie.isEmpty() || !l.descricaoAlternativa.isEmpty())
            e.insere(QStringLiteral("cupom13"), {{QStringLiteral("numero"), venda},
                                                  {QStringLiteral("item"), chave},
                                                  {QStringLiteral("serie"), l.serie},
                                                  {QStringLiteral("codigo"), l.codigo},
                                                  {QStringLiteral("descricao_alternativa"), l.descricaoAlternativa}});
        if (l.codigoVendedor > 0 && l.codigoVendedor != l.codigoAtendente)
            e.insere(QStringLiteral("cupom15"), {{QStringLiteral("numero"), venda},
                                                  {QStringLiteral("item"), chave},
                                                  {QStringLiteral("codigo_vendedor"), l.codigoVendedor}});
        e.insere(QStringLiteral("cupom1"), {{QStringLiteral("numero"), venda},
                                             {QStringLiteral("item"), chave},
                                             {QStringLiteral("codigo"), l.codigo},
                                             {QStringLiteral("qtde"), l.qtde},
                                             {QStringLiteral("valor"), l.valor},
                                             {QStringLiteral("custo"), l.custo},
                                             {QStringLiteral("desconto"), l.descontop}});
        if (l.osnro > 0)
            e.executa(QStringLiteral("UPDATE produtos SET data_ultima_venda = ? WHERE codigo = ?"), {hoje, l.codigo});
        else
            saidas.append({l.codigo, l.qtde});
        if (l.produtoNaoEntregue)
            e.insere(QStringLiteral("cupom11"), {{QStringLiteral("numero"), venda},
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
    e.ok = grava_script_estoque_kits(loja, script, saidas, SaidaEstoque, hoje, OrigemVenda) && e.ok;

    // The payments.
    bool convenio = false;
    if (c.teleEntrega) {
        movimentoCaixa(StatusMovimento::TeleEntrega, 6, nove, QStringLiteral("TELE"), totais.total);
    }
    int linha = 0;
    for (const LinhaPagamento &p : pagamentos) {
        ++linha;
        const QString dup = dup_pagamento(venda, linha);
        if (!c.teleEntrega) {
            const auto [status, evento] = status_movimento(pedido.tipoOperacao, p.evento);
            const bool noveDigitos = p.evento == EventoPagamento::Receber || p.evento == EventoPagamento::Caixa;
            movimentoCaixa(status, evento, noveDigitos ? nove : zeros_esquerda(venda, 6), p.forma, p.saldo);
            if (p.evento == EventoPagamento::Receber) {
                const auto titulo = proximo_sequencial(loja, Contador::CR, &erro);
                if (!titulo)
                    return falha(erro);
                const auto forma = FormasPagamento(loja).porDescricao(p.forma);
                const int outro = forma ? forma->codigoCliente : 0;
                QString nomeOutro;
                if (outro != 0) {
                    const auto r = Catalogo(loja, m_terminal.relogio()).clientePorCodigo(outro);
                    nomeOutro = r ? r->value(QStringLiteral("nome")).toString() : QString();
                }
                e.insere(QStringLiteral("cr"), {{QStringLiteral("nro"), *titulo},
                                                 {QStringLiteral("codigo"), outro != 0 ? outro : cliente},
                                                 {QStringLiteral("nome"), outro != 0 ? nomeOutro : nomeCliente},
                                                 {QStringLiteral("descricao"),
                                                  outro != 0 ? QStringLiteral("VENDA PARA ") + nomeCliente : QString()},
                                                 {QStringLiteral("data"), hoje},
                                                 {QStringLiteral("documento"), dup},
                                                 {QStringLiteral("forma_pgto"), p.forma},
                                                 {QStringLiteral("vencimento"), p.venc},
                                                 {QStringLiteral("valor"), p.valor},
                                                 {QStringLiteral("baixado"), false},
                                                 {QStringLiteral("movimento"), mov},
                                                 {QStringLiteral("tipo"), 0},
                                                 {QStringLiteral("cupom"), venda},
                                                 {QStringLiteral("id"), 61},
                                                 {QStringLiteral("cc"), sistema.ccvenda},
                                                 {QStringLiteral("jurop"), sistema.mora},
                                                 {QStringLiteral("multap"), sistema.multa},
                                                 {QStringLiteral("tolerancia"), sistema.tolerancia},
                                                 {QStringLiteral("codigo_func_responsavel"), c.vendedor}});
            } else if (p.evento == EventoPagamento::Vale) {
                e.umaLinha(QStringLiteral("UPDATE cp SET baixado = ? WHERE documento = ? AND tipo = 3 AND baixado IS NOT TRUE"),
                           {true, p.numero}, QStringLiteral("O vale %1 já foi usado em outro terminal !").arg(p.numero));
            } else if (p.evento == EventoPagamento::Convenio) {
                convenio = true;
            }
        }
        e.insere(QStringLiteral("cupom2"), {{QStringLiteral("numero"), venda},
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
                                             {QStringLiteral("tBand"), p.bandeiraCartao > 0 ? QVariant(p.bandeiraCartao) : QVariant()},
                                             {QStringLiteral("cAut"), p.cAut},
                                             {QStringLiteral("NSU"), p.nsu},
                                             {QStringLiteral("E2E"), p.e2e},
                                             {QStringLiteral("rede"), p.rede},
                                             {QStringLiteral("vl_pgto_liquido"), p.saldo},
                                             {QStringLiteral("tef_doc"), p.descricao},
                                             {QStringLiteral("pgto_com_vale"), p.evento == EventoPagamento::Vale},
                                             {QStringLiteral("numero_do_vale"), p.evento == EventoPagamento::Vale ? p.numero : QString()}});
        // The NFC-e number reserved for a card payment, only when it is one.
        if (eh_cartao(p.evento) && !p.nsu.isEmpty() && path.booleano(QStringLiteral("reserva_nfce_ptef"))) {
            bool numerico = false;
            const int nfce = p.descricao.mid(5).toInt(&numerico);
            if (numerico && nfce > 0)
                e.executa(QStringLiteral("UPDATE cupom SET nfce_numero = ? WHERE numero = ?"), {nfce, venda});
        }
    }
    if (c.teleEntrega && c.frete > 0)
        e.executa(QStringLiteral("UPDATE cupom SET vl_frete = ? WHERE numero = ?"), {c.frete, venda});

    // An agreement payment puts every line on the customer's account and
    // credits the other payments.
    if (convenio) {
        const QString documento = QStringLiteral("CP-") + nove;
        for (const LinhaVenda &l : std::as_const(linhas))
            e.insere(QStringLiteral("ficha"), {{QStringLiteral("codigo"), cliente},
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
                                                {QStringLiteral("movimento"), mov},
                                                {QStringLiteral("movimentocaixa"), mov},
                                                {QStringLiteral("baixado"), false},
                                                {QStringLiteral("produto"), l.codigo},
                                                {QStringLiteral("ref"), l.ref},
                                                {QStringLiteral("funcion"), m_extras.turno.quemabriu},
                                                {QStringLiteral("lctomanual"), false},
                                                {QStringLiteral("tipo_lancamento"), 0},
                                                {QStringLiteral("venda"), venda}});
        for (const LinhaPagamento &p : pagamentos)
            if (p.evento != EventoPagamento::Convenio)
                e.insere(QStringLiteral("ficha"), {{QStringLiteral("codigo"), cliente},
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
                                                    {QStringLiteral("movimento"), mov},
                                                    {QStringLiteral("movimentocaixa"), mov},
                                                    {QStringLiteral("baixado"), false},
                                                    {QStringLiteral("funcion"), m_extras.turno.quemabriu},
                                                    {QStringLiteral("lctomanual"), false},
                                                    {QStringLiteral("tipo_lancamento"), 4}});
    }

    if (c.teleEntrega) {
        const QDateTime entrega(c.dataEntrega.isValid() ? c.dataEntrega : hoje,
                                c.horaEntrega.isValid() ? c.horaEntrega : agora);
        e.insere(QStringLiteral("cupom12"), {{QStringLiteral("numero"), venda},
                                              {QStringLiteral("data"), entrega.date()},
                                              {QStringLiteral("hora"), entrega.time()},
                                              {QStringLiteral("status"), 0},
                                              {QStringLiteral("cliente"), cliente},
                                              {QStringLiteral("codigo_entregador"), c.vendedor > 0 ? c.vendedor : 1},
                                              {QStringLiteral("id"), barra_venda(venda)},
                                              {QStringLiteral("data_hora_entrega"), entrega}});
    }

    if (!e.ok)
        return falha(QStringLiteral("Não foi possível gravar o arquivo ") + script.arquivo());
    const ResultadoScript r = executa_script(loja, script, true, 3);
    if (r.situacao != ResultadoScript::Executado)
        return falha(r.erro);
    return venda;
}

} // namespace orvex

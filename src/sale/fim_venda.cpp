/*
 * Runs the payment window that closes a sale or another operation. FimDeVenda keeps the window's
 * figures in TotaisFim and writes each payment, instalment and customer or seller change into the
 * VendaEmCurso held by ExtrasFim, calling DialogosFim whenever the operator must choose. ativa is
 * the first step: it resets the totals and seeds the customer, seller and returned goods. After
 * each change, recalcula derives discount, total, balance and change, and the FocoFim returned
 * tells the window where to go next. ok runs the checks, then charges electronic rows through
 * ProcessarPagamentoEletronico, records through FechamentoVenda and only then confirms the
 * charges; cancela reverses approved electronic rows before clearing the payments.
 */
#include "fim_venda.h"

#include "fechamento.h"
#include "linhas_venda.h"

#include "data/banco.h"
#include "data/catalogo.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "print/terminal.h"

namespace orvex {

namespace {

// Rounds to two decimals with arredonda_abnt. Every stored figure passes through it, so the
// comparisons between totals and payments below are made on whole cents.
double dois(double v)
{
    return arredonda_abnt(v, 2);
}

// `tipo_integracao` of a card this terminal did not charge (the NFC-e's tpIntegra 2).
constexpr int naoIntegrado = 2;

} // namespace

bool fecha_venda(ModoOperacao modo)
{
    // Only a plain sale and the closing of a service order count; every other mode pays titles,
    // agreements or advances.
    return modo == ModoOperacao::Venda || modo == ModoOperacao::FechamentoOS;
}

bool digita_total(ModoOperacao modo)
{
    // These are the abatement, advance, settlement and on-account modes, where the amount is typed
    // rather than taken from the caller.
    switch (modo) {
    case ModoOperacao::AbatimentoConvenio:
    case ModoOperacao::AdiantamentoOS:
    case ModoOperacao::AbatimentoTitulo:
    case ModoOperacao::QuitacaoTitulo:
    case ModoOperacao::PagamentoPorConta:
        return true;
    default:
        return false;
    }
}

QString titulo_operacao(ModoOperacao modo)
{
    // Indexed by the enum's numeric value, so the order must follow ModoOperacao: FechamentoOS,
    // value 4, gives "Fechamento de O.S.".
    static const char *const titulos[] = {"Encerramento de venda",
                                          "Pagamento de convênio",
                                          "Pagamento de convênio - Abatimento",
                                          "Recebimento de títulos",
                                          "Fechamento de O.S.",
                                          "Adiantamento de O.S.",
                                          "Recebimento de títulos - Abatimento",
                                          "Recebimento de título - Quitação",
                                          "Recebimento - Pagamento por conta",
                                          "Recebimento de um título - Quitação"};
    const int i = int(modo);
    // A value outside 0..9 gives an empty title instead of reading past the array.
    return i >= 0 && i < 10 ? QString::fromUtf8(titulos[i]) : QString();
}

std::optional<ValeCompras> vale_em_aberto(const Banco &loja, const QString &numero)
{
    // A blank number is refused before any query runs.
    if (numero.trimmed().isEmpty())
        return std::nullopt;
    // Binds the trimmed number and takes only unsettled rows of kind 3. When several rows share
    // the number, ORDER BY nro with LIMIT 1 picks the lowest.
    auto q = loja.consulta(QStringLiteral("SELECT documento, codigo, nome, data, valor FROM cp WHERE documento = ? "
                                          "AND tipo = 3 AND baixado IS NOT TRUE ORDER BY nro LIMIT 1"),
                           {numero.trimmed()});
    // A failed query and a query with no row both mean there is no open voucher.
    if (!q || !q->next())
        return std::nullopt;
    // The columns are read in the SELECT's order: documento, codigo, nome, data, valor.
    return ValeCompras{q->value(0).toString(), q->value(1).toInt(), q->value(2).toString(), q->value(3).toDate(),
                       q->value(4).toDouble()};
}

void ProcessarPagamentoEletronico::definePeer(EventoPagamento evento, PeerPagamento *peer)
{
    // The peers are stored as plain pointers and never deleted here. Passing nullptr unsets a
    // kind, and events other than the three electronic ones are ignored.
    if (evento == EventoPagamento::Tef)
        m_tef = peer;
    else if (evento == EventoPagamento::Payer)
        m_payer = peer;
    else if (evento == EventoPagamento::Pix)
        m_pix = peer;
}

PeerPagamento *ProcessarPagamentoEletronico::peer(EventoPagamento evento) const
{
    switch (evento) {
    case EventoPagamento::Tef:
        return m_tef;
    case EventoPagamento::Payer:
        return m_payer;
    case EventoPagamento::Pix:
        return m_pix;
    default:
        return nullptr;
    }
}

bool ProcessarPagamentoEletronico::processa(LinhaPagamento &linha, const QString &documento, int cliente)
{
    // Rows that are not electronic, or that already carry an NSU, pass untouched. This lets
    // liquidaEletronicos run again after a partial failure without charging approved rows twice.
    if (!eh_eletronico(linha.evento) || !linha.nsu.isEmpty())
        return true;
    PeerPagamento *p = peer(linha.evento);
    // A kind with no peer set returns false, so the row counts as not approved.
    return p && p->paga(linha, documento, cliente);
}

bool ProcessarPagamentoEletronico::cancela(const LinhaPagamento &linha)
{
    // This does not check eh_eletronico. Any event without a peer returns false.
    PeerPagamento *p = peer(linha.evento);
    return p && p->cancela(linha);
}

void ProcessarPagamentoEletronico::confirma(const LinhaPagamento &linha)
{
    // Only electronic rows that carry an NSU reach the peer. Other rows are skipped silently.
    if (PeerPagamento *p = peer(linha.evento); p && eh_eletronico(linha.evento) && !linha.nsu.isEmpty())
        p->confirma(linha);
}

// ExtrasFim is copied, but its members are references, so the sale, the dialogs and the processor
// stay shared with the caller.
FimDeVenda::FimDeVenda(Terminal &terminal, ExtrasFim extras, PedidoFechamento pedido)
    : m_terminal(terminal)
    , m_extras(extras)
    , m_pedido(std::move(pedido))
{
}

QList<LinhaPagamento> FimDeVenda::pagamentos() const
{
    // Reads the rows from the sale in progress each time; this object keeps no copy of its own.
    return m_extras.venda.pagamentos();
}

void FimDeVenda::recusa(const QString &mensagem)
{
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(mensagem);
}

FocoFim FimDeVenda::ativa()
{
    const ConfigTerminal &path = m_terminal.path();
    // Resets the discount flag and reloads the monthly plans, so activating again starts from a
    // clean state.
    m_juntaDescontos = false;
    m_planos = planos_mensais(m_terminal.dm().banco());
    // Pre-sale mode only applies to a plain sale on a terminal with OX_prevenda set.
    m_preVenda = m_pedido.tipoOperacao == ModoOperacao::Venda && path.booleano(QStringLiteral("OX_prevenda"));

    const CabecalhoVenda &c = m_extras.venda.cabecalho();
    // A customer already on the sale wins. Otherwise the terminal's consumer is used, unless
    // OX_Solicitar_Cliente is set; then m_cliente keeps its value, 0 on a new object, which sends
    // the focus to the customer field.
    if (c.cliente > 0) {
        m_cliente = c.cliente;
        m_nomeCliente = c.nomeCliente;
    } else if (!path.booleano(QStringLiteral("OX_Solicitar_Cliente"))) {
        m_cliente = m_terminal.consumidor().codigo;
        m_nomeCliente = m_terminal.consumidor().nome;
    }
    // With OX_Solicitar_Vendedor set, the seller is not taken from the sale and the operator must
    // type it.
    if (!path.booleano(QStringLiteral("OX_Solicitar_Vendedor"))) {
        m_vendedor = c.vendedor;
        m_nomeVendedor = c.nomeVendedor;
    }

    // Example: valorOperacao 100, desconto 10 and acrescimo 5 with no services give liquido 90.
    // recalcula then gives total 95.
    m_t = {};
    m_t.bruto = dois(m_pedido.valorOperacao);
    m_t.desconto = m_t.descontoProdutos = dois(m_pedido.desconto);
    m_t.encargos = dois(m_pedido.acrescimo);
    // The surcharges already known count once, as charges.
    m_t.liquido = dois(m_t.bruto - m_t.desconto);
    m_t.servicos = dois(c.valorServico);

    // Returned goods become a Troca payment row dated today for their value, using the method
    // named in OX_formatroca.
    if (m_pedido.devolucoes > 0) {
        LinhaPagamento troca;
        troca.venc = m_terminal.relogio().hoje();
        troca.valor = troca.vlnominal = troca.saldo = dois(m_pedido.devolucoes);
        troca.forma = path.texto(QStringLiteral("OX_formatroca"));
        troca.pgto = true;
        troca.evento = EventoPagamento::Troca;
        acrescenta(troca);
        // When the returns exceed the total, the change becomes a voucher. Example: returns of 120
        // on a total of 95 leave a balance of -25, which recalcula puts in vale.
        if (m_pedido.devolucoes > m_t.liquido + m_t.encargos + m_t.servicos)
            m_trocoComoVale = true;
    }
    recalcula();

    // The focus follows a fixed order: pre-sale, typed total, missing customer, missing seller,
    // then the amount while anything is still owed.
    if (m_preVenda)
        return FocoFim::Valor;
    if (digita_total(m_pedido.tipoOperacao))
        return FocoFim::Total;
    if (m_cliente <= 0)
        return FocoFim::Cliente;
    if (m_vendedor <= 0)
        return FocoFim::Vendedor;
    return m_t.saldo > 0 ? FocoFim::Valor : FocoFim::Ok;
}

// Payments, discount, total, what is left to pay and the change.
void FimDeVenda::recalcula()
{
    // The payments are summed from the sale's rows, so rows written by any method count here.
    m_t.pagamentos = m_extras.venda.somaPagamentos();
    // The discount is always derived from gross minus net, so it covers line discounts, the
    // rounding and any later change to the net. Example: bruto 200 and liquido 180 give desconto
    // 20 and percentual 10.
    m_t.desconto = dois(m_t.bruto - m_t.liquido);
    // A zero gross would divide by zero, so the percentage is forced to 0.
    m_t.percentual = m_t.bruto != 0 ? dois(m_t.desconto / m_t.bruto * 100.0) : 0.0;
    m_t.total = dois(m_t.liquido + m_t.encargos + m_t.servicos);
    const double saldo = dois(m_t.total - m_t.pagamentos);
    m_t.troco = m_t.vale = 0;
    // Overpayment goes wholly to the voucher or wholly to the change, depending on the flag.
    // Nothing is left to pay, and the suggested amount becomes 0.
    if (saldo < 0) {
        (m_trocoComoVale ? m_t.vale : m_t.troco) = -saldo;
        m_t.saldo = 0;
        m_t.valor = 0;
    } else {
        m_t.saldo = saldo;
        // The amount field is preset to what is still owed.
        m_t.valor = saldo;
    }
}

void FimDeVenda::atalho(QChar letra)
{
    const auto forma = FormasPagamento(m_terminal.dm().banco()).porAtalho(letra);
    // An unknown letter clears the method, so the next Enter opens the method search.
    m_forma = forma ? forma->descricao : QString();
}

bool FimDeVenda::acrescenta(LinhaPagamento p)
{
    QString erro;
    // Used both for new rows and for rows read back from the sale and changed (due date, NSU,
    // reversal). Any error is shown and false is returned.
    if (m_extras.venda.gravaPagamento(p, &erro))
        return true;
    m_terminal.interacao().alerta(erro);
    return false;
}

FocoFim FimDeVenda::entra(double valor)
{
    if (m_forma.isEmpty()) {
        // With no method chosen, the search dialog decides. Leaving it keeps the focus on the
        // amount and adds nothing.
        const auto escolhida = m_extras.dialogos.buscaForma();
        if (!escolhida)
            return FocoFim::Valor;
        m_forma = *escolhida;
    }
    valor = dois(valor);
    // Rounding first means an amount below half a cent is refused as zero.
    if (valor <= 0) {
        recusa(QStringLiteral("O valor do pagamento está incorreto !"));
        return FocoFim::Valor;
    }
    const auto forma = FormasPagamento(m_terminal.dm().banco()).porDescricao(m_forma);
    // A description the catalogue does not know is stored with the event Desconhecido.
    const EventoPagamento evento = forma ? forma->evento : EventoPagamento::Desconhecido;
    m_t.valor = valor;

    LinhaPagamento p;
    p.venc = m_terminal.relogio().hoje();
    p.valor = p.vlnominal = p.saldo = valor;
    p.forma = m_forma;
    p.pgto = true;
    p.evento = evento;
    p.imprimeadicional = forma && forma->imprimeAdicional;
    switch (evento) {
    // A receivable adds no row here. It needs a customer other than the consumer, asked through
    // the sale-data dialog, and then moves on to the instalment panel, which builds the rows.
    case EventoPagamento::Receber:
        if (!clienteReal(true))
            return FocoFim::Valor;
        return FocoFim::Parcelamento;
    case EventoPagamento::CartaoEncargo: {
        // The charges the operator saw in the dialog are the ones the row carries.
        double encargo = dois(valor * forma->taxaEncargo / 100.0);
        if (m_terminal.path().booleano(QStringLiteral("OX_Editar_Taxa_Encargos")))
            encargo = dois(m_extras.dialogos.encargos(valor, forma->taxaEncargo));
        p.valor = dois(valor + encargo);
        m_t.encargos = dois(m_t.encargos + encargo);
        p.tipoIntegracao = naoIntegrado;
        break;
    }
    case EventoPagamento::Digitavel: {
        // Only the card fields are taken from the dialog's row. The amount stays the one typed,
        // and leaving the dialog adds nothing.
        const auto cartao = m_extras.dialogos.dadosCartao(m_forma, valor);
        if (!cartao)
            return FocoFim::Valor;
        p.cnpjIntegradora = cartao->cnpjIntegradora;
        p.bandeiraCartao = cartao->bandeiraCartao;
        p.cAut = cartao->cAut;
        p.nomeProduto = cartao->nomeProduto;
        // Typed in from a machine this terminal does not drive: not integrated,
        // whichever kind of machine the operator named.
        p.tipoIntegracao = naoIntegrado;
        break;
    }
    case EventoPagamento::Vale: {
        const auto vale = m_extras.dialogos.pagamentoVale();
        if (!vale)
            return FocoFim::Valor;
        const QList<LinhaPagamento> lancados = m_extras.venda.pagamentos();
        // The same voucher number cannot be used twice in one sale.
        if (std::any_of(lancados.begin(), lancados.end(), [&vale](const LinhaPagamento &l) {
                return l.evento == EventoPagamento::Vale && l.numero == vale->numero;
            })) {
            recusa(QStringLiteral("Este vale já foi lançado nesta venda !"));
            return FocoFim::Valor;
        }
        // The row takes the voucher's own value, not the amount typed, and is not marked as paid.
        p.valor = p.vlnominal = p.saldo = dois(vale->valor);
        p.pgto = false;
        p.numero = vale->numero;
        // The voucher's customer becomes the sale's customer, and it is written into the sale
        // header at once.
        m_cliente = vale->cliente;
        m_nomeCliente = vale->nomeCliente;
        copiaParaVenda();
        m_trocoComoVale = true; // what is left of the voucher becomes a new one
        break;
    }
    case EventoPagamento::Convenio:
        // Agreement payments are allowed only in the modes that close a sale.
        if (!fecha_venda(m_pedido.tipoOperacao)) {
            recusa(QStringLiteral("Forma de pagamento não apropriada para esse tipo de operação !"));
            return FocoFim::Valor;
        }
        copiaParaVenda();
        // The sale-data dialog is offered once. If the customer is still missing or is the
        // consumer, the payment is refused.
        if (semCliente()) {
            m_extras.dialogos.dadosVenda();
            releCliente();
        }
        if (semCliente()) {
            recusa(QStringLiteral("Cliente não definido para a operação !"));
            return FocoFim::Valor;
        }
        break;
    default:
        break;
    }
    if (!acrescenta(p))
        return FocoFim::Valor;
    // This is reached only after the row was written; a write failure returns to the amount field.
    return depoisDoPagamento(evento);
}

FocoFim FimDeVenda::depoisDoPagamento(EventoPagamento evento)
{
    recalcula();
    // Once the payments cover the total, a TEF method stays selected and any other is cleared.
    // With OX_Fechar_Tela_de_Fim_Automatico set, OK runs at once; its result is ignored, and the
    // focus goes to OK either way.
    if (m_t.pagamentos >= m_t.total) {
        if (evento != EventoPagamento::Tef)
            m_forma.clear();
        if (m_terminal.path().booleano(QStringLiteral("OX_Fechar_Tela_de_Fim_Automatico")) && !m_preVenda)
            ok();
        return FocoFim::Ok;
    }
    m_forma.clear();
    return FocoFim::Valor;
}

// A plan needs a customer who is not the consumer. When there is none, the
// quick plans open the customer search, the manual instalments the sale-data dialog.
bool FimDeVenda::semCliente() const
{
    // A code of zero or less counts as no customer, the same as the terminal's consumer.
    return m_cliente <= 0 || m_cliente == m_terminal.consumidor().codigo;
}

bool FimDeVenda::clienteReal(bool dadosVenda)
{
    // Exactly one dialog is offered: the sale-data dialog, or the customer search with empty text.
    // The result is then read back from the sale header.
    if (semCliente()) {
        if (dadosVenda)
            m_extras.dialogos.dadosVenda();
        else
            m_extras.dialogos.selecionaCliente({});
        releCliente();
    }
    return !semCliente();
}

// After a dialog that may have changed the sale's customer: the customer it
// named and the service fee that goes with the customer.
void FimDeVenda::releCliente()
{
    const CabecalhoVenda &c = m_extras.venda.cabecalho();
    // A header with no customer keeps the window's customer, but the service fee is always reread,
    // and the totals follow it.
    if (c.cliente > 0) {
        m_cliente = c.cliente;
        m_nomeCliente = c.nomeCliente;
    }
    m_t.servicos = dois(c.valorServico);
    recalcula();
}

// The instalments of `valor` become payment rows; what they add to it is interest.
FocoFim FimDeVenda::acrescentaParcelas(const QList<Parcela> &parcelas, double valor)
{
    const FormasPagamento formas(m_terminal.dm().banco());
    QList<LinhaPagamento> linhas;
    for (const Parcela &parcela : parcelas) {
        LinhaPagamento p;
        p.venc = parcela.venc;
        p.valor = p.saldo = parcela.valor;
        p.vlnominal = parcela.nominal;
        p.forma = parcela.forma;
        const auto forma = formas.porDescricao(parcela.forma);
        // An instalment whose method is unknown is recorded as a receivable. Every instalment row
        // is unpaid.
        p.evento = forma ? forma->evento : EventoPagamento::Receber;
        p.imprimeadicional = forma && forma->imprimeAdicional;
        p.pgto = false;
        linhas << p;
    }
    QString erro;
    // All the instalments are written in one call; on failure the error is shown and the encargos
    // stay unchanged.
    if (!m_extras.venda.gravaParcelas(parcelas, linhas, &erro)) {
        m_terminal.interacao().alerta(erro);
        return FocoFim::Valor;
    }
    double soma = 0;
    for (const Parcela &p : parcelas)
        soma += p.valor;
    // Whatever the instalments add over the amount split counts as charges. Example: 300 split
    // into 3 of 105 adds 15 to encargos.
    m_t.encargos = dois(m_t.encargos + soma - valor);
    return depoisDoPagamento(EventoPagamento::Receber);
}

double FimDeVenda::taxaJuros() const
{
    // The store's interest rate, from the terminal's store configuration, is passed to
    // parcelas_mensais.
    return m_terminal.configLoja().juro;
}

FocoFim FimDeVenda::planoMensal(int codigo, std::optional<double> digitado)
{
    const auto plano = le_plano(m_terminal.dm().banco(), codigo);
    if (!plano) {
        recusa(QStringLiteral("O ítem solicitado não foi encontrado !"));
        return FocoFim::Valor;
    }
    // A quick plan needs a customer other than the consumer, asked through the customer search.
    if (!clienteReal())
        return FocoFim::Valor;
    // Without a typed value, what is still owed is split. Example: total 95 with 20 paid splits
    // 75.
    const double valor = dois(digitado.value_or(m_t.total - m_t.pagamentos));
    if (valor <= 0) {
        recusa(QStringLiteral("Valor inválido para parcelamento !!"));
        return FocoFim::Valor;
    }
    QList<Parcela> parcelas;
    if (plano->comEntrada) {
        // A plan with a down payment takes its instalments from the entry dialog; leaving it adds
        // nothing.
        const auto comEntrada = m_extras.dialogos.entrada(*plano, valor);
        if (!comEntrada)
            return FocoFim::Valor;
        parcelas = *comEntrada;
    } else {
        QDate primeira;
        // Only plans that ask for a due date open the date dialog, seeded by the plan from today.
        // Otherwise an invalid date is passed on to parcelas_mensais.
        if (plano->pedeVencimento()) {
            primeira = m_extras.dialogos.data(QStringLiteral("Vencimento da venda"),
                                           plano->sementeVencimento(m_terminal.relogio().hoje()));
            if (!primeira.isValid())
                return FocoFim::Valor;
        }
        parcelas = parcelas_mensais(*plano, valor, m_terminal.relogio().hoje(), taxaJuros(), primeira);
    }
    return acrescentaParcelas(parcelas, valor);
}

std::optional<PlanoParcelamento> FimDeVenda::planoDoPainel(std::optional<int> codigo, FocoFim &foco)
{
    // The focus defaults to the amount and changes only when a monthly plan runs.
    foco = FocoFim::Valor;
    if (!codigo)
        codigo = m_extras.dialogos.buscaPlano();
    if (!codigo)
        return std::nullopt;
    const auto plano = le_plano(m_terminal.dm().banco(), *codigo);
    // An unknown code is refused and returns nothing. A non-monthly plan is returned so the window
    // can fill the panel; a monthly plan runs at once on the current amount and is returned as
    // well.
    if (!plano)
        recusa(QStringLiteral("O ítem solicitado não foi encontrado !"));
    else if (plano->mensal())
        foco = planoMensal(*codigo, m_t.valor);
    return plano;
}

FocoFim FimDeVenda::parcelasManuais(int quantidade, int prazo, int periodo, double taxaMensal)
{
    // Manual instalments need a customer other than the consumer, asked through the sale-data
    // dialog.
    if (!clienteReal(true))
        return FocoFim::Valor;
    // The current amount is what the last Enter typed or what recalcula left owing.
    const double valor = m_t.valor;
    if (valor <= 0 || quantidade < 1) {
        recusa(QStringLiteral("Valor inválido para parcelamento !!"));
        return FocoFim::Valor;
    }
    const QList<Parcela> parcelas =
        parcelas_manuais(quantidade, prazo, periodo, taxaMensal, valor, m_terminal.relogio().hoje(), m_forma);
    return acrescentaParcelas(parcelas, valor);
}

void FimDeVenda::vencimento(qlonglong linha)
{
    // The rows are searched by id; an id with no row does nothing.
    for (LinhaPagamento p : m_extras.venda.pagamentos()) {
        if (p.id != linha)
            continue;
        if (p.evento != EventoPagamento::Receber) {
            recusa(QStringLiteral("Este pagamento não é passivo de definir vencimento !"));
            return;
        }
        const QDate data = m_extras.dialogos.data(QStringLiteral("Vencimento de parcela"), p.venc);
        if (!data.isValid())
            return;
        // Today is accepted; only earlier dates are refused.
        if (data < m_terminal.relogio().hoje()) {
            recusa(QStringLiteral("Vencimento inválido !"));
            return;
        }
        p.venc = data;
        // The row is rewritten with its new due date through the same path as a new payment.
        acrescenta(p);
        return;
    }
}

FocoFim FimDeVenda::cliente(const QString &texto)
{
    // The selection tells the operator when nobody matches.
    if (!m_extras.dialogos.selecionaCliente(texto))
        return FocoFim::Cliente;
    // The seller is read back too, since the customer selection works on the sale's header.
    m_vendedor = m_extras.venda.cabecalho().vendedor;
    m_nomeVendedor = m_extras.venda.cabecalho().nomeVendedor;
    releCliente();
    return FocoFim::Vendedor;
}

FocoFim FimDeVenda::vendedor(const QString &texto)
{
    std::optional<Usuario> escolhido;
    if (texto.trimmed().isEmpty()) {
        escolhido = m_extras.dialogos.pesquisaFuncionario();
    } else {
        // The text is taken as an employee code; text that is not a number becomes 0 and goes to
        // the lookup as such.
        const int codigo = texto.trimmed().toInt();
        if (const auto nome = nome_funcionario(m_terminal.dm().banco(), codigo))
            escolhido = Usuario{codigo, *nome};
        else
            recusa(QStringLiteral("O cadastro solicitado não foi encontrado !"));
    }
    // A search that was left, or a code that was not found, keeps the focus on the seller.
    if (!escolhido)
        return FocoFim::Vendedor;
    m_vendedor = escolhido->codigo;
    m_nomeVendedor = escolhido->nome;
    copiaParaVenda();
    // The window moves on to the amount while anything is owed. In pre-sale mode it always goes to
    // OK, without closing automatically.
    if (m_t.saldo > 0 && !m_preVenda)
        return FocoFim::Valor;
    if (m_terminal.path().booleano(QStringLiteral("OX_Fechar_Tela_de_Fim_Automatico")) && !m_preVenda)
        ok();
    return FocoFim::Ok;
}

// The customer and seller of this window become the sale's.
void FimDeVenda::copiaParaVenda()
{
    CabecalhoVenda c = m_extras.venda.cabecalho();
    // Only positive codes overwrite the header, so a window with no customer or seller never
    // clears the sale's.
    if (m_cliente > 0) {
        c.cliente = m_cliente;
        c.nomeCliente = m_nomeCliente;
    }
    if (m_vendedor > 0) {
        c.vendedor = m_vendedor;
        c.nomeVendedor = m_nomeVendedor;
    }
    QString erro;
    // A failed header write is only shown. Callers go on with the window's own values.
    if (!m_extras.venda.defineCabecalho(c, &erro))
        m_terminal.interacao().alerta(erro);
}

void FimDeVenda::dadosVenda()
{
    // The window's choices are written first, so the dialog opens on them. The seller and customer
    // are then read back from what it saved.
    copiaParaVenda();
    m_extras.dialogos.dadosVenda();
    m_vendedor = m_extras.venda.cabecalho().vendedor;
    m_nomeVendedor = m_extras.venda.cabecalho().nomeVendedor;
    releCliente();
}

void FimDeVenda::descontos()
{
    if (!fecha_venda(m_pedido.tipoOperacao)) {
        recusa(QStringLiteral("Operação não permite desconto !"));
        return;
    }
    // The numeric permission gates this step before the discount dialog opens.
    if (!m_terminal.permissoes().autorizado(236)) {
        recusa(QStringLiteral("Usuário não autorizado a realizar a operação !"));
        return;
    }
    // The dialog gets the gross, the current percentage and the total discount, and returns the
    // new net.
    const auto d = m_extras.dialogos.descontos(m_t.bruto, m_t.percentual, m_t.desconto);
    if (!d)
        return;
    m_juntaDescontos = true;
    if (d->liquido > m_t.liquido) {
        // A net above the current one is a surcharge: it raises the sale's
        // last line and the total follows what the line took, so the lines
        // and the total keep agreeing to the cent.
        QString erro;
        // Example: net 90 and a new net of 95 ask the last line to take 5. The figures then add
        // what the line reports, which may differ from the 5 asked.
        const auto aplicado = m_extras.venda.acresceUltimaLinha(dois(d->liquido - m_t.liquido), &erro);
        if (!aplicado) {
            m_terminal.interacao().alerta(erro);
            return;
        }
        m_t.bruto = dois(m_t.bruto + aplicado->bruto);
        m_t.liquido = dois(m_t.liquido + aplicado->liquido);
        m_t.descontoProdutos = dois(m_t.descontoProdutos + aplicado->bruto - aplicado->liquido);
        recalcula();
        return;
    }
    m_t.liquido = dois(d->liquido);
    // The rounding is what the new net takes off beyond the line discounts,
    // so the stored parts add up to the total.
    m_t.arredondamento = dois(m_t.bruto - m_t.descontoProdutos - m_t.liquido);
    recalcula();
}

void FimDeVenda::alternaTrocoComoVale()
{
    // Flipping moves any overpayment between troco and vale.
    m_trocoComoVale = !m_trocoComoVale;
    recalcula();
}

bool FimDeVenda::estoque()
{
    // The stock check only runs when OX_Senha_Vender_Sem_Estoque is set.
    if (!m_terminal.path().booleano(QStringLiteral("OX_Senha_Vender_Sem_Estoque")))
        return true;
    QStringList faltas;
    // Each line whose quantity exceeds its stock is listed with its reference padded to 15, its
    // description to 35 and the missing quantity.
    for (const LinhaVenda &l : m_extras.venda.linhas())
        if (l.qtde > l.estoque)
            faltas << alinha_esquerda(l.ref, 15) + u' ' + alinha_esquerda(l.descricao, 35) + u' ' +
                          formata_qtde(l.qtde - l.estoque).trimmed();
    if (faltas.isEmpty())
        return true;
    faltas.prepend(QStringLiteral("Os produtos abaixo não possuem estoque disponível para finalizar a operação."));
    // Going on takes both the operator's confirmation and the numeric permission.
    return m_terminal.interacao().alertaLista(QStringLiteral("Falta estoque para realizar a venda !"),
                                       QStringLiteral("Deseja prosseguir ?!"), faltas, true, 1) &&
           m_terminal.permissoes().autorizado(220);
}

bool FimDeVenda::limiteCredito()
{
    double aPrazo = 0;
    // Only receivable and agreement rows count as credit, at their value including any charges.
    for (const LinhaPagamento &p : m_extras.venda.pagamentos())
        if (p.evento == EventoPagamento::Receber || p.evento == EventoPagamento::Convenio)
            aPrazo += p.valor;
    if (aPrazo <= 0)
        return true;
    const Banco &loja = m_terminal.dm().banco();
    double aberto = 0;
    // The open debt is the unsettled, non-annulled receivables plus the ledger's debits, minus its
    // credits and the discounted share of the debits. Example: 200 in cr, debito 100, credito 30
    // and desconto 10 give 200 + 100 − 30 − 10 = 260. A failed query adds nothing.
    if (auto q = loja.consulta(QStringLiteral("SELECT COALESCE(SUM(valor), 0) FROM cr WHERE codigo = ? AND "
                                              "baixado IS NOT TRUE AND anulado IS NOT TRUE"),
                               {m_cliente});
        q && q->next())
        aberto = q->value(0).toDouble();
    if (auto q = loja.consulta(QStringLiteral("SELECT COALESCE(SUM(credito), 0), COALESCE(SUM(debito), 0), "
                                              "COALESCE(SUM(debito * (desconto / 100)), 0) FROM ficha "
                                              "WHERE codigo = ? AND baixado IS NOT TRUE"),
                               {m_cliente});
        q && q->next())
        aberto += q->value(1).toDouble() - q->value(0).toDouble() - q->value(2).toDouble();
    const auto cliente = Catalogo(loja, m_terminal.relogio()).clientePorCodigo(m_cliente);
    // A customer not found, or one with neither blocking nor a limit, passes.
    if (!cliente)
        return true;
    double limite = 0;
    // A blocked customer has a limit of zero, so any credit sale exceeds it.
    if (cliente->value(QStringLiteral("bloqueio")).toBool())
        limite = 0;
    else if (cliente->value(QStringLiteral("limitar")).toBool())
        limite = cliente->value(QStringLiteral("limite")).toDouble();
    else
        return true;
    // Example: open 260, on account 80 and limit 300 give an excess of 40, which needs
    // confirmation and the numeric permission.
    const double excesso = dois(aberto + aPrazo - limite);
    if (excesso <= 0)
        return true;
    if (m_terminal.interacao().alerta(QStringLiteral("O limite de crédito será excedido em R$ ") + formata_valor(excesso).trimmed() +
                                   QStringLiteral(". Liberar ?!"),
                               1) &&
        m_terminal.permissoes().autorizado(237))
        return true;
    recusa(QStringLiteral("Venda não autorizada !"));
    return false;
}

// Every row is visited even after a failure; approved rows keep their NSU,
// so a second OK never charges them again. With `reserva_nfce_ptef` the card
// rows carry "NFCe-" and the NFC-e number reserved for the sale.
bool FimDeVenda::liquidaEletronicos()
{
    bool todos = true;
    const QList<LinhaPagamento> linhas = m_extras.venda.pagamentos();
    QString documento;
    // The NFC-e number is reserved only when a TEF or Payer row is still uncharged and
    // reserva_nfce_ptef is set. A failed reservation stops before any row is charged.
    const bool cartaoPendente = std::any_of(linhas.begin(), linhas.end(), [](const LinhaPagamento &p) {
        return (p.evento == EventoPagamento::Tef || p.evento == EventoPagamento::Payer) && p.nsu.isEmpty();
    });
    if (cartaoPendente && m_terminal.path().booleano(QStringLiteral("reserva_nfce_ptef"))) {
        QString erro;
        const auto numero = m_extras.venda.reservaNfce(&erro);
        if (!numero) {
            m_terminal.interacao().alerta(QStringLiteral("Não foi possível reservar o número da NFC-e !"), 0, erro);
            return false;
        }
        documento = QStringLiteral("NFCe-") + QString::number(*numero);
    }
    // Each row is a copy that the peer fills in. It is written back only when its NSU changed, and
    // PIX or other rows get an empty document.
    for (LinhaPagamento p : linhas) {
        const QString antes = p.nsu;
        const bool cartao = p.evento == EventoPagamento::Tef || p.evento == EventoPagamento::Payer;
        if (!m_extras.eletronico.processa(p, cartao ? documento : QString(), m_cliente)) {
            todos = false;
            continue;
        }
        if (p.nsu != antes)
            acrescenta(p);
    }
    return todos;
}

bool FimDeVenda::ok()
{
    // A pre-sale terminal never closes here.
    if (m_preVenda)
        return false;
    if (!estoque())
        return false;
    // Change is the overpayment, floored at zero. The method named in OX_formatroco is passed with
    // it.
    const double troco = dois(m_t.pagamentos - m_t.total);
    QString erro;
    // The change always comes off the row that covers it, so the rows keep the
    // sale's total; change taken as a voucher is recorded by the voucher.
    if (!m_extras.venda.deduzTroco(std::max(troco, 0.0),
                                 m_terminal.path().texto(QStringLiteral("OX_formatroco")), &erro)) {
        m_terminal.interacao().alerta(erro);
        return false;
    }
    const QList<LinhaPagamento> lista = m_extras.venda.pagamentos();
    const bool convenio = std::any_of(lista.begin(), lista.end(),
                                      [](const LinhaPagamento &p) { return p.evento == EventoPagamento::Convenio; });
    // A total discount beyond the line discounts is refused when any agreement row exists.
    if (convenio && m_t.arredondamento != 0) {
        recusa(QStringLiteral("Não é possível dar desconto no total em venda com forma de Pagamento do Convênio!"));
        return false;
    }
    // A sale still without a customer closes under the terminal's consumer, before the credit
    // check uses the code.
    if (m_cliente <= 0) {
        m_cliente = m_terminal.consumidor().codigo;
        m_nomeCliente = m_terminal.consumidor().nome;
    }
    if (!limiteCredito())
        return false;
    // Payments are compared in cents against the total, so a shortfall of one cent is refused.
    if (dois(m_t.pagamentos) < m_t.total) {
        recusa(QStringLiteral("Falta pagamento para a venda !"));
        return false;
    }
    // The mode is checked before liquidaEletronicos, so no card or PIX is charged for an operation
    // this terminal cannot record.
    if (m_extras.fechamento && !m_extras.fechamento->aceita(m_pedido.tipoOperacao)) {
        recusa(QStringLiteral("Operação ainda não disponível neste terminal."));
        return false;
    }
    if (!liquidaEletronicos()) {
        recusa(QStringLiteral("Não foi possível finalizar a transação com TEF ou PIX !"));
        return false;
    }
    // With no closing set, the payments are charged and OK still returns false.
    if (!m_extras.fechamento)
        return false;
    copiaParaVenda();
    // A failed recording returns false with the charges left unconfirmed; the peer may keep them
    // pending.
    const auto numero = m_extras.fechamento->fecha(m_pedido, m_t);
    if (!numero)
        return false;
    for (const LinhaPagamento &p : m_extras.venda.pagamentos())
        m_extras.eletronico.confirma(p);
    // The recorded troco repeats the change computed above, floored at zero.
    m_fechada = VendaFechada{*numero, m_t.total, m_t.pagamentos, std::max(0.0, dois(m_t.pagamentos - m_t.total))};
    // The sale is already recorded here, so a failure to clear it is only reported and OK still
    // returns true.
    if (!m_extras.venda.encerra(&erro))
        m_terminal.interacao().alerta(QStringLiteral("A venda %1 foi gravada, mas a venda em curso não foi limpa !").arg(*numero),
                               0, erro);
    m_terminal.log().grava_log(QStringLiteral("LANÇAMENTO DE VENDA NRo.:") + QString::number(*numero) + QStringLiteral(" R$ ") +
                        formata_valor(m_t.total).trimmed() + QStringLiteral(" CLIENTE:") + QString::number(m_cliente) +
                        u' ' + m_nomeCliente);
    return true;
}

bool FimDeVenda::cancela()
{
    QList<LinhaPagamento> aprovados;
    bool tef = false;
    for (const LinhaPagamento &p : m_extras.venda.pagamentos()) {
        // A row counts as approved when it is electronic and carries an NSU or a PIX end-to-end
        // id.
        if (!eh_eletronico(p.evento) || (p.nsu.isEmpty() && p.e2e.isEmpty()))
            continue;
        aprovados << p;
        // The prompt names TEF if any approved row is not PIX.
        tef = tef || p.evento != EventoPagamento::Pix;
    }
    if (!aprovados.isEmpty()) {
        // Declining leaves every row and payment as it was.
        if (!m_terminal.interacao().alerta(tef ? QStringLiteral("Existem Pagamentos TEF já efetuados! Deseja cancelar?")
                                        : QStringLiteral("Existem Pagamentos PIX já efetuados! Deseja cancelar?"),
                                    1))
            return false;
        // Each reversed row loses its identifiers at once, so a failure
        // further on never reverses it twice.
        bool todos = true;
        for (LinhaPagamento p : aprovados) {
            if (!m_extras.eletronico.cancela(p)) {
                todos = false;
                continue;
            }
            p.nsu.clear();
            p.e2e.clear();
            acrescenta(p);
        }
        // After any failed reversal, the payments are kept so the operator can try again.
        if (!todos)
            return false;
    }
    // Only with nothing left approved are all the payments cleared.
    m_extras.venda.limpaPagamentos();
    return true;
}

} // namespace orvex

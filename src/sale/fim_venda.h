#pragma once

#include "descontos.h"
#include "pagamentos.h"
#include "venda_em_curso.h"

#include "data/interacao.h"

#include <QDate>
#include <QString>

#include <optional>

namespace orvex {

class Banco;
class Terminal;

// The operation modes of the payment window (`tipo_operacao`).
enum class ModoOperacao {
    Venda = 0,
    PagamentoConvenio = 1,
    AbatimentoConvenio = 2,
    RecebimentoTitulos = 3,
    FechamentoOS = 4,
    AdiantamentoOS = 5,
    AbatimentoTitulo = 6,
    QuitacaoTitulo = 7,
    PagamentoPorConta = 8,
    QuitacaoUmTitulo = 9,
};

// A sale or a loaded service order: the modes that close a sale, give
// discounts and show the sale's documents.
bool fecha_venda(ModoOperacao modo);
// The modes in which the operator types the amount received into the total.
bool digita_total(ModoOperacao modo);

// What a caller hands to the payment window ("Fechamento de venda").
struct PedidoFechamento {
    ModoOperacao tipoOperacao = ModoOperacao::Venda;
    double valorOperacao = 0; // gross value (a sale: gross total plus freight)
    double desconto = 0;    // discounts already given on the lines
    double acrescimo = 0;   // surcharges already known
    int modoPagamento = 0;
    double devolucoes = 0;  // goods returned inside this sale
    QString identificacao;  // the product field's text on a pre-sale terminal
    QString chaveAcesso;    // the purchase returned to a supplier
};

// The title of each operation mode.
QString titulo_operacao(ModoOperacao modo);

// The figures the payment window shows.
struct TotaisFim {
    double bruto = 0;
    double descontoProdutos = 0;
    double encargos = 0;
    double desconto = 0; // the total discount
    double servicos = 0;
    double percentual = 0;
    double arredondamento = 0;
    double liquido = 0;
    double total = 0;
    double valor = 0; // the amount being entered
    double pagamentos = 0;
    double troco = 0;
    double saldo = 0;
    double vale = 0; // change kept as a store voucher
};

// A store voucher found for payment.
struct ValeCompras {
    QString numero;
    int cliente = 0;
    QString nomeCliente;
    QDate data;
    double valor = 0;
};

// The store voucher of this number still open (`cp` of kind 3 not settled).
std::optional<ValeCompras> vale_em_aberto(const Banco &loja, const QString &numero);

// The side dialogs of the payment window; tests answer them in code.
class DialogosFim
{
public:
    virtual ~DialogosFim() = default;
    virtual std::optional<QString> buscaForma() = 0;                       // "Formas de Pagamento"
    // "Taxa de encargos": the charges on `valor` as the operator saw them; 0 when left.
    virtual double encargos(double valor, double taxa) = 0;
    virtual std::optional<ValeCompras> pagamentoVale() = 0;                // "Pagamento com VALE COMPRAS"
    virtual void dadosVenda() = 0;                                         // "Dados adicionais para finalização da venda"
    virtual std::optional<Descontos> descontos(double bruto, double percentual, double valor) = 0; // "Descontos"
    // "Entrada de venda parcelada": the down payment and the instalments, or nothing when left.
    virtual std::optional<QList<Parcela>> entrada(const PlanoParcelamento &plano, double valor) = 0;
    virtual std::optional<int> buscaPlano() = 0;                           // "Formas de parcelamento"
    virtual QDate data(const QString &titulo, const QDate &semente) = 0;   // invalid when left
    // The sale screen's customer choice (by text, or the search when empty); it tells
    // the operator when no customer matches the text.
    virtual bool selecionaCliente(const QString &texto) = 0;
    virtual std::optional<Usuario> pesquisaFuncionario() = 0;              // "Cadastro de Funcionários"
    // The card-data dialog of a typed card payment: the row to append, or nothing.
    virtual std::optional<LinhaPagamento> dadosCartao(const QString &forma, double valor)
    {
        Q_UNUSED(forma); Q_UNUSED(valor);
        return std::nullopt;
    }
};

// One electronic payment peer (TEF, Payer Checkout, PIX).
class PeerPagamento
{
public:
    virtual ~PeerPagamento() = default;
    // Charges the row; true only when approved, with the row filled in
    // (NSU, network, brand, authorisation; for PIX the TxID and end-to-end id).
    virtual bool paga(LinhaPagamento &linha, const QString &documento, int cliente) = 0;
    // Reverses an approved row; true when it was reversed.
    virtual bool cancela(const LinhaPagamento &linha) = 0;
    // The sale holding the approved row is recorded: the charge is settled
    // for good. Until then a peer may keep it pending, so a terminal that
    // stops before the closing never leaves a card charged without a sale.
    virtual void confirma(const LinhaPagamento &linha) { Q_UNUSED(linha); }
};

// ProcessarPagamentoEletronico: settles a payment row by its kind. Rows that
// are not electronic, or already carry an NSU, are settled as they are. A
// kind whose peer is not set up charges nothing and is not approved.
class ProcessarPagamentoEletronico
{
public:
    void definePeer(EventoPagamento evento, PeerPagamento *peer);
    bool processa(LinhaPagamento &linha, const QString &documento, int cliente);
    bool cancela(const LinhaPagamento &linha);
    void confirma(const LinhaPagamento &linha);

private:
    PeerPagamento *peer(EventoPagamento evento) const;
    PeerPagamento *m_tef = nullptr;
    PeerPagamento *m_payer = nullptr;
    PeerPagamento *m_pix = nullptr;
};

// The closing of the sale, run by OK once every check and payment passed.
class FechamentoVenda
{
public:
    virtual ~FechamentoVenda() = default;
    // The number of the sale recorded; nothing when it was not (the
    // failure already told). The payment window then empties the work tables.
    virtual std::optional<qlonglong> fecha(const PedidoFechamento &pedido, const TotaisFim &totais) = 0;
    // Whether operations of this mode can be recorded here; checked before any card or PIX is charged.
    virtual bool aceita(ModoOperacao tipoOperacao) const
    {
        Q_UNUSED(tipoOperacao);
        return true;
    }
};

// What the payment window needs besides the terminal.
struct ExtrasFim {
    VendaEmCurso &venda;
    DialogosFim &dialogos;
    ProcessarPagamentoEletronico &eletronico;
    FechamentoVenda *fechamento = nullptr; // none yet: OK stops after the payments
};

// A sale OK recorded, with what the documents window shows of its payment.
struct VendaFechada {
    qlonglong numero = 0;
    double total = 0, pagamentos = 0, troco = 0;
};

// Where the payment window puts the focus after a step.
enum class FocoFim { Cliente, Vendedor, Valor, Total, Ok, Parcelamento };

// The payment window's decisions: payments by shortcut and amount,
// instalment plans, discounts, change, the checks of OK and the reversal of
// electronic payments on leaving. The window only shows what this decides.
class FimDeVenda
{
public:
    FimDeVenda(Terminal &terminal, ExtrasFim extras, PedidoFechamento pedido);

    const PedidoFechamento &pedido() const { return m_pedido; }
    const TotaisFim &totais() const { return m_t; }
    QString titulo() const { return titulo_operacao(m_pedido.tipoOperacao); }
    QList<PlanoParcelamento> planos() const { return m_planos; }
    bool preVenda() const { return m_preVenda; }
    int cliente() const { return m_cliente; }
    QString nomeCliente() const { return m_nomeCliente; }
    int vendedor() const { return m_vendedor; }
    QString nomeVendedor() const { return m_nomeVendedor; }
    QString forma() const { return m_forma; }
    bool trocoComoVale() const { return m_trocoComoVale; }
    bool fechou() const { return m_fechada.has_value(); } // OK recorded the operation
    std::optional<VendaFechada> fechada() const { return m_fechada; }
    QList<LinhaPagamento> pagamentos() const;

    // The first showing: totals, the returned goods, the focus.
    FocoFim ativa();

    // A letter typed in the amount field: the method with that shortcut, or none.
    void atalho(QChar letra);
    // Enter in the amount field.
    FocoFim entra(double valor);

    // A monthly plan: a quick button splits what is left to pay; a plan code
    // typed in the instalment panel splits the amount typed (`valor`).
    FocoFim planoMensal(int codigo, std::optional<double> valor = std::nullopt);
    // Manual instalments of the current amount.
    FocoFim parcelasManuais(int quantidade, int prazo, int periodo, double taxaMensal);
    // A plan code typed or searched in the instalment panel: a monthly plan
    // runs on the amount typed (`foco` says where to go after it); any other
    // fills the panel (count, first term, period).
    std::optional<PlanoParcelamento> planoDoPainel(std::optional<int> codigo, FocoFim &foco);
    double taxaJuros() const; // `sistema.juro`
    // Double-click on a payment: a new due date for a receivable.
    void vencimento(qlonglong linha);

    // Customer and seller typed in the window.
    FocoFim cliente(const QString &texto);
    FocoFim vendedor(const QString &texto);
    void dadosVenda(); // F2

    void descontos();              // F5
    void alternaTrocoComoVale();   // F8

    // F12: true when the operation was closed.
    bool ok();
    // Esc: true when the window may close (every approved electronic payment reversed).
    bool cancela();

private:
    void recalcula();
    FocoFim depoisDoPagamento(EventoPagamento evento);
    bool acrescenta(LinhaPagamento p);
    FocoFim acrescentaParcelas(const QList<Parcela> &parcelas, double valor);
    bool clienteReal(bool dadosVenda = false);
    void releCliente();
    bool semCliente() const; // no customer, or the terminal's consumer
    void copiaParaVenda();
    bool estoque();
    bool limiteCredito();
    bool liquidaEletronicos();
    void recusa(const QString &mensagem);

    Terminal &m_terminal;
    ExtrasFim m_extras;
    PedidoFechamento m_pedido;
    TotaisFim m_t;
    QList<PlanoParcelamento> m_planos;
    bool m_preVenda = false;
    bool m_trocoComoVale = false;
    bool m_juntaDescontos = false;
    std::optional<VendaFechada> m_fechada;
    QString m_forma;
    int m_cliente = 0;
    QString m_nomeCliente;
    int m_vendedor = 0;
    QString m_nomeVendedor;
};

} // namespace orvex

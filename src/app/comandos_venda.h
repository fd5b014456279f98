#pragma once

#include "inicio.h"
#include "sale/fim_venda.h"
#include "sale/venda_em_curso.h"

#include "data/interacao.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QTime>

#include <optional>

namespace orvex {

class ComandosVenda;
class EntradaItem;
class Terminal;
class Turnos;

// The birthday dialog "Atenção Aniversário Próximo".
struct AvisoAniversario {
    int codigo = 0;
    QString nome;
    QDate nascimento;
    QString texto;
};

// The delivery programming ("Programação de Entrega") as the sale keeps it.
struct ProgramacaoEntrega {
    QDate data;
    QTime hora;
    double frete = 0;
};

// The screens the sale commands open. Each belongs to its own part of the
// terminal and is plugged in when that part exists; until then its command
// checks what it must and opens nothing.
class JanelasVenda
{
public:
    virtual ~JanelasVenda() = default;
    // "Pesquisa no Cadastro de Clientes", standing on `atual`: the chosen code.
    virtual std::optional<int> pesquisaCliente(int atual) { Q_UNUSED(atual); return std::nullopt; }
    virtual void aniversario(const AvisoAniversario &aviso) { Q_UNUSED(aviso); }
    // "Cadastro de Funcionários": the chosen staff member.
    virtual std::optional<Usuario> pesquisaFuncionario() { return std::nullopt; }
    // "Programação de Entrega": true when the operator confirmed (with the new values).
    virtual bool programaEntrega(ProgramacaoEntrega &entrega) { Q_UNUSED(entrega); return false; }
    // "Fechamento de venda", for the sale the commands run on.
    virtual void fechamento(const PedidoFechamento &pedido, ComandosVenda &comandos)
    {
        Q_UNUSED(pedido); Q_UNUSED(comandos);
    }
    virtual void devolucao() {}                  // "Devolução"
    virtual void dadosVenda(ComandosVenda &comandos) { Q_UNUSED(comandos); } // "Dados adicionais para finalização da venda"
    virtual void balancaCheckout() {}            // the checkout scale window
    virtual void orcamentos() {}                 // the quotes browser
    virtual void preVendas() {}                  // the pre-sales browser
    virtual void conferenciaPreVenda() {}        // "Conferência de pré venda"
    virtual void convenio() {}                   // "Ficha financeira"
    virtual void suprimento(ComandosVenda &comandos) { Q_UNUSED(comandos); } // cash movements "Suprimento"
    virtual void receitas(ComandosVenda &comandos) { Q_UNUSED(comandos); }    // "Pesquisa em receitas"
    virtual void utilitarios(ComandosVenda &comandos) { Q_UNUSED(comandos); } // "Utilitários diversos"
    virtual void recebimento(int cliente) { Q_UNUSED(cliente); } // "Recebimento não fiscal"
    virtual void produtosVendidos(int cliente, int produto) { Q_UNUSED(cliente); Q_UNUSED(produto); } // "Produtos vendidos"
    virtual void comprasLancadas() {}            // "Compras Lançadas"
    virtual void historicoProduto(int produto) { Q_UNUSED(produto); }  // "Histórico de Produtos"
    virtual void historicoProdutoCliente(int produto, int cliente, const QString &nome)
    {
        Q_UNUSED(produto); Q_UNUSED(cliente); Q_UNUSED(nome);
    }
};

// What the sale commands need besides the terminal.
struct ExtrasComandos {
    EntradaItem &entrada;
    VendaEmCurso &venda;
    const EstadoTerminal &estado;
    JanelasVenda &janelas;
    const Turnos &turnos; // the terminal's shifts
    const Turno &turno;   // the open shift
};

// The birthday notice for a rule of `alerta_aniver` (1 today; 2, 3, 4 today
// or within 6, 14 or 30 days; 5 always): its text, or empty for none.
QString aviso_aniversario(int regra, const QDate &nascimento, const QDate &hoje);

// Everything the operator starts from the sale screen besides typing items:
// choosing the customer and the seller, finishing the sale, repeating a sale,
// selling services, delivery, the drawer, and the doors to the other screens,
// each under its permission and with its messages.
class ComandosVenda
{
public:
    ComandosVenda(Terminal &terminal, ExtrasComandos extras);

    Terminal &terminal() const { return m_terminal; }
    const ExtrasComandos &extras() const { return m_extras; }
    VendaEmCurso &venda() { return m_extras.venda; }
    // Writes the header of the sale in progress; false after telling why.
    bool defineCabecalho(const CabecalhoVenda &cabecalho);

    // selecionacliente: by the typed text, or the search when it is empty.
    // True when a customer was chosen.
    bool selecionacliente(const QString &texto);
    // The open amount of the customer's titles ("Vencimentos R$").
    double vencimentos();
    // terminal_cliente_finalizar: the chosen customer, else the consumer.
    int clienteFinalizar() const;
    // The customer's data for the fiscal document, read when it was chosen.
    const QSqlRecord &clienteNota() const { return m_clienteNota; }

    // F12 in the fields: the seller from the staff search.
    bool escolheVendedor();

    // F5: the delivery check, the lines without code dropped, permission 238,
    // the minimum and the hand-over to the completion window (or the returns).
    void finaliza(const QString &textoProduto);

    // "Repete a última venda identificada".
    bool repeteVenda(const QString &textoProduto);

    // "Venda de serviços": the service by code, nothing when unknown (after the message).
    std::optional<QSqlRecord> servico(int codigo) const;
    std::optional<Usuario> funcionario(int codigo) const;
    // Appends the service line performed by `executor`.
    bool vendeServico(int codigo, const QString &descricao, double valor, const Usuario &executor);

    // "Programar entrega": on or off; the new state.
    bool alternaEntrega();

    bool abreGaveta();                                      // 215; true when it was opened
    // The checkout scale; from the quantity fields only when the terminal has
    // a scale model. False when it was refused.
    bool balancaCheckout(bool exigeModelo);
    void convenio();                                        // 170
    void orcamentos();                                      // 235
    void preVendas();                                       // 235
    void trocaDevolucao(int produto, bool temProduto);      // 212
    void devolucaoCompra();
    void suprimento();                                      // 218, always asked
    void receitas();                                        // 219
    void utilitarios();
    void recebimento();                                     // 227
    void pagamentoCliente();
    void historicoProduto(int produto, bool porCliente);

    // The titles open for the customer and the sale's other footer values.
    void atualizaVencimentos();

private:
    void mostraAniversario(const QSqlRecord &cliente);
    void recusa(const QString &mensagem);
    bool apagaSemProduto();

    Terminal &m_terminal;
    ExtrasComandos m_extras;
    QSqlRecord m_clienteNota;
    double m_vencimentos = 0;
    int m_vencimentosDe = 0; // the customer they were read for
};

} // namespace orvex

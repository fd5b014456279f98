#pragma once

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QTime>

namespace orvex {

class Banco;

// Who the sale in progress is for and who sells it (the private `vendacab` row).
struct CabecalhoVenda {
    int cliente = 0;
    QString nomeCliente;
    int atendente = 0;
    QString nomeAtendente;
    int vendedor = 0;
    QString nomeVendedor;
    QString id[4];
    // The customer's service fee (`terminal_*_servico`), charged on payment.
    int codigoServico = 0;
    QString descricaoServico;
    double valorServico = 0;
    // Home delivery (`Venda_Tele_entrega`) and when it is programmed.
    bool teleEntrega = false;
    QDate dataEntrega;
    QTime horaEntrega;
    double frete = 0;
    // Where the goods go, when not to the customer's own address.
    QString enderecoEntrega, bairroEntrega, cidadeEntrega, obsEntrega;
    // Marks the closing of this sale: written into the sale head in the
    // closing's own transaction, it tells a closed sale from one to close.
    QString fechamento;

    // What a new sale starts with: the same attendant and seller, nothing else.
    void novaVenda();
};

// The service a customer is charged on every sale (`servico_cobrar_taxa`
// with a service code); none clears the sale's fee.
struct ServicoCliente {
    int codigo = 0;
    QString descricao;
    double valor = 0;
};
ServicoCliente servico_do_cliente(const Banco &loja, const QSqlRecord &cliente);
void aplica_servico(CabecalhoVenda &cabecalho, const ServicoCliente &servico);

class Transacao;

// The sale in progress as the terminal's private database keeps it.
class VendaEmCurso
{
public:
    VendaEmCurso(const Banco &local, const Banco &loja);

    CabecalhoVenda cabecalho() const;
    bool grava(const CabecalhoVenda &cabecalho, QString *erro = nullptr) const;
    // The header written inside the caller's transaction.
    static void grava(Transacao &transacao, const CabecalhoVenda &cabecalho);

    // The header as restored after a restart: a customer that no longer
    // exists in the shop is dropped; its name is read again from the register.
    CabecalhoVenda restaura() const;

    int quantidadeLinhas() const;
    double totalLinhas() const; // net total of the lines that are not returns

private:
    const Banco &m_local;
    const Banco &m_loja;
};

} // namespace orvex

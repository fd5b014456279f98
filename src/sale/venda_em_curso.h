#pragma once

#include <QDate>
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
};

// The sale in progress as the terminal's private database keeps it.
class VendaEmCurso
{
public:
    VendaEmCurso(const Banco &local, const Banco &loja);

    CabecalhoVenda cabecalho() const;
    bool grava(const CabecalhoVenda &cabecalho, QString *erro = nullptr) const;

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

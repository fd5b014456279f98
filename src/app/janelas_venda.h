#pragma once

#include "comandos_venda.h"

#include "sale/fim_venda.h"
#include "ui/alertas_cliente.h"

class QWidget;

namespace orvex {

class Dm;

// The screens of the sale commands in the running terminal. Screens of parts
// not built yet keep the do-nothing default of the port.
class JanelasTerminal final : public JanelasVenda
{
public:
    // `eletronico` settles card and PIX payments; `terminal` and `ip` name
    // this terminal in the records of a sale.
    // `observacao` reads a customer's observation file from the data folder.
    JanelasTerminal(Dm &dm, Interacao &interacao, ProcessarPagamentoEletronico &eletronico, QString terminal,
                    QString ip, ObservacaoCliente observacao = {})
        : m_dm(dm)
        , m_interacao(interacao)
        , m_eletronico(eletronico)
        , m_terminal(std::move(terminal))
        , m_ip(std::move(ip))
        , m_observacao(std::move(observacao))
    {
    }
    void defineJanela(QWidget *janela) { m_janela = janela; }

    std::optional<int> pesquisaCliente(int atual) override;
    void aniversario(const AvisoAniversario &aviso) override;
    std::optional<Usuario> pesquisaFuncionario() override;
    void fechamento(const PedidoFechamento &pedido, ComandosVenda &comandos) override;
    void suprimento(ComandosVenda &comandos) override;

private:
    Dm &m_dm;
    Interacao &m_interacao;
    ProcessarPagamentoEletronico &m_eletronico;
    QString m_terminal, m_ip;
    ObservacaoCliente m_observacao;
    QWidget *m_janela = nullptr;
};

} // namespace orvex

#pragma once

#include "comandos_venda.h"

#include "sale/fim_venda.h"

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
    JanelasTerminal(Dm &dm, ProcessarPagamentoEletronico &eletronico, QString terminal, QString ip)
        : m_dm(dm)
        , m_eletronico(eletronico)
        , m_terminal(std::move(terminal))
        , m_ip(std::move(ip))
    {
    }
    void defineJanela(QWidget *janela) { m_janela = janela; }

    std::optional<Usuario> pesquisaFuncionario() override;
    void fechamento(const PedidoFechamento &pedido, ComandosVenda &comandos) override;

private:
    Dm &m_dm;
    ProcessarPagamentoEletronico &m_eletronico;
    QString m_terminal, m_ip;
    QWidget *m_janela = nullptr;
};

} // namespace orvex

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
    // `eletronico` settles card and PIX payments; `fechamento` records the
    // sale (none yet: the payment window stops after its checks).
    JanelasTerminal(Dm &dm, ProcessarPagamentoEletronico &eletronico, FechamentoVenda *fechamento = nullptr)
        : m_dm(dm)
        , m_eletronico(eletronico)
        , m_fechamento(fechamento)
    {
    }
    void defineJanela(QWidget *janela) { m_janela = janela; }

    std::optional<Usuario> pesquisaFuncionario() override;
    void fechamento(const PedidoFechamento &pedido, ComandosVenda &comandos) override;

private:
    Dm &m_dm;
    ProcessarPagamentoEletronico &m_eletronico;
    FechamentoVenda *m_fechamento;
    QWidget *m_janela = nullptr;
};

} // namespace orvex

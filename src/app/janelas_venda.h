#pragma once

#include "comandos_venda.h"

class QWidget;

namespace orvex {

class Dm;

// The screens of the sale commands in the running terminal. Screens of parts
// not built yet keep the do-nothing default of the port.
class JanelasTerminal final : public JanelasVenda
{
public:
    explicit JanelasTerminal(Dm &dm) : m_dm(dm) {}
    void defineJanela(QWidget *janela) { m_janela = janela; }

    std::optional<Usuario> pesquisaFuncionario() override;

private:
    Dm &m_dm;
    QWidget *m_janela = nullptr;
};

} // namespace orvex

#pragma once

#include "frmprinc.h"
#include "janelas_venda.h"
#include "pasta_dados.h"
#include "seletor_produtos.h"

#include "cash/turnos.h"
#include "payments/frmtefpaygo.h"
#include "payments/tef_paygo.h"
#include "sale/fim_venda.h"

#include <functional>

namespace orvex {

class InteracaoJanelas;
class Terminal;

// The sale screen with everything it opens, wired once: the program and its
// window tests build the same.
class ProgramaTerminal
{
public:
    // `outraInstancia` tells whether another copy of the program already runs here.
    ProgramaTerminal(Terminal &terminal, InteracaoJanelas &interacao, std::function<bool()> outraInstancia);

    frmprinc &janela() { return m_janela; }
    const Turnos &turnos() const { return m_turnos; }
    // The electronic peers: the TEF client settles kind 2; the others approve nothing yet.
    ProcessarPagamentoEletronico &eletronico() { return m_eletronico; }
    JanelasTerminal &janelas() { return m_janelas; }
    TefPayGo &tef() { return m_tef; }

private:
    // The start-up steps of the payment subsystem.
    class Passos final : public PassosInicio
    {
    public:
        Passos(Terminal &terminal, TefPayGo &tef) : m_terminal(terminal), m_tef(tef) {}
        void processaPendenciasTef() override;

    private:
        Terminal &m_terminal;
        TefPayGo &m_tef;
    };

    Turnos m_turnos;
    PastaDadosDoTerminal m_pastaDados;
    SeletorJanelas m_seletor;
    TelaTefJanelas m_telaTef;
    TefPayGo m_tef;
    Passos m_passos;
    ProcessarPagamentoEletronico m_eletronico;
    JanelasTerminal m_janelas;
    frmprinc m_janela;
};

} // namespace orvex

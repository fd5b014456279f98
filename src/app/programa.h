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

// The start-up steps of the running terminal: the pending NFC-e, and the
// card client with the transactions it still holds pending.
class PassosTerminal final : public PassosInicio
{
public:
    PassosTerminal(JanelasTerminal &janelas, Terminal &terminal, TefPayGo &tef)
        : m_janelas(janelas)
        , m_terminal(terminal)
        , m_tef(tef)
    {
    }
    void processaPendenciasNfce() override { m_janelas.nfce().processaPendencias(); }
    void processaPendenciasTef() override;

private:
    JanelasTerminal &m_janelas;
    Terminal &m_terminal;
    TefPayGo &m_tef;
};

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
    Turnos m_turnos;
    PastaDadosDoTerminal m_pastaDados;
    SeletorJanelas m_seletor;
    TelaTefJanelas m_telaTef;
    TefPayGo m_tef;
    ProcessarPagamentoEletronico m_eletronico;
    JanelasTerminal m_janelas;
    PassosTerminal m_passos;
    frmprinc m_janela;
};

} // namespace orvex

#pragma once

#include "frmprinc.h"
#include "janelas_venda.h"
#include "pasta_dados.h"
#include "seletor_produtos.h"

#include "cash/turnos.h"
#include "payments/frmtefpaygo.h"
#include "payments/payer_servico.h"
#include "payments/pinpad_tef.h"
#include "payments/tef_paygo.h"
#include "payments/pix_servico.h"
#include "sale/fim_venda.h"

#include <functional>

namespace orvex {

class InteracaoJanelas;
class Terminal;

// The start-up steps of the running terminal: the pending NFC-e, the card
// client with the transactions it still holds pending, the PIN pad, the
// Payer Checkout login, and the PIX charges paid while it was stopped.
class PassosTerminal final : public PassosInicio
{
public:
    PassosTerminal(JanelasTerminal &janelas, Terminal &terminal, TefPayGo &tef, PinPadTef &pinpad, ServicoPix &pix,
                   ServicoPayer &payer)
        : m_janelas(janelas)
        , m_terminal(terminal)
        , m_tef(tef)
        , m_pinpad(pinpad)
        , m_pix(pix)
        , m_payer(payer)
    {
    }
    void processaPendenciasNfce() override { m_janelas.nfce().processaPendencias(); }
    void processaPendenciasTef() override;
    void ligaPinPad() override { m_pinpad.inicia(); }
    void recuperaPagamentosPix() override { m_pix.recupera(); }
    void loginPayer() override { m_payer.inicia(); }

private:
    JanelasTerminal &m_janelas;
    Terminal &m_terminal;
    TefPayGo &m_tef;
    PinPadTef &m_pinpad;
    ServicoPix &m_pix;
    ServicoPayer &m_payer;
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
    // The electronic payment peers: the TEF client settles kind 2, Payer Checkout kind 8, PIX kind 9;
    // a kind without its peer approves nothing.
    ProcessarPagamentoEletronico &eletronico() { return m_eletronico; }
    ServicoPix &pix() { return m_pix; }
    JanelasTerminal &janelas() { return m_janelas; }
    TefPayGo &tef() { return m_tef; }
    PinPadTef &pinpad() { return m_pinpad; }
    ServicoPayer &payer() { return m_payer; }

private:
    Turnos m_turnos;
    PastaDadosDoTerminal m_pastaDados;
    SeletorJanelas m_seletor;
    TelaTefJanelas m_telaTef;
    TefPayGo m_tef;
    PinPadTef m_pinpad;
    ProcessarPagamentoEletronico m_eletronico;
    ServicoPix m_pix;
    ServicoPayer m_payer;
    JanelasTerminal m_janelas;
    PassosTerminal m_passos;
    frmprinc m_janela;
};

} // namespace orvex

#pragma once

#include "frmprinc.h"
#include "janelas_venda.h"
#include "pasta_dados.h"
#include "seletor_produtos.h"

#include "cash/turnos.h"
#include "sale/fim_venda.h"

#include <functional>

namespace orvex {

class InteracaoJanelas;
class Terminal;

// The start-up steps of the running terminal: the pending NFC-e.
class PassosTerminal final : public PassosInicio
{
public:
    explicit PassosTerminal(JanelasTerminal &janelas) : m_janelas(janelas) {}
    void processaPendenciasNfce() override { m_janelas.nfce().processaPendencias(); }

private:
    JanelasTerminal &m_janelas;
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
    // Card and PIX peers are set up by their own modules; until then none approves.
    ProcessarPagamentoEletronico &eletronico() { return m_eletronico; }
    JanelasTerminal &janelas() { return m_janelas; }

private:
    Turnos m_turnos;
    PastaDadosDoTerminal m_pastaDados;
    SeletorJanelas m_seletor;
    ProcessarPagamentoEletronico m_eletronico;
    JanelasTerminal m_janelas;
    PassosTerminal m_passos;
    frmprinc m_janela;
};

} // namespace orvex

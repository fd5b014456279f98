#include "programa.h"

#include "data/dm.h"
#include "data/log.h"
#include "print/terminal.h"
#include "ui/interacao_janelas.h"

namespace orvex {

// With TEF on, the client starts with the terminal, so a card approved before
// the terminal stopped is settled now: confirmed only when a sale holds it.
void PassosTerminal::processaPendenciasTef()
{
    // The PIN pad shows the PIX charges then: the client is not initialised for payments.
    if (!m_terminal.path().booleano(QStringLiteral("paygotef")) || pinpad_do_pix(m_terminal.path()))
        return;
    if (QString erro; !m_tef.inicializa(&erro)) {
        m_terminal.log().grava_log(QStringLiteral("TEF NÃO INICIALIZADO: ") + erro);
        m_terminal.interacao().alerta(QStringLiteral("O TEF não foi inicializado !"), 0, erro);
    }
}

ProgramaTerminal::ProgramaTerminal(Terminal &terminal, InteracaoJanelas &interacao,
                                   std::function<bool()> outraInstancia)
    : m_turnos(terminal.dm().banco(), terminal.relogio(), terminal.nome(), terminal.ip())
    , m_pastaDados(terminal.arquivos(), [&terminal] { return terminal.dm().pasta_dados(); })
    , m_seletor(terminal, m_pastaDados)
    , m_telaTef(terminal.interacao())
    , m_tef(terminal, m_telaTef)
    , m_pinpad(terminal, m_tef)
    , m_pix(terminal)
    , m_payer(terminal)
    , m_janelas(
          terminal, m_eletronico,
          [this](const QString &arquivo) { return m_pastaDados.leTexto(QStringLiteral("documentos"), arquivo); },
          [this] { return m_janela.estado().host_qesto_ws; })
    , m_passos(m_janelas, terminal, m_tef, m_pinpad, m_pix, m_payer)
    , m_janela(terminal, {.turnos = m_turnos,
                          .outraInstancia = std::move(outraInstancia),
                          .seletor = &m_seletor,
                          .janelas = &m_janelas,
                          .passos = &m_passos})
{
    m_eletronico.definePeer(EventoPagamento::Tef, &m_tef);
    m_eletronico.definePeer(EventoPagamento::Payer, &m_payer);
    m_eletronico.definePeer(EventoPagamento::Pix, &m_pix);
    m_pix.defineVenda(&m_janela.venda());
    m_pix.defineJanela(&m_janela);
    m_pix.definePinPad(&m_pinpad);
    m_tef.definePinPad(&m_pinpad);
    // The dialogs open over the sale screen.
    interacao.defineJanela(&m_janela);
    m_seletor.defineJanela(&m_janela);
    m_janelas.defineJanela(&m_janela);
    m_janelas.defineTurno(&m_janela.turno());
    m_janelas.defineAdministrativoTef([this] { m_tef.SA_administrativopaygo(); });
    m_telaTef.defineJanela(&m_janela);
    m_payer.defineJanela(&m_janela);
}

} // namespace orvex

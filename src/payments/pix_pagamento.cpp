/*
 * Runs the PIX window's flow against a provider client in one of two modes, chosen by the
 * constructor: a payment polls an existing charge, and a refund requests a refund of a received
 * PIX and then polls it. In payment mode, ativa shows the QR and starts the countdown and the
 * poll. Each poll goes through consulta and le, and atualizaStatus turns the status into messages,
 * recording the payment and closing once the charge is paid. Every blocking provider call and
 * every pausa sets m_ocupado, which defers expiry and makes the polls and keys return without
 * acting. fecha stops all three timers, so callers check m_fechado after any step that may close
 * the flow.
 */
#include "pix_pagamento.h"

#include "data/funcoes.h"
#include "data/relogio.h"
#include "print/terminal.h"

#include <QEventLoop>

namespace orvex {

namespace {

const QString crlf = QStringLiteral("\r\n");

} // namespace

int expiracao_cobranca_pix(const Terminal &terminal)
{
    const int s = terminal.path().inteiro(QStringLiteral("pix_timeout_cobranca"));
    return s > 0 ? s : 300;
}

bool grava_pix(Terminal &terminal, const QString &txid, double valor, const QString &e2e, QString *erro)
{
    // The value is rounded to two places before it is stored, the txid goes in the NSU column, and
    // operacao is always 3.
    return terminal.dm().local().insere(QStringLiteral("pix"),
                                        {{QStringLiteral("dh"), terminal.relogio().agora()},
                                         {QStringLiteral("NSU"), txid},
                                         {QStringLiteral("valor"), arredonda_abnt(valor, 2)},
                                         {QStringLiteral("operacao"), 3},
                                         {QStringLiteral("E2E"), e2e}},
                                        erro);
}

FluxoPix::FluxoPix(PecasPix pecas, VisorPix &visor, PedidoPix pedido)
    : m_pecas(pecas)
    , m_visor(visor)
    , m_pedido(std::move(pedido))
{
    // The countdown repeats on its own. The two poll timers are stopped at the start of their tick
    // and restarted only when another poll is due, so polls never overlap.
    m_contagem.setInterval(m_pecas.tempos.contagemMs);
    m_consulta.setInterval(m_pecas.tempos.consultaMs);
    m_consultaDevolucao.setInterval(m_pecas.tempos.devolucaoMs);
    connect(&m_contagem, &QTimer::timeout, this, &FluxoPix::tickContagem);
    connect(&m_consulta, &QTimer::timeout, this, &FluxoPix::tickConsulta);
    connect(&m_consultaDevolucao, &QTimer::timeout, this, &FluxoPix::tickDevolucao);
}

FluxoPix::FluxoPix(PecasPix pecas, VisorPix &visor, const QString &e2e, double valor, const QString &forma)
    : FluxoPix(pecas, visor, PedidoPix{forma, valor, 0, {}})
{
    // This flag switches ativa, atualizaStatus, cancelar and tentarNovamente to their refund
    // paths. The charge's retorno stays empty here, so its txid is empty.
    m_cancelamento = true;
    m_devolucao.e2e = e2e;
    m_valorDevolucao = valor;
}

int FluxoPix::expiracao() const
{
    return expiracao_cobranca_pix(m_pecas.terminal);
}

void FluxoPix::ativa()
{
    m_visor.cabecalho(m_pedido.formaPagamento,
                            QStringLiteral("R$ ") + formata_valor(m_pedido.requisicaoValor).trimmed());
    m_tempo = 0;
    if (m_cancelamento) {
        if (!solicitaDevolucao())
            return; // refused: the window stays on "* * *" with Esc only
        // pausa runs a nested event loop, so the flow may already be closed when it returns.
        pausa();
        if (!m_fechado)
            m_consultaDevolucao.start();
        return;
    }
    mostraQr();
    m_contagem.start();
    m_consulta.start();
}

void FluxoPix::mostraQr()
{
    // The setting is cast as it stands; a value other than 0, 1 or 2 falls to the default case.
    const auto destino = DestinoQrPix(m_pecas.terminal.path().inteiro(QStringLiteral("pix_QRCode")));
    switch (destino) {
    case DestinoQrPix::Tela:
        m_visor.qrcode(m_pedido.retorno.qrcode);
        break;
    case DestinoQrPix::PinPad:
        if (!m_pecas.pinpad || !m_pecas.pinpad->mostraQr(m_pedido.retorno.qrcode))
            m_visor.qrcode(m_pedido.retorno.qrcode);
        break;
    case DestinoQrPix::Impressora:
        m_pecas.terminal.impressao().ImprimirRelatorio(
            QStringLiteral("</ce><qrcode_largura>8</qrcode_largura><qrcode>") + m_pedido.retorno.qrcode +
            QStringLiteral("</qrcode></lf>"));
        break;
    default:
        break; // any other value shows nothing
    }
}

void FluxoPix::tickContagem()
{
    // m_tempo counts ticks. With the default of 300 seconds, the charge expires on tick 301, or
    // later if a provider call is still pending.
    ++m_tempo;
    m_visor.tempo(m_tempo);
    // An answer being awaited finishes first; the expiry then comes at the next tick.
    if (m_tempo <= expiracao() || m_ocupado)
        return;
    m_contagem.stop();
    m_consulta.stop();
    // After the alert, encerraSemPagamento removes the charge and reads it once more, so a payment
    // that arrived late is still approved before the window closes.
    m_pecas.terminal.interacao().alertaTef(QStringLiteral("COBRANÇA EXPIRADA!, Reinicie o pagamento!"), 0, 3000);
    encerraSemPagamento();
    fecha();
}

void FluxoPix::tickConsulta()
{
    m_consulta.stop();
    if (m_ocupado || m_fechado)
        return;
    if (m_pedido.retorno.txid.isEmpty()) {
        m_pecas.terminal.interacao().alertaTef(QStringLiteral("Nenhuma cobrança a ser consultada"), 0, 5000);
        return;
    }
    consulta();
    // The count is raised after the read, so a failed read, which resets the count to 0 inside le,
    // leaves it at 1.
    ++m_pedido.retorno.qtdeConsultas;
    if (m_fechado)
        return;
    const RespostaPix &r = m_pedido.retorno;
    // Another poll is due only while the charge is active, free of errors and within the limit:
    // polls 1 to 36 restart the timer, and the 37th stops and offers a retry. Any other status
    // stops polling without closing the window.
    if (r.statusCobranca == StatusCobranca::Ativa && !r.emErro && r.qtdeConsultas <= maximoConsultasPix)
        m_consulta.start();
    if (r.qtdeConsultas > maximoConsultasPix) {
        m_visor.mensagem(QStringLiteral("TEMPO EXCEDIDO: QUANDO PAGAMENTO EFETUADO, CLIQUE EM TENTAR NOVAMENTE"));
        m_visor.botoes(true);
    }
}

std::optional<CobrancaPix> FluxoPix::le(bool avisa)
{
    if (m_pedido.retorno.txid.isEmpty()) {
        if (avisa)
            m_pecas.terminal.interacao().alertaTef(QStringLiteral("Nenhum TxID para ser consultado"), 0, 5000);
        return std::nullopt;
    }
    CobrancaPix c;
    ProblemaPix p;
    m_ocupado = true;
    const bool ok = m_pecas.cliente.consultaCobranca(m_pedido.retorno.txid, &c, &p);
    m_ocupado = false;
    if (!ok) {
        // With avisa set, a failure stops both timers and resets the count and the countdown.
        // consulta then shows the error through atualizaStatus, and tentarNovamente restarts the
        // timers.
        if (avisa) {
            m_pedido.retorno.emErro = true;
            m_contagem.stop();
            m_consulta.stop();
            m_pedido.retorno.qtdeConsultas = 0;
            m_tempo = 0;
            m_pecas.terminal.interacao().mensagem(QStringLiteral("Erro ao consultar cobrança") + crlf + p.titulo + crlf +
                                                  p.detalhe);
        }
        return std::nullopt;
    }
    // The end-to-end id is taken from the first PIX listed in the charge, if there is one.
    if (!c.pix.isEmpty())
        m_pedido.retorno.e2e = c.pix.first().endToEndId;
    return c;
}

void FluxoPix::consulta()
{
    if (m_pedido.retorno.txid.isEmpty()) {
        le(true);
        return;
    }
    const auto c = le(true);
    // On a failed read the status already known is passed on, but the error flag that le set makes
    // atualizaStatus show the error instead.
    atualizaStatus(c ? c->status : m_pedido.retorno.statusCobranca, StatusDevolucao::Nenhum);
}

void FluxoPix::atualizaStatus(StatusCobranca s, StatusDevolucao d)
{
    RespostaPix &r = m_cancelamento ? m_devolucao : m_pedido.retorno;
    if (r.emErro) {
        m_visor.mensagem(QStringLiteral("ERRO AO CONSULTAR"));
        m_visor.botoes(true);
        return;
    }
    r.statusCobranca = s;
    r.statusDevolucao = d;
    // A refund status other than Nenhum decides the outcome alone; only Nenhum goes on to the
    // charge status.
    switch (d) {
    case StatusDevolucao::EmProcessamento:
        m_visor.mensagem(QStringLiteral("DEVOLUÇAO PENDENTE"));
        return;
    case StatusDevolucao::Devolvido:
        m_visor.mensagem(QStringLiteral("PAGAMENTO DEVOLVIDO"));
        m_pecas.terminal.interacao().alertaTef(QStringLiteral("Pagamento Estornado com Sucesso"), 0, 5000);
        fecha();
        return;
    case StatusDevolucao::NaoRealizado:
        m_visor.mensagem(QStringLiteral("DEVOLUÇÃO NÃO REALIZADA"));
        m_visor.botoes(true);
        return;
    case StatusDevolucao::Nenhum:
        break;
    }
    switch (s) {
    case StatusCobranca::Ativa:
        m_visor.mensagem(QStringLiteral("AGUARDANDO PAGAMENTO"));
        break;
    case StatusCobranca::Concluida:
        m_visor.mensagem(QStringLiteral("PAGAMENTO FINALIZADO"));
        r.statusTransaction = QStringLiteral("APPROVED");
        gravaPix();
        m_pecas.terminal.interacao().alertaTef(QStringLiteral("Pagamento Realizado"), 0, 5000);
        fecha();
        break;
    case StatusCobranca::RemovidaRecebedor:
        m_visor.mensagem(QStringLiteral("PAGAMENTO CANCELADO"));
        break;
    case StatusCobranca::RemovidaPsp:
        m_visor.mensagem(QStringLiteral("CANCELADO PELO PSP"));
        m_visor.botoes(true);
        break;
    default:
        m_visor.mensagem(QStringLiteral("COMUNICANDO..."));
        break;
    }
}

void FluxoPix::gravaPix()
{
    QString erro;
    // A failed insert is only logged: the payment stays approved and the window still closes.
    if (!grava_pix(m_pecas.terminal, m_pedido.retorno.txid, m_pedido.requisicaoValor, m_pedido.retorno.e2e, &erro))
        m_pecas.terminal.log().grava_log(QStringLiteral("PIX ") + m_pedido.retorno.txid +
                                         QStringLiteral(" pago, mas o registro em pix falhou: ") + erro);
}

bool FluxoPix::solicitaDevolucao()
{
    if (m_devolucao.e2e.isEmpty())
        return false;
    // The first request is identified by the PIX's own id; a new request
    // after one that was not done needs an id of its own.
    m_idDevolucao = m_tentativasDevolucao == 0 ? m_devolucao.e2e
                                               : m_devolucao.e2e.left(32) + u'R' + QString::number(m_tentativasDevolucao);
    ++m_tentativasDevolucao;
    DevolucaoPix d;
    ProblemaPix p;
    m_ocupado = true;
    const bool ok = m_pecas.cliente.solicitaDevolucao(m_devolucao.e2e, m_idDevolucao, m_valorDevolucao,
                                                      QStringLiteral("Estorno de Venda"), &d, &p);
    m_ocupado = false;
    if (!ok)
        m_pecas.terminal.interacao().mensagem(p.descricao());
    return ok;
}

void FluxoPix::consultaDevolucao()
{
    if (m_devolucao.e2e.isEmpty()) {
        m_pecas.terminal.interacao().alertaTef(QStringLiteral("Nenhum E2E para ser consultar"), 0, 5000);
        return;
    }
    DevolucaoPix d;
    ProblemaPix p;
    m_ocupado = true;
    // The refund is looked up by the id of the latest request, so the poll follows a refund that
    // was requested again.
    const bool ok = m_pecas.cliente.consultaDevolucao(m_devolucao.e2e, m_idDevolucao, &d, &p);
    m_ocupado = false;
    if (!ok) {
        // The error is marked and the status is left as it was, so tickDevolucao restarts the poll
        // only if the status was already EmProcessamento.
        m_devolucao.emErro = true;
        m_pecas.terminal.interacao().mensagem(QStringLiteral("Erro ao consultar devolucao") + crlf + p.titulo + crlf +
                                              p.detalhe);
        return;
    }
    atualizaStatus(StatusCobranca::Nenhum, d.status);
}

void FluxoPix::tickDevolucao()
{
    m_consultaDevolucao.stop();
    if (m_ocupado || m_fechado)
        return;
    if (m_devolucao.e2e.isEmpty()) {
        m_pecas.terminal.interacao().alertaTef(QStringLiteral("Nenhum pagamento a ser consultado (E2E)"), 0, 5000);
        return;
    }
    consultaDevolucao();
    if (!m_fechado && m_devolucao.statusDevolucao == StatusDevolucao::EmProcessamento)
        m_consultaDevolucao.start();
}

void FluxoPix::cancelar()
{
    if (m_fechado || m_ocupado)
        return;
    auto &interacao = m_pecas.terminal.interacao();
    // Only a payment whose charge is still active goes through confirmation and removal. A refund,
    // or a charge in any other state, just closes, and a payment passes through
    // encerraSemPagamento first.
    if (!m_cancelamento && m_pedido.retorno.statusCobranca == StatusCobranca::Ativa) {
        // The poll is held while the charge is read and the operator answers, and it is restarted
        // on each way out of the two checks below.
        m_consulta.stop();
        // Read only: a charge paid meanwhile is approved by the next poll.
        const auto c = le(false);
        if (c && c->status == StatusCobranca::Concluida) {
            interacao.alerta(QStringLiteral("Cobrança já foi PAGA. Impossível cancelar"), 0);
            m_consulta.start();
            return;
        }
        if (!interacao.alerta(QStringLiteral("Deseja realmente Cancelar a Cobrança?"), 1)) {
            m_consulta.start();
            return;
        }
        m_consulta.start();
        ProblemaPix p;
        m_ocupado = true;
        const bool removida = m_pecas.cliente.removeCobranca(m_pedido.retorno.txid, nullptr, &p);
        m_ocupado = false;
        if (!removida) {
            interacao.alerta(QStringLiteral("Falha ao Cancelar"), 0);
            return;
        }
        // After a pause the charge is read once more: if it was paid meanwhile, atualizaStatus
        // approves it and closes the window.
        pausa();
        if (m_fechado)
            return;
        m_consulta.stop();
        consulta();
        if (m_fechado)
            return; // paid after all, and approved
        interacao.alerta(QStringLiteral("Cobrança cancelada com sucesso"), 0);
        fecha();
        return;
    }
    if (!m_cancelamento)
        encerraSemPagamento();
    fecha();
}

void FluxoPix::tentarNovamente()
{
    if (m_fechado || m_ocupado)
        return;
    // A payment retry clears the error and restarts both timers. The poll count is not reset here,
    // so after the limit each retry runs one poll while the charge stays active: a count of 37
    // becomes 38 and the retry message shows again.
    if (!m_cancelamento) {
        m_pedido.retorno.emErro = false;
        m_visor.mensagem(QStringLiteral("CONSULTANDO..."));
        m_contagem.start();
        m_consulta.start();
        return;
    }
    // A refund retry makes a new request under a new id, waits, and then reads that request once,
    // directly.
    if (!solicitaDevolucao())
        return;
    pausa();
    if (m_fechado)
        return;
    DevolucaoPix d;
    ProblemaPix p;
    m_ocupado = true;
    const bool ok = m_pecas.cliente.consultaDevolucao(m_devolucao.e2e, m_idDevolucao, &d, &p);
    m_ocupado = false;
    // A failed read is silent and leaves the window as it was; a status other than the two handled
    // below does the same.
    if (!ok)
        return;
    if (d.status == StatusDevolucao::Devolvido) {
        m_contagem.stop();
        m_devolucao.statusDevolucao = d.status;
        m_visor.mensagem(QStringLiteral("DEVOLUÇÃO REALIZADA"));
        m_pecas.terminal.interacao().alertaTef(QStringLiteral("Pagamento Estornado com Sucesso"), 0, 5000);
        fecha();
    } else if (d.status == StatusDevolucao::EmProcessamento) {
        m_devolucao.statusDevolucao = d.status;
        m_consultaDevolucao.start();
    }
}

// A charge left without payment is removed at the provider and read once
// more: one paid meanwhile is approved, never left behind.
void FluxoPix::encerraSemPagamento()
{
    RespostaPix &r = m_pedido.retorno;
    // There is nothing to remove without a txid, and nothing to do once the charge is approved or
    // already removed.
    if (r.txid.isEmpty() || r.statusTransaction == u"APPROVED" || r.statusCobranca == StatusCobranca::RemovidaRecebedor ||
        r.statusCobranca == StatusCobranca::RemovidaPsp)
        return;
    m_ocupado = true;
    // The result of the removal is ignored; the read that follows decides the outcome.
    m_pecas.cliente.removeCobranca(r.txid, nullptr, nullptr);
    m_ocupado = false;
    // The error flag is cleared for the read and put back only if the read fails, so a successful
    // read also clears an earlier error.
    const bool emErro = r.emErro;
    r.emErro = false;
    const auto c = le(false);
    if (!c) {
        r.emErro = emErro;
        return;
    }
    r.statusCobranca = c->status;
    // Unlike atualizaStatus, this does not close the window; each caller closes it afterwards.
    if (c->status == StatusCobranca::Concluida) {
        r.statusTransaction = QStringLiteral("APPROVED");
        gravaPix();
        m_pecas.terminal.interacao().alertaTef(QStringLiteral("Pagamento Realizado"), 0, 5000);
    }
}

void FluxoPix::pausa()
{
    QEventLoop laco;
    QTimer::singleShot(m_pecas.tempos.pausaMs, &laco, &QEventLoop::quit);
    m_ocupado = true;
    // User input is held back during the wait. Timers still fire, but they find m_ocupado set.
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    m_ocupado = false;
}

void FluxoPix::fecha()
{
    if (m_fechado)
        return;
    m_fechado = true;
    m_contagem.stop();
    m_consulta.stop();
    m_consultaDevolucao.stop();
    // The logo goes back only when the QR was meant for a PIN pad and one is present.
    if (m_pecas.pinpad && m_pecas.terminal.path().inteiro(QStringLiteral("pix_QRCode")) == int(DestinoQrPix::PinPad))
        m_pecas.pinpad->mostraLogo();
    m_visor.fecha();
}

} // namespace orvex

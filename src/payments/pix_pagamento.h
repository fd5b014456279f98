#pragma once

#include "pix_api.h"
#include "pix_provedores.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace orvex {

class Terminal;

// TPIX_Resp: what a charge (or a refund) came to.
struct RespostaPix {
    QString txid;
    QString qrcode; // the copy-and-paste text shown as QR
    int qtdeConsultas = 0;
    bool emErro = false;
    QString e2e;
    StatusCobranca statusCobranca = StatusCobranca::Nenhum;
    StatusDevolucao statusDevolucao = StatusDevolucao::Nenhum;
    QString statusTransaction; // "APPROVED" once paid
};

// TPIX_Req: one PIX payment of a payment line.
struct PedidoPix {
    QString formaPagamento;
    double requisicaoValor = 0;
    int codCliente = 0;
    RespostaPix retorno;
};

// Where `pix_QRCode` puts the QR.
enum class DestinoQrPix { Tela = 0, PinPad = 1, Impressora = 2 };

// What frmpix shows; the flow decides, the window only draws.
class VisorPix
{
public:
    virtual ~VisorPix() = default;
    virtual void cabecalho(const QString &forma, const QString &valor) = 0;
    virtual void mensagem(const QString &texto) = 0;
    virtual void tempo(int segundos) = 0;
    virtual void qrcode(const QString &texto) = 0;
    // The retry button shown (and enabled) or hidden.
    virtual void botoes(bool visiveis) = 0;
    virtual void fecha() = 0;
};

// The PIN pad's QR display belongs to the card client's interface; when a
// terminal has none plugged in, or it cannot show the QR, a QR meant for it
// is drawn on the screen.
class PinPadPix
{
public:
    virtual ~PinPadPix() = default;
    // False when the PIN pad could not show it (off, absent, a text display).
    virtual bool mostraQr(const QString &texto) = 0;
    // The idle logo, back once the charge is over.
    virtual void mostraLogo() = 0;
};

// The window's pace: the countdown, the charge poll, the refund poll and the
// pause after a request (tests shorten them).
struct TemposPix {
    int contagemMs = 1000;
    int consultaMs = 2000;
    int devolucaoMs = 1000;
    int pausaMs = 1000;
};

// How many polls run before the window stops and offers to try again.
constexpr int maximoConsultasPix = 36;

// What the PIX window works with.
struct PecasPix {
    Terminal &terminal;
    ClientePix &cliente;
    TemposPix tempos = {};
    PinPadPix *pinpad = nullptr;
};

// What the window runs: the countdown, the polls, cancellation and refund.
// The flow talks to the provider and the operator; the window only shows
// what it is told and passes Esc and Enter on.
class FluxoPix : public QObject
{
    Q_OBJECT
public:
    // A payment of the charge already created in pedido.retorno.
    FluxoPix(PecasPix pecas, VisorPix &visor, PedidoPix pedido);
    // A refund of the PIX `e2e` for `valor`.
    FluxoPix(PecasPix pecas, VisorPix &visor, const QString &e2e, double valor, const QString &forma);

    // The first activation.
    void ativa();
    void cancelar();        // "ESC - Cancelar"
    void tentarNovamente(); // "ENTER - Tentar Novamente"

    bool cancelamento() const { return m_cancelamento; }
    bool fechado() const { return m_fechado; }
    // Waiting for the provider (or the pause after a request): keys wait too.
    bool ocupado() const { return m_ocupado; }
    const PedidoPix &pedido() const { return m_pedido; }
    const RespostaPix &devolucao() const { return m_devolucao; }

private:
    void tickContagem();
    void tickConsulta();
    void tickDevolucao();
    void consulta();
    std::optional<CobrancaPix> le(bool avisa);
    void atualizaStatus(StatusCobranca s, StatusDevolucao d);
    bool solicitaDevolucao();
    void consultaDevolucao();
    void gravaPix();
    void mostraQr();
    void pausa();
    void fecha();
    void encerraSemPagamento();
    int expiracao() const;

    PecasPix m_pecas;
    VisorPix &m_visor;
    PedidoPix m_pedido;
    RespostaPix m_devolucao;
    double m_valorDevolucao = 0;
    QString m_idDevolucao;
    int m_tentativasDevolucao = 0;
    bool m_cancelamento = false;
    bool m_fechado = false;
    bool m_ocupado = false;
    int m_tempo = 0;
    QTimer m_contagem, m_consulta, m_consultaDevolucao;
};

// The charge's expiry and countdown limit (`pix_timeout_cobranca`, read at
// each use); a setting of 0 or less counts as five minutes.
int expiracao_cobranca_pix(const Terminal &terminal);

// The `pix` row of a PIX received, in one transaction.
bool grava_pix(Terminal &terminal, const QString &txid, double valor, const QString &e2e, QString *erro = nullptr);

} // namespace orvex

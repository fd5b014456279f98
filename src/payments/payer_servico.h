#pragma once

#include "payer.h"

#include "sale/fim_venda.h"

#include <QDate>
#include <QTime>

class QWidget;

namespace orvex {

class Terminal;

// The Payer Checkout peer of the electronic payments (kind 8): the login,
// the payment window with its receipts and `tef` row, the cancellation
// window. The client runs on this computer and is reached over local HTTP.
class ServicoPayer final : public PeerPagamento
{
public:
    explicit ServicoPayer(Terminal &terminal, TemposPayer tempos = {});
    ~ServicoPayer() override;

    void defineJanela(QWidget *janela) { m_janela = janela; }

    // The start-up step: with an account set (`PAYER_login`), the client's
    // program (`payer_programa`) is started when nothing answers at its
    // address, and the login is made when something does.
    void inicia();

    // Whether the login succeeded in this run (the main window's TEF_Payer_Login).
    bool TEF_Payer_Login() const { return m_login; }
    // LoginPayer: true at once when already logged in. The password is only sent.
    bool LoginPayer();
    // The payment window (frmtef), then the receipts of an approved payment.
    void EfetuarPagamentoPayer(RequisicaoPayer &requisicao);
    // The cancellation window (frmcancelatef), then the receipts of a
    // cancellation. True only when the client answered "CANCELLED"; a
    // failure has been told to the operator.
    bool CancelarPayer(const QString &id, const QString &codAutorizacao, const QString &forma, const QTime &hora,
                       const QDate &data, double valor);

    bool paga(LinhaPagamento &linha, const QString &documento, int cliente) override;
    bool cancela(const LinhaPagamento &linha) override;

    // --- for the windows' flows ---
    Terminal &terminal() { return m_terminal; }
    const TemposPayer &tempos() const { return m_tempos; }
    ClientePayer &cliente();
    ClientePayer &clienteCancelamento();
    // The method's three codes from `formas` into the request.
    void preparaRequisicao(RequisicaoPayer &requisicao) const;
    // The approved payment's `tef` row (operacao 8), in one transaction.
    bool gravaTransacao(const RequisicaoPayer &requisicao, QString *erro = nullptr);
    // An approval already recorded in `tef` (the same id at the same time):
    // an old answer, not a new payment.
    bool registrada(const RespostaPayer &resposta) const;
    AnterioresPayer &anteriores() { return m_anteriores; }

private:
    void imprimeVia(const QString &texto);
    void guardaComprovantes(const RespostaPayer &r);

    Terminal &m_terminal;
    TemposPayer m_tempos;
    QWidget *m_janela = nullptr;
    bool m_login = false;
    AnterioresPayer m_anteriores;
    std::unique_ptr<ClientePayer> m_cliente, m_clienteCancelamento;
};

} // namespace orvex

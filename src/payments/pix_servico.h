#pragma once

#include "pix_pagamento.h"

#include "sale/fim_venda.h"

#include <functional>
#include <memory>

class QWidget;

namespace orvex {

class Terminal;
class VendaEmCurso;

// The PIX peer of the electronic payments: the charge created at the
// provider selected by `pix_psp_atual`, the window run modally, the refund.
// The charge's txid is kept in the payment row from the moment it is asked
// for, so a charge paid while the terminal was down is found again.
class ServicoPix final : public PeerPagamento
{
public:
    explicit ServicoPix(Terminal &terminal, TemposPix tempos = {});
    ~ServicoPix() override;

    // Where the payment rows are written (the sale in progress).
    void defineVenda(VendaEmCurso *venda) { m_venda = venda; }
    // The PIN pad's QR display, when the card client offers one.
    void definePinPad(PinPadPix *pinpad) { m_pinpad = pinpad; }
    void defineJanela(QWidget *janela) { m_janela = janela; }

    // SA_Efetuar_Pagamento_PIX: creates the charge and runs the window.
    // `guarda` learns the txid before the charge is asked for (and an empty
    // one once it is known that none is left at the provider).
    PedidoPix SA_Efetuar_Pagamento_PIX(PedidoPix pedido, const std::function<void(const QString &)> &guarda = {});
    // SA_Cancelar_pix: the window in refund mode; true once refunded.
    bool SA_Cancelar_pix(const QString &e2e, double valor, const QString &forma = {});

    bool paga(LinhaPagamento &linha, const QString &documento, int cliente) override;
    bool cancela(const LinhaPagamento &linha) override;

    // At start-up: the PIX rows of the sale in progress whose charge was
    // asked for but not settled. A paid one joins its row (the sale then
    // closes without charging again); an active one is removed at the
    // provider. Returns how many were joined.
    int recupera();

private:
    enum class Pendencia { Paga, Encerrada, Indefinida };
    Pendencia resolve(LinhaPagamento &linha);
    bool grava(const LinhaPagamento &linha);
    ClientePix *cliente();

    Terminal &m_terminal;
    TemposPix m_tempos;
    VendaEmCurso *m_venda = nullptr;
    PinPadPix *m_pinpad = nullptr;
    QWidget *m_janela = nullptr;
    std::optional<ConfiguracaoPix> m_config;
    std::unique_ptr<ClientePix> m_cliente;
};

} // namespace orvex

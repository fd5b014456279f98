#pragma once

#include "pix_pagamento.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;

namespace orvex {

class frmpix_tela2;

// "Comunicação com PAYER": the PIX charge's QR, its countdown and status,
// Esc to cancel and Enter to try again. The flow decides; this only shows
// and passes the keys on.
class frmpix : public QDialog, public VisorPix
{
    Q_OBJECT
public:
    // A payment of the charge in pedido.retorno.
    frmpix(PecasPix pecas, PedidoPix pedido, QWidget *parent = nullptr);
    // A refund of the PIX `e2e`.
    frmpix(PecasPix pecas, const QString &e2e, double valor, const QString &forma, QWidget *parent = nullptr);
    ~frmpix() override;

    const FluxoPix &fluxo() const { return *m_fluxo; }

    void cabecalho(const QString &forma, const QString &valor) override;
    void mensagem(const QString &texto) override;
    void tempo(int segundos) override;
    void qrcode(const QString &texto) override;
    void botoes(bool visiveis) override;
    void fecha() override;

    QLabel *painelMensagem() const { return m_mensagem; }
    QLabel *imagemQr() const { return m_qr; }
    QPushButton *botaoTentar() const { return m_tentar; }

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void reject() override;

private:
    frmpix(PecasPix pecas, QWidget *parent);
    void monta();
    void abreTela2();

    PecasPix m_pecas;
    std::unique_ptr<FluxoPix> m_fluxo;
    std::unique_ptr<frmpix_tela2> m_tela2;
    bool m_ativado = false;
    QLabel *m_topo = nullptr;
    QLabel *m_mensagem = nullptr;
    QLabel *m_forma = nullptr;
    QLabel *m_valor = nullptr;
    QLabel *m_tempo = nullptr;
    QLabel *m_qr = nullptr;
    QPushButton *m_cancelar = nullptr;
    QPushButton *m_tentar = nullptr;
};

// The QR as an image of `lado` pixels or less, with its quiet zone.
QImage imagem_qr_pix(const QString &texto, int lado);

} // namespace orvex

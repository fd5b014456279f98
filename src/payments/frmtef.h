#pragma once

#include "payer.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class QWidget;

namespace orvex {

class ServicoPayer;

// "Comunicação com PAYER": the wait window of a Payer Checkout payment,
// maximised. It shows the method, the amount and the seconds; Enter presses
// "ENTER - Tentar Novamente" only while it shows, Esc always presses "ESC -
// Cancelar". The flow decides; this only shows and passes the keys on.
class frmtef final : public QDialog, public VisorPayer
{
    Q_OBJECT
public:
    frmtef(ServicoPayer &servico, RequisicaoPayer &requisicao, QWidget *parent = nullptr);
    ~frmtef() override;

    const FluxoPagamentoPayer &fluxo() const { return *m_fluxo; }

    void mensagem(const QString &texto) override;
    void tempo(int segundos) override;
    void botoes(bool visiveis) override;
    void fecha() override;

    QLabel *painelMensagem() const { return m_mensagem; }
    QLabel *painelTempo() const { return m_tempo; }
    QPushButton *botaoTentar() const { return m_tentar; }

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void reject() override;

private:
    std::unique_ptr<FluxoPagamentoPayer> m_fluxo;
    bool m_ativado = false;
    QLabel *m_mensagem, *m_forma, *m_valor, *m_tempo;
    QWidget *m_botoes;
    QPushButton *m_cancelar, *m_tentar;
};

} // namespace orvex

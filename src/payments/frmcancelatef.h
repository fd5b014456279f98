#pragma once

#include "payer.h"

#include <QDate>
#include <QDialog>
#include <QTime>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvex {

class ServicoPayer;

// The payment to cancel as the caller knows it (a sale's `cupom2` row).
struct PagamentoPayer {
    QString idPayer, codAutorizacao, forma;
    QTime hora;
    QDate data;
    double valor = 0;
};

// "Cancelamento de transação TEF": the payment received, "F2 - Cancelar
// pagamento" (F2 or Enter) asks the client to cancel it and the status panel
// counts the polls; "ESC - Voltar" leaves, except while the client works.
class frmcancelatef final : public QDialog, public VisorPayer
{
    Q_OBJECT
public:
    frmcancelatef(ServicoPayer &servico, const PagamentoPayer &pagamento, QWidget *parent = nullptr);
    ~frmcancelatef() override;

    const FluxoCancelamentoPayer &fluxo() const { return *m_fluxo; }

    void mensagem(const QString &texto) override;
    void tempo(int) override {}
    void botoes(bool) override {}
    void fecha() override;

    QLabel *painelStatus() const { return m_status; }
    QLineEdit *campo(const char *nome) const;

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void reject() override;

private:
    std::unique_ptr<FluxoCancelamentoPayer> m_fluxo;
    QLabel *m_status;
    QPushButton *m_cancelar, *m_voltar;
};

} // namespace orvex

#pragma once

#include "tef_paygo.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

namespace orvex {

class Interacao;

// "Comunicação com PAYER": the wait window of a TEF operation, borderless
// and maximised. It starts the operation of its mode and polls once a second
// (the seconds shown) until the client has ended it; the interface stays
// alive throughout. A payment approved is recorded in `tef` and closes the
// window; a rejected one shows its text and the buttons "ENTER - Tentar
// Novamente" (pay again) and "ESC - Cancelar". Esc while the client works
// asks it to stop.
class frmtefpaygo final : public QDialog
{
    Q_OBJECT

public:
    frmtefpaygo(TefPayGo &tef, RequisicaoPayGo &requisicao, ModoTef modo, Interacao &interacao, QWidget *pai = nullptr);

    void mostraMensagem(const QString &texto);
    void mostraQrCode(const QString &dados);
    // The client ended the operation: looked at once, not only at the next tick.
    void verificaLogo();

    QLabel *painelMensagem() const { return m_mensagem; }
    QLabel *qrcode() const { return m_qrcode; }
    QPushButton *botaoTentar() const { return m_tentar; }

    void reject() override;

protected:
    void showEvent(QShowEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void inicia();
    void tique();
    void verifica();
    void mostraBotoes(bool visiveis);

    TefPayGo &m_tef;
    RequisicaoPayGo &m_req;
    ModoTef m_modo;
    Interacao &m_interacao;
    QLabel *m_mensagem, *m_forma, *m_valor, *m_segundos, *m_qrcode;
    QPushButton *m_tentar, *m_cancelar;
    QTimer m_timer;
    int m_contagem = 0;
    bool m_ativada = false, m_tratado = false, m_podeFechar = false;
};

// The TEF window and its dialogs in the running terminal.
class TelaTefJanelas final : public TelaTef
{
public:
    explicit TelaTefJanelas(Interacao &interacao, QWidget *pai = nullptr) : m_interacao(interacao), m_pai(pai) {}
    void defineJanela(QWidget *pai) { m_pai = pai; }

    void executa(TefPayGo &tef, RequisicaoPayGo &requisicao, ModoTef modo) override;
    void mensagem(const QString &texto) override;
    void qrcode(const QString &dados) override;
    int menu(const QString &titulo, const QStringList &opcoes) override;
    std::optional<QString> campo(const CampoTef &campo) override;
    void terminou() override;

private:
    Interacao &m_interacao;
    QWidget *m_pai;
    frmtefpaygo *m_atual = nullptr;
};

} // namespace orvex

#pragma once

#include "net/email.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;

namespace orvex {

class Banco;
struct ConfigLoja;
class Terminal;

// What the e-mail window sends, and to whom it proposes it.
struct PedidoEmail {
    enum class Tipo { Nfce = 1, Nfe = 2, Generico = 3 };
    Tipo tipo = Tipo::Generico;
    QString assunto;
    QStringList corpo, anexos;
    std::optional<int> cliente; // its `email_nfe` (else `email`) is proposed
    QString painel;             // shown when there is no customer
};

// The shop's way of sending: its account from `confignf` read now, the copy
// address `smtp_cc`, and the CA bundle of the mail server (`SMTP_CA_Servidor`,
// empty: the system's).
using EnviaEmail = std::function<bool(MensagemEmail mensagem, QString *erro)>;
EnviaEmail envio_da_loja(Terminal &terminal);
// The same without a terminal (the back office's tools).
bool envia_pela_loja(const Banco &loja, const ConfigLoja &dados, const QString &caServidor, MensagemEmail mensagem, QString *erro);

// The address a document was sent to, kept with customer `cliente`: as its
// `email_nfe`, and as its `email` when it had none. The consumer's record
// (code 1) is left as it is.
bool guarda_email_cliente(const Banco &loja, int cliente, const QString &endereco, QString *erro = nullptr);

// "Envio de email da NFCe": the recipient's address (proposed from the
// customer), Enter sends, Esc leaves, F2 ticks "save in the register" (only
// for a registered customer other than the consumer).
class frmemailnfce final : public QDialog
{
    Q_OBJECT

public:
    frmemailnfce(Terminal &terminal, PedidoEmail pedido, EnviaEmail envia, QWidget *pai = nullptr);

    QLineEdit *campoEmail() const { return m_edtemail; }
    QCheckBox *salvar() const { return m_salvar; }

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void envia();

    Terminal &m_terminal;
    PedidoEmail m_pedido;
    EnviaEmail m_envia;
    QLineEdit *m_edtemail;
    QCheckBox *m_salvar;
};

} // namespace orvex

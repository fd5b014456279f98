#pragma once

#include "data/interacao.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace orvex {

// "Segurança": user and password for one permission code, or a staff badge
// read into the user field. The checks are the Autenticador's; nested
// messages go through the operator port.
class frmsenha : public QDialog
{
    Q_OBJECT
public:
    frmsenha(int permissao, Autenticador &autenticador, Interacao &interacao, QWidget *parent = nullptr);

    std::optional<Usuario> usuario() const { return m_usuario; }
    QLineEdit *campoUsuario() const { return m_edtusuario; }
    QLineEdit *campoSenha() const { return m_edtsenha; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void ok();
    void enterNoUsuario();

    int m_permissao;
    Autenticador &m_autenticador;
    Interacao &m_interacao;
    QLineEdit *m_edtusuario;
    QLineEdit *m_edtsenha;
    std::optional<Usuario> m_usuario;
};

} // namespace orvex

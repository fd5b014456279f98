#pragma once

#include "tef_campo.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace orvex {

class Interacao;

// "Forneça a informação": a field the card client asks for, with its title,
// lengths, initial value, hidden typing and mask. Money and decimal fields
// take digits only, with two implied decimals. Enter checks the length and
// answers; Esc cancels.
class frmobtemcampotefpaygo final : public QDialog
{
    Q_OBJECT

public:
    frmobtemcampotefpaygo(const CampoTef &campo, Interacao &interacao, QWidget *pai = nullptr);

    // The answer, nothing when cancelled.
    static std::optional<QString> pergunta(const CampoTef &campo, Interacao &interacao, QWidget *pai = nullptr);
    std::optional<QString> resposta() const { return m_resposta; }
    QLineEdit *campo() const { return m_edt; }

    void accept() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QString digitado() const;

    CampoTef m_campo;
    TipoCampoTef m_tipo;
    Interacao &m_interacao;
    QLineEdit *m_edt;
    QString m_digitos; // money and decimal fields
    std::optional<QString> m_resposta;
};

} // namespace orvex

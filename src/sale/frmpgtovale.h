#pragma once

#include "fim_venda.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace orvex {

class Banco;
class Interacao;

// "Pagamento com VALE COMPRAS": the operator types the voucher's number,
// sees its customer, date and value, and confirms it as a payment.
class frmpgtovale final : public QDialog
{
    Q_OBJECT

public:
    frmpgtovale(const Banco &loja, Interacao &interacao, QWidget *pai = nullptr);

    // The voucher confirmed, or nothing when left.
    static std::optional<ValeCompras> escolhe(const Banco &loja, Interacao &interacao, QWidget *pai = nullptr);

    QLineEdit *campoNumero() const { return m_edtnumero; }
    const std::optional<ValeCompras> &vale() const { return m_vale; } // the voucher found

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void procura();
    void confirma();

    const Banco &m_loja;
    Interacao &m_interacao;
    std::optional<ValeCompras> m_vale;
    QLineEdit *m_edtnumero;
    QLabel *m_lbcliente;
    QLabel *m_lbdata;
    QLabel *m_lbvalor;
};

} // namespace orvex

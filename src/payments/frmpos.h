#pragma once

#include "sale/pagamentos.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace orvex {

class Banco;
class Interacao;

// The brands of the typed card, in the order of the brand index ("Outros" is 9).
QStringList bandeiras_cartao();
// Whether the 14 digits are a CNPJ (check digits right, not one repeated digit).
bool cnpj_valido(const QString &digitos);
// The refusal of typed card data, empty when it is accepted.
QString recusa_dados_cartao(const QString &cnpj, int bandeira, const QString &autorizacao);

// "Digitação dos dados da transação por cartão" (DigitarDadosCartao): the
// data of a card charged on a stand-alone machine, typed by the operator —
// the acquirer's CNPJ (proposed from the method's customer), the brand, the
// authorisation number and the kind of machine (F2 - TEF, F3 - POS). Enter
// confirms when the data is complete; Esc leaves.
class frmpos final : public QDialog
{
    Q_OBJECT

public:
    frmpos(const Banco &loja, Interacao &interacao, const QString &forma, double valor, QWidget *pai = nullptr);

    // The payment row's card data (CNPJ, brand index and name, authorisation,
    // the machine chosen), or nothing when left.
    static std::optional<LinhaPagamento> digita(const Banco &loja, Interacao &interacao, const QString &forma, double valor,
                                                QWidget *pai = nullptr);
    std::optional<LinhaPagamento> dados() const { return m_dados; }

    QLineEdit *campoCnpj() const { return m_cnpj; }
    QComboBox *campoBandeira() const { return m_bandeira; }
    QLineEdit *campoAutorizacao() const { return m_autorizacao; }

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    Interacao &m_interacao;
    QLineEdit *m_cnpj, *m_autorizacao;
    QComboBox *m_bandeira;
    QRadioButton *m_tef, *m_pos;
    std::optional<LinhaPagamento> m_dados;
};

} // namespace orvex

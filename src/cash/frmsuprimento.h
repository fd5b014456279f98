#pragma once

#include "movimentos_caixa.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace orvex {

class CampoValor;

// "Suprimento" (title "Operação com valores"): reinforcement, withdrawal
// and expense of the open shift. The window collects the fields; the
// operations and their messages are MovimentosCaixa's. It closes once an
// operation is done.
class frmsuprimento final : public QDialog
{
    Q_OBJECT

public:
    // The payment-method search; the method chosen, or nothing when left.
    using BuscaForma = std::function<std::optional<QString>()>;

    frmsuprimento(MovimentosCaixa &movimentos, BuscaForma buscaForma, QWidget *pai = nullptr);

    // Opened by the sale screen's command "Registrar sangria, suprimento ou
    // despesa", after its permission check.
    static void mostra(Terminal &terminal, ExtrasCaixa extras, BuscaForma buscaForma, QWidget *pai = nullptr);

    QLineEdit *campo(const QString &nome) const;
    QPushButton *botao(const QString &nome) const;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    using Operacao = bool (MovimentosCaixa::*)(const LancamentoCaixa &);
    void executa(Operacao operacao);
    void escolheForma();
    bool teclaNaForma(QKeyEvent *tecla);

    MovimentosCaixa &m_movimentos;
    BuscaForma m_buscaForma;
    CampoValor *m_edtvalor;
    QLineEdit *m_edtforma, *m_edtdescricao, *m_edtdocumento;
    bool m_ativado = false;
};

} // namespace orvex

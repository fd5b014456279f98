#pragma once

#include "fim_venda.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace orvex {

class CampoValor;
class OrdemCampos;

class ModeloPagamentos;

// "Fechamento de venda": the operator types an amount and the one-letter
// shortcut of a payment method (or Enter to pick one), splits the rest into
// instalments, gives a discount, and closes with F12 or leaves with Esc. The
// decisions are FimDeVenda's; the window shows its figures and rows.
class frmfimg final : public QDialog
{
    Q_OBJECT

public:
    frmfimg(Terminal &terminal, ExtrasFim extras, PedidoFechamento pedido, QWidget *pai = nullptr);
    ~frmfimg() override;

    // Shows the window modally; the sale when the operation was closed.
    static std::optional<VendaFechada> executa(Terminal &terminal, ExtrasFim extras, PedidoFechamento pedido,
                                               QWidget *pai = nullptr);

    FimDeVenda &fim() { return m_fim; }
    QLineEdit *campo(const char *nome) const;
    QTableView *grade() const { return m_grade; }

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void monta();
    void mostra();
    void foca(FocoFim foco);
    bool teclaNoValor(QKeyEvent *tecla);
    // Enters the amount typed; a card surcharge it added is shown beside it.
    void entraPagamento();
    bool teclaNoPainel(QObject *campo, QKeyEvent *tecla);
    void abrePainel(bool aberto);
    void depois(FocoFim foco); // after a step: close when it closed, else show and focus
    void confirma();

    FimDeVenda m_fim;
    bool m_entrou = false;
    ModeloPagamentos *m_modelo = nullptr;
    QLabel *m_titulo = nullptr;
    QLineEdit *m_edtcliente = nullptr;
    QLabel *m_lbcliente = nullptr;
    QLineEdit *m_edtvendedor = nullptr;
    QLabel *m_lbvendedor = nullptr;
    CampoValor *m_edtpgto = nullptr;
    QLabel *m_lbforma = nullptr;
    QLabel *m_lbencargo = nullptr;
    QTableView *m_grade = nullptr;
    QWidget *m_planos = nullptr;
    QWidget *m_painel = nullptr;
    CampoValor *m_edtjuros = nullptr;
    OrdemCampos *m_ordemPainel = nullptr;
    QLineEdit *m_edtplano = nullptr;
    QLineEdit *m_edtqtde = nullptr;
    QLineEdit *m_edtprazo = nullptr;
    QLineEdit *m_edtinicio = nullptr;
    QCheckBox *m_vale = nullptr;
    QPushButton *m_btok = nullptr;
    QLineEdit *m_edtchave = nullptr;
};

} // namespace orvex

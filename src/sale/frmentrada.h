#pragma once

#include "pagamentos.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace orvex {

class CampoValor;

class Banco;
class Relogio;

// "Entrada de venda parcelada" (title "Crediário"): a plan with a down
// payment. The operator sets the down payment, its date and method, whether
// the instalments carry interest and the first due date; the rows are
// rebuilt after every change and handed back on OK.
class frmentrada final : public QDialog
{
    Q_OBJECT

public:
    frmentrada(const Banco &loja, const Relogio &relogio, const PlanoParcelamento &plano, double valor,
               double taxaMensal, QWidget *pai = nullptr);

    static std::optional<QList<Parcela>> parcela(const Banco &loja, const Relogio &relogio,
                                                 const PlanoParcelamento &plano, double valor, double taxaMensal,
                                                 QWidget *pai = nullptr);

    const QList<Parcela> &parcelas() const { return m_parcelas; }
    QLineEdit *campoEntrada() const;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void gera();
    void mostra();
    QDate pergunta(const QString &titulo, const QDate &proposta);

    const Relogio &m_relogio;
    PlanoParcelamento m_plano;
    double m_valor;
    double m_taxa;
    QDate m_dataEntrada;
    QDate m_primeira; // the first due date chosen (`data_inicial`)
    QList<Parcela> m_parcelas;
    QListWidget *m_formas;
    CampoValor *m_edtentrada;
    QLineEdit *m_edtdata;
    QCheckBox *m_encargos;
    QTableWidget *m_grade;
    QLabel *m_lbtotal;
};

} // namespace orvex

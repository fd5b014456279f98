#pragma once

#include "data/interacao.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace orvex {
class CampoValor;
}

namespace orvex {

class Banco;
class ComandosVenda;

// "Venda de serviços": the operator types a service code (Enter on an empty
// code opens the service search), may change its description and value,
// names the staff member who performs it (Enter on an empty code opens the
// staff search) and confirms; the service becomes a line of the sale and the
// dialog stays open for the next one until Esc.
class frmvendaserv final : public QDialog
{
    Q_OBJECT

public:
    frmvendaserv(ComandosVenda &comandos, const Banco &banco, QString pastaTrabalho, const Usuario &executor,
                 QWidget *pai = nullptr);

    static void vende(ComandosVenda &comandos, const Banco &banco, const QString &pastaTrabalho,
                      const Usuario &executor, QWidget *pai = nullptr);

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    bool leServico();
    void leExecutor();
    void confirma();
    void limpa();

    ComandosVenda &m_comandos;
    const Banco &m_banco;
    QString m_pastaTrabalho;
    int m_servico = 0;
    Usuario m_executor;
    QLineEdit *m_edtcodigo;
    QLineEdit *m_edtdescricao;
    CampoValor *m_edtvalor;
    QLineEdit *m_edtfuncionario;
    QLabel *m_lbfuncionario;
};

} // namespace orvex

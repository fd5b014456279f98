#pragma once

#include "consulta_cadastro.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;

namespace orvex {

class Interacao;
class Terminal;

// "Consulta CNPJ": the federal revenue's query, with its image challenge
// typed by the operator; "Confirmar" keeps what was found.
class frmconsultacnpjcaptcha final : public QDialog
{
    Q_OBJECT

public:
    frmconsultacnpjcaptcha(Interacao &interacao, ConsultaCnpjReceita &receita, const QString &cnpj = {},
                           QWidget *pai = nullptr);

    TCadastro_cliente cadastro() const; // `consultou` only when confirmed
    QLineEdit *campoCnpj() const { return m_edtcnpj; }
    QLineEdit *campoDesafio() const { return m_edtcaptcha; }
    QLineEdit *campo(const QString &nome) const; // "edtrazao", "edtfantasia", ...
    QLabel *imagem() const { return m_imagem; }
    QListWidget *cnaesSecundarios() const { return m_secundarios; }

    void novoDesafio(); // "Nova CAPTCHA"
    void consultar();
    void confirmar();
    void reject() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void limpa();

    Interacao &m_interacao;
    ConsultaCnpjReceita &m_receita;
    QString m_desafio;
    QLabel *m_imagem;
    QLineEdit *m_edtcaptcha, *m_edtcnpj;
    QList<QLineEdit *> m_resultados;
    QListWidget *m_secundarios;
    std::optional<DadosReceita> m_dados;
    bool m_confirmado = false;
};

// ConsultaReceita: the window over the adapter the terminal's setting
// `Receita_URL_Consulta` names; the record (`consultou` false when left).
TCadastro_cliente ConsultaReceita(Terminal &terminal, const QString &cnpj, QWidget *pai = nullptr);

} // namespace orvex

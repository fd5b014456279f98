#pragma once

#include "consulta_cadastro.h"

#include <QDialog>

#include <functional>

class QLineEdit;

namespace orvex {

class Interacao;
class Terminal;

// "Consulta CNPJ na SEFAZ": a CNPJ and a state, the state's taxpayer registry
// asked, the first registration shown; "Confirmar" keeps it, "ESC - Cancelar"
// leaves with nothing.
class frmbuscacnpjsefaz final : public QDialog
{
    Q_OBJECT

public:
    // The query itself: the answer, or nothing with the reason in *erro.
    using Consulta = std::function<std::optional<RetornoCadastro>(const QString &uf, const QString &cnpj, QString *erro)>;

    frmbuscacnpjsefaz(Interacao &interacao, Consulta consulta, const QString &cnpj = {}, const QString &uf = {},
                      QWidget *pai = nullptr);

    // What the window holds: `consultou` only when it was confirmed with a name.
    TCadastro_cliente cadastro() const;
    QLineEdit *campoCnpj() const { return m_edtcnpj; }
    QLineEdit *campoUf() const { return m_edtuf; }
    QLineEdit *campo(const QString &nome) const; // "edtnome", "edtie", ...

    void consultar();
    void confirmar();
    void reject() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void limpa();

    Interacao &m_interacao;
    Consulta m_consulta;
    QLineEdit *m_edtcnpj, *m_edtuf;
    QList<QLineEdit *> m_resultados;
    TCadastro_cliente m_cadastro;
    bool m_confirmado = false;
};

// The registry query over the terminal's NFC-e certificate and the
// authoriser's client, as the settings are at the moment of each query.
frmbuscacnpjsefaz::Consulta consulta_sefaz_do_terminal(Terminal &terminal);

// ConsultaSefaz: the window over the terminal's NFC-e certificate and the
// authoriser's client; the record (`consultou` false when left).
TCadastro_cliente ConsultaSefaz(Terminal &terminal, const QString &cnpj, const QString &uf, QWidget *pai = nullptr);

} // namespace orvex

#pragma once

#include <QDialog>
#include <QSqlRecord>

#include <functional>
#include <optional>

class QLineEdit;

namespace orvex {

class Banco;
class Interacao;

// Whether a consumer's document may go on an NFC-e: none at all, or a CPF
// (11 digits) or CNPJ (14 digits) whose check digits hold. Punctuation aside.
bool documento_consumidor_aceito(const QString &texto);

// Keeps the consumer's document answered at the counter with the stored sale
// (digits only; empty: not identified), so the NFC-e can be built again later.
bool guarda_documento_consumidor(const Banco &loja, qlonglong venda, const QString &documento, QString *erro = nullptr);

// "Identificação do consumidor - Nota Gaúcha": the consumer's CPF or CNPJ for
// the NFC-e. Enter takes an acceptable document (or none), anything else is
// refused with "CPF inválido !!!"; Esc leaves without an answer; F2 picks a
// customer from the register and takes its document.
class frmcpfcupom final : public QDialog
{
    Q_OBJECT

public:
    struct Resposta {
        QString documento;         // as typed
        std::optional<int> cliente; // the customer picked with F2
    };
    using BuscaCliente = std::function<std::optional<QSqlRecord>()>;

    frmcpfcupom(Interacao &interacao, const QString &documento, BuscaCliente busca, QWidget *pai = nullptr);
    static std::optional<Resposta> pergunta(Interacao &interacao, const QString &documento, BuscaCliente busca,
                                            QWidget *pai = nullptr);

    QLineEdit *campo() const { return m_edtcpf; }
    Resposta resposta() const;

    void accept() override;

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    Interacao &m_interacao;
    BuscaCliente m_busca;
    QLineEdit *m_edtcpf;
    std::optional<int> m_cliente;
};

} // namespace orvex

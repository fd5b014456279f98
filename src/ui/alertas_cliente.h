#pragma once

#include <QDate>
#include <QDialog>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <optional>

namespace orvex {

class Banco;

// The text of a customer's observation file; nothing when it could not be
// read. The file routines of the data folder live above this library, so the
// terminal hands its reader in.
using ObservacaoCliente = std::function<std::optional<QString>(int codigo)>;

// The observation file of a customer, in the data folder's "documentos".
QString arquivo_obscli(int codigo);

// The address of a customer as the customer windows show it, (label,
// column) from the street to the CEP.
QList<QPair<QString, QString>> camposEnderecoCliente();

// "Alerta": everything the shop wrote about a customer it wants the operator
// to notice, under the title "A T E N Ç Ã O": code, names, address, phones,
// e-mails, documents, web page, the contacts and the observation text.
// Enter or Esc closes it.
class frmalertacli final : public QDialog
{
    Q_OBJECT

public:
    frmalertacli(const QSqlRecord &cliente, const QList<QSqlRecord> &contatos, const QString &observacao,
                 QWidget *pai = nullptr);
};

// The customer alert: when the record's `alerta` is set, shows frmalertacli
// with the customer's contacts and observation text and returns true;
// otherwise shows nothing and returns false. The customer search runs it
// for the record chosen; a customer typed by code at the counter:
//
//     alerta_cliente(banco, codigo, observacao, this);
bool alerta_cliente(const Banco &banco, const QSqlRecord &cliente, const ObservacaoCliente &observacao,
                    QWidget *pai = nullptr);
// The same for a code: the record is read first; false when there is none.
bool alerta_cliente(const Banco &banco, int codigo, const ObservacaoCliente &observacao, QWidget *pai = nullptr);

// "Atenção Aniversário Próximo": the customer's code and name, "Data de
// nascimento é: " and the date, and the caller's text. Enter or Esc closes it.
class frmaniversario final : public QDialog
{
    Q_OBJECT

public:
    frmaniversario(int codigo, const QString &nome, const QDate &nascimento, const QString &texto,
                   QWidget *pai = nullptr);
};

// Shows frmaniversario modally.
//
//     mostra_aniversario(3, "JOSÉ CARLOS", QDate(1980, 12, 13), "O Aniversário do cliente é hoje!", this);
void mostra_aniversario(int codigo, const QString &nome, const QDate &nascimento, const QString &texto,
                        QWidget *pai = nullptr);

} // namespace orvex

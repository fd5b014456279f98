#pragma once

#include "data/banco.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvex::admin {

// A permission of the shop's operators (`acesso`).
struct Acesso {
    int codigo;
    QString descricao;
};
// The permissions every shop knows by name.
const QList<Acesso> &acessosDaLoja();

// The named sets of permissions an operator can be given: "caixa",
// "vendedor" and "gerente" (every one). Nothing for an unknown name.
std::optional<QList<int>> perfilDeAcessos(const QString &nome);
QStringList perfis();

// A payment method of the shop (`formas`), by the kind of payment (`evento`).
struct FormaPagamento {
    int codigo;
    QString descricao;
    int evento;
    QString atalho;
    int formaNfe;
    double taxa;
    bool inicial; // one of the few a new shop starts with
};
const QList<FormaPagamento> &formasDaLoja();
void insereForma(Transacao &t, const FormaPagamento &f);

// What a new shop needs before anyone can sell: the permission names, the
// consumer customer and the starting payment methods. Each is written only
// where its table is still empty, so running it again changes nothing.
void insereDadosIniciais(const Banco &banco, Transacao &t);

// An operator of the shop (`funcion` with its rows of `acessos`).
struct Operador {
    int codigo = 0;
    QString login, nome, cracha;
    std::optional<QString> senha;      // left as it is when absent
    std::optional<QList<int>> acessos; // left as they are when absent
};

// Adds the operator, or changes the one with that login (letter case aside):
// only what `o` carries changes. A new operator needs a name and a password.
// Returns the operator's code.
std::optional<int> gravaOperador(const Banco &banco, const Operador &o, QString *erro);

// Every operator, by code, with its permissions; the password never comes back.
std::optional<QList<Operador>> operadores(const Banco &banco, QString *erro);

} // namespace orvex::admin

#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvex {

// Someone identified by the password dialog or a badge.
struct Usuario {
    int codigo = 0;
    QString nome;
};

// Checks what the password dialog collects; the dialog itself runs no query.
class Autenticador
{
public:
    virtual ~Autenticador() = default;
    // The staff member with this login and password, if they hold the permission.
    virtual std::optional<Usuario> porSenha(int permissao, const QString &usuario, const QString &senha) = 0;
    // The staff member whose badge this is, if they hold the permission. nullopt
    // with *existe false means the badge belongs to nobody.
    virtual std::optional<Usuario> porCracha(int permissao, const QString &cracha, bool *existe) = 0;
};

// The one way logic talks to the operator. The terminal shows its dialogs;
// tests plug in a scripted operator that records every message and answers on cue.
class Interacao
{
public:
    virtual ~Interacao() = default;

    virtual void bipe() = 0;
    // mostra_alerta: mode 1 offers OK and returns true only when chosen; mode 0 informs and returns false.
    virtual bool alerta(const QString &mensagem, int modo = 0, const QString &segundaLinha = QStringLiteral("* * *")) = 0;
    // mostra_alerta_lista: the two lines and a list (fixed pitch when asked); true only on OK.
    virtual bool alertaLista(const QString &mensagem, const QString &segundaLinha, const QStringList &linhas,
                             bool fixo, int modo) = 0;
    // mostra_alerta_tef: a message that closes itself after `esperaMs` when above 0.
    virtual void alertaTef(const QString &mensagem, int modo, int esperaMs) = 0;
    // A plain message box.
    virtual void mensagem(const QString &texto) = 0;
    // The password dialog ("Segurança") for a permission code; nothing when refused or left.
    virtual std::optional<Usuario> senha(int permissao, Autenticador &autenticador) = 0;
    // Choose one of the options; -1 when left.
    virtual int escolhe(const QString &titulo, const QStringList &opcoes) = 0;
    // A long operation (the tax authority, a payment peer, the mail) run while
    // a wait window shows `texto`: the screen keeps painting and the keys wait.
    // Without a screen it simply runs.
    virtual void aguarda(const QString &texto, const std::function<void()> &operacao)
    {
        Q_UNUSED(texto);
        operacao();
    }
};

} // namespace orvex

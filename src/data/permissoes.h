#pragma once

#include "interacao.h"

namespace orvex {

class Banco;
struct Sessao;

// Logins and rights checked against `funcion` and `acessos`, with bound
// values: a typed quote can never authorise anyone.
class AutenticadorBanco final : public Autenticador
{
public:
    explicit AutenticadorBanco(const Banco &banco) : m_banco(banco) {}
    std::optional<Usuario> porSenha(int permissao, const QString &usuario, const QString &senha) override;
    std::optional<Usuario> porCracha(int permissao, const QString &cracha, bool *existe) override;

private:
    const Banco &m_banco;
};

// Permission checks of the terminal: `autorizado` lets the attendant's own
// rights through without a dialog; `pede_senha` always asks (when passwords
// are asked at all).
class Permissoes
{
public:
    Permissoes(const Banco &banco, Interacao &interacao, Sessao &sessao);

    bool pede_senha(int permissao);
    bool autorizado(int permissao);
    // Whether this staff member holds the permission (no dialog, no identity change).
    bool possui(int funcionario, int permissao) const;

private:
    const Banco &m_banco;
    Interacao &m_interacao;
    Sessao &m_sessao;
    AutenticadorBanco m_autenticador;
};

// Badges are valid GTINs beginning with "56".
bool eh_cracha(const QString &texto);

} // namespace orvex

/*
 * Checks operator identity and rights against the staff and access tables. AutenticadorBanco
 * answers both ways the dialog can identify someone: by login and password, or by badge.
 * Permissoes ties the database, the dialog and the shared Sessao together. pede_senha records who
 * was identified in quem/nomequem. autorizado then copies that identity into quemfez/nomequemfez,
 * which the daily log prints, but only when the right was granted.
 */
#include "permissoes.h"

#include "banco.h"
#include "funcoes.h"
#include "sessao.h"

namespace orvex {

std::optional<Usuario> AutenticadorBanco::porSenha(int permissao, const QString &usuario, const QString &senha)
{
    // An empty login or password is refused before any query runs.
    if (usuario.isEmpty() || senha.isEmpty())
        return std::nullopt;
    // Login and password are compared in capitals, as the dialog types them.
    auto q = m_banco.consulta(QStringLiteral("SELECT f.codigo, f.nome FROM funcion f, acessos a "
                                             "WHERE a.codigo = f.codigo AND a.acesso = ? "
                                             "AND UPPER(f.codenome) = ? AND UPPER(f.senha) = ?"),
                              {permissao, usuario.toUpper(), senha.toUpper()});
    // A failed query and a query with no matching row both mean refusal.
    if (!q || !q->next())
        return std::nullopt;
    return Usuario{q->value(0).toInt(), q->value(1).toString()};
}

std::optional<Usuario> AutenticadorBanco::porCracha(int permissao, const QString &cracha, bool *existe)
{
    *existe = false;
    // If several staff rows carry the same badge, ORDER BY picks the lowest code.
    auto dono = m_banco.consulta(QStringLiteral("SELECT codigo, nome FROM funcion WHERE id = ? ORDER BY codigo"), {cracha});
    if (!dono || !dono->next())
        return std::nullopt;
    *existe = true;
    const Usuario usuario{dono->value(0).toInt(), dono->value(1).toString()};
    auto direito = m_banco.consulta(QStringLiteral("SELECT 1 FROM acessos WHERE codigo = ? AND acesso = ?"),
                                    {usuario.codigo, permissao});
    if (!direito || !direito->next())
        return std::nullopt;
    return usuario;
}

bool eh_cracha(const QString &texto)
{
    // The prefix is tested first, so the GTIN check runs only on texts that start with it.
    return texto.startsWith(QStringLiteral("56")) && gtin_valido(texto);
}

Permissoes::Permissoes(const Banco &banco, Interacao &interacao, Sessao &sessao)
    : m_banco(banco)
    , m_interacao(interacao)
    , m_sessao(sessao)
    , m_autenticador(banco)
{
}

bool Permissoes::pede_senha(int permissao)
{
    // With passwords turned off, every request is granted to the fixed identity of code 1, named
    // AUTOMATICO.
    if (!m_sessao.pedirsenha) {
        m_sessao.quem = 1;
        m_sessao.nomequem = QStringLiteral("AUTOMATICO");
        return true;
    }
    const auto usuario = m_interacao.senha(permissao, m_autenticador);
    // When the dialog yields no user, the session's identity stays as it was.
    if (!usuario)
        return false;
    m_sessao.quem = usuario->codigo;
    m_sessao.nomequem = usuario->nome;
    return true;
}

bool Permissoes::possui(int funcionario, int permissao) const
{
    auto q = m_banco.consulta(QStringLiteral("SELECT 1 FROM funcion f, acessos a WHERE a.codigo = f.codigo "
                                             "AND a.acesso = ? AND f.codigo = ?"),
                              {permissao, funcionario});
    return q && q->next();
}

bool Permissoes::autorizado(int permissao)
{
    // The attendant's own right needs no dialog; the doer recorded is then
    // whoever was identified last.
    const bool sim = possui(m_sessao.atendente, permissao) || pede_senha(permissao);
    if (sim) {
        // The doer is copied only when access is granted, so a refusal leaves the previous doer in
        // place.
        m_sessao.quemfez = m_sessao.quem;
        m_sessao.nomequemfez = m_sessao.nomequem;
    }
    return sim;
}

} // namespace orvex

/*
 * Builds a terminal in two steps. The constructor only builds the members in declaration order.
 * abre then opens the databases, logs each file whose permissions Dm restricted, attaches the
 * data-file server and reads the settings. A failure in abre returns null, with *erro filled in by
 * the failing call.
 */
#include "terminal.h"

#include "net/arquivos.h"

namespace orvex {

Terminal::Terminal(const PecasTerminal &pecas)
    : m_pecas(pecas)
    , m_dm(pecas.pasta)
    , m_log(pecas.pasta, pecas.relogio, pecas.nome, m_sessao)
    , m_permissoes(m_dm.banco(), pecas.interacao, m_sessao)
    , m_impressao(m_dm.local(), m_dm.banco(), m_dm.path(), pecas.spooler, pecas.interacao)
{
}

Terminal::~Terminal()
{
    // Dm stops referring to the file server here, in the destructor body, before m_arquivos is
    // destroyed along with the other members.
    m_dm.defineServidorArquivos(nullptr);
}

std::unique_ptr<Terminal> Terminal::abre(const PecasTerminal &pecas, QString *erro)
{
    std::unique_ptr<Terminal> t(new Terminal(pecas));
    if (!t->m_dm.abre(erro))
        return nullptr;
    for (const QString &caminho : t->m_dm.tornadosPrivados())
        t->m_log.grava_log(QStringLiteral("Permissões de %1 restritas ao dono: outros usuários podiam ler as senhas da loja")
                               .arg(caminho));
    // In remote mode the start-up checks and every file of the data folder go
    // through the shop's file server.
    t->m_arquivos = std::make_unique<ArquivosDados>(configArquivos(t->m_dm.path(), t->m_dm.pastaTrabalho()));
    t->m_dm.defineServidorArquivos(t->m_arquivos.get());
    if (!t->releConfiguracoes(erro))
        return nullptr;
    return t;
}

bool Terminal::releConfiguracoes(QString *erro)
{
    if (!m_dm.relePath(erro))
        return false;
    const auto loja = ConfigLoja::le(m_dm.banco(), erro);
    if (!loja)
        return false;
    m_configLoja = *loja;
    auto q = m_dm.banco().consulta(QStringLiteral("SELECT codigo, nome FROM cliente ORDER BY codigo LIMIT 1"), {}, erro);
    if (!q)
        return false;
    // When there are no customer rows, the consumer keeps its defaults: code 1 and an empty name.
    m_consumidor = q->next() ? Consumidor{q->value(0).toInt(), q->value(1).toString()} : Consumidor{};
    return true;
}

} // namespace orvex

#include "seletor_produtos.h"

#include "frmbuscaprod.h"
#include "frmconsultapreco.h"
#include "frmsimilares.h"

#include "data/dm.h"

namespace orvex {

SeletorJanelas::SeletorJanelas(Dm &dm, Interacao &interacao, const Relogio &relogio, const Sessao &sessao,
                               PastaDados &arquivos, QString terminal)
    : m_dm(dm)
    , m_interacao(interacao)
    , m_relogio(relogio)
    , m_sessao(sessao)
    , m_arquivos(arquivos)
    , m_terminal(std::move(terminal))
{
}

std::optional<int> SeletorJanelas::pesquisa(const FiltroProdutos *filtro)
{
    // The settings row is read again on every activation of the sale screen.
    const ContextoProdutos contexto{m_dm.banco(),        m_interacao, m_relogio, m_sessao, m_arquivos,
                                    m_dm.pastaTrabalho(), m_terminal,
                                    m_dm.path().booleano(QStringLiteral("OX_infos_prod"))};
    OpcoesBuscaProdutos opcoes;
    if (filtro)
        opcoes.filtro = *filtro;
    opcoes.etiquetas = etiquetas;
    opcoes.historico = historico;
    return frmbuscaprod::escolhe(contexto, std::move(opcoes), m_janela);
}

std::optional<int> SeletorJanelas::similares(int codigo)
{
    return frmsimilares::escolhe(m_dm.banco(), codigo, m_dm.pastaTrabalho(), m_janela);
}

bool SeletorJanelas::consultaPreco(const LinhaEntrada &linha)
{
    return frmconsultapreco::vender({linha.ref, linha.barra, linha.descricao, linha.un, linha.marca, linha.preco},
                                    m_janela);
}

} // namespace orvex

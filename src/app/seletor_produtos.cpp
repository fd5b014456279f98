/*
 * Opens the product dialogs for item entry over the parent window set by `defineJanela`.
 * `pesquisa` builds fresh options on every call, copying the optional filter and the current
 * `etiquetas` and `historico` callbacks, so a change to those members takes effect at the next
 * search.
 */
#include "seletor_produtos.h"

#include "frmbuscaprod.h"
#include "frmconsultapreco.h"
#include "frmsimilares.h"

#include "data/dm.h"
#include "print/terminal.h"

namespace orvex {

SeletorJanelas::SeletorJanelas(Terminal &terminal, PastaDados &arquivos)
    : m_terminal(terminal)
    , m_arquivos(arquivos)
{
}

std::optional<int> SeletorJanelas::pesquisa(const FiltroProdutos *filtro)
{
    OpcoesBuscaProdutos opcoes;
    if (filtro)
        opcoes.filtro = *filtro;
    opcoes.etiquetas = etiquetas;
    opcoes.historico = historico;
    return frmbuscaprod::escolhe(m_terminal, m_arquivos, std::move(opcoes), m_janela);
}

std::optional<int> SeletorJanelas::similares(int codigo)
{
    return frmsimilares::escolhe(m_terminal.dm().banco(), codigo, m_terminal.dm().pastaTrabalho(), m_janela);
}

bool SeletorJanelas::consultaPreco(const LinhaEntrada &linha)
{
    // Only these six fields of the entry line reach the price check.
    return frmconsultapreco::vender({linha.ref, linha.barra, linha.descricao, linha.un, linha.marca, linha.preco},
                                    m_janela);
}

} // namespace orvex

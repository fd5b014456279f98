#pragma once

#include "entrada_item.h"

#include <functional>

class QWidget;

namespace orvex {

class PastaDados;
class Terminal;

// The product dialogs behind the item entry of the running terminal: the
// search, the similarity table and the price check, over the shop's database
// and data folder.
class SeletorJanelas final : public SeletorProdutos
{
public:
    SeletorJanelas(Terminal &terminal, PastaDados &arquivos);
    void defineJanela(QWidget *janela) { m_janela = janela; }

    // Screens of other subsystems the search opens: the label printing (F3)
    // and the product history. Unset, their keys do nothing.
    std::function<void(int codigo, int quantidade)> etiquetas;
    std::function<void(int codigo)> historico;

    std::optional<int> pesquisa(const FiltroProdutos *filtro) override;
    std::optional<int> similares(int codigo) override;
    bool consultaPreco(const LinhaEntrada &linha) override;

private:
    Terminal &m_terminal;
    PastaDados &m_arquivos;
    QWidget *m_janela = nullptr;
};

} // namespace orvex

#pragma once

#include "acoes_produto.h"
#include "busca_produtos.h"

#include "ui/dialogo_busca.h"

#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orvex {

// How a caller opens the product search.
struct OpcoesBuscaProdutos {
    FiltroProdutos filtro;  // a restriction of the caller; none by default
    int produtoDaLinha = -1; // the product of the line being entered: the search stands on it
    // F3: the label printing set-up, with the product's stock as a whole
    // number. Unset, the key does nothing.
    std::function<void(int codigo, int quantidade)> etiquetas;
    // Ctrl+E, Ctrl+I, Tab, Ctrl+J and "CTRL+I - Histórico": the product's
    // history. Unset, they do nothing.
    std::function<void(int codigo)> historico;
};

// "Pesquisa de produtos": the catalogue in four orders (F8 description, F7
// reference, F9 brand, F6 similar key), positioned or narrowed by the text
// typed on the grid, with the current product's similar products (F5 moves
// there) and its stock per branch below. F2 edits the product's notes, F12
// empties the search. Enter chooses the product of the grid in use; Esc
// chooses nothing (in the similar grid it goes back to the products).
//
//     OpcoesBuscaProdutos opcoes;
//     opcoes.filtro = {QStringLiteral("ref LIKE ?"), {QStringLiteral("T%")}};
//     if (auto codigo = frmbuscaprod::escolhe(contexto, opcoes, this))
//         carregaProduto(*codigo);
class frmbuscaprod final : public DialogoBusca
{
    Q_OBJECT

public:
    frmbuscaprod(Terminal &terminal, PastaDados &arquivos, OpcoesBuscaProdutos opcoes = {}, QWidget *pai = nullptr);

    // Shows the search modally; the chosen product's code, or nothing.
    static std::optional<int> escolhe(Terminal &terminal, PastaDados &arquivos, OpcoesBuscaProdutos opcoes = {},
                                      QWidget *pai = nullptr);

    std::optional<int> produtoEscolhido() const { return m_escolhido; }

    const BuscaProdutos &lista() const { return m_lista; }
    QTableView *gradeSimilares() const { return m_gradeSimilares; }
    QTableView *gradeFiliais() const { return m_gradeFiliais; }
    QPlainTextEdit *memoProduto() const { return m_memo; }
    QRadioButton *opcaoOrdem(OrdemProdutos ordem) const;

public slots:
    void accept() override;
    void reject() override;

protected:
    void textoMudou(const QString &texto) override;
    void keyPressEvent(QKeyEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void montaTela();
    void ordena(OrdemProdutos ordem);
    void mostra(int linha);
    void mostraDetalhes();
    void avisaErro();
    std::optional<int> produtoAtual() const;
    std::optional<int> similarAtual() const;
    void similares();
    void observacoes();
    void etiquetas();
    void historico();
    void imagem();
    void listaDeCompras();

    Terminal &m_terminal;
    bool m_infosProd = false; // `path.OX_infos_prod`: the product's text under the grid
    OpcoesBuscaProdutos m_opcoes;
    AcoesProduto m_acoes;
    BuscaProdutos m_lista;
    ProdutosSimilares m_similares;
    EstoqueFiliais m_filiais;
    QTableView *m_gradeSimilares;
    QTableView *m_gradeFiliais;
    QPlainTextEdit *m_memo;
    QList<QRadioButton *> m_ordens; // in the order of OrdemProdutos
    int m_produtoDetalhes = -2;    // the product the grids below show
    std::optional<int> m_escolhido;
};

} // namespace orvex

#pragma once

#include "busca_produtos.h"
#include "cash/turnos.h"
#include "data/catalogo.h"
#include "sale/linhas_venda.h"
#include "sale/venda_em_curso.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QTime>

#include <optional>

namespace orvex {

class Terminal;

// The line being typed on the sale screen (`Venda_Produto_*`), in numbers.
struct LinhaEntrada {
    bool novo = true;           // a new line; otherwise `linhaEditada` is rewritten
    qlonglong linhaEditada = 0;
    TipoLinha tipovenda = TipoLinha::Produto; // a product, a receivable or a payable title
    int codigo = 0;
    QString similar, ref, marca, barra, descricao, descricaoProduto, un, complementos;
    double estoque = 0, qtde = 1, valor = 0, descontop = 0;
    double preco = 0, custo = 0, minimo = 0, descontoValor = 0, liquido = 0, total = 0;
    bool definiuSubtotal = false;
    double subtotalDefinido = 0;
    QString prateleira, box, linha;
    QDate dtCompra, dtVenda;
    int codGrupo = 0;
    double vBCSTRet = 0, vICMSSTRet = 0, pST = 0;
    QDate dtEntrega;
    QTime hrEntrega;
    bool entregar = false;
    bool promocao = false;
    bool descricaoAlterada = false;
    bool serieVisivel = false;
    QString serie;
    int clienteTitulo = 0;  // a title's customer (or a payable title's supplier)
    double totalTitulo = 0; // a receivable title's total with its charges
};

// The product dialogs as the item entry sees them; the sale screen shows the
// real ones, tests answer in code.
class SeletorProdutos
{
public:
    virtual ~SeletorProdutos() = default;
    virtual std::optional<int> pesquisa(const FiltroProdutos *filtro) = 0; // "Pesquisa de produtos"
    virtual std::optional<int> similares(int codigo) = 0;                  // "Tabela de Similaridade"
    virtual bool consultaPreco(const LinhaEntrada &linha) = 0;             // "Consulta de preço": sell?
};

// Where the focus goes after an entry step.
enum class Foco { Produto, Quantidade, Valor, Desconto, Descricao, Grade };

// How a typed text was resolved.
struct Resolucao {
    enum Tipo { Nada, Produto, Ambiguo } tipo = Nada;
    int codigo = 0;
    FiltroProdutos filtro;
    QSqlRecord produto; // the row found, when the lookup already read it
};

// Turns what the operator types into sale lines: prefix keys, codes, bar
// codes, weighed labels and word searches; prices, discounts and minimums;
// saving, deleting and clearing lines with their permissions and messages.
class EntradaItem
{
public:
    EntradaItem(Terminal &terminal, SeletorProdutos &seletor);

    LinhaEntrada linha;
    int formaoperacao = 0;     // 0: quantity, value and discount per line; 1: quick entry
    bool consultaPreco = false; // price-check mode of quick entry
    CabecalhoVenda *cabecalho = nullptr;
    const Turno *turno = nullptr;

    void novoprod();

    // "*", "-", "=" and "/" after a number typed in the product field.
    // True when the key was taken; the product field is then emptied.
    bool prefixo(QChar tecla, QString &texto);

    // Enter in the product field.
    Foco enter(const QString &texto);

    // The lookup of a typed text (bar code, reference, reference prefix, words).
    Resolucao resolve(const QString &texto) const;

    // Loads a chosen or found product into the line; `saveQuick` saves it at
    // once in quick entry. Low-stock warning variant A for typed lookups, B otherwise.
    Foco carrega(int codigo, bool variantB);
    // The search button: loaded with the quick-entry rules, never saved.
    Foco pesquisaSemVender();

    // F10: the price-check mode of quick entry; refused in the other mode.
    void alternaConsultaPreco();
    // Unlocks the description for editing; false when the terminal forbids it.
    bool liberaDescricao();
    // A changed description needs permission 223; refused, the original stays.
    void confirmaDescricao(const QString &nova);

    // Recomputes the line after a field was left.
    void recalcula(bool zeroViraUm = false);

    // Saves the line into the sale (Enter in the discount field); false when
    // refused (the line keeps its values).
    bool salva();

    // Appends a line sold before (repeating a sale) with the product's
    // current data; false when the product no longer exists.
    bool repete(int codigo, double qtde, double valor, double descontop);

    // Loads a written line for editing; nothing when it cannot be changed.
    std::optional<Foco> edita(qlonglong id);
    // Deletes a line after "Apagar o ítem selecionado ?!", with its pdv2 record.
    bool apaga(qlonglong id);
    // Clears the whole sale after "Todos os ítens selecionados serão excluídos ?!".
    bool limpa();

    TotaisVenda soma();
    const TotaisVenda &totais() const { return m_totais; }
    double valorCp = 0; // Valor_CP: the payable titles put in the sale

private:
    bool avisoEstoque(double minimo, double qtde, double medio, bool variantB);
    Foco etiqueta(const QString &texto);
    Foco titulo(const QString &texto, bool receber);
    bool salvaTitulo();
    bool grava(LinhaVenda &linha);
    LinhaVenda linhaComum() const;
    LinhaVenda linhaProduto() const;
    Foco carregaProduto(const QSqlRecord &produto, bool quickSave, bool apenasCarrega);
    Foco carregaEncontrado(const QSqlRecord &produto, bool variantB);
    bool registraCancelamentos(const QList<LinhaVenda> &linhas);

    Terminal &m_terminal;
    SeletorProdutos &m_seletor;
    Catalogo m_catalogo;
    LinhasVenda m_linhas;
    TotaisVenda m_totais;
};

} // namespace orvex

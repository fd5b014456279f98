#pragma once

#include "busca_produtos.h"

#include "cash/turnos.h"
#include "data/catalogo.h"
#include "data/titulos.h"
#include "sale/linhas_venda.h"
#include "sale/venda_em_curso.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace orvex {

class Terminal;

// The line being typed on the sale screen (`Venda_Produto_*`): a sale line
// with what only the entry keeps. `id` names the line being edited (0: a new one).
struct LinhaEntrada : LinhaVenda {
    QString descricaoProduto; // the description as loaded, to tell an edit
    double total = 0;         // the line total shown (the subtotal field)
    bool definiuSubtotal = false; // a line total was typed ("/")
    double subtotalDefinido = 0;
    bool descricaoAlterada = false;
    bool serieVisivel = false;
    double totalTitulo = 0; // a receivable title's total with its charges

    bool novo() const { return id == 0; }
};

// What the operator typed in the line's number fields.
struct CamposDigitados {
    double qtde = 0, valor = 0, descontop = 0;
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
    std::optional<orvex::Produto> produto; // the row found, when the lookup already read it
};

// What the item entry needs besides the terminal and the sale.
struct ExtrasEntrada {
    SeletorProdutos &seletor;
    const Turno &turno; // the open shift, where cancelled items are recorded
};

// Turns what the operator types into sale lines: prefix keys, codes, bar
// codes, weighed labels and word searches; prices, discounts and minimums;
// saving, deleting and clearing lines with their permissions and messages.
class EntradaItem
{
public:
    EntradaItem(Terminal &terminal, VendaEmCurso &venda, ExtrasEntrada extras);

    const LinhaEntrada &linha() const { return m_linha; }
    // 0: quantity, value and discount per line; 1: quick entry (`OX_formaoperacao`).
    int formaoperacao() const { return m_formaoperacao; }
    void defineFormaOperacao(int forma) { m_formaoperacao = forma; }
    bool consultaPreco() const { return m_consultaPreco; } // the price-check mode of quick entry
    // Valor_CP: the payable titles put in the sale; each activation starts it again.
    double valorCp() const { return m_valorCp; }
    void zeraValorCp() { m_valorCp = 0; }

    void novoprod();

    // "*", "-", "=" and "/" after a number typed in the product field.
    // True when the key was taken; the product field is then emptied.
    bool prefixo(QChar tecla, QString &texto);

    // Enter in the product field.
    Foco enter(const QString &texto);

    // The lookup of a typed text (bar code, reference, reference prefix, words).
    Resolucao resolve(const QString &texto) const;

    // Loads a chosen or found product into the line and, in quick entry,
    // saves it at once. Low-stock warning variant A for typed lookups, B otherwise.
    Foco carrega(int codigo, bool variantB);
    // The search button: loaded with the quick-entry rules, never saved.
    Foco pesquisaSemVender();

    // F10: the price-check mode of quick entry; refused in the other mode.
    void alternaConsultaPreco();
    // Unlocks the description for editing; false when the terminal forbids it.
    bool liberaDescricao();
    // A changed description needs permission 223; refused, the original stays.
    void confirmaDescricao(const QString &nova);
    // The serial number field shown (with what it holds) or hidden and emptied.
    void defineSerie(bool visivel, const QString &serie = {});

    // What was typed in the number fields, then the line recomputed (a
    // quantity of 0 becomes 1 when the product or description field is left).
    // A quantity above the terminal's limit is refused: false, after telling
    // the operator, with the line as it was.
    bool digita(const CamposDigitados &campos, bool zeroViraUm = false);
    // The largest quantity one line takes (`OX_Qtde_Maxima`, 9999 when not set):
    // a bar code scanned into the quantity is no quantity.
    double qtdeMaxima() const;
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

private:
    bool avisoEstoque(const Produto &produto, bool variantB);
    bool qtdeAceita(double qtde);
    Foco etiqueta(const QString &texto);
    Foco titulo(const QString &texto, Carteira carteira);
    bool salvaTitulo();
    bool grava(LinhaVenda linha);
    std::optional<double> carregaProduto(const Produto &produto);
    Foco vendeProduto(const Produto &produto, bool quickSave);
    Foco carregaEncontrado(const Produto &produto, bool variantB);
    bool registraCancelamentos(const QList<LinhaVenda> &linhas);
    // The line as the sale stores it.
    LinhaVenda paraGravar() const;

    Terminal &m_terminal;
    VendaEmCurso &m_venda;
    ExtrasEntrada m_extras;
    Catalogo m_catalogo;
    LinhaEntrada m_linha;
    int m_formaoperacao = 0;
    bool m_consultaPreco = false;
    double m_valorCp = 0;
};

} // namespace orvex

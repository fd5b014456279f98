/*
 * Turns what the operator types in the product field into a sale line. EntradaItem holds one
 * pending line (m_linha), fills it from a product, a scale label or a title, recalculates its
 * discount and totals, and writes it to VendaEmCurso through grava, which then starts a fresh
 * line. enter picks the path by the shape of the text, and resolve searches by barcode, reference,
 * reference prefix and words. m_formaoperacao 1 is the quick mode: prefix keys apply and found
 * items save at once; otherwise the returned Foco sends the cursor to the next field. Deleted
 * lines are recorded in pdv2 before they leave the sale.
 */
#include "entrada_item.h"

#include "etiqueta_balanca.h"

#include "data/banco.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/terminal.h"
#include "sale/valores_venda.h"

#include <QRegularExpression>

#include <cmath>

namespace orvex {

namespace {

// The rounding of the screen: money with two decimals (ABNT), quantities and
// unit prices with three.
double dinheiro(double v)
{
    // Rounds to two decimals with the project's ABNT rounding.
    return arredonda_abnt(v, 2);
}

double tres(double v)
{
    // Rounds half away from zero to three decimals and turns a negative zero into 0:
    // tres(0.3333333) is 0.333, and tres(-0.0004) is 0.0, not -0.0.
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;
}

// The number typed before a prefix key: digits, "," and "." (a comma too).
std::optional<double> numeroDigitado(const QString &texto)
{
    // Only digits, '.' and ',' pass. Dots become commas before texto_para_valor, so '1.5' reaches
    // it as '1,5'.
    static const QRegularExpression valido(QStringLiteral("^[0-9.,]+$"));
    if (!valido.match(texto).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = texto_para_valor(QString(texto).replace(u'.', u','), &ok);
    return ok ? std::optional(v) : std::nullopt;
}

} // namespace

EntradaItem::EntradaItem(Terminal &terminal, VendaEmCurso &venda, ExtrasEntrada extras)
    : m_terminal(terminal)
    , m_venda(venda)
    , m_extras(extras)
    , m_catalogo(terminal.dm().banco(), terminal.relogio())
{
    // Starts with a ready line of quantity 1.
    novoprod();
}

// A fresh line also ends the price check: one F10, one check.
void EntradaItem::novoprod()
{
    // Every field is reset, so anything kept on the pending line is lost here.
    m_linha = LinhaEntrada{};
    m_linha.qtde = 1;
    m_consultaPreco = false;
}

bool EntradaItem::prefixo(QChar tecla, QString &texto)
{
    // True means the key was consumed and the field cleared; false lets the key through. '*' works
    // in every mode, the other keys only in mode 1. Non-numeric text before '*' sets quantity 1,
    // and before '-', '=' or '/' it clears that value. Examples: '3*' sets qtde 3, '10-' a 10%
    // discount, '2,5=' a unit value of 2.5, and '20/' a line total of 20 that later becomes a
    // quantity.
    if (texto.isEmpty())
        return false;
    const auto numero = numeroDigitado(texto);
    if (tecla == u'*') {
        // qtdeAceita has already alerted; the text is dropped but the key still counts as handled.
        if (numero && !qtdeAceita(*numero)) {
            texto.clear();
            return true;
        }
        m_linha.qtde = numero ? tres(*numero) : 1.0;
        // A new quantity cancels a typed line total.
        m_linha.total = 0;
    } else if (m_formaoperacao != 1) {
        return false;
    } else if (tecla == u'-') {
        m_linha.descontop = numero ? dinheiro(*numero) : 0.0;
    } else if (tecla == u'=') {
        m_linha.valor = numero ? tres(*numero) : 0.0;
    } else if (tecla == u'/') {
        m_linha.total = numero ? dinheiro(*numero) : 0.0;
        m_linha.definiuSubtotal = numero.has_value();
        m_linha.subtotalDefinido = numero.value_or(0);
        m_linha.qtde = 1;
    } else {
        return false;
    }
    texto.clear();
    return true;
}

Resolucao EntradaItem::resolve(const QString &texto) const
{
    // Tries in order an exact barcode, an exact reference, a prefix of any of the five reference
    // columns, then a word search. The first two bring the full Produto; the others only a code,
    // loaded afterwards by carrega. When several products match, the filter goes back so the
    // search window can list them.
    const Banco &banco = m_terminal.dm().banco();
    Resolucao r;
    if (auto p = m_catalogo.produtoPorBarra(texto))
        return {Resolucao::Produto, p->codigo, {}, std::move(p)};
    if (auto p = m_catalogo.produtoPorRef(texto))
        return {Resolucao::Produto, p->codigo, {}, std::move(p)};

    // A reference that begins one product's references, or several.
    const Dialeto &d = banco.dialeto();
    QStringList partes;
    QVariantList valores;
    // Each column gets its own condition and its own copy of the prefix values, appended in the
    // same order so the placeholders line up.
    for (const char *c : {"ref", "ref1", "ref2", "ref3", "ref4"}) {
        partes << d.condicaoPrefixo(QString::fromLatin1(c));
        valores << d.valoresPrefixo(texto);
    }
    FiltroProdutos prefixo{QStringLiteral("(") + partes.join(QStringLiteral(" OR ")) + u')', valores};
    // Whether one product passes, or more (the first two found, in no order).
    auto conta = [&](const QString &fonte, const QString &condicao, const QVariantList &v) -> std::pair<int, int> {
        // LIMIT 2 is enough to tell one match from several; the code is taken from the first row.
        auto q = banco.consulta(
            QStringLiteral("SELECT produtos.codigo FROM %1 WHERE apagado IS NOT TRUE AND %2 LIMIT 2").arg(fonte, condicao), v);
        int n = 0, codigo = 0;
        while (q && q->next()) {
            if (n == 0)
                codigo = q->value(0).toInt();
            ++n;
        }
        return {n, codigo};
    };
    if (const auto [n, codigo] = conta(QStringLiteral("produtos"), prefixo.condicao, prefixo.valores); n == 1)
        return {Resolucao::Produto, codigo, {}, {}};
    else if (n > 1)
        return {Resolucao::Ambiguo, 0, prefixo, {}};

    // The word search: every word a prefix, all words required.
    const QString termos = d.termosPalavras(texto);
    // When the dialect makes no search terms from the text, nothing is found.
    if (termos.isEmpty())
        return r;
    const Tabela &produtos = *banco.esquema().tabela(QStringLiteral("produtos"));
    const FiltroProdutos palavras{d.condicaoPalavras(produtos), {termos}};
    // The count runs through the dialect's own source and condition, but a match of several hands
    // back the plain products condition for the search window.
    if (const auto [n, codigo] = conta(d.fontePalavras(produtos), d.condicaoFontePalavras(produtos), {termos}); n == 1)
        return {Resolucao::Produto, codigo, {}, {}};
    else if (n > 1)
        return {Resolucao::Ambiguo, 0, palavras, {}};
    return r;
}

bool EntradaItem::avisoEstoque(const Produto &produto, bool variantB)
{
    // Runs only under OX_Mostrar_Mensagem_Estoque_baixo. variantB flags stock at or below the
    // minimum unless the stock is negative; the other rule needs a positive minimum. Example:
    // minimo 0 and qtde 0 warns under variantB only. The suggested quantity is medio minus stock.
    // The warning never stops the sale.
    if (!m_terminal.path().booleano(QStringLiteral("OX_Mostrar_Mensagem_Estoque_baixo")))
        return false;
    const double minimo = produto.minimo, qtde = produto.qtde;
    const bool baixo = variantB ? (minimo >= qtde && qtde >= 0) : (minimo >= qtde && minimo > 0);
    if (!baixo)
        return false;
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(QStringLiteral("Estoque baixo - Sugestão de compra: ") +
                                  formata_valor(produto.medio - qtde) + QStringLiteral(" unidades !"));
    return true;
}

Foco EntradaItem::enter(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        // Empty text opens the product search, and a choice from there loads with variantB stock
        // rules.
        if (const auto escolhido = m_extras.seletor.pesquisa(nullptr))
            return carrega(*escolhido, true);
        return Foco::Produto;
    }
    // '.' opens the similar products of the pending line. m_linha.numero holds the product's
    // similar group and is empty on a fresh line, so this works only while a loaded line is still
    // pending.
    if (t == u"." && !m_linha.numero.isEmpty()) {
        if (const auto escolhido = m_extras.seletor.similares(m_linha.codigo))
            return carrega(*escolhido, true);
        return Foco::Produto;
    }
    // A valid 13-digit GTIN starting with 2 is read as a scale label before any other check,
    // whatever the range setting.
    if (t.size() == 13 && t.startsWith(u'2') && gtin_valido(t))
        return etiqueta(t);
    const bool faixa = m_terminal.path().booleano(QStringLiteral("OX_Habilitar_Range_Codigo_de_Barras"));
    // Under OX_Habilitar_Range_Codigo_de_Barras, valid 13-digit codes starting with 54 are
    // customer cards, 51 receivable titles and 53 payable titles; other prefixes fall through to
    // the product search.
    if (faixa && t.size() == 13 && gtin_valido(t)) {
        if (t.startsWith(QStringLiteral("54"))) {
            if (const auto cliente = m_catalogo.clientePorCartao(t)) {
                CabecalhoVenda c = m_venda.cabecalho();
                c.cliente = cliente->value(QStringLiteral("codigo")).toInt();
                c.nomeCliente = cliente->value(QStringLiteral("nome")).toString();
                // The header is written straight to the sale, so ComandosVenda notices the new
                // customer only when it next compares codes.
                m_venda.defineCabecalho(c);
            } else {
                m_terminal.interacao().bipe();
                m_terminal.interacao().alerta(QStringLiteral("O cliente solicitado não foi encontrado !"));
            }
            // Only the reference is cleared; the rest of the pending line stays.
            m_linha.ref.clear();
            return Foco::Produto;
        }
        if (t.startsWith(QStringLiteral("51")))
            return titulo(t, Carteira::Receber);
        if (t.startsWith(QStringLiteral("53")))
            return titulo(t, Carteira::Pagar);
    }
    const Resolucao r = resolve(t);
    // Barcode and reference matches already carry the product; prefix and word matches load it by
    // code.
    if (r.tipo == Resolucao::Produto)
        return r.produto ? carregaEncontrado(*r.produto, false) : carrega(r.codigo, false);
    if (r.tipo == Resolucao::Ambiguo) {
        if (const auto escolhido = m_extras.seletor.pesquisa(&r.filtro))
            return carrega(*escolhido, false);
        return Foco::Produto;
    }
    m_terminal.interacao().alerta(QStringLiteral("O ítem solicitado não foi encontrado ?"));
    novoprod();
    return Foco::Produto;
}

Foco EntradaItem::titulo(const QString &texto, Carteira carteira)
{
    // Receivables need permission 227 and payables 252; the title is looked up by the scanned
    // code.
    const bool receber = carteira == Carteira::Receber;
    Interacao &interacao = m_terminal.interacao();
    if (!m_terminal.permissoes().autorizado(receber ? 227 : 252)) {
        interacao.bipe();
        interacao.alerta(QStringLiteral("Usuário não autorizado a realizar a operação !"));
        novoprod();
        return Foco::Produto;
    }
    const auto achado = acha_titulo(m_terminal.dm().banco(), carteira, texto);
    // A settled or cancelled title is not there to be collected.
    if (!achado || achado->baixado || achado->anulado) {
        interacao.bipe();
        interacao.alerta(QStringLiteral("O título solicitado não foi encontrado !!"));
        novoprod();
        return Foco::Produto;
    }
    const Titulo &titulo = *achado;
    QString descricao = titulo.descricao;
    // The line is cleared before it is filled, so after the wrong-customer refusal below the
    // pending line is already empty.
    novoprod();
    if (receber) {
        CabecalhoVenda c = m_venda.cabecalho();
        // A sale with a customer accepts only that customer's titles; a sale without one takes the
        // title's customer into the header.
        if (c.cliente != 0 && c.cliente != titulo.codigo) {
            interacao.bipe();
            interacao.alerta(QStringLiteral("O título não é do cliente solicitado. Selecione o cliente adequado !!"));
            return Foco::Produto;
        }
        c.cliente = titulo.codigo;
        c.nomeCliente = titulo.nome;
        m_venda.defineCabecalho(c);
        if (descricao.isEmpty())
            descricao = QStringLiteral("RECTO. ") + titulo.documento + QStringLiteral(" VENC.") +
                        titulo.vencimento.toString(formatoData);
        // The stored amounts: the charges were fixed when the title was corrected.
        m_linha.totalTitulo = titulo.valor + titulo.juro + titulo.multa;
        // Example: valor 100, juro 2, multa 1 puts 103 in valor, liquidou and preco, while minimo
        // keeps 100.
        m_linha.valor = m_linha.liquidou = m_linha.preco = m_linha.totalTitulo;
        m_linha.minimo = titulo.valor;
        m_linha.tipo = TipoLinha::TituloReceber;
    } else {
        if (descricao.isEmpty())
            descricao = titulo.documento;
        m_linha.valor = m_linha.liquidou = m_linha.preco = m_linha.minimo = titulo.valor;
        // m_valorCp adds up the value of each payable title loaded.
        m_valorCp += titulo.valor;
        m_linha.tipo = TipoLinha::TituloPagar;
    }
    m_linha.codigo = titulo.nro;
    m_linha.ref = titulo.documento;
    m_linha.descricao = descricao;
    m_linha.descricaoProduto = descricao;
    m_linha.estoque = 0;
    m_linha.qtde = 1;
    m_linha.descontop = 0;
    m_linha.codigocli = titulo.codigo;
    // Outside quick mode the title waits on the discount field.
    recalcula();
    // Quick entry has no discount field to stop at: the title goes in at once.
    if (m_formaoperacao == 1) {
        salva();
        return Foco::Produto;
    }
    return Foco::Desconto;
}

Foco EntradaItem::etiqueta(const QString &texto)
{
    QString erro;
    // le_etiqueta reads the label with the store's scale read mask; on failure its message is
    // shown and the line reset.
    const auto lida = le_etiqueta(m_terminal.configLoja().balanca_mascara_leitura, texto, &erro);
    if (!lida) {
        m_terminal.interacao().alerta(erro);
        novoprod();
        return Foco::Produto;
    }
    const auto produto = m_catalogo.produtoPorBalanca(lida->codigoBalanca);
    if (!produto) {
        m_terminal.interacao().alerta(QStringLiteral("O ítem solicitado não foi encontrado ?"));
        novoprod();
        return Foco::Produto;
    }
    // A current offer takes precedence over the sale price.
    const double preco = produto->oferta.value_or(produto->venda);
    // A product without a price cannot turn the label's total into a weight.
    if (preco <= 0) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Produto sem preço de venda: não é possível ler a etiqueta da balança !"));
        novoprod();
        return Foco::Produto;
    }
    carregaProduto(*produto);
    m_linha.ref = QString::number(lida->codigoBalanca);
    m_linha.valor = tres(preco);
    // The label carries a total, so the quantity is the total divided by the price: 15.00 at 12.50
    // gives qtde 1.2.
    m_linha.qtde = tres(lida->total / preco);
    recalcula();
    // In quick mode the line saves at once, unless the price check is on and the operator declines
    // it. A failed save moves the cursor to the value field.
    if (m_formaoperacao == 1) {
        if (m_consultaPreco && !m_extras.seletor.consultaPreco(m_linha)) {
            novoprod();
            return Foco::Produto;
        }
        return salva() ? Foco::Produto : Foco::Valor;
    }
    return Foco::Desconto;
}

Foco EntradaItem::carrega(int codigo, bool variantB)
{
    // variantB only chooses the low-stock rule passed on to avisoEstoque.
    const auto produto = m_catalogo.produtoPorCodigo(codigo);
    if (!produto) {
        m_terminal.interacao().alerta(QStringLiteral("O ítem solicitado não foi encontrado ?"));
        novoprod();
        return Foco::Produto;
    }
    return carregaEncontrado(*produto, variantB);
}

Foco EntradaItem::carregaEncontrado(const Produto &produto, bool variantB)
{
    avisoEstoque(produto, variantB);
    return vendeProduto(produto, true);
}

Foco EntradaItem::pesquisaSemVender()
{
    // Loads the chosen product as quick mode would but without saving, then restores the previous
    // mode. Typed quantity, discount and subtotal stay, and the cursor goes to the quantity.
    const auto escolhido = m_extras.seletor.pesquisa(nullptr);
    if (!escolhido)
        return Foco::Produto;
    const auto produto = m_catalogo.produtoPorCodigo(*escolhido);
    if (!produto)
        return Foco::Produto;
    const int modo = m_formaoperacao;
    m_formaoperacao = 1;
    m_linha.valor = 0; // the unit value always becomes the price that applies now
    vendeProduto(*produto, false);
    m_formaoperacao = modo;
    return Foco::Quantidade;
}

// The product's data in the line; prices and quantities are the caller's.
// The offer that holds now, if any, came with the product.
std::optional<double> EntradaItem::carregaProduto(const Produto &p)
{
    // Sets only product data; quantity, value and discount are left for the caller.
    m_linha.codigo = p.codigo;
    m_linha.numero = p.similar;
    m_linha.ref = p.ref;
    m_linha.marca = p.marca;
    m_linha.barra = p.barra;
    m_linha.descricao = p.descricao;
    m_linha.descricaoProduto = p.descricao;
    m_linha.un = p.un;
    m_linha.estoque = p.qtde;
    m_linha.preco = p.venda;
    m_linha.custo = p.custo;
    m_linha.dataUltimaCompra = p.dataUltimaCompra;
    m_linha.dataUltimaVenda = p.dataUltimaVenda;
    m_linha.codigoGrupo = p.codigoGrupo;
    m_linha.linha = p.linha;
    m_linha.prateleira = p.prateleira;
    m_linha.box = p.box;
    m_linha.vBCSTRet = p.vBCSTRet;
    m_linha.vICMSSTRet = p.vICMSSTRet;
    m_linha.pST = p.pST;
    // vlminimo derives a lowest unit price from the price and the product's desconto; when it
    // gives 0 or less, the sale price itself is the minimum.
    const double minimo = vlminimo(p.venda, p.desconto);
    m_linha.minimo = minimo > 0 ? minimo : p.venda;
    m_linha.promocao = p.oferta.has_value();
    m_linha.tipo = TipoLinha::Produto;
    return p.oferta;
}

Foco EntradaItem::vendeProduto(const Produto &p, bool quickSave)
{
    // The offer when there is one, else the list price just loaded.
    const double preco = carregaProduto(p).value_or(m_linha.preco);
    if (m_formaoperacao == 1) {
        // In quick mode a unit value typed with '=' is kept. A '/' line total becomes a quantity,
        // for example 10.00 at 2.50 gives 4. The discount here is rounded to three decimals, while
        // recalcula uses two.
        if (m_linha.valor == 0)
            m_linha.valor = tres(preco);
        if (m_linha.definiuSubtotal && m_linha.valor > 0)
            m_linha.qtde = tres(m_linha.subtotalDefinido / m_linha.valor);
        if (m_linha.qtde <= 0)
            m_linha.qtde = 1;
        m_linha.desconto = tres(m_linha.valor * m_linha.descontop / 100.0);
        m_linha.liquidou = tres(m_linha.valor - m_linha.desconto);
        if (!quickSave)
            return Foco::Quantidade;
        if (m_consultaPreco && !m_extras.seletor.consultaPreco(m_linha)) {
            novoprod();
            return Foco::Produto;
        }
        return salva() ? Foco::Produto : Foco::Valor;
    }
    // Outside quick mode the line takes the current price with no discount, keeps any quantity
    // already set and waits on the quantity field.
    m_linha.valor = tres(preco);
    m_linha.descontop = 0;
    m_linha.desconto = 0;
    m_linha.liquidou = m_linha.preco;
    if (m_linha.qtde <= 0)
        m_linha.qtde = 1;
    return Foco::Quantidade;
}

void EntradaItem::alternaConsultaPreco()
{
    // Each call flips the price check; outside quick mode the call is refused with a beep.
    if (m_formaoperacao != 1) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Consulta de preço não habilitada para este modo de operação do módulo !"));
        return;
    }
    m_consultaPreco = !m_consultaPreco;
}

bool EntradaItem::liberaDescricao()
{
    // Needs a loaded line. Marking the description as edited lets confirmaDescricao check it and
    // lets paraGravar store it as the alternative description.
    if (m_linha.descricao.isEmpty())
        return false;
    if (m_terminal.path().booleano(QStringLiteral("OX_block_altera_descricao_prod"))) {
        m_terminal.interacao().alerta(QStringLiteral("Terminal configurado para não permitir alteração de descrição!"));
        return false;
    }
    m_linha.descricaoAlterada = true;
    return true;
}

void EntradaItem::confirmaDescricao(const QString &nova)
{
    // A line never unlocked, or an unchanged text, keeps the product's description. Otherwise
    // permission 223 decides, and a refusal restores the product's description.
    if (!m_linha.descricaoAlterada || nova == m_linha.descricaoProduto)
        return;
    if (m_terminal.permissoes().autorizado(223)) {
        m_linha.descricao = nova;
        return;
    }
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(QStringLiteral("Usuário não autorizado a efetuar a operação (223) !"));
    m_linha.descricao = m_linha.descricaoProduto;
}

void EntradaItem::defineSerie(bool visivel, const QString &serie)
{
    m_linha.serieVisivel = visivel;
    m_linha.serie = visivel ? serie : QString();
}

double EntradaItem::qtdeMaxima() const
{
    // OX_Qtde_Maxima when positive, else 9999 per item.
    const int maxima = m_terminal.path().inteiro(QStringLiteral("OX_Qtde_Maxima"));
    return maxima > 0 ? maxima : 9999;
}

bool EntradaItem::qtdeAceita(double qtde)
{
    if (qtde <= qtdeMaxima())
        return true;
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(QStringLiteral("Quantidade inválida: o máximo por ítem é %1 !").arg(qtdeMaxima()));
    return false;
}

bool EntradaItem::digita(const CamposDigitados &campos, bool zeroViraUm)
{
    // The quantity is checked first, so a refused quantity leaves the line as it was; zeroViraUm
    // turns a zero quantity into 1 after rounding.
    if (!qtdeAceita(campos.qtde))
        return false;
    m_linha.qtde = campos.qtde;
    m_linha.valor = campos.valor;
    m_linha.descontop = campos.descontop;
    recalcula(zeroViraUm);
    return true;
}

void EntradaItem::recalcula(bool zeroViraUm)
{
    // Quantity and unit value go to three decimals, the percentage and discount amount to two.
    // Example: qtde 2, valor 10, descontop 5 gives desconto 0.50 and liquidou 9.5, and
    // liquido_linha gives the line total.
    m_linha.qtde = tres(m_linha.qtde);
    if (zeroViraUm && m_linha.qtde == 0)
        m_linha.qtde = 1;
    m_linha.descontop = dinheiro(m_linha.descontop);
    m_linha.valor = tres(m_linha.valor);
    m_linha.desconto = dinheiro(m_linha.valor * m_linha.descontop / 100.0);
    m_linha.liquidou = tres(m_linha.valor - m_linha.desconto);
    m_linha.total = liquido_linha(m_linha.qtde, m_linha.valor, m_linha.descontop);
}

bool EntradaItem::salva()
{
    // Titles take their own path. For products, the net unit here comes from the percentage rather
    // than the rounded discount. A net below the minimum needs permission 236, and lines with zero
    // value skip the check. Example: valor 10, minimo 9.5, descontop 8 gives 9.2 and asks for 236.
    if (m_linha.tipo != TipoLinha::Produto)
        return salvaTitulo();
    m_linha.descontop = dinheiro(m_linha.descontop);
    m_linha.valor = tres(m_linha.valor);
    m_linha.desconto = dinheiro(m_linha.valor * m_linha.descontop / 100.0);
    m_linha.liquidou = tres(m_linha.valor - m_linha.valor * m_linha.descontop / 100.0);
    if (m_linha.valor > 0 && m_linha.minimo > m_linha.liquidou) {
        m_terminal.interacao().bipe();
        if (!m_terminal.permissoes().autorizado(236)) {
            m_terminal.interacao().bipe();
            m_terminal.interacao().alerta(QStringLiteral("Usuário não autorizado para a operacao !"));
            return false;
        }
    }
    return grava(paraGravar());
}

// Repeats a line of an earlier sale: the product as it stands now, the
// quantity, price and discount as they were sold.
bool EntradaItem::repete(int codigo, double qtde, double valor, double descontop)
{
    // The price and discount of the old sale are written as they were, without the minimum check
    // of salva; the stock warning uses the rule without variantB.
    const auto produto = m_catalogo.produtoPorCodigo(codigo);
    if (!produto)
        return false;
    novoprod();
    avisoEstoque(*produto, false);
    carregaProduto(*produto);
    m_linha.qtde = qtde;
    m_linha.valor = valor;
    m_linha.descontop = descontop;
    m_linha.desconto = dinheiro(valor * descontop / 100.0);
    m_linha.liquidou = tres(valor - valor * descontop / 100.0);
    return grava(paraGravar());
}

// The product line the entry holds, as the sale stores it.
LinhaVenda EntradaItem::paraGravar() const
{
    // Copies the LinhaVenda part of the entry line; entry-only fields such as the typed subtotal
    // stay behind.
    LinhaVenda l = m_linha;
    if (!m_linha.serieVisivel)
        l.serie.clear();
    l.descricaoAlternativa = m_linha.descricaoAlterada ? m_linha.descricao : QString();
    // A typed line total fixes the quantity; a unit net of zero (a 100%
    // discount) leaves the quantity as typed.
    const double unitario = m_linha.valor - m_linha.valor * m_linha.descontop / 100.0;
    // Example: subtotal 10, valor 4, descontop 20 gives a unit of 3.2 and qtde 3.125, left
    // unrounded here.
    if (m_linha.definiuSubtotal && m_linha.subtotalDefinido > 0 && unitario > 0)
        l.qtde = m_linha.subtotalDefinido / unitario;
    l.liquido = liquido_linha(l.qtde, l.valor, l.descontop);
    l.bruto = dinheiro(l.valor * l.qtde);
    // Undelivered product lines carry a delivery date and time, defaulting to now; for other lines
    // both are cleared.
    if (m_linha.produtoNaoEntregue) {
        const QDateTime agora = m_terminal.relogio().agora();
        l.dataEntrega = m_linha.dataEntrega.isValid() ? m_linha.dataEntrega : agora.date();
        l.horaEntrega = m_linha.horaEntrega.isValid() ? m_linha.horaEntrega : agora.time();
    } else {
        l.dataEntrega = {};
        l.horaEntrega = {};
    }
    return l;
}

// Writes a line with the sale's attendant and seller, then a fresh entry.
bool EntradaItem::grava(LinhaVenda l)
{
    // The seller is the header's at save time. Only a successful write resets the entry, so a
    // refused line stays pending for correction.
    const Sessao &sessao = m_terminal.sessao();
    const CabecalhoVenda &c = m_venda.cabecalho();
    l.codigoAtendente = sessao.atendente;
    l.nomeAtendente = sessao.nomeAtendente;
    l.codigoVendedor = c.vendedor;
    l.nomeVendedor = c.nomeVendedor;
    QString erro;
    if (!m_venda.gravaLinha(l, &erro)) {
        m_terminal.interacao().alerta(erro);
        return false;
    }
    novoprod();
    return true;
}

// A receivable title is held at most once in the sale; each payable title
// entered is a line of its own.
bool EntradaItem::salvaTitulo()
{
    // A receivable no longer found by titulo_existe returns false without writing. One already in
    // the sale gives its id to the new line, and bruto holds the total with charges.
    recalcula();
    LinhaVenda l;
    l.codigo = m_linha.codigo;
    l.ref = m_linha.ref;
    l.descricao = m_linha.descricao;
    l.informacaoComplementar = m_linha.informacaoComplementar;
    l.valor = m_linha.valor;
    l.descontop = m_linha.descontop;
    l.liquidou = m_linha.liquidou;
    l.preco = m_linha.preco;
    l.minimo = m_linha.minimo;
    l.desconto = m_linha.desconto;
    l.tipo = m_linha.tipo;
    if (m_linha.tipo == TipoLinha::TituloReceber) {
        if (!titulo_existe(m_terminal.dm().banco(), Carteira::Receber, m_linha.codigo))
            return false;
        for (const LinhaVenda &existente : m_venda.linhas())
            if (existente.tipo == TipoLinha::TituloReceber && existente.codigo == m_linha.codigo)
                l.id = existente.id;
        l.bruto = dinheiro(m_linha.totalTitulo);
    }
    l.qtde = 1;
    l.liquido = dinheiro(m_linha.liquidou * l.qtde);
    l.codigocli = m_linha.codigocli;
    return grava(l);
}

std::optional<Foco> EntradaItem::edita(qlonglong id)
{
    // Only product lines can be edited; titles and service lines are refused with a beep.
    const auto l = m_venda.linha(id);
    if (!l)
        return std::nullopt;
    if (l->tipo != TipoLinha::Produto) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Não é possível alterar este ítem !!"));
        return std::nullopt;
    }
    novoprod();
    // Every column comes back, so a save that changes nothing keeps them all.
    static_cast<LinhaVenda &>(m_linha) = *l;
    // descricaoProduto takes the stored description, which may be an edited one, and
    // confirmaDescricao later compares against it.
    m_linha.descricaoProduto = l->descricao;
    recalcula();
    return Foco::Quantidade;
}

bool EntradaItem::registraCancelamentos(const QList<LinhaVenda> &linhas)
{
    // Writes, in one transaction, a pdv2 row for each line with a product code, stamped with the
    // open shift's number, the current time and the operator; lines with code 0 are skipped. The
    // net unit value keeps five decimals. A failed commit alerts and returns false.
    const QDateTime agora = m_terminal.relogio().agora();
    Transacao t(m_terminal.dm().banco());
    for (const LinhaVenda &l : linhas)
        if (l.codigo != 0)
            t.insere(QStringLiteral("pdv2"), {{QStringLiteral("numero"), m_extras.turno.numero},
                                              {QStringLiteral("codigo"), l.codigo},
                                              {QStringLiteral("qtde"), l.qtde},
                                              {QStringLiteral("valor"), arredonda_abnt(l.liquidou, 5)},
                                              {QStringLiteral("data"), agora.date()},
                                              {QStringLiteral("hora"), agora.time()},
                                              {QStringLiteral("operador"), m_terminal.sessao().quemfez}});
    if (!t.commit()) {
        m_terminal.interacao().alerta(t.erro());
        return false;
    }
    return true;
}

bool EntradaItem::apaga(qlonglong id)
{
    // The question comes first. An unknown id or a line with code 0 returns false without deleting
    // anything.
    if (!m_terminal.interacao().alerta(QStringLiteral("Apagar o ítem selecionado ?!"), 1))
        return false;
    const auto l = m_venda.linha(id);
    if (!l || l->codigo == 0)
        return false;
    // The cancelled item is recorded first: a line never disappears unrecorded.
    if (!registraCancelamentos({*l}))
        return false;
    QString erro;
    if (!m_venda.apagaLinha(id, &erro)) {
        m_terminal.interacao().alerta(erro);
        return false;
    }
    return true;
}

bool EntradaItem::limpa()
{
    // Beeps and asks first. If recording the lines in pdv2 fails, nothing is cleared; a successful
    // clear resets the entry and is logged.
    Interacao &interacao = m_terminal.interacao();
    interacao.bipe();
    if (!interacao.alerta(QStringLiteral("Todos os ítens selecionados serão excluídos ?!"), 1))
        return false;
    if (!registraCancelamentos(m_venda.linhas()))
        return false;
    QString erro;
    if (!m_venda.limpa(&erro)) {
        interacao.alerta(erro);
        return false;
    }
    novoprod();
    m_terminal.log().grava_log(QStringLiteral("REINICIADA A VENDA - LIMPEZA DOS ÍTENS DA TELA DO OX"));
    return true;
}

} // namespace orvex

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

#include <QRegularExpression>
#include <QSqlRecord>

#include <cmath>

namespace orvex {

namespace {

// The rounding of the screen: money with two decimals (ABNT), quantities and
// unit prices with three.
double dinheiro(double v)
{
    return arredonda_abnt(v, 2);
}

double tres(double v)
{
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0 ? 0.0 : r;
}

// The number typed before a prefix key: digits, "," and "." (a comma too).
std::optional<double> numeroDigitado(const QString &texto)
{
    static const QRegularExpression valido(QStringLiteral("^[0-9.,]+$"));
    if (!valido.match(texto).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = texto_para_valor(QString(texto).replace(u'.', u','), &ok);
    return ok ? std::optional(v) : std::nullopt;
}

} // namespace

EntradaItem::EntradaItem(Terminal &terminal, SeletorProdutos &seletor)
    : m_terminal(terminal)
    , m_seletor(seletor)
    , m_catalogo(terminal.dm().banco(), terminal.relogio())
    , m_linhas(terminal.dm().local())
{
}

void EntradaItem::novoprod()
{
    linha = LinhaEntrada{};
}

bool EntradaItem::prefixo(QChar tecla, QString &texto)
{
    if (texto.isEmpty())
        return false;
    const auto numero = numeroDigitado(texto);
    if (tecla == u'*') {
        linha.qtde = numero ? tres(*numero) : 1.0;
        linha.total = 0;
    } else if (formaoperacao != 1) {
        return false;
    } else if (tecla == u'-') {
        linha.descontop = numero ? dinheiro(*numero) : 0.0;
    } else if (tecla == u'=') {
        linha.valor = numero ? tres(*numero) : 0.0;
    } else if (tecla == u'/') {
        linha.total = numero ? dinheiro(*numero) : 0.0;
        linha.definiuSubtotal = numero.has_value();
        linha.subtotalDefinido = numero.value_or(0);
        linha.qtde = 1;
    } else {
        return false;
    }
    texto.clear();
    return true;
}

Resolucao EntradaItem::resolve(const QString &texto) const
{
    const Banco &banco = m_terminal.dm().banco();
    Resolucao r;
    if (const auto p = m_catalogo.produtoPorBarra(texto))
        return {Resolucao::Produto, p->value(QStringLiteral("codigo")).toInt(), {}, *p};
    if (const auto p = m_catalogo.produtoPorRef(texto))
        return {Resolucao::Produto, p->value(QStringLiteral("codigo")).toInt(), {}, *p};

    // A reference that begins one product's references, or several.
    const Dialeto &d = banco.dialeto();
    QStringList partes;
    QVariantList valores;
    for (const char *c : {"ref", "ref1", "ref2", "ref3", "ref4"}) {
        partes << d.condicaoPrefixo(QString::fromLatin1(c));
        valores << d.valoresPrefixo(texto);
    }
    FiltroProdutos prefixo{QStringLiteral("(") + partes.join(QStringLiteral(" OR ")) + u')', valores};
    auto conta = [&](const FiltroProdutos &f) -> std::pair<int, int> {
        auto q = banco.consulta(QStringLiteral("SELECT codigo FROM produtos WHERE apagado IS NOT TRUE AND %1 LIMIT 2").arg(f.condicao),
                                f.valores);
        int n = 0, codigo = 0;
        while (q && q->next()) {
            if (n == 0)
                codigo = q->value(0).toInt();
            ++n;
        }
        return {n, codigo};
    };
    if (const auto [n, codigo] = conta(prefixo); n == 1)
        return {Resolucao::Produto, codigo, {}, {}};
    else if (n > 1)
        return {Resolucao::Ambiguo, 0, prefixo, {}};

    // The word search: every word a prefix, all words required.
    const QString termos = d.termosPalavras(texto);
    if (termos.isEmpty())
        return r;
    const FiltroProdutos palavras{d.condicaoPalavras(*banco.esquema().tabela(QStringLiteral("produtos"))), {termos}};
    if (const auto [n, codigo] = conta(palavras); n == 1)
        return {Resolucao::Produto, codigo, {}, {}};
    else if (n > 1)
        return {Resolucao::Ambiguo, 0, palavras, {}};
    return r;
}

bool EntradaItem::avisoEstoque(double minimo, double qtde, double medio, bool variantB)
{
    if (!m_terminal.path().booleano(QStringLiteral("OX_Mostrar_Mensagem_Estoque_baixo")))
        return false;
    const bool baixo = variantB ? (minimo >= qtde && qtde >= 0) : (minimo >= qtde && minimo > 0);
    if (!baixo)
        return false;
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(QStringLiteral("Estoque baixo - Sugestão de compra: ") + formata_valor(medio - qtde) +
                       QStringLiteral(" unidades !"));
    return true;
}

Foco EntradaItem::enter(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        if (const auto escolhido = m_seletor.pesquisa(nullptr))
            return carrega(*escolhido, true);
        return Foco::Produto;
    }
    if (t == u"." && !linha.similar.isEmpty()) {
        if (const auto escolhido = m_seletor.similares(linha.codigo))
            return carrega(*escolhido, true);
        return Foco::Produto;
    }
    if (t.size() == 13 && t.startsWith(u'2') && gtin_valido(t))
        return etiqueta(t);
    const bool faixa = m_terminal.path().booleano(QStringLiteral("OX_Habilitar_Range_Codigo_de_Barras"));
    if (faixa && t.size() == 13 && gtin_valido(t)) {
        if (t.startsWith(QStringLiteral("54"))) {
            auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT codigo, nome FROM cliente WHERE id = ? ORDER BY codigo LIMIT 1"), {t});
            if (q && q->next()) {
                if (cabecalho) {
                    cabecalho->cliente = q->value(0).toInt();
                    cabecalho->nomeCliente = q->value(1).toString();
                    VendaEmCurso(m_terminal.dm().local(), m_terminal.dm().banco()).grava(*cabecalho);
                }
            } else {
                m_terminal.interacao().bipe();
                m_terminal.interacao().alerta(QStringLiteral("O cliente solicitado não foi encontrado !"));
            }
            linha.ref.clear();
            return Foco::Produto;
        }
        if (t.startsWith(QStringLiteral("51")))
            return titulo(t, true);
        if (t.startsWith(QStringLiteral("53")))
            return titulo(t, false);
    }
    const Resolucao r = resolve(t);
    if (r.tipo == Resolucao::Produto)
        return r.produto.isEmpty() ? carrega(r.codigo, false) : carregaEncontrado(r.produto, false);
    if (r.tipo == Resolucao::Ambiguo) {
        if (const auto escolhido = m_seletor.pesquisa(&r.filtro))
            return carrega(*escolhido, false);
        return Foco::Produto;
    }
    m_terminal.interacao().alerta(QStringLiteral("O ítem solicitado não foi encontrado ?"));
    novoprod();
    return Foco::Produto;
}

Foco EntradaItem::titulo(const QString &texto, bool receber)
{
    if (!m_terminal.permissoes().autorizado(receber ? 227 : 252)) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Usuário não autorizado a realizar a operação !"));
        novoprod();
        return Foco::Produto;
    }
    const QString tabela = receber ? QStringLiteral("cr") : QStringLiteral("cp");
    const QString colunas = QStringLiteral("nro, documento, descricao, valor, baixado, codigo, nome, vencimento, juro, multa");
    std::optional<QSqlRecord> achado;
    for (const char *chave : {"documento", "nro"}) {
        bool numero = true;
        const QVariant valor = qstrcmp(chave, "nro") == 0 ? QVariant(texto.toLongLong(&numero)) : QVariant(texto);
        if (!numero)
            continue;
        auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY nro LIMIT 1")
                                           .arg(colunas, tabela, QLatin1StringView(chave)),
                                       {valor});
        if (q && q->next()) {
            achado = q->record();
            break;
        }
    }
    if (!achado || booleano(achado->value(QStringLiteral("baixado")))) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("O título solicitado não foi encontrado !!"));
        novoprod();
        return Foco::Produto;
    }
    const QSqlRecord &r = *achado;
    const int dono = r.value(QStringLiteral("codigo")).toInt();
    const double valor = r.value(QStringLiteral("valor")).toDouble();
    const QString documento = r.value(QStringLiteral("documento")).toString();
    QString descricao = r.value(QStringLiteral("descricao")).toString();
    novoprod();
    if (receber) {
        if (cabecalho && cabecalho->cliente != 0 && cabecalho->cliente != dono) {
            m_terminal.interacao().bipe();
            m_terminal.interacao().alerta(QStringLiteral("O título não é do cliente solicitado. Selecione o cliente adequado !!"));
            return Foco::Produto;
        }
        if (cabecalho) {
            cabecalho->cliente = dono;
            cabecalho->nomeCliente = r.value(QStringLiteral("nome")).toString();
            VendaEmCurso(m_terminal.dm().local(), m_terminal.dm().banco()).grava(*cabecalho);
        }
        if (descricao.isEmpty())
            descricao = QStringLiteral("RECTO. ") + documento + QStringLiteral(" VENC.") +
                        r.value(QStringLiteral("vencimento")).toDate().toString(formatoData);
        // The stored amounts: the charges were fixed when the title was corrected.
        linha.totalTitulo = valor + r.value(QStringLiteral("juro")).toDouble() + r.value(QStringLiteral("multa")).toDouble();
        linha.valor = linha.liquido = linha.preco = linha.totalTitulo;
        linha.minimo = valor;
        linha.tipovenda = TipoLinha::TituloReceber;
    } else {
        if (descricao.isEmpty())
            descricao = documento;
        linha.valor = linha.liquido = linha.preco = linha.minimo = valor;
        valorCp += valor;
        linha.tipovenda = TipoLinha::TituloPagar;
    }
    linha.codigo = r.value(QStringLiteral("nro")).toInt();
    linha.ref = documento;
    linha.descricao = descricao;
    linha.descricaoProduto = descricao;
    linha.estoque = 0;
    linha.qtde = 1;
    linha.descontop = 0;
    linha.clienteTitulo = dono;
    recalcula();
    return Foco::Desconto;
}

Foco EntradaItem::etiqueta(const QString &texto)
{
    QString erro;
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
    const int codigo = produto->value(QStringLiteral("codigo")).toInt();
    const double preco = m_catalogo.preco_oferta(codigo, produto->value(QStringLiteral("venda")).toDouble());
    // A product without a price cannot turn the label's total into a weight.
    if (preco <= 0) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Produto sem preço de venda: não é possível ler a etiqueta da balança !"));
        novoprod();
        return Foco::Produto;
    }
    carregaProduto(*produto, false, true);
    linha.ref = QString::number(lida->codigoBalanca);
    linha.valor = tres(preco);
    linha.qtde = tres(lida->total / preco);
    recalcula();
    if (formaoperacao == 1) {
        if (consultaPreco && !m_seletor.consultaPreco(linha)) {
            novoprod();
            return Foco::Produto;
        }
        return salva() ? Foco::Produto : Foco::Valor;
    }
    return Foco::Desconto;
}

Foco EntradaItem::carrega(int codigo, bool variantB)
{
    const auto produto = m_catalogo.produtoPorCodigo(codigo);
    if (!produto) {
        m_terminal.interacao().alerta(QStringLiteral("O ítem solicitado não foi encontrado ?"));
        novoprod();
        return Foco::Produto;
    }
    return carregaEncontrado(*produto, variantB);
}

Foco EntradaItem::carregaEncontrado(const QSqlRecord &produto, bool variantB)
{
    avisoEstoque(produto.value(QStringLiteral("minimo")).toDouble(), produto.value(QStringLiteral("qtde")).toDouble(),
                 produto.value(QStringLiteral("medio")).toDouble(), variantB);
    return carregaProduto(produto, true, false);
}

Foco EntradaItem::pesquisaSemVender()
{
    const auto escolhido = m_seletor.pesquisa(nullptr);
    if (!escolhido)
        return Foco::Produto;
    const auto produto = m_catalogo.produtoPorCodigo(*escolhido);
    if (!produto)
        return Foco::Produto;
    const int modo = formaoperacao;
    formaoperacao = 1;
    linha.valor = 0; // the unit value always becomes the price that applies now
    carregaProduto(*produto, false, false);
    formaoperacao = modo;
    return Foco::Quantidade;
}

Foco EntradaItem::carregaProduto(const QSqlRecord &p, bool quickSave, bool apenasCarrega)
{
    auto t = [&p](const char *c) { return p.value(QString::fromLatin1(c)).toString(); };
    auto d = [&p](const char *c) { return p.value(QString::fromLatin1(c)).toDouble(); };
    linha.codigo = p.value(QStringLiteral("codigo")).toInt();
    linha.similar = t("similar");
    linha.ref = t("ref");
    linha.marca = t("marca");
    linha.barra = t("barra");
    linha.descricao = t("descricao");
    linha.descricaoProduto = linha.descricao;
    linha.un = t("un");
    linha.estoque = d("qtde");
    linha.preco = d("venda");
    linha.custo = d("custo");
    linha.dtCompra = p.value(QStringLiteral("data_ultima_compra")).toDate();
    linha.dtVenda = p.value(QStringLiteral("data_ultima_venda")).toDate();
    linha.codGrupo = p.value(QStringLiteral("codigo_grupo")).toInt();
    linha.linha = t("linha");
    linha.prateleira = t("prateleira");
    linha.box = t("box");
    linha.vBCSTRet = d("vBCSTRet");
    linha.vICMSSTRet = d("vICMSSTRet");
    linha.pST = d("pST");
    const double minimo = vlminimo(d("venda"), d("desconto"));
    linha.minimo = minimo > 0 ? minimo : d("venda");
    // One look at the offers gives both the mark and the price.
    const std::optional<double> oferta = m_catalogo.oferta(linha.codigo);
    linha.promocao = oferta.has_value();
    linha.tipovenda = TipoLinha::Produto;
    if (apenasCarrega)
        return Foco::Produto;

    const double preco = oferta.value_or(linha.preco);
    if (formaoperacao == 1) {
        if (linha.valor == 0)
            linha.valor = tres(preco);
        if (linha.definiuSubtotal && linha.valor > 0)
            linha.qtde = tres(linha.subtotalDefinido / linha.valor);
        if (linha.qtde <= 0)
            linha.qtde = 1;
        linha.descontoValor = tres(linha.valor * linha.descontop / 100.0);
        linha.liquido = tres(linha.valor - linha.descontoValor);
        if (!quickSave)
            return Foco::Quantidade;
        if (consultaPreco && !m_seletor.consultaPreco(linha)) {
            novoprod();
            return Foco::Produto;
        }
        return salva() ? Foco::Produto : Foco::Valor;
    }
    linha.valor = tres(preco);
    linha.descontop = 0;
    linha.descontoValor = 0;
    linha.liquido = linha.preco;
    if (linha.qtde <= 0)
        linha.qtde = 1;
    return Foco::Quantidade;
}

void EntradaItem::alternaConsultaPreco()
{
    if (formaoperacao != 1) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Consulta de preço não habilitada para este modo de operação do módulo !"));
        return;
    }
    consultaPreco = !consultaPreco;
}

bool EntradaItem::liberaDescricao()
{
    if (linha.descricao.isEmpty())
        return false;
    if (m_terminal.path().booleano(QStringLiteral("OX_block_altera_descricao_prod"))) {
        m_terminal.interacao().alerta(QStringLiteral("Terminal configurado para não permitir alteração de descrição!"));
        return false;
    }
    linha.descricaoAlterada = true;
    return true;
}

void EntradaItem::confirmaDescricao(const QString &nova)
{
    if (!linha.descricaoAlterada || nova == linha.descricaoProduto)
        return;
    if (m_terminal.permissoes().autorizado(223)) {
        linha.descricao = nova;
        return;
    }
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(QStringLiteral("Usuário não autorizado a efetuar a operação (223) !"));
    linha.descricao = linha.descricaoProduto;
}

void EntradaItem::recalcula(bool zeroViraUm)
{
    linha.qtde = tres(linha.qtde);
    if (zeroViraUm && linha.qtde == 0)
        linha.qtde = 1;
    linha.descontop = dinheiro(linha.descontop);
    linha.valor = tres(linha.valor);
    linha.descontoValor = dinheiro(linha.valor * linha.descontop / 100.0);
    linha.liquido = tres(linha.valor - linha.descontoValor);
    linha.total = tres(linha.liquido * linha.qtde);
}

bool EntradaItem::salva()
{
    if (linha.tipovenda != TipoLinha::Produto)
        return salvaTitulo();
    linha.descontop = dinheiro(linha.descontop);
    linha.valor = tres(linha.valor);
    linha.descontoValor = dinheiro(linha.valor * linha.descontop / 100.0);
    linha.liquido = tres(linha.valor - linha.valor * linha.descontop / 100.0);
    if (linha.valor > 0 && linha.minimo > linha.liquido) {
        m_terminal.interacao().bipe();
        if (!m_terminal.permissoes().autorizado(236)) {
            m_terminal.interacao().bipe();
            m_terminal.interacao().alerta(QStringLiteral("Usuário não autorizado para a operacao !"));
            return false;
        }
    }

    LinhaVenda l = linhaProduto();
    return grava(l);
}

// Repeats a line of an earlier sale: the product as it stands now, the
// quantity, price and discount as they were sold.
bool EntradaItem::repete(int codigo, double qtde, double valor, double descontop)
{
    const auto produto = m_catalogo.produtoPorCodigo(codigo);
    if (!produto)
        return false;
    novoprod();
    avisoEstoque(produto->value(QStringLiteral("minimo")).toDouble(), produto->value(QStringLiteral("qtde")).toDouble(),
                 produto->value(QStringLiteral("medio")).toDouble(), false);
    carregaProduto(*produto, false, true);
    linha.qtde = qtde;
    linha.valor = valor;
    linha.descontop = descontop;
    linha.descontoValor = dinheiro(valor * descontop / 100.0);
    linha.liquido = tres(valor - valor * descontop / 100.0);
    LinhaVenda l = linhaProduto();
    return grava(l);
}

// The product line the entry holds, as the sale stores it.
LinhaVenda EntradaItem::linhaProduto() const
{
    LinhaVenda l = linhaComum();
    l.linha = linha.novo ? 0 : linha.linhaEditada;
    l.numero = linha.similar;
    l.marca = linha.marca;
    l.un = linha.un;
    l.serie = linha.serieVisivel ? linha.serie : QString();
    l.estoque = linha.estoque;
    l.qtde = linha.qtde;
    if (linha.descricaoAlterada)
        l.descricaoAlternativa = linha.descricao;
    // A typed line total fixes the quantity; a unit net of zero (a 100%
    // discount) leaves the quantity as typed.
    if (linha.definiuSubtotal && linha.subtotalDefinido > 0) {
        l.liquido = dinheiro(linha.subtotalDefinido);
        if (linha.liquido > 0)
            l.qtde = linha.subtotalDefinido / linha.liquido;
        l.bruto = l.liquido;
    } else {
        l.liquido = dinheiro(linha.liquido * linha.qtde);
        l.bruto = dinheiro(linha.valor * linha.qtde);
    }
    l.custo = linha.custo;
    l.prateleira = linha.prateleira;
    l.box = linha.box;
    l.promocao = linha.promocao;
    if (linha.entregar) {
        const QDateTime agora = m_terminal.relogio().agora();
        l.dataEntrega = linha.dtEntrega.isValid() ? linha.dtEntrega : agora.date();
        l.horaEntrega = linha.hrEntrega.isValid() ? linha.hrEntrega : agora.time();
        l.produtoNaoEntregue = true;
    }
    l.dataUltimaCompra = linha.dtCompra;
    l.dataUltimaVenda = linha.dtVenda;
    l.codigoGrupo = linha.codGrupo;
    l.linhaProduto = linha.linha;
    l.vBCSTRet = linha.vBCSTRet;
    l.vICMSSTRet = linha.vICMSSTRet;
    l.pST = linha.pST;
    l.barra = linha.barra;
    return l;
}

// Writes a line with the sale's attendant and seller, then the totals and a
// fresh entry.
bool EntradaItem::grava(LinhaVenda &l)
{
    l.codigoAtendente = m_terminal.sessao().atendente;
    l.nomeAtendente = m_terminal.sessao().nomeAtendente;
    l.codigoVendedor = cabecalho ? cabecalho->vendedor : m_terminal.sessao().atendente;
    l.nomeVendedor = cabecalho ? cabecalho->nomeVendedor : m_terminal.sessao().nomeAtendente;
    QString erro;
    if (!m_linhas.grava(l, &erro)) {
        m_terminal.interacao().alerta(erro);
        return false;
    }
    soma();
    novoprod();
    return true;
}

// What every kind of line takes from the entry.
LinhaVenda EntradaItem::linhaComum() const
{
    LinhaVenda l;
    l.codigo = linha.codigo;
    l.ref = linha.ref;
    l.descricao = linha.descricao;
    l.informacaoComplementar = linha.complementos;
    l.valor = linha.valor;
    l.descontop = linha.descontop;
    l.liquidou = linha.liquido;
    l.preco = linha.preco;
    l.minimo = linha.minimo;
    l.desconto = linha.descontoValor;
    l.tipo = linha.tipovenda;
    return l;
}

// A receivable title is held at most once in the sale; each payable title
// entered is a line of its own.
bool EntradaItem::salvaTitulo()
{
    recalcula();
    LinhaVenda l = linhaComum();
    if (linha.tipovenda == TipoLinha::TituloReceber) {
        auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT nro FROM cr WHERE nro = ?"), {linha.codigo});
        if (!q || !q->next())
            return false;
        for (const LinhaVenda &existente : m_linhas.linhas())
            if (existente.tipo == TipoLinha::TituloReceber && existente.codigo == linha.codigo)
                l.linha = existente.linha;
        l.bruto = dinheiro(linha.totalTitulo);
    }
    l.qtde = 1;
    l.liquido = dinheiro(linha.liquido * l.qtde);
    l.codigocli = linha.clienteTitulo;
    return grava(l);
}

std::optional<Foco> EntradaItem::edita(qlonglong id)
{
    const auto l = m_linhas.linha(id);
    if (!l)
        return std::nullopt;
    if (l->tipo != TipoLinha::Produto) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Não é possível alterar este ítem !!"));
        return std::nullopt;
    }
    novoprod();
    linha.novo = false;
    linha.linhaEditada = id;
    linha.codigo = l->codigo;
    linha.similar = l->numero;
    linha.ref = l->ref;
    linha.marca = l->marca;
    linha.descricao = l->descricao;
    linha.descricaoProduto = l->descricao;
    linha.un = l->un;
    linha.complementos = l->informacaoComplementar;
    linha.estoque = l->estoque;
    linha.qtde = l->qtde;
    linha.valor = l->valor;
    linha.descontop = l->descontop;
    linha.liquido = l->liquidou;
    linha.preco = l->preco;
    linha.minimo = l->minimo;
    linha.descontoValor = l->desconto;
    linha.prateleira = l->prateleira;
    linha.box = l->box;
    linha.custo = l->custo;
    linha.dtCompra = l->dataUltimaCompra;
    linha.dtVenda = l->dataUltimaVenda;
    linha.dtEntrega = l->dataEntrega;
    linha.hrEntrega = l->horaEntrega;
    linha.entregar = l->produtoNaoEntregue;
    linha.promocao = l->promocao;
    linha.barra = l->barra;
    linha.codGrupo = l->codigoGrupo;
    linha.linha = l->linhaProduto;
    recalcula();
    return Foco::Quantidade;
}

bool EntradaItem::registraCancelamentos(const QList<LinhaVenda> &linhas)
{
    const QDateTime agora = m_terminal.relogio().agora();
    Transacao t(m_terminal.dm().banco());
    for (const LinhaVenda &l : linhas)
        if (l.codigo != 0)
            t.insere(QStringLiteral("pdv2"), {{QStringLiteral("numero"), turno ? turno->numero : 0},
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
    if (!m_terminal.interacao().alerta(QStringLiteral("Apagar o ítem selecionado ?!"), 1))
        return false;
    const auto l = m_linhas.linha(id);
    if (!l || l->codigo == 0)
        return false;
    // The cancelled item is recorded first: a line never disappears unrecorded.
    if (!registraCancelamentos({*l}) || !m_linhas.apaga(id))
        return false;
    soma();
    return true;
}

bool EntradaItem::limpa()
{
    m_terminal.interacao().bipe();
    if (!m_terminal.interacao().alerta(QStringLiteral("Todos os ítens selecionados serão excluídos ?!"), 1))
        return false;
    if (!registraCancelamentos(m_linhas.linhas()))
        return false;
    Transacao t(m_terminal.dm().local());
    t.executa(QStringLiteral("DELETE FROM venda"));
    t.executa(QStringLiteral("DELETE FROM venda1"));
    if (!t.commit()) {
        m_terminal.interacao().alerta(t.erro());
        return false;
    }
    if (cabecalho) {
        CabecalhoVenda limpo;
        limpo.atendente = cabecalho->atendente;
        limpo.nomeAtendente = cabecalho->nomeAtendente;
        limpo.vendedor = cabecalho->vendedor;
        limpo.nomeVendedor = cabecalho->nomeVendedor;
        *cabecalho = limpo;
        VendaEmCurso(m_terminal.dm().local(), m_terminal.dm().banco()).grava(*cabecalho);
    }
    novoprod();
    consultaPreco = false;
    soma();
    m_terminal.log().grava_log(QStringLiteral("REINICIADA A VENDA - LIMPEZA DOS ÍTENS DA TELA DO OX"));
    return true;
}

TotaisVenda EntradaItem::soma()
{
    m_totais = m_linhas.soma(m_terminal.relogio().hoje());
    return m_totais;
}

} // namespace orvex

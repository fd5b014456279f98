#include "busca_produtos.h"

#include "data/banco.h"

#include <QColor>

#include <algorithm>

namespace orvex {

namespace {

using F = ColunaGrade::Formato;

const QString campoCodigo = QStringLiteral("codigo");

// What the grids show, plus `minimo` for the row colours.
const QString camposProduto = QStringLiteral("codigo, ref, descricao, un, marca, venda, qtde, minimo, %1, barra, "
                                             "complemento1, complemento2")
                                  .arg(Dialeto::nome(QStringLiteral("similar")));

QString textoOuPadrao(const QVariant &valor, const QString &padrao)
{
    const QString texto = valor.toString().trimmed();
    return texto.isEmpty() ? padrao : texto;
}

// The two free fields are titled as the shop names them in `sistema`.
QList<ColunaGrade> colunasProdutos(const Banco &banco)
{
    QSqlRecord sistema;
    if (auto linhas = banco.registros(
            QStringLiteral("SELECT desc_compl1_prod, desc_compl2_prod FROM sistema ORDER BY codigo LIMIT 1"));
        linhas && !linhas->isEmpty())
        sistema = linhas->first();
    return {{campoCodigo, QStringLiteral("Código"), F::Inteiro, 60},
            {QStringLiteral("ref"), QStringLiteral("Referência"), F::Texto, 110},
            {QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 320},
            {QStringLiteral("un"), QStringLiteral("Un"), F::Texto, 35},
            {QStringLiteral("marca"), QStringLiteral("Marca"), F::Texto, 140},
            {QStringLiteral("venda"), QStringLiteral("Preço R$"), F::Qtde, 90},
            {QStringLiteral("qtde"), QStringLiteral("Estoque"), F::Qtde, 90},
            {QStringLiteral("similar"), QStringLiteral("Similar"), F::Texto, 80},
            {QStringLiteral("barra"), QStringLiteral("Código de barras"), F::Texto, 120},
            {QStringLiteral("complemento1"),
             textoOuPadrao(sistema.value(QStringLiteral("desc_compl1_prod")), QStringLiteral("Complemento 1")), F::Texto,
             120},
            {QStringLiteral("complemento2"),
             textoOuPadrao(sistema.value(QStringLiteral("desc_compl2_prod")), QStringLiteral("Complemento 2")), F::Texto,
             120}};
}

QList<ColunaGrade> colunasSimilares()
{
    return {{campoCodigo, QStringLiteral("Código"), F::Inteiro, 60},
            {QStringLiteral("ref"), QStringLiteral("Referência"), F::Texto, 110},
            {QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 300},
            {QStringLiteral("marca"), QStringLiteral("Marca"), F::Texto, 120},
            {QStringLiteral("venda"), QStringLiteral("Preço R$"), F::Qtde, 90},
            {QStringLiteral("qtde"), QStringLiteral("Estoque"), F::Qtde, 90}};
}

QList<ColunaGrade> colunasFiliais()
{
    return {{QStringLiteral("codigo_filial"), QStringLiteral("Filial"), F::Inteiro, 60},
            {QStringLiteral("qtde"), QStringLiteral("Estoque"), F::Qtde, 90}};
}

} // namespace

BuscaProdutos::BuscaProdutos(const Banco &banco, FiltroProdutos filtro, int pagina, QObject *pai)
    : ListaPaginada(colunasProdutos(banco), pagina, pai)
    , m_banco(banco)
    , m_filtro(std::move(filtro))
{
}

QString BuscaProdutos::campo() const
{
    switch (m_ordem) {
    case OrdemProdutos::Descricao:
        break;
    case OrdemProdutos::Referencia:
        return QStringLiteral("ref");
    case OrdemProdutos::Marca:
        return QStringLiteral("marca");
    case OrdemProdutos::Similar:
        return QStringLiteral("similar");
    }
    return QStringLiteral("descricao");
}

ListaPaginada::Chave BuscaProdutos::chave(const QSqlRecord &r) const
{
    return {r.value(campo()), r.value(campoCodigo).toLongLong()};
}

QList<QSqlRecord> BuscaProdutos::le(const QString &condicao, const QVariantList &valores, const QString &ordem,
                                    int limite, bool comPalavras) const
{
    QString onde = QStringLiteral("apagado IS NOT TRUE");
    QVariantList todos;
    if (!m_filtro.condicao.isEmpty()) {
        onde += QStringLiteral(" AND (%1)").arg(m_filtro.condicao);
        todos << m_filtro.valores;
    }
    if (comPalavras && m_filtrado) {
        if (m_termos.isEmpty()) // only signs were typed: no word can match
            return {};
        onde += QStringLiteral(" AND ") + m_banco.dialeto().condicaoPalavras(*m_banco.esquema().tabela(QStringLiteral("produtos")));
        todos << m_termos;
    }
    if (!condicao.isEmpty())
        onde += QStringLiteral(" AND ") + condicao;
    todos << valores;
    const QString sql = QStringLiteral("SELECT %1 FROM produtos WHERE %2 ORDER BY %3 LIMIT %4")
                            .arg(camposProduto, onde, ordem, QString::number(limite));
    return registros(sql, todos);
}

QList<QSqlRecord> BuscaProdutos::registros(const QString &sql, const QVariantList &valores) const
{
    auto linhas = m_banco.registros(sql, valores, &m_erro);
    if (!linhas)
        return {};
    m_erro.clear();
    return *linhas;
}

// A restricted read first walks the order's index for a few pages' worth of
// products in the range and tests only those: when the matches are common
// the page is among them and no match beyond it is read or sorted. When the
// walk holds fewer than `limite` matches (they are rare, or the range ends),
// the whole restricted read is made, whose engines find the matches by their
// own indexes, and the later pages of the same search skip the walk. Both
// give the first `limite` matches in the same order.
QList<QSqlRecord> BuscaProdutos::leRestrita(const QString &condicao, const QVariantList &valores, bool porCampo,
                                            bool decrescente, int limite) const
{
    const bool restrita = !m_filtro.condicao.isEmpty() || m_filtrado;
    if (restrita && m_percorre && !(m_filtrado && m_termos.isEmpty())) {
        QVariantList todos = valores; // the walk's range is written first
        QStringList testes;
        if (!m_filtro.condicao.isEmpty()) {
            testes << u'(' + m_filtro.condicao + u')';
            todos << m_filtro.valores;
        }
        if (m_filtrado) {
            testes << m_banco.dialeto().condicaoPalavras(*m_banco.esquema().tabela(QStringLiteral("produtos")));
            todos << m_termos;
        }
        const QString percorre = ordem(porCampo, decrescente, false, true);
        const QString sql =
            QStringLiteral("SELECT %1 FROM (SELECT * FROM produtos WHERE apagado IS NOT TRUE%2 ORDER BY %3 LIMIT %4) "
                           "AS produtos WHERE %5 ORDER BY %3 LIMIT %6")
                .arg(camposProduto, condicao.isEmpty() ? QString() : QStringLiteral(" AND ") + condicao, percorre,
                     QString::number(std::max(limite * 4, 64)), testes.join(QStringLiteral(" AND ")),
                     QString::number(limite));
        QList<QSqlRecord> linhas = registros(sql, todos);
        if (linhas.size() >= limite || !m_erro.isEmpty())
            return linhas;
        // A walk over the products without a value in the field (few or
        // none) says nothing of the others: only the field's range gives it up.
        if (porCampo)
            m_percorre = false;
    }
    return le(condicao, valores, ordem(porCampo, decrescente), limite);
}

// The ORDER BY of a read: by code alone (the products with no value in the
// sort field) or by the field and code. While the list is restricted (the
// caller's filter, the word search) the whole restricted read writes it as
// expressions no index serves, so that the engines find the few products that
// pass by their own indexes and sort only those; an unbounded walk on the
// order's index testing each product would read most of the catalogue when
// they are rare (PostgreSQL's planner picks that for a LIMIT, rebuilding each
// product's words as it goes). The bounded walk asks for the index's order.
QString BuscaProdutos::ordem(bool porCampo, bool decrescente, bool comPalavras, bool peloIndice) const
{
    const bool restrita = !peloIndice && (!m_filtro.condicao.isEmpty() || (comPalavras && m_filtrado));
    const QString sentido = decrescente ? QStringLiteral(" DESC") : QString();
    const QString c = Dialeto::nome(campo());
    const QString porCodigo = (restrita ? QStringLiteral("codigo + 0") : campoCodigo) + sentido;
    if (!porCampo)
        return porCodigo;
    return (restrita ? QStringLiteral("(%1 || '')").arg(c) : c) + sentido + QStringLiteral(", ") + porCodigo;
}

// The products with no value in the sort field come first, by code; then the
// others by the field and code. Each part is read with its own range, so both
// engines give the same order whatever they do with nulls.
QList<QSqlRecord> BuscaProdutos::depois(const std::optional<Chave> &apos, int limite) const
{
    const QString c = Dialeto::nome(campo());
    QList<QSqlRecord> linhas;
    if (!apos || apos->valor.isNull()) {
        linhas = apos ? leRestrita(c + QStringLiteral(" IS NULL AND codigo > ?"), {apos->codigo}, false, false, limite)
                      : leRestrita(c + QStringLiteral(" IS NULL"), {}, false, false, limite);
        if (linhas.size() < limite && m_erro.isEmpty())
            linhas << leRestrita(c + QStringLiteral(" IS NOT NULL"), {}, true, false, limite - int(linhas.size()));
        return linhas;
    }
    return leRestrita(QStringLiteral("%1 >= ? AND (%1 > ? OR codigo > ?)").arg(c),
                      {apos->valor, apos->valor, apos->codigo}, true, false, limite);
}

QList<QSqlRecord> BuscaProdutos::antes(const Chave &ate, int limite) const
{
    const QString c = Dialeto::nome(campo());
    QList<QSqlRecord> linhas;
    if (ate.valor.isNull()) {
        linhas = leRestrita(c + QStringLiteral(" IS NULL AND codigo < ?"), {ate.codigo}, false, true, limite);
    } else {
        linhas = leRestrita(QStringLiteral("%1 <= ? AND (%1 < ? OR codigo < ?)").arg(c),
                            {ate.valor, ate.valor, ate.codigo}, true, true, limite);
        if (linhas.size() < limite && m_erro.isEmpty())
            linhas << leRestrita(c + QStringLiteral(" IS NULL"), {}, false, true, limite - int(linhas.size()));
    }
    std::reverse(linhas.begin(), linhas.end());
    return linhas;
}

void BuscaProdutos::semPalavras()
{
    m_percorre = true;
    m_filtrado = false;
    m_termos.clear();
}

bool BuscaProdutos::abre(QString *erro)
{
    m_ordem = OrdemProdutos::Descricao;
    semPalavras();
    janela(std::nullopt);
    if (erro)
        *erro = m_erro;
    return m_erro.isEmpty();
}

int BuscaProdutos::procura(const QString &texto, int codigoAtual)
{
    if (texto.trimmed().isEmpty()) { // spaces alone search for nothing
        if (m_filtrado) {
            semPalavras();
            defineLinhas({});
        }
        const int linha = localiza(codigoAtual);
        if (linha >= 0)
            return linha;
        return janela(std::nullopt) >= 0 ? 0 : -1;
    }

    // The first product in the current order whose field begins with the text
    // is the first one at or after the text: one step on the index. Case and
    // accents are ignored in the comparison, so an engine whose collation
    // ignores them ("CAFE" before "Café") positions on it too.
    const QString c = Dialeto::nome(campo());
    const QList<QSqlRecord> primeiro =
        le(c + QStringLiteral(" >= ?"), {texto}, ordem(true, false, false), 1, false);
    if (!primeiro.isEmpty()
        && chaveDeBusca(primeiro.first().value(campo()).toString()).startsWith(chaveDeBusca(texto))) {
        semPalavras();
        return janela(chave(primeiro.first()));
    }
    if (!m_erro.isEmpty())
        return -1;

    m_filtrado = true;
    m_percorre = true;
    m_termos = m_banco.dialeto().termosPalavras(texto);
    return janela(std::nullopt) >= 0 ? 0 : -1;
}

int BuscaProdutos::ordena(OrdemProdutos nova, const QString &texto, int codigoAtual)
{
    m_ordem = nova;
    m_percorre = true;
    defineLinhas({}); // the rows held belong to the old order
    return procura(texto, codigoAtual);
}

int BuscaProdutos::localiza(int codigoProduto)
{
    if (codigoProduto < 0)
        return -1;
    const int linha = linhaDoCodigo(codigoProduto);
    if (linha >= 0)
        return linha;
    const QList<QSqlRecord> produto = le(QStringLiteral("codigo = ?"), {codigoProduto}, campoCodigo, 1);
    if (produto.isEmpty())
        return -1;
    return janela(chave(produto.first()));
}

int BuscaProdutos::codigo(int linha) const
{
    return linha >= 0 && linha < rowCount() ? registro(linha).value(campoCodigo).toInt() : -1;
}

QString BuscaProdutos::textoDoProduto(int codigoProduto) const
{
    auto linhas = m_banco.registros(QStringLiteral("SELECT produto FROM produtos WHERE codigo = ?"), {codigoProduto});
    return linhas && !linhas->isEmpty() ? linhas->first().value(0).toString() : QString();
}

QVariant BuscaProdutos::data(const QModelIndex &indice, int papel) const
{
    if (papel != Qt::ForegroundRole || !indice.isValid() || indice.row() >= rowCount())
        return ModeloRegistros::data(indice, papel);
    const QSqlRecord &r = registro(indice.row());
    const double minimo = r.value(QStringLiteral("minimo")).toDouble();
    const double estoque = r.value(QStringLiteral("qtde")).toDouble();
    if (minimo <= 0 || estoque > minimo)
        return {};
    return estoque <= 0 ? QColor(Qt::gray) : QColor(128, 0, 0);
}

ProdutosSimilares::ProdutosSimilares(const Banco &banco, QObject *pai)
    : ModeloRegistros(colunasSimilares(), pai)
    , m_banco(banco)
{
}

bool ProdutosSimilares::mostra(int codigoProduto, QString *erro)
{
    // An empty key links nothing: it is not a group of interchangeable products.
    const QString similar = Dialeto::nome(QStringLiteral("similar"));
    auto linhas = m_banco.registros(
        QStringLiteral("SELECT %1 FROM produtos WHERE %2 = (SELECT %2 FROM produtos WHERE codigo = ?) "
                       "AND TRIM(%2) <> '' AND apagado IS NOT TRUE ORDER BY descricao, codigo LIMIT 500")
            .arg(camposProduto, similar),
        {codigoProduto}, erro);
    defineLinhas(linhas.value_or(QList<QSqlRecord>()));
    return linhas.has_value();
}

EstoqueFiliais::EstoqueFiliais(const Banco &banco, QObject *pai)
    : ModeloRegistros(colunasFiliais(), pai)
    , m_banco(banco)
{
}

bool EstoqueFiliais::mostra(int codigoProduto, QString *erro)
{
    auto linhas = m_banco.registros(
        QStringLiteral("SELECT codigo_filial, qtde FROM prod2 WHERE codigo = ? ORDER BY codigo_filial"), {codigoProduto},
        erro);
    defineLinhas(linhas.value_or(QList<QSqlRecord>()));
    return linhas.has_value();
}

} // namespace orvex

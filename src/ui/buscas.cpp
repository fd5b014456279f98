/*
 * Provides the table models behind the search grids: employees, services, payment forms,
 * installment plans, customers and a customer's contacts, each with its columns and the query that
 * fills it. Most models read their rows once through registros and sort them in memory with
 * ordenados, so the order does not depend on the database engine. ListaPorPalavras adds narrowing
 * by typed words and re-sorting. The customer list pages through its table instead: condicaoFiltro
 * turns a FiltroClientes into bound conditions, and BuscaClientes builds each page's statement
 * from the filter, the typed words and a (key, code) cursor.
 */
#include "buscas.h"

#include "data/banco.h"
#include "data/catalogo.h"

#include <QSqlField>

#include <algorithm>

namespace orvex {

namespace {

const QString codigo = QStringLiteral("codigo");
const QString nome = QStringLiteral("nome");
const QString descricao = QStringLiteral("descricao");
const QString grupo = QStringLiteral("grupo");
const QString subgrupo = QStringLiteral("subgrupo");
const QString cliente = QStringLiteral("cliente");
const QString cnpj = QStringLiteral("cnpj");
// The sort-key columns of the schema's "order" indexes.
const QString ordemNome = QStringLiteral("ordem_nome");
const QString ordemCnpj = QStringLiteral("ordem_cnpj");

// By the fields as search keys, then by code: the same order on both engines,
// whatever their collations.
QList<QSqlRecord> ordenados(QList<QSqlRecord> linhas, const QStringList &campos)
{
    // Each row's keys are computed once, before sorting, rather than on every comparison.
    struct Item {
        QStringList chaves;
        qlonglong codigo;
        QSqlRecord registro;
    };
    QList<Item> itens;
    itens.reserve(linhas.size());
    for (QSqlRecord &r : linhas) {
        QStringList chaves;
        for (const QString &campo : campos)
            chaves << chaveDeBusca(r.value(campo).toString());
        // The record is moved into its item, which is why the list is taken by value.
        itens.append({chaves, r.value(codigo).toLongLong(), std::move(r)});
    }
    // QStringList compares key by key, so with fields {grupo, subgrupo} the group decides first.
    // Rows with equal keys go by code, so two "Corte" services with codes 7 and 3 come out 3, then
    // 7. With no fields all keys are equal and rows go by code alone.
    std::sort(itens.begin(), itens.end(), [](const Item &a, const Item &b) {
        return a.chaves != b.chaves ? a.chaves < b.chaves : a.codigo < b.codigo;
    });
    QList<QSqlRecord> resultado;
    resultado.reserve(itens.size());
    for (Item &i : itens)
        resultado << std::move(i.registro);
    return resultado;
}

QList<ColunaGrade> colunasFuncionarios()
{
    return {{codigo, QStringLiteral("Código"), ColunaGrade::Formato::Inteiro, 70},
            {nome, QStringLiteral("Nome do Funcionário"), ColunaGrade::Formato::Texto, 320}};
}

QList<ColunaGrade> colunasServicos()
{
    return {{codigo, QStringLiteral("Código"), ColunaGrade::Formato::Inteiro, 70},
            {descricao, QStringLiteral("Descrição do Serviço"), ColunaGrade::Formato::Texto, 300},
            {QStringLiteral("valor"), QStringLiteral("Valor R$"), ColunaGrade::Formato::Valor, 90},
            {grupo, QStringLiteral("Grupo"), ColunaGrade::Formato::Texto, 180},
            {subgrupo, QStringLiteral("Subgrupo"), ColunaGrade::Formato::Texto, 180}};
}

QList<ColunaGrade> colunasFormas()
{
    return {{QStringLiteral("atalho"), QStringLiteral("Atalho"), ColunaGrade::Formato::Texto, 60},
            {descricao, QStringLiteral("Descrição"), ColunaGrade::Formato::Texto, 200},
            {QStringLiteral("descevento"), QStringLiteral("Ação para a forma de pagamento"), ColunaGrade::Formato::Texto,
             240}};
}

QList<ColunaGrade> colunasParcelamentos()
{
    return {{codigo, QStringLiteral("Código"), ColunaGrade::Formato::Inteiro, 70},
            {descricao, QStringLiteral("Descrição"), ColunaGrade::Formato::Texto, 260},
            {QStringLiteral("parcelas"), QStringLiteral("Qtde"), ColunaGrade::Formato::Inteiro, 60},
            {QStringLiteral("periodo"), QStringLiteral("Período"), ColunaGrade::Formato::Inteiro, 70},
            {QStringLiteral("partida"), QStringLiteral("Primeira"), ColunaGrade::Formato::Inteiro, 70}};
}

QList<ColunaGrade> colunasClientes()
{
    return {{codigo, QStringLiteral("Código"), ColunaGrade::Formato::Inteiro, 70},
            {nome, QStringLiteral("Nome do Cliente"), ColunaGrade::Formato::Texto, 300},
            {QStringLiteral("fantasia"), QStringLiteral("Nome Fantasia"), ColunaGrade::Formato::Texto, 220},
            {QStringLiteral("fone"), QStringLiteral("Telefone(s)"), ColunaGrade::Formato::Texto, 160},
            {cnpj, QStringLiteral("CPF / CNPJ"), ColunaGrade::Formato::Texto, 140}};
}

// The grid's columns, the detail fields under it and the alert flag.
QString camposClientes()
{
    QStringList campos;
    for (const char *campo : {"codigo", "nome", "fantasia", "fone", "cnpj", "endereco", "numero", "complemento",
                              "bairro", "cidade", "uf", "cep", "email", "contato", "referencia", "ie", "pagina",
                              "alerta"})
        campos << Dialeto::nome(QString::fromLatin1(campo));
    return campos.join(u", ");
}

QList<ColunaGrade> colunasContatos()
{
    return {{nome, QStringLiteral("Nome do contato"), ColunaGrade::Formato::Texto, 220},
            {QStringLiteral("telefone"), QStringLiteral("Telefone"), ColunaGrade::Formato::Texto, 120},
            {QStringLiteral("email"), QStringLiteral("Email"), ColunaGrade::Formato::Texto, 200},
            {descricao, QStringLiteral("Descrição"), ColunaGrade::Formato::Texto, 200}};
}

} // namespace

BuscaFuncionarios::BuscaFuncionarios(const Banco &banco, QObject *pai)
    : ModeloRegistros(colunasFuncionarios(), pai)
    , m_banco(banco)
{
}

bool BuscaFuncionarios::abre(QString *erro)
{
    QStringList campos;
    // The column list comes from the schema, minus any column named senha or id.
    if (const Tabela *funcion = m_banco.esquema().tabela(QStringLiteral("funcion")))
        for (const Coluna &c : funcion->colunas)
            if (c.nome != u"senha" && c.nome != u"id")
                campos << Dialeto::nome(c.nome);
    auto linhas = m_banco.registros(QStringLiteral("SELECT %1 FROM funcion").arg(campos.join(u", ")), {}, erro);
    // On a failed read the grid is emptied and false is returned; otherwise rows come sorted by
    // name, then code.
    defineLinhas(linhas ? ordenados(std::move(*linhas), {nome}) : QList<QSqlRecord>());
    return linhas.has_value();
}

int BuscaFuncionarios::posicao(const QString &texto) const
{
    return linhaQueComeca(nome, texto);
}

ListaPorPalavras::ListaPorPalavras(QList<ColunaGrade> colunas, const Banco &banco, QString tabela,
                                   QString campoBusca, QList<QStringList> ordens, int inicial, QObject *pai)
    : ModeloRegistros(std::move(colunas), pai)
    , m_banco(banco)
    , m_tabela(std::move(tabela))
    , m_campoBusca(std::move(campoBusca))
    , m_ordens(std::move(ordens))
    , m_ordem(inicial)
{
}

bool ListaPorPalavras::carrega(const QString &palavras, QString *erro)
{
    // The flag records whether the rows held are narrowed, so procura knows when an empty text
    // must reload the full table.
    m_filtrado = !palavras.isEmpty();
    QString sql = QStringLiteral("SELECT * FROM ") + m_tabela;
    QVariantList valores;
    if (m_filtrado) {
        // The typed words are bound, never written into the statement.
        const QString termos = m_banco.dialeto().termosPalavras(palavras);
        if (termos.isEmpty()) { // only spaces and signs: no word can match
            defineLinhas({});
            return true;
        }
        // The dialect builds the condition for this table, and the terms are bound as a single
        // value.
        sql += QStringLiteral(" WHERE ") + m_banco.dialeto().condicaoPalavras(*m_banco.esquema().tabela(m_tabela));
        valores << termos;
    }
    auto lidas = m_banco.registros(sql, valores, erro);
    // m_ordem must be a valid index into m_ordens.
    defineLinhas(lidas ? ordenados(std::move(*lidas), m_ordens.at(m_ordem)) : QList<QSqlRecord>());
    return lidas.has_value();
}

void ListaPorPalavras::ordenaPor(int posicao)
{
    m_ordem = posicao;
    // Re-sorts the rows already held without reading the table again; posicao must index m_ordens.
    defineLinhas(ordenados(linhas(), m_ordens.at(m_ordem)));
}

int ListaPorPalavras::procura(const QString &texto)
{
    // Clearing the text reloads the whole table only if it was narrowed, and selects no row.
    if (texto.isEmpty()) {
        if (m_filtrado)
            carrega({});
        return -1;
    }
    // A held row whose search field begins with the text wins. Only when none does is the table
    // read again, narrowed by the text's words, and then the first row is chosen when there is
    // one.
    const int linha = linhaQueComeca(m_campoBusca, texto);
    if (linha >= 0)
        return linha;
    carrega(texto);
    return rowCount() > 0 ? 0 : -1;
}

BuscaFormas::BuscaFormas(const Banco &banco, QObject *pai)
    : ModeloRegistros(colunasFormas(), pai)
    , m_banco(banco)
{
}

bool BuscaFormas::abre(const FiltroFormas &filtro, QString *erro)
{
    // Only forms that have a description are listed.
    QString sql = QStringLiteral("SELECT codigo, descricao, evento, atalho FROM formas WHERE descricao IS NOT NULL");
    // The events are copied and sorted, so the placeholders and their values come in ascending
    // order whatever order filtro.eventos yields. {3, 1} gives "evento IN (?, ?)" bound to 1 and
    // 3; with no events every form qualifies.
    QList<int> eventos(filtro.eventos.begin(), filtro.eventos.end());
    std::sort(eventos.begin(), eventos.end());
    QVariantList valores;
    if (!eventos.isEmpty()) {
        QStringList marcas;
        for (int e : eventos) {
            marcas << QStringLiteral("?");
            valores << e;
        }
        sql += QStringLiteral(" AND evento IN (%1)").arg(marcas.join(u", "));
    }
    auto lidas = m_banco.registros(sql, valores, erro);
    if (lidas) {
        for (QSqlRecord &r : *lidas) {
            // Each record gains a descevento field holding descevento() of its event, the value
            // read by the "Ação para a forma de pagamento" column.
            QSqlField acao(QStringLiteral("descevento"), QMetaType(QMetaType::QString));
            acao.setValue(descevento(r.value(QStringLiteral("evento"))));
            r.append(acao);
        }
    }
    defineLinhas(lidas ? ordenados(std::move(*lidas), {descricao}) : QList<QSqlRecord>());
    return lidas.has_value();
}

int BuscaFormas::linhaDoAtalho(QChar atalho) const
{
    const QString tecla(atalho);
    // Trims each atalho and ignores case, so 'd' matches " D ". The first match in display order
    // wins, and -1 means none.
    for (int i = 0; i < rowCount(); ++i)
        if (registro(i).value(QStringLiteral("atalho")).toString().trimmed().compare(tecla, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

BuscaParcelamentos::BuscaParcelamentos(const Banco &banco, QObject *pai)
    : ModeloRegistros(colunasParcelamentos(), pai)
    , m_banco(banco)
{
}

bool BuscaParcelamentos::abre(QString *erro)
{
    auto lidas = m_banco.registros(QStringLiteral("SELECT * FROM desdobra"), {}, erro);
    // With no sort fields, the installment plans come out by code.
    defineLinhas(lidas ? ordenados(std::move(*lidas), {}) : QList<QSqlRecord>());
    return lidas.has_value();
}

// The orders are indexed by Ordem: code alone, then description, then group followed by subgroup;
// procura matches against the description.
BuscaServicos::BuscaServicos(const Banco &banco, QObject *pai)
    : ListaPorPalavras(colunasServicos(), banco, QStringLiteral("servicos"), descricao,
                       {{}, {descricao}, {grupo, subgrupo}}, int(Ordem::Descricao), pai)
{
}

bool BuscaServicos::abre(QString *erro)
{
    // Resets to the description order before reading the whole table unfiltered.
    ordena(Ordem::Descricao);
    return carrega({}, erro);
}

bool FiltroClientes::vazio() const
{
    // A field holding only spaces counts as empty, and expressao counts as empty when it yields no
    // search words.
    for (const QString *texto : {&nome, &fantasia, &contato, &bairro, &cidade, &uf, &email, &fone})
        if (!texto->trimmed().isEmpty())
            return false;
    return palavrasDaBusca(expressao).isEmpty() && cliente == Marca::Todos && fornecedor == Marca::Todos;
}

QString condicaoFiltro(const FiltroClientes &filtro, const Banco &banco, QVariantList *valores)
{
    // An empty filter gives no condition at all, so no WHERE is added for it.
    if (filtro.vazio())
        return {};
    const Dialeto &dialeto = banco.dialeto();
    // Once anything is filtered, only codes above zero are listed.
    QStringList partes{QStringLiteral("codigo > 0")};
    // Each part and its bound value are appended together, so the placeholders and the values stay
    // in step. nome, fantasia, bairro, cidade and uf match from the start ("Silva" binds
    // "Silva%"), while contato, email and fone match anywhere ("%Silva%").
    const auto semelhante = [&](const char *coluna, const QString &texto, bool contem) {
        if (texto.trimmed().isEmpty())
            return;
        partes << dialeto.condicaoSemelhante(QString::fromLatin1(coluna));
        *valores << (contem ? QStringLiteral("%") : QString()) + curingasLiterais(texto) + u'%';
    };
    semelhante("nome", filtro.nome, false);
    semelhante("fantasia", filtro.fantasia, false);
    semelhante("bairro", filtro.bairro, false);
    semelhante("cidade", filtro.cidade, false);
    semelhante("uf", filtro.uf, false);
    semelhante("contato", filtro.contato, true);
    semelhante("email", filtro.email, true);
    semelhante("fone", filtro.fone, true);
    // A flag never set counts as false.
    const auto marca = [&](const char *coluna, FiltroClientes::Marca m) {
        if (m == FiltroClientes::Marca::Todos)
            return;
        const QString campo = Dialeto::nome(QString::fromLatin1(coluna));
        partes << campo + (m == FiltroClientes::Marca::Sim ? QStringLiteral(" IS TRUE") : QStringLiteral(" IS NOT TRUE"));
    };
    marca("cliente", filtro.cliente);
    marca("fornecedor", filtro.fornecedor);
    // The words come last, their terms bound as one value after the text patterns.
    const QString termos = dialeto.termosPalavras(filtro.expressao);
    if (!termos.isEmpty()) {
        partes << dialeto.condicaoPalavras(*banco.esquema().tabela(cliente));
        *valores << termos;
    }
    return partes.join(QStringLiteral(" AND "));
}

BuscaClientes::BuscaClientes(const Banco &banco, int pagina, QObject *pai)
    : ListaPaginada(colunasClientes(), pagina, pai)
    , m_banco(banco)
{
}

QString BuscaClientes::chaveSql() const
{
    // The code order has no key column and sorts by codigo alone.
    switch (m_ordem) {
    case Ordem::Codigo:
        break;
    case Ordem::Nome:
        return ordemNome;
    case Ordem::CpfCnpj:
        return ordemCnpj;
    }
    return {};
}

ListaPaginada::Chave BuscaClientes::chave(const QSqlRecord &r) const
{
    // A row's cursor key is its sort-key value (null in code order) plus its code as the
    // tie-breaker.
    return {m_ordem == Ordem::Codigo ? QVariant() : r.value(chaveSql()), r.value(codigo).toLongLong()};
}

// The rows that pass the filter (and the words while narrowed) and the
// condition, by the order's key and code, the key read with them.
QList<QSqlRecord> BuscaClientes::le(const QString &condicao, const QVariantList &valores, bool decrescente,
                                    int limite, bool comPalavras) const
{
    // Values are collected in the same order as the parts (filter values, then the words' terms,
    // then the caller's values) to match the placeholders of the final WHERE.
    QVariantList todos;
    QStringList partes;
    if (const QString filtro = condicaoFiltro(m_filtro, m_banco, &todos); !filtro.isEmpty())
        partes << u'(' + filtro + u')';
    // When comPalavras is false, the words are not applied, so procura can search names over the
    // whole filtered table while the list is narrowed.
    if (comPalavras && m_filtrado) {
        if (m_termos.isEmpty()) // only signs were typed: no word can match
            return {};
        partes << m_banco.dialeto().condicaoPalavras(*m_banco.esquema().tabela(cliente));
        todos << m_termos;
    }
    if (!condicao.isEmpty())
        partes << condicao;
    todos << valores;
    // The key column is added to the select list so chave can read it back from each row.
    const QString k = chaveSql();
    const QString sentido = decrescente ? QStringLiteral(" DESC") : QString();
    QString sql = QStringLiteral("SELECT ") + camposClientes();
    if (!k.isEmpty())
        sql += QStringLiteral(", ") + k;
    sql += QStringLiteral(" FROM cliente");
    if (!partes.isEmpty())
        sql += QStringLiteral(" WHERE ") + partes.join(QStringLiteral(" AND "));
    // The key and the code both take the direction, so a descending read mirrors an ascending one;
    // in name order with limit 50 the clause is "ORDER BY ordem_nome DESC, codigo DESC LIMIT 50".
    sql += QStringLiteral(" ORDER BY ") + (k.isEmpty() ? QString() : k + sentido + QStringLiteral(", ")) + codigo
         + sentido + QStringLiteral(" LIMIT ") + QString::number(limite);
    // On failure the message stays in m_erro and an empty list comes back; success clears m_erro,
    // so callers test it to tell an error from no rows.
    auto linhas = m_banco.registros(sql, todos, &m_erro);
    if (!linhas)
        return {};
    m_erro.clear();
    return *linhas;
}

QList<QSqlRecord> BuscaClientes::depois(const std::optional<Chave> &apos, int limite) const
{
    const QString k = chaveSql();
    // With no cursor, the first page of the order is read.
    if (!apos)
        return le({}, {}, false, limite);
    if (k.isEmpty())
        return le(QStringLiteral("codigo > ?"), {apos->codigo}, false, limite);
    // Takes rows strictly after the cursor in (key, code) order: the same key with a higher code,
    // or a higher key. After ("SILVA", 12), a "SILVA" with code 13 qualifies, one with code 5 does
    // not, and any later key does.
    return le(QStringLiteral("%1 >= ? AND (%1 > ? OR codigo > ?)").arg(k), {apos->valor, apos->valor, apos->codigo},
              false, limite);
}

QList<QSqlRecord> BuscaClientes::antes(const Chave &ate, int limite) const
{
    const QString k = chaveSql();
    // Mirrors depois, reading descending so the limit keeps the rows nearest the cursor.
    QList<QSqlRecord> linhas =
        k.isEmpty() ? le(QStringLiteral("codigo < ?"), {ate.codigo}, true, limite)
                    : le(QStringLiteral("%1 <= ? AND (%1 < ? OR codigo < ?)").arg(k),
                         {ate.valor, ate.valor, ate.codigo}, true, limite);
    // The page is reversed so it comes back in ascending order, like depois.
    std::reverse(linhas.begin(), linhas.end());
    return linhas;
}

bool BuscaClientes::abre(const FiltroClientes &filtro, QString *erro)
{
    // A new filter drops any word narrowing and reads from the first row; the read's outcome is
    // left in m_erro, which is copied out.
    m_filtro = filtro;
    m_filtrado = false;
    m_termos.clear();
    janela(std::nullopt);
    if (erro)
        *erro = m_erro;
    return m_erro.isEmpty();
}

int BuscaClientes::localiza(qlonglong codigoCliente)
{
    // A negative code locates nothing.
    if (codigoCliente < 0)
        return -1;
    if (const int linha = linhaDoCodigo(codigoCliente); linha >= 0)
        return linha;
    // The lookup applies the filter and the words, so a customer outside them is not found; when
    // found, rows are read around its key.
    const QList<QSqlRecord> linhas = le(QStringLiteral("codigo = ?"), {codigoCliente}, false, 1);
    return linhas.isEmpty() ? -1 : janela(chave(linhas.first()));
}

// The rows around a customer, or from the first when it is not in the list.
int BuscaClientes::mostra(qlonglong codigoCliente)
{
    const int linha = localiza(codigoCliente);
    // Falls back to the first rows only when the customer was not found, not after a database
    // error.
    if (linha < 0 && m_erro.isEmpty())
        janela(std::nullopt);
    return linha;
}

int BuscaClientes::procura(const QString &texto, qlonglong codigoAtual)
{
    if (texto.isEmpty()) {
        // Clearing the text drops the word narrowing and the rows held, then returns to the
        // current customer.
        if (m_filtrado) {
            m_filtrado = false;
            m_termos.clear();
            defineLinhas({});
        }
        return mostra(codigoAtual);
    }
    // The first customer in the order shown whose name begins with the text,
    // case and accents ignored: the names' keys from the text's key up to
    // the key followed by the last code point.
    const QString prefixo = Dialeto::chaveOrdem(texto);
    // The filter stays but the words are ignored; limit 1 takes the first match in the current
    // order.
    const QList<QSqlRecord> primeiro =
        le(QStringLiteral("%1 >= ? AND %1 < ?").arg(ordemNome), {prefixo, prefixo + QString::fromUcs4(U"\U0010FFFF", 1)},
           false, 1, false);
    if (!primeiro.isEmpty()) {
        m_filtrado = false;
        m_termos.clear();
        return janela(chave(primeiro.first()));
    }
    // A failed read stops here, before the text is taken as words.
    if (!m_erro.isEmpty())
        return -1;
    // No name begins with the text, so the list is narrowed by its words and read from the start;
    // 0 selects the first row when janela reports a row index, and -1 is returned otherwise.
    m_filtrado = true;
    m_termos = m_banco.dialeto().termosPalavras(texto);
    return janela(std::nullopt) >= 0 ? 0 : -1;
}

void BuscaClientes::ordena(Ordem ordem, qlonglong codigoAtual)
{
    m_ordem = ordem;
    defineLinhas({}); // the rows held belong to the old order
    mostra(codigoAtual);
}

std::optional<QSqlRecord> leCliente(const Banco &banco, int codigo, QString *erro)
{
    auto linhas = banco.registros(QStringLiteral("SELECT * FROM cliente WHERE codigo = ?"), {codigo}, erro);
    // The result is empty both when the read fails and when no customer has the code.
    if (!linhas || linhas->isEmpty())
        return std::nullopt;
    return linhas->first();
}

ContatosCliente::ContatosCliente(QList<QSqlRecord> contatos, QObject *pai)
    : ModeloRegistros(colunasContatos(), pai)
{
    defineLinhas(std::move(contatos));
}

std::optional<QList<QSqlRecord>> ContatosCliente::le(const Banco &banco, int codigo, QString *erro)
{
    const QString sql = QStringLiteral("SELECT codigo, nome, telefone, email, descricao FROM cliente1 WHERE codigo = ?");
    // A failed read gives no list at all, as opposed to an empty one; contact rows come back
    // sorted by name.
    auto linhas = banco.registros(sql, {codigo}, erro);
    if (!linhas)
        return std::nullopt;
    return ordenados(std::move(*linhas), {nome});
}

} // namespace orvex

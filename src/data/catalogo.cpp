/*
 * Answers the sale's lookups against the shop database: products with the offer price that holds
 * now, offers alone, customers, payment methods and staff names, plus small calculations used as
 * computed catalogue columns. Every product finder goes through produtoOnde, which reads the
 * product and its offer rows in one prepared statement and judges them with PeriodoOferta::vale at
 * the time m_relogio gives. ofertaVigente applies the same rule over a plain query. Customer
 * finders share clienteOnde, and acha_cliente chains them from the narrowest key to the loosest.
 * Wherever several rows match, the lowest codigo wins.
 */
#include "catalogo.h"

#include "banco.h"
#include "funcoes.h"
#include "relogio.h"

namespace orvex {

// Markup over cost in percent: cost 80 and price 100 give (100 - 80) / 80 * 100 = 25. A zero or
// negative cost or price gives 0 instead of a division by zero.
double margem(double custo, double venda)
{
    return custo > 0 && venda > 0 ? (venda - custo) / custo * 100.0 : 0.0;
}

// Price 100 with a 10 percent discount gives 100 - 10 = 90.
double vlminimo(double venda, double desconto)
{
    return venda - venda * desconto / 100.0;
}

QString descevento(const QVariant &evento)
{
    // The array is indexed by the event code, so its order must follow EventoPagamento 0 to 9.
    // Null, non-numeric and out-of-range codes, such as 99 for exchange credit, give an empty name
    // instead of reading past the array.
    static const char *const nomes[] = {"Lcto.Caixa", "Ct.Receber", "TEF PAYGO", "Cartao POS - c/encargo",
                                        "TEF ou POS digitável", "VALE", "Nenhuma ação", "Convênio",
                                        "TEF PAYER", "PIX INTEGRADO"};
    bool ok = false;
    const int e = evento.toInt(&ok);
    if (evento.isNull() || !ok || e < 0 || e > 9)
        return {};
    return QString::fromUtf8(nomes[e]);
}

QString descevento_pagamento(const QVariant &evento)
{
    bool ok = false;
    const int e = evento.toInt(&ok);
    if (evento.isNull() || !ok)
        return {};
    // Codes 2, 3 and 4 share the label TEF. Codes 6, 8 and 9, and any other code, fall to the
    // default and give empty text.
    switch (e) {
    case 0:
        return QStringLiteral("Lcto.Caixa");
    case 1:
        return QStringLiteral("Ct.Receber");
    case 2:
    case 3:
    case 4:
        return QStringLiteral("TEF");
    case 5:
        return QStringLiteral("VALE/CONTRAVALE");
    case 7:
        return QStringLiteral("CONVENIO");
    default:
        return {};
    }
}

QString endereco_completo(const QSqlRecord &sistema)
{
    const QString nro = sistema.value(QStringLiteral("nro")).toString();
    const QString complemento = sistema.value(QStringLiteral("complemento")).toString();
    QString endereco = sistema.value(QStringLiteral("endereco")).toString();
    // The comma goes in only when a number or complement follows, so a bare street stays as
    // stored. Street Rua A with number 10 gives Rua A, 10.
    if (!nro.isEmpty() || !complemento.isEmpty())
        endereco += QStringLiteral(", ");
    endereco += nro;
    if (!complemento.isEmpty())
        endereco += u' ' + complemento;
    return endereco;
}

bool PeriodoOferta::vale(const QDateTime &agora) const
{
    if (!dti.isValid() || !dtf.isValid())
        return false;
    const QDate hoje = agora.date();
    const QTime hora = agora.time();
    // Times count only on the first and last days, and both bounds are inclusive. With a start on
    // the 1st at 08:00 and an end on the 3rd at 18:00, any hour of the 2nd holds, the 1st holds
    // from 08:00 and the 3rd up to 18:00:00. Any day outside that span falls through to false.
    if (hoje > dti && hoje < dtf)
        return true;
    if (hoje > dti && hoje == dtf)
        return hora <= hf;
    if (hoje == dti && hoje < dtf)
        return hora >= hi;
    if (hoje == dti && hoje == dtf)
        return hora >= hi && hora <= hf;
    return false;
}

// Only references to the database and the clock are kept, so both must outlive the catalogue. The
// statement cache is bound to the same database.
Catalogo::Catalogo(const Banco &banco, const Relogio &relogio)
    : m_banco(banco)
    , m_relogio(relogio)
    , m_preparados(std::make_shared<ComandosPreparados>(banco))
{
}

namespace {

// The offer that holds now among a product's offer rows, from the row the
// query stands on: its start, start time, end, end time and price from
// column `primeira` on, rows ordered by start.
std::optional<double> oferta_que_vale(QSqlQuery &q, int primeira, const QDateTime &agora)
{
    // The caller leaves the query on the first row, so that row is judged before advancing and the
    // first period that holds wins. A row with null dates, as the LEFT JOIN gives for a product
    // without offers, never holds.
    do {
        const PeriodoOferta periodo{q.value(primeira).toDate(), q.value(primeira + 1).toTime(),
                                    q.value(primeira + 2).toDate(), q.value(primeira + 3).toTime()};
        if (periodo.vale(agora))
            return q.value(primeira + 4).toDouble();
    } while (q.next());
    return std::nullopt;
}

} // namespace

// One trip to the database for a scan: the product with its offer rows, by a
// statement prepared once. The statement is finished before returning, so
// SQLite holds no read snapshot between scans.
std::optional<Produto> Catalogo::produtoOnde(const QString &condicao, const QVariant &valor) const
{
    // The inner query picks one product, the lowest codigo among matching rows that are not
    // deleted, before the join. That way LIMIT counts products rather than offer rows. The LEFT
    // JOIN still yields one row, with NULL offer columns, for a product without offers.
    const QString sql =
        QStringLiteral("SELECT p.*, o.dti, o.hi, o.dtf, o.hf, o.venda FROM (SELECT * FROM produtos WHERE %1 AND "
                       "apagado IS NOT TRUE ORDER BY codigo LIMIT 1) p LEFT JOIN ofertas o ON o.codigo = p.codigo "
                       "ORDER BY o.dti, o.hi")
            .arg(condicao);
    QSqlQuery *q = m_preparados->executa(sql, {valor}, nullptr);
    if (!q)
        return std::nullopt;
    std::optional<Produto> produto;
    if (q->next()) {
        // The product's own columns come first; the offer's five close the row.
        QSqlRecord r = q->record();
        // With 27 columns in r, primeira is 22 and columns 26 down to 22 are removed, working from
        // the end so the remaining indexes stay put. The product is then read from its own columns
        // only, keeping offer names such as venda out of the lookup.
        const int primeira = r.count() - 5;
        for (int i = r.count() - 1; i >= primeira; --i)
            r.remove(i);
        produto = linha_de_registro<Produto>(r);
        produto->oferta = oferta_que_vale(*q, primeira, m_relogio.agora());
    }
    q->finish();
    return produto;
}

std::optional<Produto> Catalogo::produtoPorCodigo(int codigo) const
{
    return produtoOnde(QStringLiteral("codigo = ?"), codigo);
}

std::optional<Produto> Catalogo::produtoPorBarra(const QString &barra) const
{
    return produtoOnde(QStringLiteral("barra = ?"), barra);
}

std::optional<Produto> Catalogo::produtoPorBalanca(int codigoBalanca) const
{
    return produtoOnde(QStringLiteral("codigo_balanca = ?"), codigoBalanca);
}

std::optional<Produto> Catalogo::produtoPorRef(const QString &ref) const
{
    return produtoOnde(QStringLiteral("ref = ?"), ref);
}

// A product may carry several offer rows (a new promotion beside an old one):
// the earliest-starting row that holds now gives the price.
std::optional<double> Catalogo::ofertaVigente(int codigo) const
{
    auto q = m_banco.consulta(
        QStringLiteral("SELECT dti, hi, dtf, hf, venda FROM ofertas WHERE codigo = ? ORDER BY dti, hi"), {codigo});
    // oferta_que_vale judges the current row before advancing, so the query must already stand on
    // one. No offer row at all gives nothing.
    if (!q || !q->next())
        return std::nullopt;
    return oferta_que_vale(*q, 0, m_relogio.agora());
}

bool Catalogo::em_oferta(int codigo) const
{
    return ofertaVigente(codigo).has_value();
}

double Catalogo::preco_oferta(int codigo, double precoCatalogo) const
{
    // With an offer of 8.50 holding now, a catalogue price of 10 becomes 8.50. With no offer, the
    // 10 passed in comes back.
    return ofertaVigente(codigo).value_or(precoCatalogo);
}

std::optional<QSqlRecord> Catalogo::clienteOnde(const QString &condicao, const QVariant &valor) const
{
    auto q = m_banco.consulta(QStringLiteral("SELECT * FROM cliente WHERE %1 ORDER BY codigo LIMIT 1").arg(condicao),
                              {valor});
    if (!q || !q->next())
        return std::nullopt;
    return q->record();
}

std::optional<QSqlRecord> Catalogo::clientePorCodigo(int codigo) const
{
    return clienteOnde(QStringLiteral("codigo = ?"), codigo);
}

std::optional<QSqlRecord> Catalogo::clientePorCartao(const QString &cartao) const
{
    return clienteOnde(QStringLiteral("id = ?"), cartao);
}

std::optional<QSqlRecord> Catalogo::acha_cliente(const QString &texto) const
{
    // An empty text would match every customer with an empty document or phone.
    if (texto.isEmpty())
        return std::nullopt;
    // Each step falls through when it finds no one. A 13-character text that passes gtin_valido is
    // tried as a card id. Text of up to nine characters that so_numeros accepts is tried as a
    // code. After that come the document, the ie and the phone, the last two compared with the
    // text as typed.
    if (texto.size() == 13 && gtin_valido(texto))
        if (auto c = clienteOnde(QStringLiteral("id = ?"), texto))
            return c;
    if (texto.size() <= 9 && so_numeros(texto))
        if (auto c = clienteOnde(QStringLiteral("codigo = ?"), texto.toInt()))
            return c;
    const QString digitos = so_digitos(texto);
    QStringList documentos;
    // Only 11 or 14 digits are tried as a document, in both the bare and the formatted form. For
    // 123.456.789-09, the digits 12345678909 go first and then the formata_cpf form. For 14
    // digits, the formatted form goes first.
    if (digitos.size() == 11)
        documentos = {digitos, formata_cpf(digitos)};
    else if (digitos.size() == 14)
        documentos = {formata_cnpj(digitos), digitos};
    for (const QString &documento : std::as_const(documentos))
        if (auto c = clienteOnde(QStringLiteral("cnpj = ?"), documento))
            return c;
    if (auto c = clienteOnde(QStringLiteral("ie = ?"), texto))
        return c;
    return clienteOnde(QStringLiteral("fone = ?"), texto);
}

namespace {

FormaPagamento formaDe(const QSqlRecord &r)
{
    // A NULL evento converts to 0 and so reads as Caixa.
    return {r.value(QStringLiteral("descricao")).toString(), EventoPagamento(r.value(QStringLiteral("evento")).toInt()),
            r.value(QStringLiteral("atalho")).toString(), r.value(QStringLiteral("taxa_encargo")).toDouble(),
            r.value(QStringLiteral("codigo_cliente")).toInt(), r.value(QStringLiteral("imprimeadicional")).toBool()};
}

} // namespace

std::optional<FormaPagamento> FormasPagamento::porDescricao(const QString &descricao) const
{
    auto q = m_loja.consulta(QStringLiteral("SELECT * FROM formas WHERE descricao = ? ORDER BY codigo LIMIT 1"),
                             {descricao});
    if (!q || !q->next())
        return std::nullopt;
    return formaDe(q->record());
}

std::optional<FormaPagamento> FormasPagamento::porAtalho(QChar atalho) const
{
    // Both sides are upper-cased, so the shortcut matches in any letter case. Rows without a
    // description are skipped.
    auto q = m_loja.consulta(QStringLiteral("SELECT * FROM formas WHERE descricao IS NOT NULL AND UPPER(atalho) = ? "
                                            "ORDER BY codigo LIMIT 1"),
                             {QString(atalho.toUpper())});
    if (!q || !q->next())
        return std::nullopt;
    return formaDe(q->record());
}

std::optional<QString> nome_funcionario(const Banco &banco, int codigo)
{
    auto q = banco.consulta(QStringLiteral("SELECT nome FROM funcion WHERE codigo = ?"), {codigo});
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toString();
}

} // namespace orvex

/*
 * Looks up titles in the receivable or payable table, first by document and then by number, and
 * checks whether a title number exists. tabela chooses the table name. The table name is put into
 * the SQL text, because names cannot be bound, while the searched values are always bound.
 */
#include "titulos.h"

#include "banco.h"
#include "funcoes.h"

namespace orvex {

namespace {

QString tabela(Carteira carteira)
{
    return carteira == Carteira::Receber ? QStringLiteral("cr") : QStringLiteral("cp");
}

} // namespace

std::optional<Titulo> acha_titulo(const Banco &loja, Carteira carteira, const QString &texto)
{
    // The text "123" is first searched as document "123" and only then as title number 123.
    for (const char *chave : {"documento", "nro"}) {
        bool numero = true;
        // For the number search the text must parse as an integer; "A12" is searched by document
        // only.
        const QVariant valor = qstrcmp(chave, "nro") == 0 ? QVariant(texto.toLongLong(&numero)) : QVariant(texto);
        if (!numero)
            continue;
        // A payable title has no cancellation mark.
        const QString anulado = carteira == Carteira::Receber ? QStringLiteral("anulado") : QStringLiteral("NULL");
        // %1, %2 and %3 come only from fixed strings in this file; the searched text travels as a
        // bound value.
        auto q = loja.consulta(QStringLiteral("SELECT nro, documento, descricao, valor, baixado, codigo, nome, "
                                              "vencimento, juro, multa, %3 FROM %1 WHERE %2 = ? ORDER BY nro LIMIT 1")
                                   .arg(tabela(carteira), QLatin1StringView(chave), anulado),
                               {valor});
        if (q && q->next())
            return Titulo{q->value(0).toInt(),    q->value(1).toString(), q->value(2).toString(),
                          q->value(3).toDouble(), q->value(8).toDouble(), q->value(9).toDouble(),
                          booleano(q->value(4)),  booleano(q->value(10)), q->value(5).toInt(),
                          q->value(6).toString(), q->value(7).toDate()};
    }
    return std::nullopt;
}

bool titulo_existe(const Banco &loja, Carteira carteira, int nro)
{
    auto q = loja.consulta(QStringLiteral("SELECT nro FROM %1 WHERE nro = ?").arg(tabela(carteira)), {nro});
    return q && q->next();
}

} // namespace orvex

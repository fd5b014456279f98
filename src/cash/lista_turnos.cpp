/*
 * Builds and runs the closed-shift query from the browser's filter fields. The dates are
 * normalised first and written back into the filter. Each non-blank field then adds one condition
 * with its bound value, and the rows come back newest first.
 */
#include "lista_turnos.h"

#include "data/banco.h"
#include "data/funcoes.h"
#include "data/relogio.h"

namespace orvex {

void normaliza_datas(FiltroTurnos &filtro, const Relogio &relogio)
{
    normaliza_periodo(filtro.inicio, filtro.fim, relogio);
}

std::optional<QList<QSqlRecord>> turnos_fechados(const Banco &banco, FiltroTurnos &filtro, const Relogio &relogio,
                                                 QString *erro)
{
    // Normalising before parsing means both bound dates come from the normalised fields, and the
    // caller's fields show the period that was used.
    normaliza_datas(filtro, relogio);
    QString sql = QStringLiteral("SELECT p.numero, p.dti, p.hi, p.dtf, p.hf, p.saldo, p.codigo, f.nome, p.loja, p.caixa, "
                                 "p.serie, p.terminal, p.entrada, p.saida, p.cooi, p.coof "
                                 "FROM pdv p LEFT JOIN funcion f ON f.codigo = p.codigo "
                                 "WHERE p.dtf IS NOT NULL AND p.dti >= ? AND p.dtf <= ?");
    QVariantList valores{QDate::fromString(filtro.inicio, formatoData), QDate::fromString(filtro.fim, formatoData)};
    // A blank field adds nothing. Otherwise its trimmed text is bound as an integer: loja " 3 "
    // adds " AND p.loja = ?" and binds 3.
    auto numero = [&](const QString &texto, const char *coluna) {
        if (texto.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" AND p.%1 = ?").arg(QLatin1StringView(coluna));
        valores << texto.trimmed().toLongLong();
    };
    numero(filtro.operador, "codigo");
    // The terminal matches by prefix, using the condition and the values of the database's own
    // dialect.
    if (!filtro.terminal.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ") + banco.dialeto().condicaoPrefixo(QStringLiteral("p.terminal"));
        valores << banco.dialeto().valoresPrefixo(filtro.terminal.trimmed());
    }
    numero(filtro.loja, "loja");
    numero(filtro.caixa, "caixa");
    sql += QStringLiteral(" ORDER BY p.numero DESC");
    // The values were appended in the same order as their placeholders, which the binding depends
    // on.
    return banco.registros(sql, valores, erro);
}

} // namespace orvex

/*
 * Builds the instalment rows of a payment from the plans in `desdobra`, which `planoDe` maps from
 * either reader. `vencimentos_mensais` gives the monthly due dates. `parcelas_mensais` and
 * `parcelas_com_entrada` split the value over them with the rounding remainder on the last row,
 * and when interest applies, `juros` prices each row and `espalha` adds the total back equally.
 * `parcelas_manuais` works by day terms instead of plan dates. Every money amount passes through
 * `dois`, so rows are in cents.
 */
#include "pagamentos.h"

#include "data/banco.h"
#include "data/funcoes.h"

#include <QSqlRecord>

#include <algorithm>

namespace orvex {

namespace {

double dois(double v)
{
    return arredonda_abnt(v, 2);
}

// `mesSeguinte` is true only when the column holds exactly 1; any other value, null included,
// gives false.
PlanoParcelamento planoDe(const QSqlRecord &r)
{
    PlanoParcelamento p;
    p.codigo = r.value(QStringLiteral("codigo")).toInt();
    p.descricao = r.value(QStringLiteral("descricao")).toString();
    p.parcelas = r.value(QStringLiteral("parcelas")).toInt();
    p.periodo = r.value(QStringLiteral("periodo")).toInt();
    p.partida = r.value(QStringLiteral("partida")).toInt();
    p.forma = r.value(QStringLiteral("forma")).toString();
    p.tipo = r.value(QStringLiteral("tipo")).toInt();
    p.vencimentoDia = r.value(QStringLiteral("vencimento_dia")).toInt();
    p.mesSeguinte = r.value(QStringLiteral("inicio_parcelamento_mes_atual")).toInt() == 1;
    p.aplicarJuro = r.value(QStringLiteral("aplicar_juro")).toBool();
    p.comEntrada = r.value(QStringLiteral("com_entrada")).toBool();
    return p;
}

// The day of the month, or the month's last day when it is shorter.
QDate diaNoMes(QDate primeiroDoMes, int dia)
{
    // Example: day 31 in February 2024 is clamped to 29, so 28 days are added to Feb 1; day 0 or
    // less gives the 1st.
    return primeiroDoMes.addDays(std::clamp(dia, 1, primeiroDoMes.daysInMonth()) - 1);
}

// Spreads a total equally over the rows from `de` on, each share rounded to
// cents, the remainder on the last row.
void espalha(QList<Parcela> &parcelas, qsizetype de, double total)
{
    const qsizetype n = parcelas.size() - de;
    // No rows from `de` on, or nothing to spread, leaves the rows as they are.
    if (n <= 0 || total == 0)
        return;
    const double parte = dois(total / double(n));
    for (qsizetype i = de; i < parcelas.size(); ++i)
        parcelas[i].valor = dois(parcelas[i].valor + parte);
    // Example: 10.00 over 3 rows gives each 3.33 and the last a further dois(10 - 9.99) = 0.01, so
    // it gets 3.34 in all.
    parcelas.last().valor = dois(parcelas.last().valor + dois(total - parte * double(n)));
}

// The interest of each row from `de` on, to its due date; their total.
double juros(QList<Parcela> &parcelas, qsizetype de, double taxaMensal, const QDate &hoje)
{
    double total = 0;
    for (qsizetype i = de; i < parcelas.size(); ++i) {
        // Each row's interest stays unrounded; only the returned total is rounded to cents.
        parcelas[i].juro = juro_simples(parcelas[i].valor, taxaMensal, hoje, parcelas[i].venc);
        total += parcelas[i].juro;
    }
    return dois(total);
}

} // namespace

bool eh_eletronico(EventoPagamento evento)
{
    return evento == EventoPagamento::Tef || evento == EventoPagamento::Payer || evento == EventoPagamento::Pix;
}

std::optional<PlanoParcelamento> le_plano(const Banco &loja, int codigo)
{
    auto q = loja.consulta(QStringLiteral("SELECT * FROM desdobra WHERE codigo = ?"), {codigo});
    // A failed query and an unknown code both give no plan.
    if (!q || !q->next())
        return std::nullopt;
    return planoDe(q->record());
}

QList<PlanoParcelamento> planos_mensais(const Banco &loja, int maximo)
{
    QList<PlanoParcelamento> planos;
    const auto linhas = loja.registros(QStringLiteral("SELECT * FROM desdobra WHERE tipo = 1 ORDER BY codigo"));
    // A failed query gives an empty list; a `maximo` of 0 or less also gives none, since the size
    // check stops before the first row.
    for (const QSqlRecord &r : linhas.value_or(QList<QSqlRecord>())) {
        if (planos.size() >= maximo)
            break;
        planos << planoDe(r);
    }
    return planos;
}

QList<QDate> vencimentos_mensais(const PlanoParcelamento &plano, int quantidade, const QDate &hoje,
                                 const QDate &primeira)
{
    const QDate esteMes(hoje.year(), hoje.month(), 1);
    QDate mes;
    int dia = 0;
    if (plano.pedeVencimento()) {
        // A first date from the operator wins; otherwise the plan's seed date is used, today or 30
        // days on.
        const QDate base = primeira.isValid() ? primeira : plano.sementeVencimento(hoje);
        mes = QDate(base.year(), base.month(), 1);
        dia = base.day();
    } else {
        mes = plano.mesSeguinte ? esteMes.addMonths(1) : esteMes;
        dia = plano.vencimentoDia;
    }
    // A plan starting this month whose day has already gone by begins next month.
    if (!plano.mesSeguinte && mes == esteMes && std::clamp(dia, 1, mes.daysInMonth()) < hoje.day())
        mes = mes.addMonths(1);
    QList<QDate> datas;
    for (int i = 0; i < quantidade; ++i)
        datas << diaNoMes(mes.addMonths(i), dia);
    return datas;
}

double juro_simples(double valor, double taxaMensal, const QDate &de, const QDate &ate)
{
    // Counts a month as 30 days. Example: 100 at 3% over 15 days is 100 × 3 / 100 / 30 × 15 =
    // 1.50, unrounded; a due date before `de` gives a negative amount.
    return valor * taxaMensal / 100.0 / 30.0 * double(de.daysTo(ate));
}

QList<Parcela> parcelas_mensais(const PlanoParcelamento &plano, double valor, const QDate &hoje, double taxaMensal,
                                const QDate &primeira)
{
    const int n = std::max(plano.parcelas, 1);
    // A plan with fewer than one part is paid in a single instalment of the whole value.
    const double parte = plano.parcelas < 1 ? dois(valor) : dois(valor / double(n));
    QList<Parcela> parcelas;
    for (const QDate &venc : vencimentos_mensais(plano, n, hoje, primeira))
        parcelas << Parcela{venc, parte, parte, 0, plano.forma};
    double soma = 0;
    for (const Parcela &p : std::as_const(parcelas))
        soma += p.valor;
    // Example: 100 over 3 parts gives 33.33 each, sum 99.99, so the last becomes 33.34; `n` is at
    // least 1, so there is always a last row.
    parcelas.last().valor = dois(parcelas.last().valor + dois(valor - soma));
    parcelas.last().nominal = parcelas.last().valor;
    if (plano.aplicarJuro)
        espalha(parcelas, 0, juros(parcelas, 0, taxaMensal, hoje));
    return parcelas;
}

QList<Parcela> parcelas_manuais(int quantidade, int prazo, int periodo, double taxaMensal, double valor,
                                const QDate &hoje, const QString &forma)
{
    const int n = std::max(quantidade, 1);
    const double base = dois(valor / double(n));
    QList<Parcela> parcelas;
    double juroTotal = 0;
    for (int i = 0; i < n; ++i) {
        // Example: term 30, period 30, 3 parts: due in 30, 60 and 90 days.
        const int dias = prazo + periodo * i;
        const double juro = taxaMensal / 100.0 * base / 30.0 * double(dias);
        juroTotal += juro;
        parcelas << Parcela{hoje.addDays(dias), base, base, juro, forma};
    }
    const double parte = dois(juroTotal / double(n));
    double soma = 0;
    for (Parcela &p : parcelas) {
        p.valor = dois(p.valor + parte);
        soma += p.valor;
    }
    // What rounding left over goes on the first instalment.
    const double diferenca = dois(dois(valor) + dois(juroTotal) - soma);
    // Example: 100 at 3%, 3 parts, terms 30/60/90: base 33.33, interest 5.9994, share 2.00, rows
    // 35.33 summing 105.99; 106.00 − 105.99 puts 0.01 on the first. `nominal` stays the base
    // 33.33.
    parcelas.first().valor = dois(parcelas.first().valor + diferenca);
    return parcelas;
}

QList<Parcela> parcelas_com_entrada(const PlanoParcelamento &plano, double valor, const Entrada &entrada,
                                    bool encargos, const QDate &hoje, double taxaMensal, const QDate &primeira)
{
    // The down payment row carries no interest and is never given any.
    QList<Parcela> parcelas{{entrada.data, dois(entrada.valor), dois(entrada.valor), 0, entrada.forma}};
    const double resto = dois(valor - entrada.valor);
    if (plano.parcelas < 2) {
        // With 0 or 1 parts, the whole remainder is added to the down payment row.
        parcelas.first().valor = dois(parcelas.first().valor + resto);
        parcelas.first().nominal = parcelas.first().valor;
        return parcelas;
    }
    // The down payment counts as one part. Example: 300 with 100 down on a 3-part plan leaves 200
    // over 2 rows of 100.
    const int n = plano.parcelas - 1;
    const double parte = dois(resto / double(n));
    double soma = 0;
    for (const QDate &venc : vencimentos_mensais(plano, n, hoje, primeira)) {
        parcelas << Parcela{venc, parte, parte, 0, plano.forma};
        soma += parte;
    }
    parcelas.last().valor = dois(parcelas.last().valor + dois(resto - soma));
    parcelas.last().nominal = parcelas.last().valor;
    if (encargos)
        espalha(parcelas, 1, juros(parcelas, 1, taxaMensal, hoje));
    return parcelas;
}

} // namespace orvex

/*
 * Builds the shift summaries both as text lines for the receipt printer and as a graphic report
 * for the page printer. cabecaETotais produces the common part: the title, the moment passed in,
 * the operator, the opening and the totals per payment method. When asked, it adds the totals per
 * operation and the balance, sales and other figures. resumo_terminal adds the two cancellation
 * tables after that part, and resumo_fechamento uses it with no terminal line. relatorio_resumo
 * fills a RelatorioGrafico with the store header, three header rows, one line per method and the
 * balance it is given.
 */
#include "impressao_resumo.h"

#include "data/config_loja.h"
#include "data/funcoes.h"

namespace orvex {

namespace {

// The 40-dash rule that separates the sections, the receipt width that the 40-character headings
// below are laid out for.
const QString tracos = QString(40, u'-');
// Underlines the method column (20) and the value column (14) after three blanks, the same layout
// linhaTotal writes.
const QString igualFormas = QStringLiteral("   ==================== ==============");

QString dia(const QDate &d)
{
    return d.toString(formatoData);
}

QString hora(const QTime &h)
{
    return h.toString(QStringLiteral("HH:mm:ss"));
}

QString doTurno(const ResumoTurno &r, const char *campo)
{
    // Reads a column of the shift record by name as text. A column the record lacks gives an
    // invalid QVariant and so an empty string.
    return r.turno.value(QString::fromLatin1(campo)).toString();
}

QString operador(const ResumoTurno &r)
{
    // The code and the name joined by one blank. For example, code 12 and name ANA give "12 ANA".
    return doTurno(r, "codigo") + u' ' + doTurno(r, "nome");
}

QDate abertura(const ResumoTurno &r)
{
    return r.turno.value(QStringLiteral("dti")).toDate();
}

QTime horaAbertura(const ResumoTurno &r)
{
    return r.turno.value(QStringLiteral("hi")).toTime();
}

// Three blanks, the text in 20 and the value in 14.
QString linhaTotal(const QString &texto, double valor)
{
    return QStringLiteral("   ") + alinha_esquerda(texto, 20) + u' ' + formata_valor(valor);
}

// From the title to the totals per method, and the operations when asked.
QStringList cabecaETotais(const ResumoTurno &r, const QString *terminal, const QDateTime &agora, bool operacoes)
{
    // The list starts with an empty line before the title.
    QStringList l{QString(), QStringLiteral("   R E S U M O   D E   T E R M I N A L  "), tracos};
    // Only when a terminal name is passed. resumo_fechamento passes null, so its summary has no
    // terminal line.
    if (terminal)
        l << QStringLiteral("Terminal.:") + *terminal;
    l << QStringLiteral("Data.....:") + dia(agora.date()) + QStringLiteral("  Hora.:") + hora(agora.time())
      << QStringLiteral("Operador.:") + operador(r)
      << QStringLiteral("Abertura.:") + dia(abertura(r)) + QStringLiteral(" Hora.:") + hora(horaAbertura(r)) << tracos
      << QStringLiteral("      T O T A I S   E M   C A I X A     ") << tracos
      << QStringLiteral("   Forma de Pagamento     Valor R$") << igualFormas;
    for (const TotalForma &f : r.formas)
        l << linhaTotal(f.forma, f.valor);
    // The closing rule and a blank line end the short form. Without operations the list is
    // returned here.
    l << igualFormas << QString();
    if (!operacoes)
        return l;
    // This rule is not igualFormas: it has two leading blanks and a 15-wide value column.
    const QString igual = QStringLiteral("  ==================== ===============");
    l << tracos << QStringLiteral("R E S U M O   D E  L A N C A M E N T O S") << tracos
      << QStringLiteral("   Descricao do Lcto.     Valor R$") << igual;
    for (const TotalOperacao &o : r.operacoes)
        l << linhaTotal(o.descricao, o.valor);
    // The total, sales and other figures come from r.figuras. They are not summed from the
    // operation lines printed above.
    l << igual << QStringLiteral("        Valor total R$ ") + formata_valor(r.figuras.saldo) << igualFormas
      << QStringLiteral("   Vendas R$           -> ") + formata_valor(r.figuras.vendas)
      << QStringLiteral("   Outras operacoes R$ -> ") + formata_valor(r.figuras.outras);
    return l;
}

// A count under the amounts it goes with.
QString contagem(int n)
{
    // Right-aligned in 14 so the count lines up with the amounts that formata_valor writes on the
    // next line.
    return alinha_direita(QString::number(n), 14);
}

} // namespace

QStringList resumo_terminal(const ResumoTurno &r, const CancelamentosTurno &c, const QString &terminal,
                            const QDateTime &agora, bool detalhes)
{
    // The terminal is passed by address so its line is printed. The same detalhes flag also turns
    // on the per-operation section.
    QStringList l = cabecaETotais(r, &terminal, agora, detalhes);
    if (!detalhes)
        return l;
    const QString igualReceitas = QStringLiteral("============================= ==========");
    l << tracos << QStringLiteral(" * * *> C A N C E L A M E N T O S <* * *")
      << QStringLiteral("                RECEITAS                ") << tracos
      << QStringLiteral("     Descricao do produto        Qtde.  ") << igualReceitas;
    // Each cancelled product takes its description in 29, a blank and its trimmed quantity
    // right-aligned in 10, which fills the 40 columns.
    for (const ProdutoCancelado &p : c.produtos)
        l << alinha_esquerda(p.descricao, 29) + u' ' + alinha_direita(formata_qtde(p.qtde).trimmed(), 10);
    // This count is the stored c.receitas. The products table further down counts its own rows
    // instead.
    l << igualReceitas << QStringLiteral("  Qtde.Cancelamentos  ->") + contagem(c.receitas)
      << QStringLiteral("  Vl.Cancelamentos R$ ->") + formata_valor(c.valorReceitas);

    // Items taken out of sales: a 46-wide table, the printer's condensed width.
    const QString tracos46(46, u'-');
    const QString igualItens = QStringLiteral("========== ======== =================== ======");
    l << tracos46 << QStringLiteral(" * * *>    C A N C E L A M E N T O S    <* * *")
      << QStringLiteral("             PRODUTOS NA VENDA                ") << tracos46
      << QStringLiteral("   Data      Hora       Descricao        Qtde.") << igualItens;
    // Each item becomes date, time, description in 19 and quantity in 6, one blank apart, under
    // the columns of igualItens.
    for (const QSqlRecord &i : c.itens)
        l << dia(i.value(QStringLiteral("data")).toDate()) + u' ' + hora(i.value(QStringLiteral("hora")).toTime()) + u' '
                 + alinha_esquerda(i.value(QStringLiteral("descricao")).toString(), 19) + u' '
                 + alinha_direita(formata_qtde(i.value(QStringLiteral("qtde")).toDouble()).trimmed(), 6);
    // The count is the number of item rows listed just above.
    l << igualItens << QStringLiteral("  Qtde.Cancelamentos  ->") + contagem(int(c.itens.size()))
      << QStringLiteral("  Vl.Cancelamentos R$ ->") + formata_valor(c.valorItens);
    return l;
}

QStringList resumo_fechamento(const ResumoTurno &r, const QDateTime &agora)
{
    // No terminal line and the operations always on. The cancellations are never added here.
    return cabecaETotais(r, nullptr, agora, true);
}

RelatorioGrafico relatorio_resumo(const ResumoTurno &r, const DadosLoja &loja, const QString &logo, const QDate &hoje,
                                  double saldo)
{
    RelatorioGrafico g;
    g.nome = QStringLiteral("Resumo de terminal");
    // The store part of the report is filled before the title and the header rows are set.
    cabecalho_loja(g, loja, logo);
    g.titulo = QStringLiteral("R E S U M O   D E   T E R M I N A L");
    // Three header rows: store, register, date and page; then opening date, opening time and
    // operator; then a single caption.
    g.cabecalho = {
        {campo(QStringLiteral("Loja.:"), doTurno(r, "loja")), campo(QStringLiteral("Cx.:"), doTurno(r, "caixa")),
         campo(QStringLiteral("Data.:"), dia(hoje)), campoPagina(QStringLiteral("Página:"))},
        {campo(QStringLiteral("Abertura.:"), dia(abertura(r))), campo(QStringLiteral("Hora.:"), hora(horaAbertura(r))),
         campo(QStringLiteral("Operador.:"), operador(r), 2)},
        {campo({}, QStringLiteral("Detalhamento dos valores em caixa"))},
    };
    for (const TotalForma &f : r.formas)
        g.texto << alinha_esquerda(f.forma, 20) + u' ' + formata_valor(f.valor);
    // The total is the caller's saldo, not r.figuras.saldo. It is trimmed because the field
    // already carries its label.
    g.totais = {campo(QStringLiteral("Valor total R$"), formata_valor(saldo).trimmed())};
    return g;
}

} // namespace orvex

/*
 * Cancels a stored sale in two phases. First estornaPagamentos reverses each electronic payment
 * through the payment processor and marks its cupom2 row as soon as that succeeds. Then
 * registros_estorno turns everything else the cancellation changes into a list of statements,
 * which is written to a batch file and run. estorna does the reading, confirming and ordering: it
 * reads the sale head, asks for confirmation and permission 219, reverses the payments, reads
 * lines, kits and payments, and draws the return movement numbers before anything is written.
 * After the batch runs, it records a log line and a text note.
 */
#include "estorno_venda.h"

#include "fim_venda.h"
#include "pagamentos.h"

#include "cash/turnos.h"
#include "data/banco.h"
#include "data/contadores.h"
#include "data/dm.h"
#include "data/estoque.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/relogio.h"
#include "data/script.h"
#include "net/arquivos.h"
#include "print/terminal.h"

#include <QFile>
#include <QHostInfo>

namespace orvex {

namespace {

// Stock coming back from a cancelled sale stamps neither a sale nor a purchase date.
constexpr int origemEstorno = 3;

// Used twice: when estorna finds no sale that is not already cancelled, and as the failure text of
// the batch's first statement, which must touch one row.
const QString naoExiste = QStringLiteral("Não existe movimento para cancelar !");

} // namespace

QList<Registro> registros_estorno(const DadosEstorno &d)
{
    // Milliseconds are cut from the time, so 14:03:07.452 becomes 14:03:07. The return rows then
    // store whole seconds. The reversal movements still get the untouched d.agora.
    const QDate hoje = d.agora.date();
    const QTime agora = d.agora.time().addMSecs(-d.agora.time().msec());
    QList<Registro> r;
    // First, so a second terminal cancelling the same sale waits here and then finds it cancelled.
    r << Registro::comando(QStringLiteral("UPDATE cupom SET estornado = ? WHERE numero = ? AND estornado IS NOT TRUE"),
                           {true, d.venda}, 1, naoExiste);

    // Titles: the ones the sale created are annulled; the ones it settled
    // (kept in cupom16, since the closing wrote its movement over theirs)
    // are open again. Payables likewise: the change voucher it created goes,
    // the ones it settled reopen.
    r << Registro::comando(QStringLiteral("UPDATE cr SET anulado = ? WHERE movimento = ? AND nro NOT IN "
                                          "(SELECT cr_nro FROM cupom16 WHERE numero = ? AND cr_nro IS NOT NULL)"),
                           {true, d.movimento, d.venda})
      << Registro::comando(QStringLiteral("UPDATE cr SET baixado = ?, vlpgto = ?, dtbaixa = NULL, juro = ?, multa = ? "
                                          "WHERE movimento = ? AND nro IN (SELECT cr_nro FROM cupom16 WHERE numero = ?)"),
                           {false, 0.0, 0.0, 0.0, d.movimento, d.venda})
      << Registro::comando(QStringLiteral("DELETE FROM cp WHERE movimento = ? AND cupom = ?"), {d.movimento, d.venda})
      << Registro::comando(QStringLiteral("UPDATE cp SET baixado = ?, vlpgto = ?, dtbaixa = NULL, juro = ?, multa = ? "
                                          "WHERE movimento = ? AND (cupom IS NULL OR cupom <> ?)"),
                           {false, 0.0, 0.0, 0.0, d.movimento, d.venda});
    // These run before the return rows are inserted below. Those rows carry freshly drawn movement
    // numbers, not the sale's, so this deletion never removes them.
    for (const char *tabela : {"devolve", "garantia", "ficha", "perdas"})
        r << Registro::comando(QStringLiteral("DELETE FROM %1 WHERE movimento = ?").arg(QLatin1String(tabela)),
                               {d.movimento});

    // The goods come back.
    QList<QPair<int, double>> produtos;
    // One pair per line, so a product sold on two lines gives two pairs with the same code.
    for (const DadosEstorno::Linha &l : d.linhas)
        produtos.append({l.codigo, l.qtde});
    // Each line's stock enters through its kit composition from d.kits, stamped with the
    // cancellation's origin and today's date.
    for (const ComandoSql &c : comandos_estoque_kits(d.kits, produtos, EntradaEstoque, hoje, origemEstorno))
        r << Registro::comando(c.sql, c.valores);
    // estoqueatual is the stock read before the cancellation plus the quantity coming back: 5 in
    // stock and 2 returned gives 7. The cupom14 row keeps the returned quantity of each sale item
    // under the return's own movement number.
    for (const DadosEstorno::Linha &l : d.linhas) {
        // `numero` is the table's own key: the return's movement number goes in its movement and lot.
        r << Registro::insercao(QStringLiteral("devolve"),
                                {{QStringLiteral("data"), hoje},
                                 {QStringLiteral("hora"), agora},
                                 {QStringLiteral("codigo"), l.codigo},
                                 {QStringLiteral("ref"), l.ref},
                                 {QStringLiteral("descricao"), l.descricao},
                                 {QStringLiteral("un"), l.un},
                                 {QStringLiteral("marca"), l.marca},
                                 {QStringLiteral("qtde"), l.qtde},
                                 {QStringLiteral("venda"), l.preco},
                                 {QStringLiteral("estoque"), l.estoque},
                                 {QStringLiteral("estoqueatual"), l.estoque + l.qtde},
                                 {QStringLiteral("cliente"), d.cliente},
                                 {QStringLiteral("id"), QVariant()},
                                 {QStringLiteral("funcion"), d.usuario},
                                 {QStringLiteral("cupom"), d.venda},
                                 {QStringLiteral("motivo"), 0},
                                 {QStringLiteral("movimento"), l.movimento},
                                 {QStringLiteral("nrvenda"), d.venda},
                                 {QStringLiteral("inventario"), QVariant()},
                                 {QStringLiteral("codigo_atendente"), d.atendente},
                                 {QStringLiteral("codigo_vendedor"), d.vendedor},
                                 {QStringLiteral("dt_lcto"), d.dataVenda},
                                 {QStringLiteral("devolucao_lote"), QString::number(l.movimento)},
                                 {QStringLiteral("numero_do_item_da_venda"), l.item}})
          << Registro::insercao(QStringLiteral("cupom14"), {{QStringLiteral("numero"), l.movimento},
                                                           {QStringLiteral("item"), l.item},
                                                           {QStringLiteral("qtde_devolvida"), l.qtde}});
    }

    // One reversal leaving the drawer per payment.
    const TurnoTerminal onde{d.onde.turno, d.terminalVenda, d.onde.endereco};
    // Every payment row read from cupom2 gets a reversal, electronic or not, with its net amount
    // as the outflow. The rows go to the current shift and this terminal's address, but carry the
    // name of the terminal where the sale was made.
    for (const DadosEstorno::Pagamento &p : d.pagamentos) {
        Movimento m;
        m.status = StatusMovimento::Estorno;
        m.cupom = int(d.venda);
        m.evento = p.evento;
        m.descricao = QStringLiteral("ESTORNO");
        m.documento = QString::number(d.venda);
        m.forma = p.forma;
        m.saida = p.liquido;
        m.movimento = d.movimento;
        r << Registro::insercao(QStringLiteral("pdv1"), valores_movimento(d.agora, onde, m, d.usuario));
    }
    // The service orders linked to this sale number go back to status "O".
    r << Registro::comando(QStringLiteral("UPDATE os SET status = ? WHERE numero_cupom = ?"), {QStringLiteral("O"), d.venda});
    return r;
}

// Beeps and shows the message, then returns false, so every refusal in estorna is a single return
// statement.
bool EstornoVenda::recusa(const QString &mensagem)
{
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(mensagem);
    return false;
}

// Order matters: confirmation and permission come before any reversal, the reversals come before
// the lines are read, and nothing but the payment marks is written until the batch. The head query
// skips cancelled sales, so a second attempt on a cancelled sale ends with naoExiste.
bool EstornoVenda::estorna(qlonglong venda)
{
    const Banco &loja = m_terminal.dm().banco();
    Interacao &interacao = m_terminal.interacao();
    QString erro;
    auto cabeca =
        loja.consulta(QStringLiteral("SELECT c.data, c.hora, c.total, c.codigo, COALESCE(k.nome, c.nome_cliente), c.movimento, "
                                     "c.atendente, c.vendedor, c.terminal FROM cupom c LEFT JOIN cliente k ON k.codigo = c.codigo "
                                     "WHERE c.numero = ? AND c.estornado IS NOT TRUE"),
                      {venda}, &erro);
    if (!cabeca)
        return recusa(erro);
    QSqlQuery &q = *cabeca;
    if (!q.next())
        return recusa(naoExiste);
    // Declining the confirmation returns false with no further message.
    interacao.bipe();
    if (!interacao.alerta(QStringLiteral("A venda selecionada será cancelada ?!"), 1))
        return false;
    // Permission is checked only after the operator has confirmed.
    if (!m_terminal.permissoes().autorizado(219))
        return recusa(QStringLiteral("Usuário não autorizado a realizar a operação !"));

    DadosEstorno d;
    d.venda = venda;
    d.dataVenda = q.value(0).toDate();
    const QTime horaVenda = q.value(1).toTime();
    const double total = q.value(2).toDouble();
    d.cliente = q.value(3).toInt();
    const QString nomeCliente = q.value(4).toString();
    d.movimento = q.value(5).toInt();
    d.atendente = q.value(6).toInt();
    d.vendedor = q.value(7).toInt();
    d.terminalVenda = q.value(8).toString();

    // When a reversal fails, no statement of the batch has been written. Reversals that did
    // succeed stay marked on their payment rows, so a retry skips them.
    if (!estornaPagamentos(venda))
        return recusa(QStringLiteral("Problema no estorno financeiro, Estorno/cancelamento não realizado!"));

    // What the records need, read before anything is written.
    auto linhas = loja.consulta(QStringLiteral("SELECT l.item, l.codigo, l.ref, l.descricao, l.un, l.marca, l.qtde, "
                                               "p.venda, p.qtde FROM cupom1 l LEFT JOIN produtos p ON p.codigo = l.codigo "
                                               "WHERE l.numero = ? AND l.codigo > 0 ORDER BY l.item"),
                                {venda}, &erro);
    if (!linhas)
        return recusa(erro);
    QList<int> codigos;
    while (linhas->next()) {
        // Positional fields: item, code, ref, description, unit, brand, quantity sold, the
        // product's current price, its current stock, and a movement number of 0 that is filled in
        // below. With the LEFT JOIN, a code missing from produtos yields price and stock 0.
        DadosEstorno::Linha l{linhas->value(0).toLongLong(), linhas->value(1).toInt(), linhas->value(2).toString(),
                              linhas->value(3).toString(), linhas->value(4).toString(), linhas->value(5).toString(),
                              linhas->value(6).toDouble(), linhas->value(7).toDouble(), linhas->value(8).toDouble(), 0};
        d.linhas << l;
        codigos << l.codigo;
    }
    // Compositions are looked up for every line's code. A failed read refuses before anything is
    // written.
    const auto kits = composicoes(loja, codigos);
    if (!kits)
        return recusa(QStringLiteral("Não foi possível ler os produtos da venda !"));
    d.kits = *kits;
    // Unlike estornaPagamentos, this reads every payment row, including ones already marked as
    // reversed, because each of them needs its cash reversal.
    auto pagamentos = loja.consulta(
        QStringLiteral("SELECT forma, evento, vl_pgto_liquido FROM cupom2 WHERE numero = ? ORDER BY dup"), {venda}, &erro);
    if (!pagamentos)
        return recusa(erro);
    while (pagamentos->next())
        d.pagamentos << DadosEstorno::Pagamento{pagamentos->value(0).toString(), pagamentos->value(1).toInt(),
                                                pagamentos->value(2).toDouble()};
    // Each line gets its own new movement number, drawn one at a time. A failure refuses before
    // the batch is written.
    for (DadosEstorno::Linha &l : d.linhas) {
        const auto numero = proximo_movimento(loja, &erro);
        if (!numero)
            return recusa(erro);
        l.movimento = *numero;
    }
    d.agora = m_terminal.relogio().agora();
    // The reversal goes to the open shift of this terminal, not to the shift of the sale.
    d.onde = {m_extras.turno.numero, m_terminal.nome(), m_terminal.ip()};
    d.usuario = m_terminal.sessao().quemfez;

    // The file is named after the sale number in nine digits: sale 1234 gives
    // "estorno_000001234.txt". It is removed first, so the records go into an empty file rather
    // than after the content of an earlier attempt.
    Script script(m_terminal.dm().pastaTrabalho(), QStringLiteral("estorno_") + zeros_esquerda(venda, 9) + QStringLiteral(".txt"));
    QFile::remove(script.arquivo());
    if (!grava_registros(loja, script, registros_estorno(d)))
        return recusa(QStringLiteral("Não foi possível gravar o arquivo ") + script.arquivo());
    const ResultadoScript r = executa_script(loja, script, false, 3);
    if (r.situacao != ResultadoScript::Executado)
        return recusa(r.erro);

    // Recorded once the cancellation really happened.
    const QString texto = QStringLiteral("ESTORNO (CANCELAMENTO) DE MOVIMENTO : VENDA REALIZADA EM %1 %2 %3 R$ %4 CLIENTE :%5 %6")
                              .arg(venda)
                              .arg(d.dataVenda.toString(QStringLiteral("dd/MM/yyyy")), horaVenda.toString(QStringLiteral("HH:mm:ss")),
                                   formata_valor(total).trimmed())
                              .arg(d.cliente)
                              .arg(nomeCliente);
    m_terminal.log().grava_log(texto);
    const Sessao &s = m_terminal.sessao();
    const QString nota = QStringLiteral("Receita Realizada %1 cliente %2 foi estornado operação efetuada pelo usuario %3 a partir do computador= %4")
                             .arg(venda)
                             .arg(nomeCliente, s.nomequemfez, m_terminal.nome());
    // The file name has the sale number and the cancellation time down to the second, so
    // cancelling different sales never reuses a name.
    const QString arquivo = QStringLiteral("cupom-estornado-%1-%2.txt")
                                .arg(venda)
                                .arg(d.agora.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
    // The note goes to the "logs" folder inside the data folder.
    m_terminal.arquivos().envia_texto(nota, m_terminal.dm().pasta_dados() + QStringLiteral("/logs"), arquivo);
    return true;
}

// Card, checkout-program and PIX payments, in the order they were taken.
bool EstornoVenda::estornaPagamentos(qlonglong venda)
{
    const Banco &loja = m_terminal.dm().banco();
    // Rows already marked as reversed are left out, so a retry reverses only what is still
    // pending.
    auto q = loja.consulta(QStringLiteral("SELECT evento, valor, forma, NSU, cAut, rede, E2E, venc, tBand, tpIntegra, dup "
                                          "FROM cupom2 WHERE numero = ? AND estornado IS NOT TRUE ORDER BY dup"),
                           {venda});
    if (!q)
        return false;
    // Read whole first: the reversals write between the rows.
    QList<QPair<LinhaPagamento, QString>> eletronicos; // with the row's `dup`
    while (q->next()) {
        LinhaPagamento p;
        p.evento = EventoPagamento(q->value(0).toInt());
        // Only electronic events are reversed here. Cash and other payments are reversed by the
        // batch's movements alone.
        if (!eh_eletronico(p.evento))
            continue;
        p.valor = q->value(1).toDouble();
        // The line goes to cancela as a fully taken payment, with its balance equal to its value.
        p.saldo = p.valor;
        p.pgto = true;
        p.forma = q->value(2).toString();
        p.nsu = q->value(3).toString();
        p.cAut = q->value(4).toString();
        p.rede = q->value(5).toString();
        p.e2e = q->value(6).toString();
        p.venc = q->value(7).toDate();
        // The card brand is left unset when the row has none.
        if (!q->value(8).isNull())
            p.bandeiraCartao = q->value(8).toInt();
        p.tipoIntegracao = q->value(9).toInt();
        eletronicos.append({p, q->value(10).toString()});
    }
    // Reversals run in dup order. The first failure stops the loop, and later payments are not
    // tried.
    for (const auto &[p, dup] : std::as_const(eletronicos)) {
        if (!m_extras.eletronico.cancela(p))
            return false;
        // Done for good: a retry after a later failure skips it.
        QString erro;
        // Each row is marked by its own dup right after its reversal. If the mark fails, the log
        // records a reversal that was done but not marked, and the cancellation is refused.
        if (!loja.executa(QStringLiteral("UPDATE cupom2 SET estornado = ? WHERE numero = ? AND dup = ?"), {true, venda, dup},
                          &erro)) {
            m_terminal.log().grava_log(QStringLiteral("ESTORNO FINANCEIRO DA VENDA %1 FEITO MAS NÃO MARCADO: %2").arg(venda).arg(erro));
            return false;
        }
    }
    return true;
}

} // namespace orvex

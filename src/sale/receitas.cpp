/*
 * Lists completed sales from `cupom` and reads or changes their detail tables. `busca` builds the
 * filtered list, and each reader fetches one detail table by sale number. The editing methods
 * (seller, delivery person, customer name, delivery schedule and address) each write in a
 * `Transacao` and commit. Every refusal goes through `recusa`, which beeps, alerts and returns
 * false, so a method can end with `return recusa(...)` or `t.commit() || recusa(t.erro())`. Seller
 * changes and customer edits are written to the terminal's log, and `refazVenda` copies a sale's
 * product lines into the sale in progress.
 */
#include "receitas.h"

#include "linhas_venda.h"
#include "venda_em_curso.h"

#include "cash/turnos.h"
#include "data/banco.h"
#include "data/dm.h"
#include "data/catalogo.h"
#include "data/funcoes.h"
#include "data/relogio.h"
#include "print/terminal.h"

namespace orvex {

namespace {

const QString receitaCancelada = QStringLiteral("A receita foi cancelada !");
const QString naoDisponivel = QStringLiteral("Operação ainda não disponível neste terminal.");

// A sale with its customer's data, as the list shows it.
QString selecaoReceitas()
{
    // Left joins keep a sale whose customer, seller, attendant or `cupom9` row is missing, with
    // nulls in those columns; `descstatus` follows `estornado`. The query has no WHERE, so each
    // caller appends its own.
    return QStringLiteral(
        "SELECT c.numero, c.data, c.hora, c.codigo, k.nome AS nome_cliente, c.chave_compra, c.produtos, c.desconto, c.total, "
        "c.vendedor, f.nome AS nomevendedor, c.numero_receita_filial, c.filial_geradora_da_receita, c.arredondamento, "
        "c.terminal, c.nfce_numero, c.osnumero, c.servicos, c.encargos, c.despesas, k.fantasia, c.vl_frete, k.cnpj, k.ie, "
        "k.endereco, k.numero AS numerocli, k.complemento, c.estornado, c.taxa_desc_total, k.bairro, k.cidade, k.uf, "
        "k.fone AS telefone, k.email, k.email_nfe AS emailnfe, k.contato, c.atendente, a.nome AS nomeatendente, "
        "CASE WHEN c.estornado THEN 'Cancelada' ELSE 'Ativa' END AS descstatus, "
        "i.descricao_id1, i.id1, i.descricao_id2, i.id2, i.descricao_id3, i.id3, i.descricao_id4, i.id4 "
        "FROM cupom c LEFT JOIN cliente k ON c.codigo = k.codigo LEFT JOIN funcion f ON c.vendedor = f.codigo "
        "LEFT JOIN funcion a ON c.atendente = a.codigo LEFT JOIN cupom9 i ON i.numero = c.numero");
}

} // namespace

bool ReceitasRealizadas::recusa(const QString &mensagem)
{
    m_terminal.interacao().bipe();
    m_terminal.interacao().alerta(mensagem);
    // Always false, so a refusal can be returned directly or chained after a failed commit.
    return false;
}

std::optional<QList<QSqlRecord>> ReceitasRealizadas::busca(FiltroReceitas &filtro, QString *erro) const
{
    // The period is normalised on the caller's own filter, passed by reference, before its strings
    // are parsed with `formatoData`; a string that does not parse gives an invalid QDate.
    normaliza_periodo(filtro.inicio, filtro.fim, m_terminal.relogio());
    const Banco &loja = m_terminal.dm().banco();
    QString sql = selecaoReceitas() + QStringLiteral(" WHERE c.data >= ? AND c.data <= ?");
    QVariantList valores{QDate::fromString(filtro.inicio, formatoData), QDate::fromString(filtro.fim, formatoData)};
    // With the terminal's `OX_Processar_Receitas_Geral` off, only the current shift's sales are
    // listed.
    if (!m_terminal.path().booleano(QStringLiteral("OX_Processar_Receitas_Geral"))) {
        sql += QStringLiteral(" AND c.Turno_Numero = ?");
        valores << m_turno.numero;
    }
    auto numero = [&](const QString &texto, const char *coluna) {
        // A blank field adds no condition. Example: " 15 " in `cliente` adds "AND c.codigo = ?"
        // bound to 15; text that is not a number binds 0.
        if (texto.trimmed().isEmpty())
            return;
        sql += QStringLiteral(" AND c.%1 = ?").arg(QLatin1StringView(coluna));
        valores << texto.trimmed().toLongLong();
    };
    numero(filtro.cliente, "codigo");
    numero(filtro.atendente, "atendente");
    numero(filtro.vendedor, "vendedor");
    numero(filtro.filial, "filial_geradora_da_receita");
    QString ids;
    for (int i = 0; i < 4; ++i) {
        const QString valor = filtro.ids[i].trimmed();
        if (valor.isEmpty())
            continue;
        // The dialect builds the condition for column id1 to id4 and the values bound to it; all
        // filled ids must hold in the same `cupom9` row.
        ids += QStringLiteral(" AND ") + loja.dialeto().condicaoPrefixo(QStringLiteral("id%1").arg(i + 1));
        valores << loja.dialeto().valoresPrefixo(valor);
    }
    if (!ids.isEmpty())
        sql += QStringLiteral(" AND c.numero IN (SELECT numero FROM cupom9 WHERE numero > 0") + ids + u')';
    // Newest sale number first.
    sql += QStringLiteral(" ORDER BY c.numero DESC");
    return loja.registros(sql, valores, erro);
}

std::optional<QSqlRecord> ReceitasRealizadas::receita(qlonglong venda) const
{
    // A failed query and an unknown number both give no record, so the caller cannot tell them
    // apart.
    const auto r = m_terminal.dm().banco().registros(selecaoReceitas() + QStringLiteral(" WHERE c.numero = ?"), {venda});
    if (!r || r->isEmpty())
        return std::nullopt;
    return r->first();
}

std::optional<QList<QSqlRecord>> ReceitasRealizadas::linhas(qlonglong venda) const
{
    // Net values come from the discount percentage: price 50, 10%, quantity 2 gives 45 per unit
    // and 90 in all. Returned quantities are summed from `cupom14` by item alone, and
    // `saldo_qtde_venda` subtracts them. The inner join on `produtos` leaves out lines whose
    // product row is gone.
    return m_terminal.dm().banco().registros(
        QStringLiteral("SELECT l.numero, l.codigo, l.item, l.qtde, l.valor, l.desconto, p.ref, p.descricao, p.un, l.marca, "
                       "p.venda AS preco, p.apagado, "
                       "l.valor - l.valor * COALESCE(l.desconto, 0) / 100 AS liquido_unitario, "
                       "(l.valor - l.valor * COALESCE(l.desconto, 0) / 100) * l.qtde AS liquido_total, "
                       "COALESCE(d.devolvida, 0) AS qtde_devolvida, l.qtde - COALESCE(d.devolvida, 0) AS saldo_qtde_venda, "
                       "v.vendedor, f.nome AS nomevendedor, v.atendente, a.nome AS nomeatendente "
                       "FROM cupom1 l JOIN produtos p ON l.codigo = p.codigo "
                       "JOIN cupom v ON v.numero = l.numero "
                       "LEFT JOIN (SELECT item, SUM(qtde_devolvida) AS devolvida FROM cupom14 GROUP BY item) d ON d.item = l.item "
                       "LEFT JOIN funcion f ON f.codigo = v.vendedor LEFT JOIN funcion a ON a.codigo = v.atendente "
                       "WHERE l.numero = ? ORDER BY l.item"),
        {venda});
}

std::optional<QList<QSqlRecord>> ReceitasRealizadas::pagamentos(qlonglong venda) const
{
    return m_terminal.dm().banco().registros(
        QStringLiteral("SELECT numero, dup, venc, valor, forma FROM cupom2 WHERE numero = ? ORDER BY dup"), {venda});
}

std::optional<QList<QSqlRecord>> ReceitasRealizadas::servicos(qlonglong venda) const
{
    return m_terminal.dm().banco().registros(
        QStringLiteral("SELECT s.numero, s.codigo, s.descricao, s.valor, s.desconto, s.vlliquido, s.issqn, s.funcion, s.un, "
                       "s.qtde, s.tempo, f.nome AS nome_funcion FROM cupom3 s JOIN funcion f ON s.funcion = f.codigo "
                       "WHERE s.numero = ?"),
        {venda});
}

std::optional<QList<QSqlRecord>> ReceitasRealizadas::despesas(qlonglong venda) const
{
    return m_terminal.dm().banco().registros(
        QStringLiteral("SELECT numero, codigo, descricao, un, qtde, valor, total, funcion, codigo_quem_executou "
                       "FROM cupom4 WHERE numero = ?"),
        {venda});
}

std::optional<QList<QSqlRecord>> ReceitasRealizadas::devolvidos(qlonglong venda) const
{
    return m_terminal.dm().banco().registros(
        QStringLiteral("SELECT numero, codigo, ref, descricao, un, barra, marca, grupo_codigo, grupo_descricao, qtde, valor, "
                       "total, data, hora, venda_origem_numero, venda_origem_data, venda_origem_hora, venda_origem_cliente "
                       "FROM cupom5 WHERE numero = ?"),
        {venda});
}

std::optional<QList<QSqlRecord>> ReceitasRealizadas::vales(qlonglong venda) const
{
    return m_terminal.dm().banco().registros(QStringLiteral("SELECT numero, documento, valor FROM cupom6 WHERE numero = ?"),
                                             {venda});
}

std::optional<QList<QSqlRecord>> ReceitasRealizadas::entregas(qlonglong venda) const
{
    return m_terminal.dm().banco().registros(
        QStringLiteral("SELECT numero, item, codigo, ref, descricao, un, qtde, status, data_para_entregar, hora_para_entrega "
                       "FROM cupom11 WHERE numero = ? ORDER BY item"),
        {venda});
}

QSqlRecord ReceitasRealizadas::enderecoEntrega(qlonglong venda) const
{
    const auto r = m_terminal.dm().banco().registros(
        QStringLiteral("SELECT enderecoentrega, bairroentrega, cidadeentrega, obsentrega FROM cupom10 WHERE numero = ?"),
        {venda});
    // An empty record means no address or a failed query; `gravaEnderecoEntrega` relies on this to
    // choose between update and insert.
    return r && !r->isEmpty() ? r->first() : QSqlRecord();
}

bool ReceitasRealizadas::cancelada(qlonglong venda) const
{
    auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT estornado FROM cupom WHERE numero = ?"), {venda});
    // False also when the query fails or the sale does not exist.
    return q && q->next() && q->value(0).toBool();
}

QString ReceitasRealizadas::nomeFuncionario(int codigo) const
{
    // An empty name when `nome_funcionario` finds none.
    return nome_funcionario(m_terminal.dm().banco(), codigo).value_or(QString());
}

bool ReceitasRealizadas::trocaVendedor(qlonglong venda, const std::function<std::optional<Usuario>()> &pesquisa)
{
    // The order matters: permission 219, then the sale must exist and not be cancelled, and only
    // then is the operator asked for the new seller.
    if (!m_terminal.permissoes().autorizado(219))
        return recusa(QStringLiteral("Usuário não autorizado a realizar a operação !!"));
    const Banco &loja = m_terminal.dm().banco();
    auto q = loja.consulta(QStringLiteral("SELECT c.data, c.hora, c.total, c.codigo, k.nome, c.vendedor, c.estornado "
                                          "FROM cupom c LEFT JOIN cliente k ON k.codigo = c.codigo WHERE c.numero = ?"),
                           {venda});
    if (!q || !q->next())
        return recusa(QStringLiteral("Não existe movimento para alterar !"));
    if (q->value(6).toBool())
        return recusa(receitaCancelada);
    const auto novo = pesquisa();
    // No seller chosen: the operator gave up, so nothing is shown and false is returned.
    if (!novo)
        return false;
    // The old seller is read from the query before the update, for the log.
    const int antigo = q->value(5).toInt();
    Transacao t(loja);
    t.executa(QStringLiteral("UPDATE cupom SET vendedor = ? WHERE numero = ?"), {novo->codigo, venda});
    if (!t.commit())
        return recusa(t.erro());
    // Logged only after a successful commit; `.arg(venda)` fills %1, the three-value `.arg` fills
    // %2 to %4, and the rest fill %5 to %10 in order.
    m_terminal.log().grava_log(
        QStringLiteral("TROCA DE VENDEDOR EM RECEITA : VENDA REALIZADA EM %1 %2 %3 R$ %4 CLIENTE :%5 %6 ANTIGO:%7 %8 PARA %9 %10")
            .arg(venda)
            .arg(q->value(0).toDate().toString(formatoData), q->value(1).toTime().toString(QStringLiteral("HH:mm:ss")),
                 formata_valor(q->value(2).toDouble()).trimmed())
            .arg(q->value(3).toInt())
            .arg(q->value(4).toString())
            .arg(antigo)
            .arg(nomeFuncionario(antigo))
            .arg(novo->codigo)
            .arg(novo->nome));
    return true;
}

bool ReceitasRealizadas::trocaEntregador(qlonglong venda, int vendedorLinha, const Usuario &novo)
{
    // No permission or cancellation check here. The sale's seller and the `cr` rows of its
    // `movimento` change in one transaction, so both commit or neither does.
    const Banco &loja = m_terminal.dm().banco();
    Transacao t(loja);
    t.executa(QStringLiteral("UPDATE cupom SET vendedor = ? WHERE numero = ?"), {novo.codigo, venda});
    t.executa(QStringLiteral("UPDATE cr SET codigo_func_responsavel = ? WHERE movimento = "
                             "(SELECT movimento FROM cupom WHERE numero = ?)"),
              {novo.codigo, venda});
    if (!t.commit())
        return recusa(t.erro());
    // The old code comes from the caller's `vendedorLinha`, not from the database.
    m_terminal.log().grava_log(QStringLiteral("TROCA DO VENDEDOR/ENTREGADOR NO TEM DA RECEITA NRo.%1 ANTES:%2 %3 PARA :%4 %5")
                                   .arg(venda)
                                   .arg(vendedorLinha)
                                   .arg(nomeFuncionario(vendedorLinha))
                                   .arg(novo.codigo)
                                   .arg(novo.nome));
    return true;
}

bool ReceitasRealizadas::podeEditarCliente(int cliente, bool consumidorProibido)
{
    if (!m_terminal.permissoes().autorizado(200))
        return recusa(QStringLiteral("Usuário não autorizado a realizar a a operação !(200)"));
    // The consumer customer is refused only when the caller forbids it.
    if (consumidorProibido && cliente == m_terminal.consumidor().codigo)
        return recusa(QStringLiteral("Não é permitido alterar o cadastro do cliente consumidor !"));
    return true;
}

bool ReceitasRealizadas::editaCliente(qlonglong venda, int cliente, const QString &nomeAntes,
                                      const std::function<bool(int)> &cadastro)
{
    if (!cadastro) {
        m_terminal.interacao().alerta(naoDisponivel);
        return false;
    }
    // Logged before the edit dialog opens, whether or not the edit is then saved.
    m_terminal.log().grava_log(
        QStringLiteral("EDIÇÂO DO CADASTRO DO CLIENTE PELA VISUALIZAÇÃO DA RECEITA : RECEITA NRo. %1 %2").arg(venda).arg(nomeAntes));
    if (!cadastro(cliente))
        return false;
    const auto registro = Catalogo(m_terminal.dm().banco(), m_terminal.relogio()).clientePorCodigo(cliente);
    const QString nome = registro ? registro->value(QStringLiteral("nome")).toString() : nomeAntes;
    // True only when the name changed and the update committed; a customer not found after the
    // edit keeps the old name and gives false.
    if (nome == nomeAntes)
        return false;
    Transacao t(m_terminal.dm().banco());
    t.executa(QStringLiteral("UPDATE cupom SET nome_cliente = ? WHERE numero = ?"), {nome, venda});
    return t.commit() || recusa(t.erro());
}

bool ReceitasRealizadas::programaEntrega(qlonglong venda, const QSqlRecord &linha,
                                         const std::function<std::optional<QDateTime>(const QDateTime &)> &dialogo)
{
    const qlonglong item = linha.value(QStringLiteral("item")).toLongLong();
    const Banco &loja = m_terminal.dm().banco();
    // The check is by item alone, across all sales.
    auto q = loja.consulta(QStringLiteral("SELECT 1 FROM cupom11 WHERE item = ?"), {item});
    if (q && q->next())
        return recusa(QStringLiteral("A entrega para este produto já foi programada !"));
    // Stops unless the operator confirms the alert.
    if (!m_terminal.interacao().alerta(QStringLiteral("O produto selecionado será programado para ser entregue ?!"), 1))
        return false;
    if (!dialogo) {
        m_terminal.interacao().alerta(naoDisponivel);
        return false;
    }
    // The dialog opens at the current time; no answer means cancelled.
    const auto quando = dialogo(m_terminal.relogio().agora());
    if (!quando)
        return false;
    Transacao t(loja);
    // The row copies the sale line's fields and starts with status "A".
    t.insere(QStringLiteral("cupom11"), {{QStringLiteral("numero"), venda},
                                         {QStringLiteral("item"), item},
                                         {QStringLiteral("codigo"), linha.value(QStringLiteral("codigo"))},
                                         {QStringLiteral("ref"), linha.value(QStringLiteral("ref"))},
                                         {QStringLiteral("descricao"), linha.value(QStringLiteral("descricao"))},
                                         {QStringLiteral("un"), linha.value(QStringLiteral("un"))},
                                         {QStringLiteral("marca"), linha.value(QStringLiteral("marca"))},
                                         {QStringLiteral("qtde"), linha.value(QStringLiteral("qtde"))},
                                         {QStringLiteral("status"), QStringLiteral("A")},
                                         {QStringLiteral("data_para_entregar"), quando->date()},
                                         {QStringLiteral("hora_para_entrega"), quando->time()}});
    return t.commit() || recusa(t.erro());
}

bool ReceitasRealizadas::cancelaEntrega(qlonglong venda, qlonglong item)
{
    const Banco &loja = m_terminal.dm().banco();
    // The check matches both the sale number and the item.
    auto q = loja.consulta(QStringLiteral("SELECT 1 FROM cupom11 WHERE numero = ? AND item = ?"), {venda, item});
    if (!q || !q->next())
        return recusa(QStringLiteral("Não existe entrega para cancelar !"));
    if (!m_terminal.interacao().alerta(QStringLiteral("Deseja cancelar a programação da entrega ?!"), 1))
        return false;
    Transacao t(loja);
    t.executa(QStringLiteral("DELETE FROM cupom11 WHERE numero = ? AND item = ?"), {venda, item});
    return t.commit() || recusa(t.erro());
}

bool ReceitasRealizadas::gravaEnderecoEntrega(qlonglong venda, const QString &endereco, const QString &bairro,
                                              const QString &cidade, const QString &obs)
{
    const Banco &loja = m_terminal.dm().banco();
    const Valores valores{{QStringLiteral("enderecoentrega"), endereco},
                          {QStringLiteral("bairroentrega"), bairro},
                          {QStringLiteral("cidadeentrega"), cidade},
                          {QStringLiteral("obsentrega"), obs}};
    Transacao t(loja);
    // Updates the sale's existing `cupom10` row, or inserts one keyed by the sale number.
    if (!enderecoEntrega(venda).isEmpty())
        t.atualiza(QStringLiteral("cupom10"), valores, QStringLiteral("numero = ?"), {venda});
    else
        t.insere(QStringLiteral("cupom10"), Valores{{QStringLiteral("numero"), venda}} + valores);
    return t.commit() || recusa(t.erro());
}

bool ReceitasRealizadas::refazVenda(qlonglong venda, VendaEmCurso &emCurso)
{
    // The left join on `produtos` keeps lines whose product is gone; their price, minimum, shelf
    // and box are then null and read as 0 or empty. The code reads fields by position 0 to 18, so
    // the column order must stay as it is.
    const auto linhas = m_terminal.dm().banco().registros(
        QStringLiteral("SELECT l.codigo, l.barra, l.ref, l.descricao, l.un, l.marca, l.linha, l.qtde, l.valor, l.desconto, "
                       "l.custo, p.venda, p.minimo, p.prateleira, p.box, v.atendente, a.nome, v.vendedor, f.nome "
                       "FROM cupom1 l JOIN cupom v ON v.numero = l.numero LEFT JOIN produtos p ON p.codigo = l.codigo "
                       "LEFT JOIN funcion a ON a.codigo = v.atendente LEFT JOIN funcion f ON f.codigo = v.vendedor "
                       "WHERE l.numero = ? ORDER BY l.item"),
        {venda});
    if (!linhas)
        return recusa(QStringLiteral("Não foi possível ler a receita !"));
    for (const QSqlRecord &r : *linhas) {
        auto v = [&r](int i) { return r.value(i); };
        LinhaVenda l;
        l.codigo = v(0).toInt();
        l.barra = v(1).toString();
        l.ref = v(2).toString();
        l.descricao = v(3).toString();
        l.un = v(4).toString();
        l.marca = v(5).toString();
        l.linha = tira_acentos(v(6).toString());
        l.qtde = v(7).toDouble();
        l.valor = arredonda_abnt(v(8).toDouble(), 4);
        l.descontop = arredonda_abnt(v(9).toDouble(), 3);
        l.custo = arredonda_abnt(v(10).toDouble(), 2);
        // Derived values are recomputed rather than read. Example: price 10, 5% discount, quantity
        // 3 gives discount 0.5, unit net 9.5, net 28.5, gross 30.
        l.desconto = arredonda_abnt(l.valor * l.descontop / 100, 4);
        l.liquidou = arredonda_abnt(l.valor - l.valor * l.descontop / 100, 4);
        l.liquido = arredonda_abnt(l.liquidou * l.qtde, 4);
        l.preco = arredonda_abnt(v(11).toDouble(), 4);
        l.minimo = arredonda_abnt(v(12).toDouble(), 4);
        l.bruto = arredonda_abnt(l.qtde * l.valor, 4);
        l.prateleira = v(13).toString();
        l.box = v(14).toString();
        l.tipo = TipoLinha::Produto;
        l.codigoAtendente = v(15).toInt();
        l.nomeAtendente = v(16).toString();
        l.codigoVendedor = v(17).toInt();
        l.nomeVendedor = v(18).toString();
        QString erro;
        // Stops at the first line that cannot be written; lines already written are not removed
        // here.
        if (!emCurso.gravaLinha(l, &erro))
            return recusa(erro);
    }
    return true;
}

} // namespace orvex

#include "linhas_venda.h"

#include "data/banco.h"
#include "data/funcoes.h"

#include <QSqlRecord>

namespace orvex {

QString desc_tipo(int tipo)
{
    switch (tipo) {
    case LinhaProduto:
        return QStringLiteral("Venda");
    case LinhaTituloReceber:
        return QStringLiteral("Rcto.Título");
    case LinhaDevolucao:
        return QStringLiteral("Devolução");
    case LinhaDespesa:
        return QStringLiteral("Despesas");
    case LinhaServico:
        return QStringLiteral("Serviços");
    default:
        return {};
    }
}

TotaisVenda calcula_totais(const QList<LinhaVenda> &linhas, QList<double> *titulosPagar)
{
    TotaisVenda t;
    for (const LinhaVenda &l : linhas) {
        if (l.devolucao || l.devolucaoFornecedor) {
            t.devolucao += l.bruto;
            continue;
        }
        t.bruto += l.bruto;
        t.liquido += l.liquido;
        t.desconto += l.desconto * l.qtde;
        t.minimo += l.minimo * l.qtde;
        switch (l.tipo) {
        case LinhaTituloReceber:
            t.cr += l.liquido;
            break;
        case LinhaDespesa:
            t.despesas += l.liquido;
            break;
        case LinhaServico:
            t.mo += l.bruto;
            break;
        case LinhaTituloPagar:
            if (titulosPagar)
                titulosPagar->append(l.liquido);
            break;
        default:
            break;
        }
    }
    // Every figure as the screen shows it.
    for (double *v : {&t.bruto, &t.desconto, &t.liquido, &t.minimo, &t.mo, &t.despesas, &t.devolucao, &t.cr})
        *v = arredonda_abnt(*v, 2);
    return t;
}

namespace {

const QString colunas = QStringLiteral(
    "rowid, codigo, numero, ref, marca, descricao, un, serie, estoque, qtde, valor, descontop, liquidou, liquido, preco, "
    "minimo, desconto, bruto, custo, prateleira, box, linha, barra, informacao_complementar, descricao_alternativa, mo, "
    "promocao, devolucao, devolucao_fornecedor, produto_nao_entregue, destino, cupom, codigocli, osnro, "
    "numero_do_item_para_devolucao, codigo_grupo, tipo, codigo_atendente, codigo_vendedor, nome_atendente, "
    "nome_vendedor, nome_cliente, data_ultima_compra, data_ultima_venda, data_entrega, hora_entrega, vl_juro, "
    "vl_multa, vBCSTRet, vICMSSTRet, pST");

LinhaVenda deRegistro(const QSqlRecord &r)
{
    auto t = [&r](const char *c) { return r.value(QString::fromLatin1(c)).toString(); };
    auto d = [&r](const char *c) { return r.value(QString::fromLatin1(c)).toDouble(); };
    auto i = [&r](const char *c) { return r.value(QString::fromLatin1(c)).toInt(); };
    auto b = [&r](const char *c) { return booleano(r.value(QString::fromLatin1(c))); };
    auto data = [&r](const char *c) { return r.value(QString::fromLatin1(c)).toDate(); };
    LinhaVenda l;
    l.linha = r.value(QStringLiteral("rowid")).toLongLong();
    l.codigo = i("codigo");
    l.numero = t("numero");
    l.ref = t("ref");
    l.marca = t("marca");
    l.descricao = t("descricao");
    l.un = t("un");
    l.serie = t("serie");
    l.estoque = d("estoque");
    l.qtde = d("qtde");
    l.valor = d("valor");
    l.descontop = d("descontop");
    l.liquidou = d("liquidou");
    l.liquido = d("liquido");
    l.preco = d("preco");
    l.minimo = d("minimo");
    l.desconto = d("desconto");
    l.bruto = d("bruto");
    l.custo = d("custo");
    l.prateleira = t("prateleira");
    l.box = t("box");
    l.linhaProduto = t("linha");
    l.barra = t("barra");
    l.informacaoComplementar = t("informacao_complementar");
    l.descricaoAlternativa = t("descricao_alternativa");
    l.mo = b("mo");
    l.promocao = b("promocao");
    l.devolucao = b("devolucao");
    l.devolucaoFornecedor = b("devolucao_fornecedor");
    l.produtoNaoEntregue = b("produto_nao_entregue");
    l.destino = i("destino");
    l.cupom = i("cupom");
    l.codigocli = i("codigocli");
    l.osnro = i("osnro");
    l.itemDevolucao = i("numero_do_item_para_devolucao");
    l.codigoGrupo = i("codigo_grupo");
    l.tipo = i("tipo");
    l.codigoAtendente = i("codigo_atendente");
    l.codigoVendedor = i("codigo_vendedor");
    l.nomeAtendente = t("nome_atendente");
    l.nomeVendedor = t("nome_vendedor");
    l.nomeCliente = t("nome_cliente");
    l.dataUltimaCompra = data("data_ultima_compra");
    l.dataUltimaVenda = data("data_ultima_venda");
    l.dataEntrega = data("data_entrega");
    l.horaEntrega = r.value(QStringLiteral("hora_entrega")).toTime();
    l.vlJuro = d("vl_juro");
    l.vlMulta = d("vl_multa");
    l.vBCSTRet = d("vBCSTRet");
    l.vICMSSTRet = d("vICMSSTRet");
    l.pST = d("pST");
    return l;
}

QVariant dataOuNulo(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

Valores paraValores(const LinhaVenda &l)
{
    return {
        {QStringLiteral("codigo"), l.codigo},
        {QStringLiteral("numero"), l.numero},
        {QStringLiteral("ref"), l.ref},
        {QStringLiteral("marca"), tira_acentos(l.marca)},
        {QStringLiteral("descricao"), tira_acentos(l.descricao)},
        {QStringLiteral("un"), l.un},
        {QStringLiteral("serie"), l.serie},
        {QStringLiteral("estoque"), l.estoque},
        {QStringLiteral("qtde"), l.qtde},
        {QStringLiteral("valor"), l.valor},
        {QStringLiteral("descontop"), l.descontop},
        {QStringLiteral("liquidou"), l.liquidou},
        {QStringLiteral("liquido"), l.liquido},
        {QStringLiteral("preco"), l.preco},
        {QStringLiteral("minimo"), l.minimo},
        {QStringLiteral("desconto"), l.desconto},
        {QStringLiteral("bruto"), l.bruto},
        {QStringLiteral("custo"), l.custo},
        {QStringLiteral("prateleira"), l.prateleira},
        {QStringLiteral("box"), l.box},
        {QStringLiteral("linha"), l.linhaProduto},
        {QStringLiteral("barra"), l.barra},
        {QStringLiteral("informacao_complementar"), tira_acentos(l.informacaoComplementar)},
        {QStringLiteral("descricao_alternativa"), l.descricaoAlternativa.isEmpty() ? QVariant() : QVariant(tira_acentos(l.descricaoAlternativa))},
        {QStringLiteral("mo"), l.mo},
        {QStringLiteral("promocao"), l.promocao},
        {QStringLiteral("devolucao"), l.devolucao},
        {QStringLiteral("devolucao_fornecedor"), l.devolucaoFornecedor},
        {QStringLiteral("produto_nao_entregue"), l.produtoNaoEntregue},
        {QStringLiteral("destino"), l.destino},
        {QStringLiteral("cupom"), l.cupom},
        {QStringLiteral("codigocli"), l.codigocli},
        {QStringLiteral("osnro"), l.osnro},
        {QStringLiteral("numero_do_item_para_devolucao"), l.itemDevolucao},
        {QStringLiteral("codigo_grupo"), l.codigoGrupo ? QVariant(l.codigoGrupo) : QVariant()},
        {QStringLiteral("tipo"), l.tipo},
        {QStringLiteral("codigo_atendente"), l.codigoAtendente},
        {QStringLiteral("codigo_vendedor"), l.codigoVendedor},
        {QStringLiteral("nome_atendente"), l.nomeAtendente},
        {QStringLiteral("nome_vendedor"), l.nomeVendedor},
        {QStringLiteral("nome_cliente"), l.nomeCliente},
        {QStringLiteral("data_ultima_compra"), dataOuNulo(l.dataUltimaCompra)},
        {QStringLiteral("data_ultima_venda"), dataOuNulo(l.dataUltimaVenda)},
        {QStringLiteral("data_entrega"), dataOuNulo(l.dataEntrega)},
        {QStringLiteral("hora_entrega"), l.horaEntrega.isValid() ? QVariant(l.horaEntrega) : QVariant()},
        {QStringLiteral("vl_juro"), l.vlJuro},
        {QStringLiteral("vl_multa"), l.vlMulta},
        {QStringLiteral("vBCSTRet"), l.vBCSTRet},
        {QStringLiteral("vICMSSTRet"), l.vICMSSTRet},
        {QStringLiteral("pST"), l.pST},
    };
}

} // namespace

LinhasVenda::LinhasVenda(const Banco &local)
    : m_local(local)
{
}

QList<LinhaVenda> LinhasVenda::linhas() const
{
    QList<LinhaVenda> lista;
    const auto registros = m_local.registros(QStringLiteral("SELECT %1 FROM venda ORDER BY rowid").arg(colunas));
    for (const QSqlRecord &r : registros.value_or(QList<QSqlRecord>{}))
        lista << deRegistro(r);
    return lista;
}

std::optional<LinhaVenda> LinhasVenda::linha(qlonglong id) const
{
    auto q = m_local.consulta(QStringLiteral("SELECT %1 FROM venda WHERE rowid = ?").arg(colunas), {id});
    if (!q || !q->next())
        return std::nullopt;
    return deRegistro(q->record());
}

std::optional<qlonglong> LinhasVenda::grava(const LinhaVenda &linha, QString *erro) const
{
    const Valores valores = paraValores(linha);
    if (linha.linha != 0) {
        if (!m_local.atualiza(QStringLiteral("venda"), valores, QStringLiteral("rowid = ?"), {linha.linha}, erro))
            return std::nullopt;
        return linha.linha;
    }
    QVariantList parametros;
    const QString sql = m_local.sqlInsere(QStringLiteral("venda"), valores, &parametros) + QStringLiteral(" RETURNING rowid");
    auto q = m_local.consulta(sql, parametros, erro);
    if (!q || !q->next())
        return std::nullopt;
    return q->value(0).toLongLong();
}

bool LinhasVenda::apaga(qlonglong id, QString *erro) const
{
    return m_local.executa(QStringLiteral("DELETE FROM venda WHERE rowid = ?"), {id}, erro);
}

TotaisVenda LinhasVenda::soma(const QDate &hoje, QString *erro) const
{
    QList<double> titulosPagar;
    const TotaisVenda totais = calcula_totais(linhas(), &titulosPagar);
    // The payable titles are paid with store credit: one payment row each,
    // rebuilt on every run so a title is never counted twice.
    Transacao t(m_local);
    t.executa(QStringLiteral("DELETE FROM venda1 WHERE forma = ? AND valor < 0"), {QStringLiteral("VALE COMPRAS")});
    for (double liquido : std::as_const(titulosPagar))
        t.insere(QStringLiteral("venda1"), {{QStringLiteral("venc"), hoje}, {QStringLiteral("valor"), -liquido},
                                            {QStringLiteral("vlnominal"), -liquido},
                                            {QStringLiteral("forma"), QStringLiteral("VALE COMPRAS")},
                                            {QStringLiteral("evento"), 0}});
    if (!t.commit() && erro)
        *erro = t.erro();
    return totais;
}

bool LinhasVenda::limpa_venda(QString *erro) const
{
    Transacao t(m_local);
    t.executa(QStringLiteral("DELETE FROM venda"));
    t.executa(QStringLiteral("DELETE FROM venda1"));
    t.executa(QStringLiteral("DELETE FROM venda2"));
    if (!t.commit()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

double LinhasVenda::total_sem_devolucao() const
{
    auto q = m_local.consulta(QStringLiteral("SELECT COALESCE(SUM(liquido), 0) FROM venda WHERE devolucao IS NOT TRUE"));
    return q && q->next() ? q->value(0).toDouble() : 0.0;
}

double LinhasVenda::total_original() const
{
    auto q = m_local.consulta(QStringLiteral("SELECT COALESCE(SUM(preco * qtde), 0) FROM venda"));
    return q && q->next() ? q->value(0).toDouble() : 0.0;
}

int LinhasVenda::os_carregada() const
{
    auto q = m_local.consulta(QStringLiteral("SELECT osnro, count(osnro) FROM venda GROUP BY osnro"));
    QVariant ultimo;
    while (q && q->next())
        ultimo = q->value(0);
    return ultimo.isNull() ? -1 : ultimo.toInt();
}

} // namespace orvex

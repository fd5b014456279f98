#include "linhas_venda.h"

#include "data/banco.h"
#include "data/funcoes.h"

#include <QSqlRecord>

namespace orvex {

QString desc_tipo(TipoLinha tipo)
{
    switch (tipo) {
    case TipoLinha::Produto:
        return QStringLiteral("Venda");
    case TipoLinha::TituloReceber:
        return QStringLiteral("Rcto.Título");
    case TipoLinha::Devolucao:
        return QStringLiteral("Devolução");
    case TipoLinha::Despesa:
        return QStringLiteral("Despesas");
    case TipoLinha::Servico:
        return QStringLiteral("Serviços");
    default:
        return {};
    }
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
    l.tipo = TipoLinha(i("tipo"));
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
        {QStringLiteral("tipo"), int(l.tipo)},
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
    // One pass in the engine over the figures the totals need.
    TotaisVenda t;
    auto q = m_local.consulta(QStringLiteral(
        "SELECT "
        "COALESCE(SUM(CASE WHEN r THEN 0 ELSE bruto END), 0), "
        "COALESCE(SUM(CASE WHEN r THEN 0 ELSE liquido END), 0), "
        "COALESCE(SUM(CASE WHEN r THEN 0 ELSE desconto * qtde END), 0), "
        "COALESCE(SUM(CASE WHEN r THEN 0 ELSE minimo * qtde END), 0), "
        "COALESCE(SUM(CASE WHEN NOT r AND tipo = 9 THEN bruto ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN NOT r AND tipo = 8 THEN liquido ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN r THEN bruto ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN NOT r AND tipo = 1 THEN liquido ELSE 0 END), 0), "
        "COALESCE(SUM(CASE WHEN NOT r AND tipo = 10 THEN 1 ELSE 0 END), 0) "
        "FROM (SELECT COALESCE(bruto, 0) AS bruto, COALESCE(liquido, 0) AS liquido, COALESCE(desconto, 0) AS desconto, "
        "COALESCE(minimo, 0) AS minimo, COALESCE(qtde, 0) AS qtde, tipo, "
        "(devolucao IS TRUE OR devolucao_fornecedor IS TRUE) AS r FROM venda)"),
        {}, erro);
    int titulosPagar = 0;
    if (q && q->next()) {
        double *campos[] = {&t.bruto, &t.liquido, &t.desconto, &t.minimo, &t.mo, &t.despesas, &t.devolucao, &t.cr};
        for (int i = 0; i < 8; ++i)
            *campos[i] = arredonda_abnt(q->value(i).toDouble(), 2);
        titulosPagar = q->value(8).toInt();
    }

    // The payable titles are paid with store credit: one payment row each,
    // rebuilt so a title is never counted twice; nothing is written when
    // there is none and there was none.
    auto existentes = m_local.consulta(QStringLiteral("SELECT count(*) FROM venda1 WHERE forma = ? AND valor < 0"),
                                       {QStringLiteral("VALE COMPRAS")});
    if (titulosPagar == 0 && existentes && existentes->next() && existentes->value(0).toInt() == 0)
        return t;
    Transacao transacao(m_local);
    transacao.executa(QStringLiteral("DELETE FROM venda1 WHERE forma = ? AND valor < 0"), {QStringLiteral("VALE COMPRAS")});
    transacao.executa(QStringLiteral("INSERT INTO venda1 (venc, valor, vlnominal, forma, evento) "
                                     "SELECT ?, -liquido, -liquido, ?, 0 FROM venda WHERE tipo = 10 "
                                     "AND devolucao IS NOT TRUE AND devolucao_fornecedor IS NOT TRUE ORDER BY rowid"),
                      {hoje, QStringLiteral("VALE COMPRAS")});
    if (!transacao.commit() && erro)
        *erro = transacao.erro();
    return t;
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

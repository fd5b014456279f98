#include "venda_em_curso.h"

#include "data/banco.h"

namespace orvex {

void CabecalhoVenda::novaVenda()
{
    CabecalhoVenda nova;
    nova.atendente = atendente;
    nova.nomeAtendente = nomeAtendente;
    nova.vendedor = vendedor;
    nova.nomeVendedor = nomeVendedor;
    *this = nova;
}

ServicoCliente servico_do_cliente(const Banco &loja, const QSqlRecord &cliente)
{
    const int codigo = cliente.value(QStringLiteral("servico_codigo")).toInt();
    if (!cliente.value(QStringLiteral("servico_cobrar_taxa")).toBool() || codigo <= 0)
        return {};
    auto q = loja.consulta(QStringLiteral("SELECT descricao, valor FROM servicos WHERE codigo = ?"), {codigo});
    if (!q || !q->next())
        return {};
    return {codigo, q->value(0).toString(), q->value(1).toDouble()};
}

void aplica_servico(CabecalhoVenda &cabecalho, const ServicoCliente &servico)
{
    cabecalho.codigoServico = servico.codigo;
    cabecalho.descricaoServico = servico.descricao;
    cabecalho.valorServico = servico.valor;
}

VendaEmCurso::VendaEmCurso(const Banco &local, const Banco &loja)
    : m_local(local)
    , m_loja(loja)
{
}

CabecalhoVenda VendaEmCurso::cabecalho() const
{
    CabecalhoVenda c;
    auto q = m_local.consulta(QStringLiteral("SELECT codigocli, nome_cliente, codigo_atendente, nome_atendente, "
                                             "codigo_vendedor, nome_vendedor, id1, id2, id3, id4, codigo_servico, "
                                             "descricao_servico, valor_servico, tele_entrega, data_entrega, "
                                             "hora_entrega, frete, enderecoentrega, bairroentrega, cidadeentrega, "
                                             "obsentrega, fechamento FROM vendacab"));
    if (!q || !q->next())
        return c;
    c.cliente = q->value(0).toInt();
    c.nomeCliente = q->value(1).toString();
    c.atendente = q->value(2).toInt();
    c.nomeAtendente = q->value(3).toString();
    c.vendedor = q->value(4).toInt();
    c.nomeVendedor = q->value(5).toString();
    for (int i = 0; i < 4; ++i)
        c.id[i] = q->value(6 + i).toString();
    c.codigoServico = q->value(10).toInt();
    c.descricaoServico = q->value(11).toString();
    c.valorServico = q->value(12).toDouble();
    c.teleEntrega = q->value(13).toBool();
    c.dataEntrega = q->value(14).toDate();
    c.horaEntrega = q->value(15).toTime();
    c.frete = q->value(16).toDouble();
    c.enderecoEntrega = q->value(17).toString();
    c.bairroEntrega = q->value(18).toString();
    c.cidadeEntrega = q->value(19).toString();
    c.obsEntrega = q->value(20).toString();
    c.fechamento = q->value(21).toString();
    return c;
}

bool VendaEmCurso::grava(const CabecalhoVenda &c, QString *erro) const
{
    Transacao t(m_local);
    grava(t, c);
    if (!t.commit()) {
        if (erro)
            *erro = t.erro();
        return false;
    }
    return true;
}

void VendaEmCurso::grava(Transacao &t, const CabecalhoVenda &c)
{
    t.executa(QStringLiteral("DELETE FROM vendacab"));
    t.insere(QStringLiteral("vendacab"), {{QStringLiteral("codigocli"), c.cliente},
                                          {QStringLiteral("nome_cliente"), c.nomeCliente},
                                          {QStringLiteral("codigo_atendente"), c.atendente},
                                          {QStringLiteral("nome_atendente"), c.nomeAtendente},
                                          {QStringLiteral("codigo_vendedor"), c.vendedor},
                                          {QStringLiteral("nome_vendedor"), c.nomeVendedor},
                                          {QStringLiteral("id1"), c.id[0]},
                                          {QStringLiteral("id2"), c.id[1]},
                                          {QStringLiteral("id3"), c.id[2]},
                                          {QStringLiteral("id4"), c.id[3]},
                                          {QStringLiteral("codigo_servico"), c.codigoServico},
                                          {QStringLiteral("descricao_servico"), c.descricaoServico},
                                          {QStringLiteral("valor_servico"), c.valorServico},
                                          {QStringLiteral("tele_entrega"), c.teleEntrega},
                                          {QStringLiteral("data_entrega"), c.dataEntrega.isValid() ? QVariant(c.dataEntrega) : QVariant()},
                                          {QStringLiteral("hora_entrega"), c.horaEntrega.isValid() ? QVariant(c.horaEntrega) : QVariant()},
                                          {QStringLiteral("frete"), c.frete},
                                          {QStringLiteral("enderecoentrega"), c.enderecoEntrega},
                                          {QStringLiteral("bairroentrega"), c.bairroEntrega},
                                          {QStringLiteral("cidadeentrega"), c.cidadeEntrega},
                                          {QStringLiteral("obsentrega"), c.obsEntrega},
                                          {QStringLiteral("fechamento"), c.fechamento}});
}

CabecalhoVenda VendaEmCurso::restaura() const
{
    CabecalhoVenda c = cabecalho();
    if (c.cliente != 0) {
        auto q = m_loja.consulta(QStringLiteral("SELECT nome FROM cliente WHERE codigo = ?"), {c.cliente});
        if (q && q->next()) {
            c.nomeCliente = q->value(0).toString();
        } else {
            c.cliente = 0;
            c.nomeCliente.clear();
            aplica_servico(c, {});
        }
    }
    return c;
}

int VendaEmCurso::quantidadeLinhas() const
{
    auto q = m_local.consulta(QStringLiteral("SELECT count(*) FROM venda"));
    return q && q->next() ? q->value(0).toInt() : 0;
}

double VendaEmCurso::totalLinhas() const
{
    auto q = m_local.consulta(QStringLiteral("SELECT COALESCE(SUM(liquido), 0) FROM venda WHERE devolucao IS NOT TRUE AND devolucao_fornecedor IS NOT TRUE"));
    return q && q->next() ? q->value(0).toDouble() : 0.0;
}

} // namespace orvex

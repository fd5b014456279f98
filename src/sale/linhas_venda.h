#pragma once

#include "data/colunas.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace orvex {

// Kinds of line of the sale in progress (`venda.tipo`).
enum class TipoLinha {
    Produto = 0,
    TituloReceber = 1,
    Devolucao = 2,
    DevolucaoFornecedor = 3,
    Despesa = 8,
    Servico = 9,
    TituloPagar = 10,
};
QString desc_tipo(TipoLinha tipo); // the name shown in the grid

// One row of the private `venda` table: a line of the sale in progress, in
// numbers (the screen shows them formatted). The line being typed is one too.
struct LinhaVenda {
    qlonglong id = 0; // the row in the private table (0: not written yet)
    int codigo = 0;
    QString numero; // similar key
    QString ref, marca, descricao, un, serie;
    double estoque = 0, qtde = 0, valor = 0, descontop = 0;
    double liquidou = 0; // unit net price
    double liquido = 0;  // the line's net total
    double preco = 0, minimo = 0;
    double desconto = 0; // discount per unit, in money
    double bruto = 0, custo = 0;
    QString prateleira, box;
    QString linha; // the product's line (category)
    QString barra, informacaoComplementar, descricaoAlternativa;
    bool mo = false, promocao = false, devolucao = false, devolucaoFornecedor = false, produtoNaoEntregue = false;
    int destino = 0, cupom = 0, codigocli = 0, osnro = 0, itemDevolucao = 0, codigoGrupo = 0;
    TipoLinha tipo = TipoLinha::Produto;
    int codigoAtendente = 0, codigoVendedor = 0;
    QString nomeAtendente, nomeVendedor, nomeCliente;
    QDate dataUltimaCompra, dataUltimaVenda, dataEntrega;
    QTime horaEntrega;
    double vlJuro = 0, vlMulta = 0, vBCSTRet = 0, vICMSSTRet = 0, pST = 0;

    // Every column with its field: reading and writing a line go through this list.
    template <class L, class F>
    static void colunas(L &l, F &&f)
    {
        f("codigo", l.codigo);
        f("numero", l.numero);
        f("ref", l.ref);
        f("marca", l.marca, Gravacao::SemAcentos);
        f("descricao", l.descricao, Gravacao::SemAcentos);
        f("un", l.un);
        f("serie", l.serie);
        f("estoque", l.estoque);
        f("qtde", l.qtde);
        f("valor", l.valor);
        f("descontop", l.descontop);
        f("liquidou", l.liquidou);
        f("liquido", l.liquido);
        f("preco", l.preco);
        f("minimo", l.minimo);
        f("desconto", l.desconto);
        f("bruto", l.bruto);
        f("custo", l.custo);
        f("prateleira", l.prateleira);
        f("box", l.box);
        f("linha", l.linha);
        f("barra", l.barra);
        f("informacao_complementar", l.informacaoComplementar, Gravacao::SemAcentos);
        f("descricao_alternativa", l.descricaoAlternativa, Gravacao::SemAcentosVazioNulo);
        f("mo", l.mo);
        f("promocao", l.promocao);
        f("devolucao", l.devolucao);
        f("devolucao_fornecedor", l.devolucaoFornecedor);
        f("produto_nao_entregue", l.produtoNaoEntregue);
        f("destino", l.destino);
        f("cupom", l.cupom);
        f("codigocli", l.codigocli);
        f("osnro", l.osnro);
        f("numero_do_item_para_devolucao", l.itemDevolucao);
        f("codigo_grupo", l.codigoGrupo, Gravacao::VazioNulo);
        f("tipo", l.tipo);
        f("codigo_atendente", l.codigoAtendente);
        f("codigo_vendedor", l.codigoVendedor);
        f("nome_atendente", l.nomeAtendente);
        f("nome_vendedor", l.nomeVendedor);
        f("nome_cliente", l.nomeCliente);
        f("data_ultima_compra", l.dataUltimaCompra);
        f("data_ultima_venda", l.dataUltimaVenda);
        f("data_entrega", l.dataEntrega);
        f("hora_entrega", l.horaEntrega);
        f("vl_juro", l.vlJuro);
        f("vl_multa", l.vlMulta);
        f("vBCSTRet", l.vBCSTRet);
        f("vICMSSTRet", l.vICMSSTRet);
        f("pST", l.pST);
    }
};

// The running totals of the sale (`Venda_Total_*`). The discount is the
// lines' gross less their net (a payable title has no gross).
struct TotaisVenda {
    double bruto = 0, desconto = 0, liquido = 0, minimo = 0, mo = 0, despesas = 0, devolucao = 0, cr = 0;
    // What the total field shows: the net total less the returns.
    double aPagar() const { return liquido - devolucao; }
};

} // namespace orvex

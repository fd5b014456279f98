#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>

namespace orvex {

class Banco;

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

// One row of the private `venda` table, in numbers (the screen shows them formatted).
struct LinhaVenda {
    qlonglong linha = 0; // the row's id in the private table (0: not written yet)
    int codigo = 0;
    QString numero;      // similar key
    QString ref, marca, descricao, un, serie;
    double estoque = 0, qtde = 0, valor = 0, descontop = 0, liquidou = 0, liquido = 0, preco = 0, minimo = 0,
           desconto = 0, bruto = 0, custo = 0;
    QString prateleira, box, linhaProduto, barra, informacaoComplementar, descricaoAlternativa;
    bool mo = false, promocao = false, devolucao = false, devolucaoFornecedor = false, produtoNaoEntregue = false;
    int destino = 0, cupom = 0, codigocli = 0, osnro = 0, itemDevolucao = 0, codigoGrupo = 0;
    TipoLinha tipo = TipoLinha::Produto;
    int codigoAtendente = 0, codigoVendedor = 0;
    QString nomeAtendente, nomeVendedor, nomeCliente;
    QDate dataUltimaCompra, dataUltimaVenda, dataEntrega;
    QTime horaEntrega;
    double vlJuro = 0, vlMulta = 0, vBCSTRet = 0, vICMSSTRet = 0, pST = 0;
};

// The running totals of the sale (`Venda_Total_*`).
struct TotaisVenda {
    double bruto = 0, desconto = 0, liquido = 0, minimo = 0, mo = 0, despesas = 0, devolucao = 0, cr = 0;
    // What the total field shows: the net total less the returns.
    double aPagar() const { return liquido - devolucao; }
};

// The sale in progress in the terminal's private database.
class LinhasVenda
{
public:
    explicit LinhasVenda(const Banco &local);

    QList<LinhaVenda> linhas() const; // in the order they were entered
    std::optional<LinhaVenda> linha(qlonglong id) const;

    // Appends the line (id 0) or rewrites it; the id of the written row.
    std::optional<qlonglong> grava(const LinhaVenda &linha, QString *erro = nullptr) const;
    bool apaga(qlonglong id, QString *erro = nullptr) const;

    // soma: the totals, and the "VALE COMPRAS" payment rows of the payable
    // titles rebuilt (one per title line, never added again on a re-run).
    TotaisVenda soma(const QDate &hoje, QString *erro = nullptr) const;

    // limpa_venda: empties the lines, the payments and the instalments.
    bool limpa_venda(QString *erro = nullptr) const;

    double total_sem_devolucao() const;
    double total_original() const;
    int os_carregada() const;

private:
    const Banco &m_local;
};

} // namespace orvex

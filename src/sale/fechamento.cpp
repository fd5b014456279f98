/*
 * Closes the sale in progress. fecha checks the operation mode, returns the stored number of a
 * sale whose closing mark is already saved, and writes the mark. It then draws the sale, movement
 * and title numbers and gathers lines, kits, payments, customers and terminal settings into
 * DadosFechamento. Finally it writes registros_fechamento to the batch file and runs it. Every
 * failure beeps, shows "A venda não foi gravada !" with the reason, and yields no number.
 */
#include "fechamento.h"

#include "data/banco.h"
#include "data/catalogo.h"
#include "data/contadores.h"
#include "data/dm.h"
#include "data/estoque.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/terminal.h"

#include <QFile>

namespace orvex {

Script script_venda(const QString &pastaTrabalho, qlonglong cupom)
{
    // Sale 1234 gives "cupom_000001234.txt".
    return Script(pastaTrabalho, QStringLiteral("cupom_") + zeros_esquerda(cupom, 9) + QStringLiteral(".txt"));
}

std::optional<qlonglong> FechamentoEmLote::fecha(const PedidoFechamento &pedido, const TotaisFim &totais)
{
    const Banco &loja = m_terminal.dm().banco();
    const ConfigTerminal &path = m_terminal.path();
    VendaEmCurso &emCurso = m_extras.venda;
    // Shared by every failure path, so each can return it directly.
    auto falha = [this](const QString &erro) -> std::optional<qlonglong> {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("A venda não foi gravada !"), 0, erro);
        return std::nullopt;
    };
    if (!aceita(pedido.tipoOperacao))
        return falha(QStringLiteral("Operação ainda não disponível neste terminal."));

    // A sale whose mark is already stored was closed before: never again.
    if (const auto fechada = emCurso.vendaGravada())
        return fechada;
    if (QString erro; !emCurso.marcaFechamento(&erro))
        return falha(erro);

    // Numbers are drawn first, each in its own short transaction.
    DadosFechamento d;
    QString erro;
    const auto numero = proximo_sequencial(loja, Contador::CUPOM, &erro);
    if (!numero)
        return falha(erro);
    d.venda = *numero;
    const auto movimento = proximo_movimento(loja, &erro);
    if (!movimento)
        return falha(erro);
    d.movimento = *movimento;

    // What the records are built from.
    d.pedido = pedido;
    d.totais = totais;
    d.cabecalho = emCurso.cabecalho();
    const CabecalhoVenda &c = d.cabecalho;
    d.linhas = emCurso.linhas();
    // The customer's service fee is a line of the sale.
    if (c.codigoServico > 0) {
        LinhaVenda s;
        s.codigo = c.codigoServico;
        s.descricao = c.descricaoServico;
        s.qtde = 1;
        s.valor = s.liquidou = s.liquido = s.preco = s.minimo = s.bruto = c.valorServico;
        s.tipo = TipoLinha::Servico;
        s.codigoVendedor = c.vendedor;
        d.linhas << s;
    }
    d.pagamentos = emCurso.pagamentos();
    const Catalogo catalogo(loja, m_terminal.relogio());
    // A sale without a customer is the terminal's consumer's.
    d.cliente = c.cliente > 0 ? c.cliente : m_terminal.consumidor().codigo;
    d.nomeCliente = c.cliente > 0 ? c.nomeCliente : m_terminal.consumidor().nome;
    QList<int> produtos;
    // Compositions are read only for product lines that do not come from a service order.
    for (const LinhaVenda &l : std::as_const(d.linhas))
        if (l.tipo == TipoLinha::Produto && l.osnro <= 0)
            produtos << l.codigo;
    const auto kits = composicoes(loja, produtos);
    if (!kits)
        return falha(QStringLiteral("Não foi possível ler a composição dos produtos."));
    d.kits = *kits;
    // Receivable title numbers are drawn only for a sale that is not a tele-delivery: one per
    // "Receber" payment, in payment order. A payment form linked to a customer adds that customer
    // once per form name. The name is left empty when the customer is not found.
    if (!c.teleEntrega) {
        const FormasPagamento formas(loja);
        for (const LinhaPagamento &p : std::as_const(d.pagamentos)) {
            if (p.evento != EventoPagamento::Receber)
                continue;
            const auto titulo = proximo_sequencial(loja, Contador::CR, &erro);
            if (!titulo)
                return falha(erro);
            d.titulos << int(*titulo);
            const auto forma = formas.porDescricao(p.forma);
            if (forma && forma->codigoCliente != 0 && !d.clientesDasFormas.contains(p.forma)) {
                const auto outro = catalogo.clientePorCodigo(forma->codigoCliente);
                d.clientesDasFormas.insert(p.forma, {forma->codigoCliente,
                                                     outro ? outro->value(QStringLiteral("nome")).toString() : QString()});
            }
        }
    }
    d.loja = m_terminal.configLoja();
    // Settings "idpdv1" to "idpdv4" fill legendasId[0] to legendasId[3].
    for (int i = 0; i < 4; ++i)
        d.legendasId[i] = path.texto(QStringLiteral("idpdv%1").arg(i + 1));
    d.formaTroco = path.texto(QStringLiteral("OX_formatroco"));
    d.reservaNfceTef = path.booleano(QStringLiteral("reserva_nfce_ptef"));
    d.agora = m_terminal.relogio().agora();
    d.onde = {m_extras.turno.numero, m_terminal.nome(), m_terminal.ip()};
    d.abriuTurno = m_extras.turno.quemabriu;
    d.atendente = m_terminal.sessao().atendente;

    // The batch, then its one transaction.
    Script script = script_venda(m_terminal.dm().pastaTrabalho(), d.venda);
    // Removed first, so the batch holds only this attempt's records and none left over from an
    // earlier one.
    QFile::remove(script.arquivo());
    const bool escrito = grava_registros(loja, script, registros_fechamento(d));
    if (!escrito)
        return falha(QStringLiteral("Não foi possível gravar o arquivo ") + script.arquivo());
    const ResultadoScript r = executa_script(loja, script, true, 3);
    if (r.situacao != ResultadoScript::Executado)
        return falha(r.erro);
    // The number is returned only after the batch has run.
    return d.venda;
}

} // namespace orvex

// Closes sales in a terminal's folder the way the payment window does after
// OK: the start-up's check for a sale already recorded, a fresh sale in the
// work tables when they are empty, the closing, and the work tables emptied.
// The closing tests kill it at random instants and run several at once.
//
//     fechador PASTA VENDAS
#include "support/terminal_ajudante.h"

#include "data/banco.h"
#include "data/dm.h"
#include "data/interacao.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/spooler.h"
#include "print/terminal.h"
#include "sale/fechamento.h"
#include "sale/linhas_venda.h"
#include "sale/venda_em_curso.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace orvex;
using orvex::teste::TerminalAjudante;

namespace {


// One sale: a unit of product 1 and two of product 2 at 10,00; 10,00 in cash
// and 20,00 on the customer's account.
bool monta(const Banco &local, const QDate &hoje)
{
    Transacao t(local);
    for (const auto &[codigo, qtde] : {std::pair{1, 1.0}, std::pair{2, 2.0}})
        t.insere(QStringLiteral("venda"), {{QStringLiteral("codigo"), codigo},
                                           {QStringLiteral("qtde"), qtde},
                                           {QStringLiteral("valor"), 10.0},
                                           {QStringLiteral("liquidou"), 10.0},
                                           {QStringLiteral("liquido"), 10.0 * qtde},
                                           {QStringLiteral("bruto"), 10.0 * qtde},
                                           {QStringLiteral("tipo"), 0},
                                           {QStringLiteral("codigo_atendente"), 1},
                                           {QStringLiteral("codigo_vendedor"), 1}});
    t.insere(QStringLiteral("venda1"), {{QStringLiteral("venc"), hoje}, {QStringLiteral("valor"), 10.0},
                                        {QStringLiteral("saldo"), 10.0}, {QStringLiteral("forma"), QStringLiteral("DINHEIRO")},
                                        {QStringLiteral("evento"), 0}, {QStringLiteral("pgto"), true}});
    t.insere(QStringLiteral("venda1"), {{QStringLiteral("venc"), hoje.addDays(30)}, {QStringLiteral("valor"), 20.0},
                                        {QStringLiteral("saldo"), 20.0}, {QStringLiteral("forma"), QStringLiteral("CREDIARIO")},
                                        {QStringLiteral("evento"), 1}, {QStringLiteral("pgto"), false}});
    return t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    TerminalAjudante ajudante(args.at(1), QStringLiteral("FECHADOR"));
    if (!ajudante.terminal)
        return 2;
    const auto &terminal = ajudante.terminal;
    const RelogioSistema &relogio = ajudante.relogio;
    Dm &dm = terminal->dm();
    terminal->sessao().atendente = 1;
    Turno turno;
    turno.aberto = true;
    turno.numero = 1;
    turno.quemabriu = 1;
    QTextStream saida(stdout);
    const int vendas = args.at(2).toInt();
    VendaEmCurso venda(*terminal);
    for (int i = 0; i < vendas; ++i) {
        venda.restaura();
        venda.concluiGravada();
        if (venda.quantidadeLinhas() == 0) {
            CabecalhoVenda cabecalho = venda.cabecalho();
            cabecalho.cliente = 7;
            cabecalho.nomeCliente = QStringLiteral("MARIA");
            cabecalho.vendedor = 1;
            if (!venda.defineCabecalho(cabecalho) || !monta(dm.local(), relogio.hoje()))
                return 3;
        }
        TotaisFim totais;
        totais.bruto = totais.liquido = totais.total = totais.pagamentos = 30;
        FechamentoEmLote fechamento(*terminal, {.venda = venda, .turno = turno});
        const auto numero = fechamento.fecha({}, totais);
        if (!numero)
            return 4;
        // What the payment window does once the sale is recorded.
        if (!venda.encerra())
            return 5;
        saida << *numero << Qt::endl;
    }
    return 0;
}

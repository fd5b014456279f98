// Charges one card of 10,00 in a terminal's folder through its TEF client,
// the way the payment window does, and dies before the sale is closed: the
// tests of pending transactions look at what the next start does.
//
//     pagador PASTA aprova            dies once the card is approved
//     pagador PASTA aprova-e-grava    dies once the approved row is in venda1
#include "support/terminal_ajudante.h"

#include "data/interacao.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "payments/frmtefpaygo.h"
#include "payments/tef_paygo.h"
#include "print/spooler.h"
#include "print/terminal.h"
#include "sale/venda_em_curso.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

using namespace orvex;
using orvex::teste::TerminalAjudante;


int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 64;
    TerminalAjudante ajudante(args.at(1), QStringLiteral("PAGADOR"));
    if (!ajudante.terminal)
        return 2;
    const auto &terminal = ajudante.terminal;
    Interacao &interacao = ajudante.interacao;
    const RelogioSistema &relogio = ajudante.relogio;
    TelaTefJanelas tela(interacao);
    TefPayGo tef(*terminal, tela);
    VendaEmCurso venda(*terminal);
    LinhaPagamento p;
    p.forma = QStringLiteral("CARTAO TEF");
    p.evento = EventoPagamento::Tef;
    p.valor = p.saldo = 10;
    p.pgto = true;
    p.venc = relogio.hoje();
    if (!tef.paga(p, {}, 0))
        return 3;
    std::printf("%s\n", qPrintable(p.nsu));
    std::fflush(stdout);
    if (args.at(2) == u"aprova-e-grava" && !venda.gravaPagamento(p))
        return 4;
    std::_Exit(9); // killed: nothing closed, confirmed or undone
}

// Closes the open shift of a terminal's folder as "F6 - Encerrar turno" does
// once the operator said yes: the summary read, the closing postings and the
// shift's totals in one batch. The closing tests kill it at random instants.
//
//     fechador_turno PASTA
//
// Ends with 0 when it closed the shift, 1 when there was no open shift.
#include "support/terminal_ajudante.h"

#include "cash/resumo_caixa.h"
#include "cash/turnos.h"
#include "data/dm.h"
#include "data/sessao.h"

#include <QCoreApplication>

#include <cstdio>

using namespace orvex;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 64;
    teste::TerminalAjudante ajudante(args.at(1), QStringLiteral("CAIXA1"));
    if (!ajudante.terminal)
        return 2;
    Terminal &terminal = *ajudante.terminal;
    terminal.sessao().quem = terminal.sessao().atendente = terminal.sessao().quemfez = 1;
    const Banco &loja = terminal.dm().banco();
    const Turnos turnos(loja, ajudante.relogio, terminal.nome(), terminal.ip());
    const auto turno = turnos.localiza_aberto();
    if (!turno)
        return 3;
    if (!turno->aberto)
        return 1;
    QString erro;
    const auto resumo = carrega_resumo(loja, turno->numero, &erro);
    if (!resumo || !fecha_turno(terminal, turnos, *resumo, &erro)) {
        std::fprintf(stderr, "%s\n", qPrintable(erro));
        return 4;
    }
    return 0;
}

// orvex: the counter terminal.
#include "programa.h"

#include "data/maquina.h"
#include "data/relogio.h"
#include "net/rede.h"
#include "print/cups.h"
#include "print/spooler.h"
#include "print/terminal.h"
#include "ui/interacao_janelas.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

using namespace orvex;

// QApplication is built first, because the command-line parser, the message boxes and the windows
// below all need it to exist.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("orvex"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvex e Vendas"));
    QApplication::setApplicationVersion(QStringLiteral("0.1.0.0"));

    QCommandLineParser args;
    args.addHelpOption();
    args.addOption({QStringLiteral("workdir"), QStringLiteral("Pasta de trabalho do terminal."), QStringLiteral("PASTA")});
    args.addOption({QStringLiteral("nome-terminal"),
                    QStringLiteral("Nome deste terminal, quando vários terminais rodam na mesma máquina."),
                    QStringLiteral("NOME")});
    args.process(app);
    // The working folder is switched before anything else is opened, since the spooler's capture
    // folder and the terminal's folder are both taken from the current folder; if the switch
    // fails, the program stops with code 1.
    if (args.isSet(QStringLiteral("workdir")) && !QDir::setCurrent(args.value(QStringLiteral("workdir")))) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvex"),
                              QStringLiteral("A pasta de trabalho não existe: %1").arg(args.value(QStringLiteral("workdir"))));
        return 1;
    }
    // Several terminals on one machine are told apart by the name given to each.
    const QString nomeDado = args.isSet(QStringLiteral("nome-terminal"))
                                 ? args.value(QStringLiteral("nome-terminal"))
                                 : qEnvironmentVariable("ORVEX_NOME_TERMINAL");
    // A name made only of spaces counts as no name, so `nomeado` is false for both an empty and a
    // blank name.
    const bool nomeado = !nomeDado.trimmed().isEmpty();

    RelogioSistema relogio;
    InteracaoJanelas interacao;
    // Raw jobs go to CUPS queues, or to a capture folder for a printer named "captura".
    SpoolerCups cups;
    SpoolerPorNome spooler(QDir::currentPath(), cups);
    QString erro;
    // On failure `abre` leaves the reason in `erro`, which is shown before the program exits with
    // code 1.
    const auto terminal = Terminal::abre({.pasta = QDir::currentPath(),
                                          .nome = nome_computador(nomeDado),
                                          .ip = ip_local(),
                                          .interacao = interacao,
                                          .relogio = relogio,
                                          .spooler = spooler},
                                         &erro);
    if (!terminal) {
        QMessageBox::critical(nullptr, QStringLiteral("Orvex"), erro);
        return 1;
    }
    // Only the file name of the executable is kept, and it is captured by value together with
    // `nomeado`, so the check for another running copy can be made at any later time.
    const QString executavel = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // `programa` is a local of `main`, so the window and everything wired to it stay alive until
    // the event loop returns.
    ProgramaTerminal programa(*terminal, interacao,
                              [executavel, nomeado] { return processo_rodando(executavel, nomeado); });
    frmprinc &janela = programa.janela();
    janela.show();
    // ORVEX_AVISA_TELA_PRONTA: one line on standard output once the sale
    // screen is up and the event loop has nothing left to do, for the start-up benchmark.
    const bool avisa = qEnvironmentVariableIsSet("ORVEX_AVISA_TELA_PRONTA");
    // The queued call runs `iniciar` only once the event loop has started, after the window was
    // shown, so the start-up steps run with the sale screen already visible.
    QMetaObject::invokeMethod(
        &janela,
        [&janela, avisa] {
            janela.iniciar();
            // The line is printed only when the operator got in after `iniciar`, and the zero
            // timer holds it back until the events already queued have been handled.
            if (avisa && janela.entrou())
                QTimer::singleShot(0, [] {
                    std::fputs("tela de venda pronta\n", stdout);
                    std::fflush(stdout);
                });
        },
        Qt::QueuedConnection);
    return app.exec();
}

// orvex-sim-payer: a local stand-in for the Payer Checkout program (JSON over
// plain HTTP on port 6060 of the counter's computer), for tests and demonstrations.
#include "simulador_payer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace orvex::sim;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvex-sim-payer"));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Simula o Payer Checkout: POST /Client/login, POST /Client/request (payment, cancellment), GET /Client/response.\n"
        "ROTEIRO: login=aceita|diverge|recusa, pendente=N (consultas PENDING antes da resposta final),\n"
        "obsoleta=N (consultas que repetem a resposta da transação anterior), pagamentos=STATUS,… e\n"
        "cancelamentos=STATUS,… (desfecho das próximas; depois APPROVED e CANCELLED), motivo=TEXTO,\n"
        "rede=NOME, bandeira=CODIGO, valor=texto|numero.\n"
        "Porta de controle (HTTP): POST /roteiro, GET /requisicoes (as recebidas, como chegaram), POST /limpa.\n"
        "Imprime numa linha: payer=PORTA controle=PORTA"));
    args.addHelpOption();
    // The defaults put the Payer port on 6060 and the control port on 6061, on the loopback
    // address; without --roteiro the Config's default script is used.
    args.addOptions({
        {QStringLiteral("endereco"), QStringLiteral("Endereço em que ouvir (padrão 127.0.0.1)."), QStringLiteral("IP"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("porta"), QStringLiteral("Porta do Payer Checkout (0: livre; padrão 6060)."), QStringLiteral("PORTA"), QStringLiteral("6060")},
        {QStringLiteral("porta-controle"), QStringLiteral("Porta HTTP de controle (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("6061")},
        {QStringLiteral("roteiro"), QStringLiteral("Comportamento inicial."), QStringLiteral("ROTEIRO")},
    });
    args.process(app);
    QTextStream saida(stdout);
    QTextStream erros(stderr);

    SimuladorPayer::Config config;
    // A bad address or script ends with exit code 2 before anything listens; a failure to listen
    // ends with 1.
    if (!config.endereco.setAddress(args.value(QStringLiteral("endereco")))) {
        erros << "endereço inválido" << Qt::endl;
        return 2;
    }
    if (args.isSet(QStringLiteral("roteiro"))) {
        QString erro;
        // The same parser serves the control port's POST /roteiro, so both accept the same script
        // text.
        const auto roteiro = le_roteiro_payer(args.value(QStringLiteral("roteiro")), &erro);
        if (!roteiro) {
            erros << "roteiro inválido: " << erro << Qt::endl;
            return 2;
        }
        config.roteiro = *roteiro;
    }
    SimuladorPayer sim(config);
    QString erro;
    // A port value that is not a number reads as 0 through toUShort, the same as passing 0.
    if (!sim.inicia(args.value(QStringLiteral("porta")).toUShort(), args.value(QStringLiteral("porta-controle")).toUShort(),
                    &erro)) {
        erros << "orvex-sim-payer: " << erro << Qt::endl;
        return 1;
    }
    // The ports printed are the ones actually bound, so a caller that asked for 0 reads the real
    // numbers from this single line.
    saida << "payer=" << sim.porta() << " controle=" << sim.portaControle() << Qt::endl;
    return app.exec();
}

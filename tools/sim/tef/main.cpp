// orvex-sim-tef: a local stand-in for the TEF card client's host, for tests
// and the demo shop. The terminal reaches it through the plug-in
// liborvex-tef-sim.so (path.paygo_biblioteca), at path.paygo_enderecoServidor.
#include "simulador_tef.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTextStream>

using namespace orvex::sim;

// Parses the options, loads an optional script, starts listening and prints the chosen port.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvex-sim-tef"));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Simula o servidor do cliente TEF: aprova, nega com um texto, fica em silêncio (a resposta se perde),\n"
        "pergunta menus e campos, mostra mensagens e QR code; lembra cada transação (pendente, confirmada,\n"
        "desfeita, cancelada) e informa as pendentes quando o terminal inicia.\n"
        "Na mesma porta: {\"op\":\"roteiro\",\"pagamentos\":[...],\"cancelamentos\":[...]} e {\"op\":\"estado\"},\n"
        "um objeto JSON por linha.\n"
        "Imprime numa linha: tef=PORTA"));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("endereco"), QStringLiteral("Endereço em que ouvir (padrão 127.0.0.1)."), QStringLiteral("IP"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("porta"), QStringLiteral("Porta (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("19070")},
        {QStringLiteral("roteiro"), QStringLiteral("Arquivo JSON com os passos, como a mensagem roteiro."), QStringLiteral("ARQUIVO")},
    });
    // --help and unknown options are handled here; both end the process before the simulator is
    // built.
    args.process(app);
    QTextStream saida(stdout);
    QTextStream erros(stderr);

    SimuladorTef sim;
    // The script is loaded before listening, so the first connection already sees it. A file that
    // cannot be read, or is not a JSON object, ends the program with 2.
    if (args.isSet(QStringLiteral("roteiro"))) {
        QFile arquivo(args.value(QStringLiteral("roteiro")));
        const QJsonDocument doc = arquivo.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(arquivo.readAll()) : QJsonDocument();
        if (!doc.isObject()) {
            erros << "roteiro inválido: " << arquivo.fileName() << Qt::endl;
            return 2;
        }
        sim.acrescentaRoteiro(doc.object());
    }
    QHostAddress endereco;
    // A text that is not an IP address ends with 2 before any port is opened.
    if (!endereco.setAddress(args.value(QStringLiteral("endereco")))) {
        erros << "endereço inválido" << Qt::endl;
        return 2;
    }
    QString erro;
    // A non-numeric port turns into 0, which takes a free port. A listen failure ends with 1.
    if (!sim.inicia(endereco, args.value(QStringLiteral("porta")).toUShort(), &erro)) {
        erros << "orvex-sim-tef: " << erro << Qt::endl;
        return 1;
    }
    // The port is printed because with 0 it is only known here. Qt::endl flushes the line right
    // away, so a waiting process can read it.
    saida << "tef=" << sim.porta() << Qt::endl;
    return app.exec();
}

// orvex-sim-receita: a stand-in for the adapter of the federal revenue's CNPJ
// query (image challenge, then the company's data), for tests and demonstrations.
#include "simulador_receita.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

using namespace orvex::sim;

// Returns 2 when the companies file can't be used and 1 when the port can't be taken; otherwise it
// runs the event loop until the process is stopped.
int main(int argc, char **argv)
{
    // Drawing the challenge needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before the QGuiApplication is built, because the
    // platform is chosen when the application starts; a value already in the environment is kept.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("orvex-sim-receita"));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Simula a consulta de CNPJ da Receita Federal no protocolo do terminal: GET /desafio (imagem PNG\n"
        "com cinco dígitos) e POST /consulta {id, cnpj, resposta}. Uma empresa embutida (11.222.333/0001-81).\n"
        "Imprime numa linha: receita=PORTA."));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("porta"), QStringLiteral("Porta HTTP (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("19480")},
        {QStringLiteral("empresas"), QStringLiteral("Arquivo JSON: um objeto por CNPJ (14 dígitos) com os dados da resposta."),
         QStringLiteral("ARQUIVO")},
    });
    args.process(app);
    // Config starts with the built-in company, and the file's entries are added to it; a key equal
    // to a built-in one replaces it, since QHash::insert overwrites.
    SimuladorReceita::Config config;
    if (args.isSet(QStringLiteral("empresas"))) {
        QFile f(args.value(QStringLiteral("empresas")));
        // An unreadable file, malformed JSON, a top-level array and an empty object all come out
        // as an empty object here, so each of them exits with status 2.
        const QJsonObject o = f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
        if (o.isEmpty()) {
            QTextStream(stderr) << "orvex-sim-receita: arquivo de empresas inválido" << Qt::endl;
            return 2;
        }
        for (auto it = o.begin(); it != o.end(); ++it)
            config.empresas.insert(it.key(), it.value().toObject());
    }
    SimuladorReceita sim(config);
    QString erro;
    // toUShort gives 0 for text that isn't a number or doesn't fit 16 bits, and port 0 asks the
    // system for a free one.
    if (!sim.inicia(args.value(QStringLiteral("porta")).toUShort(), &erro)) {
        QTextStream(stderr) << "orvex-sim-receita: " << erro << Qt::endl;
        return 1;
    }
    // The line is printed only after listening succeeded; with port 0 it shows the port the system
    // chose.
    QTextStream(stdout) << "receita=" << sim.porta() << Qt::endl;
    return app.exec();
}

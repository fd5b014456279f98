// orvex-sim-smtp: a local mail server (SMTP with STARTTLS and AUTH) that
// keeps what it receives, for tests and demonstrations.
#include "simulador_smtp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace orvex::sim;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvex-sim-smtp"));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Simula o servidor de e-mail da loja: SMTP com STARTTLS obrigatório e AUTH PLAIN/LOGIN.\n"
        "Guarda cada mensagem recebida (um arquivo .eml por mensagem em --pasta-mensagens).\n"
        "Imprime numa linha: smtp=PORTA ac=ARQUIVO (a AC em que o cliente deve confiar)."));
    args.addHelpOption();
    // Built before the options, so its default usuario is shown and used as the option's default.
    SimuladorSmtp::Config config;
    args.addOptions({
        {QStringLiteral("porta"), QStringLiteral("Porta SMTP (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("19587")},
        {QStringLiteral("pasta-certificados"), QStringLiteral("Onde gerar a AC e o certificado (padrão: pasta temporária)."),
         QStringLiteral("PASTA")},
        {QStringLiteral("pasta-mensagens"), QStringLiteral("Onde gravar as mensagens recebidas."), QStringLiteral("PASTA")},
        {QStringLiteral("usuario"), QStringLiteral("Usuário aceito."), QStringLiteral("USUARIO"), config.usuario},
    });
    args.process(app);
    // Deleted when main returns, after sim, so a CA generated here stays readable while the server
    // runs.
    QTemporaryDir temporaria;
    config.pastaCertificados = args.isSet(QStringLiteral("pasta-certificados")) ? args.value(QStringLiteral("pasta-certificados"))
                                                                               : temporaria.path();
    config.pastaMensagens = args.value(QStringLiteral("pasta-mensagens"));
    // Always set, since the option's default is the config's own usuario.
    config.usuario = args.value(QStringLiteral("usuario"));
    // The password it accepts comes from the environment, never the command line.
    const QByteArray senha = qgetenv("ORVEX_SIM_SMTP_SENHA");
    // An unset or empty variable keeps the password SimuladorSmtp::Config starts with.
    if (!senha.isEmpty())
        config.senha = QString::fromUtf8(senha);
    SimuladorSmtp sim(config);
    QString erro;
    // A non-numeric port becomes 0, which the help text describes as a free port.
    if (!sim.inicia(args.value(QStringLiteral("porta")).toUShort(), &erro)) {
        QTextStream(stderr) << "orvex-sim-smtp: " << erro << Qt::endl;
        return 1;
    }
    // Printed only after inicia succeeds, as the one line a caller reads for the port and the CA
    // file.
    QTextStream(stdout) << "smtp=" << sim.serverPort() << " ac=" << sim.ac() << Qt::endl;
    return app.exec();
}

// orvex-sim-pix: a local stand-in for a PIX provider's standard API v2
// (HTTPS with client certificates, OAuth2 client credentials), for tests and
// demonstrations.
#include "simulador_pix.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>

#include <optional>

using namespace orvex::sim;

int main(int argc, char **argv)
{
    // args.process prints help or a parse error and exits before any certificate or port is made.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvex-sim-pix"));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Simula um provedor PIX (API Pix v2 do Banco Central) em HTTPS com certificado de cliente obrigatório:\n"
        "POST .../token, PUT/GET/PATCH .../cob/{txid}, GET .../pix/{e2eid}, PUT/GET .../pix/{e2eid}/devolucao/{id}.\n"
        "ROTEIRO: paga=N|nunca (paga na N-ésima consulta, 0 a primeira), remove=N (removida pelo PSP),\n"
        "devolucao=N|recusa|rejeita, lento=MS, falha=cria|consulta|remove|devolucao:HTTP (uma vez).\n"
        "Porta de controle (HTTP): POST /roteiro, POST /paga/TXID, POST /expira-tokens, GET /estado.\n"
        "Imprime numa linha: pix=PORTA controle=PORTA ac=ARQUIVO (a AC em que o cliente deve confiar)."));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("endereco"), QStringLiteral("Endereço em que ouvir (padrão 127.0.0.1)."), QStringLiteral("IP"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("porta"), QStringLiteral("Porta HTTPS da API (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("19453")},
        {QStringLiteral("porta-controle"), QStringLiteral("Porta HTTP de controle (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("19454")},
        {QStringLiteral("ac-clientes"), QStringLiteral("AC (PEM) a que os certificados de cliente devem se ligar (obrigatório)."), QStringLiteral("ARQUIVO")},
        {QStringLiteral("pasta-certificados"), QStringLiteral("Onde gerar a AC e o certificado do servidor (padrão: pasta temporária)."), QStringLiteral("PASTA")},
        {QStringLiteral("client-id"), QStringLiteral("client_id aceito (padrão orvex)."), QStringLiteral("ID"), QStringLiteral("orvex")},
        {QStringLiteral("client-secret"), QStringLiteral("client_secret aceito (padrão segredo)."), QStringLiteral("SEGREDO"), QStringLiteral("segredo")},
        {QStringLiteral("validade-token"), QStringLiteral("Segundos de validade de cada token (padrão 3600)."), QStringLiteral("S"), QStringLiteral("3600")},
        {QStringLiteral("roteiro"), QStringLiteral("Comportamento inicial."), QStringLiteral("ROTEIRO")},
    });
    args.process(app);
    QTextStream saida(stdout);
    QTextStream erros(stderr);

    SimuladorPix::Config config;
    // A text that is not an IP address stops the program with code 2, the code used for bad
    // arguments; code 1 below marks a failed start.
    if (!config.endereco.setAddress(args.value(QStringLiteral("endereco")))) {
        erros << "endereço inválido" << Qt::endl;
        return 2;
    }
    // --ac-clientes has no default, so it must always be given.
    config.acClientes = args.value(QStringLiteral("ac-clientes"));
    if (config.acClientes.isEmpty()) {
        erros << "falta --ac-clientes" << Qt::endl;
        return 2;
    }
    // A folder of its own only when none is given: a stopped stand-in leaves nothing behind.
    std::optional<QTemporaryDir> temporaria;
    if (args.isSet(QStringLiteral("pasta-certificados"))) {
        config.pastaCertificados = args.value(QStringLiteral("pasta-certificados"));
    } else {
        temporaria.emplace();
        config.pastaCertificados = temporaria->path();
    }
    config.clientId = args.value(QStringLiteral("client-id"));
    config.clientSecret = args.value(QStringLiteral("client-secret"));
    // The value is read with toInt, so text that is not a number gives 0 seconds.
    config.validadeTokenS = args.value(QStringLiteral("validade-token")).toInt();
    // Without --roteiro, the simulator keeps the defaults that RoteiroPix declares.
    if (args.isSet(QStringLiteral("roteiro"))) {
        QString erro;
        const auto roteiro = le_roteiro_pix(args.value(QStringLiteral("roteiro")), &erro);
        if (!roteiro) {
            erros << "roteiro inválido: " << erro << Qt::endl;
            return 2;
        }
        config.roteiro = *roteiro;
    }
    SimuladorPix sim(config);
    QString erro;
    // The ports are read with toUShort: 0 lets the system choose, and so does text that is not a
    // number. The line printed below reports the ports actually chosen.
    if (!sim.inicia(args.value(QStringLiteral("porta")).toUShort(), args.value(QStringLiteral("porta-controle")).toUShort(),
                    &erro)) {
        erros << "orvex-sim-pix: " << erro << Qt::endl;
        return 1;
    }
    // One line for the calling test to read, e.g. "pix=19453 controle=19454 ac=…" with the default
    // ports. arquivoAc is only known after inicia has made the certificates.
    saida << "pix=" << sim.porta() << " controle=" << sim.portaControle()
          << " ac=" << QDir::toNativeSeparators(sim.arquivoAc()) << Qt::endl;
    // The event loop serves both ports until the process is stopped.
    return app.exec();
}

// orvex-sim-fabricante: local stand-ins for the maker's services list, partner,
// CEP and archive-upload services, for tests and demonstrations.
#include "simulador_fabricante.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace orvex;
using namespace orvex::sim;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvex-sim-fabricante"));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Simula os serviços do fabricante: lista de serviços, consulta de parceiro (PART),\n"
        "consulta de CEP e envio de arquivos. MODO é normal, fora (nada ouve na porta),\n"
        "lento (responde depois de --atraso ms) ou falha (responde FALHA).\n"
        "Imprime as portas em uso numa linha: lista=P parceiro=P servicos=P."));
    args.addHelpOption();
    // Each option but pasta-envios has a default, so its value is never empty unless the user
    // gives it empty.
    args.addOptions({
        {QStringLiteral("endereco"), QStringLiteral("Endereço em que ouvir (padrão 127.0.0.1)."), QStringLiteral("IP"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("porta-lista"), QStringLiteral("Porta da lista de serviços (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("19000")},
        {QStringLiteral("porta-parceiro"), QStringLiteral("Porta do serviço de parceiro (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("19007")},
        {QStringLiteral("porta-servicos"), QStringLiteral("Porta de CEP e envio (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("19016")},
        {QStringLiteral("host"), QStringLiteral("O host que a lista anuncia (padrão 127.0.0.1)."), QStringLiteral("HOST"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("lista"), QStringLiteral("Modo da lista de serviços."), QStringLiteral("MODO"), QStringLiteral("normal")},
        {QStringLiteral("parceiro"), QStringLiteral("Modo do serviço de parceiro."), QStringLiteral("MODO"), QStringLiteral("normal")},
        {QStringLiteral("servicos"), QStringLiteral("Modo de CEP e envio."), QStringLiteral("MODO"), QStringLiteral("normal")},
        {QStringLiteral("atraso"), QStringLiteral("Atraso do modo lento, em ms (padrão 2000)."), QStringLiteral("MS"), QStringLiteral("2000")},
        {QStringLiteral("chave-parceiro"), QStringLiteral("As cinco letras esperadas na chave de tempo."), QStringLiteral("LETRAS"), QStringLiteral("ORVEX")},
        {QStringLiteral("chave-servicos"), QStringLiteral("Os 24 dígitos da chave de serviço."), QStringLiteral("DIGITOS"), QStringLiteral("123456789012345678901234")},
        {QStringLiteral("pasta-envios"), QStringLiteral("Onde gravar os arquivos recebidos."), QStringLiteral("PASTA")},
    });
    args.process(app);
    QTextStream saida(stdout);
    QTextStream erros(stderr);

    SimuladorFabricante::Config config;
    config.hostAnunciado = args.value(QStringLiteral("host"));
    config.chaveParceiro = args.value(QStringLiteral("chave-parceiro"));
    config.chaveServicos = args.value(QStringLiteral("chave-servicos"));
    config.atrasoMs = args.value(QStringLiteral("atraso")).toInt();
    config.pastaEnvios = args.value(QStringLiteral("pasta-envios"));
    // The address must be a literal IP; otherwise the program exits with status 2, as it does for
    // a bad mode.
    if (!config.endereco.setAddress(args.value(QStringLiteral("endereco")))) {
        erros << "endereço inválido" << Qt::endl;
        return 2;
    }
    SimuladorFabricante sim(config);
    QString erro;
    // The three ports are bound before any mode is set. A port of 0 lets the simulator choose a
    // free one.
    if (!sim.inicia(args.value(QStringLiteral("porta-lista")).toUShort(), args.value(QStringLiteral("porta-parceiro")).toUShort(),
                    args.value(QStringLiteral("porta-servicos")).toUShort(), &erro)) {
        erros << "orvex-sim-fabricante: " << erro << Qt::endl;
        return 1;
    }
    // Each option name matches the service it sets, so the loop reads --lista, --parceiro and
    // --servicos.
    const QPair<QString, SimuladorFabricante::Servico> servicos[] = {
        {QStringLiteral("lista"), SimuladorFabricante::Servico::Lista},
        {QStringLiteral("parceiro"), SimuladorFabricante::Servico::Parceiro},
        {QStringLiteral("servicos"), SimuladorFabricante::Servico::Servicos}};
    for (const auto &[nome, servico] : servicos) {
        const auto modo = modoDoNome(args.value(nome));
        // modoDoNome gives nothing for a name it does not know, and the program then exits with
        // status 2.
        if (!modo) {
            erros << "modo inválido para --" << nome << ": " << args.value(nome) << Qt::endl;
            return 2;
        }
        sim.defineModo(servico, *modo);
    }
    // Prints the ports actually in use, for example "lista=19000 parceiro=19007 servicos=19016",
    // so a caller that passed 0 can read them from standard output.
    saida << "lista=" << sim.porta(SimuladorFabricante::Servico::Lista)
          << " parceiro=" << sim.porta(SimuladorFabricante::Servico::Parceiro)
          << " servicos=" << sim.porta(SimuladorFabricante::Servico::Servicos) << Qt::endl;
    // The services answer only while this event loop runs.
    return app.exec();
}

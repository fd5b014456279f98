// orvex-sim-sefaz: a local stand-in for the NFC-e authoriser's web services
// (SOAP 1.2 over HTTPS with client certificates), for tests and demonstrations.
#include "simulador_sefaz.h"

#include "fiscal/assinatura.h"
#include "fiscal/validacao_xml.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace orvex::sim;

// Exit codes: 2 for a bad or missing option, 1 when the simulator cannot start; otherwise the
// event loop runs until the process is stopped.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvex-sim-sefaz"));
    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Simula a SEFAZ autorizadora da NFC-e: NFeAutorizacao4, NFeRetAutorizacao4, NFeConsultaProtocolo4,\n"
        "NFeStatusServico4, NFeRecepcaoEvento4 e NFeInutilizacao4, e a consulta cadastro (CadConsultaCadastro4),\n"
        "em SOAP 1.2 sobre HTTPS com certificado de cliente obrigatório. Lembra o que autorizou, cancelou e\n"
        "inutilizou.\n"
        "ROTEIRO: servico=passo,passo;servico=... com servico autorizacao, retautorizacao, consulta, status,\n"
        "evento, inutilizacao ou cadastro e passo um cStat (100, 110, 204, 539, 105, 217, ...), silencio (nunca\n"
        "responde) ou derruba (processa e fecha a conexão sem responder); '*' repete o passo para sempre.\n"
        "Porta de controle (HTTP): POST /roteiro (corpo: ROTEIRO; vazio limpa), POST /fora, POST /volta,\n"
        "GET /estado.\n"
        "Imprime numa linha: sefaz=PORTA controle=PORTA ac=ARQUIVO (a AC em que o cliente deve confiar)."));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("endereco"), QStringLiteral("Endereço em que ouvir (padrão 127.0.0.1)."), QStringLiteral("IP"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("porta"), QStringLiteral("Porta HTTPS dos serviços (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("19443")},
        {QStringLiteral("porta-controle"), QStringLiteral("Porta HTTP de controle (0: livre)."), QStringLiteral("PORTA"), QStringLiteral("19444")},
        {QStringLiteral("ac-clientes"), QStringLiteral("AC (PEM) a que os certificados de cliente devem se ligar (obrigatório)."), QStringLiteral("ARQUIVO")},
        {QStringLiteral("pasta-certificados"), QStringLiteral("Onde gerar a AC e o certificado do servidor (padrão: pasta temporária)."), QStringLiteral("PASTA")},
        {QStringLiteral("certificado-servidor"), QStringLiteral("Certificado do servidor (PEM), em vez de gerar um."), QStringLiteral("ARQUIVO")},
        {QStringLiteral("chave-servidor"), QStringLiteral("Chave do certificado do servidor (PEM, sem senha)."), QStringLiteral("ARQUIVO")},
        {QStringLiteral("estado"), QStringLiteral("Arquivo JSON em que guardar o que foi autorizado, para lembrar depois de reiniciar."), QStringLiteral("ARQUIVO")},
        {QStringLiteral("roteiro"), QStringLiteral("Passos roteirizados (pode repetir)."), QStringLiteral("ROTEIRO")},
        {QStringLiteral("fora"), QStringLiteral("Começa fora do ar (recusa conexões até POST /volta).")},
        {QStringLiteral("cadastro"), QStringLiteral("Contribuintes da consulta cadastro (CadConsultaCadastro4): lista JSON de "
                                                    "{cnpj, ie, uf, xNome, xFant, xLgr, nro, xCpl, xBairro, cMun, xMun, cep}."),
         QStringLiteral("ARQUIVO")},
        {QStringLiteral("verifica-assinatura"), QStringLiteral("Confere a assinatura da NFC-e recebida (297 quando não confere).")},
        {QStringLiteral("pasta-schemas"), QStringLiteral("Valida o lote recebido contra enviNFe_v4.00.xsd desta pasta (225 quando falha)."), QStringLiteral("PASTA")},
    });
    args.process(app);
    QTextStream saida(stdout);
    QTextStream erros(stderr);

    SimuladorSefaz::Config config;
    // setAddress takes only a literal IP, so a host name such as "localhost" is rejected here.
    if (!config.endereco.setAddress(args.value(QStringLiteral("endereco")))) {
        erros << "endereço inválido" << Qt::endl;
        return 2;
    }
    config.acClientes = args.value(QStringLiteral("ac-clientes"));
    // The option has no default, and the services require client certificates, so an empty value
    // means it was not given.
    if (config.acClientes.isEmpty()) {
        erros << "falta --ac-clientes" << Qt::endl;
        return 2;
    }
    config.certificadoServidor = args.value(QStringLiteral("certificado-servidor"));
    config.chaveServidor = args.value(QStringLiteral("chave-servidor"));
    // The two files go together: a certificate with no key, or a key with no certificate, gives
    // different isEmpty results and exits with 2. With neither, the server's certificate is
    // generated.
    if (config.certificadoServidor.isEmpty() != config.chaveServidor.isEmpty()) {
        erros << "--certificado-servidor e --chave-servidor vão juntos" << Qt::endl;
        return 2;
    }
    // The temporary folder is made even when --pasta-certificados is given, and it is deleted when
    // main returns; being declared before sim, it outlives the simulator, so a CA generated in it
    // stays readable for as long as app.exec runs.
    QTemporaryDir temporaria;
    config.pastaCertificados = args.isSet(QStringLiteral("pasta-certificados"))
                                   ? args.value(QStringLiteral("pasta-certificados"))
                                   : temporaria.path();
    // An empty value leaves arquivoEstado empty, so no state file is set.
    config.autorizador.arquivoEstado = args.value(QStringLiteral("estado"));
    if (args.isSet(QStringLiteral("cadastro"))) {
        QFile arquivo(args.value(QStringLiteral("cadastro")));
        QString erro;
        // When the file cannot be opened, le_cadastro is not called and erro stays empty, so the
        // message below falls back to the file's errorString; a parse failure reports
        // le_cadastro's own text.
        const auto cadastro = arquivo.open(QIODevice::ReadOnly) ? le_cadastro(arquivo.readAll(), &erro) : std::nullopt;
        if (!cadastro) {
            erros << "cadastro inválido: " << (erro.isEmpty() ? arquivo.errorString() : erro) << Qt::endl;
            return 2;
        }
        config.autorizador.cadastro = *cadastro;
    }
    const bool verificaAssinatura = args.isSet(QStringLiteral("verifica-assinatura"));
    const QString pastaSchemas = args.value(QStringLiteral("pasta-schemas"));
    // verificaDocumento is set only when at least one check is asked for; otherwise it stays an
    // empty std::function.
    if (verificaAssinatura || !pastaSchemas.isEmpty()) {
        const QString xsd = QDir(pastaSchemas).filePath(QStringLiteral("enviNFe_v4.00.xsd"));
        config.autorizador.verificaDocumento = [verificaAssinatura, pastaSchemas, xsd](const QByteArray &lote) {
            if (!pastaSchemas.isEmpty()) {
                // A nullopt result (the validation could not run) and a non-empty list of failures
                // both give 225. Because the schema is checked first, a batch that fails both
                // checks is answered with 225, never 297.
                const auto falhas = orvex::valida_xml(lote, xsd, nullptr);
                if (!falhas || !falhas->isEmpty())
                    return 225;
            }
            // 297 only when the signature check was asked for and fails; 0 means the document
            // passes.
            return verificaAssinatura && !orvex::verifica_assinatura(lote, nullptr) ? 297 : 0;
        };
    }

    SimuladorSefaz sim(config);
    // Each --roteiro is applied in order, and a service's steps replace those it had, so
    // "--roteiro autorizacao=110 --roteiro autorizacao=100" leaves autorizacao=100. Scripts are
    // set before inicia, so they are in place before the first request.
    for (const QString &texto : args.values(QStringLiteral("roteiro"))) {
        QString erro;
        const auto roteiro = le_roteiro(texto, &erro);
        if (!roteiro) {
            erros << "roteiro inválido: " << erro << Qt::endl;
            return 2;
        }
        sim.autorizador().defineRoteiro(*roteiro);
    }
    QString erro;
    // toUShort gives 0 for text that is not a number, and 0 takes a free port.
    if (!sim.inicia(args.value(QStringLiteral("porta")).toUShort(), args.value(QStringLiteral("porta-controle")).toUShort(),
                    &erro)) {
        erros << "orvex-sim-sefaz: " << erro << Qt::endl;
        return 1;
    }
    // Applied after inicia, because defineFora does nothing until the HTTPS server exists.
    if (args.isSet(QStringLiteral("fora")))
        sim.defineFora(true);
    // Printed only after both servers listen, so when port 0 was asked for, the real ports appear;
    // a caller reads this one line.
    saida << "sefaz=" << sim.porta() << " controle=" << sim.portaControle()
          << " ac=" << QDir::toNativeSeparators(sim.arquivoAc()) << Qt::endl;
    return app.exec();
}

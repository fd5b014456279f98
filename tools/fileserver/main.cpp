// orvex-fileserver: the shop's file server. Terminals whose shop database is
// on a server read and write the files of the data folder through it.
#include "servidor_arquivos.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcessEnvironment>
#include <QTextStream>

#include <optional>

using namespace orvex;

namespace {

// Every message goes to one stream on standard error. It is built on the first call and is also
// handed to the server, which logs each request through it.
QTextStream &log()
{
    static QTextStream s(stderr);
    return s;
}

// Logs the message with the program's prefix and returns 1, so main can end with exit status 1 by
// writing "return falha(...)".
int falha(const QString &mensagem)
{
    log() << "orvex-fileserver: " << mensagem << Qt::endl;
    return 1;
}

// "chave = valor" lines; "#" starts a comment line. Values are taken as they
// are, backslashes included, since data-folder paths are Windows paths.
std::optional<QHash<QString, QString>> leConfiguracao(const QString &nome)
{
    QFile f(nome);
    // An unreadable file gives nullopt rather than an empty table, so main can tell a missing
    // configuration from one with no settings.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QHash<QString, QString> valores;
    while (!f.atEnd()) {
        const QString linha = QString::fromUtf8(f.readLine()).trimmed();
        const qsizetype igual = linha.indexOf(u'=');
        // "porta = 12003" gives key "porta" and value "12003". A line with no "=" (igual -1) or
        // starting with "=" (igual 0) is skipped. A key given twice keeps its last value, since
        // insert replaces.
        if (linha.isEmpty() || linha.startsWith(u'#') || igual <= 0)
            continue;
        valores.insert(linha.left(igual).trimmed(), linha.mid(igual + 1).trimmed());
    }
    return valores;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvex-fileserver"));

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Servidor de arquivos da loja para os terminais do Orvex.\n\n"
        "As opções também podem vir do arquivo de configuração (--config), uma por linha,\n"
        "com os mesmos nomes (raiz=..., pasta-dados=..., porta=...). A linha de comando vale mais.\n"
        "O token vem da variável ORVEX_FILESERVER_TOKEN ou do arquivo em --arquivo-token\n"
        "(nunca da linha de comando, que outros usuários da máquina podem ler)."));
    args.addHelpOption();
    const QList<QCommandLineOption> opcoes = {
        {QStringLiteral("config"), QStringLiteral("Arquivo de configuração."), QStringLiteral("ARQUIVO")},
        {QStringLiteral("raiz"), QStringLiteral("Pasta desta máquina com os arquivos da pasta de dados."), QStringLiteral("PASTA")},
        {QStringLiteral("pasta-dados"), QStringLiteral("A pasta de dados como os terminais a chamam (path.dados)."), QStringLiteral("CAMINHO")},
        {QStringLiteral("endereco"), QStringLiteral("Endereço em que ouvir (padrão 0.0.0.0)."), QStringLiteral("IP")},
        {QStringLiteral("porta"), QStringLiteral("Porta (padrão 12003; 0 escolhe uma livre)."), QStringLiteral("PORTA")},
        {QStringLiteral("arquivo-token"), QStringLiteral("Arquivo cuja primeira linha é o token."), QStringLiteral("ARQUIVO")},
        {QStringLiteral("max-corpo"), QStringLiteral("Tamanho máximo de um pedido ou arquivo, em bytes (padrão 64 MiB)."), QStringLiteral("BYTES")},
        {QStringLiteral("tempo-max"), QStringLiteral("Tempo máximo para receber um pedido, em ms (padrão 30000)."), QStringLiteral("MS")},
        {QStringLiteral("espera-envio"), QStringLiteral("Tempo máximo para buscar um UPLOAD no terminal, em ms (padrão 30000)."), QStringLiteral("MS")},
        {QStringLiteral("conexoes"), QStringLiteral("Conexões simultâneas (padrão 32)."), QStringLiteral("N")},
    };
    args.addOptions(opcoes);
    // process itself ends the program on --help or on an option it does not know.
    args.process(app);

    QHash<QString, QString> arquivo;
    if (args.isSet(QStringLiteral("config"))) {
        const auto lido = leConfiguracao(args.value(QStringLiteral("config")));
        if (!lido)
            return falha(QStringLiteral("não foi possível ler a configuração %1").arg(args.value(QStringLiteral("config"))));
        arquivo = *lido;
    }
    // A value set on the command line wins. Otherwise the file's value is used, and a name found
    // in neither gives an empty string.
    auto valor = [&](const QString &nome) { return args.isSet(nome) ? args.value(nome) : arquivo.value(nome); };
    // An empty text gives the default. Any other text must convert and lie within [minimo,
    // maximo]; if not, it is reported and *ok is cleared, while later options are still checked,
    // so one run reports every bad value. Example: porta "70000" is above 65535, so it is
    // reported, ok becomes false, and main returns 2.
    auto numero = [&](const QString &nome, qint64 padrao, qint64 minimo, qint64 maximo, bool *ok) {
        const QString texto = valor(nome);
        if (texto.isEmpty())
            return padrao;
        bool convertido = false;
        const qint64 n = texto.toLongLong(&convertido);
        if (!convertido || n < minimo || n > maximo) {
            falha(QStringLiteral("valor inválido para %1: '%2'").arg(nome, texto));
            *ok = false;
        }
        return n;
    };

    fileserver::Config config;
    bool ok = true;
    config.raiz = valor(QStringLiteral("raiz"));
    config.pastaDados = valor(QStringLiteral("pasta-dados"));
    config.porta = quint16(numero(QStringLiteral("porta"), 12003, 0, 65535, &ok));
    // Each default passed here is the Config field's own initial value, so an unset option leaves
    // the field unchanged.
    config.limites.corpo = numero(QStringLiteral("max-corpo"), config.limites.corpo, 1024, qint64(1) << 40, &ok);
    config.limites.tempoMs = int(numero(QStringLiteral("tempo-max"), config.limites.tempoMs, 100, 3600000, &ok));
    config.limites.conexoes = int(numero(QStringLiteral("conexoes"), config.limites.conexoes, 1, 10000, &ok));
    config.esperaEnvioMs = int(numero(QStringLiteral("espera-envio"), config.esperaEnvioMs, 100, 3600000, &ok));
    // A bad option value exits with status 2; other failures exit with 1 through falha.
    if (!ok)
        return 2;
    // An empty address keeps the Config default (AnyIPv4). setAddress accepts only a literal IP,
    // so a host name is refused.
    if (const QString endereco = valor(QStringLiteral("endereco")); !endereco.isEmpty() && !config.endereco.setAddress(endereco))
        return falha(QStringLiteral("endereço inválido: %1").arg(endereco));

    config.token = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVEX_FILESERVER_TOKEN"));
    // The environment variable wins. The token file is opened only when that variable is unset or
    // empty.
    if (const QString nome = valor(QStringLiteral("arquivo-token")); config.token.isEmpty() && !nome.isEmpty()) {
        QFile f(nome);
        if (!f.open(QIODevice::ReadOnly))
            return falha(QStringLiteral("não foi possível ler o arquivo do token %1").arg(nome));
        // Loose permissions only produce a warning; the token is still read.
        if (f.permissions() & (QFile::ReadGroup | QFile::ReadOther))
            log() << "orvex-fileserver: aviso: outros usuários podem ler " << nome << " (use chmod 600)" << Qt::endl;
        // Only the first line is used, trimmed, so its line ending never becomes part of the
        // token.
        config.token = QString::fromUtf8(f.readLine()).trimmed();
    }
    if (config.token.isEmpty())
        return falha(QStringLiteral("sem token: defina ORVEX_FILESERVER_TOKEN ou --arquivo-token"));

    fileserver::ServidorArquivosLoja servidor(config, log());
    QString erro;
    // inicia checks the root, the data folder and the token length, then binds the port; any
    // reason it gives is printed.
    if (!servidor.inicia(&erro))
        return falha(erro);
    // servidor.porta() is printed instead of config.porta, so with port 0 the log shows the port
    // actually bound.
    log() << "orvex-fileserver: ouvindo em " << config.endereco.toString() << ':' << servidor.porta() << ", raiz "
          << QFileInfo(config.raiz).canonicalFilePath() << " (pasta de dados " << config.pastaDados << ")" << Qt::endl;
    return app.exec();
}

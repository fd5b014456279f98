// orvex-admin: what a back office does to a shop's databases, from the command line.
#include "cadastro.h"
#include "copia.h"
#include "demo.h"
#include "impressora.h"
#include "instalacao.h"
#include "nfce.h"
#include "loja.h"

#include "data/atualizacao.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

#include <termios.h>
#include <unistd.h>

using namespace orvex;

namespace {

// One stdout stream for the whole run, created on first use. Text is written through it and pushed
// out by Qt::endl or Qt::flush.
QTextStream &saida()
{
    static QTextStream s(stdout);
    return s;
}

// Errors and progress lines go to stderr through this stream, so stdout carries only results.
QTextStream &erros()
{
    static QTextStream s(stderr);
    return s;
}

// Prefixes the program name and returns 1, so handlers can return falha(...) directly as their
// exit status.
int falha(const QString &mensagem)
{
    erros() << "orvex-admin: " << mensagem << Qt::endl;
    return 1;
}

// The shop named on the command line: --sqlite FOLDER, --pg HOST:PORT/DB with
// --user (the password comes from ORVEX_SENHA_BANCO, never from the command
// line, where every user of the machine could read it), or --terminal FOLDER.
bool conexaoDaLinha(const QCommandLineParser &args, Conexao *c, QString *erro)
{
    // --terminal wins when several shop options are given, then --sqlite, then --pg. It reads the
    // shop from the terminal's `path` row.
    if (args.isSet(QStringLiteral("terminal")))
        return admin::conexaoDoTerminal(args.value(QStringLiteral("terminal")), c, erro);
    if (args.isSet(QStringLiteral("sqlite"))) {
        c->motor = Motor::SQLite;
        // --sqlite names a folder. The shop is always the banco.db file inside it, made absolute.
        c->arquivo = QDir(args.value(QStringLiteral("sqlite"))).absoluteFilePath(QStringLiteral("banco.db"));
        return true;
    }
    if (args.isSet(QStringLiteral("pg"))) {
        static const QRegularExpression formato(QStringLiteral("^([^:/]+)(?::(\\d+))?/(\\w+)$"));
        const auto m = formato.match(args.value(QStringLiteral("pg")));
        if (!m.hasMatch()) {
            *erro = QStringLiteral("--pg espera SERVIDOR[:PORTA]/BANCO");
            return false;
        }
        c->motor = Motor::PostgreSQL;
        c->host = m.captured(1);
        c->porta = m.captured(2).isEmpty() ? 5432 : m.captured(2).toInt();
        c->banco = m.captured(3);
        c->usuario = args.value(QStringLiteral("user"));
        // Empty when the variable is unset. confereLoja and setup handle an empty password.
        c->senha = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVEX_SENHA_BANCO"));
        return true;
    }
    *erro = QStringLiteral("indique a loja com --sqlite PASTA, --pg SERVIDOR:PORTA/BANCO ou --terminal PASTA");
    return false;
}

// operador LOGIN: adds or changes an operator. Like the database's, the
// operator's password comes from the environment, never the command line.
int operador(const QCommandLineParser &args, const Banco &banco)
{
    // Positional 0 is the command itself, so "operador LOGIN" is exactly two.
    const QStringList pos = args.positionalArguments();
    if (pos.size() != 2)
        return falha(QStringLiteral("uso: orvex-admin operador LOGIN [--nome NOME] [--cracha CODIGO] "
                                    "[--perfil PERFIL | --acessos LISTA] --sqlite|--pg|--terminal ..."));
    admin::Operador o;
    o.login = pos.at(1);
    o.nome = args.value(QStringLiteral("nome"));
    o.cracha = args.value(QStringLiteral("cracha"));
    // An empty or unset variable leaves `o.senha` untouched. The help text makes the password
    // required only for a new operator.
    const QString senha = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVEX_SENHA_OPERADOR"));
    if (!senha.isEmpty())
        o.senha = senha;
    // The two ways of giving accesses exclude each other.
    if (args.isSet(QStringLiteral("perfil")) && args.isSet(QStringLiteral("acessos")))
        return falha(QStringLiteral("use --perfil ou --acessos, não os dois"));
    if (args.isSet(QStringLiteral("perfil"))) {
        // An unknown profile name yields no list, and the message lists the known profiles.
        o.acessos = admin::perfilDeAcessos(args.value(QStringLiteral("perfil")));
        if (!o.acessos)
            return falha(QStringLiteral("perfil desconhecido: %1 (use %2)")
                             .arg(args.value(QStringLiteral("perfil")), admin::perfis().join(QStringLiteral(", "))));
    }
    if (args.isSet(QStringLiteral("acessos"))) {
        // Set to an empty list rather than left unset, so --acessos given with no codes still sets
        // the accesses, to none. Each part is trimmed and must be a positive integer: "211, 238"
        // gives 211 and 238, while "211,x" stops at "x" and "0" is refused.
        o.acessos = QList<int>{};
        for (const QString &parte : args.value(QStringLiteral("acessos")).split(u',', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int codigo = parte.trimmed().toInt(&ok);
            if (!ok || codigo <= 0)
                return falha(QStringLiteral("acesso inválido: '%1'").arg(parte));
            *o.acessos << codigo;
        }
    }
    QString erro;
    const auto codigo = admin::gravaOperador(banco, o, &erro);
    if (!codigo)
        return falha(erro);
    saida() << "Operador " << o.login.trimmed().toUpper() << " gravado (código " << *codigo << ")." << Qt::endl;
    // The saved operator is reread, so the warning judges the accesses actually stored, including
    // those of an operator whose accesses were not given this time. If the list cannot be read,
    // `entraNaVenda` is false and the warning is printed.
    const auto lista = admin::operadores(banco, &erro);
    const bool entraNaVenda = lista && std::any_of(lista->cbegin(), lista->cend(), [&](const admin::Operador &gravado) {
                                  return gravado.codigo == *codigo && gravado.acessos->contains(211);
                              });
    if (!entraNaVenda)
        saida() << "Atenção: sem o acesso 211 ele não entra na tela de vendas." << Qt::endl;
    return 0;
}

// Prints one tab-separated line per operator: code, login, name, badge or "-", and the accesses
// joined by commas or "(sem acessos)".
int listaOperadores(const Banco &banco)
{
    QString erro;
    const auto lista = admin::operadores(banco, &erro);
    if (!lista)
        return falha(erro);
    // A shop with no operators gets a hint but still exits with 0.
    if (lista->isEmpty())
        saida() << "A loja não tem operadores; crie um com: orvex-admin operador LOGIN --nome NOME --perfil caixa" << Qt::endl;
    for (const admin::Operador &o : *lista) {
        QStringList acessos;
        for (int a : *o.acessos)
            acessos << QString::number(a);
        saida() << o.codigo << '\t' << o.login << '\t' << o.nome << '\t' << (o.cracha.isEmpty() ? QStringLiteral("-") : o.cracha)
                << '\t' << (acessos.isEmpty() ? QStringLiteral("(sem acessos)") : acessos.join(u',')) << Qt::endl;
    }
    return 0;
}

} // namespace

// An answer typed on the terminal (without echo for a secret); `padrao`
// when empty or when there is no terminal to ask on.
QString pergunta(const QString &texto, const QString &padrao = {}, bool secreto = false)
{
    // Without a terminal on stdin nothing is printed or read, so scripted runs silently get the
    // default.
    if (!isatty(STDIN_FILENO))
        return padrao;
    // The default is shown in brackets. The flush is needed because no newline ends the prompt.
    saida() << texto << (padrao.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(padrao)) << ": " << Qt::flush;
    termios antes{};
    // Echo is turned off only when the current settings could be read, since those saved settings
    // are what restores it after the line is read.
    const bool semEco = secreto && tcgetattr(STDIN_FILENO, &antes) == 0;
    if (semEco) {
        termios oculto = antes;
        oculto.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &oculto);
    }
    // One static stream serves every question, so input buffered by one read is not lost to the
    // next.
    static QTextStream entrada(stdin);
    const QString lido = entrada.readLine().trimmed();
    if (semEco) {
        tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        // The user's Enter was not echoed, so a newline is printed to end the prompt's line.
        saida() << Qt::endl;
    }
    // A blank answer gives the default: pressing Enter at "Banco ... [sqlite]" yields "sqlite".
    return lido.isEmpty() ? padrao : lido;
}

QString valorOuPergunta(const QCommandLineParser &args, const QString &opcao, const QString &texto, const QString &padrao = {})
{
    // An option present on the command line is used as given, even when empty. Only absent options
    // are asked.
    return args.isSet(opcao) ? args.value(opcao) : pergunta(texto, padrao);
}

// setup [TERMINAL]: a new shop, its first terminal and, on PostgreSQL, the
// file server's side of it; what the command line leaves out is asked.
int setup(const QCommandLineParser &args)
{
    // Positional 0 is "setup", so at most one terminal folder may follow.
    const QStringList pos = args.positionalArguments();
    if (pos.size() > 2)
        return falha(QStringLiteral("uso: orvex-admin setup [PASTA_DO_TERMINAL] --nome ... --cnpj ... --uf ... --cidade ... "
                                    "--sqlite PASTA | --pg SERVIDOR:PORTA/BANCO --user USUARIO"));
    admin::NovaLoja loja;
    // Without a terminal, the missing fields come back empty and confereNovaLoja reports them. The
    // IBGE question has no default, so the code may stay empty.
    loja.nome = valorOuPergunta(args, QStringLiteral("nome"), QStringLiteral("Nome (razão social) da loja"));
    loja.cnpj = valorOuPergunta(args, QStringLiteral("cnpj"), QStringLiteral("CNPJ"));
    loja.uf = valorOuPergunta(args, QStringLiteral("uf"), QStringLiteral("Estado (sigla)"));
    loja.cidade = valorOuPergunta(args, QStringLiteral("cidade"), QStringLiteral("Cidade"));
    loja.ibge = valorOuPergunta(args, QStringLiteral("ibge"), QStringLiteral("Código IBGE da cidade (7 dígitos, opcional)"));
    loja.terminal = pos.size() == 2 ? pos.at(1) : QStringLiteral("/var/lib/orvex/terminal");
    // The answers are checked before the database is asked for or touched.
    if (const QString problemas = admin::confereNovaLoja(loja); !problemas.isEmpty())
        return falha(problemas);

    QString erro;
    // With no shop option at all, the shop is asked for interactively, or setup fails when there
    // is no terminal to ask on. The answers are built into a command line for a second parser, so
    // they go through the same conexaoDaLinha checks as real options.
    if (!args.isSet(QStringLiteral("sqlite")) && !args.isSet(QStringLiteral("pg")) && !args.isSet(QStringLiteral("terminal"))) {
        if (!isatty(STDIN_FILENO))
            return falha(QStringLiteral("indique o banco da loja com --sqlite PASTA ou --pg SERVIDOR:PORTA/BANCO --user USUARIO"));
        const QString motor = pergunta(QStringLiteral("Banco: sqlite (uma máquina) ou pg"), QStringLiteral("sqlite"));
        QCommandLineParser respostas; // the answers, read as the options would be
        respostas.addOptions({{QStringLiteral("sqlite"), {}, QStringLiteral("PASTA")},
                              {QStringLiteral("pg"), {}, QStringLiteral("BANCO")},
                              {QStringLiteral("user"), {}, QStringLiteral("USUARIO")}});
        QStringList linha{QStringLiteral("orvex-admin")};
        // Any answer other than "pg", the default included, means SQLite.
        if (motor == u"pg") {
            linha << QStringLiteral("--pg")
                  << pergunta(QStringLiteral("PostgreSQL (SERVIDOR:PORTA/BANCO)"), QStringLiteral("127.0.0.1:5432/loja"))
                  << QStringLiteral("--user") << pergunta(QStringLiteral("Usuário do PostgreSQL"), QStringLiteral("orvex"));
        } else {
            linha << QStringLiteral("--sqlite") << pergunta(QStringLiteral("Pasta de dados da loja"), QStringLiteral("/srv/orvex/loja"));
        }
        // parse rather than process, so a bad answer is reported by conexaoDaLinha instead of
        // ending the program here.
        respostas.parse(linha);
        if (!conexaoDaLinha(respostas, &loja.banco, &erro))
            return falha(erro);
    } else if (!conexaoDaLinha(args, &loja.banco, &erro)) {
        return falha(erro);
    }
    // ORVEX_SENHA_BANCO is used when set. The password is asked, without echo, only when it is
    // empty.
    if (loja.banco.motor == Motor::PostgreSQL && loja.banco.senha.isEmpty())
        loja.banco.senha = pergunta(QStringLiteral("Senha do PostgreSQL"), {}, true);
    loja.pastaDados = args.value(QStringLiteral("pasta-dados"));
    // Without the option, the fixed path is used. The file server's configuration is written only
    // when preparaNovaLoja finds something there.
    loja.configServidor = args.isSet(QStringLiteral("config-servidor")) ? args.value(QStringLiteral("config-servidor"))
                                                                        : QStringLiteral("/etc/orvex/fileserver.conf");
    QString relato;
    // preparaNovaLoja does all the writing. Its report is followed by the next commands to run,
    // with the terminal folder made absolute.
    if (!admin::preparaNovaLoja(loja, &relato, &erro))
        return falha(erro);
    saida() << relato << Qt::endl
            << "Abra o terminal com: orvex --workdir " << QDir(loja.terminal).absolutePath() << Qt::endl
            << "Crie os operadores com: orvex-admin operador LOGIN --perfil gerente --terminal "
            << QDir(loja.terminal).absolutePath() << Qt::endl;
    return 0;
}

int main(int argc, char **argv)
{
    // The application object must exist before the parser processes the arguments.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvex-admin"));

    QCommandLineParser args;
    args.setApplicationDescription(QStringLiteral(
        "Administração das lojas do Orvex.\n\n"
        "Comandos:\n"
        "  init-shop                      cria ou atualiza o banco da loja\n"
        "  upgrade                        atualiza o banco da loja para esta versão\n"
        "  init-terminal PASTA            cria a pasta de um terminal ligado à loja (confere a conexão;\n"
        "                                 --pasta-dados NOME: a pasta de dados como o servidor de arquivos a chama)\n"
        "  operador LOGIN                 cria ou altera um operador: --nome, --cracha, --perfil (caixa,\n"
        "                                 vendedor, gerente) ou --acessos 211,238,...; a senha vem de\n"
        "                                 ORVEX_SENHA_OPERADOR (obrigatória para um operador novo)\n"
        "  operadores                     lista os operadores e seus acessos\n"
        "  setup [PASTA_DO_TERMINAL]      uma loja nova pronta: o banco com --nome, --cnpj, --uf, --cidade\n"
        "                                 (e --ibge), um terminal (em /var/lib/orvex/terminal quando omitido)\n"
        "                                 e, no PostgreSQL, a pasta de dados e o token do servidor de arquivos\n"
        "                                 (--config-servidor, /etc/orvex/fileserver.conf quando existe);\n"
        "                                 o que faltar é perguntado\n"
        "  demo PASTA                     cria uma loja de demonstração (SQLite) com um terminal\n"
        "  print-test PASTA               imprime uma página de teste na impressora do terminal\n"
        "  file-server PASTA --host H[:P] aponta o terminal para o servidor de arquivos da loja, depois de\n"
        "                                 conferir que ele responde e conhece a pasta de dados do terminal\n"
        "                                 (--pasta-do-servidor: adota o nome que o servidor usa)\n"
        "  import-products ARQUIVO.csv    importa produtos (cabeçalho com nomes de colunas de produtos);\n"
        "                                 o arquivo é lido em UTF-8, ou em Latin-1 com --latin1; um arquivo\n"
        "                                 que não está em UTF-8 e um texto maior que sua coluna são recusados;\n"
        "                                 com --atualizar, um código já cadastrado atualiza o produto\n"
        "  generate-catalogue N           acrescenta N produtos e N/10 clientes sintéticos (medições)\n"
        "  nfce gerar --terminal PASTA --venda N [--saida ARQ]\n"
        "                                 monta, assina e valida a NFC-e de uma venda gravada (nada é\n"
        "                                 transmitido) e grava o XML\n"
        "  nfce transmitir --terminal PASTA --venda N\n"
        "                                 monta e transmite a NFC-e de uma venda gravada (em contingência\n"
        "                                 quando o autorizador não responde e a loja permite)\n"
        "  nfce arquivo --terminal PASTA --de AAAA-MM-DD --ate AAAA-MM-DD --saida PASTA [--email ENDEREÇO]\n"
        "                                 o ZIP das NFC-e autorizadas do período e formas.txt para o contador\n"
        "  nfce pendentes --terminal PASTA\n"
        "                                 resolve as NFC-e pendentes dos últimos dias (contingência,\n"
        "                                 sem resposta, números pulados)\n"
        "  backup --para ARQUIVO|PASTA    cópia de segurança da loja em uso (SQLite: cópia online conferida;\n"
        "                                 PostgreSQL: pg_dump); numa PASTA, um arquivo datado, e --manter N\n"
        "                                 deixa só as N cópias mais novas; --banco-terminal PASTA inclui o\n"
        "                                 banco do terminal\n"
        "  restore ARQUIVO                devolve a loja (e, com --banco-terminal PASTA, o banco do terminal)\n"
        "                                 de uma cópia; o que já existe só é trocado com --substituir\n\n"
        "A senha do PostgreSQL é lida da variável de ambiente ORVEX_SENHA_BANCO; o token do\n"
        "servidor de arquivos, de ORVEX_TOKEN_ARQUIVOS."));
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("sqlite"), QStringLiteral("Loja em SQLite na pasta de dados PASTA."), QStringLiteral("PASTA")},
        {QStringLiteral("pg"), QStringLiteral("Loja em PostgreSQL."), QStringLiteral("SERVIDOR:PORTA/BANCO")},
        {QStringLiteral("user"), QStringLiteral("Usuário do PostgreSQL."), QStringLiteral("USUARIO")},
        {QStringLiteral("terminal"), QStringLiteral("A loja do terminal na pasta PASTA."), QStringLiteral("PASTA")},
        {QStringLiteral("host"), QStringLiteral("Servidor de arquivos (porta 12003 quando omitida)."), QStringLiteral("HOST[:PORTA]")},
        {QStringLiteral("pasta-dados"), QStringLiteral("Pasta de dados da loja como o servidor de arquivos a chama."),
         QStringLiteral("NOME")},
        {QStringLiteral("pasta-do-servidor"), QStringLiteral("O terminal adota o nome da pasta de dados do servidor.")},
        {QStringLiteral("nome"), QStringLiteral("operador: o nome do operador; setup: o nome da loja."), QStringLiteral("NOME")},
        {QStringLiteral("cnpj"), QStringLiteral("setup: o CNPJ da loja."), QStringLiteral("CNPJ")},
        {QStringLiteral("uf"), QStringLiteral("setup: o estado da loja (sigla)."), QStringLiteral("UF")},
        {QStringLiteral("cidade"), QStringLiteral("setup: a cidade da loja."), QStringLiteral("CIDADE")},
        {QStringLiteral("ibge"), QStringLiteral("setup: o código IBGE da cidade (7 dígitos)."), QStringLiteral("CODIGO")},
        {QStringLiteral("config-servidor"), QStringLiteral("setup: a configuração do servidor de arquivos desta máquina."),
         QStringLiteral("ARQUIVO")},
        {QStringLiteral("cracha"), QStringLiteral("Código do crachá do operador."), QStringLiteral("CODIGO")},
        {QStringLiteral("perfil"), QStringLiteral("Acessos do operador por perfil: caixa, vendedor ou gerente."),
         QStringLiteral("PERFIL")},
        {QStringLiteral("acessos"), QStringLiteral("Acessos do operador, por código, separados por vírgula."),
         QStringLiteral("LISTA")},
        {QStringLiteral("venda"), QStringLiteral("nfce gerar: o número da venda."), QStringLiteral("N")},
        {QStringLiteral("saida"), QStringLiteral("nfce gerar: o arquivo do XML (na pasta do terminal quando omitido); "
                                                 "nfce arquivo: a pasta do ZIP e de formas.txt."),
         QStringLiteral("ARQUIVO")},
        {QStringLiteral("de"), QStringLiteral("nfce arquivo: o primeiro dia (AAAA-MM-DD)."), QStringLiteral("DATA")},
        {QStringLiteral("ate"), QStringLiteral("nfce arquivo: o último dia (AAAA-MM-DD)."), QStringLiteral("DATA")},
        {QStringLiteral("email"), QStringLiteral("nfce arquivo: envia o ZIP e formas.txt a este endereço."),
         QStringLiteral("ENDERECO")},
        {QStringLiteral("para"), QStringLiteral("backup: o arquivo da cópia, ou a pasta que recebe uma cópia datada."),
         QStringLiteral("ARQUIVO")},
        {QStringLiteral("manter"), QStringLiteral("backup numa pasta: quantas cópias mais novas ficam."), QStringLiteral("N")},
        {QStringLiteral("banco-terminal"), QStringLiteral("backup e restore: inclui o banco do terminal desta pasta."),
         QStringLiteral("PASTA")},
        {QStringLiteral("substituir"), QStringLiteral("restore: troca pela cópia o banco que já existe.")},
        {QStringLiteral("latin1"), QStringLiteral("import-products: o arquivo está em Latin-1 (lido como Windows-1252, "
                                                  "o do Excel no Windows), não em UTF-8.")},
        {QStringLiteral("atualizar"),
         QStringLiteral("import-products: uma linha com código já cadastrado atualiza as colunas do cabeçalho nesse "
                        "produto (um campo vazio mantém o valor); sem esta opção, o código é recusado.")},
    });
    args.addPositionalArgument(QStringLiteral("comando"), QStringLiteral("O que fazer."));
    // process prints the help and exits on --help, and on unknown options prints an error and
    // exits.
    args.process(app);

    const QStringList pos = args.positionalArguments();
    // No command at all prints the help and exits with status 1.
    if (pos.isEmpty())
        args.showHelp(1);
    const QString comando = pos.first();
    QString erro;

    // demo, setup, print-test, file-server and nfce find their folders or shop on their own and
    // are handled before a shop connection is read. Every command after those needs --sqlite, --pg
    // or --terminal.
    if (comando == u"demo") {
        if (pos.size() != 2)
            return falha(QStringLiteral("uso: orvex-admin demo PASTA"));
        if (!admin::criaDemo(pos.at(1), &erro))
            return falha(erro);
        saida() << "Loja de demonstração criada em " << QDir(pos.at(1)).absolutePath() << Qt::endl;
        return 0;
    }

    if (comando == u"setup")
        return setup(args);

    if (comando == u"print-test") {
        if (pos.size() != 2)
            return falha(QStringLiteral("uso: orvex-admin print-test PASTA_DO_TERMINAL"));
        if (!admin::imprimePaginaTeste(pos.at(1), &erro))
            return falha(erro);
        saida() << "Página de teste enviada." << Qt::endl;
        return 0;
    }

    if (comando == u"file-server") {
        // The host is anything without ':', '/' or whitespace, with an optional port: "srv" gives
        // 12003 and "srv:9000" gives 9000.
        static const QRegularExpression formato(QStringLiteral("^([^:/\\s]+)(?::(\\d+))?$"));
        const auto m = formato.match(args.value(QStringLiteral("host")));
        // An absent --host is an empty string, which the pattern rejects, so it is reported with
        // the usage.
        if (pos.size() != 2 || !m.hasMatch())
            return falha(QStringLiteral("uso: orvex-admin file-server PASTA_DO_TERMINAL --host SERVIDOR[:PORTA]"));
        const int porta = m.captured(2).isEmpty() ? 12003 : m.captured(2).toInt();
        // Like the database password, the token never goes on the command line.
        const QString token = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVEX_TOKEN_ARQUIVOS"));
        if (token.isEmpty())
            return falha(QStringLiteral("defina o token do servidor de arquivos em ORVEX_TOKEN_ARQUIVOS"));
        // "0" and "70000" are refused here. A digit string too long for int makes toInt return 0,
        // which is refused as well.
        if (porta < 1 || porta > 65535)
            return falha(QStringLiteral("porta inválida: %1").arg(m.captured(2)));
        QString relato;
        if (!admin::ligaServidorArquivos(pos.at(1), m.captured(1), porta, token, args.isSet(QStringLiteral("pasta-do-servidor")),
                                         &relato, &erro))
            return falha(erro);
        saida() << relato << Qt::endl
                << "Terminal apontado para o servidor de arquivos " << m.captured(1) << ':' << porta << Qt::endl;
        return 0;
    }

    if (comando == u"nfce") {
        // The sale number is parsed up front for gerar and transmitir. arquivo and pendentes do
        // not use it.
        bool ok = false;
        const qlonglong venda = args.value(QStringLiteral("venda")).toLongLong(&ok);
        const QString acao = pos.value(1);
        if (acao == u"arquivo") {
            const QDate de = QDate::fromString(args.value(QStringLiteral("de")), Qt::ISODate);
            const QDate ate = QDate::fromString(args.value(QStringLiteral("ate")), Qt::ISODate);
            // Both dates must be ISO dates with the end not before the start, and --saida must be
            // given.
            if (!args.isSet(QStringLiteral("terminal")) || !de.isValid() || !ate.isValid() || ate < de ||
                args.value(QStringLiteral("saida")).isEmpty())
                return falha(QStringLiteral("uso: orvex-admin nfce arquivo --terminal PASTA --de AAAA-MM-DD --ate AAAA-MM-DD "
                                            "--saida PASTA [--email ENDEREÇO]"));
            QString relato;
            if (!admin::arquivoContabilidade(args.value(QStringLiteral("terminal")), de, ate, args.value(QStringLiteral("saida")),
                                             args.value(QStringLiteral("email")), &relato, &erro))
                return falha(erro);
            saida() << relato << Qt::endl;
            return 0;
        }
        // pendentes without --terminal falls through to the usage below.
        if (acao == u"pendentes" && args.isSet(QStringLiteral("terminal"))) {
            QString relato;
            const bool resolvidas = admin::processaPendencias(args.value(QStringLiteral("terminal")), &relato, &erro);
            // False with an empty `erro` means the run worked but left notes unresolved. The
            // report then goes to stderr with exit status 2, apart from a hard failure's 1.
            if (!resolvidas && !erro.isEmpty())
                return falha(erro);
            (resolvidas ? saida() : erros()) << relato << Qt::endl;
            return resolvidas ? 0 : 2;
        }
        if ((acao != u"gerar" && acao != u"transmitir") || !args.isSet(QStringLiteral("terminal")) || !ok || venda <= 0)
            return falha(QStringLiteral("uso: orvex-admin nfce gerar|transmitir --terminal PASTA --venda N [--saida ARQUIVO]\n"
                                        "     orvex-admin nfce pendentes --terminal PASTA"));
        QString relato;
        const QString terminal = args.value(QStringLiteral("terminal"));
        if (acao == u"transmitir") {
            const bool transmitida = admin::transmiteNfce(terminal, venda, &relato, &erro);
            (transmitida ? saida() : erros()) << relato << Qt::endl;
            // The same scheme: 0 when transmitted, 2 when not transmitted and no error was given,
            // 1 with an error.
            return transmitida ? 0 : (erro.isEmpty() ? 2 : falha(erro));
        }
        // Without --saida an empty path is passed, which the help text says puts the XML in the
        // terminal folder.
        if (!admin::geraNfce(terminal, venda, args.value(QStringLiteral("saida")), &relato, &erro))
            return falha(erro);
        saida() << relato << Qt::endl;
        return 0;
    }

    // From here every command needs the shop named on the command line.
    Conexao loja;
    if (!conexaoDaLinha(args, &loja, &erro))
        return falha(erro);

    // Both commands run criaLoja, which brings an existing database up to date as well as creating
    // a new one.
    if (comando == u"init-shop" || comando == u"upgrade") {
        if (!admin::criaLoja(loja, &erro))
            return falha(erro);
        saida() << "Banco da loja pronto." << Qt::endl;
        return 0;
    }
    if (comando == u"backup") {
        bool ok = true;
        // `manter` is 0 when absent. A non-number clears `ok`, so "--manter 3" keeps three copies
        // and "--manter x" is refused. backup takes no positional argument besides the command.
        admin::OpcoesCopia opcoes{loja, args.value(QStringLiteral("banco-terminal")), args.value(QStringLiteral("para")),
                                  args.isSet(QStringLiteral("manter")) ? args.value(QStringLiteral("manter")).toInt(&ok) : 0};
        if (pos.size() != 1 || opcoes.destino.isEmpty() || !ok || opcoes.manter < 0)
            return falha(QStringLiteral("uso: orvex-admin backup --sqlite PASTA|--pg ...|--terminal PASTA --para ARQUIVO|PASTA "
                                        "[--manter N] [--banco-terminal PASTA]"));
        QString arquivo;
        if (!admin::fazCopia(opcoes, &arquivo, &erro))
            return falha(erro);
        saida() << "Cópia gravada em " << arquivo << Qt::endl;
        return 0;
    }
    if (comando == u"restore") {
        if (pos.size() != 2)
            return falha(QStringLiteral("uso: orvex-admin restore ARQUIVO --sqlite PASTA|--pg ... [--banco-terminal PASTA] "
                                        "[--substituir]"));
        QString relato;
        // The fields are, in order: the copy file, the shop, the terminal folder and whether
        // existing databases are replaced.
        if (!admin::restauraCopia({pos.at(1), loja, args.value(QStringLiteral("banco-terminal")),
                                   args.isSet(QStringLiteral("substituir"))},
                                  &relato, &erro))
            return falha(erro);
        saida() << relato << Qt::endl;
        return 0;
    }
    if (comando == u"init-terminal") {
        if (pos.size() != 2)
            return falha(QStringLiteral("uso: orvex-admin init-terminal PASTA --sqlite PASTA_DADOS | --pg ..."));
        // The shop is checked first, so no terminal folder is created for a shop that cannot be
        // reached.
        if (!admin::confereLoja(loja, &erro) ||
            !admin::criaTerminal(pos.at(1), loja, &erro, args.value(QStringLiteral("pasta-dados"))))
            return falha(erro);
        saida() << "Terminal criado em " << QDir(pos.at(1)).absolutePath() << Qt::endl;
        return 0;
    }

    // The remaining commands all work on an opened shop database whose version is not 0.
    Banco banco(esquemaLoja());
    if (!banco.abre(loja, false, &erro))
        return falha(QStringLiteral("não foi possível abrir o banco da loja: ") + erro);
    if (versaoDoBanco(banco) == 0)
        return falha(QStringLiteral("o banco não é de uma loja do Orvex; rode init-shop antes"));

    if (comando == u"import-products") {
        if (pos.size() != 2)
            return falha(QStringLiteral("uso: orvex-admin import-products ARQUIVO.csv [--latin1] [--atualizar] "
                                        "--sqlite|--pg|--terminal ..."));
        QFile arquivo(pos.at(1));
        // Opened read-only. A failure reports Qt's reason along with the name.
        if (!arquivo.open(QIODevice::ReadOnly))
            return falha(QStringLiteral("não foi possível ler %1: %2").arg(pos.at(1), arquivo.errorString()));
        admin::OpcoesImportacao opcoes;
        opcoes.latin1 = args.isSet(QStringLiteral("latin1"));
        opcoes.atualizar = args.isSet(QStringLiteral("atualizar"));
        const admin::ResultadoImportacao r = admin::importaProdutos(banco, arquivo, opcoes);
        // With any row in error nothing is imported, so every error is printed and the summary
        // says none went in.
        if (!r.erros.isEmpty()) {
            for (const QString &e : r.erros)
                erros() << e << Qt::endl;
            return falha(QStringLiteral("nenhum produto foi importado (%1 erro(s)).").arg(r.erros.size()));
        }
        saida() << r.importados << " produto(s) importado(s)";
        // The updated count is shown only with --atualizar, the only case in which rows can update
        // products.
        if (opcoes.atualizar)
            saida() << ", " << r.atualizados << " atualizado(s)";
        saida() << "." << Qt::endl;
        return 0;
    }
    if (comando == u"operador")
        return operador(args, banco);
    if (comando == u"operadores")
        return listaOperadores(banco);
    if (comando == u"generate-catalogue") {
        bool ok = false;
        const int n = pos.value(1).toInt(&ok);
        if (pos.size() != 2 || !ok || n <= 0)
            return falha(QStringLiteral("uso: orvex-admin generate-catalogue N (N > 0)"));
        // Progress goes to stderr every 100000 products and at the end, with a carriage return so
        // each line overwrites the last. For N = 250000 it shows 100000, 200000 and 250000. The
        // newline printed on stdout afterwards ends that line.
        if (!admin::geraCatalogo(banco, n, &erro, [n](int feitos) {
                if (feitos % 100000 == 0 || feitos == n)
                    erros() << feitos << "/" << n << "\r" << Qt::flush;
            }))
            return falha(erro);
        // Integer division, as in geraCatalogo: 25 products give 2 customers.
        saida() << Qt::endl << n << " produto(s) e " << n / 10 << " cliente(s) gerado(s)." << Qt::endl;
        return 0;
    }
    // Reached only after the shop has been opened, so a mistyped command with no shop option fails
    // earlier, on the missing connection.
    return falha(QStringLiteral("comando desconhecido: ") + comando);
}

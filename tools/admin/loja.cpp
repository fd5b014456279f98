/*
 * Sets up a shop's database and a terminal's working folder, and links a terminal to the shop's
 * file server. criaLoja makes sure the storage exists (a folder for SQLite, criaBancoPostgres for
 * PostgreSQL), brings the schema up to date, seeds the `sistema` row and the initial data, then
 * advances the keys. confereLoja checks that a shop is usable before criaTerminal writes the
 * terminal's private database with its `path` row, `configs` entry and printer models.
 * apontaServidorArquivos and ligaServidorArquivos later rewrite the `path` row's file-server
 * fields, and conexaoDoTerminal reads that row back into a Conexao. Every function reports failure
 * by returning false with the reason in *erro.
 */
#include "loja.h"

#include "cadastro.h"

#include "data/atualizacao.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/locais.h"
#include "net/arquivos.h"
#include "net/qesto.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>

namespace orvex::admin {

namespace {

// Lets each failing branch be a single `return falha(...)`: the message is stored only when the
// caller passed somewhere to put it, and a null `erro` just drops it.
bool falha(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return false;
}

// The settings column would cut a longer token, which would then never match the server's.
constexpr int tamanhoMaximoToken = 100;

// Receipt-printer models every new terminal starts with; each code a list of
// byte values joined by "#". The 80 mm models select code page 1252 (ESC t 16)
// after the reset, the page the terminal writes its text in; bar codes are
// EAN-13 ended by the NUL the terminal appends (GS k 2).
void insereModelosImpressora(Transacao &t)
{
    // Holds only what differs between models. The bar code, beep, bold, condensed, expanded, QR
    // code and feed commands are written identically into every row below.
    struct Modelo {
        QString descricao, inicializar, gaveta, guilhotina;
        int largura, comprimido;
    };
    const QList<Modelo> modelos = {
        {QStringLiteral("Epson TM-T20 80mm"), QStringLiteral("27#64#27#116#16"), QStringLiteral("27#112#0#25#250"),
         QStringLiteral("29#86#0"), 48, 64},
        {QStringLiteral("Elgin i9 80mm"), QStringLiteral("27#64#27#116#16"), QStringLiteral("27#112#0#50#250"),
         QStringLiteral("29#86#1"), 48, 64},
        {QStringLiteral("Genérica 58mm sem guilhotina"), QStringLiteral("27#64"), QString(), QString(), 32, 42},
    };
    // Models are numbered from 1 in list order, so the 58 mm model gets `codigo` 3.
    for (int i = 0; i < modelos.size(); ++i) {
        const Modelo &m = modelos.at(i);
        // The rows go through the caller's transaction, so none reaches `iescpos` unless the
        // caller commits.
        t.insere(QStringLiteral("iescpos"),
                 {{QStringLiteral("codigo"), i + 1}, {QStringLiteral("descricao"), m.descricao},
                  {QStringLiteral("gaveta"), m.gaveta}, {QStringLiteral("guilhotina"), m.guilhotina},
                  {QStringLiteral("barras"), QStringLiteral("29#107#2")}, {QStringLiteral("beep"), QStringLiteral("27#66#3#2")},
                  {QStringLiteral("ativa_negrito"), QStringLiteral("27#69#1")}, {QStringLiteral("desativa_negrito"), QStringLiteral("27#69#0")},
                  {QStringLiteral("ativa_comprimido"), QStringLiteral("27#77#1")}, {QStringLiteral("desativa_comprimido"), QStringLiteral("27#77#0")},
                  {QStringLiteral("ativa_expandido"), QStringLiteral("29#33#17")}, {QStringLiteral("desativa_expandido"), QStringLiteral("29#33#0")},
                  {QStringLiteral("inicializar"), m.inicializar}, {QStringLiteral("qrcode"), QStringLiteral("29#40#107")},
                  {QStringLiteral("avanco"), 3}, {QStringLiteral("largura"), m.largura},
                  {QStringLiteral("largura_comprimido"), m.comprimido}});
    }
}

} // namespace

// Returns true as soon as the database is known to exist, either because it opens directly or
// because it is listed in `pg_database`. Only otherwise does it issue CREATE DATABASE through the
// `postgres` maintenance database.
bool criaBancoPostgres(const Conexao &conexao, QString *erro)
{
    // The name is spliced into CREATE DATABASE rather than bound, so it must be a plain
    // identifier: a lowercase letter or underscore, then up to 62 lowercase letters, digits or
    // underscores, 63 at most. "loja_1" passes, while "Loja" and "loja-1" are refused before any
    // connection is made.
    static const QRegularExpression nomeSimples(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!nomeSimples.match(conexao.banco).hasMatch())
        return falha(erro, QStringLiteral("Nome de banco inválido: '%1' (use letras minúsculas, dígitos e _).")
                               .arg(conexao.banco));
    // A database created beforehand by the server's administrator needs no right to create one.
    {
        // The open error is thrown away because failing here only means falling through to the
        // server check. The inner block closes this connection before the maintenance one opens.
        Banco existente(esquemaLoja());
        if (QString ignorado; existente.abre(conexao, false, &ignorado))
            return true;
    }
    // Same host, port, user and password, connected to the `postgres` database instead, which must
    // accept this user.
    Conexao manutencao = conexao;
    manutencao.banco = QStringLiteral("postgres");
    Banco servidor(esquemaLoja());
    if (!servidor.abre(manutencao, false, erro))
        return false;
    // Here the name is a value, so it is bound as a parameter.
    auto existe = servidor.consulta(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {conexao.banco}, erro);
    if (!existe)
        return false;
    // A row means the database exists even though the first open failed. Returning true leaves
    // that failure to the open that follows in criaLoja.
    if (existe->next())
        return true;
    QString motivo;
    // TEMPLATE template0 is required because PostgreSQL allows an encoding different from
    // template1's only when copying template0.
    if (servidor.executa(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(conexao.banco), {},
                         &motivo))
        return true;
    // 42501 is PostgreSQL's SQLSTATE for insufficient privilege, looked for in the error text
    // since that text is all that comes back. The hint gives the server administrator the exact
    // createdb command.
    if (motivo.contains(QStringLiteral("42501")))
        return falha(erro, QStringLiteral("O usuário %1 não tem o direito de criar bancos (CREATEDB). Peça ao "
                                          "administrador do PostgreSQL que crie o banco, por exemplo com\n"
                                          "  sudo -u postgres createdb -O %1 -E UTF8 -T template0 %2\n"
                                          "e rode init-shop de novo.")
                               .arg(conexao.usuario, conexao.banco));
    // Any other failure passes the server's own text through unchanged.
    return falha(erro, motivo);
}

// Serves both init-shop and upgrade. The storage step accepts an existing database, the schema is
// brought up to date, and the `sistema` row is inserted only when the table is empty.
bool criaLoja(const Conexao &conexao, QString *erro)
{
    if (conexao.motor == Motor::SQLite) {
        // SQLite creates the database file on open but not the folders above it, so the parent
        // folder is made first.
        if (!QDir().mkpath(QFileInfo(conexao.arquivo).absolutePath()))
            return falha(erro, QStringLiteral("Não foi possível criar a pasta de %1").arg(conexao.arquivo));
    } else if (!criaBancoPostgres(conexao, erro)) {
        return false;
    }

    Banco banco(esquemaLoja());
    if (!banco.abre(conexao, true, erro))
        return false;
    if (conexao.motor == Motor::SQLite)
        banco.executa(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!atualizaEsquema(banco, erro))
        return false;

    // The count decides whether the `sistema` row must be created. If the query fails, the
    // function stops before any transaction is opened.
    auto sistema = banco.consulta(QStringLiteral("SELECT count(*) FROM sistema"), {}, erro);
    if (!sistema || !sistema->next())
        return false;
    Transacao t(banco);
    // Only an empty table gets the row, so rerunning on a shop in use keeps its counters. A new
    // shop starts as code 1, branch 1, with every sequence at zero.
    if (sistema->value(0).toInt() == 0) {
        const Valores linha = {
            {QStringLiteral("codigo"), 1},
            {QStringLiteral("movimento"), 0},
            {QStringLiteral("numero_nfce"), 0},
            {QStringLiteral("filial"), 1},
            {QStringLiteral("OS_Numero_sequencial"), 0},
            {QStringLiteral("CUPOM_Numero_sequencial"), 0},
            {QStringLiteral("CLI_Numero_sequencial"), 0},
            {QStringLiteral("CR_Numero_sequencial"), 0},
            {QStringLiteral("PROD_Numero_sequencial"), 0},
            {QStringLiteral("COMPRA_Numero_sequencial"), 0},
            {QStringLiteral("NFCe_Numero_sequencial"), 0},
        };
        t.insere(QStringLiteral("sistema"), linha);
    }
    // The initial data shares the same transaction, so it and the `sistema` row are committed
    // together or not at all.
    insereDadosIniciais(banco, t);
    if (!t.commit())
        return falha(erro, t.erro());
    // Runs after the commit, on the rows just written.
    return avancaChaves(banco, erro);
}

// Checks run from cheapest to dearest: the password, the file, the connection, then the schema
// version. The last check rejects a database that opens but reads version 0.
bool confereLoja(const Conexao &loja, QString *erro)
{
    // criaTerminal copies this password into the terminal's `path` row, so an empty one would
    // produce a terminal that cannot connect.
    if (loja.motor == Motor::PostgreSQL && loja.senha.isEmpty())
        return falha(erro, QStringLiteral("Defina a senha do banco em ORVEX_SENHA_BANCO: o terminal não entra sem ela."));
    // For SQLite the file must already exist. The message names its folder, which is the value
    // given to --sqlite.
    if (loja.motor == Motor::SQLite && !QFileInfo::exists(loja.arquivo))
        return falha(erro, QStringLiteral("Não há loja em %1; rode init-shop antes.").arg(QFileInfo(loja.arquivo).absolutePath()));
    Banco banco(esquemaLoja());
    QString motivo;
    if (!banco.abre(loja, false, &motivo))
        return falha(erro, QStringLiteral("Não foi possível conectar ao banco da loja: %1").arg(motivo));
    // A version of 0 is taken to mean init-shop never ran on this database.
    if (versaoDoBanco(banco) == 0)
        return falha(erro, QStringLiteral("O banco %1 não é de uma loja do Orvex; rode init-shop antes.")
                               .arg(loja.motor == Motor::SQLite ? loja.arquivo : loja.banco));
    return true;
}

bool criaTerminal(const QString &pasta, const Conexao &loja, QString *erro, const QString &pastaDados)
{
    // mkpath also succeeds when the folder already exists. The check after it is what refuses a
    // folder that already holds a terminal, so an existing terminal's settings are never
    // overwritten.
    QDir dir(pasta);
    if (!dir.mkpath(QStringLiteral(".")))
        return falha(erro, QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
    const QString arquivo = dir.absoluteFilePath(locais::bancoTerminal);
    if (QFileInfo::exists(arquivo))
        return falha(erro, QStringLiteral("A pasta %1 já tem um terminal (%2).").arg(pasta, locais::bancoTerminal));

    Banco local(esquemaTerminal());
    Conexao conexao;
    conexao.arquivo = arquivo;
    // The terminal database is created, then its schema is brought to the current version before
    // any row is written.
    if (!local.abre(conexao, true, erro) || !atualizaEsquema(local, erro))
        return false;

    // `local` records whether the shop is SQLite, which ligaServidorArquivos reads later. The
    // first cash register is always named "CAIXA 01".
    Valores path = {{QStringLiteral("local"), loja.motor == Motor::SQLite},
                    {QStringLiteral("id"), QStringLiteral("CAIXA 01")},
                    {QStringLiteral("OX_formaoperacao"), 0}};
    if (loja.motor == Motor::SQLite) {
        // For SQLite, `dados` is the shop's own folder, the absolute parent of banco.db.
        path << qMakePair(QStringLiteral("dados"), QFileInfo(loja.arquivo).absolutePath());
    } else {
        // For PostgreSQL, `dados` is the file server's name for the data folder, or the default
        // when none is given. The host goes into both `ipserver` and `hostserver`, and the
        // credentials, password included, are stored here, which is why the folder is made private
        // below.
        path << qMakePair(QStringLiteral("dados"), pastaDados.isEmpty() ? locais::pastaDadosPadrao() : pastaDados)
             << qMakePair(QStringLiteral("ipserver"), loja.host)
             << qMakePair(QStringLiteral("hostserver"), loja.host)
             << qMakePair(QStringLiteral("portabanco"), QString::number(loja.porta))
             << qMakePair(QStringLiteral("user"), loja.usuario)
             << qMakePair(QStringLiteral("pw"), loja.senha)
             << qMakePair(QStringLiteral("banco"), loja.banco);
    }
    // The `path` row, the `configs` entry and the printer models commit together. If the commit
    // fails, the terminal file created above still exists, so a rerun stops at the
    // existing-terminal check.
    Transacao t(local);
    t.insere(QStringLiteral("path"), path);
    t.insere(QStringLiteral("configs"), {{QStringLiteral("programa"), QStringLiteral("VENDA")},
                                         {QStringLiteral("senha"), true}});
    insereModelosImpressora(t);
    if (!t.commit())
        return falha(erro, t.erro());
    // Made only after a successful commit. Its result is not checked.
    dir.mkpath(locais::pastaTemp);
    locais::tornaPrivados(dir.absolutePath());
    return true;
}

// Writes without contacting the server. The condition "1 = 1" updates every row of `path`, which
// holds the single row criaTerminal inserted.
bool apontaServidorArquivos(const QString &pasta, const QString &host, int porta, const QString &token, QString *erro)
{
    // Only the upper bound is checked here. ligaServidorArquivos also enforces the server's lower
    // bound.
    if (token.size() > tamanhoMaximoToken)
        return falha(erro, QStringLiteral("O token do servidor de arquivos tem mais de %1 caracteres.").arg(tamanhoMaximoToken));
    Banco local(esquemaTerminal());
    Conexao c;
    c.arquivo = QDir(pasta).absoluteFilePath(locais::bancoTerminal);
    if (!local.abre(c, false, erro) || !atualizaEsquema(local, erro))
        return false;
    return local.atualiza(QStringLiteral("path"),
                          {{QStringLiteral("hostserver"), host},
                           {QStringLiteral("ARQ_Porta_Servidor"), porta},
                           {QStringLiteral("ARQ_Token_Servidor"), token}},
                          QStringLiteral("1 = 1"), {}, erro);
}

// Checks the token's length against both limits, reads the terminal's `path` row, asks the server
// for its data folder name, and writes only when the server knows the terminal's folder or
// `adotaPasta` lets the terminal take the server's name.
bool ligaServidorArquivos(const QString &pasta, const QString &host, int porta, const QString &token, bool adotaPasta,
                          QString *relato, QString *erro)
{
    // A token shorter than the server accepts is refused before any network call.
    if (token.size() < qesto::tamanhoMinimoToken)
        return falha(erro, QStringLiteral("O token tem %1 caracteres; o servidor de arquivos só aceita tokens de %2 ou mais.")
                               .arg(token.size())
                               .arg(qesto::tamanhoMinimoToken));
    if (token.size() > tamanhoMaximoToken)
        return falha(erro, QStringLiteral("O token do servidor de arquivos tem mais de %1 caracteres.").arg(tamanhoMaximoToken));
    Banco local(esquemaTerminal());
    Conexao c;
    c.arquivo = QDir(pasta).absoluteFilePath(locais::bancoTerminal);
    // Checked before opening, so a wrong folder gets the init-terminal hint.
    if (!QFileInfo::exists(c.arquivo))
        return falha(erro, QStringLiteral("Não há terminal em %1; rode init-terminal antes.").arg(pasta));
    if (!local.abre(c, false, erro))
        return false;
    auto q = local.consulta(QStringLiteral("SELECT * FROM path"), {}, erro);
    if (!q || !q->next())
        return falha(erro, QStringLiteral("O terminal em %1 não tem configuração (tabela path vazia).").arg(pasta));
    const ConfigTerminal path(q->record());
    // A true `local` marks a SQLite shop, which does not use the file server.
    if (path.booleano(QStringLiteral("local")))
        return falha(erro, QStringLiteral("O terminal em %1 usa uma loja em SQLite e não precisa do servidor de arquivos.")
                               .arg(pasta));
    // An empty `dados` stands for the default folder, just as criaTerminal uses it when
    // `pastaDados` is empty.
    const QString dados = path.texto(QStringLiteral("dados")).isEmpty() ? locais::pastaDadosPadrao()
                                                                          : path.texto(QStringLiteral("dados"));

    // The client is built from the arguments, not from the stored row, so the new host, port and
    // token are tested before they are saved.
    ConfigArquivos config;
    config.local = false;
    config.pastaTrabalho = QDir(pasta).absolutePath();
    config.host = host;
    config.porta = quint16(porta);
    config.token = token;
    ArquivosDados servidor(config);
    // No value means the server did not answer or refused the token. A present but empty string is
    // a server that names no folder.
    const auto doServidor = servidor.pasta_do_servidor();
    if (!doServidor)
        return falha(erro, QStringLiteral("O servidor de arquivos %1:%2 não respondeu ou recusou o token.").arg(host).arg(porta));
    QString novaPasta;
    // There are three outcomes. If the server knows the current folder, only the credentials are
    // saved. If it doesn't, but `adotaPasta` is set and the server gave a name, `dados` is
    // replaced as well. Otherwise nothing is written. For example, with the terminal on
    // "/srv/dados" and the server calling it "loja", the error names both, and with
    // --pasta-do-servidor `dados` becomes "loja".
    if (servidor.pasta_existe(dados)) {
        *relato = QStringLiteral("O servidor conhece a pasta de dados do terminal (%1).").arg(dados);
    } else if (adotaPasta && !doServidor->isEmpty()) {
        novaPasta = *doServidor;
        *relato = QStringLiteral("A pasta de dados do terminal passou de %1 para %2, o nome que o servidor usa.")
                      .arg(dados, novaPasta);
    } else {
        return falha(erro, QStringLiteral("O servidor não conhece a pasta de dados do terminal (%1); ele a chama de %2.\n"
                                          "Rode de novo com --pasta-do-servidor para o terminal usar esse nome.")
                               .arg(dados, *doServidor));
    }
    Valores valores = {{QStringLiteral("hostserver"), host},
                       {QStringLiteral("ARQ_Porta_Servidor"), porta},
                       {QStringLiteral("ARQ_Token_Servidor"), token}};
    // `dados` is rewritten only in the adoption case.
    if (!novaPasta.isEmpty())
        valores << qMakePair(QStringLiteral("dados"), QVariant(novaPasta));
    return local.atualiza(QStringLiteral("path"), valores, QStringLiteral("1 = 1"), {}, erro);
}

// Reads the terminal's single `path` row and hands it, with the folder's absolute path, to
// Dm::conexaoDaLoja to build the shop's Conexao.
bool conexaoDoTerminal(const QString &pasta, Conexao *conexao, QString *erro)
{
    Banco local(esquemaTerminal());
    Conexao c;
    c.arquivo = QDir(pasta).absoluteFilePath(locais::bancoTerminal);
    if (!local.abre(c, false, erro))
        return false;
    auto q = local.consulta(QStringLiteral("SELECT * FROM path"), {}, erro);
    // A failed query keeps the reason consulta gave. Only an empty table gets the message below.
    if (!q)
        return false;
    if (!q->next())
        return falha(erro, QStringLiteral("O terminal em %1 não tem configuração (tabela path vazia).").arg(pasta));
    return Dm::conexaoDaLoja(ConfigTerminal(q->record()), QDir(pasta).absolutePath(), conexao, erro);
}

} // namespace orvex::admin

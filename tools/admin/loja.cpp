#include "loja.h"

#include "data/atualizacao.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/locais.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlRecord>

namespace orvex::admin {

namespace {

bool falha(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return false;
}

// CREATE DATABASE takes a name, not a value: only plain names are accepted.
bool criaBancoPostgres(const Conexao &conexao, QString *erro)
{
    static const QRegularExpression nomeSimples(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    if (!nomeSimples.match(conexao.banco).hasMatch())
        return falha(erro, QStringLiteral("Nome de banco inválido: '%1' (use letras minúsculas, dígitos e _).")
                               .arg(conexao.banco));
    Conexao manutencao = conexao;
    manutencao.banco = QStringLiteral("postgres");
    Banco servidor(esquemaLoja());
    if (!servidor.abre(manutencao, false, erro))
        return false;
    auto existe = servidor.consulta(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {conexao.banco}, erro);
    if (!existe)
        return false;
    if (existe->next())
        return true;
    return servidor.executa(
        QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(conexao.banco), {}, erro);
}

// Receipt-printer models every new terminal starts with; each code a list of
// byte values joined by "#". The 80 mm models select code page 1252 (ESC t 16)
// after the reset, the page the terminal writes its text in; bar codes are
// EAN-13 ended by the NUL the terminal appends (GS k 2).
void insereModelosImpressora(Transacao &t)
{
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
    for (int i = 0; i < modelos.size(); ++i) {
        const Modelo &m = modelos.at(i);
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

bool criaLoja(const Conexao &conexao, QString *erro)
{
    if (conexao.motor == Motor::SQLite) {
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

    auto sistema = banco.consulta(QStringLiteral("SELECT count(*) FROM sistema"), {}, erro);
    if (!sistema || !sistema->next())
        return false;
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
        if (!banco.insere(QStringLiteral("sistema"), linha, erro))
            return false;
    }
    return true;
}

bool criaTerminal(const QString &pasta, const Conexao &loja, QString *erro)
{
    QDir dir(pasta);
    if (!dir.mkpath(QStringLiteral(".")))
        return falha(erro, QStringLiteral("Não foi possível criar a pasta %1").arg(pasta));
    const QString arquivo = dir.absoluteFilePath(locais::bancoTerminal);
    if (QFileInfo::exists(arquivo))
        return falha(erro, QStringLiteral("A pasta %1 já tem um terminal (%2).").arg(pasta, locais::bancoTerminal));

    Banco local(esquemaTerminal());
    Conexao conexao;
    conexao.arquivo = arquivo;
    if (!local.abre(conexao, true, erro) || !atualizaEsquema(local, erro))
        return false;

    Valores path = {{QStringLiteral("local"), loja.motor == Motor::SQLite},
                    {QStringLiteral("id"), QStringLiteral("CAIXA 01")},
                    {QStringLiteral("OX_formaoperacao"), 0}};
    if (loja.motor == Motor::SQLite) {
        path << qMakePair(QStringLiteral("dados"), QFileInfo(loja.arquivo).absolutePath());
    } else {
        path << qMakePair(QStringLiteral("dados"), locais::pastaDadosPadrao())
             << qMakePair(QStringLiteral("ipserver"), loja.host)
             << qMakePair(QStringLiteral("hostserver"), loja.host)
             << qMakePair(QStringLiteral("portabanco"), QString::number(loja.porta))
             << qMakePair(QStringLiteral("user"), loja.usuario)
             << qMakePair(QStringLiteral("pw"), loja.senha)
             << qMakePair(QStringLiteral("banco"), loja.banco);
    }
    Transacao t(local);
    t.insere(QStringLiteral("path"), path);
    t.insere(QStringLiteral("configs"), {{QStringLiteral("programa"), QStringLiteral("VENDA")},
                                         {QStringLiteral("senha"), true}});
    insereModelosImpressora(t);
    if (!t.commit())
        return falha(erro, t.erro());
    dir.mkpath(locais::pastaTemp);
    return true;
}

bool apontaServidorArquivos(const QString &pasta, const QString &host, int porta, const QString &token, QString *erro)
{
    // The column would cut a longer token, which would then never match the server's.
    if (token.size() > 100)
        return falha(erro, QStringLiteral("O token do servidor de arquivos tem mais de 100 caracteres."));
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

bool conexaoDoTerminal(const QString &pasta, Conexao *conexao, QString *erro)
{
    Banco local(esquemaTerminal());
    Conexao c;
    c.arquivo = QDir(pasta).absoluteFilePath(locais::bancoTerminal);
    if (!local.abre(c, false, erro))
        return false;
    auto q = local.consulta(QStringLiteral("SELECT * FROM path"), {}, erro);
    if (!q)
        return false;
    if (!q->next())
        return falha(erro, QStringLiteral("O terminal em %1 não tem configuração (tabela path vazia).").arg(pasta));
    return Dm::conexaoDaLoja(ConfigTerminal(q->record()), QDir(pasta).absolutePath(), conexao, erro);
}

} // namespace orvex::admin

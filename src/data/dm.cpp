/*
 * Opens and holds the two databases a terminal works with: its private SQLite file in the working
 * folder and the shop's shared database, which the settings row makes either another SQLite file
 * or a PostgreSQL server. abre() runs a fixed sequence: check the private file, make files
 * private, open it and check its version, switch it to WAL, read the settings row, derive the shop
 * connection from that row, open and check the shop database, then update both schemas. Any
 * failure closes both databases and returns a message. The settings row also decides local mode,
 * which routes folder and server questions either to this disk or to the registered file server.
 */
#include "dm.h"

#include "atualizacao.h"
#include "funcoes.h"
#include "locais.h"

#include <QFileInfo>

namespace orvex {

bool ConfigTerminal::booleano(const QString &coluna) const
{
    // Qualified with the namespace so the free conversion function is called instead of this
    // member calling itself.
    return orvex::booleano(m_linha.value(coluna));
}

Dm::Dm(const QString &pastaTrabalho)
    : m_pastaTrabalho(pastaTrabalho)
    , m_local(esquemaTerminal())
    , m_banco(esquemaLoja())
{
}

// Only the fields of the chosen engine are filled. In local mode an empty "dados" means the
// working folder itself, a relative one is resolved against it, and an absolute one is kept as is.
bool Dm::conexaoDaLoja(const ConfigTerminal &path, const QString &pastaTrabalho, Conexao *conexao, QString *erro)
{
    if (path.booleano(QStringLiteral("local"))) {
        const QString dados = path.texto(QStringLiteral("dados"));
        const QDir pasta(dados.isEmpty() ? pastaTrabalho : QDir(pastaTrabalho).absoluteFilePath(dados));
        conexao->motor = Motor::SQLite;
        conexao->arquivo = pasta.absoluteFilePath(locais::bancoLoja);
        return true;
    }
    // The port is trimmed before conversion, so " 5432 " gives 5432, while an empty or partly
    // numeric value such as "54a" fails before any PostgreSQL field is set.
    const QString porta = path.texto(QStringLiteral("portabanco")).trimmed();
    bool numero = false;
    const int valorPorta = porta.toInt(&numero);
    if (!numero) {
        if (erro)
            *erro = QStringLiteral("'%1' não é um número inteiro válido (porta do banco de dados).").arg(porta);
        return false;
    }
    conexao->motor = Motor::PostgreSQL;
    conexao->host = path.texto(QStringLiteral("ipserver"));
    // The "hostserver" value is only used when "ipserver" is empty.
    if (conexao->host.isEmpty())
        conexao->host = path.texto(QStringLiteral("hostserver"));
    conexao->porta = valorPorta;
    conexao->usuario = path.texto(QStringLiteral("user"));
    conexao->senha = path.texto(QStringLiteral("pw"));
    conexao->banco = path.texto(QStringLiteral("banco"));
    return true;
}

bool Dm::abre(QString *erro)
{
    const QString arquivoLocal = m_pastaTrabalho.absoluteFilePath(locais::bancoTerminal);
    QString motivo;
    // Always returns false, so every failure path can return its result directly, and it closes
    // both databases whichever of them had been opened.
    auto falha = [&](const QString &mensagem) {
        if (erro)
            *erro = mensagem;
        m_banco.fecha();
        m_local.fecha();
        return false;
    };

    // The private database must exist and be ours before anything is written.
    if (!QFileInfo::exists(arquivoLocal))
        return falha(QStringLiteral("O banco de dados do terminal não foi encontrado: %1").arg(arquivoLocal));
    // Runs before the private database is opened, and the result is kept for tornadosPrivados().
    m_tornadosPrivados = locais::tornaPrivados(pastaTrabalho());
    Conexao local;
    local.arquivo = arquivoLocal;
    if (!m_local.abre(local, false, &motivo))
        return falha(QStringLiteral("O banco de dados do terminal está danificado ou ilegível: %1\n%2")
                         .arg(arquivoLocal, motivo));
    // A version of zero is rejected as a file not made by this program, even when it opens as
    // SQLite.
    if (versaoDoBanco(m_local) == 0)
        return falha(QStringLiteral("O arquivo %1 não é um banco de dados de terminal do Orvex.").arg(arquivoLocal));
    // Every scanned item is a commit here: with a write-ahead log a commit
    // costs no disk flush, and a crash of the program still loses nothing.
    m_local.executa(QStringLiteral("PRAGMA journal_mode=WAL"));
    m_local.executa(QStringLiteral("PRAGMA synchronous=NORMAL"));
    // Must come before conexaoDaLoja(), which reads the shop connection from m_path.
    if (!relePath(&motivo))
        return falha(QStringLiteral("O banco de dados do terminal está danificado ou ilegível: %1\n%2")
                         .arg(arquivoLocal, motivo));

    Conexao loja;
    if (!conexaoDaLoja(m_path, pastaTrabalho(), &loja, &motivo))
        return falha(motivo);
    if (!m_banco.abre(loja, false, &motivo))
        return falha(QStringLiteral("Não foi possível abrir o banco de dados da loja.\n%1").arg(motivo));
    if (versaoDoBanco(m_banco) == 0)
        return falha(QStringLiteral("O banco de dados da loja não foi criado pelo Orvex (%1).")
                         .arg(loja.motor == Motor::SQLite ? loja.arquivo : loja.banco));

    // Newer programs add what they need; both are additions in one transaction.
    if (!atualizaEsquema(m_local, &motivo) || !atualizaEsquema(m_banco, &motivo))
        return falha(motivo);

    // Folders of the data folder are made by the file routines when a file
    // goes there: in remote mode the data folder is not on this disk.
    m_pastaTrabalho.mkpath(locais::pastaTemp);
    return true;
}

bool Dm::relePath(QString *erro)
{
    // Only the first row is read, and any further rows are ignored; m_path is replaced only when a
    // row exists.
    auto q = m_local.consulta(QStringLiteral("SELECT * FROM path"), {}, erro);
    if (!q)
        return false;
    if (!q->next()) {
        if (erro)
            *erro = QStringLiteral("a tabela path não tem a linha de configuração do terminal");
        return false;
    }
    m_path = ConfigTerminal(q->record());
    return true;
}

QString Dm::pasta_dados() const
{
    const QString dados = m_path.texto(QStringLiteral("dados"));
    return dados.isEmpty() ? locais::pastaDadosPadrao() : dados;
}

bool Dm::servidor_ativo()
{
    // In local mode no server is involved, so the answer is always true; in remote mode it is
    // false while no server has been registered.
    if (modoLocal())
        return true;
    return m_servidor && m_servidor->ativo();
}

bool Dm::pasta_existe(const QString &pasta)
{
    // Local mode resolves the folder against the working folder, and remote mode asks the server,
    // failing when none is registered.
    if (modoLocal())
        return QFileInfo(m_pastaTrabalho.absoluteFilePath(pasta)).isDir();
    return m_servidor && m_servidor->pastaExiste(pasta);
}

} // namespace orvex

/*
 * Makes and restores the shop's backups as ZIP files. fazCopia copies the shop database, a SQLite
 * file through SQLite's online backup or a PostgreSQL database through pg_dump, plus the
 * terminal's SQLite file when a folder is given, into a private temporary folder. It adds a short
 * manifest, zips everything under a partial name, renames it into place and prunes old dated
 * copies. restauraCopia unzips only the known names, requires the manifest and the part for the
 * engine configured now, checks SQLite parts for integrity, refuses to overwrite unless substituir
 * is set, and writes the shop and terminal databases back. Each step reports failure through an
 * optional error string.
 */
#include "copia.h"

#include "loja.h"

#include "data/atualizacao.h"
#include "data/esquema.h"
#include "data/locais.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zip.h>

#include <memory>

namespace orvex::admin {

namespace {

// Sets the message when the caller wants one and returns false, so callers write `return
// falha(...)`, and compacta's `ok || falha(...)` yields that false.
bool falha(QString *erro, const QString &mensagem)
{
    if (erro)
        *erro = mensagem;
    return false;
}

// The entry names inside a backup; descompacta extracts these three and the terminal's database
// file and skips anything else.
const QString nomeManifesto = QStringLiteral("orvex-copia.txt");
const QString nomeLojaSqlite = QStringLiteral("loja.db");
const QString nomeLojaPg = QStringLiteral("loja.pgdump");
// A dated backup is this prefix, then yyyyMMdd-HHmmss, then this suffix; podaCopias finds backups
// with the same pattern.
const QString prefixoCopia = QStringLiteral("orvex-copia-");
const QString sufixoCopia = QStringLiteral(".zip");

// Lets std::unique_ptr close a connection with sqlite3_close_v2 when it goes out of scope.
struct FechaSqlite {
    void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using Sqlite = std::unique_ptr<sqlite3, FechaSqlite>;

Sqlite abreSqlite(const QString &arquivo, int flags, QString *erro)
{
    sqlite3 *db = nullptr;
    // sqlite3_open_v2 can return a handle even when it fails, so the handle is owned at once and
    // closed on every return path.
    const int rc = sqlite3_open_v2(QFile::encodeName(arquivo).constData(), &db, flags, nullptr);
    Sqlite dono(db);
    if (rc != SQLITE_OK) {
        // With a handle, its own message explains the failure; without one, only the result code
        // can be described.
        falha(erro, QStringLiteral("Não foi possível abrir %1: %2")
                        .arg(arquivo, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))));
        return {};
    }
    // Terminals may be writing: wait for them rather than fail.
    sqlite3_busy_timeout(db, 10000);
    return dono;
}

// Copies the whole database `origem` into `destino` with SQLite's online
// backup, in one step: the copy is one consistent moment of the source, and
// in WAL mode its writers go on meanwhile.
bool copiaOnline(sqlite3 *origem, sqlite3 *destino, QString *erro)
{
    sqlite3_backup *copia = sqlite3_backup_init(destino, "main", origem, "main");
    if (!copia)
        return falha(erro, QString::fromUtf8(sqlite3_errmsg(destino)));
    int rc = SQLITE_OK;
    // A step of -1 copies every page at once; while the source is busy or locked the step is
    // retried every 50 ms up to 200 times, about 10 seconds, and any other result ends the loop.
    for (int tentativa = 0; tentativa < 200; ++tentativa) {
        rc = sqlite3_backup_step(copia, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(50);
    }
    // finish runs on every path to release the backup object; success is judged by the last step's
    // result, so only SQLITE_DONE counts.
    sqlite3_backup_finish(copia);
    if (rc != SQLITE_DONE)
        return falha(erro, QString::fromUtf8(sqlite3_errstr(rc)));
    return true;
}

// The database file `origem` copied into the database file `destino` (made
// when missing) by the online backup; the copy, open.
Sqlite copiaEmArquivo(const QString &origem, const QString &destino, QString *erro)
{
    Sqlite fonte = abreSqlite(origem, SQLITE_OPEN_READONLY, erro);
    // The target is opened only when the source opened, so erro keeps the first failure instead of
    // being overwritten.
    Sqlite alvo = fonte ? abreSqlite(destino, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, erro) : Sqlite();
    if (!alvo)
        return {};
    QString motivo;
    if (!copiaOnline(fonte.get(), alvo.get(), &motivo)) {
        falha(erro, QStringLiteral("Não foi possível copiar %1 em %2: %3").arg(origem, destino, motivo));
        return {};
    }
    return alvo;
}

QString integridade(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    QStringList linhas;
    // integrity_check returns the single row "ok" for a sound database and one row per problem
    // otherwise; they are joined by newlines and callers compare the result with "ok".
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    while (sqlite3_step(st) == SQLITE_ROW)
        linhas << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return linhas.join(u'\n');
}

// A self-contained, checked copy of a SQLite database in `destino`.
bool copiaSqlite(const QString &origem, const QString &destino, QString *erro)
{
    if (!QFileInfo::exists(origem))
        return falha(erro, QStringLiteral("Banco de dados não encontrado: %1").arg(origem));
    // Any earlier file at destino is removed first, so the target is created afresh.
    QFile::remove(destino);
    Sqlite alvo = copiaEmArquivo(origem, destino, erro);
    if (!alvo)
        return false;
    // One file, without a write-ahead log beside it.
    sqlite3_exec(alvo.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    const QString verificacao = integridade(alvo.get());
    if (verificacao != u"ok")
        return falha(erro, QStringLiteral("A cópia de %1 não passou na verificação de integridade: %2").arg(origem, verificacao));
    return true;
}

// Runs a PostgreSQL client program; the password goes in its environment.
bool rodaPg(const QString &programa, const QStringList &argumentos, const Conexao &loja, QString *erro)
{
    // findExecutable searches PATH, so a missing client program gives a clear message instead of a
    // failed start.
    const QString caminho = QStandardPaths::findExecutable(programa);
    if (caminho.isEmpty())
        return falha(erro, QStringLiteral("%1 não foi encontrado; instale o pacote postgresql-client.").arg(programa));
    QProcess p;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // PGPASSWORD passes the password without putting it on the command line, and --no-password
    // makes the program fail rather than prompt; PGCONNECT_TIMEOUT limits the wait for the server
    // to 10 seconds.
    ambiente.insert(QStringLiteral("PGPASSWORD"), loja.senha);
    ambiente.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    p.setProcessEnvironment(ambiente);
    p.setProgram(caminho);
    p.setArguments(QStringList{QStringLiteral("--host"), loja.host, QStringLiteral("--port"), QString::number(loja.porta),
                               QStringLiteral("--username"), loja.usuario, QStringLiteral("--no-password")} +
                   argumentos);
    p.start();
    // Waits with no time limit; a crash or a nonzero exit code both count as failure.
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        QString motivo = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (!loja.senha.isEmpty())
            motivo.replace(loja.senha, QStringLiteral("****"));
        // When stderr is empty, QProcess's own error string is reported instead; the password was
        // already masked in stderr before it could reach erro.
        return falha(erro, QStringLiteral("%1 falhou: %2").arg(programa, motivo.isEmpty() ? p.errorString() : motivo));
    }
    return true;
}

bool gravaManifesto(const QString &arquivo, Motor motor, bool comTerminal)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Three key=value lines: the engine, the local moment of the copy in ISO format and whether
    // the terminal's database is included.
    const QByteArray texto = "motor=" + QByteArray(motor == Motor::SQLite ? "sqlite" : "postgresql") + "\nquando=" +
                             QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() +
                             "\nterminal=" + (comTerminal ? "sim" : "nao") + '\n';
    // A short write counts as failure, so the manifest is never taken as written when only part of
    // it is.
    return f.write(texto) == texto.size();
}

// Packs the files of `pasta` into the ZIP `arquivo`.
bool compacta(const QString &pasta, const QStringList &nomes, const QString &arquivo, QString *erro)
{
    int codigo = 0;
    // zip_discard is the deleter, so any early return drops the half-built archive instead of
    // writing it.
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(
        zip_open(QFile::encodeName(arquivo).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo), &zip_discard);
    bool ok = zip != nullptr;
    for (const QString &nome : nomes) {
        if (!ok)
            break;
        // libzip reads the file only when the archive is written at zip_close, so the folder must
        // still exist then; offset 0 and length -1 take the whole file.
        zip_source_t *fonte = zip_source_file(zip.get(), QFile::encodeName(QDir(pasta).filePath(nome)).constData(), 0, -1);
        ok = fonte && zip_file_add(zip.get(), nome.toUtf8().constData(), fonte, ZIP_FL_ENC_UTF_8) >= 0;
        // A source that was not added still belongs to this code and is freed here; once added,
        // the archive owns it.
        if (fonte && !ok)
            zip_source_free(fonte);
    }
    // Only a successful zip_close writes the archive and frees the handle, so the pointer is then
    // released to keep zip_discard from running on it.
    ok = ok && zip_close(zip.get()) == 0;
    if (ok)
        (void)zip.release();
    return ok || falha(erro, QStringLiteral("Não foi possível gravar a cópia em %1.").arg(arquivo));
}

// Unpacks the ZIP `arquivo` into `pasta`; only plain names are taken.
bool descompacta(const QString &arquivo, const QString &pasta, QStringList *nomes, QString *erro)
{
    int codigo = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> zip(zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &codigo),
                                                       &zip_discard);
    if (!zip)
        return falha(erro, QStringLiteral("%1 não é uma cópia de segurança legível.").arg(arquivo));
    const zip_int64_t n = zip_get_num_entries(zip.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const QString nome = QString::fromUtf8(zip_get_name(zip.get(), i, 0));
        // Entries are matched by exact name, so one with a directory part or any unknown name is
        // skipped and files are written only under these names inside pasta.
        if (nome != nomeManifesto && nome != nomeLojaSqlite && nome != nomeLojaPg && nome != locais::bancoTerminal)
            continue;
        std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entrada(zip_fopen_index(zip.get(), i, 0), &zip_fclose);
        QFile saida(QDir(pasta).filePath(nome));
        if (!entrada || !saida.open(QIODevice::WriteOnly))
            return falha(erro, QStringLiteral("Não foi possível ler %1 da cópia %2.").arg(nome, arquivo));
        // A 64 KiB buffer on the stack holds each chunk read from the entry.
        char bloco[65536];
        zip_int64_t lidos = 0;
        while ((lidos = zip_fread(entrada.get(), bloco, sizeof bloco)) > 0)
            if (saida.write(bloco, lidos) != lidos)
                return falha(erro, QStringLiteral("Não foi possível extrair %1 da cópia %2.").arg(nome, arquivo));
        // A negative read means the entry is damaged, not that it has ended.
        if (lidos < 0)
            return falha(erro, QStringLiteral("A cópia %1 está danificada (%2).").arg(arquivo, nome));
        *nomes << nome;
    }
    return true;
}

// The file a backup goes to: `destino` itself, or a dated name in that folder.
QString arquivoDaCopia(const QString &destino)
{
    // A path that is not an existing folder is used as the file name itself; a folder gets a new
    // dated name inside it.
    if (!QFileInfo(destino).isDir())
        return QFileInfo(destino).absoluteFilePath();
    return QDir(destino).absoluteFilePath(prefixoCopia + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
                                  sufixoCopia);
}

// Leaves the newest `manter` backups of the folder.
void podaCopias(const QString &pasta, int manter)
{
    // A count of zero or less keeps every copy.
    if (manter <= 0)
        return;
    // The dated names sort as their moments.
    const QStringList copias =
        QDir(pasta).entryList({prefixoCopia + u'*' + sufixoCopia}, QDir::Files, QDir::Name | QDir::Reversed);
    // Sorted newest first, so everything from index manter on is removed: with manter 3 and five
    // copies, the two oldest go.
    for (qsizetype i = manter; i < copias.size(); ++i)
        QFile::remove(QDir(pasta).filePath(copias.at(i)));
}

} // namespace

bool fazCopia(const OpcoesCopia &opcoes, QString *arquivo, QString *erro)
{
    // The pieces are gathered beside the backup, on its disk, not in a small /tmp.
    const QString final = arquivoDaCopia(opcoes.destino);
    // The leading dot hides the folder; QTemporaryDir deletes it with its contents when the
    // function returns, on success or failure alike.
    QTemporaryDir temp(QFileInfo(final).absolutePath() + QStringLiteral("/.orvex-copia-XXXXXX"));
    if (!temp.isValid())
        return falha(erro, QStringLiteral("Não foi possível criar uma pasta temporária."));
    // Owner-only permissions keep the uncompressed databases unreadable to other users while they
    // wait to be zipped.
    QFile::setPermissions(temp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QStringList nomes{nomeManifesto};
    if (opcoes.loja.motor == Motor::SQLite) {
        if (!copiaSqlite(opcoes.loja.arquivo, temp.filePath(nomeLojaSqlite), erro))
            return false;
        nomes << nomeLojaSqlite;
    } else {
        // The custom format is the one pg_restore reads back in restauraCopia.
        if (!rodaPg(QStringLiteral("pg_dump"),
                    {QStringLiteral("--format=custom"), QStringLiteral("--file"), temp.filePath(nomeLojaPg),
                     QStringLiteral("--dbname"), opcoes.loja.banco},
                    opcoes.loja, erro))
            return false;
        nomes << nomeLojaPg;
    }
    // An empty terminal folder means the copy holds the shop only, and the manifest records
    // terminal=nao.
    if (!opcoes.terminal.isEmpty()) {
        if (!copiaSqlite(QDir(opcoes.terminal).filePath(locais::bancoTerminal), temp.filePath(locais::bancoTerminal), erro))
            return false;
        nomes << locais::bancoTerminal;
    }
    if (!gravaManifesto(temp.filePath(nomeManifesto), opcoes.loja.motor, !opcoes.terminal.isEmpty()))
        return falha(erro, QStringLiteral("Não foi possível gravar a descrição da cópia."));

    // Written beside its final name, readable by its owner only (the private
    // database holds the shop's secrets), then renamed: a copy that exists is whole.
    const QString parcial = final + QStringLiteral(".parcial");
    // A failure here leaves at most the partial file, never a damaged file under the final name.
    if (!compacta(temp.path(), nomes, parcial, erro))
        return false;
    QFile::setPermissions(parcial, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The old file at the final name is removed first because QFile::rename does not overwrite an
    // existing file.
    QFile::remove(final);
    if (!QFile::rename(parcial, final)) {
        QFile::remove(parcial);
        return falha(erro, QStringLiteral("Não foi possível gravar a cópia em %1.").arg(final));
    }
    // Pruning runs only when the destination is a folder, where the dated names live; a backup
    // written to a named file prunes nothing.
    if (QFileInfo(opcoes.destino).isDir())
        podaCopias(opcoes.destino, opcoes.manter);
    if (arquivo)
        *arquivo = final;
    return true;
}

bool restauraCopia(const OpcoesRestauracao &opcoes, QString *relato, QString *erro)
{
    // Unlike fazCopia, the restore unpacks into the system's temporary folder.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/orvex-restauracao-XXXXXX"));
    if (!temp.isValid())
        return falha(erro, QStringLiteral("Não foi possível criar uma pasta temporária."));
    QFile::setPermissions(temp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList nomes;
    if (!descompacta(opcoes.arquivo, temp.path(), &nomes, erro))
        return false;
    // Without the manifest the ZIP is not taken as a backup, even when it holds database files.
    if (!nomes.contains(nomeManifesto))
        return falha(erro, QStringLiteral("%1 não é uma cópia de segurança do Orvex.").arg(opcoes.arquivo));

    QStringList feito;
    if (opcoes.loja.motor == Motor::SQLite) {
        // The backup must match the engine configured now: a SQLite shop cannot be restored from a
        // PostgreSQL dump, and the reverse is refused below.
        if (!nomes.contains(nomeLojaSqlite))
            return falha(erro, QStringLiteral("A cópia %1 não é de uma loja em SQLite.").arg(opcoes.arquivo));
        const QString copia = temp.filePath(nomeLojaSqlite);
        {
            Sqlite conferida = abreSqlite(copia, SQLITE_OPEN_READONLY, erro);
            if (!conferida)
                return false;
            const QString verificacao = integridade(conferida.get());
            if (verificacao != u"ok")
                return falha(erro, QStringLiteral("A cópia da loja está danificada: %1").arg(verificacao));
        }
        // The integrity check runs before this overwrite check, so a damaged backup is reported
        // even when the target exists, and an existing shop file is replaced only with substituir.
        if (QFileInfo::exists(opcoes.loja.arquivo) && !opcoes.substituir)
            return falha(erro, QStringLiteral("%1 já existe; use --substituir para trocá-lo pela cópia.").arg(opcoes.loja.arquivo));
        if (!QDir().mkpath(QFileInfo(opcoes.loja.arquivo).absolutePath()))
            return falha(erro, QStringLiteral("Não foi possível criar a pasta de %1.").arg(opcoes.loja.arquivo));
        // Copies through SQLite into the shop's file, creating it if missing and replacing its
        // contents when it exists.
        Sqlite alvo = copiaEmArquivo(copia, opcoes.loja.arquivo, erro);
        if (!alvo)
            return false;
        // The shop's file works in WAL mode, like one made by init-shop.
        sqlite3_exec(alvo.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        feito << QStringLiteral("Loja restaurada em %1.").arg(opcoes.loja.arquivo);
    } else {
        if (!nomes.contains(nomeLojaPg))
            return falha(erro, QStringLiteral("A cópia %1 não é de uma loja em PostgreSQL.").arg(opcoes.arquivo));
        // criaBancoPostgres runs before the open below, and its failure stops the restore.
        if (!criaBancoPostgres(opcoes.loja, erro))
            return false;
        {
            // A schema version above zero means a shop is already there; the connection closes at
            // the end of this block, before pg_restore runs.
            Banco existente(esquemaLoja());
            if (!existente.abre(opcoes.loja, false, erro))
                return false;
            if (versaoDoBanco(existente) > 0 && !opcoes.substituir)
                return falha(erro, QStringLiteral("O banco %1 já tem uma loja; use --substituir para trocá-la pela cópia.")
                                       .arg(opcoes.loja.banco));
        }
        // All or nothing: a restore that fails leaves the database as it was.
        if (!rodaPg(QStringLiteral("pg_restore"),
                    {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                     QStringLiteral("--single-transaction"), QStringLiteral("--exit-on-error"), QStringLiteral("--dbname"),
                     opcoes.loja.banco, temp.filePath(nomeLojaPg)},
                    opcoes.loja, erro))
            return false;
        feito << QStringLiteral("Loja restaurada no banco %1.").arg(opcoes.loja.banco);
    }

    // Asking for the terminal when the backup was made without it is an error rather than a silent
    // skip.
    if (!opcoes.terminal.isEmpty()) {
        if (!nomes.contains(locais::bancoTerminal))
            return falha(erro, QStringLiteral("A cópia não traz o banco do terminal."));
        const QString destino = QDir(opcoes.terminal).filePath(locais::bancoTerminal);
        if (QFileInfo::exists(destino) && !opcoes.substituir)
            return falha(erro, QStringLiteral("%1 já existe; use --substituir para trocá-lo pela cópia.").arg(destino));
        if (!QDir().mkpath(opcoes.terminal))
            return falha(erro, QStringLiteral("Não foi possível criar a pasta %1.").arg(opcoes.terminal));
        // The open copy that copiaEmArquivo returns is closed straight away; only whether it
        // succeeded matters here.
        if (!copiaEmArquivo(temp.filePath(locais::bancoTerminal), destino, erro))
            return false;
        // It holds the shop's password and token.
        locais::tornaPrivados(opcoes.terminal);
        feito << QStringLiteral("Banco do terminal restaurado em %1.").arg(destino);
    }
    if (relato)
        *relato = feito.join(u'\n');
    return true;
}

} // namespace orvex::admin

/*
 * Wraps one Qt SQL connection: opening SQLite files or server databases, running statements with
 * values bound through the engine's Dialeto, building INSERT and UPDATE text whose values the
 * Esquema adjusts, and grouping statements in transactions. Banco owns the connection;
 * ComandosPreparados and Transacao borrow it by reference, so the Banco must outlive them and stay
 * open while they run. Error texts prefer the engine's own message, and erro_transitorio sorts
 * failures that may pass on a retry by native code.
 */
#include "banco.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUuid>

namespace orvex {

// Only string-typed variants change: a null QString becomes "", while a null of any other type
// stays null.
Valores sem_textos_nulos(Valores valores)
{
    for (auto &[coluna, valor] : valores)
        if (valor.typeId() == QMetaType::QString && valor.toString().isNull())
            valor = QStringLiteral("");
    return valores;
}

namespace {

// The engine's message comes first; Qt's generic text is only the fallback when the driver gave
// none.
QString textoErro(const QSqlError &e)
{
    QString texto = e.databaseText().trimmed();
    if (texto.isEmpty())
        texto = e.text().trimmed();
    return texto;
}

} // namespace

// The SQLite dialect stands until abre picks the one of the connection.
Banco::Banco(const Esquema &esquema)
    : m_esquema(esquema)
    , m_dialeto(Dialeto::para(Motor::SQLite))
{
}

Banco::~Banco()
{
    fecha();
}

QSqlDatabase Banco::db() const
{
    // `false` returns the registered connection without trying to open it.
    return QSqlDatabase::database(m_nomeConexao, false);
}

bool Banco::abre(const Conexao &conexao, bool criar, QString *erro)
{
    // A fresh unique name per opening lets several Banco objects hold connections at once without
    // clashing.
    fecha();
    m_conexao = conexao;
    m_dialeto = Dialeto::para(conexao.motor);
    m_nomeConexao = QStringLiteral("orvex-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(m_dialeto->driverQt(), m_nomeConexao);

    if (conexao.motor == Motor::SQLite) {
        // Checked before opening because the SQLite driver would create the missing file.
        if (!criar && !QFileInfo::exists(conexao.arquivo)) {
            if (erro)
                *erro = QStringLiteral("Arquivo de banco de dados não encontrado: %1").arg(conexao.arquivo);
            return false;
        }
        db.setDatabaseName(conexao.arquivo);
        // Several programs of one machine may share the file: wait rather than fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db.setHostName(conexao.host);
        db.setPort(conexao.porta);
        db.setUserName(conexao.usuario);
        db.setPassword(conexao.senha);
        db.setDatabaseName(conexao.banco);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    }
    if (!db.open()) {
        QString texto = textoErro(db.lastError());
        // The password is masked in the message so it never reaches the error text.
        if (!conexao.senha.isEmpty())
            texto.replace(conexao.senha, QStringLiteral("****"));
        if (erro)
            *erro = texto;
        return false;
    }
    if (conexao.motor == Motor::SQLite) {
        // Reading the catalogue tells a corrupt or foreign file at once.
        QString e;
        // Opening a SQLite file succeeds even on a file that is not a database; only the first
        // statement fails.
        if (!executa(QStringLiteral("SELECT count(*) FROM sqlite_master"), {}, &e)) {
            if (erro)
                *erro = QStringLiteral("O arquivo %1 não é um banco de dados válido (%2)").arg(conexao.arquivo, e);
            fecha();
            return false;
        }
        // Up to 64 MiB of pages, filled only as they are read: with the
        // default 2 MiB a search over thousands of matches reads the same
        // pages of a large catalogue from the file again and again.
        executa(QStringLiteral("PRAGMA cache_size=-65536"));
    } else {
        executa(QStringLiteral("SET client_min_messages TO WARNING"));
    }
    return true;
}

void Banco::fecha()
{
    // Nothing registered means nothing to close, so repeated calls are harmless.
    if (m_nomeConexao.isEmpty())
        return;
    {
        // Scoped so this handle is destroyed before removeDatabase, which otherwise warns that the
        // connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(m_nomeConexao, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_nomeConexao);
    m_nomeConexao.clear();
}

QVariant Banco::parametro(const QString &tabela, const QString &coluna, const QVariant &valor) const
{
    // The schema adjusts the value for its column first, then the dialect converts it for the
    // engine.
    return m_dialeto->parametro(m_esquema.ajusta(tabela, coluna, valor));
}

std::optional<QSqlQuery> Banco::consulta(const QString &sql, const QVariantList &valores, QString *erro) const
{
    QSqlQuery q(db());
    // Forward-only, as callers only read rows once in order.
    q.setForwardOnly(true);
    bool ok;
    // Without values the text runs directly, with no prepare step.
    if (valores.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &v : valores)
                q.addBindValue(m_dialeto->parametro(v));
            ok = q.exec();
        }
    }
    if (!ok) {
        if (erro)
            *erro = textoErro(q.lastError());
        return std::nullopt;
    }
    return q;
}

// A failure counts as transient only by its native code, never by its message.
bool erro_transitorio(const QSqlError &erro)
{
    const QString codigo = erro.nativeErrorCode();
    // PostgreSQL's SQLSTATE: deadlock detected, serialization failure.
    if (codigo == u"40P01" || codigo == u"40001")
        return true;
    // SQLite's result code, its low byte when extended: SQLITE_BUSY, SQLITE_LOCKED.
    bool numero = false;
    const int sqlite = codigo.toInt(&numero);
    // The size limit keeps five-digit SQLSTATEs such as 23505 out; an extended code like 261 masks
    // to 261 & 0xff = 5 and passes.
    return numero && codigo.size() <= 4 && ((sqlite & 0xff) == 5 || (sqlite & 0xff) == 6);
}

QSqlQuery *ComandosPreparados::executa(const QString &sql, const QVariantList &valores, QString *erro,
                                       bool *transitorio)
{
    // The map entry is created empty on the first lookup of a text and prepared below.
    std::unique_ptr<QSqlQuery> &q = m_comandos[sql];
    if (!q) {
        q = std::make_unique<QSqlQuery>(m_banco.db());
        q->setForwardOnly(true);
        if (!q->prepare(sql)) {
            if (erro)
                *erro = textoErro(q->lastError());
            if (transitorio)
                *transitorio = erro_transitorio(q->lastError());
            // Dropped on a failed prepare so the next call with this text tries to prepare it
            // again.
            q.reset();
            return nullptr;
        }
    }
    // Positional bindings replace those of the previous run; the values must match the
    // placeholders in count.
    for (int i = 0; i < valores.size(); ++i)
        q->bindValue(i, m_banco.dialeto().parametro(valores.at(i)));
    if (!q->exec()) {
        if (erro)
            *erro = textoErro(q->lastError());
        if (transitorio)
            *transitorio = erro_transitorio(q->lastError());
        return nullptr;
    }
    // The query stays owned here and is reused by the next call with the same text, so its results
    // must be read before then.
    return q.get();
}

bool Banco::executa(const QString &sql, const QVariantList &valores, QString *erro) const
{
    return consulta(sql, valores, erro).has_value();
}

// Every row is pulled into memory at once.
std::optional<QList<QSqlRecord>> Banco::registros(const QString &sql, const QVariantList &valores, QString *erro) const
{
    auto q = consulta(sql, valores, erro);
    if (!q)
        return std::nullopt;
    QList<QSqlRecord> linhas;
    while (q->next())
        linhas << q->record();
    return linhas;
}

QString Banco::sqlInsere(const QString &tabela, const Valores &valores, QVariantList *parametros) const
{
    return sqlInsere(tabela, QList<Valores>{valores}, parametros);
}

// Column names come only from the first row, so each later row must give the same columns in the
// same order; parameters are appended to whatever *parametros already holds.
QString Banco::sqlInsere(const QString &tabela, const QList<Valores> &linhas, QVariantList *parametros) const
{
    QStringList colunas, tuplas;
    const Tabela *t = m_esquema.tabela(tabela);
    const Coluna *chave = t ? t->chave() : nullptr;
    for (const Valores &valores : linhas) {
        QStringList marcas;
        for (const auto &[coluna, valor] : valores) {
            // A null automatic key means "give me one": left out, as PostgreSQL
            // would refuse the null.
            if (valor.isNull() && chave && chave->tipo == TipoColuna::AutoInc && chave->nome.compare(coluna, Qt::CaseInsensitive) == 0)
                continue;
            if (tuplas.isEmpty())
                colunas << Dialeto::nome(coluna);
            marcas << QStringLiteral("?");
            parametros->append(m_esquema.ajusta(tabela, coluna, valor));
        }
        tuplas << u'(' + marcas.join(QStringLiteral(", ")) + u')';
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(tabela, colunas.join(QStringLiteral(", ")), tuplas.join(QStringLiteral(", ")));
}

bool Banco::insere(const QString &tabela, const Valores &valores, QString *erro) const
{
    QVariantList parametros;
    const QString sql = sqlInsere(tabela, valores, &parametros);
    return executa(sql, parametros, erro);
}

// SET parameters are appended first, so the condition's own placeholders must be bound after them,
// as atualiza does.
QString Banco::sqlAtualiza(const QString &tabela, const Valores &valores, const QString &condicao,
                           QVariantList *parametros) const
{
    QStringList atribuicoes;
    for (const auto &[coluna, valor] : valores) {
        atribuicoes << Dialeto::nome(coluna) + QStringLiteral(" = ?");
        parametros->append(m_esquema.ajusta(tabela, coluna, valor));
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(tabela, atribuicoes.join(QStringLiteral(", ")), condicao);
}

bool Banco::atualiza(const QString &tabela, const Valores &valores, const QString &condicao,
                     const QVariantList &valoresCondicao, QString *erro) const
{
    QVariantList parametros;
    const QString sql = sqlAtualiza(tabela, valores, condicao, &parametros);
    return executa(sql, parametros + valoresCondicao, erro);
}

Transacao::Transacao(const Banco &banco)
    : m_banco(banco)
{
    // A failed begin is recorded at once, so ok() is false and every later statement is skipped.
    m_aberta = m_banco.db().transaction();
    if (!m_aberta)
        falhou(m_banco.db().lastError());
}

void Transacao::falhou(const QSqlError &erro)
{
    m_erro = textoErro(erro);
    if (m_erro.isEmpty())
        m_erro = QStringLiteral("erro no banco de dados");
    m_transitorio = erro_transitorio(erro);
}

Transacao::~Transacao()
{
    // Still open means no successful commit, so the work is undone.
    if (m_aberta)
        m_banco.db().rollback();
}

bool Transacao::executa(const QString &sql, const QVariantList &valores)
{
    // After the first error nothing more runs, and that first message is the one kept.
    if (!ok())
        return false;
    QString e;
    if (!m_banco.executa(sql, valores, &e)) {
        m_erro = e.isEmpty() ? QStringLiteral("erro no banco de dados") : e;
        return false;
    }
    return true;
}

bool Transacao::insere(const QString &tabela, const Valores &valores)
{
    QVariantList parametros;
    const QString sql = m_banco.sqlInsere(tabela, valores, &parametros);
    return executa(sql, parametros);
}

bool Transacao::atualiza(const QString &tabela, const Valores &valores, const QString &condicao,
                         const QVariantList &valoresCondicao)
{
    QVariantList parametros;
    const QString sql = m_banco.sqlAtualiza(tabela, valores, condicao, &parametros);
    return executa(sql, parametros + valoresCondicao);
}

bool Transacao::commit()
{
    // Refused after any earlier error; the destructor then rolls back.
    if (!m_aberta || !ok())
        return false;
    if (!m_banco.db().commit()) {
        falhou(m_banco.db().lastError());
        return false;
    }
    // Cleared so the destructor does not roll back committed work.
    m_aberta = false;
    return true;
}

} // namespace orvex

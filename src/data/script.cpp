/*
 * Writes statements with typed bound values as JSON lines appended to a file, and later replays
 * that file inside one transaction. codifica and decodifica tag each value with a type code, so
 * dates, times and large integers come back as the same kind of value. grava flushes each line as
 * soon as it is written. executa_script reads every line and runs executaUmaVez for each attempt.
 * On success it deletes the file; on failure it renames it.
 */
#include "script.h"

#include "banco.h"
#include "locais.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTime>

#include <algorithm>

namespace orvex {

namespace {

QJsonObject codifica(const QVariant &v)
{
    auto par = [](const char *tipo, const QJsonValue &valor) {
        return QJsonObject{{QStringLiteral("t"), QLatin1StringView(tipo)}, {QStringLiteral("v"), valor}};
    };
    // Null is tested before the type, so a null integer stays null instead of becoming 0.
    if (v.isNull())
        return par("n", QJsonValue());
    switch (v.typeId()) {
    case QMetaType::Bool:
        return par("b", v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers are stored as decimal text because JSON numbers are doubles: 9007199254740993
        // would otherwise come back as 9007199254740992.
        return par("i", QString::number(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return par("f", v.toDouble());
    case QMetaType::QDate:
        return par("d", v.toDate().toString(Qt::ISODate));
    case QMetaType::QTime:
        // Only whole seconds are kept; milliseconds are dropped.
        return par("h", v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QDateTime:
        return par("dh", v.toDateTime().toString(Qt::ISODate));
    default:
        // Any other type is stored as its string form and comes back as a string.
        return par("s", v.toString());
    }
}

QVariant decodifica(const QJsonObject &o)
{
    const QString t = o.value(QStringLiteral("t")).toString();
    const QJsonValue v = o.value(QStringLiteral("v"));
    if (t == u"b")
        return v.toBool();
    // Every integer comes back as a qlonglong, whatever its original width.
    if (t == u"i")
        return v.toString().toLongLong();
    if (t == u"f")
        return v.toDouble();
    if (t == u"d")
        return QDate::fromString(v.toString(), Qt::ISODate);
    if (t == u"h")
        return QTime::fromString(v.toString(), QStringLiteral("HH:mm:ss"));
    if (t == u"dh")
        return QDateTime::fromString(v.toString(), Qt::ISODate);
    if (t == u"s")
        return v.toString();
    // The "n" code and any unknown or missing code give a null QVariant.
    return QVariant();
}

} // namespace

Script::Script(const QString &pastaTrabalho, const QString &nome)
    : m_arquivo(QDir(pastaTrabalho).absoluteFilePath(locais::pastaTemp + u'/' + nome))
{
}

bool Script::existe() const
{
    return QFile::exists(m_arquivo);
}

bool Script::grava(const QString &sql, const QVariantList &valores)
{
    // A row count of -1 means no row-count check is made.
    return grava(sql, valores, -1, {});
}

bool Script::grava(const QString &sql, const QVariantList &valores, int linhas, const QString &mensagem)
{
    QJsonArray lista;
    for (const QVariant &v : valores)
        lista.append(codifica(v));
    QJsonObject linha{{QStringLiteral("sql"), sql}, {QStringLiteral("valores"), lista}};
    // These keys are written only when a count is required; executaUmaVez checks for their
    // presence.
    if (linhas >= 0) {
        linha.insert(QStringLiteral("linhas"), linhas);
        linha.insert(QStringLiteral("mensagem"), mensagem);
    }
    QDir().mkpath(QFileInfo(m_arquivo).absolutePath());
    QFile f(m_arquivo);
    if (!f.open(QIODevice::Append))
        return false;
    // The Compact format has no line breaks, so each statement stays on exactly one line for the
    // later split('\n').
    const QByteArray texto = QJsonDocument(linha).toJson(QJsonDocument::Compact) + '\n';
    // Flushing pushes the line out of Qt's buffer before returning, so a crash after grava still
    // leaves it in the file.
    return f.write(texto) == texto.size() && f.flush();
}

namespace {

// One run of the batch in one transaction; the error, empty when it committed,
// and whether running it again may succeed.
QString executaUmaVez(const Banco &banco, const QList<QByteArray> &linhas, bool &transitorio)
{
    transitorio = false;
    // A batch repeats a few statements many times: each is prepared once. The
    // statements outlive the transaction, so they are freed once it has ended.
    ComandosPreparados comandos(banco);
    // Every early return below leaves this transaction uncommitted.
    Transacao t(banco);
    if (!t.ok()) {
        transitorio = t.transitorio();
        return t.erro();
    }
    int numero = 0;
    for (const QByteArray &linha : linhas) {
        // The counter includes blank lines, so the number in an error message matches the line in
        // the file.
        ++numero;
        // The newline after the last statement leaves an empty last element when split; it is
        // skipped here.
        if (linha.trimmed().isEmpty())
            continue;
        // Text that is not valid JSON gives an empty object, and so an empty sql and the error
        // below.
        const QJsonObject o = QJsonDocument::fromJson(linha).object();
        const QString sql = o.value(QStringLiteral("sql")).toString();
        if (sql.isEmpty())
            return QStringLiteral("linha %1 do script ilegível").arg(numero);
        QVariantList valores;
        for (const QJsonValue &v : o.value(QStringLiteral("valores")).toArray())
            valores << decodifica(v.toObject());
        QString erro;
        const QSqlQuery *q = comandos.executa(sql, valores, &erro, &transitorio);
        if (!q)
            return erro.isEmpty() ? QStringLiteral("erro no banco de dados") : erro;
        // A count mismatch, such as 1 row expected and 0 changed, aborts the batch with the stored
        // message.
        if (o.contains(QStringLiteral("linhas")) && q->numRowsAffected() != o.value(QStringLiteral("linhas")).toInt())
            return o.value(QStringLiteral("mensagem")).toString();
    }
    if (!t.commit()) {
        transitorio = t.transitorio();
        return t.erro();
    }
    return {};
}

} // namespace

ResultadoScript executa_script(const Banco &banco, const Script &script, bool manter, int tentativas)
{
    ResultadoScript resultado;
    QFile f(script.arquivo());
    // A missing or unreadable file returns Ausente with an empty error.
    if (!f.open(QIODevice::ReadOnly))
        return resultado;
    const QList<QByteArray> linhas = f.readAll().split('\n');
    f.close();

    // A count of 0 or less still runs once; a count of 3 runs at most three times.
    for (int i = 0; i < std::max(tentativas, 1); ++i) {
        bool transitorio = false;
        resultado.erro = executaUmaVez(banco, linhas, transitorio);
        // Retries happen only after a failure marked as transient.
        if (resultado.erro.isEmpty() || !transitorio)
            break;
    }
    if (resultado.erro.isEmpty()) {
        resultado.situacao = ResultadoScript::Executado;
        if (!manter)
            QFile::remove(script.arquivo());
        return resultado;
    }
    // Rolled back; the batch is kept for diagnosis.
    resultado.situacao = ResultadoScript::Falhou;
    // The millisecond timestamp keeps repeated failures of the same batch from taking the same
    // name.
    resultado.arquivoGuardado = script.arquivo() + QStringLiteral(".falhou-")
                                + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QFile::rename(script.arquivo(), resultado.arquivoGuardado);
    return resultado;
}

} // namespace orvex

/*
 * Appends one line per call to a text file for the current day, under the working folder's log
 * subfolder. The file name comes from the clock's date on every call, so a new file starts when
 * the date changes and no state is kept. Each line joins the clock's time, the computer name, the
 * message and the session's recorded doer, read when the line is written.
 */
#include "log.h"

#include "locais.h"
#include "relogio.h"
#include "sessao.h"

#include <QDir>
#include <QFile>

namespace orvex {

LogDiario::LogDiario(const QString &pastaTrabalho, const Relogio &relogio, const QString &computador, const Sessao &sessao)
    : m_pasta(QDir(pastaTrabalho).absoluteFilePath(locais::pastaLog))
    , m_relogio(relogio)
    , m_computador(computador)
    , m_sessao(sessao)
{
}

QString LogDiario::arquivoDoDia() const
{
    return m_pasta + QStringLiteral("/OX_log_") + m_relogio.hoje().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
}

bool LogDiario::grava_log(const QString &mensagem) const
{
    // The folder is created on every call, so the log still works if the folder was removed while
    // the program runs.
    QDir().mkpath(m_pasta);
    QFile f(arquivoDoDia());
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return false;
    // Concatenated, not arg()-formatted: a message may well contain "%1".
    const QString linha = QStringLiteral("O.X. ") + m_relogio.agora().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) + u':'
                          + m_computador + u':' + mensagem + u':' + QString::number(m_sessao.quemfez) + u' '
                          + m_sessao.nomequemfez + u'\n';
    // The file closes when f leaves scope; any positive byte count from write counts as success.
    return f.write(linha.toUtf8()) > 0;
}

} // namespace orvex

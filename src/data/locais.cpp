/*
 * Finds the folder where the shop's data lives, and makes the terminal's working folder and
 * database files readable only by their owner. pastaDadosPadrao reads an environment variable and
 * falls back to a fixed path. tornaPrivados runs one check-then-restrict step over the folder and
 * each database file, and collects the paths that had group or other bits before the change.
 */
#include "locais.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

namespace orvex::locais {

QString pastaDadosPadrao()
{
    const QString ambiente = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ORVEX_PASTA_DADOS"));
    // An unset variable and one set to an empty value both give the fixed path.
    return ambiente.isEmpty() ? QStringLiteral("/srv/tarvio/velt/dados") : ambiente;
}

QStringList tornaPrivados(const QString &pastaTrabalho)
{
    constexpr QFileDevice::Permissions soDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QDir pasta(pastaTrabalho);
    QStringList afrouxados;
    auto restringe = [&](const QString &caminho, QFileDevice::Permissions permissoes) {
        const QFileInfo info(caminho);
        // Missing paths are skipped without being reported, so a companion file that does not
        // exist yet is no problem.
        if (!info.exists())
            return;
        constexpr QFileDevice::Permissions outros = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;
        // This check runs before setPermissions, so the list shows the mode the file had before,
        // not after.
        if (info.permissions() & outros)
            afrouxados << caminho;
        QFile::setPermissions(caminho, permissoes);
    };
    // The folder also keeps the owner's execute bit, because without it the owner could not enter
    // the folder.
    restringe(pasta.absolutePath(), soDono | QFileDevice::ExeOwner);
    // The empty suffix is the database itself; the other suffixes name companion files beside it,
    // which get the same owner-only mode.
    for (const char *sufixo : {"", "-wal", "-shm", "-journal"})
        restringe(pasta.absoluteFilePath(bancoTerminal + QLatin1String(sufixo)), soDono);
    return afrouxados;
}

} // namespace orvex::locais

/*
 * Small facts about the host machine and this process. They give the terminal's name, check /proc
 * for other copies of an executable, build a version string of exactly four parts, and ask the C
 * library to give freed heap back to the system. None of these functions keep state between calls.
 */
#include "maquina.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

#include <malloc.h>

namespace orvex {

QString nome_computador(const QString &definido)
{
    // Both sides are trimmed first: "  caixa01  " gives "caixa01", and a blank name falls back to
    // the host name. Whichever is chosen is then cut to 15 characters.
    return (definido.trimmed().isEmpty() ? QSysInfo::machineHostName() : definido.trimmed()).left(15);
}

bool processo_rodando(const QString &executavel, bool porPasta)
{
    // Counts the processes whose executable has this file name (ignoring
    // case); this process is one of them, so "running" means more than one.
    const QString pasta = QDir::currentPath();
    int contagem = 0;
    // Only the numeric entries of /proc are processes; the others are skipped below.
    const QStringList processos = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &pid : processos) {
        bool numero = false;
        pid.toInt(&numero);
        if (!numero)
            continue;
        const QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(pid));
        // The target is empty for a process whose exe link cannot be read or that has already
        // exited. Those processes are never counted.
        const QString alvo = exe.symLinkTarget();
        if (alvo.isEmpty() || QFileInfo(alvo).fileName().compare(executavel, Qt::CaseInsensitive) != 0)
            continue;
        // The working folders must match exactly, as strings, against this process's current
        // folder.
        if (porPasta && QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget() != pasta)
            continue;
        ++contagem;
    }
    return contagem > 1;
}

QString versao_programa()
{
    QString versao = QCoreApplication::applicationVersion();
    if (versao.isEmpty())
        versao = QStringLiteral("0.1");
    QStringList partes = versao.split(u'.');
    while (partes.size() < 4)
        partes << QStringLiteral("0");
    return partes.mid(0, 4).join(u'.');
}

void libera_memoria()
{
    // A pad of 0 keeps no extra free space at the top of the heap.
    malloc_trim(0);
}

} // namespace orvex

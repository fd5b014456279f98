/*
 * Serves the shop's data folder from this machine's disk. Every path goes through `caminho`, which
 * joins the subfolder and file name only when both pass `nome_simples`. Reads tell a missing file
 * apart from a failed one. Writes replace a file atomically. Downloads copy to a local destination
 * and leave nothing there on failure. The helpers turn stored file names into plain names and
 * decode note bytes.
 */
#include "arquivos_dados.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace orvex {

bool nome_simples(const QString &nome)
{
    // The NUL check stops a name that the file system would cut short.
    return !nome.isEmpty() && nome != u"." && nome != u".." && !nome.contains(u'/') && !nome.contains(u'\\')
           && !nome.contains(QChar(0));
}

QString nome_base(const QString &nome)
{
    QString base = nome.trimmed();
    base.replace(u'\\', u'/');
    // With no separator, lastIndexOf gives -1 and the whole name is kept.
    base = base.mid(base.lastIndexOf(u'/') + 1);
    // "C:a.jpg" names a file of drive C's current folder.
    if (base.size() > 2 && base.at(1) == u':')
        base = base.mid(2);
    // "..", "C:" or a trailing separator leave no plain name, so the result is empty.
    return nome_simples(base) ? base : QString();
}

QString texto_de_arquivo(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8(bytes);
    // The fallback applies to the whole file, not to the invalid part only.
    if (utf8.hasError())
        texto = QString::fromLatin1(bytes);
    // CRLF must go first; otherwise each would become two line ends.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(u'\r', u'\n');
    return texto;
}

QString ArquivosDadosLocais::caminho(const QString &subpasta, const QString &arquivo) const
{
    if (!nome_simples(subpasta) || !nome_simples(arquivo))
        return {};
    return m_pasta.absoluteFilePath(subpasta + u'/' + arquivo);
}

TextoDados ArquivosDadosLocais::leTexto(const QString &subpasta, const QString &arquivo)
{
    const QString nome = caminho(subpasta, arquivo);
    if (nome.isEmpty())
        return {};
    // A default TextoDados is Falha, so only a missing file is reported as Ausente.
    if (!QFileInfo::exists(nome))
        return {TextoDados::Estado::Ausente, {}};
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return {};
    return {TextoDados::Estado::Lido, texto_de_arquivo(bytes)};
}

bool ArquivosDadosLocais::gravaTexto(const QString &subpasta, const QString &arquivo, const QString &texto)
{
    const QString nome = caminho(subpasta, arquivo);
    // The subfolder is created under the data folder when it does not exist yet.
    if (nome.isEmpty() || !m_pasta.mkpath(subpasta))
        return false;
    // Written beside and renamed over: a failed write leaves the old file whole.
    QSaveFile f(nome);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(texto.toUtf8());
    return f.commit();
}

bool ArquivosDadosLocais::baixa(const QString &subpasta, const QString &arquivo, const QString &destino)
{
    const QString nome = caminho(subpasta, arquivo);
    // Cleared first because QFile::copy does not overwrite, and a failure must leave nothing at
    // the destination.
    QFile::remove(destino);
    if (nome.isEmpty() || !QFileInfo(nome).isFile())
        return false;
    QDir().mkpath(QFileInfo(destino).absolutePath());
    if (QFile::copy(nome, destino))
        return true;
    // Removes any partial copy.
    QFile::remove(destino);
    return false;
}

} // namespace orvex

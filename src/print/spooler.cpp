/*
 * Stores print jobs as numbered files in a capture folder, and sends each job either to such a
 * folder or to the CUPS spooler, depending on the printer name. SpoolerCaptura::grava writes the
 * bytes to a hidden temporary file. It then renames that file to the next six-digit sequence after
 * the highest one already in the folder. envia is grava with the ".prn" extension.
 * SpoolerPorNome::envia asks pasta_captura whether the name means a folder, and otherwise hands
 * the job to the spooler it holds by reference.
 */
#include "spooler.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace orvex {

namespace {

// Job names become part of a file name: nothing in them may leave the folder.
QString nomeSeguro(const QString &nome)
{
    // ASCII letters, digits and '-' stay as they are and everything else becomes '_', so "a/b c"
    // gives "a_b_c" and no path separator survives. An empty name becomes "trabalho".
    QString seguro;
    for (const QChar c : nome)
        seguro += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'-' ? c : QChar(u'_');
    return seguro.isEmpty() ? QStringLiteral("trabalho") : seguro;
}

int ultimaSequencia(const QDir &pasta)
{
    static const QRegularExpression numerado(QStringLiteral("^(\\d{6})-"));
    int maior = 0;
    for (const QString &arquivo : pasta.entryList(QDir::Files)) {
        const auto m = numerado.match(arquivo);
        if (m.hasMatch())
            maior = std::max(maior, m.captured(1).toInt());
    }
    return maior;
}

} // namespace

ResultadoSpool SpoolerCaptura::envia(const QString &, const QString &nomeTrabalho, const QByteArray &dados)
{
    return grava(nomeTrabalho, QStringLiteral(".prn"), dados);
}

ResultadoSpool SpoolerCaptura::grava(const QString &nomeTrabalho, const QString &extensao, const QByteArray &dados)
{
    const auto falha = [&](const QString &motivo) {
        return ResultadoSpool{ResultadoSpool::Falhou, motivo, {}};
    };
    QDir pasta(m_pasta);
    if (!pasta.mkpath(QStringLiteral(".")))
        return falha(QStringLiteral("Não foi possível criar a pasta de captura %1").arg(m_pasta));

    // Written aside and then renamed, so a reader never sees half a job.
    QTemporaryFile temporario(pasta.filePath(QStringLiteral(".trabalho-XXXXXX")));
    if (!temporario.open() || temporario.write(dados) != dados.size() || !temporario.flush())
        return falha(QStringLiteral("Não foi possível gravar na pasta de captura %1: %2")
                         .arg(m_pasta, temporario.errorString()));

    // Renaming never replaces a file, so two writers at once take different numbers.
    int sequencia = ultimaSequencia(pasta);
    // Each try takes the next number. With 000041 and 000042 present, the first try is 000043. If
    // another writer took 000043 in the meantime, the rename fails, that file exists, and the next
    // try is 000044.
    for (int tentativa = 0; tentativa < 1000; ++tentativa) {
        const QString destino = pasta.filePath(
            QStringLiteral("%1-%2%3").arg(++sequencia, 6, 10, QChar(u'0')).arg(nomeSeguro(nomeTrabalho), extensao));
        if (temporario.rename(destino)) {
            temporario.setAutoRemove(false);
            return ResultadoSpool{ResultadoSpool::Impresso, {}, destino};
        }
        // A failed rename onto a name that does not exist is a real error, not a race with another
        // writer, so no further numbers are tried.
        if (!QFileInfo::exists(destino))
            return falha(QStringLiteral("Não foi possível gravar na pasta de captura %1: %2")
                             .arg(m_pasta, temporario.errorString()));
    }
    return falha(QStringLiteral("A pasta de captura %1 não aceita mais trabalhos.").arg(m_pasta));
}

// Case and surrounding spaces are ignored. " CAPTURA " gives <work>/captura, "captura: notas"
// gives <work>/notas, and "captura:" gives <work>/captura. An absolute folder is kept as given.
// "capturas" gives nothing.
std::optional<QString> pasta_captura(const QString &impressora, const QString &pastaTrabalho)
{
    const QString nome = impressora.trimmed();
    const QDir trabalho(pastaTrabalho);
    if (nome.compare(impressoraCaptura, Qt::CaseInsensitive) == 0)
        return trabalho.absoluteFilePath(impressoraCaptura);
    const QString prefixo = impressoraCaptura + u':';
    if (!nome.startsWith(prefixo, Qt::CaseInsensitive))
        return std::nullopt;
    const QString pasta = nome.mid(prefixo.size()).trimmed();
    return trabalho.absoluteFilePath(pasta.isEmpty() ? impressoraCaptura : pasta);
}

ResultadoSpool SpoolerPorNome::envia(const QString &impressora, const QString &nomeTrabalho, const QByteArray &dados)
{
    if (const auto pasta = pasta_captura(impressora, m_pastaTrabalho))
        return SpoolerCaptura(*pasta).envia(impressora, nomeTrabalho, dados);
    return m_cups.envia(impressora, nomeTrabalho, dados);
}

} // namespace orvex

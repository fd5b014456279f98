/*
 * Serves the data folder's subfolders through `ArquivosDados`. Each request builds the path afresh
 * from the callback, refuses a subfolder that is not a plain name, and only then passes the work
 * on. `nome_base` strips the folder and drive parts from a stored name.
 */
#include "pasta_dados.h"

#include "net/arquivos.h"

namespace orvex {

PastaDadosDoTerminal::PastaDadosDoTerminal(ArquivosDados &arquivos, std::function<QString()> pastaDados)
    : m_arquivos(arquivos)
    , m_pastaDados(std::move(pastaDados))
{
}

QString PastaDadosDoTerminal::pasta(const QString &subpasta) const
{
    // For example, "D:\loja" and "imagens" give "D:\loja\imagens".
    return m_pastaDados() + u'\\' + subpasta;
}

std::optional<QString> PastaDadosDoTerminal::leTexto(const QString &subpasta, const QString &arquivo)
{
    if (!nome_de_arquivo_valido(subpasta))
        return std::nullopt;
    return m_arquivos.recebe_texto(pasta(subpasta), arquivo);
}

bool PastaDadosDoTerminal::gravaTexto(const QString &subpasta, const QString &arquivo, const QString &texto)
{
    return nome_de_arquivo_valido(subpasta) && m_arquivos.envia_texto(texto, pasta(subpasta), arquivo);
}

std::optional<QString> PastaDadosDoTerminal::baixa(const QString &subpasta, const QString &arquivo)
{
    // Either a refused subfolder or a failed download gives nothing; otherwise the result is the
    // local copy's path.
    if (!nome_de_arquivo_valido(subpasta) || !m_arquivos.baixa_arquivo(pasta(subpasta), arquivo))
        return std::nullopt;
    return m_arquivos.baixado(arquivo);
}

QString nome_base(const QString &nome)
{
    QString base = nome.trimmed();
    base.replace(u'\\', u'/');
    // With no separator, `lastIndexOf` gives -1, so the whole name is kept; a name that ends in a
    // separator leaves an empty base, and that is refused below.
    base = base.mid(base.lastIndexOf(u'/') + 1);
    // "C:a.jpg" names a file of drive C's current folder.
    if (base.size() > 2 && base.at(1) == u':')
        base = base.mid(2);
    return nome_de_arquivo_valido(base) ? base : QString();
}

} // namespace orvex

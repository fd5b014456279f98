/*
 * Carries out the product search's commands on one product: reading and saving its notes, putting
 * it on the shopping list, and showing its first picture. Notes are a text file per product in the
 * data folder's "documentos". Saving them also rebuilds the product's `produto` search text in the
 * database, after the file is written. Pictures are copied from "imagens" to a local file,
 * decoded, then the copy is deleted. On each failure the operator gets an alert and the method
 * returns false or nothing.
 */
#include "acoes_produto.h"

#include "pasta_dados.h"

#include "data/banco.h"
#include "data/interacao.h"
#include "data/relogio.h"
#include "data/sessao.h"
#include "print/terminal.h"

#include <QFile>
#include <QImageReader>

namespace orvex {

namespace {

// Subfolder names of the data folder: notes are kept under the first, pictures under the second.
const QString documentos = QStringLiteral("documentos");
const QString imagens = QStringLiteral("imagens");

} // namespace

QString arquivo_obsprod(int codigo)
{
    // One file per product code: code 42 gives "obsprod_42.txt".
    return QStringLiteral("obsprod_%1.txt").arg(codigo);
}

QString texto_pesquisa_produto(const QSqlRecord &produto, const QString &notas)
{
    QStringList partes;
    // A field missing from the record reads as an empty string, so it still adds its separator;
    // runs of spaces remain in the result.
    for (const char *campo : {"ref", "descricao", "barra", "marca", "linha", "ref1", "ref2", "ref3", "ref4"})
        partes << produto.value(QLatin1StringView(campo)).toString();
    partes << notas;
    QString texto = partes.join(u' ');
    // Replaced after joining, so signs typed in the notes also become word breaks: "A/1" and notes
    // "novo,azul" give "A 1 … novo azul".
    for (QChar sinal : {u'/', u'\\', u',', u'"'})
        texto.replace(sinal, u' ');
    return texto;
}

std::optional<QString> AcoesProduto::leObservacoes(int codigo) const
{
    std::optional<QString> notas = m_arquivos.leTexto(documentos, arquivo_obsprod(codigo));
    // Only a failed read is reported here; the caller receives nothing and must not open an empty
    // editor.
    if (!notas)
        m_terminal.interacao().alerta(
            QStringLiteral("Não foi possível ler as informações do produto no servidor de arquivos !"));
    return notas;
}

bool AcoesProduto::salvaObservacoes(int codigo, const QString &notas) const
{
    QString erro;
    // Read before any file is written, so an unknown product stops the save with nothing changed;
    // the columns are those `texto_pesquisa_produto` joins.
    auto produto = m_terminal.dm().banco().registros(
        QStringLiteral("SELECT ref, descricao, barra, marca, linha, ref1, ref2, ref3, ref4 FROM produtos WHERE codigo = ?"),
        {codigo}, &erro);
    if (!produto || produto->isEmpty()) {
        m_terminal.interacao().alerta(QStringLiteral("Não foi possível gravar as informações do produto !"),
                               0, produto ? QStringLiteral("Produto não encontrado.") : erro);
        return false;
    }
    // The file first: when the file server fails nothing has changed, and the
    // search text never holds words of notes that were not kept.
    if (!m_arquivos.gravaTexto(documentos, arquivo_obsprod(codigo), notas)) {
        m_terminal.interacao().alerta(
            QStringLiteral("Não foi possível gravar as informações do produto no servidor de arquivos !"));
        return false;
    }
    // Reached only after the file is stored; a failed commit leaves the notes saved but the search
    // text stale, and false keeps the caller's text.
    Transacao t(m_terminal.dm().banco());
    t.atualiza(QStringLiteral("produtos"), {{QStringLiteral("produto"), texto_pesquisa_produto(produto->first(), notas)}},
               QStringLiteral("codigo = ?"), {codigo});
    if (!t.commit()) {
        m_terminal.interacao().alerta(QStringLiteral("As informações foram gravadas, mas a pesquisa do produto não foi atualizada !"),
                               0, t.erro());
        return false;
    }
    return true;
}

bool AcoesProduto::enviaParaListaDeCompras(int codigo) const
{
    QString erro;
    auto existente = m_terminal.dm().banco().registros(QStringLiteral("SELECT codigo FROM listadecompras WHERE codigo = ? LIMIT 1"),
                                           {codigo}, &erro);
    // The existence query limits to one row; a duplicate is refused with its own message rather
    // than inserted twice.
    if (existente && !existente->isEmpty()) {
        m_terminal.interacao().alerta(QStringLiteral("O produto já está na lista de compras"));
        return false;
    }
    // A failed existence query short-circuits the insert and reports through the same alert,
    // carrying that query's error.
    if (!existente
        || !m_terminal.dm().banco().insere(QStringLiteral("listadecompras"),
                               {{QStringLiteral("codigo"), codigo},
                                {QStringLiteral("data_insercao"), m_terminal.relogio().hoje()},
                                {QStringLiteral("funcion"), m_terminal.sessao().quemfez},
                                {QStringLiteral("terminal"), m_terminal.nome()}},
                               &erro)) {
        m_terminal.interacao().alerta(QStringLiteral("Não foi possível incluir o produto na lista de compras !"), 0, erro);
        return false;
    }
    return true;
}

std::optional<ImagemProduto> AcoesProduto::imagem(int codigo) const
{
    // The picture whose stored file name sorts first, description breaking ties.
    auto fotos = m_terminal.dm().banco().registros(
        QStringLiteral("SELECT descricao, arquivo FROM prod4 WHERE codigo = ? ORDER BY arquivo, descricao LIMIT 1"), {codigo});
    if (!fotos || fotos->isEmpty()) {
        m_terminal.interacao().alerta(QStringLiteral("Não existe imagem para visualizar !"));
        return std::nullopt;
    }
    const QString descricao = fotos->first().value(0).toString();
    const QString arquivo = fotos->first().value(1).toString().trimmed();
    // Only the last part of the stored name is fetched: "C:\fotos\a.jpg" is looked up as "a.jpg"
    // in "imagens". An empty base skips the download and is reported as not found.
    const QString nome = nome_base(arquivo);
    const std::optional<QString> copia = nome.isEmpty() ? std::nullopt : m_arquivos.baixa(imagens, nome);
    if (!copia) {
        m_terminal.interacao().alerta(QStringLiteral("A imagem ") + arquivo + QStringLiteral(" não foi encontrada !"));
        return std::nullopt;
    }
    // Caption keeps the stored name as written, e.g. "Frente - C:\fotos\a.jpg".
    ImagemProduto foto{QImage(), descricao + QStringLiteral(" - ") + arquivo};
    {
        // The reader lives in its own scope so the copy is closed before it is removed.
        QImageReader leitor(*copia);
        foto.imagem = leitor.read();
    }
    // The local copy is deleted whether or not decoding succeeded.
    QFile::remove(*copia);
    // A null image covers both an unreadable file and a format the reader cannot decode.
    if (foto.imagem.isNull()) {
        m_terminal.interacao().alerta(QStringLiteral("Foto inexistente ou corrompida !"));
        return std::nullopt;
    }
    return foto;
}

} // namespace orvex

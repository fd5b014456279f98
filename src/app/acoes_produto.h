#pragma once

#include <QImage>
#include <QSqlRecord>
#include <QString>

#include <optional>

namespace orvex {

class PastaDados;
class Terminal;

// The notes of a product live in this file of the data folder's "documentos".
QString arquivo_obsprod(int codigo);

// The product's search text (`produto`) rebuilt from its fields and its notes:
// ref, descricao, barra, marca, linha, ref1 … ref4 and the notes, joined by
// spaces, with "/", "\", "," and double quotes turned into spaces.
QString texto_pesquisa_produto(const QSqlRecord &produto, const QString &notas);

// A picture ready to be shown, with its caption (description and file name).
struct ImagemProduto {
    QImage imagem;
    QString legenda;
};

// The commands of the product search that act on one product. Each reports
// to the operator through the port and says whether it did its work.
class AcoesProduto
{
public:
    // `arquivos`: the notes and pictures of the data folder.
    AcoesProduto(Terminal &terminal, PastaDados &arquivos) : m_terminal(terminal), m_arquivos(arquivos) {}

    // The notes to edit: "" when the product has none yet. Nothing (after
    // telling the operator) when they could not be read: an editor opened
    // empty would overwrite them on saving.
    std::optional<QString> leObservacoes(int codigo) const;

    // Stores the notes in the data folder, then the search text that makes
    // their words findable. On a failure the operator is told and false is
    // returned; the caller keeps the text so nothing typed is lost.
    bool salvaObservacoes(int codigo, const QString &notas) const;

    // Puts the product on the shop's shopping list unless it is already there.
    bool enviaParaListaDeCompras(int codigo) const;

    // The product's first picture (by file name), fetched from the data
    // folder's "imagens"; nothing, after the message, when there is none or
    // it cannot be read. Only the base name of the stored file name is used,
    // so a picture is always looked up inside that folder.
    std::optional<ImagemProduto> imagem(int codigo) const;

private:
    Terminal &m_terminal;
    PastaDados &m_arquivos;
};

} // namespace orvex

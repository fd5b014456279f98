#pragma once

#include <QDir>
#include <QString>

namespace orvex {

// A text file of the shop's data folder as read: its text, or that there is
// no such file, or that it could not be read (the file server did not answer,
// the disk refused). Callers must tell the last two apart: a note that could
// not be read must not be taken for an empty one and overwritten.
struct TextoDados {
    enum class Estado { Lido, Ausente, Falha };
    Estado estado = Estado::Falha;
    QString texto; // only when Lido
};

// The files of the shop's data folder (`pasta_dados`) that the product
// screens use: notes in "documentos", pictures in "imagens". A terminal in
// local mode reaches them on its own disk; a remote one through the shop's
// file server, which plugs in here. A file is named by the subfolder and a
// plain file name; a name with a folder part is refused.
class ArquivosDados
{
public:
    virtual ~ArquivosDados() = default;

    virtual TextoDados leTexto(const QString &subpasta, const QString &arquivo) = 0;
    // Creates or replaces the file; false when it was not written.
    virtual bool gravaTexto(const QString &subpasta, const QString &arquivo, const QString &texto) = 0;
    // Copies the file to `destino` on this machine (replacing it); false when
    // the file is missing or could not be fetched, and then nothing is left at `destino`.
    virtual bool baixa(const QString &subpasta, const QString &arquivo, const QString &destino) = 0;
};

// The data folder on this machine's disk.
class ArquivosDadosLocais final : public ArquivosDados
{
public:
    explicit ArquivosDadosLocais(const QString &pastaDados) : m_pasta(pastaDados) {}

    TextoDados leTexto(const QString &subpasta, const QString &arquivo) override;
    bool gravaTexto(const QString &subpasta, const QString &arquivo, const QString &texto) override;
    bool baixa(const QString &subpasta, const QString &arquivo, const QString &destino) override;

private:
    QString caminho(const QString &subpasta, const QString &arquivo) const; // empty when refused

    QDir m_pasta;
};

// Whether a name is a plain file name: not empty, no folder part, not "." or "..".
bool nome_simples(const QString &nome);

// The last part of a stored file name, whichever separator it was written
// with ("C:\fotos\a.jpg" and "../a.jpg" give "a.jpg"); empty when no plain
// name is left.
QString nome_base(const QString &nome);

// A text file's bytes as text: UTF-8 (with or without a byte-order mark), or
// Latin-1 when they are not valid UTF-8 (notes written by older programs);
// line ends become "\n".
QString texto_de_arquivo(const QByteArray &bytes);

} // namespace orvex

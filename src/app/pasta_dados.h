#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace orvex {

class ArquivosDados;

// The files of the shop's data folder (`pasta_dados`) that the product
// screens use: notes in "documentos", pictures in "imagens". A file is named
// by the subfolder and a plain file name; a name with a folder part is refused.
class PastaDados
{
public:
    virtual ~PastaDados() = default;

    // The file's text ("" when there is no such file); nothing when it could
    // not be read, so that a note that could not be read is never taken for
    // an empty one and saved over.
    virtual std::optional<QString> leTexto(const QString &subpasta, const QString &arquivo) = 0;
    // Creates or replaces the file; false when it was not written.
    virtual bool gravaTexto(const QString &subpasta, const QString &arquivo, const QString &texto) = 0;
    // A copy of the file in the working folder's "temp": its path; nothing
    // when the file is missing or could not be fetched.
    virtual std::optional<QString> baixa(const QString &subpasta, const QString &arquivo) = 0;
};

// The data folder through the terminal's file routines: its own disk in
// local mode, the shop's file server in remote mode.
class PastaDadosDoTerminal final : public PastaDados
{
public:
    // `pastaDados` names the data folder as the file server knows it; it is
    // asked at every request, since the terminal's settings may be read again.
    PastaDadosDoTerminal(ArquivosDados &arquivos, std::function<QString()> pastaDados);

    std::optional<QString> leTexto(const QString &subpasta, const QString &arquivo) override;
    bool gravaTexto(const QString &subpasta, const QString &arquivo, const QString &texto) override;
    std::optional<QString> baixa(const QString &subpasta, const QString &arquivo) override;

private:
    QString pasta(const QString &subpasta) const;

    ArquivosDados &m_arquivos;
    std::function<QString()> m_pastaDados;
};

// The last part of a stored file name, whichever separator it was written
// with ("C:\fotos\a.jpg" and "../a.jpg" give "a.jpg"); empty when no plain
// file name is left.
QString nome_base(const QString &nome);

} // namespace orvex

#pragma once

#include "data/dm.h"

#include <QString>

#include <memory>
#include <optional>

namespace orvex {

class ClienteHttp;

// How a terminal reaches the files of the shop's data folder: on its own disk
// when the shop's database is local, through the shop's file server otherwise.
struct ConfigArquivos {
    bool local = true;
    QString pastaTrabalho; // holds temp/, where downloads land; relative folders start here
    QString host;          // the file server's host name (`hostserver`); empty: this machine
    quint16 porta = 12003;
    QString token;          // sent in a header; never logged nor shown
    quint16 portaEnvio = 0; // the one-shot server of an upload; 0: any free port
    int esperaMs = 5000;
};

// The settings row's file-server settings: `local`, `hostserver`, and
// ARQ_Porta_Servidor, ARQ_Token_Servidor, ARQ_Porta_Envio.
ConfigArquivos configArquivos(const ConfigTerminal &path, const QString &pastaTrabalho);

// Whether a name is one file's name: not empty, no folder separators, not
// "." or "..", no characters a file name on the shop's computers cannot hold.
bool nome_de_arquivo_valido(const QString &arquivo);

// Writes a whole file through a temporary one and a rename: readers see the
// old file or the new one, never a part.
bool grava_atomico(const QString &caminho, const QByteArray &bytes);

// The file routines of the data folder. Folders are named as the file server
// knows them (`pasta_dados` + "\documentos" and the like), "\" and "/" both
// separators. Every write replaces the file whole or leaves it as it was.
class ArquivosDados final : public ServidorArquivos
{
public:
    explicit ArquivosDados(ConfigArquivos config);
    ~ArquivosDados() override;

    bool servidor_ativo();
    // The data folder as the file server names it; nothing for a local shop
    // or when the server could not be asked or refused.
    std::optional<QString> pasta_do_servidor();
    bool pasta_existe(const QString &pasta);
    bool envia_texto(const QString &texto, const QString &pasta, const QString &arquivo);
    // The file's text; an empty text when the file is empty or missing;
    // nothing when the server could not be asked or refused, so a caller
    // never takes a failure for an empty file and saves over it.
    std::optional<QString> recebe_texto(const QString &pasta, const QString &arquivo);
    bool envia_arquivo(const QString &pasta, const QString &arquivo, const QString &origem);
    // Into temp/ of the working folder (baixado()); on failure no file of that
    // name is left there.
    bool baixa_arquivo(const QString &pasta, const QString &arquivo);
    QString baixado(const QString &arquivo) const;

    bool ativo() override { return servidor_ativo(); }
    bool pastaExiste(const QString &pasta) override { return pasta_existe(pasta); }

private:
    QString caminhoLocal(const QString &pasta) const;
    // ip_do_host of the file server's host: its first IPv4 address, empty when none.
    QString ipServidor() const;
    QString requisicao_servidor(const QString &documento);
    bool pedeOk(const QString &documento);

    ConfigArquivos m_config;
    std::unique_ptr<ClienteHttp> m_cliente;
};

} // namespace orvex

#pragma once

#include "net/servidor_http.h"

#include <QDir>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QTextStream;

namespace orvex {

class ClienteHttp;

namespace fileserver {

struct Config {
    QString raiz;       // the folder on this machine that holds the shop's data folder
    QString pastaDados; // the data folder as terminals name it (`path.dados`)
    QString token;      // never logged
    QHostAddress endereco = QHostAddress::AnyIPv4;
    quint16 porta = 12003;
    LimitesHttp limites;
    int esperaEnvioMs = 30000; // fetching an upload from its terminal
};

// Terminals name folders as paths of the data folder (`path.dados` +
// "\xml\nfce"); the server keeps that folder at its root. "\" and "/" both
// separate, the data folder's part matches in any letter case (terminals
// write Windows paths), and what follows becomes folders under the root.
// Nothing outside the root is ever reached: ".." and names a folder cannot
// hold are refused, and links are followed only while they stay inside.
class MapaPastas
{
public:
    MapaPastas(const QString &raiz, const QString &pastaDados);

    bool valido() const { return !m_raiz.isEmpty(); }
    // The folder on disk for a terminal's folder name; nothing when refused,
    // when it does not exist, or when it leads out of the root. With `criar`,
    // missing folders are made (inside the root only).
    // *ausente tells a folder that only does not exist yet from a refused one.
    std::optional<QString> pasta(const QString &pastaTerminal, bool criar = false, bool *ausente = nullptr) const;
    // A file in a folder given by pasta(): nothing when the name is not a
    // single file name or when an existing file (or link) lies outside the root.
    std::optional<QString> arquivo(const QString &pasta, const QString &nome) const;
    bool dentro(const QString &caminhoCanonico) const;

private:
    std::optional<QStringList> segmentos(const QString &pastaTerminal) const;

    QString m_raiz; // canonical
    QStringList m_dados;
};

// orvex-fileserver: every request kind over the configured root, with the
// shop's token, one request per connection, writes through a temporary file.
class ServidorArquivosLoja : public QObject
{
    Q_OBJECT
public:
    ServidorArquivosLoja(const Config &config, QTextStream &log, QObject *parent = nullptr);
    ~ServidorArquivosLoja() override;

    bool inicia(QString *erro);
    quint16 porta() const { return m_http.porta(); }

    // The answer to one request, as the HTTP server hands it over.
    void atende(const RequisicaoHttp &req, const ServidorHttp::Responde &responde);

private:
    void registra(const RequisicaoHttp &req, const QString &tpreq, const QString &detalhe, const QString &resultado);
    // Fetches the file from the terminal that asked and writes it; `fim` says how it went.
    void upload(const RequisicaoHttp &req, const QString &destino, const QString &origem, quint16 porta,
                std::function<void(bool, const QString &)> fim);

    Config m_config;
    MapaPastas m_mapa;
    QTextStream &m_log;
    ServidorHttp m_http;
    QNetworkAccessManager *m_rede;
};

} // namespace fileserver
} // namespace orvex

#pragma once

#include <QByteArrayList>
#include <QDate>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QHttpServerResponse;
class QTcpServer;

namespace orvex::sim {

// How a stand-in answers: as the real service, not at all (nothing listens),
// after a delay, or with a failure.
enum class Modo { Normal, Fora, Lento, Falha };
std::optional<Modo> modoDoNome(const QString &nome);

// The maker's web services, in their wire formats, on local ports: the
// services list (its "host" element), the partner lookup (PART), the CEP
// lookup and the archive upload. A few companies and postal codes are built in.
// They run on Qt HTTP Server: they only ever face this machine's tests and
// trials, so they need none of the bounds of the hand-written server.
class SimuladorFabricante : public QObject
{
    Q_OBJECT
public:
    enum class Servico { Lista, Parceiro, Servicos };

    struct Config {
        QHostAddress endereco = QHostAddress::LocalHost;
        QString hostAnunciado = QStringLiteral("127.0.0.1");
        QString chaveParceiro = QStringLiteral("ORVEX");
        QString chaveServicos = QStringLiteral("123456789012345678901234");
        int atrasoMs = 2000;
        QString pastaEnvios; // archive uploads are also written here when set
        std::function<QDate()> hoje = [] { return QDate::currentDate(); };
    };

    explicit SimuladorFabricante(Config config, QObject *parent = nullptr);

    // Port 0 takes a free one.
    bool inicia(quint16 portaLista, quint16 portaParceiro, quint16 portaServicos, QString *erro = nullptr);
    quint16 porta(Servico s) const;
    void defineModo(Servico s, Modo modo);
    QString enderecoLista() const;

    // What the services received: the archives uploaded (decoded) and the
    // `uf` member of the last CEP lookup.
    const QByteArrayList &envios() const { return m_envios; }
    QString ultimaUf() const { return m_ultimaUf; }

private:
    struct Ponto {
        QHttpServer *http = nullptr;
        QTcpServer *tcp = nullptr; // ours, so that a service can go down and come back on its port
        Modo modo = Modo::Normal;
        quint16 porta = 0;
    };
    Ponto &ponto(Servico s) { return m_pontos[int(s)]; }
    const Ponto &ponto(Servico s) const { return m_pontos[int(s)]; }
    void responde(Servico s, QHttpServerResponse &&resposta, QHttpServerResponder &&responder);
    QHttpServerResponse lista(Modo modo) const;
    QHttpServerResponse parceiro(Modo modo, const QHttpServerRequest &req) const;
    QHttpServerResponse envio(Modo modo, const QHttpServerRequest &req);
    QHttpServerResponse consultaCep(Modo modo, const QHttpServerRequest &req);

    Config m_config;
    Ponto m_pontos[3];
    QByteArrayList m_envios;
    QString m_ultimaUf;
};

} // namespace orvex::sim

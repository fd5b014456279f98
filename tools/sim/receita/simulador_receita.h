#pragma once

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QString>

class QHttpServer;
class QTcpServer;

namespace orvex::sim {

// A stand-in for the adapter in front of the federal revenue's CNPJ query,
// speaking the terminal's own protocol (GET /desafio, POST /consulta; see
// fiscal/consulta_cadastro.h). Each challenge is five digits drawn into a
// PNG; a query needs the challenge's id and its digits, and a challenge
// serves one query only. One company is built in (CNPJ 11.222.333/0001-81);
// others come from a JSON file (an object per CNPJ, with the answer's members).
class SimuladorReceita : public QObject
{
    Q_OBJECT
public:
    struct Config {
        QHostAddress endereco = QHostAddress::LocalHost;
        QHash<QString, QJsonObject> empresas = empresasPadrao(); // by the 14 digits
    };
    static QHash<QString, QJsonObject> empresasPadrao();

    explicit SimuladorReceita(Config config, QObject *parent = nullptr);

    bool inicia(quint16 porta, QString *erro = nullptr); // port 0 takes a free one
    quint16 porta() const;
    // The digits of a challenge, as a person reads them off the image.
    QString resposta(const QString &id) const { return m_desafios.value(id); }
    QString ultimoDesafio() const { return m_ultimo; }

private:
    Config m_config;
    QHttpServer *m_http;
    QTcpServer *m_tcp;
    QHash<QString, QString> m_desafios; // id → digits
    QString m_ultimo;
    int m_sequencia = 0;
};

// The challenge's image: the digits drawn as seven-segment figures with some noise.
QByteArray imagem_desafio(const QString &digitos);

} // namespace orvex::sim

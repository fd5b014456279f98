#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvex {
class ServidorHttp;
struct RequisicaoHttp;
struct RespostaHttp;
}

namespace orvex::sim {

// How the provider treats what comes next; set from the command line or the
// control port as "paga=3;devolucao=recusa".
struct RoteiroPix {
    int pagaApos = -1;     // a new charge is paid at this GET (0: the first one); -1 never
    int removeApos = -1;   // a new charge is removed by the provider at this GET; -1 never
    int devolveApos = 0;   // a refund is settled at this GET of it (0: the first one)
    bool recusaDevolucao = false;  // refunds end NAO_REALIZADO
    bool rejeitaDevolucao = false; // refund requests are refused with 400
    int lentoMs = 0;       // every answer waits this long
    QMap<QString, int> falhas; // "cria", "consulta", "remove", "devolucao": the next such call fails with this HTTP status
};

// Reads "chave=valor;…": paga=N|nunca, remove=N, devolucao=N|recusa|rejeita,
// lento=MS, falha=cria|consulta|remove|devolucao:HTTP. Nothing when malformed.
std::optional<RoteiroPix> le_roteiro_pix(const QString &texto, QString *erro);

// A PIX provider on local ports, speaking the central bank's standard API v2
// over HTTPS with client certificates required: POST …/token (client
// credentials, HTTP Basic), PUT/GET/PATCH …/cob/{txid}, GET …/pix/{e2eid},
// PUT/GET …/pix/{e2eid}/devolucao/{id}; errors as application/problem+json.
// A plain-HTTP control port for tests:
//   POST /roteiro        body "paga=2;devolucao=1" (empty: the defaults)
//   POST /paga/{txid}    the charge is paid now
//   POST /expira-tokens  every token given so far stops working
//   GET  /estado         charges, refunds and tokens, as JSON
class SimuladorPix : public QObject
{
    Q_OBJECT
public:
    struct Config {
        QHostAddress endereco = QHostAddress::LocalHost;
        QString pastaCertificados; // where the stand-in's CA and server certificate are made
        QString acClientes;        // PEM bundle the client certificates must chain to
        QString clientId = QStringLiteral("orvex");
        QString clientSecret = QStringLiteral("segredo");
        int validadeTokenS = 3600;
        RoteiroPix roteiro;
    };

    explicit SimuladorPix(Config config, QObject *parent = nullptr);
    ~SimuladorPix() override;

    bool inicia(quint16 porta, quint16 portaControle, QString *erro = nullptr);
    quint16 porta() const;
    quint16 portaControle() const;
    QString arquivoAc() const { return m_ac; }

private:
    struct Devolucao {
        QString id, rtrId;
        double valor = 0;
        QString status = QStringLiteral("EM_PROCESSAMENTO");
        QString solicitacao;
        int consultas = 0;
        int devolveApos = 0;
        bool recusa = false;
    };
    struct Pix {
        QString e2e, txid, horario;
        double valor = 0;
        QList<Devolucao> devolucoes;
    };
    struct Cobranca {
        QString txid, chave, criacao, location;
        int expiracao = 86400, revisao = 0, consultas = 0, pagaApos = -1, removeApos = -1;
        double valor = 0;
        QString status = QStringLiteral("ATIVA");
        QJsonObject devedor;
        QList<QString> pix; // e2e ids
    };

    using Responde = std::function<void(const RespostaHttp &)>;
    void atende(const RequisicaoHttp &req, const Responde &responde);
    RespostaHttp atendeApi(const RequisicaoHttp &req);
    void atendeControle(const RequisicaoHttp &req, const Responde &responde);
    RespostaHttp token(const RequisicaoHttp &req);
    bool falhaRoteirizada(const QString &chamada, RespostaHttp *resposta);
    void paga(Cobranca &c);
    QJsonObject json(const Cobranca &c) const;
    QJsonObject json(const Pix &p) const;
    static QJsonObject json(const Devolucao &d);
    QByteArray estado() const;

    Config m_config;
    std::unique_ptr<ServidorHttp> m_api;
    std::unique_ptr<ServidorHttp> m_controle;
    QString m_ac;
    QMap<QByteArray, qint64> m_tokens; // token → when it runs out (ms since epoch)
    int m_tokensDados = 0;
    QMap<QString, Cobranca> m_cobrancas;
    QMap<QString, Pix> m_pix;
    int m_sequencia = 0;
};

} // namespace orvex::sim

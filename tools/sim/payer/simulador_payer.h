#pragma once

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace orvex {
class ServidorHttp;
struct RequisicaoHttp;
struct RespostaHttp;
}

namespace orvex::sim {

// How the checkout program treats what comes next; set from the command
// line or the control port as "login=diverge;pendente=3;pagamentos=REJECTED,APPROVED".
struct RoteiroPayer {
    enum class Login { Aceita, Diverge, Recusa };
    Login login = Login::Aceita;
    int pendente = 0;        // polls answered PENDING before the final answer
    int obsoleta = 0;        // polls after a new request answered with the previous transaction's answer
    QStringList pagamentos;  // final status of the next payments, in order (then APPROVED)
    QStringList cancelamentos; // final status of the next cancellations, in order (then CANCELLED)
    QString motivo = QStringLiteral("TRANSACAO NEGADA PELO EMISSOR"); // rejectionInfo of a refusal
    QString rede = QStringLiteral("REDE");
    QString bandeira = QStringLiteral("MASTERCARD");
    bool valorTexto = false; // `value` written as a text "12,50" instead of a number
};

// Reads "chave=valor;…": login=aceita|diverge|recusa, pendente=N, obsoleta=N,
// pagamentos=STATUS,…, cancelamentos=STATUS,…, motivo=TEXTO, rede=NOME,
// bandeira=CODIGO, valor=texto|numero. Nothing when malformed.
std::optional<RoteiroPayer> le_roteiro_payer(const QString &texto, QString *erro);

// The Payer Checkout program of the counter's computer: plain HTTP with JSON,
//   POST /Client/login     {"email": …,"password": …} → the account's e-mail
//   POST /Client/request   a payment or a cancellation
//   GET  /Client/response  the last transaction's answer; empty before any
// Every request is kept as it arrived. A plain-HTTP control port for tests:
//   POST /roteiro      body "pendente=2;pagamentos=REJECTED" (empty: the defaults)
//   GET  /requisicoes  the requests received, raw, as JSON
//   POST /limpa        forgets the requests received
class SimuladorPayer : public QObject
{
    Q_OBJECT
public:
    struct Config {
        QHostAddress endereco = QHostAddress::LocalHost;
        RoteiroPayer roteiro;
    };

    explicit SimuladorPayer(Config config, QObject *parent = nullptr);
    ~SimuladorPayer() override;

    bool inicia(quint16 porta, quint16 portaControle, QString *erro = nullptr);
    quint16 porta() const;
    quint16 portaControle() const;

private:
    struct Transacao {
        QJsonObject resposta;  // the final answer
        QJsonObject emAndamento; // the answer while it is processed
        int consultas = 0;
        int pendentes = 0;       // PENDING answers still to give
        int obsoletas = 0;       // stale answers still to give
        QByteArray anterior;   // the previous transaction's answer, repeated while stale
    };

    RespostaHttp atende(const RequisicaoHttp &req);
    RespostaHttp atendeControle(const RequisicaoHttp &req);
    RespostaHttp login(const QJsonObject &corpo);
    RespostaHttp pedido(const QJsonObject &corpo);
    QJsonObject pagamento(const QJsonObject &corpo, const QString &status);
    QJsonObject cancelamento(const QJsonObject &corpo, const QString &status);
    QByteArray bytes(const QJsonObject &resposta) const;

    Config m_config;
    std::unique_ptr<ServidorHttp> m_servidor;
    std::unique_ptr<ServidorHttp> m_controle;
    QJsonArray m_requisicoes;
    std::optional<Transacao> m_atual;
    QMap<QString, QJsonObject> m_aprovadas; // idPayer → the approved payment
    qint64 m_sequencia = 0;
};

} // namespace orvex::sim

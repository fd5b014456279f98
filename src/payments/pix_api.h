#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

namespace orvex {

class ClienteHttp;

// The state of a charge (`StatusCobranca`).
enum class StatusCobranca { Nenhum = 0, Ativa = 1, Concluida = 2, RemovidaRecebedor = 3, RemovidaPsp = 4 };
// The state of a refund (`StatusDevolucao`).
enum class StatusDevolucao { Nenhum = 0, EmProcessamento = 1, Devolvido = 2, NaoRealizado = 3 };

StatusCobranca status_cobranca(const QString &texto);
QString texto_status_cobranca(StatusCobranca status);
StatusDevolucao status_devolucao(const QString &texto);

// A failed call: the provider's problem (RFC 7807) or no answer at all.
struct ProblemaPix {
    int http = 0; // 0: no answer came
    QString tipo, titulo, detalhe;
    QByteArray json; // the problem as it came (never carries our credentials)

    // The problem as the operator sees it: its JSON, or why there was none.
    QString descricao() const;
};

struct DevolucaoPix {
    QString id, rtrId;
    double valor = 0;
    StatusDevolucao status = StatusDevolucao::Nenhum;
    QString motivo;
};

// A PIX received (an element of `pix[]`, or the answer of /pix/{e2eid}).
struct PixRecebido {
    QString endToEndId, txid;
    double valor = 0;
    QList<DevolucaoPix> devolucoes;
};

struct CobrancaPix {
    QString txid;
    int revisao = 0;
    QString location;
    QString pixCopiaECola;
    StatusCobranca status = StatusCobranca::Nenhum;
    double valor = 0;
    QList<PixRecebido> pix;
};

struct DevedorPix {
    QString nome, cpf, cnpj;
};

// The debtor of a charge from a customer's name and document: a CPF of 11
// digits or a CNPJ of 14; any other document sends no debtor.
std::optional<DevedorPix> devedor_pix(const QString &nome, const QString &documento);

struct PedidoCobranca {
    QString chave;       // the receiver's PIX key
    int expiracao = 3600; // seconds
    double valor = 0;
    std::optional<DevedorPix> devedor;
};

// An amount as the API writes it: two decimals, dot, no grouping.
QString valor_pix(double valor);

// A txid of our own for PUT /cob/{txid}: 32 letters and digits, unique.
QString novo_txid();

// How to reach one provider that follows the standard API.
struct ConfigPix {
    QString urlBase;  // the API's root, before /cob and /pix
    QString urlToken; // the OAuth2 token address
    QString clientId, clientSecret; // secrets: never logged nor shown
    // The client certificate: a PKCS#12 file with its password, or a PEM
    // certificate and a PEM key (both may live in one file; either may be
    // the PEM text itself).
    QString arqPfx, senhaPfx, arqCert, arqChave;
    QString caPsp; // PEM bundle the provider's certificate must chain to; empty: the system's
    QList<QPair<QString, QString>> consultaExtra; // keys every call carries in its query (a developer key)
    QString escopos = QStringLiteral("cob.write cob.read pix.write pix.read");
    int tempoLimiteMs = 30000;
    QNetworkProxy proxy{QNetworkProxy::DefaultProxy};
    QString arquivoLog; // one line per call (method, path, status), never a credential; empty: none
};

// One client of the central bank's standard PIX API v2: OAuth2 client
// credentials over mutual TLS, the token kept until it runs out (or a 401
// says it did) and then asked for again. Each call waits on Qt's
// asynchronous networking, the windows still painting.
class ClientePix
{
public:
    explicit ClientePix(ConfigPix config);
    ~ClientePix();
    ClientePix(const ClientePix &) = delete;
    ClientePix &operator=(const ClientePix &) = delete;

    // PUT /cob/{txid}
    bool criaCobranca(const QString &txid, const PedidoCobranca &pedido, CobrancaPix *cobranca, ProblemaPix *problema);
    // GET /cob/{txid}
    bool consultaCobranca(const QString &txid, CobrancaPix *cobranca, ProblemaPix *problema);
    // PATCH /cob/{txid} {"status": "REMOVIDA_PELO_USUARIO_RECEBEDOR"}
    bool removeCobranca(const QString &txid, CobrancaPix *cobranca, ProblemaPix *problema);
    // GET /pix/{e2eid}
    bool consultaPix(const QString &e2e, PixRecebido *pix, ProblemaPix *problema);
    // PUT /pix/{e2eid}/devolucao/{id}, nature ORIGINAL
    bool solicitaDevolucao(const QString &e2e, const QString &id, double valor, const QString &descricao,
                           DevolucaoPix *devolucao, ProblemaPix *problema);
    // GET /pix/{e2eid}/devolucao/{id}
    bool consultaDevolucao(const QString &e2e, const QString &id, DevolucaoPix *devolucao, ProblemaPix *problema);

    // How many tokens were asked for (a renewal shows here).
    int tokensPedidos() const { return m_tokensPedidos; }

private:
    std::optional<QByteArray> chama(const QByteArray &metodo, const QString &caminho, const QByteArray &corpo,
                                    int esperado, ProblemaPix *problema);
    bool obtemToken(ProblemaPix *problema);
    bool prepara(ProblemaPix *problema);
    void registra(const QByteArray &metodo, const QString &caminho, int http) const;

    ConfigPix m_config;
    std::unique_ptr<ClienteHttp> m_http;
    bool m_preparado = false;
    QByteArray m_token; // a secret
    QElapsedTimer m_desde;
    qint64 m_validadeMs = 0;
    int m_tokensPedidos = 0;
};

} // namespace orvex

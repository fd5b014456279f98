#pragma once

#include "net/servidor_http.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace orvex {

class ClienteHttp;
class Terminal;

// The answer of the Payer Checkout client (TTEF_PAYER_Resp), every member as text.
struct RespostaPayer {
    QString idPayer, operationType, companyId, storeId, terminalId, transactionDateTime, value, paymentType,
        paymentMethod, paymentMethodSubType, installments, statusTransaction, rejectionInfo, acquirer, flag,
        thirdPartyId, authorizerId, documentNumber, reducedShopPaymentReceipt, reducedCustomerPaymentReceipt;
    // `value` read as an amount: a JSON number as it is, so 12.5 stays 12,50.
    std::optional<double> valor;
    QByteArray corpo; // the answer as it came, to know it again

    bool aprovada() const { return statusTransaction == u"APPROVED"; }
    // A final status: neither empty nor "PENDING".
    bool final() const { return !statusTransaction.isEmpty() && statusTransaction != u"PENDING"; }
    // The rejection text to show: empty for "null" or none.
    QString rejeicao() const { return rejectionInfo == u"null" ? QString() : rejectionInfo; }
};

// A payment request (TTEF_PAYER_Req). The amount is kept in cents.
struct RequisicaoPayer {
    QString Forma_Pagamento;
    qint64 centavos = 0; // Requisicao_valor
    int Requisicao_paymentMethod = 0, Requisicao_paymentType = 0, Requisicao_paymentMethodSubType = 0;
    QString Requisicao_documentNumber;
    bool executado = false; // the client accepted the request
    QString Resposta;       // why it did not
    RespostaPayer Retorno_TEF;
};

// The members the codes of `formas.TEF_PAYER_*` send; empty (member
// omitted) for 0 or any code not listed.
QString payer_payment_method(int codigo);
QString payer_payment_type(int codigo);
QString payer_payment_sub_type(int codigo);

// A text as a JSON string: quoted, with quotes, backslashes and control
// characters escaped.
QByteArray texto_json_payer(const QString &texto);
// An amount as the client takes it: "." for decimals, no grouping, no trailing zeros.
QByteArray valor_payer(qint64 centavos);

// The bodies sent to the client, member by member in the client's order and spacing.
QByteArray corpo_login_payer(const QString &email, const QString &senha);
QByteArray corpo_pagamento_payer(const RequisicaoPayer &req);
QByteArray corpo_cancelamento_payer(const QString &idPayer, const QString &authorizerId);

// The client's answer read with Qt's JSON classes; nothing for an empty
// body or anything that is not one JSON object.
std::optional<RespostaPayer> le_resposta_payer(const QByteArray &corpo);

// A receipt as printed lines: each line break of the client, and each "\n"
// that reached us as the two characters, ends a line.
QStringList linhas_comprovante_payer(const QString &texto);

// The transaction time as the client wrote it, in the terminal's formats; invalid when unreadable.
QDateTime data_hora_payer(const QString &texto);

// Where the client listens: `payer_endereco` and `payer_porta` of the
// terminal, by default 127.0.0.1:6060.
struct EnderecoPayer {
    QString host = QStringLiteral("127.0.0.1");
    quint16 porta = 6060;
};
EnderecoPayer endereco_payer(const Terminal &terminal);

// The HTTP calls of the client: each waits within `esperaMs` of silence.
class ClientePayer
{
public:
    ClientePayer(const EnderecoPayer &endereco, int esperaMs);
    ~ClientePayer();

    RespostaHttp login(const QByteArray &corpo);
    RespostaHttp request(const QByteArray &corpo);
    RespostaHttp response();
    // Whether anything answers at the client's address (a connection within the wait).
    bool responde() const;

private:
    QString url(const char *caminho) const;
    EnderecoPayer m_endereco;
    int m_esperaMs;
    std::unique_ptr<ClienteHttp> m_http;
};

// The pace of the windows (tests shorten it): the payment's poll, the
// cancellation's poll, and the waits for the client's answers.
struct TemposPayer {
    int consultaMs = 1000;
    int cancelamentoMs = 2000;
    int esperaMs = 800;
    int esperaCancelamentoMs = 5000;
};

// What the payment and cancellation windows show; the flows decide.
class VisorPayer
{
public:
    virtual ~VisorPayer() = default;
    virtual void mensagem(const QString &texto) = 0;
    virtual void tempo(int segundos) = 0;
    virtual void botoes(bool visiveis) = 0;
    virtual void fecha() = 0;
};

// The answers already taken as final in this run: a later poll returning one
// of them is the client repeating an old transaction, never this one.
class AnterioresPayer
{
public:
    void guarda(const RespostaPayer &r);
    bool contem(const RespostaPayer &r) const;

private:
    QSet<QByteArray> m_corpos;
    QSet<QString> m_ids;
};

class ServicoPayer;

// The payment window's work (frmtef): the request, the one-second poll, the
// waiting text, retry. Esc while the client holds the payment pending keeps
// polling: only a final status ends it, so an approval is always recorded.
// Only a client that stopped answering may be given up, on the operator's yes.
class FluxoPagamentoPayer : public QObject
{
    Q_OBJECT
public:
    FluxoPagamentoPayer(ServicoPayer &servico, VisorPayer &visor, RequisicaoPayer &requisicao);

    void ativa();
    void cancelar();        // "ESC - Cancelar"
    void tentarNovamente(); // "ENTER - Tentar Novamente"
    bool pendente() const { return m_timer.isActive() || m_consultando; }
    bool fechado() const { return m_fechado; }
    const RequisicaoPayer &requisicao() const { return m_req; }

private:
    void envia();
    void consulta();
    bool desta(const RespostaPayer &r) const;
    void fecha();

    ServicoPayer &m_servico;
    VisorPayer &m_visor;
    RequisicaoPayer &m_req;
    QTimer m_timer;
    int m_segundos = 0;
    bool m_consultando = false;
    bool m_semResposta = false; // the last poll got no answer at all
    bool m_fechado = false;
};

// The cancellation window's work (frmcancelatef): F2 asks the client to
// cancel and polls every two seconds until its final answer.
class FluxoCancelamentoPayer : public QObject
{
    Q_OBJECT
public:
    FluxoCancelamentoPayer(ServicoPayer &servico, VisorPayer &visor, QString idPayer, QString authorizerId);

    void cancelar();  // "F2 - Cancelar pagamento"
    void voltar();    // "ESC - Voltar": only before the request, or once it ended
    bool processando() const { return m_executado && !m_fechado; }
    bool fechado() const { return m_fechado; }
    bool cancelado() const { return m_resposta.statusTransaction == u"CANCELLED"; }
    // Whether the window already told the operator why it did not cancel.
    bool avisou() const { return m_avisou; }
    const RespostaPayer &resposta() const { return m_resposta; }

private:
    void consulta();
    bool desta(const RespostaPayer &r) const;
    void fecha();

    ServicoPayer &m_servico;
    VisorPayer &m_visor;
    QString m_id, m_autorizacao;
    RespostaPayer m_resposta;
    QTimer m_timer;
    int m_contador = 0;
    bool m_executado = false;
    bool m_consultando = false;
    bool m_semResposta = false; // the last poll got no answer at all
    bool m_fechado = false;
    bool m_avisou = false;
};

} // namespace orvex

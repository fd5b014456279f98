/*
 * Speaks the client's local HTTP protocol. It builds the login, payment and cancellation JSON
 * bodies by hand, with exact escaping and amounts, parses answers into RespostaPayer, and posts or
 * polls through ClientePayer. AnterioresPayer remembers final answers, so a client that keeps
 * returning its last transaction is never taken twice. FluxoPagamentoPayer and
 * FluxoCancelamentoPayer each send one request and then re-arm a single-shot timer to poll the
 * response endpoint until a final answer of their own arrives. Meanwhile they drive their
 * VisorPayer and close it through a guarded fecha.
 */
#include "payer.h"

#include "payer_servico.h"

#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/log.h"
#include "net/cliente_http.h"
#include "print/terminal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>

#include <cmath>

namespace orvex {

namespace {

const QString semConexao = QStringLiteral("Problemas de conexão com o PAYER CHECKOUT !");
const QString aguardando = QStringLiteral("Aguardando processamento - Interativo com usuário...");

// Codes are 1-based: in the method table 3 gives PIX. Zero, negative codes and codes past the end
// give empty text, which the body builders treat as omitted.
QString daTabela(int codigo, std::initializer_list<const char *> nomes)
{
    if (codigo < 1 || codigo > int(nomes.size()))
        return {};
    return QString::fromLatin1(*(nomes.begin() + (codigo - 1)));
}

// `"nome": valor`: the quoted name, a colon, one space.
QByteArray membro(const char *nome, const QByteArray &valor)
{
    // Body members are built as bytes with this exact spacing instead of through QJsonDocument.
    return '"' + QByteArray(nome) + "\": " + valor;
}

// A member's value as text: strings as they are, numbers and Booleans
// written out, null and anything missing as empty.
QString textoDe(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Double:
        // With fifteen significant digits, 12.5 stays 12.5, and integers of up to 15 digits keep
        // every digit.
        return QString::number(v.toDouble(), 'g', 15);
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        // A nested object keeps its compact JSON text.
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    default:
        // Null, a missing member (undefined) and arrays all read as empty.
        return {};
    }
}

// `value` as an amount: a JSON number as it is; a text with a comma is
// Brazilian ("1.234,50"), one without is written with a decimal point.
std::optional<double> valorDe(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = t.contains(u',') ? texto_para_valor(t, &ok) : t.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

qint64 centavos(double valor)
{
    // Rounds to the nearest cent so that binary error never loses one: 19.99 × 100 is slightly
    // under 1999 but rounds to 1999.
    return qint64(std::llround(valor * 100.0));
}

// Esc while the client works: given up only when its last poll got no
// answer at all and the operator confirms; logged either way it is left.
bool abandona(ServicoPayer &servico, bool semResposta, const QString &operacao)
{
    // The question is asked only when the last poll got no reply at all; a reply that arrived,
    // even one not taken, keeps the wait going.
    const QString pergunta = QStringLiteral("O PAYER CHECKOUT não responde. Abandonar o %1 pendente?!").arg(operacao);
    if (!semResposta || !servico.terminal().interacao().alerta(pergunta, 1))
        return false;
    servico.terminal().log().grava_log(
        QStringLiteral("PAYER CHECKOUT SEM RESPOSTA: %1 PENDENTE ABANDONADO PELO OPERADOR").arg(operacao.toUpper()));
    return true;
}

} // namespace

QString payer_payment_method(int codigo)
{
    return daTabela(codigo, {"CARD", "CASH", "PIX", "WALLET", "TYPED", "LINK", "RECURRENT", "PIX_LINK", "CREDIARY"});
}

QString payer_payment_type(int codigo)
{
    return daTabela(codigo, {"CASH", "CREDIT", "DEBIT", "VOUCHER"});
}

QString payer_payment_sub_type(int codigo)
{
    return daTabela(codigo, {"FULL_PAYMENT", "PREDATED_DEBIT", "FINANCED_DEBIT", "FINANCED_NO_FEES",
                             "FINANCED_WITH_FEES", "RECURRENT"});
}

QByteArray texto_json_payer(const QString &texto)
{
    QByteArray s = "\"";
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '"': s += "\\\""; break;
        case '\\': s += "\\\\"; break;
        case '\b': s += "\\b"; break;
        case '\f': s += "\\f"; break;
        case '\n': s += "\\n"; break;
        case '\r': s += "\\r"; break;
        case '\t': s += "\\t"; break;
        default:
            if (c.unicode() < 0x20)
                s += QStringLiteral("\\u%1").arg(uint(c.unicode()), 4, 16, QChar(u'0')).toLatin1();
            else
                s += QString(c).toUtf8();
        }
    }
    return s + '"';
}

QByteArray valor_payer(qint64 centavos)
{
    // The amount goes as a JSON number in reais with no trailing zero: 12345 cents gives 123.45,
    // 1250 gives 12.5, 5 gives 0.05, 100 gives 1, and -150 gives -1.5.
    QByteArray t = QByteArray::number(std::llabs(centavos) / 100);
    const qint64 resto = std::llabs(centavos) % 100;
    if (resto != 0) {
        QByteArray decimais = QByteArray::number(resto).rightJustified(2, '0');
        // Only one zero can trail here, since a remainder ending in 00 is 0 and skipped above.
        if (decimais.endsWith('0'))
            decimais.chop(1);
        t += '.' + decimais;
    }
    return centavos < 0 ? '-' + t : t;
}

QByteArray corpo_login_payer(const QString &email, const QString &senha)
{
    return '{' + membro("email", texto_json_payer(email)) + ',' + membro("password", texto_json_payer(senha)) + '}';
}

QByteArray corpo_pagamento_payer(const RequisicaoPayer &req)
{
    // Command and value are always present. Each optional member follows only when its text is
    // non-empty, so a code outside its table or an empty document number is left out.
    QByteArray c = "{ " + membro("command", texto_json_payer(QStringLiteral("payment"))) + ", " +
                   membro("value", valor_payer(req.centavos));
    const auto opcional = [&c](const char *nome, const QString &valor) {
        if (!valor.isEmpty())
            c += ',' + membro(nome, texto_json_payer(valor));
    };
    opcional("paymentMethod", payer_payment_method(req.Requisicao_paymentMethod));
    opcional("paymentType", payer_payment_type(req.Requisicao_paymentType));
    opcional("paymentMethodSubType", payer_payment_sub_type(req.Requisicao_paymentMethodSubType));
    opcional("documentNumber", req.Requisicao_documentNumber);
    return c + " }";
}

QByteArray corpo_cancelamento_payer(const QString &idPayer, const QString &authorizerId)
{
    return "{ " + membro("command", texto_json_payer(QStringLiteral("cancellment"))) + ", " +
           membro("idPayer", texto_json_payer(idPayer)) + ", " + membro("authorizerId", texto_json_payer(authorizerId)) +
           ", " + membro("operationType", texto_json_payer(QStringLiteral("CANCELLATION"))) + " }";
}

std::optional<RespostaPayer> le_resposta_payer(const QByteArray &corpo)
{
    // An empty or whitespace body, invalid JSON and a root that is not an object all give no
    // answer.
    if (corpo.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    RespostaPayer r;
    const std::pair<const char *, QString *> membros[] = {
        {"idPayer", &r.idPayer},
        {"operationType", &r.operationType},
        {"companyId", &r.companyId},
        {"storeId", &r.storeId},
        {"terminalId", &r.terminalId},
        {"transactionDateTime", &r.transactionDateTime},
        {"value", &r.value},
        {"paymentType", &r.paymentType},
        {"paymentMethod", &r.paymentMethod},
        {"paymentMethodSubType", &r.paymentMethodSubType},
        {"installments", &r.installments},
        {"statusTransaction", &r.statusTransaction},
        {"rejectionInfo", &r.rejectionInfo},
        {"acquirer", &r.acquirer},
        {"flag", &r.flag},
        {"thirdPartyId", &r.thirdPartyId},
        {"authorizerId", &r.authorizerId},
        {"documentNumber", &r.documentNumber},
        {"reducedShopPaymentReceipt", &r.reducedShopPaymentReceipt},
        {"reducedCustomerPaymentReceipt", &r.reducedCustomerPaymentReceipt},
    };
    // Every listed member is read, and a missing one becomes empty text; value is kept both as
    // text and as the parsed amount.
    for (const auto &[nome, campo] : membros)
        *campo = textoDe(o.value(QLatin1String(nome)));
    r.valor = valorDe(o.value(QLatin1String("value")));
    // The raw body is kept because AnterioresPayer matches answers by it.
    r.corpo = corpo;
    return r;
}

QStringList linhas_comprovante_payer(const QString &texto)
{
    // CRLF comes first in the alternation, so it makes one break instead of an empty line. The
    // literal pair of a backslash and n, in either case, also breaks a line.
    static const QRegularExpression quebra(QStringLiteral("\\r\\n|\\n|\\r|\\\\n"), QRegularExpression::CaseInsensitiveOption);
    if (texto.isEmpty())
        return {};
    return QString(texto).split(quebra);
}

QDateTime data_hora_payer(const QString &texto)
{
    const QString t = texto.trimmed();
    // Tries the day-first formats from the most precise to the least, then year-first with time;
    // the first valid parse wins.
    for (const char *formato : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-dd HH:mm:ss"}) {
        const QDateTime d = QDateTime::fromString(t, QString::fromLatin1(formato));
        if (d.isValid())
            return d;
    }
    QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!iso.isValid())
        iso = QDateTime::fromString(t, Qt::ISODate);
    // ISO text, with or without milliseconds, is converted to local time; anything else gives an
    // invalid QDateTime.
    return iso.isValid() ? iso.toLocalTime() : QDateTime();
}

EnderecoPayer endereco_payer(const Terminal &terminal)
{
    EnderecoPayer e;
    // The configured host replaces the default only when it is non-empty, and the port only when
    // it lies between 1 and 65535; otherwise the EnderecoPayer defaults stay.
    if (const QString host = terminal.path().texto(QStringLiteral("payer_endereco")).trimmed(); !host.isEmpty())
        e.host = host;
    if (const int porta = terminal.path().inteiro(QStringLiteral("payer_porta")); porta > 0 && porta < 65536)
        e.porta = quint16(porta);
    return e;
}

// --- the client's calls --------------------------------------------------------------

ClientePayer::ClientePayer(const EnderecoPayer &endereco, int esperaMs)
    : m_endereco(endereco)
    , m_esperaMs(esperaMs)
    , m_http(std::make_unique<ClienteHttp>(esperaMs))
{
}

ClientePayer::~ClientePayer() = default;

// Plain http to host:port, followed by the path.
QString ClientePayer::url(const char *caminho) const
{
    return QStringLiteral("http://%1:%2%3").arg(m_endereco.host).arg(m_endereco.porta).arg(QLatin1String(caminho));
}

RespostaHttp ClientePayer::login(const QByteArray &corpo)
{
    return m_http->post(QUrl(url("/Client/login")), corpo, "application/json");
}

RespostaHttp ClientePayer::request(const QByteArray &corpo)
{
    return m_http->post(QUrl(url("/Client/request")), corpo, "application/json");
}

RespostaHttp ClientePayer::response()
{
    // The poll is a GET that still sends a JSON content type.
    return m_http->get(QUrl(url("/Client/response")), {{"Content-Type", "application/json"}});
}

bool ClientePayer::responde() const
{
    // Only checks that a TCP connection opens within esperaMs; no HTTP is sent.
    QTcpSocket s;
    s.connectToHost(m_endereco.host, m_endereco.porta);
    return s.waitForConnected(m_esperaMs);
}

// --- answers already taken -----------------------------------------------------------

void AnterioresPayer::guarda(const RespostaPayer &r)
{
    // Keeps two keys: the exact body, and operationType|idPayer|statusTransaction when the answer
    // has an id. A new status for the same transaction therefore does not count as already taken.
    m_corpos.insert(r.corpo);
    if (!r.idPayer.isEmpty())
        m_ids.insert(r.operationType + u'|' + r.idPayer + u'|' + r.statusTransaction);
}

bool AnterioresPayer::contem(const RespostaPayer &r) const
{
    // A match on either key counts; an answer without idPayer can match only by an identical body.
    return m_corpos.contains(r.corpo) ||
           (!r.idPayer.isEmpty() && m_ids.contains(r.operationType + u'|' + r.idPayer + u'|' + r.statusTransaction));
}

// --- the payment window's work ---------------------------------------------------------

FluxoPagamentoPayer::FluxoPagamentoPayer(ServicoPayer &servico, VisorPayer &visor, RequisicaoPayer &requisicao)
    : m_servico(servico)
    , m_visor(visor)
    , m_req(requisicao)
{
    m_timer.setSingleShot(true);
    // The timer is single-shot and consulta re-arms it only while waiting, so one poll never
    // overlaps the previous one.
    m_timer.setInterval(m_servico.tempos().consultaMs);
    connect(&m_timer, &QTimer::timeout, this, &FluxoPagamentoPayer::consulta);
}

void FluxoPagamentoPayer::ativa()
{
    m_segundos = 0;
    m_visor.tempo(0);
    m_servico.preparaRequisicao(m_req);
    // Logs in only when the service reports that it is not logged in.
    if (!m_servico.TEF_Payer_Login())
        m_servico.LoginPayer();
    envia();
}

void FluxoPagamentoPayer::envia()
{
    m_visor.botoes(false);
    // Clearing the previous answer keeps a retry from reusing the rejected one.
    m_req.Retorno_TEF = {};
    const RespostaHttp r = m_servico.cliente().request(corpo_pagamento_payer(m_req));
    // Only a 2xx reply counts as sent; anything else leaves the request marked not executed and
    // closes the window after an alert.
    m_req.executado = r.chegou() && r.codigo >= 200 && r.codigo < 300;
    if (!m_req.executado) {
        m_req.Resposta = semConexao;
        m_servico.terminal().log().grava_log(QStringLiteral("PAYER CHECKOUT: PAGAMENTO NÃO ENVIADO (HTTP %1)").arg(r.codigo));
        m_servico.terminal().interacao().alerta(semConexao);
        fecha();
        return;
    }
    m_servico.terminal().log().grava_log(QStringLiteral("PAYER CHECKOUT: PAGAMENTO ENVIADO ") + m_req.Forma_Pagamento +
                                         QStringLiteral(" R$ ") + formata_valor(double(m_req.centavos) / 100.0).trimmed());
    m_timer.start();
}

// An answer is this payment's only when it is no answer taken before, no
// cancellation, for this amount and this document, and no approval
// already recorded: a client repeating its last transaction never pays twice.
bool FluxoPagamentoPayer::desta(const RespostaPayer &r) const
{
    if (m_servico.anteriores().contem(r) || r.operationType.compare(u"CANCELLATION", Qt::CaseInsensitive) == 0)
        return false;
    // The amount is compared only when the answer carries one: a request of 1250 cents takes an
    // answer valued 12.5 or "12,50", but not 12.4.
    if (r.valor && centavos(*r.valor) != m_req.centavos)
        return false;
    // Document numbers are compared only when both sides have one.
    if (!m_req.Requisicao_documentNumber.isEmpty() && !r.documentNumber.isEmpty() &&
        r.documentNumber != m_req.Requisicao_documentNumber)
        return false;
    // An approval the service has already recorded is not taken again.
    return !(r.aprovada() && m_servico.registrada(r));
}

void FluxoPagamentoPayer::consulta()
{
    // The counter counts polls, one per timer interval.
    m_visor.tempo(++m_segundos);
    if (!m_req.executado) {
        fecha();
        return;
    }
    m_consultando = true;
    const RespostaHttp http = m_servico.cliente().response();
    m_consultando = false;
    // fecha may have run while the blocking call waited; in that case the result is dropped and
    // the timer is not re-armed.
    if (m_fechado)
        return;
    // Remembered for cancelar, since only a poll with no reply at all lets the operator abandon
    // the payment.
    m_semResposta = !http.chegou();
    if (http.chegou()) {
        if (const auto r = le_resposta_payer(http.corpo)) {
            // An answer that is not this payment's never replaces the kept one; a final answer
            // from another transaction is only logged.
            if (desta(*r))
                m_req.Retorno_TEF = *r;
            else if (r->final())
                m_servico.terminal().log().grava_log(QStringLiteral("PAYER CHECKOUT: RESPOSTA DE OUTRA TRANSAÇÃO IGNORADA ") +
                                                     r->idPayer + u' ' + r->statusTransaction);
        }
    }
    const RespostaPayer &r = m_req.Retorno_TEF;
    // Until the kept answer is final, the buttons stay hidden and the next poll is armed.
    if (!r.final()) {
        m_visor.mensagem(aguardando);
        m_visor.botoes(false);
        m_timer.start();
        return;
    }
    // The final answer is remembered, so desta refuses any later poll that repeats it.
    m_servico.anteriores().guarda(r);
    m_servico.terminal().log().grava_log(QStringLiteral("PAYER CHECKOUT: ") + r.statusTransaction +
                                         QStringLiteral(" idPayer: ") + r.idPayer);
    if (r.aprovada()) {
        // A recording failure is alerted with its error text; the window closes either way.
        if (QString erro; !m_servico.gravaTransacao(m_req, &erro))
            m_servico.terminal().interacao().alerta(QStringLiteral("A transação PAYER foi aprovada, mas não foi registrada !"),
                                                    0, erro);
        fecha();
        return;
    }
    if (const QString texto = r.rejeicao(); !texto.isEmpty()) {
        m_servico.terminal().interacao().bipe();
        m_servico.terminal().interacao().alerta(texto);
    }
    // For a rejection, polling stops here and the buttons let the operator retry or cancel.
    m_visor.botoes(true);
}

void FluxoPagamentoPayer::cancelar()
{
    // The client holds the payment: it cannot be undone before its final
    // answer, so the window waits for it, unless the client has stopped
    // answering and the operator gives it up knowingly.
    if (pendente() && !abandona(m_servico, m_semResposta, QStringLiteral("pagamento"))) {
        // While the payment is pending, the window stays open with this message.
        m_visor.mensagem(QStringLiteral("Pagamento pendente no PAYER CHECKOUT: aguarde a resposta final."));
        return;
    }
    fecha();
}

void FluxoPagamentoPayer::tentarNovamente()
{
    // Ignored while the payment is pending or after the window has closed.
    if (pendente() || m_fechado)
        return;
    m_segundos = 0;
    m_visor.tempo(0);
    envia();
}

void FluxoPagamentoPayer::fecha()
{
    // The guard stops the timer and closes the visor only once, whichever path calls first.
    if (m_fechado)
        return;
    m_fechado = true;
    m_timer.stop();
    m_visor.fecha();
}

// --- the cancellation window's work ----------------------------------------------------

FluxoCancelamentoPayer::FluxoCancelamentoPayer(ServicoPayer &servico, VisorPayer &visor, QString idPayer,
                                               QString authorizerId)
    : m_servico(servico)
    , m_visor(visor)
    , m_id(std::move(idPayer))
    , m_autorizacao(std::move(authorizerId))
{
    m_timer.setSingleShot(true);
    // Uses its own interval from the service's timings.
    m_timer.setInterval(m_servico.tempos().cancelamentoMs);
    connect(&m_timer, &QTimer::timeout, this, &FluxoCancelamentoPayer::consulta);
}

void FluxoCancelamentoPayer::cancelar()
{
    // Sends at most one cancellation per flow.
    if (m_executado || m_fechado)
        return;
    if (!m_servico.TEF_Payer_Login())
        m_servico.LoginPayer();
    const RespostaHttp r = m_servico.cliente().request(corpo_cancelamento_payer(m_id, m_autorizacao));
    m_executado = r.chegou() && r.codigo >= 200 && r.codigo < 300;
    // A failed send alerts the operator, sets m_avisou to record that the operator was told, and
    // closes.
    if (!m_executado) {
        m_servico.terminal().interacao().alerta(semConexao);
        m_avisou = true;
        fecha();
        return;
    }
    m_servico.terminal().log().grava_log(QStringLiteral("PAYER CHECKOUT: CANCELAMENTO ENVIADO idPayer: ") + m_id);
    m_timer.start();
}

void FluxoCancelamentoPayer::voltar()
{
    // A cancellation asked for is waited for: its outcome decides what the caller may do.
    if (processando() && !abandona(m_servico, m_semResposta, QStringLiteral("cancelamento"))) {
        m_visor.mensagem(QStringLiteral("Cancelamento em andamento no PAYER CHECKOUT: aguarde a resposta final."));
        return;
    }
    fecha();
}

// The answer to this cancellation: of this transaction, not one taken
// before, and not the payment's own approval repeated.
bool FluxoCancelamentoPayer::desta(const RespostaPayer &r) const
{
    // An answer without idPayer is accepted; one with a different id is not.
    if (m_servico.anteriores().contem(r) || (!r.idPayer.isEmpty() && r.idPayer != m_id))
        return false;
    // An approval counts only when it is a cancellation's, so a repeat of the payment's own
    // approval is ignored.
    return !r.aprovada() || r.operationType.compare(u"CANCELLATION", Qt::CaseInsensitive) == 0;
}

void FluxoCancelamentoPayer::consulta()
{
    ++m_contador;
    m_visor.tempo(m_contador);
    // The message shows the poll count.
    m_visor.mensagem(QStringLiteral("Processando - Aguarde... -> ") + QString::number(m_contador));
    if (!m_executado) {
        fecha();
        return;
    }
    m_consultando = true;
    // Polls through the separate cancellation client.
    const RespostaHttp http = m_servico.clienteCancelamento().response();
    m_consultando = false;
    if (m_fechado)
        return;
    m_semResposta = !http.chegou();
    // A missing reply, or a body that cannot be parsed, leaves m_resposta as it was.
    if (const auto r = http.chegou() ? le_resposta_payer(http.corpo) : std::optional<RespostaPayer>(); r && desta(*r))
        m_resposta = *r;
    // Keeps polling until it holds a final answer of this cancellation.
    if (!m_resposta.final()) {
        m_timer.start();
        return;
    }
    m_servico.anteriores().guarda(m_resposta);
    m_servico.terminal().log().grava_log(QStringLiteral("PAYER CHECKOUT: CANCELAMENTO ") + m_resposta.statusTransaction +
                                         QStringLiteral(" idPayer: ") + m_id);
    // When the transaction is not cancelled, any rejection text is beeped and alerted, and
    // m_avisou records that the operator was told. The window closes in every final case.
    if (!cancelado()) {
        if (const QString texto = m_resposta.rejeicao(); !texto.isEmpty()) {
            m_servico.terminal().interacao().bipe();
            m_servico.terminal().interacao().alerta(texto);
            m_avisou = true;
        }
    }
    fecha();
}

void FluxoCancelamentoPayer::fecha()
{
    if (m_fechado)
        return;
    m_fechado = true;
    m_timer.stop();
    m_visor.fecha();
}

} // namespace orvex

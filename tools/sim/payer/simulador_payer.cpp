/*
 * Simulates the Payer Checkout protocol on one HTTP port, with a control port beside it, both
 * served by ServidorHttp. A POST to /Client/request checks the command, takes its outcome from the
 * front of the script's lists and stores it as the current transaction. GET /Client/response then
 * polls that transaction: it first repeats the previous transaction's answer, then a PENDING copy,
 * each for its scripted count, before giving the final answer. Approved payments are kept by id so
 * a later cancellation can find them. Every request to the Payer port is logged; the control port
 * returns that log, clears it or replaces the script.
 */
#include "simulador_payer.h"

#include "net/servidor_http.h"

#include <QDateTime>
#include <QJsonDocument>

namespace orvex::sim {

namespace {

const QByteArray tipoJson = QByteArrayLiteral("application/json");

RespostaHttp json(int codigo, const QJsonObject &o)
{
    return RespostaHttp{codigo, tipoJson, QJsonDocument(o).toJson(QJsonDocument::Compact)};
}

RespostaHttp texto(int codigo, const QByteArray &corpo)
{
    return RespostaHttp{codigo, "text/plain; charset=utf-8", corpo};
}

// Formats with two decimals and a decimal comma, so 12.5 gives 12,50.
QString reais(double valor)
{
    return QString::number(valor, 'f', 2).replace(u'.', u',');
}

} // namespace

// Reads steps separated by semicolons, each key=value with spaces trimmed, into a fresh
// RoteiroPayer, so any key not named keeps the struct's default. For example,
// login=recusa;pendente=2 sets those two fields and nothing else. An unknown key or an unaccepted
// value stops with nullopt and names the step in erro.
std::optional<RoteiroPayer> le_roteiro_payer(const QString &texto, QString *erro)
{
    RoteiroPayer r;
    for (const QString &parte : texto.split(u';', Qt::SkipEmptyParts)) {
        const QString chave = parte.section(u'=', 0, 0).trimmed();
        // Taking field 1 to the end keeps everything after the first '=', so a motivo may itself
        // contain '='.
        const QString v = parte.section(u'=', 1).trimmed();
        bool numero = false;
        const int n = v.toInt(&numero);
        if (chave == u"login" && (v == u"aceita" || v == u"diverge" || v == u"recusa"))
            r.login = v == u"aceita" ? RoteiroPayer::Login::Aceita
                      : v == u"diverge" ? RoteiroPayer::Login::Diverge
                                        : RoteiroPayer::Login::Recusa;
        else if (chave == u"pendente" && numero && n >= 0)
            r.pendente = n;
        else if (chave == u"obsoleta" && numero && n >= 0)
            r.obsoleta = n;
        else if (chave == u"pagamentos")
            r.pagamentos = v.split(u',', Qt::SkipEmptyParts);
        else if (chave == u"cancelamentos")
            r.cancelamentos = v.split(u',', Qt::SkipEmptyParts);
        else if (chave == u"motivo")
            r.motivo = v;
        else if (chave == u"rede")
            r.rede = v;
        else if (chave == u"bandeira")
            r.bandeira = v;
        else if (chave == u"valor" && (v == u"texto" || v == u"numero"))
            r.valorTexto = v == u"texto";
        else {
            if (erro)
                *erro = QStringLiteral("passo inválido: %1").arg(parte);
            return std::nullopt;
        }
    }
    return r;
}

// m_sequencia starts at the current seconds times 1000, and each payment adds one to it.
SimuladorPayer::SimuladorPayer(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    // Ids of this run never repeat those of an earlier one.
    , m_sequencia(QDateTime::currentSecsSinceEpoch() * 1000)
{
}

SimuladorPayer::~SimuladorPayer() = default;

quint16 SimuladorPayer::porta() const
{
    return m_servidor ? m_servidor->porta() : 0;
}

quint16 SimuladorPayer::portaControle() const
{
    return m_controle ? m_controle->porta() : 0;
}

// The control server is created only after the Payer port listens, so if that fails portaControle
// stays 0; both ports read 0 before this call.
bool SimuladorPayer::inicia(quint16 porta, quint16 portaControle, QString *erro)
{
    m_servidor = std::make_unique<ServidorHttp>(LimitesHttp{}, [this](const RequisicaoHttp &req, ServidorHttp::Responde responde) {
        responde(atende(req));
    });
    if (!m_servidor->escuta(m_config.endereco, porta, erro))
        return false;
    m_controle = std::make_unique<ServidorHttp>(LimitesHttp{}, [this](const RequisicaoHttp &req, ServidorHttp::Responde responde) {
        responde(atendeControle(req));
    });
    return m_controle->escuta(m_config.endereco, portaControle, erro);
}

QByteArray SimuladorPayer::bytes(const QJsonObject &resposta) const
{
    return QJsonDocument(resposta).toJson(QJsonDocument::Compact);
}

// Every request to the Payer port is logged first, whatever its path or validity, and only then
// routed.
RespostaHttp SimuladorPayer::atende(const RequisicaoHttp &req)
{
    // Kept exactly as it came, for the tests to compare byte for byte.
    m_requisicoes.append(QJsonObject{{QStringLiteral("metodo"), QString::fromLatin1(req.metodo)},
                                     {QStringLiteral("caminho"), QString::fromUtf8(req.caminho)},
                                     {QStringLiteral("tipo"), QString::fromLatin1(req.cabecalho("content-type"))},
                                     {QStringLiteral("corpo"), QString::fromUtf8(req.corpo)}});
    const QString caminho = QString::fromUtf8(req.caminho);
    // With no transaction yet, a poll gets 200 with an empty body. Otherwise, obsoletas polls
    // repeat the previous transaction's exact bytes, then pendentes polls get the PENDING copy,
    // then every later poll gets the final answer. With pendente=2 and obsoleta=1 on a second
    // transaction: poll 1 is the old answer, polls 2 and 3 are PENDING, and poll 4 onward is
    // final.
    if (caminho == u"/Client/response" && req.metodo == "GET") {
        if (!m_atual)
            return RespostaHttp{200, tipoJson, {}};
        Transacao &t = *m_atual;
        ++t.consultas;
        // On the first transaction there is no previous answer, so obsoleta has no effect.
        if (t.obsoletas > 0 && !t.anterior.isEmpty()) {
            --t.obsoletas;
            return RespostaHttp{200, tipoJson, t.anterior};
        }
        if (t.pendentes > 0) {
            --t.pendentes;
            return json(200, t.emAndamento);
        }
        return json(200, t.resposta);
    }
    // Other methods, including a non-GET to /Client/response, get 405. The body is parsed before
    // the path is checked, so a POST with bad JSON to any path gets 400 rather than 404.
    if (req.metodo != "POST")
        return json(405, {{QStringLiteral("error"), QStringLiteral("method not allowed")}});
    QJsonParseError erro;
    const QJsonDocument doc = QJsonDocument::fromJson(req.corpo, &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        return json(400, {{QStringLiteral("error"), QStringLiteral("invalid JSON: ") + erro.errorString()}});
    if (caminho == u"/Client/login")
        return login(doc.object());
    if (caminho == u"/Client/request")
        return pedido(doc.object());
    return json(404, {{QStringLiteral("error"), QStringLiteral("not found")}});
}

RespostaHttp SimuladorPayer::login(const QJsonObject &corpo)
{
    const QString email = corpo.value(u"email").toString();
    // The script's login outcome overrides the credentials: Recusa always refuses and Diverge
    // answers with another account's email. Only Aceita checks that email and password are
    // present.
    switch (m_config.roteiro.login) {
    case RoteiroPayer::Login::Recusa:
        return json(401, {{QStringLiteral("error"), QStringLiteral("invalid credentials")}});
    case RoteiroPayer::Login::Diverge:
        return json(200, {{QStringLiteral("email"), QStringLiteral("outra.conta@payer.example")}});
    case RoteiroPayer::Login::Aceita:
        break;
    }
    if (email.isEmpty() || corpo.value(u"password").toString().isEmpty())
        return json(401, {{QStringLiteral("error"), QStringLiteral("invalid credentials")}});
    return json(200, {{QStringLiteral("email"), email}, {QStringLiteral("name"), QStringLiteral("Loja")}});
}

RespostaHttp SimuladorPayer::pedido(const QJsonObject &corpo)
{
    const QString comando = corpo.value(u"command").toString();
    RoteiroPayer &r = m_config.roteiro;
    QJsonObject resposta;
    // value must be a JSON number above zero; a string such as "10" is refused.
    if (comando == u"payment") {
        if (!corpo.value(u"value").isDouble() || corpo.value(u"value").toDouble() <= 0)
            return json(400, {{QStringLiteral("error"), QStringLiteral("value must be a positive number")}});
        // Outcomes are taken from the front of the scripted lists and removed; once a list is
        // empty, payments are APPROVED and cancellations CANCELLED. Requests refused with 400
        // consume nothing.
        resposta = pagamento(corpo, r.pagamentos.isEmpty() ? QStringLiteral("APPROVED") : r.pagamentos.takeFirst());
    } else if (comando == u"cancellment") {
        if (corpo.value(u"operationType").toString() != u"CANCELLATION" || corpo.value(u"idPayer").toString().isEmpty())
            return json(400, {{QStringLiteral("error"), QStringLiteral("invalid cancellation")}});
        resposta = cancelamento(corpo, r.cancelamentos.isEmpty() ? QStringLiteral("CANCELLED") : r.cancelamentos.takeFirst());
    } else {
        return json(400, {{QStringLiteral("error"), QStringLiteral("unknown command")}});
    }
    // The new transaction replaces the current one and keeps the previous final answer as compact
    // bytes for the repeated polls. The pending and repeat counts are copied now, so a later
    // script change does not alter this transaction.
    Transacao t;
    if (m_atual)
        t.anterior = bytes(m_atual->resposta);
    t.resposta = resposta;
    // The in-progress answer is the final one with PENDING status and blank receipts.
    t.emAndamento = resposta;
    t.emAndamento.insert(QStringLiteral("statusTransaction"), QStringLiteral("PENDING"));
    for (const char *via : {"reducedShopPaymentReceipt", "reducedCustomerPaymentReceipt"})
        t.emAndamento.insert(QLatin1String(via), QString());
    t.pendentes = r.pendente;
    t.obsoletas = r.obsoleta;
    m_atual = t;
    return json(200, {{QStringLiteral("status"), QStringLiteral("RECEIVED")}});
}

QJsonObject SimuladorPayer::pagamento(const QJsonObject &corpo, const QString &status)
{
    const RoteiroPayer &r = m_config.roteiro;
    const double valor = corpo.value(u"value").toDouble();
    // Each payment advances the shared sequence; the authorization is A plus the sequence's last
    // five digits, so sequence 123456789 gives id 123456789 and A56789.
    const QString id = QString::number(++m_sequencia);
    const QString autorizacao = QStringLiteral("A%1").arg(m_sequencia % 100000, 5, 10, QChar(u'0'));
    const bool aprovada = status == u"APPROVED";
    const QString cabecalho = QStringLiteral("PAYER CHECKOUT\nREDE: %1  BANDEIRA: %2\nVALOR: R$ %3\nID: %4  AUT: %5")
                                  .arg(r.rede, r.bandeira, reais(valor), id, autorizacao);
    QJsonObject o{
        {QStringLiteral("idPayer"), id},
        {QStringLiteral("operationType"), QStringLiteral("PAYMENT")},
        {QStringLiteral("companyId"), QStringLiteral("1")},
        {QStringLiteral("storeId"), QStringLiteral("1")},
        {QStringLiteral("terminalId"), QStringLiteral("CAIXA")},
        {QStringLiteral("transactionDateTime"), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))},
        {QStringLiteral("paymentType"), corpo.value(u"paymentType").toString(QStringLiteral("CREDIT"))},
        {QStringLiteral("paymentMethod"), corpo.value(u"paymentMethod").toString(QStringLiteral("CARD"))},
        {QStringLiteral("paymentMethodSubType"), corpo.value(u"paymentMethodSubType").toString(QStringLiteral("FULL_PAYMENT"))},
        {QStringLiteral("installments"), QStringLiteral("1")},
        {QStringLiteral("statusTransaction"), status},
        {QStringLiteral("rejectionInfo"), aprovada ? QJsonValue() : QJsonValue(r.motivo)},
        {QStringLiteral("acquirer"), r.rede},
        {QStringLiteral("flag"), r.bandeira},
        {QStringLiteral("thirdPartyId"), QString()},
        {QStringLiteral("authorizerId"), aprovada ? autorizacao : QString()},
        {QStringLiteral("documentNumber"), corpo.value(u"documentNumber").toString()},
        {QStringLiteral("reducedShopPaymentReceipt"), aprovada ? cabecalho + QStringLiteral("\nVIA ESTABELECIMENTO") : QString()},
        {QStringLiteral("reducedCustomerPaymentReceipt"), aprovada ? cabecalho + QStringLiteral("\nVIA CLIENTE") : QString()},
    };
    // valor=texto sends the amount as text such as 12,50; otherwise it is sent as a JSON number.
    if (r.valorTexto)
        o.insert(QStringLiteral("value"), reais(valor));
    else
        o.insert(QStringLiteral("value"), valor);
    // Only approved payments are stored, so only they can be cancelled later.
    if (aprovada)
        m_aprovadas.insert(id, o);
    return o;
}

QJsonObject SimuladorPayer::cancelamento(const QJsonObject &corpo, const QString &status)
{
    const QString id = corpo.value(u"idPayer").toString();
    const auto paga = m_aprovadas.find(id);
    // The payment is found only when both idPayer and authorizerId match the stored approval.
    const bool existe = paga != m_aprovadas.end() && paga->value(u"authorizerId") == corpo.value(u"authorizerId");
    const bool cancelada = existe && status == u"CANCELLED";
    // A found payment is copied with its value and all other fields. An unknown one has only the
    // id, so its receipt text would show the value 0,00.
    QJsonObject o = existe ? *paga : QJsonObject{{QStringLiteral("idPayer"), id}};
    o.insert(QStringLiteral("operationType"), QStringLiteral("CANCELLATION"));
    o.insert(QStringLiteral("transactionDateTime"), QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    o.insert(QStringLiteral("statusTransaction"), existe ? status : QStringLiteral("REJECTED"));
    o.insert(QStringLiteral("rejectionInfo"), cancelada ? QJsonValue()
                                              : existe  ? QJsonValue(m_config.roteiro.motivo)
                                                        : QJsonValue(QStringLiteral("TRANSACAO NAO ENCONTRADA")));
    const QString texto = QStringLiteral("PAYER CHECKOUT\nCANCELAMENTO\nID: %1 VALOR: R$ %2").arg(id, reais(o.value(u"value").toDouble()));
    o.insert(QStringLiteral("reducedShopPaymentReceipt"), cancelada ? texto + QStringLiteral("\nVIA ESTABELECIMENTO") : QString());
    o.insert(QStringLiteral("reducedCustomerPaymentReceipt"), cancelada ? texto + QStringLiteral("\nVIA CLIENTE") : QString());
    // Only a completed cancellation removes the approval, so cancelling the same payment twice
    // gives REJECTED the second time; a scripted refusal leaves it cancellable.
    if (cancelada)
        m_aprovadas.erase(paga);
    return o;
}

// Control requests are not logged. GET /requisicoes returns the log as a JSON array of metodo,
// caminho, tipo and corpo. POST /roteiro replaces the whole script with the body, so keys it does
// not name go back to their defaults, and a bad script keeps the old one. POST /limpa empties the
// log.
RespostaHttp SimuladorPayer::atendeControle(const RequisicaoHttp &req)
{
    const QString caminho = QString::fromUtf8(req.caminho);
    if (caminho == u"/requisicoes" && req.metodo == "GET")
        return RespostaHttp{200, "application/json; charset=utf-8", QJsonDocument(m_requisicoes).toJson(QJsonDocument::Compact)};
    if (req.metodo != "POST")
        return texto(405, "use POST\n");
    if (caminho == u"/roteiro") {
        QString erro;
        const auto roteiro = le_roteiro_payer(QString::fromUtf8(req.corpo), &erro);
        if (!roteiro)
            return texto(400, erro.toUtf8() + '\n');
        m_config.roteiro = *roteiro;
        return texto(200, "ok\n");
    }
    if (caminho == u"/limpa") {
        m_requisicoes = {};
        return texto(200, "ok\n");
    }
    return texto(404, "caminhos: /roteiro /requisicoes /limpa\n");
}

} // namespace orvex::sim

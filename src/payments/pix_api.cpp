/*
 * A client for the standard PIX charge API. prepara builds the TLS setup once: a client
 * certificate from PKCS#12 or PEM, an optional CA bundle, and a proxy. obtemToken fetches an
 * OAuth2 client-credentials token and caches it. chama ties these together: it adds the extra
 * query keys, sends the request, retries once on a 401, and turns any other unexpected status into
 * a ProblemaPix. Each public call builds its JSON body, goes through chama, and parses the answer
 * with leCobranca, lePix or leDevolucao. An output is written only when the whole call succeeds.
 */
#include "pix_api.h"

#include "data/funcoes.h"
#include "net/cliente_http.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace orvex {

namespace {

const QByteArray tipoJson = QByteArrayLiteral("application/json");

// A token is asked for again this long before the provider said it runs out.
constexpr qint64 margemTokenMs = 30000;

double numero(const QJsonValue &v)
{
    // Amounts may come as strings ("10.50") or as JSON numbers, and both become a double. A string
    // that does not parse gives 0.
    return v.isString() ? v.toString().toDouble() : v.toDouble();
}

DevolucaoPix leDevolucao(const QJsonObject &o)
{
    DevolucaoPix d;
    // Missing fields become empty strings, 0 or Nenhum, so a partial answer still yields a
    // DevolucaoPix.
    d.id = o.value(u"id").toString();
    d.rtrId = o.value(u"rtrId").toString();
    d.valor = numero(o.value(u"valor"));
    d.status = status_devolucao(o.value(u"status").toString());
    d.motivo = o.value(u"motivo").toString();
    return d;
}

PixRecebido lePix(const QJsonObject &o)
{
    PixRecebido p;
    p.endToEndId = o.value(u"endToEndId").toString();
    p.txid = o.value(u"txid").toString();
    p.valor = numero(o.value(u"valor"));
    // A missing devolucoes array reads as empty, which adds no refunds.
    for (const QJsonValue &d : o.value(u"devolucoes").toArray())
        p.devolucoes << leDevolucao(d.toObject());
    return p;
}

CobrancaPix leCobranca(const QJsonObject &o)
{
    CobrancaPix c;
    c.txid = o.value(u"txid").toString();
    c.revisao = o.value(u"revisao").toInt();
    c.location = o.value(u"location").toString();
    // The location is read from the top level first, then from the loc object.
    if (c.location.isEmpty())
        c.location = o.value(u"loc").toObject().value(u"location").toString();
    c.pixCopiaECola = o.value(u"pixCopiaECola").toString().trimmed();
    c.status = status_cobranca(o.value(u"status").toString());
    // The amount is read from valor.original, so "25.00" becomes 25.
    c.valor = numero(o.value(u"valor").toObject().value(u"original"));
    for (const QJsonValue &p : o.value(u"pix").toArray())
        c.pix << lePix(p.toObject());
    return c;
}

std::optional<QJsonObject> objeto(const QByteArray &corpo, ProblemaPix *problema)
{
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    // Both a body that does not parse and one whose top level is not an object fill the problem
    // with code 200 and the unreadable-answer title. A null problem just gets nullopt.
    if (doc.isObject())
        return doc.object();
    if (problema) {
        *problema = {};
        problema->http = 200;
        problema->titulo = QStringLiteral("Resposta do provedor PIX ilegível");
    }
    return std::nullopt;
}

// A PEM given as a file name or, as some providers' settings keep it, as the text itself.
QByteArray pem(const QString &arquivoOuTexto)
{
    const QString t = arquivoOuTexto.trimmed();
    // Text starting with "-----BEGIN" is used as is; anything else is read as a file name. An
    // unreadable file gives empty bytes, which prepara then rejects as an unreadable certificate.
    if (t.startsWith(QStringLiteral("-----BEGIN")))
        return t.toUtf8();
    QFile f(t);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// falha always returns false, so callers can write "return falha(...)" directly.
bool falha(ProblemaPix *problema, const QString &titulo, const QString &detalhe = {})
{
    if (problema) {
        *problema = {};
        problema->titulo = titulo;
        problema->detalhe = detalhe;
    }
    return false;
}

} // namespace

StatusCobranca status_cobranca(const QString &texto)
{
    if (texto == u"ATIVA")
        return StatusCobranca::Ativa;
    if (texto == u"CONCLUIDA")
        return StatusCobranca::Concluida;
    if (texto == u"REMOVIDA_PELO_USUARIO_RECEBEDOR")
        return StatusCobranca::RemovidaRecebedor;
    if (texto == u"REMOVIDA_PELO_PSP")
        return StatusCobranca::RemovidaPsp;
    // Any other text, including an empty one, maps to Nenhum.
    return StatusCobranca::Nenhum;
}

QString texto_status_cobranca(StatusCobranca status)
{
    switch (status) {
    case StatusCobranca::Ativa:
        return QStringLiteral("ATIVA");
    case StatusCobranca::Concluida:
        return QStringLiteral("CONCLUIDA");
    case StatusCobranca::RemovidaRecebedor:
        return QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR");
    case StatusCobranca::RemovidaPsp:
        return QStringLiteral("REMOVIDA_PELO_PSP");
    case StatusCobranca::Nenhum:
        break;
    }
    // Nenhum has no API text and gives an empty string.
    return {};
}

StatusDevolucao status_devolucao(const QString &texto)
{
    if (texto == u"EM_PROCESSAMENTO")
        return StatusDevolucao::EmProcessamento;
    if (texto == u"DEVOLVIDO")
        return StatusDevolucao::Devolvido;
    if (texto == u"NAO_REALIZADO")
        return StatusDevolucao::NaoRealizado;
    return StatusDevolucao::Nenhum;
}

QString ProblemaPix::descricao() const
{
    // The provider's own problem JSON is preferred. Otherwise a {"title","status","detail"} object
    // is built, leaving out a zero status and an empty detail. For example, no answer gives
    // {"title":"Sem resposta do provedor PIX","detail":host}.
    if (!json.isEmpty())
        return QString::fromUtf8(json);
    QJsonObject o{{QStringLiteral("title"), titulo}};
    if (http)
        o.insert(QStringLiteral("status"), http);
    if (!detalhe.isEmpty())
        o.insert(QStringLiteral("detail"), detalhe);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<DevedorPix> devedor_pix(const QString &nome, const QString &documento)
{
    const QString digitos = so_digitos(documento);
    // Only the digits count, so "123.456.789-09" has 11 digits and becomes a CPF. A blank name
    // also gives no debtor.
    if (nome.trimmed().isEmpty() || (digitos.size() != 11 && digitos.size() != 14))
        return std::nullopt;
    DevedorPix d;
    // The name is trimmed and cut to 200 characters, and exactly one of cpf and cnpj is filled.
    d.nome = nome.trimmed().left(200);
    (digitos.size() == 11 ? d.cpf : d.cnpj) = digitos;
    return d;
}

QString valor_pix(double valor)
{
    // The amount is rounded by arredonda_abnt to two places, then written with exactly two
    // decimals, so 10.5 becomes "10.50".
    return QString::number(arredonda_abnt(valor, 2), 'f', 2);
}

QString novo_txid()
{
    // Id128 writes the UUID as 32 hex digits, with no braces or hyphens.
    return QUuid::createUuid().toString(QUuid::Id128);
}

ClientePix::ClientePix(ConfigPix config)
    : m_config(std::move(config))
    , m_http(std::make_unique<ClienteHttp>(m_config.tempoLimiteMs))
{
}

ClientePix::~ClientePix() = default;

bool ClientePix::prepara(ProblemaPix *problema)
{
    // The setup runs only once it has succeeded. A failure leaves m_preparado false, so the next
    // call tries again.
    if (m_preparado)
        return true;
    if (m_config.urlBase.trimmed().isEmpty() || m_config.urlToken.trimmed().isEmpty())
        return falha(problema, QStringLiteral("Endereço da API PIX do provedor não configurado."));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // A PKCS#12 file takes precedence over PEM when both are set. With neither, no client
    // certificate is presented.
    if (!m_config.arqPfx.trimmed().isEmpty()) {
        QFile pfx(m_config.arqPfx.trimmed());
        QSslKey chave;
        QSslCertificate certificado;
        QList<QSslCertificate> cadeia;
        if (!pfx.open(QIODevice::ReadOnly) ||
            !QSslCertificate::importPkcs12(&pfx, &chave, &certificado, &cadeia, m_config.senhaPfx.toUtf8()))
            return falha(problema, QStringLiteral("Certificado do PIX ilegível: %1").arg(m_config.arqPfx));
        ssl.setPrivateKey(chave);
        // The leaf certificate goes first, followed by its chain.
        ssl.setLocalCertificateChain(QList<QSslCertificate>{certificado} + cadeia);
    } else if (!m_config.arqCert.trimmed().isEmpty()) {
        const QByteArray certificado = pem(m_config.arqCert);
        // With no key file, the key is read from the certificate's own PEM, so one file or text
        // can hold both.
        const QByteArray chavePem = m_config.arqChave.trimmed().isEmpty() ? certificado : pem(m_config.arqChave);
        const auto cadeia = QSslCertificate::fromData(certificado, QSsl::Pem);
        // The key is tried as RSA first, then as EC.
        QSslKey chave(chavePem, QSsl::Rsa, QSsl::Pem);
        if (chave.isNull())
            chave = QSslKey(chavePem, QSsl::Ec, QSsl::Pem);
        if (cadeia.isEmpty() || chave.isNull())
            return falha(problema, QStringLiteral("Certificado do PIX ilegível: %1")
                                       .arg(certificado.startsWith("-----") ? QStringLiteral("PEM") : m_config.arqCert));
        ssl.setPrivateKey(chave);
        ssl.setLocalCertificateChain(cadeia);
    }
    // An empty caPsp keeps Qt's default CA set. A path that yields no certificates is an error,
    // not a fallback.
    if (!m_config.caPsp.trimmed().isEmpty()) {
        const auto autoridades = QSslCertificate::fromPath(m_config.caPsp.trimmed(), QSsl::Pem);
        if (autoridades.isEmpty())
            return falha(problema, QStringLiteral("Certificados do provedor PIX não encontrados em %1").arg(m_config.caPsp));
        ssl.setCaCertificates(autoridades);
    }
    m_http->defineSsl(ssl);
    m_http->defineProxy(m_config.proxy);
    m_preparado = true;
    return true;
}

void ClientePix::registra(const QByteArray &metodo, const QString &caminho, int http) const
{
    // With no log file configured, or one that cannot be opened, nothing is logged and the call
    // goes on.
    if (m_config.arquivoLog.isEmpty())
        return;
    QFile f(m_config.arquivoLog);
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;
    // Only where and what came back: credentials and tokens never reach the log.
    f.write(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")).toUtf8() + metodo + ' ' +
            caminho.toUtf8() + ' ' + QByteArray::number(http) + '\n');
}

bool ClientePix::obtemToken(ProblemaPix *problema)
{
    // The cached token is reused while it is younger than its validity minus 30 seconds. For
    // example, with expires_in 3600 a new token is requested after 3570 seconds.
    if (!m_token.isEmpty() && m_desde.isValid() && m_desde.elapsed() < m_validadeMs - margemTokenMs)
        return true;
    m_token.clear();
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("client_credentials"));
    form.addQueryItem(QStringLiteral("scope"), m_config.escopos);
    CabecalhosHttp cabecalhos{{"Accept", tipoJson}};
    // Without a secret, client_id travels in the form body. With a secret, the id and secret go as
    // HTTP Basic credentials, base64 of "id:secret".
    if (m_config.clientSecret.isEmpty())
        form.addQueryItem(QStringLiteral("client_id"), m_config.clientId);
    else
        cabecalhos.append({"Authorization",
                           "Basic " + (m_config.clientId.toUtf8() + ':' + m_config.clientSecret.toUtf8()).toBase64()});
    // Every token request is counted, including ones that fail.
    ++m_tokensPedidos;
    const RespostaHttp r = m_http->post(QUrl(m_config.urlToken.trimmed()),
                                        form.toString(QUrl::FullyEncoded).toUtf8(),
                                        "application/x-www-form-urlencoded", cabecalhos);
    registra("POST", QUrl(m_config.urlToken.trimmed()).path(), r.codigo);
    // A code of 0 means no answer came, so the host is reported and the body is not read.
    if (r.codigo == 0)
        return falha(problema, QStringLiteral("Sem resposta do provedor PIX"), QUrl(m_config.urlToken).host());
    const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
    const QString token = o.value(u"access_token").toString();
    if (r.codigo != 200 || token.isEmpty()) {
        if (problema) {
            *problema = {};
            problema->http = r.codigo;
            problema->titulo = QStringLiteral("Autenticação recusada pelo provedor PIX");
            // The answer of a token request is not shown: it might echo what was sent.
            problema->detalhe = o.value(u"error_description").toString(o.value(u"error").toString());
        }
        return false;
    }
    m_token = token.toUtf8();
    // When expires_in is missing, the token is taken to last 3600 seconds.
    m_validadeMs = qint64(o.value(u"expires_in").toDouble(3600)) * 1000;
    m_desde.start();
    return true;
}

std::optional<QByteArray> ClientePix::chama(const QByteArray &metodo, const QString &caminho,
                                            const QByteArray &corpo, int esperado, ProblemaPix *problema)
{
    if (!prepara(problema))
        return std::nullopt;
    // The path is appended to the trimmed base URL. The extra keys are added to the query of every
    // call.
    QUrl url(m_config.urlBase.trimmed() + caminho);
    if (!m_config.consultaExtra.isEmpty()) {
        QUrlQuery q(url);
        for (const auto &[chave, valor] : m_config.consultaExtra)
            q.addQueryItem(chave, valor);
        url.setQuery(q);
    }
    // There are at most two attempts. A 401 on the first clears the token so obtemToken fetches a
    // new one; a 401 on the second is reported like any other error.
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        if (!obtemToken(problema))
            return std::nullopt;
        const CabecalhosHttp cabecalhos{{"Authorization", "Bearer " + m_token}, {"Accept", tipoJson}};
        // GET sends no body. Other methods send corpo, declared as JSON only when it is not empty.
        const RespostaHttp r = metodo == "GET" ? m_http->get(url, cabecalhos)
                                               : m_http->envia(metodo, url, corpo, corpo.isEmpty() ? QByteArray() : tipoJson,
                                                               cabecalhos);
        registra(metodo, url.path(), r.codigo);
        if (r.codigo == 401 && tentativa == 0) {
            // The provider let the token go before we thought: a new one, once.
            m_token.clear();
            continue;
        }
        // When 201 is expected, 200 is accepted too. For example, a PUT that updates an existing
        // charge can answer 200.
        if (r.codigo == esperado || (esperado == 201 && r.codigo == 200))
            return r.corpo;
        if (problema) {
            *problema = {};
            problema->http = r.codigo;
            if (r.codigo == 0) {
                problema->titulo = QStringLiteral("Sem resposta do provedor PIX");
                problema->detalhe = url.host();
            } else {
                const QJsonObject o = QJsonDocument::fromJson(r.corpo).object();
                problema->tipo = o.value(u"type").toString();
                // Without a title in the body, the title becomes "HTTP <code>", for example "HTTP
                // 404".
                problema->titulo = o.value(u"title").toString(QStringLiteral("HTTP %1").arg(r.codigo));
                problema->detalhe = o.value(u"detail").toString();
                // The raw body is kept only when it parsed into a non-empty object, so descricao
                // can show the provider's own problem.
                if (!o.isEmpty())
                    problema->json = r.corpo;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

bool ClientePix::criaCobranca(const QString &txid, const PedidoCobranca &pedido, CobrancaPix *cobranca,
                              ProblemaPix *problema)
{
    // The expiry is in seconds, and the amount goes as a two-decimal string under valor.original.
    QJsonObject corpo{{QStringLiteral("calendario"), QJsonObject{{QStringLiteral("expiracao"), pedido.expiracao}}},
                      {QStringLiteral("valor"), QJsonObject{{QStringLiteral("original"), valor_pix(pedido.valor)}}},
                      {QStringLiteral("chave"), pedido.chave}};
    if (pedido.devedor) {
        QJsonObject d{{QStringLiteral("nome"), pedido.devedor->nome}};
        // The CPF is sent when present, otherwise the CNPJ. devedor_pix never fills both.
        if (!pedido.devedor->cpf.isEmpty())
            d.insert(QStringLiteral("cpf"), pedido.devedor->cpf);
        else
            d.insert(QStringLiteral("cnpj"), pedido.devedor->cnpj);
        corpo.insert(QStringLiteral("devedor"), d);
    }
    // The txid is chosen by the caller, for example with novo_txid.
    const auto r = chama("PUT", QStringLiteral("/cob/") + txid, QJsonDocument(corpo).toJson(QJsonDocument::Compact),
                         201, problema);
    // When chama failed, it has already filled problema. When parsing fails, objeto fills it. In
    // either case *cobranca is left untouched.
    const auto o = r ? objeto(*r, problema) : std::nullopt;
    if (o && cobranca)
        *cobranca = leCobranca(*o);
    return o.has_value();
}

bool ClientePix::consultaCobranca(const QString &txid, CobrancaPix *cobranca, ProblemaPix *problema)
{
    const auto r = chama("GET", QStringLiteral("/cob/") + txid, {}, 200, problema);
    const auto o = r ? objeto(*r, problema) : std::nullopt;
    if (o && cobranca)
        *cobranca = leCobranca(*o);
    return o.has_value();
}

bool ClientePix::removeCobranca(const QString &txid, CobrancaPix *cobranca, ProblemaPix *problema)
{
    // A charge is removed by patching its status to the receiver-removed text, not by deleting it.
    const QJsonObject corpo{{QStringLiteral("status"), texto_status_cobranca(StatusCobranca::RemovidaRecebedor)}};
    const auto r = chama("PATCH", QStringLiteral("/cob/") + txid, QJsonDocument(corpo).toJson(QJsonDocument::Compact),
                         200, problema);
    const auto o = r ? objeto(*r, problema) : std::nullopt;
    if (o && cobranca)
        *cobranca = leCobranca(*o);
    return o.has_value();
}

bool ClientePix::consultaPix(const QString &e2e, PixRecebido *pix, ProblemaPix *problema)
{
    const auto r = chama("GET", QStringLiteral("/pix/") + e2e, {}, 200, problema);
    const auto o = r ? objeto(*r, problema) : std::nullopt;
    if (o && pix)
        *pix = lePix(*o);
    return o.has_value();
}

bool ClientePix::solicitaDevolucao(const QString &e2e, const QString &id, double valor, const QString &descricao,
                                   DevolucaoPix *devolucao, ProblemaPix *problema)
{
    // The refund always uses nature ORIGINAL and the same two-decimal amount format as a charge.
    const QJsonObject corpo{{QStringLiteral("valor"), valor_pix(valor)},
                            {QStringLiteral("natureza"), QStringLiteral("ORIGINAL")},
                            {QStringLiteral("descricao"), descricao}};
    // id is the caller's own identifier for this refund, and it is reused by consultaDevolucao.
    const auto r = chama("PUT", QStringLiteral("/pix/%1/devolucao/%2").arg(e2e, id),
                         QJsonDocument(corpo).toJson(QJsonDocument::Compact), 201, problema);
    const auto o = r ? objeto(*r, problema) : std::nullopt;
    if (o && devolucao)
        *devolucao = leDevolucao(*o);
    return o.has_value();
}

bool ClientePix::consultaDevolucao(const QString &e2e, const QString &id, DevolucaoPix *devolucao,
                                   ProblemaPix *problema)
{
    const auto r = chama("GET", QStringLiteral("/pix/%1/devolucao/%2").arg(e2e, id), {}, 200, problema);
    const auto o = r ? objeto(*r, problema) : std::nullopt;
    if (o && devolucao)
        *devolucao = leDevolucao(*o);
    return o.has_value();
}

} // namespace orvex

/*
 * Runs a PIX provider in memory behind two servers: inicia makes the certificates, starts the
 * HTTPS API, whose requests go through atende to atendeApi, and then the plain control server,
 * whose requests go to atendeControle. Charges, the PIX that pay them and their refunds live in
 * m_cobrancas and m_pix, linked by txid and by end-to-end id. They move forward only when they are
 * read, so a test steers them by counting its GETs. Each charge and refund copies the counts it
 * needs from the RoteiroPix when it is created, while lentoMs, falhas and rejeitaDevolucao are
 * read at each request. Bearer tokens made by token are kept with their expiry in m_tokens and are
 * checked before any other API call.
 */
#include "simulador_pix.h"

#include "certificados_tls.h"
#include "net/servidor_http.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>
#include <QUrlQuery>

namespace orvex::sim {

namespace {

const QByteArray tipoJson = QByteArrayLiteral("application/json");

// Builds an error in the problem+json shape: type is a fixed URL prefix plus tipo, status repeats
// the HTTP code, and detail is left out when it is empty.
RespostaHttp problema(int http, const QString &tipo, const QString &titulo, const QString &detalhe = {})
{
    QJsonObject o{{QStringLiteral("type"), QStringLiteral("https://pix.bcb.gov.br/api/v2/error/") + tipo},
                  {QStringLiteral("title"), titulo},
                  {QStringLiteral("status"), http}};
    if (!detalhe.isEmpty())
        o.insert(QStringLiteral("detail"), detalhe);
    return RespostaHttp{http, "application/problem+json", QJsonDocument(o).toJson(QJsonDocument::Compact)};
}

RespostaHttp ok(int http, const QJsonObject &o)
{
    return RespostaHttp{http, tipoJson, QJsonDocument(o).toJson(QJsonDocument::Compact)};
}

RespostaHttp texto(int codigo, const QByteArray &corpo)
{
    return RespostaHttp{codigo, "text/plain; charset=utf-8", corpo};
}

QString agora()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Random text of n characters drawn from the 36 lower-case letters and digits; it is used for
// tokens, locations and the tails of e2e and rtr ids.
QString aleatorio(int n)
{
    static const char letras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < n; ++i)
        s += QLatin1Char(letras[QRandomGenerator::global()->bounded(36)]);
    return s;
}

// Money as text with exactly two decimals, e.g. 60.9 becomes "60.90", which is the form leValor
// accepts back.
QString valor(double v)
{
    return QString::number(v, 'f', 2);
}

// "60.90": two decimals, a dot, not zero.
std::optional<double> leValor(const QJsonValue &v)
{
    // Accepts only a JSON string of 1 to 10 digits, a dot and two digits. A JSON number such as
    // 60.9 or the text "60,90" gives nothing. "0.00" passes the pattern, so the callers reject
    // zero themselves with *v <= 0.
    static const QRegularExpression formato(QStringLiteral("^\\d{1,10}\\.\\d{2}$"));
    if (!v.isString() || !formato.match(v.toString()).hasMatch())
        return std::nullopt;
    return v.toString().toDouble();
}

} // namespace

// Steps are split on ';', skipping empty ones, so an empty text gives the defaults. Any unknown
// key or value rejects the whole text and leaves the reason in erro when it is given. A later step
// overrides an earlier one: for example, "paga=1;paga=nunca" leaves pagaApos at -1.
std::optional<RoteiroPix> le_roteiro_pix(const QString &texto, QString *erro)
{
    RoteiroPix r;
    const auto falha = [erro](const QString &porque) -> std::optional<RoteiroPix> {
        if (erro)
            *erro = porque;
        return std::nullopt;
    };
    // Each step is split at its first '=' into a key and a value. falha takes name:status and
    // needs a status of at least 400: falha=consulta:503 is stored, but falha=consulta:abc reads
    // as 0 and is invalid.
    for (const QString &parte : texto.split(u';', Qt::SkipEmptyParts)) {
        const QString chave = parte.section(u'=', 0, 0).trimmed();
        const QString v = parte.section(u'=', 1).trimmed();
        bool numero = false;
        // numero tells whether the value is a whole number. Keys that take N require it, so
        // "paga=abc" fails while "paga=-1" means never.
        const int n = v.toInt(&numero);
        if (chave == u"paga" && (numero || v == u"nunca"))
            r.pagaApos = numero ? n : -1;
        else if (chave == u"remove" && numero)
            r.removeApos = n;
        else if (chave == u"devolucao" && numero)
            r.devolveApos = n;
        else if (chave == u"devolucao" && v == u"recusa")
            r.recusaDevolucao = true;
        else if (chave == u"devolucao" && v == u"rejeita")
            r.rejeitaDevolucao = true;
        else if (chave == u"lento" && numero)
            r.lentoMs = n;
        else if (chave == u"falha" && v.section(u':', 1).toInt() >= 400)
            r.falhas.insert(v.section(u':', 0, 0), v.section(u':', 1).toInt());
        else
            return falha(QStringLiteral("passo inválido: %1").arg(parte));
    }
    return r;
}

SimuladorPix::SimuladorPix(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
{
}

SimuladorPix::~SimuladorPix() = default;

quint16 SimuladorPix::porta() const
{
    // Gives 0 until inicia has made the API server; once it listens on port 0, this reports the
    // port that was actually chosen.
    return m_api ? m_api->porta() : 0;
}

quint16 SimuladorPix::portaControle() const
{
    return m_controle ? m_controle->porta() : 0;
}

bool SimuladorPix::inicia(quint16 porta, quint16 portaControle, QString *erro)
{
    // The CA and the server certificate are made in pastaCertificados under the name pix. m_ac
    // keeps the CA file so that arquivoAc can report what clients must trust.
    CertificadosTls arquivos;
    if (!gera_certificados_tls(m_config.pastaCertificados, &arquivos, erro, QStringLiteral("pix")))
        return false;
    m_ac = arquivos.ac;
    // The client CA bundle goes into the server's TLS settings. A failure here returns before any
    // port is opened.
    const auto tls = tls_do_servidor(arquivos, m_config.acClientes, erro);
    if (!tls)
        return false;

    LimitesHttp limites;
    // The API server's tempoMs is set to ten minutes (10 × 60 × 1000 ms); the control server below
    // keeps the LimitesHttp defaults.
    limites.tempoMs = 10 * 60 * 1000;
    m_api = std::make_unique<ServidorHttp>(limites,
                                           [this](const RequisicaoHttp &req, ServidorHttp::Responde responde) {
                                               atende(req, responde);
                                           });
    m_api->defineTls(*tls);
    // The API listens first. If it fails, the control server is never made and portaControle()
    // stays 0.
    if (!m_api->escuta(m_config.endereco, porta, erro))
        return false;
    m_controle = std::make_unique<ServidorHttp>(LimitesHttp{}, [this](const RequisicaoHttp &req,
                                                                      ServidorHttp::Responde responde) {
        atendeControle(req, responde);
    });
    return m_controle->escuta(m_config.endereco, portaControle, erro);
}

// The answer, and any change of state it causes, is worked out when the request arrives; lentoMs
// only delays sending it. With lento=2000, a GET that pays a charge has already paid it when its
// reply leaves 2 s later. lentoMs is read at each request, so a new /roteiro applies to the next
// one.
void SimuladorPix::atende(const RequisicaoHttp &req, const Responde &responde)
{
    const RespostaHttp r = atendeApi(req);
    if (m_config.roteiro.lentoMs <= 0)
        return responde(r);
    // responde and r are copied into the lambda so they outlive this call. Tying the timer to this
    // keeps it from firing after the simulator is destroyed.
    QTimer::singleShot(m_config.roteiro.lentoMs, this, [responde, r] { responde(r); });
}

RespostaHttp SimuladorPix::token(const RequisicaoHttp &req)
{
    // The expected header is "Basic " followed by the base64 of "clientId:clientSecret". It is
    // compared byte for byte with the header that came.
    const QByteArray esperado =
        "Basic " + (m_config.clientId.toUtf8() + ':' + m_config.clientSecret.toUtf8()).toBase64();
    const QUrlQuery form(QString::fromUtf8(req.corpo));
    // The method and grant_type are checked before the credentials, so a GET on /token answers
    // 400, not 401.
    if (req.metodo != "POST" || form.queryItemValue(QStringLiteral("grant_type")) != u"client_credentials")
        return RespostaHttp{400, tipoJson, R"({"error":"unsupported_grant_type"})"};
    if (req.cabecalho("authorization") != esperado)
        return RespostaHttp{401, tipoJson, R"({"error":"invalid_client"})"};
    // A token of 40 random characters that runs out validadeTokenS seconds from now: with 3600,
    // that is now plus 3,600,000 ms. m_tokensDados counts every token given, and /expira-tokens
    // does not reset it.
    const QByteArray t = aleatorio(40).toUtf8();
    m_tokens.insert(t, QDateTime::currentMSecsSinceEpoch() + qint64(m_config.validadeTokenS) * 1000);
    ++m_tokensDados;
    return ok(200, {{QStringLiteral("access_token"), QString::fromUtf8(t)},
                    {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                    {QStringLiteral("expires_in"), m_config.validadeTokenS},
                    {QStringLiteral("scope"), form.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded)}});
}

bool SimuladorPix::falhaRoteirizada(const QString &chamada, RespostaHttp *resposta)
{
    // An injected failure is used once: take removes it, so the next call of the same kind goes
    // through normally. Status 503 gets the type ServicoIndisponivel and any other code gets
    // ErroInternoDoServidor, both with the same title.
    if (!m_config.roteiro.falhas.contains(chamada))
        return false;
    const int http = m_config.roteiro.falhas.take(chamada);
    *resposta = problema(http, http == 503 ? QStringLiteral("ServicoIndisponivel") : QStringLiteral("ErroInternoDoServidor"),
                         QStringLiteral("Serviço indisponível"), QStringLiteral("falha roteirizada"));
    return true;
}

void SimuladorPix::paga(Cobranca &c)
{
    // Only an ATIVA charge is paid. A charge that is already paid or removed stays as it is, so
    // calling POST /paga twice changes nothing the second time.
    if (c.status != u"ATIVA")
        return;
    // The new Pix is stored in m_pix under its e2e id, with the charge's txid and value. The
    // charge keeps only that id in c.pix, and json(Cobranca) looks it up there.
    Pix p;
    p.e2e = QStringLiteral("E12345678") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmm")) +
            aleatorio(11);
    p.txid = c.txid;
    p.valor = c.valor;
    p.horario = agora();
    m_pix.insert(p.e2e, p);
    c.pix << p.e2e;
    c.status = QStringLiteral("CONCLUIDA");
}

QJsonObject SimuladorPix::json(const Devolucao &d)
{
    QJsonObject horario{{QStringLiteral("solicitacao"), d.solicitacao}};
    QJsonObject o{{QStringLiteral("id"), d.id},          {QStringLiteral("rtrId"), d.rtrId},
                  {QStringLiteral("valor"), valor(d.valor)}, {QStringLiteral("natureza"), QStringLiteral("ORIGINAL")},
                  {QStringLiteral("horario"), horario},  {QStringLiteral("status"), d.status}};
    // motivo appears only on refunds that ended refused.
    if (d.status == u"NAO_REALIZADO")
        o.insert(QStringLiteral("motivo"), QStringLiteral("Devolução recusada pelo PSP do pagador"));
    return o;
}

QJsonObject SimuladorPix::json(const Pix &p) const
{
    QJsonArray devolucoes;
    for (const Devolucao &d : p.devolucoes)
        devolucoes.append(json(d));
    return {{QStringLiteral("endToEndId"), p.e2e}, {QStringLiteral("txid"), p.txid},
            {QStringLiteral("valor"), valor(p.valor)}, {QStringLiteral("horario"), p.horario},
            {QStringLiteral("devolucoes"), devolucoes}};
}

QJsonObject SimuladorPix::json(const Cobranca &c) const
{
    // The location is written both inside loc and at the top level of the charge.
    QJsonObject o{{QStringLiteral("calendario"),
                   QJsonObject{{QStringLiteral("criacao"), c.criacao}, {QStringLiteral("expiracao"), c.expiracao}}},
                  {QStringLiteral("txid"), c.txid},
                  {QStringLiteral("revisao"), c.revisao},
                  {QStringLiteral("loc"), QJsonObject{{QStringLiteral("location"), c.location},
                                                      {QStringLiteral("tipoCob"), QStringLiteral("cob")}}},
                  {QStringLiteral("location"), c.location},
                  {QStringLiteral("status"), c.status},
                  {QStringLiteral("valor"), QJsonObject{{QStringLiteral("original"), valor(c.valor)}}},
                  {QStringLiteral("chave"), c.chave}};
    if (!c.devedor.isEmpty())
        o.insert(QStringLiteral("devedor"), c.devedor);
    // A copy-and-paste text made by the stand-in itself is not needed: the
    // terminal builds the code from the location when none comes.
    QJsonArray pix;
    // Each e2e id is looked up in m_pix, which turns the charge's list of ids into full PIX
    // objects with their refunds.
    for (const QString &e2e : c.pix)
        pix.append(json(m_pix.value(e2e)));
    if (!pix.isEmpty())
        o.insert(QStringLiteral("pix"), pix);
    return o;
}

RespostaHttp SimuladorPix::atendeApi(const RequisicaoHttp &req)
{
    const QString caminho = QString::fromUtf8(req.caminho);
    // Any path ending in /token gets a token and needs no bearer; every other path must carry one.
    if (caminho.endsWith(u"/token"))
        return token(req);

    const QByteArray autorizacao = req.cabecalho("authorization");
    const QByteArray t = autorizacao.startsWith("Bearer ") ? autorizacao.mid(7) : QByteArray();
    // A token is refused once its expiry is at or before now. Expired tokens stay in m_tokens but
    // are never accepted again.
    if (!m_tokens.contains(t) || m_tokens.value(t) <= QDateTime::currentMSecsSinceEpoch())
        return problema(401, QStringLiteral("AcessoNegado"), QStringLiteral("Token inválido ou expirado"));

    static const QRegularExpression reCob(QStringLiteral("/cob/([A-Za-z0-9]+)$"));
    static const QRegularExpression reDev(QStringLiteral("/pix/([A-Za-z0-9]+)/devolucao/([A-Za-z0-9]+)$"));
    static const QRegularExpression rePix(QStringLiteral("/pix/([A-Za-z0-9]+)$"));
    // A missing or invalid JSON body becomes an empty object, so the field checks below report it
    // as a malformed request.
    const QJsonObject corpo = QJsonDocument::fromJson(req.corpo).object();
    RespostaHttp falha;

    if (const auto m = reCob.match(caminho); m.hasMatch()) {
        const QString txid = m.captured(1);
        if (req.metodo == "PUT") {
            // The injected failure is taken before any validation, so even an invalid PUT uses it
            // up.
            if (falhaRoteirizada(QStringLiteral("cria"), &falha))
                return falha;
            // The txid must have 26 to 35 characters; reCob already limits it to letters and
            // digits.
            if (txid.size() < 26 || txid.size() > 35)
                return problema(400, QStringLiteral("CobOperacaoInvalida"), QStringLiteral("Cobrança inválida"),
                                QStringLiteral("txid fora do formato"));
            if (m_cobrancas.contains(txid))
                return problema(400, QStringLiteral("CobOperacaoInvalida"), QStringLiteral("Cobrança inválida"),
                                QStringLiteral("txid já utilizado"));
            const auto v = leValor(corpo.value(u"valor").toObject().value(u"original"));
            // Without calendario.expiracao, the charge gets 86400 seconds.
            const int expiracao = corpo.value(u"calendario").toObject().value(u"expiracao").toInt(86400);
            const QJsonObject devedor = corpo.value(u"devedor").toObject();
            if (!v || *v <= 0 || expiracao <= 0 || corpo.value(u"chave").toString().isEmpty() ||
                (devedor.contains(u"cpf") && devedor.contains(u"cnpj")))
                return problema(400, QStringLiteral("CobOperacaoInvalida"), QStringLiteral("Cobrança inválida"),
                                QStringLiteral("valor.original, calendario.expiracao, chave ou devedor fora do formato"));
            Cobranca c;
            c.txid = txid;
            c.chave = corpo.value(u"chave").toString();
            c.valor = *v;
            c.expiracao = expiracao;
            c.devedor = devedor;
            c.criacao = agora();
            c.location = QStringLiteral("127.0.0.1:%1/qr/v2/%2").arg(porta()).arg(aleatorio(32));
            // pagaApos and removeApos are copied now, so a later /roteiro only affects charges
            // created after it.
            c.pagaApos = m_config.roteiro.pagaApos;
            c.removeApos = m_config.roteiro.removeApos;
            m_cobrancas.insert(txid, c);
            return ok(201, json(c));
        }
        if (!m_cobrancas.contains(txid))
            return problema(404, QStringLiteral("CobNaoEncontrado"), QStringLiteral("Cobrança não encontrada"));
        Cobranca &c = m_cobrancas[txid];
        if (req.metodo == "GET") {
            if (falhaRoteirizada(QStringLiteral("consulta"), &falha))
                return falha;
            // The decision uses the GETs counted before this one, and consultas grows afterwards.
            // With paga=2, the first two GETs answer ATIVA and the third pays; paga=0 pays at the
            // first. When payment and removal are both due, payment wins, and a settled charge no
            // longer changes here.
            if (c.status == u"ATIVA" && c.pagaApos >= 0 && c.consultas >= c.pagaApos)
                paga(c);
            else if (c.status == u"ATIVA" && c.removeApos >= 0 && c.consultas >= c.removeApos)
                c.status = QStringLiteral("REMOVIDA_PELO_PSP"), ++c.revisao;
            ++c.consultas;
            return ok(200, json(c));
        }
        if (req.metodo == "PATCH") {
            if (falhaRoteirizada(QStringLiteral("remove"), &falha))
                return falha;
            // The body must be exactly the one status field, and the charge must still be ATIVA,
            // so a paid charge cannot be removed.
            if (corpo.value(u"status").toString() != u"REMOVIDA_PELO_USUARIO_RECEBEDOR" || corpo.size() != 1 ||
                c.status != u"ATIVA")
                return problema(400, QStringLiteral("CobOperacaoInvalida"), QStringLiteral("Cobrança inválida"),
                                QStringLiteral("a cobrança não está ATIVA ou a revisão não é só a remoção"));
            c.status = QStringLiteral("REMOVIDA_PELO_USUARIO_RECEBEDOR");
            ++c.revisao;
            return ok(200, json(c));
        }
        return problema(400, QStringLiteral("RequisicaoInvalida"), QStringLiteral("Método não suportado"));
    }

    if (const auto m = reDev.match(caminho); m.hasMatch()) {
        const QString e2e = m.captured(1), id = m.captured(2);
        // Both PUT and GET answer 404 when the e2e id names no known PIX.
        if (!m_pix.contains(e2e))
            return problema(404, QStringLiteral("PixNaoEncontrado"), QStringLiteral("Pix não encontrado"));
        Pix &p = m_pix[e2e];
        // achada is the refund with this id, if any. PUT refuses a repeated id and GET requires an
        // existing one.
        auto achada = std::find_if(p.devolucoes.begin(), p.devolucoes.end(), [&](const Devolucao &d) { return d.id == id; });
        if (req.metodo == "PUT") {
            if (falhaRoteirizada(QStringLiteral("devolucao"), &falha))
                return falha;
            const auto v = leValor(corpo.value(u"valor"));
            // ja sums the refunds that were not refused, including those still in progress, so the
            // PIX value caps their total. A refused refund frees its amount again.
            double ja = 0;
            for (const Devolucao &d : p.devolucoes)
                if (d.status != u"NAO_REALIZADO")
                    ja += d.valor;
            // The 0.001 margin absorbs rounding: a PIX of 60.90 with 50.00 already refunded
            // accepts 10.90 (60.90 ≤ 60.901) but refuses 11.00.
            if (m_config.roteiro.rejeitaDevolucao || achada != p.devolucoes.end() || !v || *v <= 0 ||
                ja + *v > p.valor + 0.001)
                return problema(400, QStringLiteral("PixDevolucaoInvalida"), QStringLiteral("Devolução inválida"),
                                QStringLiteral("valor acima do disponível, id repetido ou devolução recusada"));
            Devolucao d;
            d.id = id;
            d.rtrId = QStringLiteral("D12345678") + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmm")) +
                      aleatorio(11);
            d.valor = *v;
            d.solicitacao = agora();
            // devolveApos and recusa are copied now, so a later /roteiro does not change how this
            // refund ends. The answer shows it EM_PROCESSAMENTO.
            d.devolveApos = m_config.roteiro.devolveApos;
            d.recusa = m_config.roteiro.recusaDevolucao;
            p.devolucoes << d;
            return ok(201, json(d));
        }
        if (req.metodo == "GET") {
            if (achada == p.devolucoes.end())
                return problema(404, QStringLiteral("PixDevolucaoNaoEncontrada"), QStringLiteral("Devolução não encontrada"));
            // The refund settles once its earlier reads reach devolveApos: with the default 0, the
            // first GET already shows DEVOLVIDO, and with devolucao=2 the third does. After that
            // its status stays fixed.
            if (achada->status == u"EM_PROCESSAMENTO" && achada->consultas >= achada->devolveApos)
                achada->status = achada->recusa ? QStringLiteral("NAO_REALIZADO") : QStringLiteral("DEVOLVIDO");
            ++achada->consultas;
            return ok(200, json(*achada));
        }
        return problema(400, QStringLiteral("RequisicaoInvalida"), QStringLiteral("Método não suportado"));
    }

    // Only GET is served on a PIX; any other method falls through to the 404 below.
    if (const auto m = rePix.match(caminho); m.hasMatch() && req.metodo == "GET") {
        if (!m_pix.contains(m.captured(1)))
            return problema(404, QStringLiteral("PixNaoEncontrado"), QStringLiteral("Pix não encontrado"));
        Pix &p = m_pix[m.captured(1)];
        // Reading the PIX moves its refunds along as reading each would.
        for (Devolucao &d : p.devolucoes) {
            // Each refund's consultas also grows here, so reads of the PIX and reads of the refund
            // itself share one count.
            if (d.status == u"EM_PROCESSAMENTO" && d.consultas >= d.devolveApos)
                d.status = d.recusa ? QStringLiteral("NAO_REALIZADO") : QStringLiteral("DEVOLVIDO");
            ++d.consultas;
        }
        return ok(200, json(p));
    }
    return problema(404, QStringLiteral("NaoEncontrado"), QStringLiteral("Recurso não encontrado"));
}

// The snapshot for /estado shows every charge as the API would, plus its GET count, and the total
// number of tokens given. Refunds appear inside each charge's pix list. Building it moves no state
// forward.
QByteArray SimuladorPix::estado() const
{
    QJsonArray cobrancas;
    for (const Cobranca &c : m_cobrancas) {
        QJsonObject o = json(c);
        o.insert(QStringLiteral("consultas"), c.consultas);
        cobrancas.append(o);
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("cobrancas"), cobrancas},
                                     {QStringLiteral("tokens"), m_tokensDados}})
        .toJson(QJsonDocument::Compact);
}

// Control answers are sent at once; lentoMs does not delay them.
void SimuladorPix::atendeControle(const RequisicaoHttp &req, const Responde &responde)
{
    const QString caminho = QString::fromUtf8(req.caminho);
    // Only /estado takes GET. Everything else must be POST, so a GET on /roteiro answers 405.
    if (caminho == u"/estado" && req.metodo == "GET")
        return responde(RespostaHttp{200, "application/json; charset=utf-8", estado()});
    if (req.metodo != "POST")
        return responde(texto(405, "use POST\n"));
    if (caminho == u"/roteiro") {
        QString erro;
        // The body replaces the whole roteiro: an empty body restores the defaults and drops any
        // failures still pending. Existing charges and refunds keep the counts they copied.
        const auto roteiro = le_roteiro_pix(QString::fromUtf8(req.corpo), &erro);
        if (!roteiro)
            return responde(texto(400, erro.toUtf8() + '\n'));
        m_config.roteiro = *roteiro;
        return responde(texto(200, "ok\n"));
    }
    if (caminho == u"/expira-tokens") {
        // Every token is dropped at once, so each API call answers 401 until a new /token.
        // m_tokensDados is left unchanged.
        m_tokens.clear();
        return responde(texto(200, "ok\n"));
    }
    if (caminho.startsWith(u"/paga/")) {
        const QString txid = caminho.mid(6);
        if (!m_cobrancas.contains(txid))
            return responde(texto(404, "cobrança desconhecida\n"));
        // Pays the charge now, whatever its pagaApos says. The reply is the charge's status
        // afterwards: CONCLUIDA, or for example REMOVIDA_PELO_PSP, which then stays.
        paga(m_cobrancas[txid]);
        return responde(texto(200, m_cobrancas[txid].status.toUtf8() + '\n'));
    }
    responde(texto(404, "caminhos: /roteiro /paga/TXID /expira-tokens /estado\n"));
}

} // namespace orvex::sim

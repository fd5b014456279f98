/*
 * Puts the Autorizador behind two local HTTP servers. On the HTTPS port, a SOAP 1.2 request is
 * unwrapped to the element inside nfeDadosMsg. The service is chosen by that element's namespace
 * and the payload goes to the Autorizador. The step's conduct then decides whether the answer goes
 * back wrapped in nfeResultMsg, is withheld, or the connection is dropped. The plain control port
 * replaces the script, stops or restarts the HTTPS listener, and returns the remembered state.
 * inicia must run first: it loads the state, builds TLS from given or generated certificates, and
 * starts both listeners, whose callbacks share the one Autorizador.
 */
#include "simulador_sefaz.h"

#include "certificados_tls.h"
#include "net/servidor_http.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QXmlStreamReader>

namespace orvex::sim {

namespace {

// Both the incoming Envelope and the envelopes sent back use this namespace.
const QString nsSoap = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QByteArray tipoSoap = QByteArrayLiteral("application/soap+xml; charset=utf-8");

// A stand-in that never answers keeps the client waiting this long; the
// client's own time-out is what a test exercises.
constexpr int esperaMaximaMs = 10 * 60 * 1000;

// Only the namespace and the raw payload are kept; the service is resolved later from the
// namespace.
struct Mensagem {
    QString servicoNs; // namespace of nfeDadosMsg
    QByteArray dados;  // its child element, as sent
};

// The payload of a SOAP 1.2 request: the first element inside Body/nfeDadosMsg.
std::optional<Mensagem> leEnvelope(const QByteArray &corpo)
{
    // Offsets are in characters of the decoded text, so the slice is taken from it.
    const QString texto = QString::fromUtf8(corpo);
    QXmlStreamReader leitor(texto);
    // Depth of the open elements: Envelope is 1 and nfeDadosMsg is taken at 3, under whichever
    // element is at depth 2.
    int nivel = 0;
    // Stays -1 until nfeDadosMsg is found, so no earlier end tag can match it.
    int nivelDados = -1;
    qint64 inicio = -1;
    Mensagem m;
    while (!leitor.atEnd()) {
        const auto token = leitor.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++nivel;
            if (nivel == 1 && (leitor.name() != u"Envelope" || leitor.namespaceUri() != nsSoap))
                return std::nullopt;
            if (nivel == 3 && leitor.name() == u"nfeDadosMsg") {
                m.servicoNs = leitor.namespaceUri().toString();
                nivelDados = nivel;
                // After a StartElement, the offset is just past the '>' of the start tag, so the
                // payload begins here.
                inicio = leitor.characterOffset();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Checked before the decrement, so nivel still equals the depth of nfeDadosMsg at its
            // own end tag.
            if (nivel == nivelDados) {
                // Everything between the wrapper's tags, without the surrounding blanks.
                const qint64 fim = texto.lastIndexOf(u'<', leitor.characterOffset() - 1);
                m.dados = texto.mid(inicio, fim - inicio).trimmed().toUtf8();
                // Returns at the first nfeDadosMsg, so anything after it in the body is not read.
                return m;
            }
            --nivel;
        }
    }
    // Reached when no nfeDadosMsg exists at depth 3, or when the reader stops on malformed XML.
    return std::nullopt;
}

// The ret element is inserted unchanged inside nfeResultMsg, whose default namespace is the
// service's.
QByteArray envelope(ServicoSefaz servico, const QByteArray &retorno)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" + nsSoap.toUtf8() +
           "\"><soap:Body><nfeResultMsg xmlns=\"" + namespaceServico(servico).toUtf8() + "\">" + retorno +
           "</nfeResultMsg></soap:Body></soap:Envelope>";
}

// The reason text can carry the namespace the client sent (see atendeSoap), so it is HTML-escaped
// before going into the XML.
RespostaHttp falhaSoap(const QString &texto)
{
    return RespostaHttp{500, tipoSoap,
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" + nsSoap.toUtf8() +
                            "\"><soap:Body><soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code>"
                            "<soap:Reason><soap:Text xml:lang=\"pt-BR\">" +
                            texto.toHtmlEscaped().toUtf8() +
                            "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>"};
}

RespostaHttp texto(int codigo, const QByteArray &corpo)
{
    return RespostaHttp{codigo, "text/plain; charset=utf-8", corpo};
}

} // namespace

// m_config is declared before m_autorizador, so it is already filled when the Autorizador receives
// its own copy of the autorizador settings.
SimuladorSefaz::SimuladorSefaz(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_autorizador(m_config.autorizador)
{
}

// Defined here, where ServidorHttp is a complete type, because the unique_ptr members must be able
// to delete it.
SimuladorSefaz::~SimuladorSefaz() = default;

bool SimuladorSefaz::inicia(quint16 porta, quint16 portaControle, QString *erro)
{
    // The state is loaded before any port opens, so a bad state file stops startup with nothing
    // listening.
    if (!m_autorizador.carrega(erro))
        return false;

    CertificadosTls arquivos{{}, m_config.certificadoServidor, m_config.chaveServidor};
    if (arquivos.certificado.isEmpty()) {
        if (!gera_certificados_tls(m_config.pastaCertificados, &arquivos, erro))
            return false;
        // With generated certificates, clients must trust the generated CA.
        m_ac = arquivos.ac;
    } else {
        // A certificate given by the caller: it is what its clients trust (or its CA, which they know).
        m_ac = arquivos.certificado;
    }
    const auto tls = tls_do_servidor(arquivos, m_config.acClientes, erro);
    if (!tls)
        return false;

    // The long limit keeps a silenced request open past the client's own time-out; the control
    // port uses default limits.
    LimitesHttp limites;
    limites.tempoMs = esperaMaximaMs;
    m_soap = std::make_unique<ServidorHttp>(
        limites, [this](const RequisicaoHttp &req, ServidorHttp::Responde responde) { atendeSoap(req, responde); });
    m_soap->defineTls(*tls);
    if (!m_soap->escuta(m_config.endereco, porta, erro))
        return false;
    // The bound port is kept so /volta listens again on the same port, even when 0 was asked for.
    m_porta = m_soap->porta();

    m_controle = std::make_unique<ServidorHttp>(LimitesHttp{}, [this](const RequisicaoHttp &req,
                                                                      ServidorHttp::Responde responde) {
        atendeControle(req, responde);
    });
    return m_controle->escuta(m_config.endereco, portaControle, erro);
}

quint16 SimuladorSefaz::portaControle() const
{
    // 0 before inicia has created the control server.
    return m_controle ? m_controle->porta() : 0;
}

void SimuladorSefaz::defineFora(bool fora)
{
    // Ignored before inicia. Otherwise it acts only on a change: fora=true while active stops the
    // listener, while fora=true when already stopped returns here.
    if (!m_soap || fora != m_soap->ativo())
        return;
    // Down means nothing listens: the client's connection is refused.
    if (fora)
        m_soap->para();
    else
        m_soap->escuta(m_config.endereco, m_porta);
}

void SimuladorSefaz::atendeSoap(const RequisicaoHttp &req, const std::function<void(const RespostaHttp &)> &responde)
{
    // Any path is accepted; the service is named by the namespace, never by the URL.
    if (req.metodo != "POST")
        return responde(texto(405, "use POST\n"));
    const auto mensagem = leEnvelope(req.corpo);
    if (!mensagem)
        return responde(falhaSoap(QStringLiteral("Envelope SOAP 1.2 sem nfeDadosMsg")));
    const auto servico = servicoDoNamespace(mensagem->servicoNs);
    if (!servico)
        return responde(falhaSoap(QStringLiteral("Servico desconhecido: %1").arg(mensagem->servicoNs)));
    const Autorizador::Resultado r = m_autorizador.atende(*servico, mensagem->dados);
    switch (r.conduta) {
    case Conduta::Silencia:
        // responde is never called, so the request waits until the client gives up or the server's
        // esperaMaximaMs limit ends it.
        return; // the connection stays open and unanswered
    case Conduta::Derruba:
        return responde(RespostaHttp{}); // processed, and the answer is lost
    case Conduta::Responde:
        return responde(RespostaHttp{200, tipoSoap, envelope(*servico, r.retorno)});
    }
}

void SimuladorSefaz::atendeControle(const RequisicaoHttp &req,
                                    const std::function<void(const RespostaHttp &)> &responde)
{
    // Only GET /estado is a GET route; a GET on any other path, such as /roteiro, gets 405 rather
    // than 404.
    if (req.caminho == "/estado" && req.metodo == "GET")
        return responde(RespostaHttp{200, "application/json; charset=utf-8", m_autorizador.estadoJson()});
    if (req.metodo != "POST")
        return responde(texto(405, "use POST\n"));
    if (req.caminho == "/roteiro") {
        QString erro;
        // An empty body is an empty script, which clears every service's steps.
        const auto roteiro = le_roteiro(QString::fromUtf8(req.corpo), &erro);
        if (!roteiro)
            return responde(texto(400, erro.toUtf8() + '\n'));
        m_autorizador.defineRoteiro(*roteiro);
        return responde(texto(200, "ok\n"));
    }
    if (req.caminho == "/fora" || req.caminho == "/volta") {
        // /volta while already up, or /fora while already down, changes nothing and still answers
        // ok.
        defineFora(req.caminho == "/fora");
        return responde(texto(200, "ok\n"));
    }
    responde(texto(404, "caminhos: /roteiro /fora /volta /estado\n"));
}

} // namespace orvex::sim

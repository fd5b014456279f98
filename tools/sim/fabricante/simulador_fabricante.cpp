#include "simulador_fabricante.h"

#include "net/qesto.h"

#include <QDir>
#include <QHttpServer>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace orvex::sim {

namespace {

// Both content types name UTF-8 explicitly, matching the toUtf8 bodies built by xml and json.
const QByteArray tipoXml = QByteArrayLiteral("text/xml; charset=utf-8");
const QByteArray tipoJson = QByteArrayLiteral("application/json; charset=utf-8");

using Status = QHttpServerResponse::StatusCode;

QHttpServerResponse xml(const QString &doc, Status codigo = Status::Ok)
{
    return QHttpServerResponse(tipoXml, doc.toUtf8(), codigo);
}

QHttpServerResponse json(const QString &doc, Status codigo = Status::Ok)
{
    return QHttpServerResponse(tipoJson, doc.toUtf8(), codigo);
}

// A bare status: no body, and no placeholder content type either.
QHttpServerResponse semCorpo(Status codigo)
{
    QHttpServerResponse r(codigo);
    r.clearHeader(QByteArrayLiteral("Content-Type"));
    return r;
}

// Builds a flat JSON object from name/value pairs in the given order. Each name and value goes
// through texto_json, the pairs are joined by commas and wrapped in braces, and an empty list
// gives {}.
QString objetoJson(const QList<QPair<QString, QString>> &membros)
{
    QStringList partes;
    for (const auto &[nome, valor] : membros)
        partes << texto_json(nome) + u':' + texto_json(valor);
    return u'{' + partes.join(u',') + u'}';
}

// Company records for the partner lookup, as UTF-8 text, matched only on cnpj, which must be the
// bare 14 digits exactly as sent.
struct Empresa {
    const char *codigo, *cnpj, *nome, *fantasia, *lgr, *nro, *cpl, *bairro, *mun, *uf, *cep, *fone, *ie;
};
const Empresa empresas[] = {
    {"1520", "11222333000181", "Comércio de Ferragens Ávila & Filhos Ltda", "Ferragens Ávila", "Rua das Acácias", "120",
     "Sala 2", "Centro", "Ribeirão Preto", "SP", "14010000", "1636250000", "123.456.789.110"},
};

// Postal codes for the CEP lookup, keyed by the eight digits with no separators; lat and lon are
// returned as text.
struct Cep {
    const char *cep, *lgr, *cpl, *bairro, *mun, *uf, *lat, *lon;
};
const Cep ceps[] = {
    {"01001000", "Praça da Sé", "lado ímpar", "Sé", "São Paulo", "SP", "-23.5503", "-46.6339"},
    {"90010000", "Rua dos Andradas", "", "Centro Histórico", "Porto Alegre", "RS", "-30.0277", "-51.2287"},
};

} // namespace

// Only these four lowercase names are accepted; any other spelling, including a different case,
// gives nullopt for the caller to report.
std::optional<Modo> modoDoNome(const QString &nome)
{
    if (nome == u"normal")
        return Modo::Normal;
    if (nome == u"fora")
        return Modo::Fora;
    if (nome == u"lento")
        return Modo::Lento;
    if (nome == u"falha")
        return Modo::Falha;
    return std::nullopt;
}

SimuladorFabricante::SimuladorFabricante(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
{
    // Each QTcpServer is a child of its QHttpServer, and each QHttpServer a child of this object,
    // so all are freed with the simulator; nothing listens until inicia.
    for (Ponto &p : m_pontos) {
        p.http = new QHttpServer(this);
        p.tcp = new QTcpServer(p.http);
    }
    // The list and the partner service answer whatever path is asked: a QUrl
    // argument takes the rest of the path, slashes and all.
    ponto(Servico::Lista).http->route(QStringLiteral("/<arg>"),
                                      [this](const QUrl &, const QHttpServerRequest &, QHttpServerResponder &&r) {
                                          // Every path reaches this handler; the body is built
                                          // from the mode at arrival, and responde reads the same
                                          // mode to decide on a delay.
                                          responde(Servico::Lista, lista(ponto(Servico::Lista).modo), std::move(r));
                                      });
    ponto(Servico::Parceiro).http->route(QStringLiteral("/<arg>"),
                                         [this](const QUrl &, const QHttpServerRequest &req, QHttpServerResponder &&r) {
                                             responde(Servico::Parceiro, parceiro(ponto(Servico::Parceiro).modo, req), std::move(r));
                                         });
    QHttpServer *servicos = ponto(Servico::Servicos).http;
    // Only POST reaches the upload and only GET the CEP lookup; every other request is answered by
    // the missing handler below.
    servicos->route(QStringLiteral("/upload"), QHttpServerRequest::Method::Post,
                    [this](const QHttpServerRequest &req, QHttpServerResponder &&r) {
                        responde(Servico::Servicos, envio(ponto(Servico::Servicos).modo, req), std::move(r));
                    });
    servicos->route(QStringLiteral("/cep"), QHttpServerRequest::Method::Get,
                    [this](const QHttpServerRequest &req, QHttpServerResponder &&r) {
                        responde(Servico::Servicos, consultaCep(ponto(Servico::Servicos).modo, req), std::move(r));
                    });
    // Anything else is not found, as late as everything else when the service is slow.
    servicos->setMissingHandler([this](const QHttpServerRequest &, QHttpServerResponder &&r) {
        responde(Servico::Servicos, semCorpo(Status::NotFound), std::move(r));
    });
}

// Binds the three services in the order Lista, Parceiro, Servicos, stopping at the first port that
// cannot be listened on and reporting its error through erro when given.
bool SimuladorFabricante::inicia(quint16 portaLista, quint16 portaParceiro, quint16 portaServicos, QString *erro)
{
    const quint16 portas[3] = {portaLista, portaParceiro, portaServicos};
    for (int i = 0; i < 3; ++i) {
        Ponto &p = m_pontos[i];
        if (!p.tcp->listen(m_config.endereco, portas[i])) {
            if (erro)
                *erro = p.tcp->errorString();
            return false;
        }
        p.http->bind(p.tcp);
        // The port actually bound is recorded, so a request for port 0 is resolved here and
        // defineModo can reopen that same port later.
        p.porta = p.tcp->serverPort();
    }
    return true;
}

quint16 SimuladorFabricante::porta(Servico s) const
{
    return ponto(s).porta;
}

QString SimuladorFabricante::enderecoLista() const
{
    return QStringLiteral("http://%1:%2/servicos.xml").arg(m_config.endereco.toString()).arg(porta(Servico::Lista));
}

void SimuladorFabricante::defineModo(Servico s, Modo modo)
{
    Ponto &p = ponto(s);
    // A service that is down has nothing listening on its port; back up, it listens again there.
    if (modo == Modo::Fora)
        p.tcp->close();
    else if (!p.tcp->isListening() && p.porta)
        p.tcp->listen(m_config.endereco, p.porta);
    // The mode is stored even when nothing was reopened, as before inicia while the recorded port
    // is still 0.
    p.modo = modo;
}

void SimuladorFabricante::responde(Servico s, QHttpServerResponse &&resposta, QHttpServerResponder &&responder)
{
    // One answer per connection, as the client asks: a connection kept open
    // would still be answered after its service went down.
    resposta.setHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    // Holds what the answer needs until it is sent. The responder and response can only be moved,
    // so they sit in a shared holder that the immediate or delayed lambda carries. The socket is
    // watched through a QPointer, which turns null if the socket is deleted while waiting.
    struct Pendente {
        QPointer<QTcpSocket> conexao;
        QHttpServerResponse resposta;
        QHttpServerResponder responder;
    };
    auto pendente = std::make_shared<Pendente>(Pendente{responder.socket(), std::move(resposta), std::move(responder)});
    auto entrega = [pendente] {
        // A client that gave up meanwhile has closed its connection and gets nothing.
        if (!pendente->conexao || pendente->conexao->state() != QAbstractSocket::ConnectedState)
            return;
        pendente->resposta.write(std::move(pendente->responder));
        // Disconnecting right after the write carries out the Connection: close header set above.
        pendente->conexao->disconnectFromHost();
    };
    // Slow mode delays every answer of that service by atrasoMs, 2000 ms by default, including
    // not-found answers. The timer is tied to this object, so a pending answer is dropped if the
    // simulator is destroyed first.
    if (ponto(s).modo == Modo::Lento)
        QTimer::singleShot(m_config.atrasoMs, this, entrega);
    else
        entrega();
}

// Every path gets a document whose host element is hostAnunciado, inserted as given; in failure
// mode the answer is a bodiless 500.
QHttpServerResponse SimuladorFabricante::lista(Modo modo) const
{
    if (modo == Modo::Falha)
        return semCorpo(Status::InternalServerError);
    return xml(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><servicos><host>") + m_config.hostAnunciado +
               QStringLiteral("</host></servicos>"));
}

QHttpServerResponse SimuladorFabricante::parceiro(Modo modo, const QHttpServerRequest &req) const
{
    // The body is read as a form; chave, tpreq and cnpj are its fields.
    const qesto::Documento d(qesto::documentoDoFormulario(req.body()));
    // The time key: milliseconds, hours, minutes and seconds, the five letters, today as year, day, month.
    const QString chave = QString::fromUtf8(QByteArray::fromBase64(d.valor(QStringLiteral("chave")).toLatin1()));
    // The decoded key must be 22 characters long. Positions 0 to 8 are not checked, 9 to 13 must
    // equal chaveParceiro, and the last 8 must be the hoje date written year, day, month, so a key
    // from another day fails.
    const bool chaveOk = chave.size() == 22 && chave.mid(9, 5) == m_config.chaveParceiro &&
                         chave.right(8) == m_config.hoje().toString(QStringLiteral("yyyyddMM"));
    // Failure mode, a bad key and a request type other than PART all get the same qesto failure
    // document, still with HTTP status 200.
    if (modo == Modo::Falha || !chaveOk || d.valor(QStringLiteral("tpreq")) != u"PART")
        return xml(qesto::respostaFalha());
    const QString cnpj = d.valor(QStringLiteral("cnpj"));
    for (const Empresa &e : empresas) {
        if (cnpj != QString::fromLatin1(e.cnpj))
            continue;
        // Elements are written in this fixed order, each as <name>value</name> holding the
        // record's UTF-8 text.
        const QList<QPair<QString, const char *>> campos = {
            {QStringLiteral("codigo"), e.codigo}, {QStringLiteral("cnpj"), e.cnpj}, {QStringLiteral("xNome"), e.nome},
            {QStringLiteral("xFant"), e.fantasia}, {QStringLiteral("xLgr"), e.lgr}, {QStringLiteral("nro"), e.nro},
            {QStringLiteral("xCpl"), e.cpl}, {QStringLiteral("xBairro"), e.bairro}, {QStringLiteral("xMun"), e.mun},
            {QStringLiteral("UF"), e.uf}, {QStringLiteral("CEP"), e.cep}, {QStringLiteral("fone"), e.fone},
            {QStringLiteral("IE"), e.ie}};
        QString doc = QStringLiteral("<qesto><resp><status>OK</status>");
        for (const auto &[nome, valor] : campos)
            doc += u'<' + nome + u'>' + QString::fromUtf8(valor) + QStringLiteral("</") + nome + u'>';
        return xml(doc + QStringLiteral("</resp></qesto>"));
    }
    // Unknown companies come back "OK" with an empty record.
    return xml(QStringLiteral("<qesto><resp><status>OK</status><cnpj></cnpj></resp></qesto>"));
}

// The JSON body's chave must equal the base64 of chaveServicos, and its dados member is the
// archive in base64. Failure mode gives a bodiless 500, and a wrong key gives a 403 with a FALHA
// document.
QHttpServerResponse SimuladorFabricante::envio(Modo modo, const QHttpServerRequest &req)
{
    const QString chaveEsperada = QString::fromLatin1(m_config.chaveServicos.toUtf8().toBase64());
    const QString corpo = QString::fromUtf8(req.body());
    if (modo == Modo::Falha)
        return semCorpo(Status::InternalServerError);
    if (valor_json(QStringLiteral("chave"), corpo) != chaveEsperada)
        return json(objetoJson({{QStringLiteral("status"), QStringLiteral("FALHA")}, {QStringLiteral("motivo"), QStringLiteral("Chave inválida")}}),
                    Status::Forbidden);
    const QByteArray dados = QByteArray::fromBase64(valor_json(QStringLiteral("dados"), corpo).toLatin1());
    // The decoded archive is recorded before any file is written, so envios() counts uploads even
    // with no folder set; the count also numbers the file, the first upload being
    // envio_000001.xml.
    m_envios << dados;
    if (!m_config.pastaEnvios.isEmpty()) {
        QFile f(QDir(m_config.pastaEnvios).filePath(QStringLiteral("envio_%1.xml").arg(m_envios.size(), 6, 10, QLatin1Char('0'))));
        // A file that cannot be opened is skipped, and the upload is still answered OK.
        if (f.open(QIODevice::WriteOnly))
            f.write(dados);
    }
    return json(objetoJson({{QStringLiteral("status"), QStringLiteral("OK")}}));
}

QHttpServerResponse SimuladorFabricante::consultaCep(Modo modo, const QHttpServerRequest &req)
{
    // Every outcome of the CEP lookup is sent with HTTP status 200; a failure shows only as FALHA
    // and a reason inside the JSON.
    const QString chaveEsperada = QString::fromLatin1(m_config.chaveServicos.toUtf8().toBase64());
    // The lookup is a JSON document, percent-encoded, as the whole query.
    const QString consulta = QString::fromUtf8(QByteArray::fromPercentEncoding(req.url().query(QUrl::FullyEncoded).toLatin1()));
    // The uf member is recorded before the mode and key are checked, so ultimaUf reflects even a
    // rejected lookup.
    m_ultimaUf = valor_json(QStringLiteral("uf"), consulta);
    auto falha = [](const QString &motivo) {
        return json(objetoJson({{QStringLiteral("status"), QStringLiteral("FALHA")}, {QStringLiteral("motivo"), motivo}}));
    };
    if (modo == Modo::Falha)
        return falha(QStringLiteral("Falha simulada"));
    if (valor_json(QStringLiteral("chave"), consulta) != chaveEsperada)
        return falha(QStringLiteral("Chave inválida"));
    // Dashes and dots are dropped, so 01001-000 and 01.001-000 both match 01001000.
    const QString cep = valor_json(QStringLiteral("cep"), consulta).remove(u'-').remove(u'.');
    // The UF filter is whatever qesto::valor_tag finds under uf in the recorded member. When that
    // is empty any UF matches; otherwise the row must carry that UF too.
    const QString uf = qesto::valor_tag(QStringLiteral("uf"), m_ultimaUf);
    for (const Cep &c : ceps) {
        if (cep != QString::fromLatin1(c.cep) || (!uf.isEmpty() && uf != QString::fromLatin1(c.uf)))
            continue;
        return json(objetoJson({{QStringLiteral("status"), QStringLiteral("OK")},
                                {QStringLiteral("CEP"), QString::fromLatin1(c.cep)},
                                {QStringLiteral("xLgr"), QString::fromUtf8(c.lgr)},
                                {QStringLiteral("xCpl"), QString::fromUtf8(c.cpl)},
                                {QStringLiteral("xBairro"), QString::fromUtf8(c.bairro)},
                                {QStringLiteral("xMun"), QString::fromUtf8(c.mun)},
                                {QStringLiteral("UF"), QString::fromLatin1(c.uf)},
                                {QStringLiteral("latitude"), QString::fromLatin1(c.lat)},
                                {QStringLiteral("longitude"), QString::fromLatin1(c.lon)}}));
    }
    // Reached when no row matches both the CEP and, if one was given, the UF.
    return falha(QStringLiteral("CEP não encontrado"));
}

} // namespace orvex::sim

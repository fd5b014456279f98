/*
 * Serves the image-challenge CNPJ query over HTTP. GET /desafio draws five random digits, stores
 * them under a new id and returns the id with the digits drawn as a base64 PNG. POST /consulta
 * takes an id, a CNPJ and an answer, removes the stored challenge and returns the configured
 * company object or a JSON error. The constructor only registers the routes, and nothing is served
 * until inicia binds the HTTP server to its listening TCP server. The challenge table is shared by
 * both routes and by the header's accessors, which hand a test the digits without reading the
 * image.
 */
#include "simulador_receita.h"

#include <QBuffer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRandomGenerator>
#include <QTcpServer>

namespace orvex::sim {

namespace {

// Every reply, success or error, is compact JSON with the given status, 200 when none is passed.
QHttpServerResponse json(const QJsonObject &o, QHttpServerResponse::StatusCode codigo = QHttpServerResponse::StatusCode::Ok)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), QJsonDocument(o).toJson(QJsonDocument::Compact), codigo);
}

// An error body has one member, e.g. {"erro":"..."} sent with 403 or 404.
QHttpServerResponse erro(const QString &texto, QHttpServerResponse::StatusCode codigo)
{
    return json({{QStringLiteral("erro"), texto}}, codigo);
}

} // namespace

QHash<QString, QJsonObject> SimuladorReceita::empresasPadrao()
{
    QJsonObject o{{QStringLiteral("tipo"), QStringLiteral("MATRIZ")},
                  {QStringLiteral("razao"), QStringLiteral("EMPRESA EXEMPLO LTDA")},
                  {QStringLiteral("porte"), QStringLiteral("ME")},
                  {QStringLiteral("abertura"), QStringLiteral("2010-03-15")},
                  {QStringLiteral("fantasia"), QStringLiteral("EXEMPLO")},
                  {QStringLiteral("endereco"), QStringLiteral("RUA DAS FLORES")},
                  {QStringLiteral("numero"), QStringLiteral("100")},
                  {QStringLiteral("complemento"), QStringLiteral("SALA 2")},
                  {QStringLiteral("bairro"), QStringLiteral("CENTRO")},
                  {QStringLiteral("cidade"), QStringLiteral("SAO PAULO")},
                  {QStringLiteral("uf"), QStringLiteral("SP")},
                  {QStringLiteral("cep"), QStringLiteral("01.001-000")},
                  {QStringLiteral("situacao"), QStringLiteral("ATIVA")},
                  {QStringLiteral("cnae_principal"), QStringLiteral("47.89-0-99 - Comércio varejista de outros produtos")},
                  {QStringLiteral("cnaes_secundarios"),
                   QJsonArray{QStringLiteral("47.51-2-01 - Comércio varejista de informática"),
                              QStringLiteral("95.11-8-00 - Reparação de computadores")}},
                  {QStringLiteral("email"), QStringLiteral("contato@exemplo.com.br")},
                  {QStringLiteral("telefone"), QStringLiteral("(11) 3333-4444")}};
    // Keyed by the 14 bare digits, which is exactly what /consulta looks up, so a CNPJ sent with
    // dots, slash or dash is not found.
    return {{QStringLiteral("11222333000181"), o}};
}

QByteArray imagem_desafio(const QString &digitos)
{
    // Segments a..g of each digit, as bits.
    static const int segmentos[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    // Each digit takes a 30-pixel cell after a 10-pixel margin, so five digits give a 170 by 60
    // image.
    QImage img(30 * int(digitos.size()) + 20, 60, QImage::Format_RGB32);
    img.fill(QColor(235, 235, 220));
    QPainter p(&img);
    auto *sorte = QRandomGenerator::global();
    // Forty grey 3-by-3 specks at random places, drawn before the digits so the digits paint over
    // them.
    for (int i = 0; i < 40; ++i)
        p.fillRect(sorte->bounded(img.width()), sorte->bounded(img.height()), 3, 3, QColor(150, 150, 150));
    for (int i = 0; i < digitos.size(); ++i) {
        const int s = segmentos[digitos.at(i).digitValue() % 10];
        // Each digit is lowered by a random 0 to 5 pixels, so the five don't sit on one line.
        const int x = 10 + i * 30, y = 8 + sorte->bounded(6);
        // Seven bars of a 20 by 43 figure in this order: top, upper right, lower right, bottom,
        // lower left, upper left, middle; bit k of the digit's mask turns on r[k].
        const QRect r[7] = {{x + 3, y, 14, 3},       {x + 17, y + 3, 3, 17},  {x + 17, y + 23, 3, 17}, {x + 3, y + 40, 14, 3},
                            {x, y + 23, 3, 17},       {x, y + 3, 3, 17},       {x + 3, y + 20, 14, 3}};
        for (int k = 0; k < 7; ++k)
            if (s & (1 << k))
                p.fillRect(r[k], QColor(30, 30, 90));
    }
    // The painter is ended before saving so that all drawing is finished in the image.
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return png;
}

// m_tcp is a child of m_http, which is a child of this object, so both are deleted with it; the
// route lambdas capture this.
SimuladorReceita::SimuladorReceita(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_http(new QHttpServer(this))
    , m_tcp(new QTcpServer(m_http))
{
    m_http->route(QStringLiteral("/desafio"), QHttpServerRequest::Method::Get, [this] {
        // Ids run d1, d2, … from a per-instance counter, so they are unique for this object's life
        // but repeat in a new process.
        const QString id = QStringLiteral("d%1").arg(++m_sequencia);
        QString digitos;
        for (int i = 0; i < 5; ++i)
            digitos += QChar(u'0' + QRandomGenerator::global()->bounded(10));
        // A challenge stays in the table until a query takes it; one that is never queried is
        // kept.
        m_desafios.insert(id, digitos);
        m_ultimo = id;
        return json({{QStringLiteral("id"), id}, {QStringLiteral("imagem"), QString::fromLatin1(imagem_desafio(digitos).toBase64())}});
    });
    m_http->route(QStringLiteral("/consulta"), QHttpServerRequest::Method::Post, [this](const QHttpServerRequest &req) {
        // A body that isn't a JSON object gives an empty object, so the id is empty and the
        // request falls to the 403 below.
        const QJsonObject pedido = QJsonDocument::fromJson(req.body()).object();
        const QString id = pedido.value(QStringLiteral("id")).toString();
        // take removes the challenge even when the answer or the CNPJ turns out wrong, so any
        // further attempt needs a new GET /desafio.
        const QString esperado = m_desafios.take(id); // one query per challenge
        // An unknown id yields an empty string and fails here; the answer is trimmed, so " 04711 "
        // matches the digits 04711.
        if (esperado.isEmpty() || pedido.value(QStringLiteral("resposta")).toString().trimmed() != esperado)
            return erro(QStringLiteral("Os caracteres da imagem não conferem. Peça uma nova imagem."),
                        QHttpServerResponse::StatusCode::Forbidden);
        const QString cnpj = pedido.value(QStringLiteral("cnpj")).toString();
        // Only an exact key counts: the CNPJ must be the 14 digits as stored.
        if (!m_config.empresas.contains(cnpj))
            return erro(QStringLiteral("CNPJ não encontrado na base da Receita Federal."), QHttpServerResponse::StatusCode::NotFound);
        return json(m_config.empresas.value(cnpj));
    });
}

bool SimuladorReceita::inicia(quint16 porta, QString *erro)
{
    // endereco defaults to localhost in Config, so without a change the server only accepts local
    // connections.
    if (!m_tcp->listen(m_config.endereco, porta)) {
        if (erro)
            *erro = m_tcp->errorString();
        return false;
    }
    // Routes are bound only after listen succeeded, so a failed start leaves nothing bound.
    m_http->bind(m_tcp);
    return true;
}

quint16 SimuladorReceita::porta() const
{
    // QTcpServer reports 0 while not listening, so this is 0 before a successful inicia.
    return m_tcp->serverPort();
}

} // namespace orvex::sim

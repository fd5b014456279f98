/*
 * Serves a shop's data folder to terminals over HTTP. MapaPastas turns a terminal's folder name
 * into a folder under the root, and ServidorArquivosLoja answers each request through it. The HTTP
 * server hands every request to atende, which checks the token, reads the request document from a
 * POST body or a GET query, and branches on its tpreq: ATIVO, PATH, ENVIO, UPLOAD, RECTXT or
 * DOWNLOAD. File and folder lookups go through MapaPastas::pasta and arquivo, which resolve each
 * step and refuse anything that lands outside the root. UPLOAD answers later: upload fetches the
 * file from the asking terminal and calls back, and the reply and its log line are sent from that
 * callback.
 */
#include "servidor_arquivos.h"

#include "net/arquivos.h"
#include "net/qesto.h"

#include "data/cp1252.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTextStream>
#include <QTimer>

namespace orvex::fileserver {

namespace {

// "\a\.\b//c" gives ["a", "b", "c"]. Both separators split, and empty and "." parts are dropped.
// ".." is kept so that callers can refuse it.
QStringList partesDoCaminho(QString caminho)
{
    caminho.replace(u'\\', u'/');
    QStringList partes;
    for (const QString &p : caminho.split(u'/'))
        if (!p.isEmpty() && p != u".")
            partes << p;
    return partes;
}

const QByteArray tipoXml = QByteArrayLiteral("text/xml; charset=utf-8");

// The status defaults to 200, so a FALHA document can go out as an ordinary reply.
RespostaHttp documento(const QString &doc, int codigo = 200)
{
    return RespostaHttp{codigo, tipoXml, doc.toUtf8()};
}

} // namespace

MapaPastas::MapaPastas(const QString &raiz, const QString &pastaDados)
    : m_raiz(QFileInfo(raiz).canonicalFilePath())
    , m_dados(partesDoCaminho(pastaDados))
{
    // An empty data-folder name, one containing "..", or a root that is not an existing directory
    // leaves m_raiz empty. That makes valido() false and refuses every lookup. canonicalFilePath
    // is also empty for a root that does not exist.
    if (m_dados.isEmpty() || m_dados.contains(QStringLiteral("..")) || !QFileInfo(m_raiz).isDir())
        m_raiz.clear();
}

bool MapaPastas::dentro(const QString &caminhoCanonico) const
{
    if (m_raiz.isEmpty() || caminhoCanonico.isEmpty())
        return false;
    // The trailing "/" keeps root /srv/loja from accepting /srv/lojax. A root that already ends in
    // "/" is not given a second one.
    return caminhoCanonico == m_raiz || caminhoCanonico.startsWith(m_raiz.endsWith(u'/') ? m_raiz : m_raiz + u'/');
}

std::optional<QStringList> MapaPastas::segmentos(const QString &pastaTerminal) const
{
    if (!valido() || !qesto::valor_seguro(pastaTerminal))
        return std::nullopt;
    const QStringList partes = partesDoCaminho(pastaTerminal);
    // Data folder "C:\Orvex\dados" and terminal name "c:/orvex/DADOS\xml\nfce" match part by part
    // in any case, leaving ["xml", "nfce"]. Each remaining part must then pass
    // nome_de_arquivo_valido.
    if (partes.size() < m_dados.size())
        return std::nullopt;
    for (qsizetype i = 0; i < m_dados.size(); ++i)
        if (partes.at(i).compare(m_dados.at(i), Qt::CaseInsensitive) != 0)
            return std::nullopt;
    const QStringList resto = partes.mid(m_dados.size());
    for (const QString &p : resto)
        if (!nome_de_arquivo_valido(p))
            return std::nullopt;
    return resto;
}

std::optional<QString> MapaPastas::pasta(const QString &pastaTerminal, bool criar, bool *ausente) const
{
    if (ausente)
        *ausente = false;
    const auto resto = segmentos(pastaTerminal);
    if (!resto)
        return std::nullopt;
    // One step at a time, so that no link inside the root can lead a step,
    // or a folder made on the way, outside it.
    QString atual = m_raiz;
    for (const QString &p : *resto) {
        const QString proximo = atual + u'/' + p;
        const QFileInfo info(proximo);
        // A dangling link does not count as existing, but it is not made over either. Its
        // canonical path comes out empty, which dentro refuses.
        if (!info.exists() && !info.isSymLink()) {
            if (!criar) {
                if (ausente)
                    *ausente = true;
                return std::nullopt;
            }
            // Makes a single level under the already resolved folder; any mkdir failure refuses
            // the whole name.
            if (!QDir(atual).mkdir(p))
                return std::nullopt;
        }
        const QString canonico = QFileInfo(proximo).canonicalFilePath();
        if (!dentro(canonico) || !QFileInfo(canonico).isDir())
            return std::nullopt;
        // Later steps start from the resolved path, so each one is checked where the folder really
        // is. When no parts follow the data folder, the root itself is returned.
        atual = canonico;
    }
    return atual;
}

std::optional<QString> MapaPastas::arquivo(const QString &pasta, const QString &nome) const
{
    if (!nome_de_arquivo_valido(nome))
        return std::nullopt;
    const QString caminho = pasta + u'/' + nome;
    const QFileInfo info(caminho);
    // A file that does not exist yet is allowed, and its unresolved path is returned for writing.
    // An existing file or link must resolve inside the root and must not be a directory.
    if (info.exists() || info.isSymLink()) {
        const QString canonico = info.canonicalFilePath();
        if (!dentro(canonico) || QFileInfo(canonico).isDir())
            return std::nullopt;
    }
    return caminho;
}

ServidorArquivosLoja::ServidorArquivosLoja(const Config &config, QTextStream &log, QObject *parent)
    : QObject(parent)
    , m_config(config)
    , m_mapa(config.raiz, config.pastaDados)
    , m_log(log)
    , m_http(config.limites, [this](const RequisicaoHttp &req, ServidorHttp::Responde r) { atende(req, r); })
    , m_rede(new QNetworkAccessManager(this))
{
}

ServidorArquivosLoja::~ServidorArquivosLoja() = default;

bool ServidorArquivosLoja::inicia(QString *erro)
{
    auto falha = [erro](const QString &motivo) {
        if (erro)
            *erro = motivo;
        return false;
    };
    if (!QFileInfo(m_config.raiz).isDir())
        return falha(QStringLiteral("a pasta raiz não existe: %1").arg(m_config.raiz));
    if (!m_mapa.valido())
        return falha(QStringLiteral("a pasta de dados dos terminais não foi informada ou não é válida: '%1'")
                         .arg(m_config.pastaDados));
    // This limit is stricter than main's, which only requires the token to be non-empty.
    if (m_config.token.size() < qesto::tamanhoMinimoToken)
        return falha(QStringLiteral("o token do servidor precisa de ao menos %1 caracteres").arg(qesto::tamanhoMinimoToken));
    QString motivo;
    if (!m_http.escuta(m_config.endereco, m_config.porta, &motivo))
        return falha(QStringLiteral("não foi possível ouvir em %1:%2: %3")
                         .arg(m_config.endereco.toString()).arg(m_config.porta).arg(motivo));
    return true;
}

void ServidorArquivosLoja::registra(const RequisicaoHttp &req, const QString &tpreq, const QString &detalhe,
                                    const QString &resultado)
{
    // Who asked what and how it went; never the token nor a file's contents.
    // Names come from the request: no control character of theirs reaches the log.
    auto limpo = [](QString t) {
        // Characters below 0x20 become "?", so a name carrying a newline cannot start a log line
        // of its own. An empty field becomes "-" so the space-separated fields keep their
        // positions.
        for (QChar &c : t)
            if (c.unicode() < 0x20)
                c = u'?';
        return t.isEmpty() ? QStringLiteral("-") : t;
    };
    m_log << QDateTime::currentDateTime().toString(Qt::ISODate) << ' ' << req.origem.toString() << ' ' << limpo(tpreq)
          << ' ' << limpo(detalhe) << ' ' << resultado << Qt::endl;
}

void ServidorArquivosLoja::atende(const RequisicaoHttp &req, const ServidorHttp::Responde &responde)
{
    // The token is checked before the document is read, so a refused request is logged without
    // tpreq or names.
    if (!qesto::tokenConfere(req.cabecalho(qesto::cabecalhoToken), m_config.token)) {
        registra(req, QString(), QString(), QStringLiteral("RECUSADO: token ausente ou errado"));
        responde(documento(qesto::respostaFalha(), 403));
        return;
    }
    QString doc;
    if (req.metodo == "POST")
        doc = qesto::documentoDoFormulario(req.corpo);
    else if (req.metodo == "GET")
        doc = qesto::documentoDaConsulta(req.consulta);
    else {
        registra(req, QString(), QString::fromLatin1(req.metodo), QStringLiteral("RECUSADO: método"));
        responde(documento(qesto::respostaFalha(), 405));
        return;
    }
    const qesto::Documento d(doc);
    const QString tpreq = d.valor(QStringLiteral("tpreq"));
    const QString pasta = d.valor(QStringLiteral("pasta"));
    const QString nome = d.valor(QStringLiteral("arquivo"));
    // For example "xml\nfce nota.xml", with "-" standing for an empty folder or file name.
    const QString detalhe = (pasta.isEmpty() ? QStringLiteral("-") : pasta) + u' ' + (nome.isEmpty() ? QStringLiteral("-") : nome);
    // Failures of a readable request default to status 200 with a FALHA document; only the
    // explicit callers pass 4xx codes.
    auto falha = [&](const QString &motivo, int codigo = 200) {
        registra(req, tpreq, detalhe, QStringLiteral("FALHA: ") + motivo);
        responde(documento(qesto::respostaFalha(), codigo));
    };
    auto ok = [&](const QString *texto = nullptr) {
        registra(req, tpreq, detalhe, QStringLiteral("OK"));
        responde(documento(qesto::resposta(QStringLiteral("OK"), texto)));
    };
    // The document must have its root, and the raw text must also contain "<req>".
    if (!d.temRaiz() || !doc.contains(QStringLiteral("<req>")))
        return falha(QStringLiteral("documento sem qesto/req"), 400);

    // The answer names the data folder as this server knows it, so a
    // terminal being set up can take the same name.
    if (tpreq == u"ATIVO")
        return ok(&m_config.pastaDados);
    if (tpreq == u"PATH")
        return m_mapa.pasta(pasta) ? ok() : falha(QStringLiteral("pasta inexistente ou recusada"));

    if (tpreq == u"ENVIO" || tpreq == u"UPLOAD") {
        // Both ENVIO and UPLOAD create missing folders before the file name is checked.
        const auto dir = m_mapa.pasta(pasta, true);
        const auto destino = dir ? m_mapa.arquivo(*dir, nome) : std::nullopt;
        if (!destino)
            return falha(QStringLiteral("pasta ou arquivo recusado"));
        if (tpreq == u"ENVIO")
            return grava_atomico(*destino, d.texto().toUtf8()) ? ok() : falha(QStringLiteral("não foi possível gravar"));
        const QString origem = d.valor(QStringLiteral("origem"));
        const QString textoPorta = d.valor(QStringLiteral("porta")).trimmed();
        bool portaOk = true;
        // An empty port means 80. Text like "abc" fails to convert, and "0" or "70000" is out of
        // range; all of these refuse the request.
        const uint porta = textoPorta.isEmpty() ? 80 : textoPorta.toUInt(&portaOk);
        if (origem.isEmpty() || !portaOk || porta == 0 || porta > 65535)
            return falha(QStringLiteral("origem ou porta inválida"));
        // The request is logged once here and again when the fetch ends.
        registra(req, tpreq, detalhe, QStringLiteral("buscando no terminal"));
        // atende returns before the fetch ends, so the callback keeps its own copies of req,
        // tpreq, detalhe and responde, and the reply is sent from there.
        upload(req, *destino, origem, quint16(porta), [this, req, tpreq, detalhe, responde](bool gravou, const QString &motivo) {
            registra(req, tpreq, detalhe, gravou ? QStringLiteral("OK") : QStringLiteral("FALHA: ") + motivo);
            responde(documento(gravou ? qesto::resposta(QStringLiteral("OK")) : qesto::respostaFalha()));
        });
        return;
    }

    if (tpreq == u"RECTXT" || tpreq == u"DOWNLOAD") {
        const bool texto = tpreq == u"RECTXT";
        bool ausente = false;
        const auto dir = m_mapa.pasta(pasta, false, &ausente);
        const auto caminho = dir ? m_mapa.arquivo(*dir, nome) : std::nullopt;
        // A missing file is an empty text for RECTXT, which a refusal is not.
        if ((ausente && nome_de_arquivo_valido(nome)) || (caminho && !QFileInfo::exists(*caminho))) {
            if (!texto)
                return falha(QStringLiteral("arquivo inexistente"), 404);
            const QString vazio;
            return ok(&vazio);
        }
        // A refusal keeps status 200 for RECTXT and uses 403 for DOWNLOAD; the same split holds
        // for the two failures below.
        if (!caminho)
            return falha(QStringLiteral("pasta ou arquivo recusado"), texto ? 200 : 403);
        QFile f(*caminho);
        // The size is checked before reading, so a file over the body limit is never loaded into
        // memory.
        if (f.size() > m_config.limites.corpo)
            return falha(QStringLiteral("arquivo grande demais"), texto ? 200 : 413);
        if (!f.open(QIODevice::ReadOnly))
            return falha(QStringLiteral("não foi possível ler"), texto ? 200 : 403);
        const QByteArray bytes = f.readAll();
        if (texto) {
            // RECTXT carries the content as text inside the XML answer; DOWNLOAD below sends the
            // raw bytes with no XML.
            const QString conteudo = texto_de_arquivo(bytes);
            return ok(&conteudo);
        }
        registra(req, tpreq, detalhe, QStringLiteral("OK"));
        responde(RespostaHttp{200, QByteArrayLiteral("application/octet-stream"), bytes});
        return;
    }
    // An unknown tpreq gets a FALHA document with status 200.
    falha(QStringLiteral("pedido desconhecido"));
}

void ServidorArquivosLoja::upload(const RequisicaoHttp &req, const QString &destino, const QString &origem,
                                  quint16 porta, std::function<void(bool, const QString &)> fim)
{
    // Only the terminal that asked is asked back, on the port it named.
    bool ipv4 = false;
    const QHostAddress terminal(req.origem.toIPv4Address(&ipv4));
    const QString host = ipv4 ? terminal.toString() : req.origem.toString();
    // Asks the terminal for a DOWNLOAD of origem, its own name for the file, sending this server's
    // token.
    QNetworkRequest pedido(qesto::endereco(host, porta,
                                           qesto::requisicao(QStringLiteral("DOWNLOAD"), {{QStringLiteral("arquivo"), origem}})));
    pedido.setRawHeader(qesto::cabecalhoToken, m_config.token.toUtf8());
    pedido.setRawHeader("Connection", "close");
    QNetworkReply *resposta = m_rede->get(pedido);

    // The buffer and the failure reason are shared by the three handlers below and live as long as
    // any of them.
    auto bytes = std::make_shared<QByteArray>();
    auto motivo = std::make_shared<QString>();
    const qint64 limite = m_config.limites.corpo;
    // Bytes pile up as they arrive. Past the body limit, the reason is set before abort, so
    // finished reports the size and not the abort error.
    connect(resposta, &QNetworkReply::readyRead, resposta, [resposta, bytes, motivo, limite] {
        *bytes += resposta->readAll();
        if (bytes->size() > limite) {
            *motivo = QStringLiteral("arquivo grande demais");
            resposta->abort();
        }
    });
    // The timer is a child of the reply, so it dies with it. It bounds the whole fetch from this
    // point.
    auto *relogio = new QTimer(resposta);
    relogio->setSingleShot(true);
    connect(relogio, &QTimer::timeout, resposta, [resposta, motivo] {
        *motivo = QStringLiteral("o terminal não entregou o arquivo a tempo");
        resposta->abort();
    });
    relogio->start(m_config.esperaEnvioMs);
    // The handler is tied to this object, so it is not run once the server is gone. deleteLater is
    // used because the reply is still emitting its signal.
    connect(resposta, &QNetworkReply::finished, this, [resposta, bytes, motivo, destino, fim] {
        resposta->deleteLater();
        *bytes += resposta->readAll();
        const int codigo = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant tamanho = resposta->header(QNetworkRequest::ContentLengthHeader);
        // A size abort or a timeout also sets an error, so the reason set earlier is checked
        // first.
        if (!motivo->isEmpty())
            return fim(false, *motivo);
        if (resposta->error() != QNetworkReply::NoError || codigo != 200)
            return fim(false, QStringLiteral("o terminal não entregou o arquivo (%1)").arg(codigo ? QString::number(codigo) : resposta->errorString()));
        // When the terminal sent a Content-Length, the number of bytes received must match it.
        if (tamanho.isValid() && tamanho.toLongLong() != bytes->size())
            return fim(false, QStringLiteral("arquivo incompleto"));
        // The message is used only when gravou is false.
        fim(grava_atomico(destino, *bytes), QStringLiteral("não foi possível gravar"));
    });
}

} // namespace orvex::fileserver

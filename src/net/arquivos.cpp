/*
 * Carries out file operations on the shop's data folder, either on the local disk under the
 * working folder or through the file server's qesto requests over HTTP. Each remote call resolves
 * the server's IPv4 address, posts the request with the token header, and treats any status other
 * than "OK" as a failure. Local writes go through QSaveFile, so a failed write leaves the old file
 * in place. An upload runs a one-shot server that the file server fetches the file from during the
 * request. A download lands in temp/ of the working folder and never leaves a partial or stale
 * file there.
 */
#include "arquivos.h"

#include "cliente_http.h"
#include "envio_unico.h"
#include "qesto.h"
#include "rede.h"

#include "data/cp1252.h"
#include "data/locais.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSaveFile>
#include <QTimer>

namespace orvex {

namespace {

const QString OK = QStringLiteral("OK");

// Copies in 64 KiB blocks into a QSaveFile. A read error or short write cancels the save, so
// commit returns false and the destination keeps its old contents.
bool copia_atomico(const QString &origem, const QString &destino)
{
    QFile de(origem);
    QSaveFile para(destino);
    if (!de.open(QIODevice::ReadOnly) || !para.open(QIODevice::WriteOnly))
        return false;
    char bloco[64 * 1024];
    // read returns 0 at the end of the file, which ends the loop, and a negative value on error.
    for (qint64 n; (n = de.read(bloco, sizeof bloco)) != 0;) {
        if (n < 0 || para.write(bloco, n) != n) {
            para.cancelWriting();
            break;
        }
    }
    return para.commit();
}

} // namespace

// A port outside 1–65535 keeps the default of 12003 for the server and 0 for uploads.
ConfigArquivos configArquivos(const ConfigTerminal &path, const QString &pastaTrabalho)
{
    ConfigArquivos c;
    c.local = path.booleano(QStringLiteral("local"));
    c.pastaTrabalho = pastaTrabalho;
    c.host = path.texto(QStringLiteral("hostserver")).trimmed();
    if (const int porta = path.inteiro(QStringLiteral("ARQ_Porta_Servidor")); porta > 0 && porta < 65536)
        c.porta = quint16(porta);
    c.token = path.texto(QStringLiteral("ARQ_Token_Servidor"));
    if (const int porta = path.inteiro(QStringLiteral("ARQ_Porta_Envio")); porta > 0 && porta < 65536)
        c.portaEnvio = quint16(porta);
    return c;
}

bool nome_de_arquivo_valido(const QString &arquivo)
{
    if (arquivo.isEmpty() || arquivo == u"." || arquivo == u"..")
        return false;
    for (const QChar c : arquivo)
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            return false;
    return true;
}

bool grava_atomico(const QString &caminho, const QByteArray &bytes)
{
    QSaveFile f(caminho);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size())
        return false; // not committed: the old file stays
    return f.commit();
}

ArquivosDados::ArquivosDados(ConfigArquivos config)
    : m_config(std::move(config))
    , m_cliente(std::make_unique<ClienteHttp>(m_config.esperaMs))
{
}

ArquivosDados::~ArquivosDados() = default;

// Backslashes become slashes before joining, so "dados\documentos" resolves to <working
// folder>/dados/documentos.
QString ArquivosDados::caminhoLocal(const QString &pasta) const
{
    return QDir(m_config.pastaTrabalho).absoluteFilePath(QString(pasta).replace(u'\\', u'/'));
}

QString ArquivosDados::baixado(const QString &arquivo) const
{
    return QDir(m_config.pastaTrabalho).absoluteFilePath(locais::pastaTemp + u'/' + arquivo);
}

QString ArquivosDados::ipServidor() const
{
    // An address or this machine needs no lookup; a name is looked up while
    // the windows keep painting, and a resolver that does not answer in time
    // counts as a name that cannot be resolved.
    const QHostAddress endereco(m_config.host);
    // An empty host is passed to ip_do_host, and an IPv4 literal is returned in normal form.
    // Anything else is looked up, including an IPv6 literal, which finds no IPv4 address and so
    // gives an empty result.
    if (m_config.host.isEmpty() || endereco.protocol() == QAbstractSocket::IPv4Protocol)
        return m_config.host.isEmpty() ? ip_do_host(QString()) : endereco.toString();
    QString ip;
    QEventLoop laco;
    // The timer and the lookup both quit the same loop, whichever comes first. On a timeout ip
    // stays empty, and since laco is the callback's context, a late answer is not delivered.
    QTimer::singleShot(m_config.esperaMs, &laco, &QEventLoop::quit);
    QHostInfo::lookupHost(m_config.host, &laco, [&](const QHostInfo &info) {
        for (const QHostAddress &a : info.addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                ip = a.toString();
                break;
            }
        laco.quit();
    });
    // Pending events are processed during the wait, but no key or mouse input, so the operator
    // cannot act mid-request.
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    return ip;
}

// No address and no answer both become qesto::respostaFalha(), so callers parse one kind of reply.
QString ArquivosDados::requisicao_servidor(const QString &documento)
{
    const QString ip = ipServidor();
    if (ip.isEmpty())
        return qesto::respostaFalha();
    const RespostaHttp r = m_cliente->post(qesto::endereco(ip, m_config.porta), qesto::corpoFormulario(documento),
                                           QByteArrayLiteral("application/x-www-form-urlencoded"),
                                           {{qesto::cabecalhoToken, m_config.token.toUtf8()}});
    return r.chegou() ? QString::fromUtf8(r.corpo) : qesto::respostaFalha();
}

bool ArquivosDados::pedeOk(const QString &documento)
{
    return qesto::Documento(requisicao_servidor(documento)).valor(QStringLiteral("status")) == OK;
}

bool ArquivosDados::servidor_ativo()
{
    // A local shop is always active and no request is made.
    if (m_config.local)
        return true;
    return pedeOk(qesto::requisicao(QStringLiteral("ATIVO"), {}));
}

std::optional<QString> ArquivosDados::pasta_do_servidor()
{
    if (m_config.local)
        return std::nullopt;
    // Sends the same ATIVO request as servidor_ativo and takes the answer's text as the data
    // folder's name.
    const qesto::Documento r(requisicao_servidor(qesto::requisicao(QStringLiteral("ATIVO"), {})));
    if (r.valor(QStringLiteral("status")) != OK)
        return std::nullopt;
    return r.texto();
}

bool ArquivosDados::pasta_existe(const QString &pasta)
{
    if (m_config.local)
        return QFileInfo(caminhoLocal(pasta)).isDir();
    // A folder that qesto::valor_seguro rejects gives false without a request.
    return qesto::valor_seguro(pasta) && pedeOk(qesto::requisicao(QStringLiteral("PATH"), {{QStringLiteral("pasta"), pasta}}));
}

bool ArquivosDados::envia_texto(const QString &texto, const QString &pasta, const QString &arquivo)
{
    if (!nome_de_arquivo_valido(arquivo) || !qesto::valor_seguro(pasta))
        return false;
    if (m_config.local) {
        const QString destino = caminhoLocal(pasta);
        // mkpath creates any missing folders before the write.
        return QDir().mkpath(destino) && grava_atomico(QDir(destino).filePath(arquivo), texto.toUtf8());
    }
    return pedeOk(qesto::requisicao(QStringLiteral("ENVIO"), {{QStringLiteral("pasta"), pasta},
                                                              {QStringLiteral("arquivo"), arquivo},
                                                              {qesto::elementoTexto, texto}}));
}

std::optional<QString> ArquivosDados::recebe_texto(const QString &pasta, const QString &arquivo)
{
    if (!nome_de_arquivo_valido(arquivo) || !qesto::valor_seguro(pasta))
        return std::nullopt;
    if (m_config.local) {
        QFile f(QDir(caminhoLocal(pasta)).filePath(arquivo));
        if (!f.exists())
            return QString();
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return texto_de_arquivo(f.readAll());
    }
    const qesto::Documento r(requisicao_servidor(qesto::requisicao(
        QStringLiteral("RECTXT"), {{QStringLiteral("pasta"), pasta}, {QStringLiteral("arquivo"), arquivo}})));
    if (r.valor(QStringLiteral("status")) != OK)
        return std::nullopt;
    return r.texto();
}

bool ArquivosDados::envia_arquivo(const QString &pasta, const QString &arquivo, const QString &origem)
{
    if (!nome_de_arquivo_valido(arquivo) || !qesto::valor_seguro(pasta) || !qesto::valor_seguro(origem) ||
        !QFileInfo(origem).isFile())
        return false;
    if (m_config.local) {
        const QString destino = caminhoLocal(pasta);
        return QDir().mkpath(destino) && copia_atomico(origem, QDir(destino).filePath(arquivo));
    }

    const QString ip = ipServidor();
    if (ip.isEmpty())
        return false;
    // The absolute path is sent as "origem", together with the port the one-shot server actually
    // took, which matters when portaEnvio is 0.
    const QString fonte = QFileInfo(origem).absoluteFilePath();
    ServidorEnvioUnico envio(QHostAddress(ip), m_config.token, fonte, m_config.esperaMs);
    if (!envio.inicia(m_config.portaEnvio))
        return false;
    // While the server fetches the file, its bytes going out keep the request alive.
    QObject::connect(&envio, &ServidorEnvioUnico::enviando, [this] { m_cliente->mantemVivo(); });
    const bool ok = pedeOk(qesto::requisicao(QStringLiteral("UPLOAD"),
                                             {{QStringLiteral("pasta"), pasta},
                                              {QStringLiteral("arquivo"), arquivo},
                                              {QStringLiteral("origem"), fonte},
                                              {QStringLiteral("porta"), QString::number(envio.porta())}}));
    // The one-shot server is stopped once the request returns, whether or not it succeeded.
    envio.para();
    return ok;
}

bool ArquivosDados::baixa_arquivo(const QString &pasta, const QString &arquivo)
{
    if (!nome_de_arquivo_valido(arquivo) || !qesto::valor_seguro(pasta))
        return false;
    const QString destino = baixado(arquivo);
    // temp/ is created first, since the download is saved directly into it.
    QDir(m_config.pastaTrabalho).mkpath(locais::pastaTemp);
    bool ok = false;
    if (m_config.local) {
        ok = copia_atomico(QDir(caminhoLocal(pasta)).filePath(arquivo), destino);
    } else if (const QString ip = ipServidor(); !ip.isEmpty()) {
        const QUrl url = qesto::endereco(ip, m_config.porta,
                                         qesto::requisicao(QStringLiteral("DOWNLOAD"), {{QStringLiteral("pasta"), pasta},
                                                                                        {QStringLiteral("arquivo"), arquivo}}));
        QSaveFile f(destino);
        if (f.open(QIODevice::WriteOnly)) {
            const RespostaHttp r = m_cliente->get(url, {{qesto::cabecalhoToken, m_config.token.toUtf8()}}, &f);
            // Only a 200 answer that wrote at least one byte is committed. Anything else is
            // cancelled, and the removal below clears any copy left from before.
            if (r.codigo == 200 && f.size() > 0)
                ok = f.commit();
            else
                f.cancelWriting();
        }
    }
    // A stale copy from an earlier download must not pass for this one.
    if (!ok)
        QFile::remove(destino);
    return ok;
}

} // namespace orvex

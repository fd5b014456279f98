/*
 * Sends one plain-text mail, with optional attachments, through libcurl's SMTP support.
 * envia_email checks the account and the message, initialises libcurl once per process, and then
 * runs transfere on a std::thread while a local Qt event loop waits. When the thread is done, it
 * queues a quit to that loop and passes its result back through the shared string falha. transfere
 * configures a single easy handle with the server URL, TLS, login, envelope, headers and a MIME
 * body, and the Lista objects free the curl string lists when they leave scope.
 */
#include "email.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include <curl/curl.h>

#include <memory>
#include <thread>

namespace orvex {

namespace {

// Lista owns one curl_slist; it lives until after curl_easy_perform, because libcurl keeps only
// the pointer to the list.
struct Lista {
    curl_slist *itens = nullptr;
    ~Lista() { curl_slist_free_all(itens); }
    void mais(const QString &texto) { itens = curl_slist_append(itens, texto.toUtf8().constData()); }
};

// A header's text in RFC 2047 words when it is not plain ASCII.
QString cabecalho(const QString &texto)
{
    // Any character outside 32..126, such as 'ç' or a tab, encodes the whole text as one Base64
    // encoded word; plain ASCII passes unchanged.
    for (const QChar c : texto)
        if (c.unicode() > 126 || c.unicode() < 32)
            return QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(texto.toUtf8().toBase64()) + QStringLiteral("?=");
    return texto;
}

QString endereco(const QString &texto)
{
    return u'<' + texto.trimmed() + u'>';
}

// The transfer itself, on a worker thread: nothing here touches Qt objects of other threads.
QString transfere(const ContaEmail &conta, const MensagemEmail &m)
{
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return QStringLiteral("Não foi possível iniciar o envio de e-mail.");
    CURL *c = curl.get();
    // A porta of 0 or less picks 465 for implicit TLS and 587 otherwise; a configured 25 stays 25.
    const int porta = conta.porta > 0 ? conta.porta : (conta.ssl ? 465 : 587);
    const QByteArray url = QStringLiteral("%1://%2:%3").arg(conta.ssl ? u"smtps" : u"smtp", conta.host.trimmed()).arg(porta).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // STARTTLS is requested only without implicit TLS, and CURLUSESSL_ALL makes the transfer fail
    // when the server cannot upgrade.
    if (!conta.ssl && conta.tls)
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = conta.ca.toUtf8();
    if (!ca.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    const QByteArray usuario = conta.usuario.toUtf8(), senha = conta.senha.toUtf8();
    // Without a user name no login is attempted and the password is never passed to libcurl.
    if (!usuario.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, senha.constData());
    }
    const QByteArray de = endereco(conta.remetente).toUtf8();
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    Lista destinos;
    // Both lists feed the envelope with blank entries skipped, while the To and Cc headers below
    // join the lists as they were given.
    for (const QString &d : m.para + m.copia)
        if (!d.trimmed().isEmpty())
            destinos.mais(endereco(d));
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinos.itens);
    // The whole transfer gets conta.esperaMs, and connecting gets at most 15 s of it: esperaMs
    // 60000 gives a 15000 ms connect limit, and 8000 gives 8000.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(conta.esperaMs));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMin(conta.esperaMs, 15000)));
    // NOSIGNAL stops libcurl from using signals for its timeouts, which matters off the main
    // thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);

    Lista cabecalhos;
    cabecalhos.mais(QStringLiteral("From: %1 %2").arg(cabecalho(conta.nomeRemetente), endereco(conta.remetente)));
    cabecalhos.mais(QStringLiteral("To: %1").arg(m.para.join(QStringLiteral(", "))));
    if (!m.copia.isEmpty())
        cabecalhos.mais(QStringLiteral("Cc: %1").arg(m.copia.join(QStringLiteral(", "))));
    cabecalhos.mais(QStringLiteral("Subject: %1").arg(cabecalho(m.assunto)));
    // For an SMTP MIME post, libcurl sends these entries as the message's top-level headers.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos.itens);

    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(c), &curl_mime_free);
    curl_mimepart *texto = curl_mime_addpart(mime.get());
    // Lines are joined with CRLF, the mail line ending; quoted-printable keeps non-ASCII text in
    // 7-bit lines.
    const QByteArray corpo = m.corpo.join(QStringLiteral("\r\n")).toUtf8();
    curl_mime_data(texto, corpo.constData(), size_t(corpo.size()));
    curl_mime_type(texto, "text/plain; charset=UTF-8");
    curl_mime_encoder(texto, "quoted-printable");
    for (const QString &anexo : m.anexos) {
        curl_mimepart *parte = curl_mime_addpart(mime.get());
        // A file that cannot be opened at this point ends the send before any connection, with the
        // same message as the earlier readability check.
        if (curl_mime_filedata(parte, QFile::encodeName(anexo).constData()) != CURLE_OK)
            return QStringLiteral("O anexo %1 não pôde ser lido.").arg(anexo);
        curl_mime_filename(parte, QFileInfo(anexo).fileName().toUtf8().constData());
        curl_mime_encoder(parte, "base64");
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    char detalhe[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detalhe);
    const CURLcode r = curl_easy_perform(c);
    if (r == CURLE_OK)
        return {};
    // The reason joins libcurl's generic text for the code with the detail it wrote into the
    // buffer.
    return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(curl_easy_strerror(r)), QString::fromUtf8(detalhe));
}

} // namespace

bool envia_email(const ContaEmail &conta, const MensagemEmail &mensagem, QString *erro)
{
    auto recusa = [erro](const QString &motivo) {
        if (erro)
            *erro = motivo;
        return false;
    };
    if (conta.host.trimmed().isEmpty())
        return recusa(QStringLiteral("O servidor de e-mail da loja não foi configurado."));
    if (mensagem.para.isEmpty() || mensagem.para.first().trimmed().isEmpty())
        return recusa(QStringLiteral("Não foi informado email do destinatário !!"));
    for (const QString &anexo : mensagem.anexos)
        if (!QFileInfo(anexo).isReadable())
            return recusa(QStringLiteral("O anexo %1 não pôde ser lido.").arg(anexo));

    // The function-local static runs curl_global_init once, on the first call, and every later
    // call reuses that outcome.
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!iniciado)
        return recusa(QStringLiteral("Não foi possível iniciar o envio de e-mail."));
    QEventLoop espera;
    QString falha;
    // Everything is captured by reference, and the join below keeps conta, mensagem and falha
    // alive for the thread's whole run.
    std::thread envio([&] {
        falha = transfere(conta, mensagem);
        // The quit is queued to the loop's thread; if the transfer ends before exec starts, the
        // queued quit still ends the loop once it runs.
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    espera.exec(QEventLoop::ExcludeUserInputEvents);
    envio.join();
    // An empty falha gives true; otherwise recusa stores the reason and yields false.
    return falha.isEmpty() || recusa(falha);
}

} // namespace orvex

/*
 * Sends raw print jobs to a CUPS queue over IPP. envia uses either the default connection or its
 * own connection to the configured server, confirms the queue exists, creates the job on the queue
 * and then streams the bytes as one raw document. If a step fails after the job exists, the job is
 * cancelled. Each failure names the printer, the step and CUPS's last error text.
 */
#include "cups.h"

#include <cups/cups.h>

#include <memory>

namespace orvex {

namespace {

// Deleter that closes the connection opened for a configured server on every return path; the
// default connection is never owned.
struct FechaHttp {
    void operator()(http_t *http) const { httpClose(http); }
};

ResultadoSpool falha(const QString &impressora, const char *etapa)
{
    return {ResultadoSpool::Falhou,
            QStringLiteral("%1 (%2): %3").arg(impressora, QString::fromUtf8(etapa), QString::fromUtf8(cupsLastErrorString())),
            {}};
}

// Create-Job on the queue itself. cupsCreateJob would look the destination up
// again and, on a connection other than the default one, may address the
// printer's device instead of its queue.
int criaTrabalho(http_t *http, const QByteArray &fila, const QByteArray &titulo)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     fila.constData());
    ipp_t *pedido = ippNewRequest(IPP_OP_CREATE_JOB);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, titulo.constData());
    const QByteArray recurso = "/printers/" + fila;
    ipp_t *resposta = cupsDoRequest(http, pedido, recurso.constData()); // frees the request
    ipp_attribute_t *id = ippFindAttribute(resposta, "job-id", IPP_TAG_INTEGER);
    // Statuses up to OK_EVENTS_COMPLETE are the successful ones; 0 marks that no job was made, and
    // envia reports that as a failure.
    const int trabalho = cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE && id ? ippGetInteger(id, 0) : 0;
    ippDelete(resposta);
    return trabalho;
}

} // namespace

ResultadoSpool SpoolerCups::envia(const QString &impressora, const QString &nomeTrabalho, const QByteArray &dados)
{
    // An empty name would mean CUPS's default printer; a terminal prints only where it was told to.
    if (impressora.trimmed().isEmpty())
        return {ResultadoSpool::NaoEncontrada, {}, {}};

    std::unique_ptr<http_t, FechaHttp> conexao;
    http_t *http = CUPS_HTTP_DEFAULT;
    if (!m_servidor.isEmpty()) {
        // The server is split at the last colon. "srv:631" gives dois 3, host "srv" and port 631.
        // With no colon, dois is -1, left keeps the whole text as host and the default IPP port is
        // used.
        const qsizetype dois = m_servidor.lastIndexOf(u':');
        const QByteArray host = m_servidor.left(dois).toUtf8();
        const int porta = dois < 0 ? ippPort() : m_servidor.mid(dois + 1).toInt();
        conexao.reset(httpConnect2(host.constData(), porta, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                   m_esperaMs, nullptr));
        if (!conexao)
            return {ResultadoSpool::Falhou, QStringLiteral("O servidor de impressão %1 não responde.").arg(m_servidor), {}};
        http = conexao.get();
    }

    const QByteArray fila = impressora.trimmed().toUtf8();
    const QByteArray titulo = nomeTrabalho.toUtf8();
    cups_dest_t *destino = cupsGetNamedDest(http, fila.constData(), nullptr);
    if (!destino) {
        const ipp_status_t erro = cupsLastError();
        // No destination with status OK or not-found means the queue does not exist, which is
        // reported separately from a failed query.
        if (erro == IPP_STATUS_OK || erro == IPP_STATUS_ERROR_NOT_FOUND)
            return {ResultadoSpool::NaoEncontrada, {}, {}};
        return falha(impressora, "consulta");
    }
    // The destination was looked up only to confirm the queue exists, so it is freed at once.
    cupsFreeDests(1, destino);

    const int trabalho = criaTrabalho(http, fila, titulo);
    if (trabalho == 0)
        return falha(impressora, "criação do trabalho");
    if (cupsStartDocument(http, fila.constData(), trabalho, titulo.constData(), CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
        const auto r = falha(impressora, "início do documento");
        // The job already exists on the server, so it is cancelled rather than left without a
        // document.
        cupsCancelJob2(http, fila.constData(), trabalho, 0);
        return r;
    }
    // Empty data skips the write, so the job is still finished and sent with no bytes.
    if (!dados.isEmpty() && cupsWriteRequestData(http, dados.constData(), size_t(dados.size())) != HTTP_STATUS_CONTINUE) {
        const auto r = falha(impressora, "envio dos dados");
        // The open document request is ended before the job is cancelled.
        cupsFinishDocument(http, fila.constData());
        cupsCancelJob2(http, fila.constData(), trabalho, 0);
        return r;
    }
    if (cupsFinishDocument(http, fila.constData()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return falha(impressora, "fim do documento");
    return {};
}

} // namespace orvex

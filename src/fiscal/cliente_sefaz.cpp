/*
 * Sends one SOAP 1.2 request to the state authoriser and returns its ret… element. The free
 * functions map each ServicoSefaz to its table name, WSDL namespace and operation, which give the
 * nfeDadosMsg namespace and the action in the content type. ClienteSefaz::chama resolves the
 * address through the TabelaWebservices held by reference, which must outlive the client. It then
 * builds a TLS configuration from the shared certificate, posts the envelope and cuts the ret…
 * element out of the body with retorno_soap.
 */
#include "cliente_sefaz.h"

#include "certificado.h"
#include "webservices_nfce.h"

#include "net/cliente_http.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>
#include <QXmlStreamReader>

#include <openssl/bio.h>
#include <openssl/pem.h>

namespace orvex {

namespace {

const QString nfe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// The private key as PEM, only in memory, for Qt's TLS.
QByteArray chavePem(const Certificado &c)
{
    // The key is written unencrypted into a memory BIO and copied into the QByteArray before the
    // BIO is freed, since dados points into the BIO's own buffer; any failure leaves the result
    // empty.
    BIO *bio = BIO_new(BIO_s_mem());
    QByteArray pem;
    if (bio && PEM_write_bio_PrivateKey(bio, c.chavePrivada(), nullptr, nullptr, 0, nullptr, nullptr) == 1) {
        char *dados = nullptr;
        const long n = BIO_get_mem_data(bio, &dados);
        pem = QByteArray(dados, int(n));
    }
    BIO_free(bio);
    return pem;
}

} // namespace

QString nome_servico(ServicoSefaz servico)
{
    switch (servico) {
    case ServicoSefaz::Autorizacao:
        return QStringLiteral("NFeAutorizacao4");
    case ServicoSefaz::RetAutorizacao:
        return QStringLiteral("NFeRetAutorizacao4");
    case ServicoSefaz::ConsultaProtocolo:
        return QStringLiteral("NFeConsultaProtocolo4");
    case ServicoSefaz::StatusServico:
        return QStringLiteral("NFeStatusServico4");
    case ServicoSefaz::RecepcaoEvento:
        return QStringLiteral("NFeRecepcaoEvento4");
    case ServicoSefaz::Inutilizacao:
        return QStringLiteral("NFeInutilizacao4");
    case ServicoSefaz::ConsultaCadastro:
        return QStringLiteral("CadConsultaCadastro4");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

QString namespace_servico(ServicoSefaz servico)
{
    return QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/") + nome_servico(servico);
}

QString operacao_servico(ServicoSefaz servico)
{
    switch (servico) {
    case ServicoSefaz::Autorizacao:
        return QStringLiteral("nfeAutorizacaoLote");
    case ServicoSefaz::RetAutorizacao:
        return QStringLiteral("nfeRetAutorizacaoLote");
    case ServicoSefaz::ConsultaProtocolo:
        return QStringLiteral("nfeConsultaNF");
    case ServicoSefaz::StatusServico:
        return QStringLiteral("nfeStatusServicoNF");
    case ServicoSefaz::RecepcaoEvento:
        return QStringLiteral("nfeRecepcaoEvento");
    case ServicoSefaz::Inutilizacao:
        return QStringLiteral("nfeInutilizacaoNF");
    case ServicoSefaz::ConsultaCadastro:
        return QStringLiteral("consultaCadastro");
    }
    return {};
}

QByteArray envelope_soap(ServicoSefaz servico, const QByteArray &payload)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                             "<nfeDadosMsg xmlns=\"") +
           namespace_servico(servico).toUtf8() + "\">" + payload + "</nfeDadosMsg></soap:Body></soap:Envelope>";
}

QByteArray retorno_soap(const QByteArray &resposta)
{
    // Offsets count characters, so the text is read as characters.
    const QString texto = QString::fromUtf8(resposta);
    QXmlStreamReader r(texto);
    while (!r.atEnd()) {
        r.readNext();
        // Only the first start element in the NF-e namespace whose local name begins with "ret" is
        // taken; SOAP wrappers and all else are skipped.
        if (!r.isStartElement() || r.namespaceUri() != nfe || !r.name().startsWith(u"ret"))
            continue;
        // The element whole, as it came: from its start tag to its matching end.
        const qsizetype inicio = texto.lastIndexOf(u'<', r.characterOffset() - 1);
        r.skipCurrentElement();
        if (r.hasError() || inicio < 0)
            return {};
        return texto.mid(inicio, r.characterOffset() - inicio).toUtf8();
    }
    return {};
}

ClienteSefaz::ClienteSefaz(ConfigSefaz config, std::shared_ptr<const Certificado> certificado,
                           const TabelaWebservices &tabela)
    : m_config(std::move(config))
    , m_certificado(std::move(certificado))
    , m_tabela(tabela)
{
}

ClienteSefaz::~ClienteSefaz() = default;

std::optional<QString> ClienteSefaz::endereco(ServicoSefaz servico) const
{
    const auto url = m_tabela.endereco(m_config.uf, m_config.tpAmb, nome_servico(servico));
    // With no base set, the table's answer is returned as is, including when it has no address.
    if (!url || m_config.urlBase.trimmed().isEmpty())
        return url;
    // The base replaces where the service lives, never what it is.
    const QUrl original(*url);
    QUrl base(m_config.urlBase.trimmed());
    // Only the path survives from the table: its /ws/…asmx path, say, is kept and put on the
    // base's scheme, host and port.
    base.setPath(original.path());
    return base.toString();
}

RespostaSefaz ClienteSefaz::chama(ServicoSefaz servico, const QByteArray &payload)
{
    RespostaSefaz r;
    const auto url = endereco(servico);
    if (!url) {
        r.erro = QStringLiteral("Não há endereço do serviço %1 para a UF %2.").arg(nome_servico(servico), m_config.uf);
        return r;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (m_certificado) {
        ssl.setLocalCertificate(QSslCertificate(m_certificado->certificadoDer(), QSsl::Der));
        ssl.setPrivateKey(QSslKey(chavePem(*m_certificado), QSsl::Rsa, QSsl::Pem));
    }
    // A configured bundle replaces the default CA list outright; a path with no readable PEM
    // certificate stops the call before any connection.
    if (!m_config.caAutorizador.trimmed().isEmpty()) {
        const auto autoridades = QSslCertificate::fromPath(m_config.caAutorizador.trimmed(), QSsl::Pem);
        if (autoridades.isEmpty()) {
            r.erro = QStringLiteral("Os certificados do autorizador não foram encontrados em %1.").arg(m_config.caAutorizador);
            return r;
        }
        ssl.setCaCertificates(autoridades);
    }
    ClienteHttp http(m_config.tempoLimiteMs);
    http.defineSsl(ssl);
    // The SOAP 1.2 action travels in the content type as namespace/operation, e.g.
    // …/wsdl/NFeStatusServico4/nfeStatusServicoNF.
    const QByteArray tipo = QByteArrayLiteral("application/soap+xml; charset=utf-8; action=\"") +
                            namespace_servico(servico).toUtf8() + '/' + operacao_servico(servico).toUtf8() + '"';
    const RespostaHttp resposta = http.post(QUrl(*url), envelope_soap(servico, payload), tipo);
    // Status 0 is taken as no answer at all, so chegou stays false and the outcome of the send is
    // unknown.
    if (resposta.codigo == 0) {
        r.erro = QStringLiteral("Sem resposta do autorizador (%1).").arg(QUrl(*url).host());
        return r;
    }
    // Any HTTP status counts as an answer, errors included; the body is still searched, and only a
    // missing ret… element sets erro.
    r.chegou = true;
    r.http = resposta.codigo;
    r.retorno = retorno_soap(resposta.corpo);
    if (r.retorno.isEmpty())
        r.erro = QStringLiteral("O autorizador respondeu sem um retorno reconhecível (HTTP %1).").arg(resposta.codigo);
    return r;
}

} // namespace orvex

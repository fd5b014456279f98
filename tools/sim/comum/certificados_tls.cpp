/*
 * Makes a throwaway test CA and a server certificate it signs, writes both as PEM files, and
 * builds a Qt server TLS configuration from such files. gera_certificados_tls generates two RSA
 * 2048 keys. It has certificado make the self-signed CA, then the server certificate signed with
 * the CA key, and writes both certificates and the server key into one folder. certificado fills
 * in the version, serial, validity, subject and issuer, adds extensions one by one through
 * extensao, and signs with SHA-256. tls_do_servidor reads those files back and asks clients for
 * certificates only when it is given a CA file for them.
 */
#include "certificados_tls.h"

#include <QSslCertificate>

#include <QSslSocket>

#include <QSslKey>

#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace orvex::sim {

namespace {

// With these deleters, keys and certificates are freed on every early return.
struct LiberaChave {
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
};
struct LiberaX509 {
    void operator()(X509 *p) const { X509_free(p); }
};
using Chave = std::unique_ptr<EVP_PKEY, LiberaChave>;
using X509Ptr = std::unique_ptr<X509, LiberaX509>;

bool extensao(X509 *certificado, X509 *emissor, int nid, const char *valor)
{
    X509V3_CTX ctx;
    // The context links issuer and subject, so values such as "keyid" and "hash" can be taken from
    // the right certificate.
    X509V3_set_ctx(&ctx, emissor, certificado, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(certificado, ext, -1);
    // X509_add_ext stores its own copy, so the extension built here is freed either way.
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `chave`, signed by `emissor` (itself when null).
X509Ptr certificado(EVP_PKEY *chave, const char *nome, long serie, X509 *emissor, EVP_PKEY *chaveEmissor)
{
    X509Ptr x(X509_new());
    // Version value 2 means X.509 v3, which the extensions need. Validity runs from an hour before
    // now to 365 days ahead.
    if (!x || !X509_set_version(x.get(), 2) || !ASN1_INTEGER_set(X509_get_serialNumber(x.get()), serie) ||
        !X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(x.get()), 365L * 24 * 3600) || !X509_set_pubkey(x.get(), chave))
        return {};
    X509_NAME *sujeito = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(sujeito, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("Orvex"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(sujeito, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(nome), -1, -1,
                               0);
    // With no issuer, the certificate is self-signed: its issuer name is its own subject.
    X509 *assinante = emissor ? emissor : x.get();
    if (!X509_set_issuer_name(x.get(), X509_get_subject_name(assinante)))
        return {};
    const bool ok =
        emissor ? extensao(x.get(), assinante, NID_basic_constraints, "critical,CA:FALSE") &&
                      extensao(x.get(), assinante, NID_key_usage, "critical,digitalSignature,keyEncipherment") &&
                      extensao(x.get(), assinante, NID_ext_key_usage, "serverAuth") &&
                      extensao(x.get(), assinante, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
                      extensao(x.get(), assinante, NID_authority_key_identifier, "keyid")
                : extensao(x.get(), assinante, NID_basic_constraints, "critical,CA:TRUE") &&
                      extensao(x.get(), assinante, NID_key_usage, "critical,keyCertSign,cRLSign") &&
                      extensao(x.get(), assinante, NID_subject_key_identifier, "hash");
    // Signed with chaveEmissor; for the CA the caller passes the CA's own key.
    if (!ok || !X509_sign(x.get(), chaveEmissor, EVP_sha256()))
        return {};
    return x;
}

bool gravaCertificado(const QString &arquivo, X509 *x)
{
    BIO *bio = BIO_new_file(QFile::encodeName(arquivo).constData(), "w");
    const bool ok = bio && PEM_write_bio_X509(bio, x);
    BIO_free(bio);
    return ok;
}

bool gravaChave(const QString &arquivo, EVP_PKEY *chave)
{
    // Owner-only before the key goes in.
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Permissions are set while the file is still empty. The key is then written through a second
    // open of the same path, which truncates the file and keeps those permissions.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.close();
    BIO *bio = BIO_new_file(QFile::encodeName(arquivo).constData(), "w");
    // Written without a cipher, so the key file is plain PEM.
    const bool ok = bio && PEM_write_bio_PrivateKey(bio, chave, nullptr, nullptr, 0, nullptr, nullptr);
    BIO_free(bio);
    return ok;
}

} // namespace

bool gera_certificados_tls(const QString &pasta, CertificadosTls *arquivos, QString *erro, const QString &servico)
{
    const auto falha = [erro](const QString &porque) {
        if (erro)
            *erro = porque;
        return false;
    };
    if (!QDir().mkpath(pasta))
        return falha(QStringLiteral("não foi possível criar %1").arg(pasta));
    Chave chaveAc(EVP_RSA_gen(2048));
    Chave chaveServidor(EVP_RSA_gen(2048));
    if (!chaveAc || !chaveServidor)
        return falha(QStringLiteral("não foi possível gerar as chaves RSA"));
    // With servico "sefaz", the CA is named "Orvex SEFAZ de Teste AC" and its file is
    // ac-sefaz.pem.
    const QByteArray nomeAc = "Orvex " + servico.toUpper().toUtf8() + " de Teste AC";
    X509Ptr ac = certificado(chaveAc.get(), nomeAc.constData(), 1, nullptr, chaveAc.get());
    // The CA has serial 1 and the server certificate serial 2. The server certificate is made only
    // if the CA was.
    X509Ptr servidor = ac ? certificado(chaveServidor.get(), "127.0.0.1", 2, ac.get(), chaveAc.get()) : X509Ptr();
    if (!servidor)
        return falha(QStringLiteral("não foi possível gerar os certificados"));
    const QDir dir(pasta);
    CertificadosTls a{dir.absoluteFilePath(QStringLiteral("ac-") + servico.toLower() + QStringLiteral(".pem")),
                      dir.absoluteFilePath(QStringLiteral("servidor.pem")),
                      dir.absoluteFilePath(QStringLiteral("servidor-chave.pem"))};
    // *arquivos is filled only after all three files are written.
    if (!gravaCertificado(a.ac, ac.get()) || !gravaCertificado(a.certificado, servidor.get()) ||
        !gravaChave(a.chave, chaveServidor.get()))
        return falha(QStringLiteral("não foi possível gravar os certificados em %1").arg(pasta));
    *arquivos = a;
    return true;
}

std::optional<QSslConfiguration> tls_do_servidor(const CertificadosTls &arquivos, const QString &acClientes, QString *erro)
{
    auto falha = [erro](const QString &porque) -> std::optional<QSslConfiguration> {
        if (erro)
            *erro = porque;
        return std::nullopt;
    };
    const QList<QSslCertificate> cadeia = QSslCertificate::fromPath(arquivos.certificado);
    QFile arquivoChave(arquivos.chave);
    // An unreadable key file gives empty bytes, which makes a null key and the failure below.
    const QSslKey chave(arquivoChave.open(QIODevice::ReadOnly) ? arquivoChave.readAll() : QByteArray(), QSsl::Rsa);
    if (cadeia.isEmpty() || chave.isNull())
        return falha(QStringLiteral("certificado ou chave do servidor ilegível"));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(cadeia);
    tls.setPrivateKey(chave);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    if (acClientes.isEmpty()) {
        // With no client CA, no client certificate is asked for.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        return tls;
    }
    const QList<QSslCertificate> acs = QSslCertificate::fromPath(acClientes);
    if (acs.isEmpty())
        return falha(QStringLiteral("nenhuma AC de clientes em %1").arg(acClientes));
    tls.setCaCertificates(acs);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer); // no client certificate, no connection
    return tls;
}

} // namespace orvex::sim

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <openssl/x509.h>
#include <openssl/types.h>

#include <memory>
#include <optional>

namespace orvex {

using CadeiaX509 = STACK_OF(X509);

// The emitter's A1 certificate: its private key, its own certificate and the
// chain that came with it. Read from a PKCS#12 file (.pfx/.p12) or from PEM
// files; it signs the documents and identifies the terminal to the
// authoriser. Move-only: the OpenSSL objects have one owner.
class Certificado
{
public:
    // The password is only handed to OpenSSL; no message ever carries it.
    static std::optional<Certificado> dePfx(const QString &arquivo, const QString &senha, QString *erro);
    // The certificate file may carry the chain after the certificate itself.
    static std::optional<Certificado> dePem(const QString &arquivoCertificado, const QString &arquivoChave,
                                            const QString &senhaChave, QString *erro);

    Certificado(Certificado &&) noexcept;
    Certificado &operator=(Certificado &&) noexcept;
    ~Certificado();

    // The holder's CNPJ (14 characters): the ICP-Brasil otherName 2.16.76.1.3.3 in
    // subjectAltName, or else what follows the ':' of the subject's CN ("RAZAO:CNPJ").
    QString cnpj() const;
    QString titular() const; // the subject's CN
    QString emissor() const; // the issuer's CN
    QString numeroSerie() const; // in capital hexadecimal, no separators
    QDateTime validoDe() const;
    QDateTime validoAte() const;
    bool valido(const QDateTime &momento) const { return momento >= validoDe() && momento <= validoAte(); }

    QByteArray certificadoDer() const;
    QString certificadoBase64() const; // DER in one line of Base64, as X509Certificate holds it

    // For the signer and the TLS client; the objects stay owned by this one.
    EVP_PKEY *chavePrivada() const { return m_chave.get(); }
    X509 *x509() const { return m_certificado.get(); }
    CadeiaX509 *cadeia() const { return m_cadeia.get(); }

private:
    struct LiberaChave {
        void operator()(EVP_PKEY *p) const;
    };
    struct LiberaX509 {
        void operator()(X509 *p) const;
    };
    struct LiberaCadeia {
        void operator()(CadeiaX509 *p) const;
    };

    Certificado(EVP_PKEY *chave, X509 *certificado, CadeiaX509 *cadeia);

    std::unique_ptr<EVP_PKEY, LiberaChave> m_chave;
    std::unique_ptr<X509, LiberaX509> m_certificado;
    std::unique_ptr<CadeiaX509, LiberaCadeia> m_cadeia;
};

// What a homologation certificate is made of.
struct DadosCertificadoTeste {
    QString cnpj; // 14 characters
    QString razaoSocial;
    QString pasta; // receives certificado.pfx and ac.pem
    QString senha; // of certificado.pfx
    int diasValidade = 365;
};

// A test certificate shaped like an ICP-Brasil e-CNPJ, for homologation and the
// demo shop: a self-signed "Orvex AC de Teste" and an end certificate it signs
// (RSA 2048, SHA-256, CN "RAZAO:CNPJ", the CNPJ in otherName 2.16.76.1.3.3).
// Writes certificado.pfx (key, certificate and the test CA) and ac.pem, which
// a verifier trusts to check the signatures.
bool gera_certificado_teste(const DadosCertificadoTeste &d, QString *erro);

// The certificate as the PFX files of older tools were written (RC2-40 for
// the certificates, 3DES for the key, SHA-1 MAC), which OpenSSL 3 reads only
// with its legacy provider.
bool exporta_pfx_legado(const Certificado &c, const QString &arquivo, const QString &senha, QString *erro);

} // namespace orvex

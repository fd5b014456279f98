#include "certificado.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>

namespace orvex {

namespace {

// ICP-Brasil: the CNPJ of the company that holds an e-CNPJ.
const char *const oidCnpj = "2.16.76.1.3.3";

template <typename T, void (*libera)(T *)> struct Libera {
    void operator()(T *p) const { libera(p); }
};
using Bio = std::unique_ptr<BIO, Libera<BIO, BIO_free_all>>;
using Pkcs12 = std::unique_ptr<PKCS12, Libera<PKCS12, PKCS12_free>>;
using Chave = std::unique_ptr<EVP_PKEY, Libera<EVP_PKEY, EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Libera<X509, X509_free>>;
using Nomes = std::unique_ptr<GENERAL_NAMES, Libera<GENERAL_NAMES, GENERAL_NAMES_free>>;
using Objeto = std::unique_ptr<ASN1_OBJECT, Libera<ASN1_OBJECT, ASN1_OBJECT_free>>;
using Bignum = std::unique_ptr<BIGNUM, Libera<BIGNUM, BN_free>>;

void liberaCadeia(CadeiaX509 *cadeia)
{
    sk_X509_pop_free(cadeia, X509_free);
}
using Cadeia = std::unique_ptr<CadeiaX509, Libera<CadeiaX509, liberaCadeia>>;

// The reason of the last OpenSSL failure, and the queue emptied so it does not
// leak into the next call's message.
QString erroOpenssl()
{
    const unsigned long codigo = ERR_peek_last_error();
    ERR_clear_error();
    const char *razao = codigo ? ERR_reason_error_string(codigo) : nullptr;
    return razao ? QString::fromLatin1(razao) : QStringLiteral("erro desconhecido");
}

QString caminhoLegivel(const QString &arquivo)
{
    return QDir::toNativeSeparators(arquivo);
}

std::optional<QByteArray> leArquivo(const QString &arquivo, const QString &tipo, QString *erro)
{
    if (!QFileInfo(arquivo).isFile()) {
        *erro = QStringLiteral("Arquivo %1 não encontrado: %2").arg(tipo, caminhoLegivel(arquivo));
        return std::nullopt;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        *erro = QStringLiteral("Não foi possível abrir o arquivo %1 %2: %3")
                    .arg(tipo, caminhoLegivel(arquivo), f.errorString());
        return std::nullopt;
    }
    return f.readAll();
}

Bio bioDe(const QByteArray &bytes)
{
    return Bio(BIO_new_mem_buf(bytes.constData(), static_cast<int>(bytes.size())));
}

QByteArray bytesDe(BIO *bio)
{
    char *dados = nullptr;
    const long tamanho = BIO_get_mem_data(bio, &dados);
    return QByteArray(dados, tamanho);
}

// Old PFX files protect the certificates with RC2-40, which OpenSSL 3 keeps in
// its "legacy" provider. Once it is loaded the default provider must be
// loaded by hand too, or the default context would offer only the legacy one.
// They stay loaded for the life of the process and are unloaded at exit,
// before OpenSSL's own clean-up (which does not free the legacy provider).
bool carregaProvedorLegado()
{
    struct Provedores {
        OSSL_PROVIDER *legado = OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER *padrao = OSSL_PROVIDER_load(nullptr, "default");
        ~Provedores()
        {
            if (legado)
                OSSL_PROVIDER_unload(legado);
            if (padrao)
                OSSL_PROVIDER_unload(padrao);
        }
    };
    static const Provedores provedores;
    return provedores.legado && provedores.padrao;
}

// OpenSSL's own rule for an empty password: some tools write it as no password at all.
bool senhaConfere(PKCS12 *p12, const QByteArray &senha)
{
    if (!PKCS12_mac_present(p12))
        return true;
    if (senha.isEmpty())
        return PKCS12_verify_mac(p12, nullptr, 0) || PKCS12_verify_mac(p12, "", 0);
    return PKCS12_verify_mac(p12, senha.constData(), static_cast<int>(senha.size()));
}

QString textoUtf8(const ASN1_STRING *s)
{
    unsigned char *utf8 = nullptr;
    const int tamanho = ASN1_STRING_to_UTF8(&utf8, s);
    if (tamanho < 0)
        return {};
    QString texto = QString::fromUtf8(reinterpret_cast<const char *>(utf8), tamanho);
    OPENSSL_free(utf8);
    return texto;
}

QString nomeComum(const X509_NAME *nome)
{
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i < 0)
        return {};
    return textoUtf8(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
}

// A CNPJ as the certificate writes it: 14 digits, or letters and digits for the
// alphanumeric CNPJ; anything else (punctuation, spaces) is dropped.
QString cnpjDe(const QString &texto)
{
    QString cnpj;
    for (QChar c : texto)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            cnpj.append(c);
    return cnpj.size() == 14 ? cnpj : QString();
}

QDateTime momento(const ASN1_TIME *t)
{
    std::tm tm = {};
    if (!t || !ASN1_TIME_to_tm(t, &tm))
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), QTime(tm.tm_hour, tm.tm_min, tm.tm_sec),
                     QTimeZone::utc());
}

} // namespace

void Certificado::LiberaChave::operator()(EVP_PKEY *p) const
{
    EVP_PKEY_free(p);
}
void Certificado::LiberaX509::operator()(X509 *p) const
{
    X509_free(p);
}
void Certificado::LiberaCadeia::operator()(CadeiaX509 *p) const
{
    liberaCadeia(p);
}

Certificado::Certificado(EVP_PKEY *chave, X509 *certificado, CadeiaX509 *cadeia)
    : m_chave(chave), m_certificado(certificado), m_cadeia(cadeia ? cadeia : sk_X509_new_null())
{
}

Certificado::Certificado(Certificado &&) noexcept = default;
Certificado &Certificado::operator=(Certificado &&) noexcept = default;
Certificado::~Certificado() = default;

std::optional<Certificado> Certificado::dePfx(const QString &arquivo, const QString &senha, QString *erro)
{
    QString ignorado;
    if (!erro)
        erro = &ignorado;
    const auto bytes = leArquivo(arquivo, QStringLiteral("do certificado"), erro);
    if (!bytes)
        return std::nullopt;
    Bio bio = bioDe(*bytes);
    Pkcs12 p12(d2i_PKCS12_bio(bio.get(), nullptr));
    if (!p12) {
        ERR_clear_error();
        *erro = QStringLiteral("O arquivo %1 não é um certificado PKCS#12 (.pfx ou .p12)").arg(caminhoLegivel(arquivo));
        return std::nullopt;
    }
    // The MAC is checked first so a wrong password is told apart from a file
    // that cannot be read.
    const QByteArray senhaUtf8 = senha.toUtf8();
    if (!senhaConfere(p12.get(), senhaUtf8)) {
        ERR_clear_error();
        *erro = QStringLiteral("Senha do certificado incorreta");
        return std::nullopt;
    }
    EVP_PKEY *chave = nullptr;
    X509 *certificado = nullptr;
    CadeiaX509 *cadeia = nullptr;
    const char *s = senhaUtf8.constData();
    bool lido = PKCS12_parse(p12.get(), s, &chave, &certificado, &cadeia);
    if (!lido && carregaProvedorLegado()) {
        ERR_clear_error();
        lido = PKCS12_parse(p12.get(), s, &chave, &certificado, &cadeia);
    }
    if (!lido) {
        *erro = QStringLiteral("Não foi possível ler o certificado %1: %2").arg(caminhoLegivel(arquivo), erroOpenssl());
        return std::nullopt;
    }
    Certificado c(chave, certificado, cadeia);
    if (!c.m_chave || !c.m_certificado) {
        *erro = QStringLiteral("O arquivo %1 não contém o certificado com a sua chave privada")
                    .arg(caminhoLegivel(arquivo));
        return std::nullopt;
    }
    return c;
}

std::optional<Certificado> Certificado::dePem(const QString &arquivoCertificado, const QString &arquivoChave,
                                              const QString &senhaChave, QString *erro)
{
    QString ignorado;
    if (!erro)
        erro = &ignorado;
    const auto pemCertificado = leArquivo(arquivoCertificado, QStringLiteral("do certificado"), erro);
    if (!pemCertificado)
        return std::nullopt;
    const auto pemChave = leArquivo(arquivoChave, QStringLiteral("da chave"), erro);
    if (!pemChave)
        return std::nullopt;

    Bio bio = bioDe(*pemCertificado);
    X509Ptr certificado(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!certificado) {
        ERR_clear_error();
        *erro = QStringLiteral("O arquivo %1 não contém um certificado PEM").arg(caminhoLegivel(arquivoCertificado));
        return std::nullopt;
    }
    Cadeia cadeia(sk_X509_new_null());
    while (X509 *outro = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr))
        sk_X509_push(cadeia.get(), outro);
    ERR_clear_error(); // the end of the file reads as an error

    QByteArray senhaUtf8 = senhaChave.toUtf8();
    Bio bioChave = bioDe(*pemChave);
    Chave chave(PEM_read_bio_PrivateKey(bioChave.get(), nullptr, nullptr, senhaUtf8.data()));
    if (!chave) {
        ERR_clear_error();
        // OpenSSL's reason for a wrong password differs by key format; an
        // encrypted key that does not open can only mean the password.
        const bool cifrada =
            pemChave->contains("-----BEGIN ENCRYPTED PRIVATE KEY-----") || pemChave->contains("Proc-Type: 4,ENCRYPTED");
        *erro = cifrada
                    ? QStringLiteral("Senha da chave privada incorreta")
                    : QStringLiteral("O arquivo %1 não contém uma chave privada PEM").arg(caminhoLegivel(arquivoChave));
        return std::nullopt;
    }
    if (!X509_check_private_key(certificado.get(), chave.get())) {
        ERR_clear_error();
        *erro = QStringLiteral("A chave privada não corresponde ao certificado");
        return std::nullopt;
    }
    return Certificado(chave.release(), certificado.release(), cadeia.release());
}

QString Certificado::cnpj() const
{
    Nomes nomes(
        static_cast<GENERAL_NAMES *>(X509_get_ext_d2i(m_certificado.get(), NID_subject_alt_name, nullptr, nullptr)));
    const Objeto oid(OBJ_txt2obj(oidCnpj, 1));
    for (int i = 0; nomes && i < sk_GENERAL_NAME_num(nomes.get()); ++i) {
        const GENERAL_NAME *nome = sk_GENERAL_NAME_value(nomes.get(), i);
        if (nome->type != GEN_OTHERNAME || OBJ_cmp(nome->d.otherName->type_id, oid.get()) != 0)
            continue;
        // ICP-Brasil has written this value as OCTET STRING and as PrintableString;
        // every string type is read the same way.
        const ASN1_TYPE *valor = nome->d.otherName->value;
        if (valor && valor->type != V_ASN1_BOOLEAN && valor->type != V_ASN1_NULL && valor->type != V_ASN1_OBJECT) {
            const ASN1_STRING *s = valor->value.asn1_string;
            const QString cnpj = cnpjDe(
                QString::fromLatin1(reinterpret_cast<const char *>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s)));
            if (!cnpj.isEmpty())
                return cnpj;
        }
    }
    const QString cn = titular();
    const qsizetype doisPontos = cn.lastIndexOf(u':');
    return doisPontos < 0 ? QString() : cnpjDe(cn.mid(doisPontos + 1));
}

QString Certificado::titular() const
{
    return nomeComum(X509_get_subject_name(m_certificado.get()));
}

QString Certificado::emissor() const
{
    return nomeComum(X509_get_issuer_name(m_certificado.get()));
}

QString Certificado::numeroSerie() const
{
    BIGNUM *numero = ASN1_INTEGER_to_BN(X509_get0_serialNumber(m_certificado.get()), nullptr);
    if (!numero)
        return {};
    char *hex = BN_bn2hex(numero);
    const QString serie = hex ? QString::fromLatin1(hex).toUpper() : QString();
    OPENSSL_free(hex);
    BN_free(numero);
    return serie;
}

QDateTime Certificado::validoDe() const
{
    return momento(X509_get0_notBefore(m_certificado.get()));
}

QDateTime Certificado::validoAte() const
{
    return momento(X509_get0_notAfter(m_certificado.get()));
}

QByteArray Certificado::certificadoDer() const
{
    unsigned char *der = nullptr;
    const int tamanho = i2d_X509(m_certificado.get(), &der);
    if (tamanho <= 0)
        return {};
    QByteArray bytes(reinterpret_cast<const char *>(der), tamanho);
    OPENSSL_free(der);
    return bytes;
}

QString Certificado::certificadoBase64() const
{
    return QString::fromLatin1(certificadoDer().toBase64());
}

namespace {

bool gravaArquivo(const QString &arquivo, const QByteArray &bytes, bool privado, QString *erro)
{
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        *erro = QStringLiteral("Não foi possível gravar %1: %2").arg(caminhoLegivel(arquivo), f.errorString());
        return false;
    }
    // A file with a private key is the owner's alone, as a password-protected PFX should be.
    if (privado)
        QFile::setPermissions(arquivo, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool adicionaExtensao(X509 *certificado, X509 *emissor, int nid, const char *valor)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, emissor, certificado, nullptr, nullptr, 0);
    X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valor);
    if (!ext)
        return false;
    const bool ok = X509_add_ext(certificado, ext, -1);
    X509_EXTENSION_free(ext);
    return ok;
}

// subjectAltName with the ICP-Brasil otherName of the CNPJ, as an OCTET STRING of its characters.
bool adicionaCnpj(X509 *certificado, const QByteArray &cnpj)
{
    Nomes nomes(GENERAL_NAMES_new());
    GENERAL_NAME *nome = GENERAL_NAME_new();
    ASN1_OCTET_STRING *texto = ASN1_OCTET_STRING_new();
    ASN1_TYPE *valor = ASN1_TYPE_new();
    ASN1_OBJECT *oid = OBJ_txt2obj(oidCnpj, 1);
    if (!nomes || !nome || !texto || !valor || !oid ||
        !ASN1_OCTET_STRING_set(texto, reinterpret_cast<const unsigned char *>(cnpj.constData()),
                               static_cast<int>(cnpj.size()))) {
        GENERAL_NAME_free(nome);
        ASN1_OCTET_STRING_free(texto);
        ASN1_TYPE_free(valor);
        ASN1_OBJECT_free(oid);
        return false;
    }
    ASN1_TYPE_set(valor, V_ASN1_OCTET_STRING, texto);
    const bool ok = GENERAL_NAME_set0_othername(nome, oid, valor);
    if (!ok || !sk_GENERAL_NAME_push(nomes.get(), nome)) {
        if (!ok) {
            ASN1_TYPE_free(valor);
            ASN1_OBJECT_free(oid);
        }
        GENERAL_NAME_free(nome);
        return false;
    }
    return X509_add1_ext_i2d(certificado, NID_subject_alt_name, nomes.get(), 0, X509V3_ADD_DEFAULT) == 1;
}

bool adicionaNome(X509_NAME *nome, const char *campo, const QString &valor)
{
    const QByteArray utf8 = valor.toUtf8();
    return X509_NAME_add_entry_by_txt(nome, campo, MBSTRING_UTF8,
                                      reinterpret_cast<const unsigned char *>(utf8.constData()),
                                      static_cast<int>(utf8.size()), -1, 0);
}

// A certificate valid from an hour ago (a terminal clock a little behind still
// accepts it) for the given days, with a random serial number.
X509Ptr novoCertificado(EVP_PKEY *chave, int dias)
{
    X509Ptr x(X509_new());
    Bignum serie(BN_new());
    if (!x || !serie || !X509_set_version(x.get(), 2) ||
        !BN_rand(serie.get(), 63, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) ||
        !BN_to_ASN1_INTEGER(serie.get(), X509_get_serialNumber(x.get())) ||
        !X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(x.get()), static_cast<long>(dias) * 24 * 3600) ||
        !X509_set_pubkey(x.get(), chave))
        return nullptr;
    return x;
}

} // namespace

bool gera_certificado_teste(const DadosCertificadoTeste &d, QString *erro)
{
    QString ignorado;
    if (!erro)
        erro = &ignorado;
    if (cnpjDe(d.cnpj) != d.cnpj) {
        *erro = QStringLiteral("CNPJ inválido para o certificado de teste: %1").arg(d.cnpj);
        return false;
    }
    if (d.razaoSocial.trimmed().isEmpty() || d.diasValidade < 1) {
        *erro = QStringLiteral("Informe a razão social e a validade do certificado de teste");
        return false;
    }
    if (!QDir().mkpath(d.pasta)) {
        *erro = QStringLiteral("Não foi possível criar a pasta %1").arg(caminhoLegivel(d.pasta));
        return false;
    }
    const auto falha = [erro](const char *etapa) {
        *erro = QStringLiteral("Não foi possível gerar o certificado de teste (%1): %2")
                    .arg(QString::fromLatin1(etapa), erroOpenssl());
        return false;
    };

    Chave chaveAc(EVP_RSA_gen(2048));
    Chave chave(EVP_RSA_gen(2048));
    if (!chaveAc || !chave)
        return falha("chaves");

    // The test certification authority signs itself.
    X509Ptr ac = novoCertificado(chaveAc.get(), d.diasValidade + 1);
    if (!ac)
        return falha("AC");
    X509_NAME *nomeAc = X509_get_subject_name(ac.get());
    if (!adicionaNome(nomeAc, "C", QStringLiteral("BR")) || !adicionaNome(nomeAc, "O", QStringLiteral("Orvex")) ||
        !adicionaNome(nomeAc, "CN", QStringLiteral("Orvex AC de Teste")) || !X509_set_issuer_name(ac.get(), nomeAc) ||
        !adicionaExtensao(ac.get(), ac.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !adicionaExtensao(ac.get(), ac.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !adicionaExtensao(ac.get(), ac.get(), NID_subject_key_identifier, "hash") ||
        !X509_sign(ac.get(), chaveAc.get(), EVP_sha256()))
        return falha("AC");

    // The end certificate, shaped like an e-CNPJ.
    X509Ptr certificado = novoCertificado(chave.get(), d.diasValidade);
    if (!certificado)
        return falha("certificado");
    X509_NAME *nome = X509_get_subject_name(certificado.get());
    if (!adicionaNome(nome, "C", QStringLiteral("BR")) || !adicionaNome(nome, "O", d.razaoSocial) ||
        !adicionaNome(nome, "CN", d.razaoSocial + u':' + d.cnpj) || !X509_set_issuer_name(certificado.get(), nomeAc) ||
        !adicionaExtensao(certificado.get(), ac.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !adicionaExtensao(certificado.get(), ac.get(), NID_key_usage,
                          "critical,digitalSignature,nonRepudiation,keyEncipherment") ||
        !adicionaExtensao(certificado.get(), ac.get(), NID_ext_key_usage, "clientAuth,emailProtection") ||
        !adicionaExtensao(certificado.get(), ac.get(), NID_subject_key_identifier, "hash") ||
        !adicionaExtensao(certificado.get(), ac.get(), NID_authority_key_identifier, "keyid:always") ||
        !adicionaCnpj(certificado.get(), d.cnpj.toLatin1()) ||
        !X509_sign(certificado.get(), chaveAc.get(), EVP_sha256()))
        return falha("certificado");

    // A PKCS#12 of today's defaults (AES-256, PBKDF2, SHA-256 MAC) with the AC in the chain.
    Cadeia cadeia(sk_X509_new_null());
    if (!cadeia || !sk_X509_push(cadeia.get(), ac.get()))
        return falha("PFX");
    X509_up_ref(ac.get());
    const QByteArray senha = d.senha.toUtf8();
    const QByteArray apelido = d.razaoSocial.toUtf8();
    Pkcs12 p12(PKCS12_create(senha.constData(), apelido.constData(), chave.get(), certificado.get(), cadeia.get(), 0, 0,
                             0, 0, 0));
    Bio pfx(BIO_new(BIO_s_mem()));
    Bio pem(BIO_new(BIO_s_mem()));
    if (!p12 || !pfx || !pem || !i2d_PKCS12_bio(pfx.get(), p12.get()) || !PEM_write_bio_X509(pem.get(), ac.get()))
        return falha("PFX");
    const QDir pasta(d.pasta);
    return gravaArquivo(pasta.filePath(QStringLiteral("certificado.pfx")), bytesDe(pfx.get()), true, erro) &&
           gravaArquivo(pasta.filePath(QStringLiteral("ac.pem")), bytesDe(pem.get()), false, erro);
}

bool exporta_pfx_legado(const Certificado &c, const QString &arquivo, const QString &senha, QString *erro)
{
    QString ignorado;
    if (!erro)
        erro = &ignorado;
    // A library context of its own with the legacy provider, so the process's
    // default context is left as it was: reading the file back then shows
    // whether the reader copes with RC2 by itself.
    std::unique_ptr<OSSL_LIB_CTX, Libera<OSSL_LIB_CTX, OSSL_LIB_CTX_free>> contexto(OSSL_LIB_CTX_new());
    OSSL_PROVIDER *legado = contexto ? OSSL_PROVIDER_load(contexto.get(), "legacy") : nullptr;
    OSSL_PROVIDER *padrao = contexto ? OSSL_PROVIDER_load(contexto.get(), "default") : nullptr;
    const auto descarrega = [&] {
        if (legado)
            OSSL_PROVIDER_unload(legado);
        if (padrao)
            OSSL_PROVIDER_unload(padrao);
    };
    const QByteArray senhaUtf8 = senha.toUtf8();
    const QByteArray apelido = c.titular().toUtf8();
    // No MAC from PKCS12_create (its default is SHA-256 now); the SHA-1 MAC of old tools is set below.
    Pkcs12 p12(legado && padrao ? PKCS12_create_ex(senhaUtf8.constData(), apelido.constData(), c.chavePrivada(),
                                                   c.x509(), c.cadeia(), NID_pbe_WithSHA1And3_Key_TripleDES_CBC,
                                                   NID_pbe_WithSHA1And40BitRC2_CBC, PKCS12_DEFAULT_ITER, -1, 0,
                                                   contexto.get(), nullptr)
                                : nullptr);
    Bio bio(BIO_new(BIO_s_mem()));
    const bool ok = p12 && bio &&
                    PKCS12_set_mac(p12.get(), senhaUtf8.constData(), static_cast<int>(senhaUtf8.size()), nullptr, 0,
                                   PKCS12_DEFAULT_ITER, EVP_sha1()) &&
                    i2d_PKCS12_bio(bio.get(), p12.get());
    p12.reset();
    descarrega();
    if (!ok) {
        *erro = QStringLiteral("Não foi possível gravar o certificado no formato antigo: %1").arg(erroOpenssl());
        return false;
    }
    return gravaArquivo(arquivo, bytesDe(bio.get()), true, erro);
}

} // namespace orvex

// The A1 certificate: generated for tests, read from PFX (modern and old) and PEM.
#include "certificado_teste.h"

#include "support/arquivos_teste.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>

using namespace orvex;
using namespace orvex::teste;

namespace {

// The password-based algorithms protecting a PFX: those of its encrypted
// certificate bags and of its shrouded key.
QSet<int> algoritmos_pfx(const QString &arquivo)
{
    // The bytes are parsed as DER; d2i_PKCS12 advances p, and a null result leaves the set empty.
    const QByteArray bytes = bytes_do_arquivo(arquivo);
    auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    PKCS12 *p12 = d2i_PKCS12(nullptr, &p, bytes.size());
    QSet<int> nids;
    // The authenticated safes are the PKCS#7 contents of the PFX; a password-encrypted one shows
    // its algorithm without the password, while data safes are unpacked to inspect their bags.
    STACK_OF(PKCS7) *seguros = p12 ? PKCS12_unpack_authsafes(p12) : nullptr;
    for (int i = 0; seguros && i < sk_PKCS7_num(seguros); ++i) {
        PKCS7 *p7 = sk_PKCS7_value(seguros, i);
        // An encrypted safe contributes only the NID of its content-encryption algorithm, read
        // without decrypting.
        if (OBJ_obj2nid(p7->type) == NID_pkcs7_encrypted) {
            nids.insert(OBJ_obj2nid(p7->d.encrypted->enc_data->algorithm->algorithm));
            continue;
        }
        // In a data safe only shrouded key bags count; any other bag adds nothing.
        STACK_OF(PKCS12_SAFEBAG) *sacos = PKCS12_unpack_p7data(p7);
        for (int j = 0; sacos && j < sk_PKCS12_SAFEBAG_num(sacos); ++j) {
            const PKCS12_SAFEBAG *saco = sk_PKCS12_SAFEBAG_value(sacos, j);
            if (PKCS12_SAFEBAG_get_nid(saco) != NID_pkcs8ShroudedKeyBag)
                continue;
            const X509_ALGOR *algoritmo = nullptr;
            // The X509_SIG of a shrouded key bag carries the algorithm that encrypts the private
            // key.
            X509_SIG_get0(PKCS12_SAFEBAG_get0_pkcs8(saco), &algoritmo, nullptr);
            nids.insert(OBJ_obj2nid(algoritmo->algorithm));
        }
        sk_PKCS12_SAFEBAG_pop_free(sacos, PKCS12_SAFEBAG_free);
    }
    sk_PKCS7_pop_free(seguros, PKCS7_free);
    PKCS12_free(p12);
    return nids;
}

// Runs a PEM writer on a memory BIO; when the writer does not return 1 the result is empty.
QByteArray pem(const std::function<int(BIO *)> &escreve)
{
    BIO *bio = BIO_new(BIO_s_mem());
    QByteArray bytes;
    if (escreve(bio) == 1) {
        char *dados = nullptr;
        // BIO_get_mem_data returns the length and a pointer into the BIO's own buffer, so the
        // bytes are copied into the QByteArray before BIO_free.
        const long tamanho = BIO_get_mem_data(bio, &dados);
        bytes = QByteArray(dados, tamanho);
    }
    BIO_free(bio);
    return bytes;
}

} // namespace

TEST(Certificado, GeradoParaTesteTemOCnpjNoOtherNameEAAcNaCadeia)
{
    // The generated fixture must have been created without error before any of its contents are
    // checked.
    ASSERT_TRUE(certificado_teste().erro.isEmpty()) << certificado_teste().erro.toStdString();
    QString erro;
    const auto c = certificado_de_teste(&erro);
    ASSERT_TRUE(c) << erro.toStdString();
    EXPECT_EQ(c->cnpj(), cnpjTeste);
    // The subject name carries the CNPJ after a colon, and cnpj() must give the same digits as
    // cnpjTeste.
    EXPECT_EQ(c->titular(), QStringLiteral("EMPRESA EXEMPLO LTDA:11222333000181"));
    EXPECT_EQ(c->emissor(), QStringLiteral("Orvex AC de Teste"));
    // Valid now but not 31 days from now, so the generated certificate lasts less than that.
    EXPECT_TRUE(c->valido(QDateTime::currentDateTimeUtc()));
    EXPECT_FALSE(c->valido(QDateTime::currentDateTimeUtc().addDays(31)));
    // The chain holds exactly one certificate, and X509_check_issued confirms it issued the leaf.
    ASSERT_EQ(sk_X509_num(c->cadeia()), 1);
    EXPECT_EQ(X509_check_issued(sk_X509_value(c->cadeia(), 0), c->x509()), X509_V_OK);
    EXPECT_EQ(QByteArray::fromBase64(c->certificadoBase64().toLatin1()), c->certificadoDer());
    // The modern PFX uses PBES2 and no other algorithm for both the certificate bags and the key.
    EXPECT_EQ(algoritmos_pfx(certificado_teste().pfx), QSet<int>{NID_pbes2});
    // The PFX must not be readable by group or others.
    EXPECT_FALSE(QFile::permissions(certificado_teste().pfx) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_TRUE(QFile::exists(certificado_teste().ac));
}

TEST(Certificado, PfxNoFormatoAntigoComRc2ELido)
{
    QString erro;
    const auto original = certificado_de_teste(&erro);
    ASSERT_TRUE(original) << erro.toStdString();
    QTemporaryDir pasta;
    const QString legado = pasta.filePath(QStringLiteral("legado.pfx"));
    // The same certificate and key are exported in the legacy layout under "1234": 40-bit RC2 for
    // the certificate bags and three-key 3DES for the key.
    ASSERT_TRUE(exporta_pfx_legado(*original, legado, QStringLiteral("1234"), &erro)) << erro.toStdString();
    EXPECT_EQ(algoritmos_pfx(legado),
              (QSet<int>{NID_pbe_WithSHA1And40BitRC2_CBC, NID_pbe_WithSHA1And3_Key_TripleDES_CBC}));

    // Reading it back must give the same DER, an equal key (EVP_PKEY_eq returns 1), the chain of
    // one and the same CNPJ.
    const auto lido = Certificado::dePfx(legado, QStringLiteral("1234"), &erro);
    ASSERT_TRUE(lido) << erro.toStdString();
    EXPECT_EQ(lido->certificadoDer(), original->certificadoDer());
    EXPECT_EQ(EVP_PKEY_eq(lido->chavePrivada(), original->chavePrivada()), 1);
    EXPECT_EQ(sk_X509_num(lido->cadeia()), 1);
    EXPECT_EQ(lido->cnpj(), cnpjTeste);
}

TEST(Certificado, PfxRecusadoComMensagemClaraSemASenha)
{
    QTemporaryDir pasta;
    const QString naoPfx = pasta.filePath(QStringLiteral("nota.txt"));
    ASSERT_TRUE(grava_arquivo(naoPfx, "não sou um certificado"));
    const QString ausente = pasta.filePath(QStringLiteral("sumiu.pfx"));
    struct Caso {
        QString arquivo;
        QString senha;
        QString mensagem;
    };
    // An empty password gets the same message as a wrong one; a missing file and a file that is
    // not PKCS#12 get messages naming the path.
    const Caso casos[] = {
        {certificado_teste().pfx, QStringLiteral("senha-errada"), QStringLiteral("Senha do certificado incorreta")},
        {certificado_teste().pfx, QString(), QStringLiteral("Senha do certificado incorreta")},
        {ausente, QStringLiteral("x"), QStringLiteral("Arquivo do certificado não encontrado: ") + ausente},
        {naoPfx, QStringLiteral("x"),
         QStringLiteral("O arquivo %1 não é um certificado PKCS#12 (.pfx ou .p12)").arg(naoPfx)},
    };
    for (const Caso &c : casos) {
        QString erro;
        EXPECT_FALSE(Certificado::dePfx(c.arquivo, c.senha, &erro)) << c.mensagem.toStdString();
        EXPECT_EQ(erro, c.mensagem);
    }
}

// A certificate of another authority with no otherName: the CNPJ comes from its CN.
TEST(Certificado, PemComChaveCifradaECnpjDoNomeComum)
{
    // A throwaway self-signed certificate: version value 2 is X.509 v3, valid from now for 3600
    // seconds, issuer equal to subject, and a CN with no otherName.
    EVP_PKEY *chave = EVP_RSA_gen(2048);
    X509 *x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 7);
    X509_gmtime_adj(X509_getm_notBefore(x), 0);
    X509_gmtime_adj(X509_getm_notAfter(x), 3600);
    X509_set_pubkey(x, chave);
    // The punctuated CNPJ in the CN, "11.222.333/0001-81", must be reduced to the digits of
    // cnpjTeste.
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char *>("LOJA MODELO:11.222.333/0001-81"), -1, -1, 0);
    X509_set_issuer_name(x, X509_get_subject_name(x));
    X509_sign(x, chave, EVP_sha256());

    QTemporaryDir pasta;
    const QString arqCertificado = pasta.filePath(QStringLiteral("cert.pem"));
    const QString arqChave = pasta.filePath(QStringLiteral("chave.pem"));
    const QString arqOutraChave = pasta.filePath(QStringLiteral("outra.pem"));
    ASSERT_TRUE(grava_arquivo(arqCertificado, pem([&](BIO *b) { return PEM_write_bio_X509(b, x); })));
    // The matching key is written as PKCS#8 encrypted with AES-256-CBC under "segredo".
    ASSERT_TRUE(grava_arquivo(arqChave, pem([&](BIO *b) {
                                  return PEM_write_bio_PKCS8PrivateKey(b, chave, EVP_aes_256_cbc(), nullptr, 0, nullptr,
                                                                       const_cast<char *>("segredo"));
                              })));
    QString erro;
    const auto outro = certificado_de_teste(&erro);
    ASSERT_TRUE(outro) << erro.toStdString();
    // An unrelated key, the test certificate's, written unencrypted so that only the mismatch can
    // make reading fail.
    ASSERT_TRUE(grava_arquivo(arqOutraChave, pem([&](BIO *b) {
                                  return PEM_write_bio_PrivateKey(b, outro->chavePrivada(), nullptr, nullptr, 0,
                                                                  nullptr, nullptr);
                              })));
    // Freed once written; from here on the files hold everything the reader needs.
    X509_free(x);
    EVP_PKEY_free(chave);

    const auto c = Certificado::dePem(arqCertificado, arqChave, QStringLiteral("segredo"), &erro);
    ASSERT_TRUE(c) << erro.toStdString();
    EXPECT_EQ(c->cnpj(), cnpjTeste);
    EXPECT_EQ(c->titular(), QStringLiteral("LOJA MODELO:11.222.333/0001-81"));

    // A wrong password and a key that does not match the certificate get different messages.
    EXPECT_FALSE(Certificado::dePem(arqCertificado, arqChave, QStringLiteral("errada"), &erro));
    EXPECT_EQ(erro, QStringLiteral("Senha da chave privada incorreta"));
    EXPECT_FALSE(Certificado::dePem(arqCertificado, arqOutraChave, QString(), &erro));
    EXPECT_EQ(erro, QStringLiteral("A chave privada não corresponde ao certificado"));
}

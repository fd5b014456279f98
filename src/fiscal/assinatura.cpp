/*
 * Signs and checks enveloped XML signatures with libxml2 and xmlsec over OpenSSL. Each public
 * function first makes sure the libraries are started, then parses with le. assina_xml finds the
 * element to sign and registers its Id. It then removes any earlier signatures under that
 * element's parent and builds a template with inclusive canonicalisation, RSA-SHA1 and the
 * certificate. Finally it signs with a key built from the Certificado and serialises the root.
 * verifica_assinatura registers Ids, then verifies every Signature element. digest_value reads the
 * first DigestValue. Every libxml and xmlsec object is released through a unique_ptr with a
 * matching deleter.
 */
#include "assinatura.h"

#include "bibliotecas_xml.h"
#include "certificado.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>
#include <xmlsec/crypto.h>
#include <xmlsec/keys.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <functional>
#include <memory>

namespace orvex {

namespace {

using interno::erro_xmlsec;
using interno::limpa_erro_xmlsec;

// Deleter that lets unique_ptr call the library's own free function.
template <typename T, void (*libera)(T *)> struct Libera {
    void operator()(T *p) const { libera(p); }
};
using Documento = std::unique_ptr<xmlDoc, Libera<xmlDoc, xmlFreeDoc>>;
using Chave = std::unique_ptr<xmlSecKey, Libera<xmlSecKey, xmlSecKeyDestroy>>;
using Contexto = std::unique_ptr<xmlSecDSigCtx, Libera<xmlSecDSigCtx, xmlSecDSigCtxDestroy>>;
using Gerenciador = std::unique_ptr<xmlSecKeysMngr, Libera<xmlSecKeysMngr, xmlSecKeysMngrDestroy>>;

const xmlChar *x(const char *texto)
{
    // Only the pointer type changes; the bytes are passed on as they are, so they must already be
    // UTF-8.
    return reinterpret_cast<const xmlChar *>(texto);
}

QString texto(const xmlChar *t)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(t));
}

// Blank text between tags is dropped on reading (a leaf's own text is kept),
// and nothing is fetched from the network.
Documento le(const QByteArray &xml, QString *erro)
{
    // Clearing the last error first means any message reported below belongs to this parse.
    xmlResetLastError();
    Documento doc(xmlReadMemory(xml.constData(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    // Input that parses but has no root element, such as empty input, is refused too.
    if (!doc || !xmlDocGetRootElement(doc.get())) {
        const xmlError *e = xmlGetLastError();
        *erro = QStringLiteral("XML mal formado: %1")
                    .arg(e && e->message ? texto(x(e->message)).trimmed() : QStringLiteral("documento vazio"));
        return nullptr;
    }
    return doc;
}

// The first element, in document order, for which `aceita` holds.
xmlNodePtr procura(xmlNodePtr no, const std::function<bool(xmlNodePtr)> &aceita)
{
    // The search is depth-first in document order. The children of a matching element are not
    // searched, since the match is returned at once.
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        if (aceita(no))
            return no;
        if (xmlNodePtr achado = procura(no->children, aceita))
            return achado;
    }
    return nullptr;
}

// Unlike procura, this visits every element, including those below an element it has already
// visited.
void paraCada(xmlNodePtr no, const std::function<void(xmlNodePtr)> &faz)
{
    for (; no; no = no->next) {
        if (no->type != XML_ELEMENT_NODE)
            continue;
        faz(no);
        paraCada(no->children, faz);
    }
}

bool ehAssinatura(xmlNodePtr no)
{
    // Both the local name and the signature namespace must match; a Signature element in another
    // namespace does not count.
    return xmlSecCheckNodeName(no, xmlSecNodeSignature, xmlSecDSigNs);
}

// Registers the Id attribute as an XML ID, so xmlsec finds "#<Id>"; the
// schemas declare it, but the document is read without them.
bool registraId(xmlDocPtr doc, xmlNodePtr no)
{
    xmlAttrPtr id = xmlHasProp(no, x("Id"));
    if (!id)
        return false;
    xmlChar *valor = xmlNodeListGetString(doc, id->children, 1);
    // An Id that is already registered counts as success, so calling this twice on one element is
    // harmless.
    const bool ok = valor && (xmlGetID(doc, valor) || xmlAddID(nullptr, doc, valor, id));
    xmlFree(valor);
    return ok;
}

// The root element alone, without a declaration, in UTF-8 and without line breaks.
QByteArray serializa(xmlDocPtr doc)
{
    // The save context writes into the buffer; the buffer is freed only after its bytes are
    // copied.
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr salva = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_NO_DECL);
    // Only the root element is saved, so the declaration and anything outside the root are
    // dropped.
    xmlSaveTree(salva, xmlDocGetRootElement(doc));
    xmlSaveClose(salva);
    QByteArray bytes(reinterpret_cast<const char *>(xmlBufferContent(buffer)), xmlBufferLength(buffer));
    xmlBufferFree(buffer);
    return bytes;
}

// An xmlsec key with the certificate's private key and its end certificate
// alone, which is all KeyInfo may carry.
Chave chaveDe(const Certificado &c)
{
    Chave chave(xmlSecKeyCreate());
    // If any step fails, returning nullptr lets Chave destroy the partly built key.
    if (!chave || !c.chavePrivada() || !c.x509())
        return nullptr;
    // The adopt call takes over one reference. The extra reference keeps the Certificado's own
    // reference alive, and it is released here if the adopt fails.
    EVP_PKEY_up_ref(c.chavePrivada());
    xmlSecKeyDataPtr valor = xmlSecOpenSSLEvpKeyAdopt(c.chavePrivada());
    if (!valor) {
        EVP_PKEY_free(c.chavePrivada());
        return nullptr;
    }
    // After a successful SetValue the key owns valor; on failure valor is destroyed here.
    if (xmlSecKeySetValue(chave.get(), valor) < 0) {
        xmlSecKeyDataDestroy(valor);
        return nullptr;
    }
    xmlSecKeyDataPtr certificados = xmlSecKeyDataCreate(xmlSecOpenSSLKeyDataX509Id);
    if (!certificados)
        return nullptr;
    // The same pattern as for the private key: one extra reference handed over, and released if
    // the adopt fails.
    X509_up_ref(c.x509());
    if (xmlSecOpenSSLKeyDataX509AdoptCert(certificados, c.x509()) < 0) {
        X509_free(c.x509());
        xmlSecKeyDataDestroy(certificados);
        return nullptr;
    }
    if (xmlSecKeyAdoptData(chave.get(), certificados) < 0) {
        xmlSecKeyDataDestroy(certificados);
        return nullptr;
    }
    return chave;
}

QString motivo(const QString &padrao)
{
    // Example: a pattern with an xmlsec detail becomes "pattern: detail"; with no detail, only the
    // pattern.
    const QString detalhe = erro_xmlsec();
    return detalhe.isEmpty() ? padrao : padrao + QStringLiteral(": ") + detalhe;
}

} // namespace

std::optional<QByteArray> assina_xml(const QByteArray &xml, const QString &elementoAssinado, const Certificado &c,
                                     QString *erro)
{
    QString ignorado;
    // A null error pointer is redirected to a local, so the code below can always write *erro.
    if (!erro)
        erro = &ignorado;
    if (!interno::inicia_bibliotecas_xml()) {
        *erro = QStringLiteral("A biblioteca de assinatura digital (xmlsec) não pôde ser iniciada");
        return std::nullopt;
    }
    Documento doc = le(xml, erro);
    if (!doc)
        return std::nullopt;

    const QByteArray nome = elementoAssinado.toUtf8();
    // Elements are matched by local name only, without checking the namespace; the first in
    // document order is used.
    xmlNodePtr assinado = procura(xmlDocGetRootElement(doc.get()),
                                  [&](xmlNodePtr no) { return xmlStrEqual(no->name, x(nome.constData())); });
    if (!assinado) {
        *erro = QStringLiteral("O XML não tem o elemento %1 a assinar").arg(elementoAssinado);
        return std::nullopt;
    }
    // The signature becomes a sibling of the signed element, so the root element itself cannot be
    // signed.
    xmlNodePtr pai = assinado->parent;
    if (!pai || pai->type != XML_ELEMENT_NODE) {
        *erro = QStringLiteral("O elemento %1 precisa estar dentro de outro para receber a assinatura")
                    .arg(elementoAssinado);
        return std::nullopt;
    }
    // The Id must be registered before signing, or xmlsec cannot resolve the reference.
    if (!registraId(doc.get(), assinado)) {
        *erro = QStringLiteral("O elemento %1 não tem o atributo Id").arg(elementoAssinado);
        return std::nullopt;
    }
    xmlChar *id = xmlGetProp(assinado, x("Id"));
    // For example, Id "abc" gives the reference "#abc".
    const QByteArray uri = "#" + QByteArray(reinterpret_cast<const char *>(id));
    xmlFree(id);

    // Signing again replaces the earlier signature rather than adding a second one.
    for (xmlNodePtr no = pai->children; no;) {
        // next is saved before the node is freed. Only direct children of the parent are removed.
        xmlNodePtr proximo = no->next;
        if (no->type == XML_ELEMENT_NODE && ehAssinatura(no)) {
            xmlUnlinkNode(no);
            xmlFreeNode(no);
        }
        no = proximo;
    }

    xmlNodePtr assinatura =
        xmlSecTmplSignatureCreate(doc.get(), xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    // The new signature is appended as the last child of the parent.
    if (!assinatura || !xmlAddChild(pai, assinatura)) {
        xmlFreeNode(assinatura);
        *erro = QStringLiteral("Não foi possível montar a assinatura");
        return std::nullopt;
    }
    xmlNodePtr referencia =
        xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr, x(uri.constData()), nullptr);
    // The X509Certificate element starts empty; signing fills it from the key's certificate.
    xmlNodePtr dadosX509 = xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr));
    // The enveloped transform comes first, so the digest leaves out the signature itself;
    // canonicalisation runs after it.
    if (!referencia || !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId) ||
        !xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId) || !dadosX509 ||
        !xmlSecTmplX509DataAddCertificate(dadosX509)) {
        *erro = QStringLiteral("Não foi possível montar a assinatura");
        return std::nullopt;
    }

    Chave chave = chaveDe(c);
    Contexto contexto(xmlSecDSigCtxCreate(nullptr));
    if (!chave || !contexto) {
        *erro = QStringLiteral("A chave privada do certificado não pôde ser usada para assinar");
        return std::nullopt;
    }
    contexto->signKey = chave.release(); // the context destroys it
    // Clearing earlier errors means motivo reports only errors from this signing.
    limpa_erro_xmlsec();
    if (xmlSecDSigCtxSign(contexto.get(), assinatura) < 0) {
        *erro = motivo(QStringLiteral("Não foi possível assinar o XML"));
        return std::nullopt;
    }
    // The returned bytes are the whole root element, including the new signature.
    return serializa(doc.get());
}

bool verifica_assinatura(const QByteArray &xml, QString *erro)
{
    QString ignorado;
    if (!erro)
        erro = &ignorado;
    if (!interno::inicia_bibliotecas_xml()) {
        *erro = QStringLiteral("A biblioteca de assinatura digital (xmlsec) não pôde ser iniciada");
        return false;
    }
    Documento doc = le(xml, erro);
    if (!doc)
        return false;
    QList<xmlNodePtr> assinaturas;
    // Every element other than a Signature gets its Id registered, so any "#Id" reference can be
    // resolved.
    paraCada(xmlDocGetRootElement(doc.get()), [&](xmlNodePtr no) {
        if (ehAssinatura(no))
            assinaturas.append(no);
        else
            registraId(doc.get(), no);
    });
    if (assinaturas.isEmpty()) {
        *erro = QStringLiteral("O XML não está assinado");
        return false;
    }

    // The default keys manager is created and initialised for the crypto backend.
    Gerenciador gerenciador(xmlSecKeysMngrCreate());
    if (!gerenciador || xmlSecCryptoAppDefaultKeysMngrInit(gerenciador.get()) < 0) {
        *erro = QStringLiteral("Não foi possível preparar a verificação da assinatura");
        return false;
    }
    // Each signature is checked in its own context; the first failure stops the loop.
    for (xmlNodePtr assinatura : assinaturas) {
        Contexto contexto(xmlSecDSigCtxCreate(gerenciador.get()));
        if (!contexto) {
            *erro = QStringLiteral("Não foi possível preparar a verificação da assinatura");
            return false;
        }
        // The key is the one of the embedded certificate; its chain is not the point here.
        contexto->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
        // Only "#Id" references: a stored document never makes us read anything else.
        contexto->enabledReferenceUris = xmlSecTransformUriTypeSameDocument;
        limpa_erro_xmlsec();
        // A negative result means processing failed. A signature that was processed but does not
        // match is reported through status below.
        if (xmlSecDSigCtxVerify(contexto.get(), assinatura) < 0) {
            *erro = motivo(QStringLiteral("Não foi possível verificar a assinatura"));
            return false;
        }
        if (contexto->status != xmlSecDSigStatusSucceeded) {
            *erro = QStringLiteral("A assinatura não confere: o documento foi alterado depois de assinado");
            return false;
        }
    }
    return true;
}

QString digest_value(const QByteArray &xmlAssinado)
{
    // The parse error is thrown away; every failure gives an empty string.
    QString erro;
    if (!interno::inicia_bibliotecas_xml())
        return {};
    Documento doc = le(xmlAssinado, &erro);
    if (!doc)
        return {};
    // With several signatures, the first DigestValue in document order is the one returned.
    xmlNodePtr digest = procura(xmlDocGetRootElement(doc.get()), [](xmlNodePtr no) {
        return xmlSecCheckNodeName(no, xmlSecNodeDigestValue, xmlSecDSigNs);
    });
    if (!digest)
        return {};
    xmlChar *valor = xmlNodeGetContent(digest);
    // Surrounding whitespace is trimmed from the element's text.
    const QString resultado = texto(valor).trimmed();
    xmlFree(valor);
    return resultado;
}

} // namespace orvex

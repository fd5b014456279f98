// The XML signature of NFC-e, events and voiding requests, checked by our
// verifier, by the xmlsec1 command line and against the official schemas.
#include "amostra_nfce.h"
#include "certificado_teste.h"

#include "fiscal/assinatura.h"
#include "fiscal/qrcode_nfce.h"
#include "fiscal/validacao_xml.h"
#include "fiscal/webservices_nfce.h"

#include "support/arquivos_teste.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTimeZone>

using namespace orvex;
using namespace orvex::teste;

namespace {

// CSC passed to both QR code builders of the complete NFC-e test; the expected ending of the
// offline QR code is fixed by it together with the other inputs, so changing it changes that
// expectation.
const QString csc = QStringLiteral("SEU-CODIGO-CSC-CONTRIBUINTE-36-CARACTERES");

// Records a non-fatal failure with the loader's message when the test certificate cannot be had;
// every caller still ASSERTs on the result, so a test stops before dereferencing an empty
// optional.
std::optional<Certificado> certificado()
{
    QString erro;
    auto c = certificado_de_teste(&erro);
    EXPECT_TRUE(c) << erro.toStdString();
    return c;
}

// What the schema says about the document: empty when valid.
QString errosSchema(const QByteArray &xml, const QString &xsd)
{
    // The schema path is the default schema folder joined with a relative name such as
    // "PL_009_V4/enviNFe_v4.00.xsd".
    QString erro;
    const auto erros = valida_xml(xml, pasta_schemas_padrao() + u'/' + xsd, &erro);
    // No error list means validation itself could not run, and the message from valida_xml is
    // returned in its place.
    if (!erros)
        return erro;
    // One line per schema error, so an empty list joins to an empty string and the tests'
    // comparison with QString() passes.
    QStringList linhas;
    for (const ErroSchema &e : *erros)
        linhas << descreve(e);
    return linhas.join(u'\n');
}

// The xmlsec1 program, trusting only the test CA, with the Id of the element
// of the NF-e namespace the signature covers.
bool xmlsec1Verifica(const QByteArray &xml, const QString &elemento, QString *saida)
{
    // The temporary folder and the file written into it are removed when pasta goes out of scope,
    // which is after the process has finished.
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("assinado.xml"));
    grava_arquivo(arquivo, xml);
    QProcess p;
    // Merged channels put xmlsec1's diagnostics and its verdict into one buffer, so readAll gives
    // the whole report for a failure message.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // --id-attr:Id with the namespace-qualified element name declares the Id attribute of that
    // element as an ID, so a Reference URI such as "#NFe3525..." resolves; --trusted-pem limits
    // accepted chains to the test CA.
    p.start(QStringLiteral("xmlsec1"), {QStringLiteral("--verify"), QStringLiteral("--trusted-pem"),
                                        certificado_teste().ac, QStringLiteral("--id-attr:Id"),
                                        QStringLiteral("http://www.portalfiscal.inf.br/nfe:") + elemento, arquivo});
    // Waits up to 60 seconds; a timeout, or a process that never started, makes waitForFinished
    // return false.
    const bool terminou = p.waitForFinished(60000);
    *saida = QString::fromUtf8(p.readAll());
    // Success needs all three: finished in time, no crash, and exit code 0.
    return terminou && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// On failure the signer's message becomes a test failure and an empty QByteArray comes back, so
// the later expectations fail on content instead of crashing.
QByteArray assinaOuFalha(const QByteArray &xml, const QString &elemento, const Certificado &c)
{
    QString erro;
    const auto assinado = assina_xml(xml, elemento, c, &erro);
    EXPECT_TRUE(assinado) << erro.toStdString();
    return assinado.value_or(QByteArray());
}

} // namespace

// The signature exactly as the authorisers expect it, down to the bytes of SignedInfo.
TEST(Assinatura, NfceDaAmostraTemODigestConhecidoEOPerfilExato)
{
    const auto c = certificado();
    ASSERT_TRUE(c);
    // The input carries an XML declaration, yet the expected output begins directly with the NFe
    // element, so the signed result is checked to come out without that declaration.
    const QByteArray assinado =
        assinaOuFalha("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nfe(infNFeAmostra), "infNFe", *c);
    // chopped(6) drops the closing "</NFe>", so the Signature must be the last child of NFe,
    // directly after infNFe with no whitespace, with inclusive C14N, RSA-SHA1 and a SHA-1 digest
    // over the Id of infNFe.
    const QByteArray esperado =
        nfe(infNFeAmostra).chopped(6) +
        "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
        "<CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/>"
        "<SignatureMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/>"
        "<Reference URI=\"#NFe35250611222333000181650010000012341482139674\"><Transforms>"
        "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/>"
        "<Transform Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms>"
        "<DigestMethod Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/>"
        "<DigestValue>xmwq5pVV61EAqTauIUzj+fUHoN4=</DigestValue></Reference></SignedInfo><SignatureValue>";
    EXPECT_TRUE(assinado.startsWith(esperado)) << assinado.toStdString();
    // KeyInfo must hold exactly the signer's certificate in Base64 and nothing more.
    const QByteArray fim = "</SignatureValue><KeyInfo><X509Data><X509Certificate>" + c->certificadoBase64().toLatin1() +
                           "</X509Certificate></X509Data></KeyInfo></Signature></NFe>";
    EXPECT_TRUE(assinado.endsWith(fim)) << assinado.toStdString();
    // The SignatureValue is whatever lies between the fixed head and tail; 256 bytes is the size
    // of a 2048-bit RSA signature.
    const QByteArray valor = assinado.mid(esperado.size(), assinado.size() - esperado.size() - fim.size());
    EXPECT_EQ(QByteArray::fromBase64(valor).size(), 256) << "RSA 2048 em Base64 de uma linha: " << valor.toStdString();
    EXPECT_EQ(digest_value(assinado), QStringLiteral("xmwq5pVV61EAqTauIUzj+fUHoN4="));

    // Signing again replaces the signature: still one, same digest.
    const QByteArray denovo = assinaOuFalha(assinado, "infNFe", *c);
    // Signing the signed output again: the digest covers only infNFe, so it is unchanged, and the
    // count of one shows the earlier Signature was replaced, not joined by a second.
    EXPECT_EQ(denovo.count("<Signature xmlns="), 1);
    EXPECT_EQ(digest_value(denovo), QStringLiteral("xmwq5pVV61EAqTauIUzj+fUHoN4="));
}

// Online: infNFeSupl is in place before signing. Offline: signed first, then the
// QR code made from the DigestValue goes in before the Signature.
TEST(Assinatura, NfceCompletaValidaNosDoisPacotesEConfereNoXmlsec1)
{
    const auto c = certificado();
    ASSERT_TRUE(c);
    // Both URLs come from the embedded table for SP with the value 2; value_or gives an empty
    // string if an entry is missing.
    const QString urlQr = endereco_nfce(QStringLiteral("SP"), 2, QStringLiteral("NfeConsultaQR")).value_or(QString());
    const QString urlChave = endereco_nfce(QStringLiteral("SP"), 2, QStringLiteral("urlChave")).value_or(QString());
    // The online QR code is built from the access key, the 2, the CSC id "000001" and the CSC,
    // with nothing from the signature, so infNFeSupl can be inside the document before it is
    // signed.
    const QString qrOnline = qrcode_nfce_online(urlQr, QStringLiteral("35250611222333000181650010000012341482139674"),
                                                2, QStringLiteral("000001"), csc);
    const QByteArray online =
        assinaOuFalha(nfe(infNFeAmostra + infNFeSupl(qrOnline, urlChave)), QStringLiteral("infNFe"), *c);

    // Offline order: sign first, because the offline QR code needs the DigestValue of this
    // signature.
    const QByteArray offlineAssinada = assinaOuFalha(nfe(infNFeAmostraOffline()), QStringLiteral("infNFe"), *c);
    const QString digest = digest_value(offlineAssinada);
    // This digest is fixed by the offline sample and is then fed into the offline QR code.
    EXPECT_EQ(digest, QStringLiteral("UReNZ0hjsVqvkLLdMtxqCW9CfMA="));
    // The offline QR code also takes the emission time (13:58 at UTC-3), the total 60.90, the
    // digest and the CSC id "1"; the expected ending pins the result of these inputs with the CSC.
    const QString qrOffline = qrcode_nfce_offline(urlQr, QStringLiteral("35250611222333000181650010000012349482139670"),
                                                  2, QDateTime(QDate(2025, 6, 10), QTime(13, 58), QTimeZone(-3 * 3600)),
                                                  60.90, digest, QStringLiteral("1"), csc);
    EXPECT_TRUE(qrOffline.endsWith(QLatin1String("|1|EC85E84C0F3B0C2CA737A5AFEB8BFE8B8BE6A034")))
        << qrOffline.toStdString();
    // infNFeSupl goes right before Signature, outside infNFe, so it is not covered by the digest
    // and the signature stays valid, as the two verifiers below confirm.
    QByteArray offline = offlineAssinada;
    offline.insert(offline.indexOf("<Signature"), infNFeSupl(qrOffline, urlChave));

    // Both variants must come out in the same shape: no newline anywhere and infNFeSupl directly
    // followed by Signature.
    for (const QByteArray &assinado : {online, offline}) {
        EXPECT_FALSE(assinado.contains('\n'));
        EXPECT_TRUE(assinado.contains("</infNFeSupl><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"));
        // The NFe is checked inside the enviNFe batch against two schema packages and by both
        // verifiers, so the signature must still hold once embedded in another document.
        const QByteArray lote = enviNFe(assinado);
        for (const char *xsd : {"PL_009_V4/enviNFe_v4.00.xsd", "PL_010_V1.30/enviNFe_v4.00.xsd"})
            EXPECT_EQ(errosSchema(lote, QString::fromLatin1(xsd)), QString()) << xsd;
        QString erro;
        EXPECT_TRUE(verifica_assinatura(lote, &erro)) << erro.toStdString();
        QString saida;
        EXPECT_TRUE(xmlsec1Verifica(lote, QStringLiteral("infNFe"), &saida)) << saida.toStdString();
    }
}

// Events and voiding requests: the same signer, another element and parent.
TEST(Assinatura, EventoEInutilizacaoAssinadosValidamEConferem)
{
    const auto c = certificado();
    ASSERT_TRUE(c);
    struct Caso {
        QByteArray xml;
        QString elemento;
        QString xsd;
        QByteArray depoisDaAssinatura; // the Signature is the last child of this element
    };
    // Each case is already wrapped in its parent element (evento, inutNFe), because the signer
    // refuses an element with no parent to receive the Signature.
    const Caso casos[] = {
        {"<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>1</idLote>"
         "<evento versao=\"1.00\"><infEvento Id=\"ID1101113525061122233300018165001000001234148213967401\">"
         "<cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ>"
         "<chNFe>35250611222333000181650010000012341482139674</chNFe><dhEvento>2025-06-10T14:05:00-03:00</dhEvento>"
         "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
         "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>135250000123456</nProt>"
         "<xJust>Cliente desistiu da compra no caixa</xJust></detEvento></infEvento></evento></envEvento>",
         QStringLiteral("infEvento"), QStringLiteral("PL_009_V4/envEventoCancNFe_v1.00.xsd"),
         "</Signature></evento></envEvento>"},
        {"<inutNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
         "<infInut Id=\"ID35251122233300018165001000001230000001233\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ>"
         "<cUF>35</cUF><ano>25</ano><CNPJ>11222333000181</CNPJ><mod>65</mod><serie>1</serie>"
         "<nNFIni>1230</nNFIni><nNFFin>1233</nNFFin><xJust>Falha de sistema pulou a numeracao</xJust></infInut>"
         "</inutNFe>",
         QStringLiteral("infInut"), QStringLiteral("PL_009_V4/inutNFe_v4.00.xsd"), "</Signature></inutNFe>"},
    };
    for (const Caso &caso : casos) {
        const QByteArray assinado = assinaOuFalha(caso.xml, caso.elemento, *c);
        // The Signature must land inside the signed element's parent, e.g. for an event in evento,
        // which then closes before envEvento.
        EXPECT_TRUE(assinado.endsWith(caso.depoisDaAssinatura)) << assinado.toStdString();
        // Each case passes its own schema, our verifier, and xmlsec1 told which element carries
        // the Id.
        EXPECT_EQ(errosSchema(assinado, caso.xsd), QString()) << caso.xsd.toStdString();
        QString erro;
        EXPECT_TRUE(verifica_assinatura(assinado, &erro)) << erro.toStdString();
        QString saida;
        EXPECT_TRUE(xmlsec1Verifica(assinado, caso.elemento, &saida)) << saida.toStdString();
    }
}

TEST(Assinatura, DocumentoAlteradoDepoisDeAssinadoNaoConfere)
{
    const auto c = certificado();
    ASSERT_TRUE(c);
    const QByteArray assinado = assinaOuFalha(nfe(infNFeAmostra), QStringLiteral("infNFe"), *c);
    // The unaltered document verifies, so each case below fails because of its own change alone.
    ASSERT_TRUE(verifica_assinatura(assinado, nullptr));
    // The test CA's own certificate in KeyInfo: a key that did not sign it.
    const QByteArray pemAc = bytes_do_arquivo(certificado_teste().ac);
    const QByteArray certificadoAc = QByteArray(pemAc)
                                         .replace("-----BEGIN CERTIFICATE-----", "")
                                         .replace("-----END CERTIFICATE-----", "")
                                         .replace("\n", "");
    struct Caso {
        const char *descricao;
        QByteArray xml;
    };
    // A total changed after signing breaks the digest, the CA's certificate swapped into KeyInfo
    // holds a key that did not make the SignatureValue, and the unsigned sample has no signature
    // at all.
    const Caso casos[] = {
        {"valor da nota", QByteArray(assinado).replace("<vNF>60.90</vNF>", "<vNF>6.90</vNF>")},
        {"outro certificado", QByteArray(assinado).replace(c->certificadoBase64().toLatin1(), certificadoAc)},
        {"sem assinatura", nfe(infNFeAmostra)},
    };
    for (const Caso &caso : casos) {
        // Each replace must have found its text; otherwise the case would be the valid document
        // itself.
        ASSERT_NE(caso.xml, assinado) << caso.descricao;
        QString erro;
        EXPECT_FALSE(verifica_assinatura(caso.xml, &erro)) << caso.descricao;
        // Every rejection must come with an explanation.
        EXPECT_FALSE(erro.isEmpty()) << caso.descricao;
        QString saida;
        EXPECT_FALSE(xmlsec1Verifica(caso.xml, QStringLiteral("infNFe"), &saida)) << caso.descricao;
    }
    QString erro;
    // The changed total must be reported with the specific message about an alteration after
    // signing.
    verifica_assinatura(casos[0].xml, &erro);
    EXPECT_EQ(erro, QStringLiteral("A assinatura não confere: o documento foi alterado depois de assinado"));
}

TEST(Assinatura, RecusaSemElementoOuSemId)
{
    const auto c = certificado();
    ASSERT_TRUE(c);
    struct Caso {
        QByteArray xml;
        QString elemento;
        QString mensagem;
    };
    // Cases: the requested element is absent; the attribute is spelled "id", and XML attribute
    // names are case-sensitive, so it is not "Id"; and infNFe is the root, with no parent to hold
    // the Signature.
    const Caso casos[] = {
        {nfe(infNFeAmostra), QStringLiteral("infEvento"),
         QStringLiteral("O XML não tem o elemento infEvento a assinar")},
        {QByteArray(nfe(infNFeAmostra)).replace(" Id=\"", " id=\""), QStringLiteral("infNFe"),
         QStringLiteral("O elemento infNFe não tem o atributo Id")},
        {infNFeAmostra, QStringLiteral("infNFe"),
         QStringLiteral("O elemento infNFe precisa estar dentro de outro para receber a assinatura")},
    };
    for (const Caso &caso : casos) {
        QString erro;
        EXPECT_FALSE(assina_xml(caso.xml, caso.elemento, *c, &erro));
        EXPECT_EQ(erro, caso.mensagem);
    }
    QString erro;
    // Truncated XML fails at parsing, before any element lookup; only the message prefix is
    // checked.
    EXPECT_FALSE(assina_xml("<NFe><infNFe>", QStringLiteral("infNFe"), *c, &erro));
    EXPECT_TRUE(erro.startsWith(QLatin1String("XML mal formado"))) << erro.toStdString();
}

#include "bibliotecas_xml.h"

#include <libxml/parser.h>
#include <xmlsec/base64.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

namespace orvex::interno {

namespace {

thread_local QString primeiroErro;

void guardaErro(const char *, int, const char *, const char *, const char *assunto, int razao, const char *detalhe)
{
    if (!primeiroErro.isEmpty())
        return;
    QString texto;
    for (xmlSecSize i = 0; xmlSecErrorsGetMsg(i); ++i)
        if (xmlSecErrorsGetCode(i) == razao)
            texto = QString::fromUtf8(xmlSecErrorsGetMsg(i));
    if (assunto && *assunto)
        texto += QStringLiteral(" em %1").arg(QString::fromUtf8(assunto));
    if (detalhe && *detalhe)
        texto += QStringLiteral(": %1").arg(QString::fromUtf8(detalhe));
    primeiroErro = texto;
}

struct Bibliotecas {
    bool iniciadas = false;

    Bibliotecas()
    {
        xmlInitParser();
        iniciadas = xmlSecInit() >= 0 && xmlSecCheckVersion() == 1 && xmlSecCryptoAppInit(nullptr) >= 0 &&
                    xmlSecCryptoInit() >= 0;
        xmlSecErrorsSetCallback(guardaErro);
        // The authorisers refuse line breaks between tags and inside Base64
        // values, so xmlsec writes neither: no line feed, and Base64 lines
        // longer than any value (xmlsec refuses a length of 0).
        xmlSecSetDefaultLineFeed(reinterpret_cast<const xmlChar *>(""));
        xmlSecBase64SetDefaultLineSize(1 << 24);
    }
    ~Bibliotecas()
    {
        if (iniciadas) {
            xmlSecCryptoShutdown();
            xmlSecCryptoAppShutdown();
            xmlSecShutdown();
        }
        xmlCleanupParser();
    }
};

} // namespace

bool inicia_bibliotecas_xml()
{
    static const Bibliotecas bibliotecas; // C++ makes the first call the only one, across threads
    return bibliotecas.iniciadas;
}

void limpa_erro_xmlsec()
{
    primeiroErro.clear();
}

QString erro_xmlsec()
{
    return primeiroErro;
}

} // namespace orvex::interno

#pragma once

#include <QString>

// Shared by the signer and the schema validator; not for use outside src/fiscal.
namespace orvex::interno {

// Starts libxml2 and xmlsec (with OpenSSL) once per process, whichever thread
// comes first, and shuts them down at exit. False when xmlsec could not start.
bool inicia_bibliotecas_xml();

// xmlsec reports failures through a callback rather than return values; the
// first one since limpa_erro_xmlsec() on this thread is kept for the message.
void limpa_erro_xmlsec();
QString erro_xmlsec();

} // namespace orvex::interno

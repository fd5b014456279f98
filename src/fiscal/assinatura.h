#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace orvex {

class Certificado;

// The enveloped XML signature the authorisers require: inclusive C14N
// 20010315, RSA-SHA1, SHA-1 digest, the enveloped-signature and C14N
// transforms, Reference URI "#" + the Id of the signed element, KeyInfo with
// the end certificate alone. The Signature (default namespace xmldsig#) becomes
// the last child of the signed element's parent, so for an NFC-e it lands
// after infNFeSupl when that is already there; an earlier Signature in that
// place is replaced.
//
// `elementoAssinado` is a local name ("infNFe", "infEvento", "infInut"); the
// first element with that name is signed. Whitespace between tags is dropped
// (the authorisers refuse it). The result has no XML declaration and no line
// break; nothing when it failed, with the reason in *erro.
std::optional<QByteArray> assina_xml(const QByteArray &xml, const QString &elementoAssinado, const Certificado &c,
                                     QString *erro);

// Every Signature in the document checks against the certificate in its own
// KeyInfo: the content was not changed after signing. Whether that certificate
// is trusted is another question, not answered here.
bool verifica_assinatura(const QByteArray &xml, QString *erro);

// The DigestValue of the (first) signature, as written; empty when there is none.
// The offline QR code carries it.
QString digest_value(const QByteArray &xmlAssinado);

} // namespace orvex

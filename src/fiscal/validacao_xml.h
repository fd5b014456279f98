#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// One point where a document breaks its schema. The authorisers' documents
// are one line long, so the element names the place for the operator.
struct ErroSchema {
    int linha = 0;
    QString elemento; // local name of the element at fault ("cNF"); empty when the XML is not well formed
    QString mensagem; // libxml2's text, without the namespace braces
    QString caminho;  // from the root: "enviNFe/NFe/infNFe/ide/cNF"
};

// The error as one line for the operator: "Elemento cNF (enviNFe/…/cNF), linha 1: …".
QString descreve(const ErroSchema &e);

// Validates the document against an XSD file (its includes and imports are
// found beside it). Nothing when the schema itself cannot be loaded (why in
// *erro); an empty list when the document is valid. Compiled schemas are kept
// per file for the life of the process and shared between threads.
std::optional<QList<ErroSchema>> valida_xml(const QByteArray &xml, const QString &arquivoXsd, QString *erro);

// The schema folder installed next to the program (<program folder>/../share/orvex/schemas)
// when there is one, otherwise the copy in the source tree.
QString pasta_schemas_padrao();

} // namespace orvex

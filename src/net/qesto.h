#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace orvex {

// The request and response documents of the shop's file server and of the
// maker's partner service: one line under the root element `qesto`, no XML
// declaration, no attributes and values inserted as they are, as the peers
// expect. Only the free text of a note (`texto`) may hold markup; every
// reader takes it from its first opening tag to the last closing tag and
// reads the other elements from what is left, so a note containing
// "</texto>" or "<status>" comes back exactly as it was sent.
namespace qesto {

// The HTTP header that carries the shop's file-server token. It travels
// beside the document, so the documents stay as the peers write them.
inline constexpr char cabecalhoToken[] = "X-Orvex-Token";
// The shortest token the file server takes: a shorter one is easy to guess.
inline constexpr int tamanhoMinimoToken = 16;

// Whether the token a request carried is the configured one; the comparison
// takes the same time wherever the two differ. An empty token never matches.
bool tokenConfere(const QByteArray &recebido, const QString &token);

// The one element whose value is free text.
inline const QString elementoTexto = QStringLiteral("texto");

// A request of the given kind; `campos` are element/value pairs written in order.
QString requisicao(const QString &tpreq, const QList<QPair<QString, QString>> &campos);
// A response with its status ("OK" or "FALHA") and, when given, the text of a file.
QString resposta(const QString &status, const QString *texto = nullptr);
// What a request that never reached its peer is taken to have answered.
QString respostaFalha();

// The form body of a document posted as a form's only entry, and the document read back.
QByteArray corpoFormulario(const QString &documento);
QString documentoDoFormulario(const QByteArray &corpo);

// The document as the query of a GET address, and back.
QByteArray consultaCodificada(const QString &documento);
QString documentoDaConsulta(const QByteArray &consulta);

// "http://host:porta/", with the document as its query when there is one.
QUrl endereco(const QString &host, quint16 porta, const QString &documento = {});

// Whether a value may go into a document unescaped: names of folders and
// files never hold the markup characters.
bool valor_seguro(const QString &valor);

// valor_tag: the value of an element, from the end of its first opening tag
// to the last closing tag after it; empty when either is missing.
QString valor_tag(const QString &nome, const QString &documento);

// A document read the way both ends read it: the free text apart, every
// other element from what remains.
class Documento
{
public:
    explicit Documento(const QString &texto);
    QString valor(const QString &nome) const;
    QString texto() const { return m_texto; }
    bool temRaiz() const;

private:
    QString m_resto;
    QString m_texto;
};

} // namespace qesto

// valor_json: the string value of the first member with this name anywhere in
// the text, its escapes decoded; empty when absent or not a string.
QString valor_json(const QString &nome, const QString &json);
// A text as a JSON string literal, quotes included.
QString texto_json(const QString &texto);

} // namespace orvex

/*
 * Checks an XML document against an XSD with libxml2 and turns each reported error into an
 * ErroSchema with its line, element, path from the root and message. Compiled schemas come from
 * one process-wide cache reached through schemas(), which starts the XML libraries first, and one
 * mutex serialises their loading. Every libxml2 object is held in a unique_ptr whose deleter calls
 * the library's own free function, so each early return releases it. The bytes are parsed before
 * validation, and a document that is not well formed yields a single parse error instead of schema
 * errors.
 */
#include "validacao_xml.h"

#include "bibliotecas_xml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <memory>

namespace orvex {

namespace {

// Turns a libxml2 free function into a unique_ptr deleter. The function is a template argument, so
// the deleter holds no state.
template <typename T, void (*libera)(T *)> struct Libera {
    void operator()(T *p) const { libera(p); }
};
using Documento = std::unique_ptr<xmlDoc, Libera<xmlDoc, xmlFreeDoc>>;
using ContextoLeitura = std::unique_ptr<xmlParserCtxt, Libera<xmlParserCtxt, xmlFreeParserCtxt>>;
using ContextoSchema = std::unique_ptr<xmlSchemaParserCtxt, Libera<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt>>;
using ContextoValidacao = std::unique_ptr<xmlSchemaValidCtxt, Libera<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt>>;

// Removes every "{...}" group, such as the namespace libxml2 writes before an element name, so
// "Element '{ns}cNF': …" becomes "Element 'cNF': …". A null message gives an empty string.
QString semNamespaces(const char *mensagem)
{
    static const QRegularExpression chaves(QStringLiteral("\\{[^}]*\\}"));
    return QString::fromUtf8(mensagem ? mensagem : "").remove(chaves).trimmed();
}

// Walks up the parent elements and stops at the first node that is not an element, such as the
// document node. Each name is prepended, so the result reads from the root down.
QString caminhoDe(xmlNodePtr no)
{
    QStringList nomes;
    for (; no && no->type == XML_ELEMENT_NODE; no = no->parent)
        nomes.prepend(QString::fromUtf8(reinterpret_cast<const char *>(no->name)));
    return nomes.join(u'/');
}

// libxml2 2.12 passes the error as const; the template takes either form.
template <typename Erro> void guardaErro(void *lista, Erro e)
{
    // Warnings are dropped and only errors are kept, so a valid document leaves the list empty.
    if (!e || e->level == XML_ERR_WARNING)
        return;
    ErroSchema erro;
    erro.linha = e->line;
    erro.mensagem = semNamespaces(e->message);
    // When the error carries no element node, only its line and message are kept.
    if (auto *no = static_cast<xmlNodePtr>(e->node); no && no->type == XML_ELEMENT_NODE) {
        erro.elemento = QString::fromUtf8(reinterpret_cast<const char *>(no->name));
        erro.caminho = caminhoDe(no);
        if (erro.linha == 0)
            erro.linha = no->line;
    }
    // The list is the QList<ErroSchema> handed over as user data when the callback is installed;
    // both sites must pass that type.
    static_cast<QList<ErroSchema> *>(lista)->append(erro);
}

// Compiled schemas by absolute file name, freed at exit. Built after the XML
// libraries are started, so it is destroyed before they are shut down.
class Schemas
{
public:
    ~Schemas()
    {
        for (xmlSchemaPtr s : std::as_const(m_schemas))
            xmlSchemaFree(s);
    }

    // Returns the compiled schema cached under the file's absolute path, compiling it on first
    // use. On failure it sets *erro (which must not be null) and caches nothing, so a later call
    // tries again.
    xmlSchemaPtr schema(const QString &arquivo, QString *erro)
    {
        const QString caminho = QFileInfo(arquivo).absoluteFilePath();
        // One lock for the whole load: two threads never compile the same schema twice,
        // and loading happens once per file in the life of the process.
        QMutexLocker trava(&m_trava);
        if (xmlSchemaPtr s = m_schemas.value(caminho))
            return s;
        if (!QFileInfo(caminho).isFile()) {
            *erro = QStringLiteral("Schema não encontrado: %1").arg(QDir::toNativeSeparators(caminho));
            return nullptr;
        }
        QList<ErroSchema> erros;
        // The path is passed in the file-system encoding, so libxml2 can open it and resolve its
        // includes and imports relative to it.
        ContextoSchema leitor(xmlSchemaNewParserCtxt(QFile::encodeName(caminho).constData()));
        if (!leitor) {
            *erro = QStringLiteral("Não foi possível ler o schema %1").arg(QDir::toNativeSeparators(caminho));
            return nullptr;
        }
        // The assignment to the callback pointer type selects the guardaErro instantiation that
        // matches this libxml2's error signature.
        xmlStructuredErrorFunc funcao = guardaErro;
        xmlSchemaSetParserStructuredErrors(leitor.get(), funcao, &erros);
        xmlSchemaPtr s = xmlSchemaParse(leitor.get());
        // Only the first collected error is reported in *erro.
        if (!s) {
            *erro = QStringLiteral("Não foi possível carregar o schema %1: %2")
                        .arg(QDir::toNativeSeparators(caminho),
                             erros.isEmpty() ? QStringLiteral("erro desconhecido") : erros.first().mensagem);
            return nullptr;
        }
        m_schemas.insert(caminho, s);
        return s;
    }

private:
    QMutex m_trava;
    QHash<QString, xmlSchemaPtr> m_schemas;
};

// The cache is a function-local static, built on the first call right after the libraries are
// started.
Schemas &schemas()
{
    interno::inicia_bibliotecas_xml();
    static Schemas cache;
    return cache;
}

} // namespace

// An error without an element is one the parser raised, so only its line is given: "Linha 1: …".
QString descreve(const ErroSchema &e)
{
    if (e.elemento.isEmpty())
        return QStringLiteral("Linha %1: %2").arg(QString::number(e.linha), e.mensagem);
    return QStringLiteral("Elemento %1 (%2), linha %3: %4")
        .arg(e.elemento, e.caminho, QString::number(e.linha), e.mensagem);
}

// Nothing comes back only when the schema cannot be loaded or memory runs out. Otherwise the list
// of errors comes back, empty for a valid document.
std::optional<QList<ErroSchema>> valida_xml(const QByteArray &xml, const QString &arquivoXsd, QString *erro)
{
    QString ignorado;
    // A null erro is pointed at a local string, so the schema cache can always write its reason.
    if (!erro)
        erro = &ignorado;
    xmlSchemaPtr schema = schemas().schema(arquivoXsd, erro);
    if (!schema)
        return std::nullopt;

    QList<ErroSchema> erros;
    ContextoLeitura leitor(xmlNewParserCtxt());
    if (!leitor) {
        *erro = QStringLiteral("Sem memória para ler o XML");
        return std::nullopt;
    }
    // XML_PARSE_NONET forbids network fetches during parsing. NOERROR and NOWARNING stop libxml2
    // printing on its own, since the error is read from the context instead.
    Documento doc(xmlCtxtReadMemory(leitor.get(), xml.constData(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) {
        // Not well formed: the one error says where the reading stopped.
        const xmlError *e = xmlCtxtGetLastError(leitor.get());
        erros.append(
            {e ? e->line : 0, QString(), e ? semNamespaces(e->message) : QStringLiteral("documento vazio"), QString()});
        return erros;
    }
    ContextoValidacao validador(xmlSchemaNewValidCtxt(schema));
    if (!validador) {
        *erro = QStringLiteral("Sem memória para validar o XML");
        return std::nullopt;
    }
    xmlStructuredErrorFunc funcao = guardaErro;
    xmlSchemaSetValidStructuredErrors(validador.get(), funcao, &erros);
    const int resultado = xmlSchemaValidateDoc(validador.get(), doc.get());
    // A nonzero result always leaves at least one entry, so a failed validation is never mistaken
    // for a valid document.
    if (resultado != 0 && erros.isEmpty()) // an internal failure with nothing reported
        erros.append(
            {0, QString(), QStringLiteral("falha interna do validador (código %1)").arg(resultado), QString()});
    return erros;
}

// The installed folder is resolved against the executable's own folder. The fallback is the
// compile-time path ORVEX_PASTA_SCHEMAS.
QString pasta_schemas_padrao()
{
    const QString instalada =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/orvex/schemas"));
    if (QFileInfo(instalada).isDir())
        return QDir::cleanPath(instalada);
    return QStringLiteral(ORVEX_PASTA_SCHEMAS);
}

} // namespace orvex

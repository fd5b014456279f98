/*
 * Builds and reads the text documents exchanged with the file server and the partner service using
 * plain string operations, with no XML parser. requisicao and resposta write documents, and the
 * form and query functions move them in and out of HTTP bodies and addresses. valor_tag and
 * Documento read values back; Documento first cuts out the texto element so that other lookups
 * never see its content. valor_json and texto_json do the same minimal job for JSON members and
 * strings.
 */
#include "qesto.h"


namespace orvex {

namespace qesto {

bool tokenConfere(const QByteArray &recebido, const QString &token)
{
    const QByteArray esperado = token.toUtf8();
    // A length mismatch returns early, so only the byte comparison takes constant time. An empty
    // configured token rejects every request, even one with an empty header.
    if (esperado.isEmpty() || recebido.size() != esperado.size())
        return false;
    // Every byte's XOR is ORed in, so the loop runs the full length wherever the first difference
    // lies.
    unsigned char diferenca = 0;
    for (qsizetype i = 0; i < esperado.size(); ++i)
        diferenca |= static_cast<unsigned char>(recebido.at(i) ^ esperado.at(i));
    return diferenca == 0;
}

QString requisicao(const QString &tpreq, const QList<QPair<QString, QString>> &campos)
{
    QString doc = QStringLiteral("<qesto><req><tpreq>") + tpreq + QStringLiteral("</tpreq>");
    // Names and values are joined as given, so a '<' inside a value changes how the document reads
    // back.
    for (const auto &[nome, valor] : campos)
        doc += u'<' + nome + u'>' + valor + QStringLiteral("</") + nome + u'>';
    return doc + QStringLiteral("</req></qesto>");
}

QString resposta(const QString &status, const QString *texto)
{
    // The status goes first and the free text last, so no text can come before the status.
    QString doc = QStringLiteral("<qesto><resp><status>") + status + QStringLiteral("</status>");
    if (texto)
        doc += QStringLiteral("<texto>") + *texto + QStringLiteral("</texto>");
    return doc + QStringLiteral("</resp></qesto>");
}

QString respostaFalha()
{
    return resposta(QStringLiteral("FALHA"));
}

QByteArray corpoFormulario(const QString &documento)
{
    // Only unreserved characters stay literal, so '+', '=' and '&' in the document arrive encoded.
    return QUrl::toPercentEncoding(documento);
}

QString documentoDoFormulario(const QByteArray &corpo)
{
    QByteArray bytes = corpo;
    // '+' becomes a space before percent decoding, as form encoding requires; an encoded "%2B"
    // still decodes to '+'.
    bytes.replace('+', ' ');
    QString doc = QString::fromUtf8(QByteArray::fromPercentEncoding(bytes));
    // A form entry sent with a name ("doc=<qesto>…") is read as the same document.
    const qsizetype igual = doc.indexOf(u'=');
    if (igual >= 0 && igual < doc.indexOf(u'<'))
        doc.remove(0, igual + 1);
    return doc;
}

QByteArray consultaCodificada(const QString &documento)
{
    return QUrl::toPercentEncoding(documento);
}

QString documentoDaConsulta(const QByteArray &consulta)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(consulta));
}

QUrl endereco(const QString &host, quint16 porta, const QString &documento)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(porta);
    url.setPath(QStringLiteral("/"));
    if (!documento.isEmpty())
        url.setQuery(QString::fromLatin1(consultaCodificada(documento)), QUrl::StrictMode);
    return url;
}

bool valor_seguro(const QString &valor)
{
    return !valor.contains(u'<') && !valor.contains(u'>');
}

QString valor_tag(const QString &nome, const QString &documento)
{
    const QString abre = u'<' + nome + u'>';
    const qsizetype inicio = documento.indexOf(abre);
    if (inicio < 0)
        return {};
    const qsizetype depois = inicio + abre.size();
    // Because the last closing tag is used, "<a>1</a><a>2</a>" gives "1</a><a>2" for "a".
    const qsizetype fim = documento.lastIndexOf(QStringLiteral("</") + nome + u'>');
    // This also rejects a closing tag found only before the opening tag.
    if (fim < depois)
        return {};
    return documento.mid(depois, fim - depois);
}

Documento::Documento(const QString &texto)
{
    const QString abre = u'<' + elementoTexto + u'>';
    const QString fecha = QStringLiteral("</") + elementoTexto + u'>';
    const qsizetype inicio = texto.indexOf(abre);
    const qsizetype fim = inicio < 0 ? -1 : texto.lastIndexOf(fecha);
    // Without a complete texto element, the whole text becomes m_resto and texto() is empty.
    if (inicio < 0 || fim < inicio + abre.size()) {
        m_resto = texto;
        return;
    }
    m_texto = texto.mid(inicio + abre.size(), fim - inicio - abre.size());
    // The element is removed along with its tags. In
    // "<resp><status>OK</status><texto>a<status>x</status></texto></resp>", status reads "OK".
    m_resto = texto.left(inicio) + texto.mid(fim + fecha.size());
}

QString Documento::valor(const QString &nome) const
{
    // Asking for texto returns the cut-out text instead of searching what remains.
    return nome == elementoTexto ? m_texto : valor_tag(nome, m_resto);
}

bool Documento::temRaiz() const
{
    // The root is checked in m_resto, so root tags inside the free text do not count.
    return m_resto.contains(QStringLiteral("<qesto>")) && m_resto.contains(QStringLiteral("</qesto>"));
}

} // namespace qesto

QString valor_json(const QString &nome, const QString &json)
{
    const QString chave = u'"' + nome + u'"';
    // Each occurrence of the quoted name is tried; one not followed by ':' (for example, the name
    // used as a string value) is skipped.
    for (qsizetype i = json.indexOf(chave); i >= 0; i = json.indexOf(chave, i + 1)) {
        qsizetype p = i + chave.size();
        while (p < json.size() && json.at(p).isSpace())
            ++p;
        if (p >= json.size() || json.at(p) != u':')
            continue;
        ++p;
        while (p < json.size() && json.at(p).isSpace())
            ++p;
        if (p >= json.size())
            return {};
        // A value without a leading quote comes back as its raw text: 12 gives "12", null gives
        // empty, and a nested object gives its text up to the first ',', '}' or ']'.
        if (json.at(p) != u'"') {
            // A number or a literal: its text up to the next separator.
            qsizetype fim = p;
            while (fim < json.size() && json.at(fim) != u',' && json.at(fim) != u'}' && json.at(fim) != u']')
                ++fim;
            const QString v = json.mid(p, fim - p).trimmed();
            return v == u"null" ? QString() : v;
        }
        QString valor;
        for (++p; p < json.size() && json.at(p) != u'"'; ++p) {
            // A backslash as the last character is kept literally.
            if (json.at(p) != u'\\' || p + 1 >= json.size()) {
                valor += json.at(p);
                continue;
            }
            const QChar e = json.at(++p);
            switch (e.unicode()) {
            case 'n': valor += u'\n'; break;
            case 'r': valor += u'\r'; break;
            case 't': valor += u'\t'; break;
            case 'b': valor += u'\b'; break;
            case 'f': valor += u'\f'; break;
            case 'u': {
                bool ok = false;
                const ushort c = json.mid(p + 1, 4).toUShort(&ok, 16);
                if (ok) {
                    valor += QChar(c);
                    p += 4;
                }
                break;
            }
            // Any other escaped character, including '"', '\\' and '/', is added as itself.
            default: valor += e; break;
            }
        }
        return valor;
    }
    return {};
}

QString texto_json(const QString &texto)
{
    QString s = QStringLiteral("\"");
    for (const QChar c : texto) {
        switch (c.unicode()) {
        case '"': s += QStringLiteral("\\\""); break;
        case '\\': s += QStringLiteral("\\\\"); break;
        case '\n': s += QStringLiteral("\\n"); break;
        case '\r': s += QStringLiteral("\\r"); break;
        case '\t': s += QStringLiteral("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                s += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                s += c;
        }
    }
    return s + u'"';
}

} // namespace orvex

/*
 * Parses the schema text into tables, columns and indexes, and answers case-insensitive lookups
 * over the result. le() reads one line at a time: text after '#' is dropped, a "table" line opens
 * a table, and every later column, index or words line belongs to the last table opened. A column
 * must therefore be declared before any index or words line that names it, and a key before an
 * "order" or "words" line. The first error stops the parse with a 1-based line number. The two
 * built-in schemas are each parsed once, on first use, and an invalid one ends the program.
 */
#include "esquema.h"

#include <QRegularExpression>

namespace orvex {

// The first column whose name matches regardless of case wins, and the pointer points into
// colunas, so appending to that list can leave it dangling.
const Coluna *Tabela::coluna(const QString &n) const
{
    for (const Coluna &c : colunas)
        if (c.nome.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// le() lets each table have at most one key, so this is the only key or null.
const Coluna *Tabela::chave() const
{
    for (const Coluna &c : colunas)
        if (c.chave)
            return &c;
    return nullptr;
}

const Tabela *Esquema::tabela(const QString &n) const
{
    for (const Tabela &t : tabelas)
        if (t.nome.compare(n, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Only non-null text values bound for a String column with a positive size are cut. For example, a
// 25-character text for a string(20) column comes back as its first 20 UTF-16 units. Unknown
// tables or columns leave the value unchanged.
QVariant Esquema::ajusta(const QString &t, const QString &c, const QVariant &valor) const
{
    if (valor.isNull() || valor.typeId() != QMetaType::QString)
        return valor;
    const Tabela *tab = tabela(t);
    const Coluna *col = tab ? tab->coluna(c) : nullptr;
    if (!col || col->tipo != TipoColuna::String || col->tamanho <= 0)
        return valor;
    const QString s = valor.toString();
    return s.size() > col->tamanho ? QVariant(s.left(col->tamanho)) : valor;
}

namespace {

std::optional<TipoColuna> tipoDe(const QString &nome)
{
    // Type names match exactly and case-sensitively, so "Integer" is reported as an unknown type.
    static const QList<QPair<QString, TipoColuna>> tipos = {
        {QStringLiteral("autoinc"), TipoColuna::AutoInc},   {QStringLiteral("integer"), TipoColuna::Integer},
        {QStringLiteral("largeint"), TipoColuna::LargeInt}, {QStringLiteral("float"), TipoColuna::Float},
        {QStringLiteral("boolean"), TipoColuna::Boolean},   {QStringLiteral("string"), TipoColuna::String},
        {QStringLiteral("memo"), TipoColuna::Memo},         {QStringLiteral("date"), TipoColuna::Date},
        {QStringLiteral("time"), TipoColuna::Time},         {QStringLiteral("datetime"), TipoColuna::DateTime},
        {QStringLiteral("blob"), TipoColuna::Blob},
    };
    for (const auto &[n, t] : tipos)
        if (n == nome)
            return t;
    return std::nullopt;
}

// For example, "(a, b ,,c)" gives a, b and c. Text not wrapped in parentheses gives an empty list,
// which index lines then report as an index without columns.
QStringList listaEntreParenteses(const QString &s)
{
    QString dentro = s.trimmed();
    if (!dentro.startsWith(u'(') || !dentro.endsWith(u')'))
        return {};
    dentro = dentro.mid(1, dentro.size() - 2);
    QStringList nomes;
    for (const QString &n : dentro.split(u','))
        if (!n.trimmed().isEmpty())
            nomes << n.trimmed();
    return nomes;
}

} // namespace

std::optional<Esquema> Esquema::le(const QString &texto, int versao, QString *erro)
{
    // Matches a name, a type, an optional size in parentheses and an optional " key", as in
    // "codigo integer key" or "nome string(40)".
    static const QRegularExpression reColuna(QStringLiteral(R"(^(\w+)\s+(\w+)(?:\((\d+)\))?(\s+key)?$)"));
    static const QRegularExpression reIndice(QStringLiteral(R"(^(index|unique|prefix|order)\s+(\w+)\s*(\(.*\))$)"));
    static const QRegularExpression reTabela(QStringLiteral(R"(^table\s+(\w+)$)"));
    static const QRegularExpression rePalavras(QStringLiteral(R"(^words\s*(\(.*\))$)"));

    Esquema esquema;
    esquema.versao = versao;
    auto falha = [&](int linha, const QString &motivo) {
        if (erro)
            *erro = QStringLiteral("linha %1 do esquema: %2").arg(linha).arg(motivo);
        return std::nullopt;
    };

    // Line kinds are tried in a fixed order: table, then index, then words, then column, and the
    // first match decides how a line is read.
    const QStringList linhas = texto.split(u'\n');
    for (int i = 0; i < linhas.size(); ++i) {
        QString linha = linhas.at(i);
        // There is no escape, so a '#' anywhere in a line starts a comment.
        const int comentario = linha.indexOf(u'#');
        if (comentario >= 0)
            linha.truncate(comentario);
        linha = linha.trimmed();
        if (linha.isEmpty())
            continue;

        if (auto m = reTabela.match(linha); m.hasMatch()) {
            if (esquema.tabela(m.captured(1)))
                return falha(i + 1, QStringLiteral("tabela repetida ") + m.captured(1));
            esquema.tabelas.append(Tabela{m.captured(1), {}, {}, {}});
            continue;
        }
        if (esquema.tabelas.isEmpty())
            return falha(i + 1, QStringLiteral("definição fora de uma tabela"));
        Tabela &tabela = esquema.tabelas.last();

        if (auto m = reIndice.match(linha); m.hasMatch()) {
            // The keyword sets at most one of the unique, prefix and order flags, and "index" sets
            // none of them.
            Indice indice{m.captured(2), listaEntreParenteses(m.captured(3)), m.captured(1) == u"unique",
                          m.captured(1) == u"prefix", m.captured(1) == u"order"};
            if (indice.colunas.isEmpty())
                return falha(i + 1, QStringLiteral("índice sem colunas"));
            // An order index needs exactly one column, and the table's key must already be
            // declared above this line.
            if (indice.ordem && (indice.colunas.size() != 1 || !tabela.chave()))
                return falha(i + 1, QStringLiteral("ordem sobre uma coluna de tabela com chave"));
            for (const QString &c : indice.colunas)
                if (!tabela.coluna(c))
                    return falha(i + 1, QStringLiteral("índice sobre coluna inexistente ") + c);
            tabela.indices.append(indice);
            continue;
        }
        if (auto m = rePalavras.match(linha); m.hasMatch()) {
            tabela.palavras = listaEntreParenteses(m.captured(1));
            for (const QString &c : std::as_const(tabela.palavras))
                if (!tabela.coluna(c))
                    return falha(i + 1, QStringLiteral("busca por palavras sobre coluna inexistente ") + c);
            // The key must be autoinc and declared before the words line; a later key is not
            // considered.
            if (!tabela.chave() || tabela.chave()->tipo != TipoColuna::AutoInc)
                return falha(i + 1, QStringLiteral("busca por palavras exige chave autoinc"));
            continue;
        }
        if (auto m = reColuna.match(linha); m.hasMatch()) {
            const auto tipo = tipoDe(m.captured(2));
            if (!tipo)
                return falha(i + 1, QStringLiteral("tipo desconhecido ") + m.captured(2));
            if (tabela.coluna(m.captured(1)))
                return falha(i + 1, QStringLiteral("coluna repetida ") + m.captured(1));
            Coluna c{m.captured(1), *tipo, 0, !m.captured(4).isEmpty()};
            // Strings without a size get 20, and a size given on any other type is parsed but left
            // at 0.
            if (c.tipo == TipoColuna::String)
                c.tamanho = m.captured(3).isEmpty() ? 20 : m.captured(3).toInt();
            // An autoinc column is a key even without "key", so it also counts against the one-key
            // rule below.
            if (c.tipo == TipoColuna::AutoInc)
                c.chave = true;
            if (c.chave && tabela.chave())
                return falha(i + 1, QStringLiteral("segunda chave na tabela ") + tabela.nome);
            tabela.colunas.append(c);
            continue;
        }
        return falha(i + 1, QStringLiteral("linha não reconhecida: ") + linha);
    }
    return esquema;
}

} // namespace orvex

namespace orvex {

namespace textos {
extern const char *const esquemaLoja;
extern const char *const esquemaTerminal;
} // namespace textos

namespace {

// Raised whenever a schema file changes, so databases are brought up to date.
constexpr int versaoEsquema = 1;

Esquema carrega(const char *texto, const char *nome)
{
    QString erro;
    // Every built-in schema is stamped with the same versaoEsquema.
    auto esquema = Esquema::le(QString::fromUtf8(texto), versaoEsquema, &erro);
    if (!esquema)
        qFatal("esquema %s inválido: %s", nome, qPrintable(erro));
    return *esquema;
}

} // namespace

const Esquema &esquemaLoja()
{
    // A function-local static is initialised once, on the first call, and C++ makes that
    // initialisation thread-safe.
    static const Esquema esquema = carrega(textos::esquemaLoja, "loja");
    return esquema;
}

const Esquema &esquemaTerminal()
{
    static const Esquema esquema = carrega(textos::esquemaTerminal, "terminal");
    return esquema;
}

} // namespace orvex

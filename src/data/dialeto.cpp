/*
 * Generates the SQL that differs between SQLite and PostgreSQL: table, index and generated-column
 * DDL, full-text word indexes with the conditions and terms that search them, prefix and LIKE
 * conditions, parameter conversion, and catalog queries for what already exists. Dialeto::para
 * returns one of two final implementations. The base criaTabela builds the shared DDL and calls
 * back into each engine's tipoBasico, definicaoChave, criaIndice and criaPalavras. Identifiers
 * pass through nome(). Typed search text is split by palavrasDaBusca the same way the PostgreSQL
 * word vector splits stored text, so typed and indexed words line up.
 */
#include "dialeto.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QSqlQuery>
#include <QTime>

namespace orvex {

namespace {

// Keywords of either engine that appear as column names in the schema; they
// are written in double quotes (always lower case, so both engines agree).
const QSet<QString> &palavrasReservadas()
{
    // Looked up after lower-casing, so every entry must stay lower case.
    static const QSet<QString> reservadas = {
        QStringLiteral("all"),      QStringLiteral("and"),       QStringLiteral("any"),     QStringLiteral("array"),
        QStringLiteral("as"),       QStringLiteral("asc"),       QStringLiteral("between"), QStringLiteral("both"),
        QStringLiteral("case"),     QStringLiteral("cast"),      QStringLiteral("check"),   QStringLiteral("collate"),
        QStringLiteral("column"),   QStringLiteral("constraint"), QStringLiteral("create"), QStringLiteral("cross"),
        QStringLiteral("current_date"), QStringLiteral("current_time"), QStringLiteral("current_user"),
        QStringLiteral("default"),  QStringLiteral("desc"),      QStringLiteral("distinct"), QStringLiteral("do"),
        QStringLiteral("else"),     QStringLiteral("end"),       QStringLiteral("except"),  QStringLiteral("false"),
        QStringLiteral("fetch"),    QStringLiteral("for"),       QStringLiteral("foreign"), QStringLiteral("from"),
        QStringLiteral("full"),     QStringLiteral("grant"),     QStringLiteral("group"),   QStringLiteral("having"),
        QStringLiteral("in"),       QStringLiteral("index"),     QStringLiteral("inner"),   QStringLiteral("intersect"),
        QStringLiteral("into"),     QStringLiteral("is"),        QStringLiteral("join"),    QStringLiteral("key"),
        QStringLiteral("leading"),  QStringLiteral("left"),      QStringLiteral("like"),    QStringLiteral("limit"),
        QStringLiteral("natural"),  QStringLiteral("not"),       QStringLiteral("null"),    QStringLiteral("offset"),
        QStringLiteral("on"),       QStringLiteral("only"),      QStringLiteral("or"),      QStringLiteral("order"),
        QStringLiteral("outer"),    QStringLiteral("primary"),   QStringLiteral("references"), QStringLiteral("returning"),
        QStringLiteral("right"),    QStringLiteral("select"),    QStringLiteral("session_user"), QStringLiteral("similar"),
        QStringLiteral("some"),     QStringLiteral("table"),     QStringLiteral("then"),    QStringLiteral("to"),
        QStringLiteral("trailing"), QStringLiteral("true"),      QStringLiteral("union"),   QStringLiteral("unique"),
        QStringLiteral("user"),     QStringLiteral("using"),     QStringLiteral("values"),  QStringLiteral("when"),
        QStringLiteral("where"),    QStringLiteral("window"),    QStringLiteral("with"),
    };
    return reservadas;
}

// Pairs that fold the accents of Portuguese (and a few more) inside the
// immutable expressions of the word-search and sort-key indexes.
const QString acentuadas = QStringLiteral("áàâãäéèêëíìîïóòôõöúùûüçñÁÀÂÃÄÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑ");
// Aligned letter by letter with acentuadas: the n-th letter there folds to the n-th letter here.
// Both strings hold 24 small letters followed by 24 capitals, which criaOrdem relies on when it
// splits them in half.
const QString semAcento = QStringLiteral("aaaaaeeeeiiiiooooouuuucnAAAAAEEEEIIIIOOOOOUUUUCN");

// "tabela.coluna" in lower case for each (table, column) row of `sql`.
QSet<QString> colunas(const QSqlDatabase &db, const QString &sql)
{
    // Runs sql as given and reads its first two columns as table and column. A failed query yields
    // an empty set.
    QSet<QString> nomes;
    QSqlQuery q(db);
    q.exec(sql);
    while (q.next())
        nomes.insert(q.value(0).toString().toLower() + u'.' + q.value(1).toString().toLower());
    return nomes;
}

// The lengths of typed words SQLite's word indexes keep prefix indexes for;
// a longer word merges the indexed words that begin with it, which are few.
const QString prefixosPalavras = QStringLiteral("1 2 3 4 5 6 7 8");

class DialetoSqlite final : public Dialeto
{
public:
    Motor motor() const override { return Motor::SQLite; }
    QString driverQt() const override { return QStringLiteral("QSQLITE"); }

    QStringList criaPalavras(const Tabela &t) const override
    {
        const QString fts = t.nome + QStringLiteral("_palavras");
        const QString chave = nome(t.chave()->nome);
        QStringList cols, novos, velhos;
        for (const QString &c : t.palavras) {
            cols << nome(c);
            novos << QStringLiteral("new.") + nome(c);
            velhos << QStringLiteral("old.") + nome(c);
        }
        const QString lista = cols.join(u", ");
        // The word table stores no text of its own (content= points at the real table), so
        // triggers feed it. Insert adds the new words, delete sends FTS5's 'delete' command with
        // the old values, and an update of the word columns does both. The drops let the list
        // replace an older index, and the final rebuild indexes rows already present.
        const QString insereNovo = QStringLiteral("INSERT INTO %1(rowid, %2) VALUES (new.%3, %4);")
                                       .arg(fts, lista, chave, novos.join(u", "));
        const QString apagaVelho = QStringLiteral("INSERT INTO %1(%1, rowid, %2) VALUES ('delete', old.%3, %4);")
                                       .arg(fts, lista, chave, velhos.join(u", "));
        // Prefix indexes for the lengths words are typed in: a typed word is
        // a prefix, and without them each search merges every indexed word
        // that begins with it. An index made without them is made again.
        return {
            QStringLiteral("DROP TABLE IF EXISTS %1").arg(fts),
            QStringLiteral("DROP TRIGGER IF EXISTS %1_ai").arg(fts),
            QStringLiteral("DROP TRIGGER IF EXISTS %1_ad").arg(fts),
            QStringLiteral("DROP TRIGGER IF EXISTS %1_au").arg(fts),
            QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(%2, content='%3', content_rowid='%4', "
                           "tokenize='unicode61 remove_diacritics 2', prefix='%5')")
                .arg(fts, lista, t.nome, t.chave()->nome, prefixosPalavras),
            QStringLiteral("CREATE TRIGGER %1_ai AFTER INSERT ON %2 BEGIN %3 END").arg(fts, t.nome, insereNovo),
            QStringLiteral("CREATE TRIGGER %1_ad AFTER DELETE ON %2 BEGIN %3 END").arg(fts, t.nome, apagaVelho),
            QStringLiteral("CREATE TRIGGER %1_au AFTER UPDATE OF %2 ON %3 BEGIN %4 %5 END")
                .arg(fts, lista, t.nome, apagaVelho, insereNovo),
            QStringLiteral("INSERT INTO %1(%1) VALUES ('rebuild')").arg(fts),
        };
    }

    QStringList avancaChave(const Tabela &) const override
    {
        return {}; // AUTOINCREMENT already starts past the highest rowid in use
    }

    QStringList indicesExistentes(const QSqlDatabase &db) const override
    {
        QStringList nomes;
        QSqlQuery q(db);
        // A word index without the prefix indexes counts as missing.
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('index', 'table', 'trigger') "
                              "AND NOT (type = 'table' AND name LIKE '%\\_palavras' ESCAPE '\\' "
                              "AND sql NOT LIKE '%prefix=''%1''%')")
                   .arg(prefixosPalavras));
        // In the query the underscore is escaped so it matches literally. Names come back
        // lower-cased, as in the other catalog lists.
        while (q.next())
            nomes << q.value(0).toString().toLower();
        return nomes;
    }

    QSet<QString> colunasExistentes(const QSqlDatabase &db) const override
    {
        // Virtual tables are skipped, so the FTS5 word tables and their columns never appear.
        return colunas(db, QStringLiteral("SELECT m.name, c.name FROM sqlite_master m, pragma_table_info(m.name) c "
                                          "WHERE m.type = 'table' AND m.sql NOT LIKE 'CREATE VIRTUAL%'"));
    }

    QVariant parametro(const QVariant &v) const override
    {
        if (v.isNull())
            return v;
        // Dates, times and date-times are bound as yyyy-MM-dd and HH:mm:ss text, and booleans as 1
        // or 0, so stored values compare as text the same way however they were bound. Null passes
        // untouched.
        switch (v.typeId()) {
        case QMetaType::QDate:
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        case QMetaType::QTime:
            return v.toTime().toString(QStringLiteral("HH:mm:ss"));
        case QMetaType::QDateTime:
            return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        case QMetaType::Bool:
            return v.toBool() ? 1 : 0;
        default:
            return v;
        }
    }

    QString condicaoPalavras(const Tabela &t) const override
    {
        // The word table's rowid is the key, so the matching rowids select the rows. The single ?
        // takes termosPalavras' output.
        return QStringLiteral("%1.%2 IN (SELECT rowid FROM %1_palavras WHERE %1_palavras MATCH ?)")
            .arg(t.nome, nome(t.chave()->nome));
    }

    QString fontePalavras(const Tabela &t) const override
    {
        return QStringLiteral("%1_palavras JOIN %1 ON %1.%2 = %1_palavras.rowid").arg(t.nome, nome(t.chave()->nome));
    }

    QString condicaoFontePalavras(const Tabela &t) const override
    {
        return QStringLiteral("%1_palavras MATCH ?").arg(t.nome);
    }

    QString termosPalavras(const QString &texto) const override
    {
        QStringList termos;
        // Each word becomes a quoted prefix term, and FTS5 ANDs space-separated terms, so Pão 2L
        // gives "pao"* "2l"*. The quotes keep each word a plain string to FTS5's query syntax.
        for (const QString &p : palavrasDaBusca(texto))
            termos << u'"' + p + QStringLiteral("\"*");
        return termos.join(u' ');
    }

    QString condicaoPrefixo(const QString &coluna) const override
    {
        // A range on the plain index: binary collation keeps every text with
        // the prefix between the prefix and the prefix followed by the last code point.
        return QStringLiteral("(%1 >= ? AND %1 < ?)").arg(nome(coluna));
    }

    QVariantList valoresPrefixo(const QString &prefixo) const override
    {
        // The bounds are plain values, so % and _ in the prefix need no escaping, unlike the
        // PostgreSQL LIKE form.
        return {prefixo, prefixo + QString::fromUcs4(U"\U0010FFFF", 1)};
    }

    QString condicaoSemelhante(const QString &coluna) const override
    {
        // The escape is one backslash in SQL, the character curingasLiterais inserts. SQLite's
        // LIKE ignores case for ASCII letters only.
        return QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(nome(coluna));
    }

    // SQLite has no translate(): one replace() per accented letter, in two
    // generated columns (the parser allows only so many nested calls). Its
    // upper() and comparisons are already ASCII and byte by byte.
    QStringList criaOrdem(const Tabela &t, const Indice &i) const override
    {
        const QString coluna = i.nome.toLower();
        const QString parcial = coluna + QStringLiteral("_parcial");
        // Wraps the expression once per letter pair, so each half nests 24 replace calls. The pair
        // á and a turns COALESCE(x, '') into replace(COALESCE(x, ''), 'á', 'a').
        const auto troca = [](QString expressao, QStringView de, QStringView para) {
            for (qsizetype c = 0; c < de.size(); ++c)
                expressao = QStringLiteral("replace(%1, '%2', '%3')").arg(expressao, de.at(c), para.at(c));
            return expressao;
        };
        // The first column folds the small letters. The second folds the capitals of that result
        // and then applies upper(), so Ação becomes Acao and then ACAO. The index holds the folded
        // column and then the key, so equal folded texts are ordered by key.
        const qsizetype metade = acentuadas.size() / 2; // the small letters, then the capitals
        return {
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT GENERATED ALWAYS AS (%3) VIRTUAL")
                .arg(t.nome, parcial,
                     troca(QStringLiteral("COALESCE(%1, '')").arg(nome(i.colunas.first())),
                           QStringView(acentuadas).first(metade), QStringView(semAcento).first(metade))),
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT GENERATED ALWAYS AS (upper(%3)) VIRTUAL")
                .arg(t.nome, coluna,
                     troca(parcial, QStringView(acentuadas).sliced(metade), QStringView(semAcento).sliced(metade))),
            QStringLiteral("CREATE INDEX %1 ON %2 (%3, %4)").arg(nomeIndice(t, i), t.nome, coluna, nome(t.chave()->nome)),
        };
    }

protected:
    QString tipoBasico(TipoColuna tipo) const override
    {
        // In the order of TipoColuna.
        static const char *const nomes[] = {"INTEGER", "INTEGER", "INTEGER", "REAL", "BOOLEAN", "VARCHAR",
                                            "TEXT",    "DATE",    "TIME",    "DATETIME", "BLOB"};
        // int(tipo) indexes the array directly, so a new TipoColuna member needs an entry at its
        // position here and in the PostgreSQL list.
        return QLatin1StringView(nomes[int(tipo)]).toString();
    }

    QString definicaoChave(const Coluna &c) const override
    {
        // Only INTEGER PRIMARY KEY makes the column SQLite's rowid. AUTOINCREMENT keeps the
        // numbers of deleted rows from being handed out again.
        if (c.tipo == TipoColuna::AutoInc)
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        return tipo(c) + QStringLiteral(" PRIMARY KEY");
    }
};

class DialetoPostgres final : public Dialeto
{
public:
    Motor motor() const override { return Motor::PostgreSQL; }
    QString driverQt() const override { return QStringLiteral("QPSQL"); }

    QStringList criaIndice(const Tabela &t, const Indice &i) const override
    {
        QStringList ddl = Dialeto::criaIndice(t, i);
        // The extra varchar_pattern_ops index lets LIKE 'abc%' use an index whatever the database
        // collation. The plain index serves ordinary comparisons.
        if (i.prefixo)
            ddl << QStringLiteral("CREATE INDEX %1_prefixo ON %2 (%3 varchar_pattern_ops)")
                       .arg(nomeIndice(t, i), t.nome, nome(i.colunas.first()));
        return ddl;
    }

    QStringList criaPalavras(const Tabela &t) const override
    {
        // An expression index: condicaoPalavras repeats the same vetor() text, and PostgreSQL uses
        // the index only when the query expression matches it.
        return {QStringLiteral("CREATE INDEX %1_palavras ON %1 USING gin ((%2))").arg(t.nome, vetor(t))};
    }

    QStringList avancaChave(const Tabela &t) const override
    {
        const Coluna *c = t.chave();
        if (!c || c->tipo != TipoColuna::AutoInc)
            return {};
        // setval with false makes the next value exactly the argument: with MAX 41 the next key is
        // 42, and an empty table restarts at 1. Rows inserted with explicit keys do not advance
        // the identity sequence. The column name is lower-cased because pg_get_serial_sequence
        // takes that argument literally, while the unquoted DDL name was folded to lower case.
        return {QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                               "COALESCE((SELECT MAX(%3) FROM %1), 0) + 1, false)")
                    .arg(t.nome, c->nome.toLower(), nome(c->nome))};
    }

    QStringList indicesExistentes(const QSqlDatabase &db) const override
    {
        QStringList nomes;
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()"));
        while (q.next())
            nomes << q.value(0).toString().toLower();
        return nomes;
    }

    QSet<QString> colunasExistentes(const QSqlDatabase &db) const override
    {
        // attnum > 0 leaves out system columns, and attisdropped leaves out deleted ones. relkind
        // 'r' keeps ordinary tables only.
        return colunas(db, QStringLiteral("SELECT t.relname, a.attname FROM pg_attribute a "
                                          "JOIN pg_class t ON t.oid = a.attrelid "
                                          "WHERE t.relnamespace = current_schema()::regnamespace AND t.relkind = 'r' "
                                          "AND a.attnum > 0 AND NOT a.attisdropped"));
    }

    QVariant parametro(const QVariant &v) const override { return v; }

    QString condicaoPalavras(const Tabela &t) const override
    {
        return vetor(t) + QStringLiteral(" @@ to_tsquery('simple', ?)");
    }

    QString termosPalavras(const QString &texto) const override
    {
        QStringList termos;
        // Pão 2L gives pao:* & 2l:*, so every word must match as a prefix.
        for (const QString &p : palavrasDaBusca(texto))
            termos << p + QStringLiteral(":*");
        return termos.join(QStringLiteral(" & "));
    }

    QString condicaoPrefixo(const QString &coluna) const override
    {
        return QStringLiteral("%1 LIKE ?").arg(nome(coluna));
    }

    QVariantList valoresPrefixo(const QString &prefixo) const override
    {
        // The prefix's own %, _ and backslash are escaped before % is appended: 10% gives 10\%%.
        // Backslash is PostgreSQL's default LIKE escape.
        return {curingasLiterais(prefixo) + u'%'};
    }

    QString condicaoSemelhante(const QString &coluna) const override
    {
        return QStringLiteral("%1 ILIKE ? ESCAPE '\\'").arg(nome(coluna));
    }

    // The "C" collation compares bytes and makes upper() touch ASCII letters only, as on SQLite.
    QStringList criaOrdem(const Tabela &t, const Indice &i) const override
    {
        const QString coluna = i.nome.toLower();
        // translate() maps all 48 letters by position in one call, so no split is needed. STORED
        // writes the folded text with the row.
        return {
            QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT COLLATE \"C\" GENERATED ALWAYS AS "
                           "(upper(translate(COALESCE(%3, ''), '%4', '%5') COLLATE \"C\")) STORED")
                .arg(t.nome, coluna, nome(i.colunas.first()), acentuadas, semAcento),
            QStringLiteral("CREATE INDEX %1 ON %2 (%3, %4)").arg(nomeIndice(t, i), t.nome, coluna, nome(t.chave()->nome)),
        };
    }

protected:
    QString tipoBasico(TipoColuna tipo) const override
    {
        static const char *const nomes[] = {"INTEGER", "INTEGER", "BIGINT",  "DOUBLE PRECISION", "BOOLEAN",     "VARCHAR",
                                            "TEXT",    "DATE",    "TIME(0)", "TIMESTAMP(0)",     "BYTEA"};
        return QLatin1StringView(nomes[int(tipo)]).toString();
    }

    QString definicaoChave(const Coluna &c) const override
    {
        if (c.tipo == TipoColuna::AutoInc)
            return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        return tipo(c) + QStringLiteral(" PRIMARY KEY");
    }

private:
    static QString vetor(const Tabela &t)
    {
        // NULL becomes empty text because one NULL would make the whole concatenation NULL. The
        // columns are joined with spaces so words of different columns never run together.
        QStringList partes;
        for (const QString &c : t.palavras)
            partes << QStringLiteral("COALESCE(%1, '')").arg(nome(c));
        // Punctuation becomes a space first, so the words are split exactly as
        // palavrasDaBusca() splits the typed text.
        return QStringLiteral("to_tsvector('simple', regexp_replace(translate(%1, '%2', '%3'), "
                              "'[^[:alnum:]]+', ' ', 'g'))")
            .arg(partes.join(QStringLiteral(" || ' ' || ")), acentuadas, semAcento);
    }
};

} // namespace

std::unique_ptr<Dialeto> Dialeto::para(Motor motor)
{
    if (motor == Motor::PostgreSQL)
        return std::make_unique<DialetoPostgres>();
    return std::make_unique<DialetoSqlite>();
}

QString Dialeto::nome(const QString &identificador)
{
    // A reserved word comes back lower-cased in double quotes, so Similar becomes "similar".
    // Quoted names are case-sensitive in both engines, hence the lower case. Any other name is
    // returned as written.
    if (palavrasReservadas().contains(identificador.toLower()))
        return u'"' + identificador.toLower() + u'"';
    return identificador;
}

QString Dialeto::nomeIndice(const Tabela &tabela, const Indice &indice)
{
    // Table produtos with index Barra gives produtos_barra.
    return (tabela.nome + u'_' + indice.nome).toLower();
}

QString Dialeto::tipo(const Coluna &c) const
{
    if (c.tipo == TipoColuna::String)
        return QStringLiteral("VARCHAR(%1)").arg(c.tamanho);
    return tipoBasico(c.tipo);
}

QStringList Dialeto::criaTabela(const Tabela &t) const
{
    QStringList definicoes;
    // Key columns take the engine's key definition instead of their plain type. The table comes
    // first, then its indexes, then the word index when it lists word columns, since both need the
    // table.
    for (const Coluna &c : t.colunas)
        definicoes << nome(c.nome) + u' ' + (c.chave ? definicaoChave(c) : tipo(c));
    QStringList ddl{QStringLiteral("CREATE TABLE %1 (%2)").arg(t.nome, definicoes.join(QStringLiteral(", ")))};
    for (const Indice &i : t.indices)
        ddl << criaIndice(t, i);
    if (!t.palavras.isEmpty())
        ddl << criaPalavras(t);
    return ddl;
}

QString Dialeto::adicionaColuna(const Tabela &t, const Coluna &c) const
{
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(t.nome, nome(c.nome), tipo(c));
}

QStringList Dialeto::criaIndice(const Tabela &t, const Indice &i) const
{
    // Sort indexes sit on a generated column, so they take each engine's criaOrdem path.
    if (i.ordem)
        return criaOrdem(t, i);
    QStringList cols;
    for (const QString &c : i.colunas)
        cols << nome(c);
    return {QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                .arg(i.unico ? QStringLiteral("UNIQUE ") : QString(), nomeIndice(t, i), t.nome, cols.join(u", "))};
}

QString Dialeto::fontePalavras(const Tabela &t) const
{
    return t.nome;
}

QString Dialeto::chaveOrdem(const QString &texto)
{
    QString chave = texto;
    // Mirrors the generated sort columns in C++. Accented letters fold by position in acentuadas,
    // then only a to z are upper-cased, so pão becomes PAO while a letter outside the table, such
    // as ß, stays as it is.
    for (QChar &c : chave) {
        if (const qsizetype i = acentuadas.indexOf(c); i >= 0)
            c = semAcento.at(i);
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return chave;
}

QStringList Dialeto::tabelasExistentes(const QSqlDatabase &db) const
{
    QStringList nomes;
    for (const QString &n : db.tables(QSql::Tables))
        nomes << n.toLower();
    return nomes;
}

QString semAcentos(const QString &texto)
{
    QString sem;
    // Canonical decomposition splits a letter from its accents, which are non-spacing marks and
    // get dropped, so ç becomes c. A letter without a decomposition, such as ø, stays.
    const QString decomposto = texto.normalized(QString::NormalizationForm_D);
    sem.reserve(decomposto.size());
    for (QChar c : decomposto)
        if (c.category() != QChar::Mark_NonSpacing)
            sem.append(c);
    return sem;
}

QString curingasLiterais(const QString &texto)
{
    QString literal;
    literal.reserve(texto.size());
    for (QChar c : texto) {
        // 10%_a becomes 10\%\_a, so LIKE with a backslash escape takes those characters literally.
        if (c == u'\\' || c == u'%' || c == u'_')
            literal.append(u'\\');
        literal.append(c);
    }
    return literal;
}

QStringList palavrasDaBusca(const QString &texto)
{
    QStringList palavras;
    QString atual;
    // Accents are removed and case lowered before splitting, and any character that is neither
    // letter nor digit ends a word. So Pão-de-Açúcar 2L gives pao, de, acucar and 2l.
    for (QChar c : semAcentos(texto).toLower()) {
        if (c.isLetterOrNumber()) {
            atual.append(c);
        } else if (!atual.isEmpty()) {
            palavras << atual;
            atual.clear();
        }
    }
    if (!atual.isEmpty())
        palavras << atual;
    return palavras;
}

} // namespace orvex

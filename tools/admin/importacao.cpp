/*
 * Imports products from CSV text into the produtos table in passes and writes nothing while any
 * error has been found. leTexto turns the bytes into text, leCsv splits the text into records that
 * keep their starting lines, and converte turns each field into the value its column's type takes.
 * importaProdutos checks the header against the table, then each row alone and against earlier
 * rows, then against the catalogue. Only when no error was found does it write the inserts and
 * updates in one Transacao. Each problem goes to resultado.erros with its line number.
 */
#include "loja.h"

#include "data/cp1252.h"
#include "data/funcoes.h"

#include <QDate>
#include <QSet>
#include <QStringDecoder>
#include <QTime>

#include <algorithm>

namespace orvex::admin {

namespace {

// One parsed record: its fields in file order and the line where it starts, so errors keep the
// right number even when quoted fields span several lines.
struct Registro {
    int linha = 0; // line of the file where the record starts
    QStringList campos;
};

// RFC 4180 records: quoted fields may hold separators, quotes ("") and line breaks.
QList<Registro> leCsv(const QString &texto, QChar separador, QString *erro)
{
    QList<Registro> registros;
    Registro atual{1, {}};
    QString campo;
    // entreAspas is true between an opening and a closing quote. campoComAspas stays set until the
    // field closes, so a quoted field keeps its spaces while fechaCampo trims unquoted fields.
    bool entreAspas = false;
    bool campoComAspas = false;
    int linha = 1;
    auto fechaCampo = [&] {
        atual.campos << (campoComAspas ? campo : campo.trimmed());
        campo.clear();
        campoComAspas = false;
    };
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (entreAspas) {
            if (c == u'"') {
                // A doubled quote inside quotes is one literal quote, so "a""b" reads as a"b. Any
                // other quote closes the quoted part.
                if (i + 1 < texto.size() && texto.at(i + 1) == u'"') {
                    campo.append(u'"');
                    ++i;
                } else {
                    entreAspas = false;
                }
            } else {
                if (c == u'\n')
                    ++linha;
                campo.append(c);
            }
        } else if (c == u'"' && campo.trimmed().isEmpty()) {
            entreAspas = true;
            campoComAspas = true;
            campo.clear();
        } else if (c == separador) {
            fechaCampo();
        } else if (c == u'\n' || c == u'\r') {
            // CRLF counts as one break, and a lone CR also ends a record.
            if (c == u'\r' && i + 1 < texto.size() && texto.at(i + 1) == u'\n')
                ++i;
            fechaCampo();
            // A blank line yields a single empty field and is dropped. A line holding only
            // separators, such as ;;, still becomes a record.
            if (!(atual.campos.size() == 1 && atual.campos.first().isEmpty()))
                registros << atual;
            atual = Registro{++linha, {}};
        } else {
            campo.append(c);
        }
    }
    // An unclosed quote fails the whole file. The error names the line where that record began,
    // and no records are returned.
    if (entreAspas) {
        *erro = QStringLiteral("linha %1: aspas sem fechamento").arg(atual.linha);
        return {};
    }
    // The last record may lack a final line break. It is closed here unless nothing followed the
    // last break.
    if (!campo.isEmpty() || !atual.campos.isEmpty()) {
        fechaCampo();
        if (!(atual.campos.size() == 1 && atual.campos.first().isEmpty()))
            registros << atual;
    }
    return registros;
}

// Numbers come as 1234.56 or in the Brazilian way, 1.234,56.
std::optional<double> numero(const QString &texto)
{
    QString t = texto;
    if (t.contains(u','))
        t = t.remove(u'.').replace(u',', u'.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? std::optional(v) : std::nullopt;
}

// The text of one field as the value of its column, or the reason it is not one.
QVariant converte(const Coluna &coluna, const QString &texto, QString *motivo)
{
    // An empty field gives a null QVariant. The duplicate and sign checks skip it, and updates
    // leave that column as it is.
    if (texto.isEmpty())
        return QVariant();
    switch (coluna.tipo) {
    case TipoColuna::AutoInc:
    case TipoColuna::Integer:
    case TipoColuna::LargeInt: {
        bool ok = false;
        const qlonglong v = texto.toLongLong(&ok);
        // The value is returned even when *motivo is set, and callers look only at *motivo.
        // Integer and AutoInc must fit in 32 bits (-2147483648 to 2147483647); LargeInt takes any
        // qlonglong.
        if (!ok || (coluna.tipo != TipoColuna::LargeInt && (v > 2147483647LL || v < -2147483648LL)))
            *motivo = QStringLiteral("'%1' não é um número inteiro válido em %2").arg(texto, coluna.nome);
        return v;
    }
    case TipoColuna::Float: {
        const auto v = numero(texto);
        if (!v)
            *motivo = QStringLiteral("'%1' não é um número válido em %2").arg(texto, coluna.nome);
        return v.value_or(0);
    }
    case TipoColuna::Boolean: {
        // The comparison uses the lowered text, so SIM, Sim and sim all read as true.
        const QString t = texto.toLower();
        if (t == u"true" || t == u"1" || t == u"sim" || t == u"s")
            return true;
        if (t == u"false" || t == u"0" || t == u"não" || t == u"nao" || t == u"n")
            return false;
        *motivo = QStringLiteral("'%1' não é verdadeiro nem falso em %2").arg(texto, coluna.nome);
        return {};
    }
    case TipoColuna::Date: {
        // The year-month-day form is tried first, then day/month/year. If neither matches, an
        // invalid QDate comes back with the reason set.
        QDate d = QDate::fromString(texto, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            *motivo = QStringLiteral("'%1' não é uma data válida em %2").arg(texto, coluna.nome);
        return d;
    }
    case TipoColuna::Time: {
        // Seconds are optional: HH:mm is tried when HH:mm:ss does not match.
        QTime h = QTime::fromString(texto, QStringLiteral("HH:mm:ss"));
        if (!h.isValid())
            h = QTime::fromString(texto, QStringLiteral("HH:mm"));
        if (!h.isValid())
            *motivo = QStringLiteral("'%1' não é uma hora válida em %2").arg(texto, coluna.nome);
        return h;
    }
    case TipoColuna::String:
        // The database would keep only the first characters: refused rather than cut.
        if (coluna.tamanho > 0 && texto.size() > coluna.tamanho)
            *motivo = QStringLiteral("%1 tem %2 caracteres; o máximo é %3")
                          .arg(coluna.nome).arg(texto.size()).arg(coluna.tamanho);
        return texto;
    // Column types not listed above take the text unchecked.
    default:
        return texto;
    }
}

// The file's text. Bytes that would not read as what was written are refused
// by line: invalid UTF-8, or, when the file is said to be Latin-1, a file that
// is in fact UTF-8 (its accents would turn into pairs of odd characters).
QString leTexto(const QByteArray &bytes, bool latin1, QStringList *erros)
{
    // Each Stateless decode stands alone, so hasError reflects only these bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    const bool emUtf8 = !utf8.hasError();
    if (latin1 && emUtf8) {
        // Plain ASCII reads the same either way.
        const auto naoAscii = std::find_if(bytes.begin(), bytes.end(), [](char b) { return b & 0x80; });
        if (naoAscii == bytes.end())
            return texto;
        erros->append(QStringLiteral("linha %1: o arquivo está em UTF-8; importe sem --latin1")
                          .arg(std::count(bytes.begin(), naoAscii, '\n') + 1));
        return {};
    }
    if (latin1)
        return de_cp1252(bytes);
    if (!emUtf8) {
        // A line break byte never occurs inside a UTF-8 sequence, so lines are checked apart.
        const QList<QByteArray> linhas = bytes.split('\n');
        // Each line is decoded on its own and numbered from 1, so every bad line is listed. The
        // empty text returned goes with the errors, and the caller stops.
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            QStringDecoder linha(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString lida = linha.decode(linhas.at(i)); // checked while decoded
            if (linha.hasError())
                erros->append(QStringLiteral("linha %1: o arquivo não está em UTF-8 "
                                             "(use --latin1 para um arquivo em Latin-1)").arg(i + 1));
        }
        return {};
    }
    // The byte order mark is dropped so that the first header name matches its column.
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    return texto;
}

} // namespace

// Returns after the first pass that reports anything. importados and atualizados are set only
// after the transaction commits.
ResultadoImportacao importaProdutos(const Banco &banco, QIODevice &csv, const OpcoesImportacao &opcoes)
{
    ResultadoImportacao resultado;
    const QString texto = leTexto(csv.readAll(), opcoes.latin1, &resultado.erros);
    if (!resultado.erros.isEmpty())
        return resultado;

    const QString cabecalho = texto.section(u'\n', 0, 0);
    // The header picks the separator. codigo;descricao;venda has two semicolons and no comma, so
    // ';' is used; a tie falls to ','.
    const QChar separador = cabecalho.count(u';') > cabecalho.count(u',') ? u';' : u',';
    QString erro;
    const QList<Registro> registros = leCsv(texto, separador, &erro);
    if (!erro.isEmpty()) {
        resultado.erros << erro;
        return resultado;
    }
    if (registros.isEmpty()) {
        resultado.erros << QStringLiteral("linha 1: arquivo vazio, falta o cabeçalho");
        return resultado;
    }

    const Tabela &produtos = *banco.esquema().tabela(QStringLiteral("produtos"));
    QList<const Coluna *> colunas;
    // Each header name must name a column of produtos, and only once. All bad names are reported
    // before returning, and colunas then maps each field position to its column.
    for (const QString &nome : registros.first().campos) {
        const Coluna *c = produtos.coluna(nome);
        if (!c)
            resultado.erros << QStringLiteral("linha 1: a coluna '%1' não existe em produtos").arg(nome);
        else if (colunas.contains(c))
            resultado.erros << QStringLiteral("linha 1: a coluna '%1' aparece duas vezes").arg(nome);
        colunas << c;
    }
    if (!resultado.erros.isEmpty())
        return resultado;
    const qsizetype posDescricao = colunas.indexOf(produtos.coluna(QStringLiteral("descricao")));
    const qsizetype posCodigo = colunas.indexOf(produtos.coluna(QStringLiteral("codigo")));
    // Without descriptions a file can only name existing products, by their codes.
    if (posDescricao < 0 && !(opcoes.atualizar && posCodigo >= 0)) {
        resultado.erros << (posCodigo >= 0 ? QStringLiteral("linha 1: falta a coluna descricao "
                                                            "(para mudar produtos cadastrados, use --atualizar)")
                                           : QStringLiteral("linha 1: falta a coluna descricao"));
        return resultado;
    }

    QSet<qlonglong> codigos;
    QSet<QString> barras;
    struct Linha {
        int numero;
        Valores valores;
        bool semDescricao = false;
        bool atualiza = false; // the code is in the catalogue: the row updates that product
    };
    QList<Linha> linhas;
    // Record 0 is the header. Each later record is checked here on its own, and rows that pass
    // keep their line number for the catalogue pass.
    for (qsizetype r = 1; r < registros.size(); ++r) {
        const Registro &reg = registros.at(r);
        auto rejeita = [&](const QString &motivo) {
            resultado.erros << QStringLiteral("linha %1: %2").arg(reg.linha).arg(motivo);
        };
        if (reg.campos.size() != colunas.size()) {
            rejeita(QStringLiteral("%1 campos, o cabeçalho tem %2").arg(reg.campos.size()).arg(colunas.size()));
            continue;
        }
        Valores valores;
        QString motivo;
        // Conversion stops at the first field that has a reason. valores pairs column names with
        // converted values in header order.
        for (qsizetype i = 0; i < colunas.size() && motivo.isEmpty(); ++i)
            valores << qMakePair(colunas.at(i)->nome, converte(*colunas.at(i), reg.campos.at(i), &motivo));
        const bool semDescricao = posDescricao < 0 || reg.campos.at(posDescricao).trimmed().isEmpty();
        // A row with a code may update a product, which keeps its description;
        // whether it does is known once the catalogue is asked, below.
        const bool comCodigo = posCodigo >= 0 && !reg.campos.at(posCodigo).isEmpty();
        if (motivo.isEmpty() && semDescricao && !(opcoes.atualizar && comCodigo))
            motivo = QStringLiteral("descrição vazia");
        // Codes and bar codes are compared with earlier rows of the file through codigos and
        // barras. Only the first problem found in a row is reported.
        for (const auto &[nome, valor] : valores) {
            if (!motivo.isEmpty())
                break;
            if (valor.isNull())
                continue;
            if (nome == u"codigo") {
                if (codigos.contains(valor.toLongLong()))
                    motivo = QStringLiteral("código %1 repetido no arquivo").arg(valor.toLongLong());
                codigos.insert(valor.toLongLong());
            } else if (nome == u"barra") {
                if (!gtin_valido(valor.toString()))
                    motivo = QStringLiteral("código de barras %1 inválido").arg(valor.toString());
                else if (barras.contains(valor.toString()))
                    motivo = QStringLiteral("código de barras %1 repetido no arquivo").arg(valor.toString());
                barras.insert(valor.toString());
            } else if ((nome == u"venda" || nome == u"custo") && valor.toDouble() < 0) {
                motivo = QStringLiteral("valor negativo em %1").arg(nome);
            }
        }
        if (!motivo.isEmpty())
            rejeita(motivo);
        else
            linhas << Linha{reg.linha, valores, semDescricao};
    }

    // Codes (of any product) already in the catalogue are rejected too, unless
    // asked to update them; so are bar codes of other products in use.
    auto codigo = [](const Linha &l) {
        for (const auto &[nome, valor] : l.valores)
            if (nome == u"codigo")
                return valor;
        return QVariant();
    };
    // True when the query ran and returned a row. A query that fails counts as no match.
    auto existe = [&](const QString &sql, const QVariantList &valores) {
        auto q = banco.consulta(sql, valores);
        return q && q->next();
    };
    for (Linha &linha : linhas) {
        const QVariant cod = codigo(linha);
        // In update mode, a code already in produtos turns the row into an update; otherwise it is
        // an error. A row with an unknown code and no description cannot be inserted, so it is
        // reported and its bar codes are not checked.
        if (!cod.isNull() && existe(QStringLiteral("SELECT 1 FROM produtos WHERE codigo = ?"), {cod})) {
            if (opcoes.atualizar)
                linha.atualiza = true;
            else
                resultado.erros << QStringLiteral("linha %1: o código %2 já está cadastrado")
                                       .arg(linha.numero).arg(cod.toLongLong());
        } else if (linha.semDescricao) {
            resultado.erros << QStringLiteral("linha %1: o código %2 não está cadastrado e falta a descrição "
                                              "para incluí-lo").arg(linha.numero).arg(cod.toLongLong());
            continue;
        }
        for (const auto &[nome, valor] : linha.valores) {
            if (nome != u"barra" || valor.isNull())
                continue;
            // Only products not marked apagado count as holding a bar code. For an update the
            // product itself is left out, so a row may restate its own bar code.
            QString sql = QStringLiteral("SELECT 1 FROM produtos WHERE barra = ? AND apagado IS NOT TRUE");
            QVariantList valores{valor};
            if (linha.atualiza) { // the product's own bar code may stay
                sql += QStringLiteral(" AND codigo <> ?");
                valores << cod;
            }
            if (existe(sql, valores))
                resultado.erros << QStringLiteral("linha %1: o código de barras %2 já está cadastrado")
                                       .arg(linha.numero).arg(valor.toString());
        }
    }
    if (!resultado.erros.isEmpty())
        return resultado;

    // Rows with their own codes go first; the key generator is then moved past
    // them so the rows without a code cannot collide with any.
    auto temCodigo = [&](const Linha &l) { return !codigo(l).isNull(); };
    // File order is kept within each group. Rows without code, 7, without code, 3 become 7, 3,
    // then the two without codes.
    std::stable_partition(linhas.begin(), linhas.end(), temCodigo);
    // All writes share one Transacao. A failed update or insert stops the loop, and the result of
    // commit decides whether the counts are returned.
    Transacao t(banco);
    bool chavesAvancadas = false;
    int importados = 0, atualizados = 0;
    for (const Linha &linha : std::as_const(linhas)) {
        if (linha.atualiza) {
            // An empty field (a blank description too) keeps what the product has.
            Valores mudancas;
            // The codigo is the WHERE key, not a change. An update whose only filled field is the
            // code writes nothing but still counts as updated.
            for (const auto &[nome, valor] : linha.valores)
                if (nome != u"codigo" && !valor.isNull() && !(nome == u"descricao" && linha.semDescricao))
                    mudancas << qMakePair(nome, valor);
            if (!mudancas.isEmpty() && !t.atualiza(QStringLiteral("produtos"), mudancas, QStringLiteral("codigo = ?"),
                                                    {codigo(linha)}))
                break;
            ++atualizados;
            continue;
        }
        // The key generator is advanced once, just before the first row without a code. By then
        // every coded row has been inserted.
        if (!chavesAvancadas && !temCodigo(linha)) {
            for (const QString &sql : banco.dialeto().avancaChave(produtos))
                t.executa(sql);
            chavesAvancadas = true;
        }
        if (!t.insere(QStringLiteral("produtos"), linha.valores))
            break;
        ++importados;
    }
    // When the commit fails, the database's error is reported and both counts stay at zero.
    if (!t.commit()) {
        resultado.erros << QStringLiteral("o banco recusou a importação: %1").arg(t.erro());
        return resultado;
    }
    // After a commit of a file that carried codes, the generator is advanced again outside the
    // transaction. This covers files in which every row had a code.
    if (!codigos.isEmpty())
        for (const QString &sql : banco.dialeto().avancaChave(produtos))
            banco.executa(sql);
    resultado.importados = importados;
    resultado.atualizados = atualizados;
    return resultado;
}

} // namespace orvex::admin

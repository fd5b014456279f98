/*
 * Converts the tagged POS report text into ESC/POS bytes in one left-to-right scan. Plain
 * characters wait in textoPendente, and solta flushes them as CP1252 before each tag's bytes, so
 * text and commands keep their order. The two paired QR tags are tried first, then the fixed
 * single tags in simples. The QR module size set by one width tag carries over to every later QR
 * code.
 */
#include "relatorio.h"

#include "documento.h"
#include "modelo.h"

#include "data/cp1252.h"

#include <QList>

#include <algorithm>
#include <optional>
#include <utility>

namespace orvex {

namespace {

constexpr int ESC = 0x1B;
constexpr int GS = 0x1D;

bool comeca(const QString &texto, qsizetype pos, QLatin1StringView tag)
{
    // A case-insensitive prefix test at pos. A tag that would run past the end of the text just
    // fails to match.
    return QStringView(texto).mid(pos).startsWith(tag, Qt::CaseInsensitive);
}

// The text between an opening tag at `pos` and its closing tag; *fim is past the closing tag.
std::optional<QString> conteudo(const QString &texto, qsizetype pos, QLatin1StringView abre, QLatin1StringView fecha,
                                qsizetype *fim)
{
    if (!comeca(texto, pos, abre))
        return std::nullopt;
    const qsizetype inicio = pos + abre.size();
    // Finds the first closing tag after the opening one; nesting is not tracked. Without a closing
    // tag the result is nullopt, and the "<" is later kept as text.
    const qsizetype final = texto.indexOf(fecha, inicio, Qt::CaseInsensitive);
    if (final < 0)
        return std::nullopt;
    *fim = final + fecha.size();
    return texto.mid(inicio, final - inicio);
}

} // namespace

QByteArray relatorio_escpos(const QString &texto, const ModeloImpressora &modelo)
{
    using namespace Qt::Literals::StringLiterals;
    // The cut tag uses the model's own cut code when it has one, and otherwise GS V 'A' 0.
    const QByteArray corte = modelo.guilhotina.isEmpty() ? bytes_impressora({GS, 'V', 'A', 0}) : para_cp1252(modelo.guilhotina);
    const QList<std::pair<QLatin1StringView, QByteArray>> simples = {
        {"</zera>"_L1, bytes_impressora({ESC, '@'}) + para_cp1252(modelo.inicializar)},
        {"</ce>"_L1, bytes_impressora({ESC, 'a', 1})},
        {"</ae>"_L1, bytes_impressora({ESC, 'a', 0})},
        {"</ad>"_L1, bytes_impressora({ESC, 'a', 2})},
        {"</lf>"_L1, bytes_impressora({'\n'})},
        {"</corte_total>"_L1, QByteArray(modelo.avanco, '\n') + corte},
    };

    QByteArray saida;
    QString textoPendente;
    const auto solta = [&] {
        saida += para_cp1252(textoPendente);
        textoPendente.clear();
    };
    // The module size is 4 until a width tag says otherwise.
    int modulo = 4;
    qsizetype i = 0;
    while (i < texto.size()) {
        if (texto.at(i) != u'<') {
            textoPendente += texto.at(i++);
            continue;
        }
        qsizetype fim = 0;
        if (const auto largura = conteudo(texto, i, "<qrcode_largura>"_L1, "</qrcode_largura>"_L1, &fim)) {
            solta();
            bool numero = false;
            // A width that is not a number is ignored and the previous size is kept. Worked: 20
            // becomes 16 and 0 becomes 1.
            const int n = largura->trimmed().toInt(&numero);
            if (numero)
                modulo = std::clamp(n, 1, 16);
            i = fim;
            continue;
        }
        if (const auto dados = conteudo(texto, i, "<qrcode>"_L1, "</qrcode>"_L1, &fim)) {
            solta();
            saida += comando_qrcode(*dados, modulo, CorrecaoQr::M);
            i = fim;
            continue;
        }
        bool achou = false;
        for (const auto &[tag, bytes] : simples) {
            if (comeca(texto, i, tag)) {
                solta();
                saida += bytes;
                i += tag.size();
                achou = true;
                break;
            }
        }
        // A "<" that starts no known tag is kept as text one character at a time, so the next pass
        // starts just after it.
        if (!achou)
            textoPendente += texto.at(i++);
    }
    solta();
    return saida;
}

} // namespace orvex

/*
 * Lays out graphic reports on paged devices and provides the helpers that fill them: field
 * constructors, the store header rows and EAN-13 module strings. For each RelatorioGrafico,
 * Desenho sizes its fixed-width fonts once to fit the page. It then draws each page as a header
 * band (logo, shop, title, fields), column titles and a stub held at the foot. Detail rows come
 * next, either fixed-width text lines when texto is set or table cells from linhas. A summary of
 * text blocks, totals and a bar code ends the report. DocumentoRelatorio draws several reports one
 * after another, each starting on a fresh page.
 */
#include "relatorio_grafico.h"

#include "data/funcoes.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace orvex {

CampoRelatorio campo(const QString &legenda, const QString &valor, double peso)
{
    CampoRelatorio c;
    c.legenda = legenda;
    c.valor = valor;
    c.peso = peso;
    return c;
}

CampoRelatorio campoOpcional(const QString &legenda, const QString &valor, double peso)
{
    CampoRelatorio c = campo(legenda, valor, peso);
    c.ocultaVazio = true;
    return c;
}

// The value stays empty; campos prints the current page number in its place. Because the header
// and the stub are redrawn on every page, the number stays right on each page.
CampoRelatorio campoPagina(const QString &legenda, double peso)
{
    CampoRelatorio c = campo(legenda, {}, peso);
    c.numeroPagina = true;
    return c;
}

// Each row's weights share out the row's width. Worked: on a 190 mm row weighing 2 + 0.6 + 2.4 =
// 5, UF gets 190 × 0.6 / 5 = 22.8 mm.
void cabecalho_loja(RelatorioGrafico &r, const DadosLoja &loja, const QString &logo)
{
    r.logo = logo;
    r.fantasia = loja.fantasia;
    r.loja = {
        {campo({}, loja.razao)},
        {campo(QStringLiteral("Endereço"), loja.endereco_completo, 3), campo(QStringLiteral("Bairro"), loja.bairro, 2)},
        {campo(QStringLiteral("Cidade"), loja.cidade, 2), campo(QStringLiteral("UF"), loja.uf, 0.6),
         campo(QStringLiteral("Telefone(s)"), loja.telefone, 2.4)},
        {campo(QStringLiteral("E-Mail"), loja.email)},
    };
}

// Accepts 12 digits, whose check digit is computed, or 13 digits with a valid check digit. It
// returns a string of "1" for bar and "0" for space modules. It returns an empty string otherwise,
// and codigoBarras then falls back to printing the number as text.
QString modulos_ean13(const QString &numero)
{
    if (!so_numeros(numero) || (numero.size() != 12 && !(numero.size() == 13 && gtin_valido(numero))))
        return {};
    // For 13 digits the check digit is recomputed from the first 12; having passed gtin_valido, it
    // equals the one given.
    const QString digitos = numero.left(12) + digito_gtin(numero.left(12));
    // Set A of the left half; set C is its complement and set B set C reversed.
    static const char *const a[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
    // The first digit is not drawn: it chooses which left digits use set B.
    static const char *const paridade[] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                           "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
    const auto c = [](int d) {
        QString s = QString::fromLatin1(a[d]);
        for (QChar &m : s)
            m = m == u'0' ? u'1' : u'0';
        return s;
    };
    const auto d = [&digitos](int i) { return digitos.at(i).digitValue(); };
    // Start guard at modules 0 to 2, six left digits of 7 modules each at 3 to 44, the centre
    // guard at 45 to 49, six right digits at 50 to 91 and the end guard at 92 to 94: 95 modules in
    // all.
    QString modulos = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i) {
        // The row chosen by the first digit decides, for each of the six left digits in turn,
        // whether it uses set A or set B.
        if (paridade[d(0)][i - 1] == 'A') {
            modulos += QString::fromLatin1(a[d(i)]);
        } else {
            QString b = c(d(i));
            std::reverse(b.begin(), b.end());
            modulos += b;
        }
    }
    modulos += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        modulos += c(d(i));
    return modulos + QStringLiteral("101");
}

namespace {

// Sizes in points, before the report's scale.
constexpr double corpo = 8;          // captioned fields and fixed-width text at most
constexpr double corpoTabela = 7.5;  // column titles and cells
constexpr double corpoTotais = 9;
constexpr double corpoFantasia = 13;
constexpr double corpoTitulo = 11;
// The floor for fixaQueCabe; below it the fixed-width font stops shrinking.
constexpr double corpoTextoMinimo = 4;
constexpr double corpoBlocosLadoALado = 6; // below it the summary's text blocks go one under the other
// Used only when the number cannot be drawn as EAN-13 bars.
constexpr double corpoCodigo = 16;

// The point size is taken as given, so callers apply the report's scale first. The families are
// tried in the listed order.
QFont fonte(double pontos, bool negrito, bool fixa)
{
    QFont f;
    // The shop's printers know Arial and Courier New; where they are missing the
    // metric-compatible Liberation fonts, then DejaVu, take their place.
    f.setFamilies(fixa ? QStringList{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                                     QStringLiteral("DejaVu Sans Mono")}
                       : QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                     QStringLiteral("DejaVu Sans")});
    f.setStyleHint(fixa ? QFont::TypeWriter : QFont::SansSerif);
    f.setFixedPitch(fixa);
    f.setPointSizeF(pontos);
    f.setBold(negrito);
    return f;
}

// Counts in characters, not device units; an empty list gives 0.
int maisLarga(const QStringList &linhas)
{
    qsizetype n = 0;
    for (const QString &l : linhas)
        n = std::max(n, l.size());
    return int(n);
}

// One report's pages. Coordinates are device units, from the top left corner
// of the printable area.
class Desenho
{
public:
    // All font sizing happens here, once per report, before anything is drawn. In text mode the
    // column widths count characters, because posicoesColunas measures them in advances of "0".
    // The text font must therefore fit the wider of the longest text line and the columns' total.
    Desenho(QPainter &pintor, QPagedPaintDevice &dispositivo, const RelatorioGrafico &r)
        : m_p(pintor)
        , m_disp(dispositivo)
        , m_r(r)
        , m_dpi(dispositivo.logicalDpiX())
        , m_largura(dispositivo.width())
        , m_altura(dispositivo.height())
    {
        int colunas = 0;
        for (const ColunaRelatorio &c : r.colunas)
            colunas += int(c.largura);
        m_fixaTexto = fixaQueCabe(r.texto.isEmpty() ? 0 : std::max(maisLarga(r.texto), colunas), m_largura);
        int ladoALado = 0, maisLargo = 0;
        for (const BlocoTexto &b : r.blocos) {
            // Blocks placed side by side have two characters between them. Worked: blocks of 20
            // and 30 characters need 20 + 2 + 30 = 52.
            ladoALado += maisLarga(b.linhas) + (ladoALado > 0 ? 2 : 0);
            maisLargo = std::max(maisLargo, maisLarga(b.linhas));
        }
        // Blocks get the page width less the totals column and a 4 mm gap.
        const double livre = m_largura - larguraTotais() - mm(4);
        m_fixaBlocos = fixaQueCabe(ladoALado, livre);
        // Blocks are stacked only when there is more than one and, side by side, they would need a
        // font under 6 points. The font is then sized for the widest block alone.
        m_empilhados = r.blocos.size() > 1 && m_fixaBlocos.pointSizeF() < corpoBlocosLadoALado;
        if (m_empilhados)
            m_fixaBlocos = fixaQueCabe(maisLargo, livre);
    }

    // A page break comes before a row only when the row would pass m_limite and the page already
    // has a row. A row taller than the free space is still drawn, so the loop always moves forward
    // instead of opening empty pages.
    void desenha()
    {
        comecaPagina();
        const qsizetype linhas = modoTexto() ? m_r.texto.size() : m_r.linhas.size();
        const double altura = alturaLinhaDetalhe();
        for (qsizetype i = 0; i < linhas; ++i) {
            if (m_y + altura > m_limite && m_linhasNaPagina > 0)
                novaPagina();
            linhaDetalhe(i);
            m_y += altura;
            ++m_linhasNaPagina;
        }
        // The summary is kept whole and moved to a new page when it does not fit, unless the
        // current page has no rows yet.
        if (m_y + alturaResumo() > m_limite && m_linhasNaPagina > 0)
            novaPagina();
        resumo();
    }

private:
    // Converts millimetres to device units. Worked: at 1200 dpi, 10 mm is 10 × 1200 / 25.4 ≈ 472.4
    // units.
    double mm(double v) const { return v * m_dpi / 25.4; }
    QFont sans(double pontos, bool negrito = false) const { return fonte(pontos * m_r.escala, negrito, false); }
    double espaco(const QFont &f) const { return QFontMetricsF(f, &m_disp).lineSpacing(); }
    bool modoTexto() const { return !m_r.texto.isEmpty(); }

    // The fixed-width font at the report's size, smaller when `caracteres` would not fit `largura`.
    QFont fixaQueCabe(int caracteres, double largura) const
    {
        const double maximo = corpo * m_r.escala;
        if (caracteres <= 0)
            return fonte(maximo, false, true);
        // The advance of "0" at 10 points, divided by 10, gives the width per character per point,
        // on the assumption that width grows in step with size. Worked: 80 characters in 2000
        // units at 10 units per point give 0.98 × 2000 / 800 = 2.45 points, which is raised to 4.
        const double porPonto = QFontMetricsF(fonte(10, false, true), &m_disp).horizontalAdvance(u'0') / 10.0;
        const double cabe = 0.98 * largura / (caracteres * porPonto);
        return fonte(std::max(std::min(cabe, maximo), corpoTextoMinimo), false, true);
    }

    // 62 mm at the report's scale, but never more than half the page. It is 0 when there are no
    // totals, so the blocks can use the full width.
    double larguraTotais() const { return m_r.totais.isEmpty() ? 0.0 : std::min(mm(62) * m_r.escala, m_largura / 2); }

    // One line of text in its box. A text a little too wide is narrowed to fit, so
    // a long description stays whole; beyond that it is cut with an ellipsis.
    void escreve(const QFont &f, const QRectF &caixa, Qt::Alignment alinhamento, const QString &texto)
    {
        m_p.setFont(f);
        const int opcoes = int(alinhamento | Qt::AlignVCenter) | Qt::TextSingleLine;
        const QFontMetricsF medidas(f, &m_disp);
        const double largura = medidas.horizontalAdvance(texto);
        if (largura <= caixa.width()) {
            m_p.drawText(caixa, opcoes, texto);
            return;
        }
        // The squeeze never goes below 0.8. Worked: a 110-unit text in a 100-unit box is drawn
        // whole at about 0.91. A 150-unit text is squeezed to 0.8 and cut to 125 units before
        // scaling.
        const double fator = std::max(0.8, caixa.width() / largura);
        m_p.save();
        m_p.translate(caixa.topLeft());
        m_p.scale(fator, 1);
        // The box is widened by 1/fator in the unscaled coordinates, so after scaling it covers
        // exactly caixa.
        const QRectF estreita(0, 0, caixa.width() / fator, caixa.height());
        m_p.drawText(estreita, opcoes, medidas.elidedText(texto, Qt::ElideRight, estreita.width()));
        m_p.restore();
    }

    void linhaHorizontal(double y, Qt::PenStyle estilo = Qt::SolidLine)
    {
        QPen caneta(Qt::black, mm(0.2), estilo);
        m_p.setPen(caneta);
        m_p.drawLine(QPointF(0, y), QPointF(m_largura, y));
        // Puts back a plain black pen, so text drawn afterwards does not pick up the line's width
        // or dashes.
        m_p.setPen(QPen(Qt::black));
    }

    static bool algumVisivel(const LinhaCampos &linha)
    {
        return std::any_of(linha.begin(), linha.end(), [](const CampoRelatorio &c) { return c.visivel(); });
    }

    double alturaCampos(const QList<LinhaCampos> &linhas) const
    {
        const double e = espaco(sans(corpo));
        // Only rows with a visible field take height; campos skips the same rows, so the two
        // always agree.
        return e * double(std::count_if(linhas.begin(), linhas.end(), algumVisivel));
    }

    // The rows of fields from `y`, each field in its share of the width; the height they took.
    double campos(const QList<LinhaCampos> &linhas, double x, double y, double largura)
    {
        const QFont normal = sans(corpo), negrito = sans(corpo, true);
        const double e = espaco(normal);
        double altura = 0;
        for (const LinhaCampos &linha : linhas) {
            if (!algumVisivel(linha))
                continue;
            // The weights are normalised per row. Worked: weights 3 and 2 on 1000 units give 600
            // and 400.
            double pesos = 0;
            for (const CampoRelatorio &c : linha)
                pesos += c.peso;
            double xc = x;
            for (const CampoRelatorio &c : linha) {
                const double w = largura * c.peso / pesos;
                if (c.visivel()) {
                    double xv = xc;
                    if (!c.legenda.isEmpty()) {
                        escreve(negrito, QRectF(xc, y + altura, w, e), Qt::AlignLeft, c.legenda);
                        // The value starts after the caption and a space, capped at the field's
                        // width so it cannot start past the field.
                        xv += std::min(QFontMetricsF(negrito, &m_disp).horizontalAdvance(c.legenda + u' '), w);
                    }
                    const QString valor = c.numeroPagina ? QString::number(m_pagina) : c.valor;
                    // Leaves 1 mm before the next field and clamps the width at 0 when the caption
                    // filled the field.
                    escreve(normal, QRectF(xv, y + altura, std::max(0.0, xc + w - xv - mm(1)), e), Qt::AlignLeft, valor);
                }
                xc += w;
            }
            altura += e;
        }
        return altura;
    }

    // Logo, shop, title and fields; the band is at least as tall as the report says.
    void cabecalho()
    {
        // The logo is fitted into 45 × 20 mm with its proportions kept, and the shop text starts 3
        // mm to its right.
        double x = 0, alturaLogo = 0;
        // A missing or unreadable file gives a null QImage. The band then has no logo and its text
        // starts at the left edge.
        const QImage logo = m_r.logo.isEmpty() ? QImage() : QImage(m_r.logo);
        if (!logo.isNull()) {
            QSizeF tamanho = QSizeF(logo.size()).scaled(QSizeF(mm(45), mm(20)), Qt::KeepAspectRatio);
            m_p.drawImage(QRectF(QPointF(0, 0), tamanho), logo);
            x = tamanho.width() + mm(3);
            alturaLogo = tamanho.height();
        }
        double y = 0;
        if (!m_r.fantasia.isEmpty()) {
            const QFont f = sans(corpoFantasia, true);
            escreve(f, QRectF(x, y, m_largura - x, espaco(f)), Qt::AlignLeft, m_r.fantasia);
            y += espaco(f);
        }
        y += campos(m_r.loja, x, y, m_largura - x);
        // The band goes down to the lower of the shop text and the logo.
        y = std::max(y, alturaLogo) + mm(1);
        if (!m_r.titulo.isEmpty()) {
            const QFont f = sans(corpoTitulo, true);
            escreve(f, QRectF(0, y, m_largura, espaco(f)), Qt::AlignHCenter, m_r.titulo);
            y += espaco(f) + mm(1);
        }
        y += campos(m_r.cabecalho, 0, y, m_largura) + mm(1);
        // alturaCabecalho is in millimetres and sets a minimum, so every page's rows start at the
        // same height even when the header is short.
        m_y = std::max(y, mm(m_r.alturaCabecalho));
        linhaHorizontal(m_y);
        m_y += mm(0.5);
    }

    // Where each column starts and how wide it is.
    QList<QPair<double, double>> posicoesColunas() const
    {
        QList<QPair<double, double>> p;
        double total = 0;
        for (const ColunaRelatorio &c : m_r.colunas)
            total += c.largura;
        // In text mode one unit is one character of m_fixaTexto, so the columns line up over the
        // fixed-width text. Otherwise the units are shares of the page. Worked: widths 2, 1 and 1
        // on 1000 units start at 0, 500 and 750. A total of 0 gives every column zero width.
        const double unidade = modoTexto() ? QFontMetricsF(m_fixaTexto, &m_disp).horizontalAdvance(u'0')
                                           : (total > 0 ? m_largura / total : 0.0);
        double x = 0;
        for (const ColunaRelatorio &c : m_r.colunas) {
            p << qMakePair(x, c.largura * unidade);
            x += c.largura * unidade;
        }
        return p;
    }

    void titulosColunas()
    {
        if (m_r.colunas.isEmpty())
            return;
        // Over a text column the titles take the text's size, so they fit over its characters.
        QFont f = sans(corpoTabela, true);
        if (modoTexto())
            f.setPointSizeF(std::min(f.pointSizeF(), m_fixaTexto.pointSizeF()));
        const double e = espaco(f);
        const auto p = posicoesColunas();
        for (qsizetype i = 0; i < m_r.colunas.size(); ++i)
            escreve(f, celula(p.at(i), m_y, e), m_r.colunas.at(i).direita ? Qt::AlignRight : Qt::AlignLeft,
                    m_r.colunas.at(i).titulo);
        m_y += e;
        linhaHorizontal(m_y);
        m_y += mm(0.5);
    }

    // Table rows get an extra 0.5 mm; text lines are spaced exactly by their font.
    double alturaLinhaDetalhe() const { return modoTexto() ? espaco(m_fixaTexto) : espaco(sans(corpoTabela)) + mm(0.5); }

    // A column's box, less a little room on each side; text columns need none.
    QRectF celula(const QPair<double, double> &coluna, double y, double altura) const
    {
        // Text columns have no side room, so their edges stay on character boundaries.
        const double folga = modoTexto() ? 0.0 : mm(0.6);
        return QRectF(coluna.first + folga, y, std::max(0.0, coluna.second - 2 * folga), altura);
    }

    void linhaDetalhe(qsizetype i)
    {
        const double h = alturaLinhaDetalhe();
        if (modoTexto()) {
            m_p.setFont(m_fixaTexto);
            // Text lines are neither squeezed nor cut, so each character stays under its column
            // title.
            m_p.drawText(QRectF(0, m_y, m_largura, h), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine,
                         m_r.texto.at(i));
            return;
        }
        const QFont f = sans(corpoTabela);
        const auto p = posicoesColunas();
        const QStringList &celulas = m_r.linhas.at(i);
        // Cells beyond the last column are ignored, and missing cells leave their columns blank.
        for (qsizetype c = 0; c < m_r.colunas.size() && c < celulas.size(); ++c)
            escreve(f, celula(p.at(c), m_y, h), m_r.colunas.at(c).direita ? Qt::AlignRight : Qt::AlignLeft, celulas.at(c));
    }

    double alturaBloco(const BlocoTexto &b) const
    {
        return (b.titulo.isEmpty() ? 0.0 : espaco(sans(corpo, true))) + espaco(m_fixaBlocos) * double(b.linhas.size());
    }

    double alturaBlocos() const
    {
        double altura = 0;
        for (const BlocoTexto &b : m_r.blocos)
            altura = m_empilhados ? altura + alturaBloco(b) + mm(1) : std::max(altura, alturaBloco(b));
        return altura;
    }

    // A fixed 30 mm is held for the 20 mm bars, the longer guard bars and the digit line.
    double alturaCodigo() const { return m_r.codigoBarras.isEmpty() ? 0.0 : mm(30); }

    double alturaResumo() const
    {
        if (m_r.totais.isEmpty() && m_r.blocos.isEmpty() && m_r.codigoBarras.isEmpty())
            return 0;
        const double totais = espaco(sans(corpoTotais)) * double(m_r.totais.size());
        // Totals on the right and blocks on the left share the same rows, so only the taller of
        // the two counts.
        return mm(2) + std::max(totais, alturaBlocos()) + alturaCodigo();
    }

    void resumo()
    {
        if (alturaResumo() <= 0)
            return;
        double y = m_y + mm(2);
        double x = 0, yb = y;
        const QFont titulo = sans(corpo, true);
        const double avanco = QFontMetricsF(m_fixaBlocos, &m_disp).horizontalAdvance(u'0');
        for (const BlocoTexto &b : m_r.blocos) {
            // Side by side, each block starts at the summary's top; stacked, it continues below
            // the one before.
            if (!m_empilhados)
                yb = y;
            // The width is the longest line plus two characters, the same gap the constructor
            // sized the font for.
            const double w = (maisLarga(b.linhas) + 2) * avanco;
            if (!b.titulo.isEmpty()) {
                // The title box reaches at least to the totals column, so a title wider than its
                // block is not cut.
                escreve(titulo, QRectF(x, yb, std::max(w, m_largura - x - larguraTotais()), espaco(titulo)),
                        Qt::AlignLeft, b.titulo);
                yb += espaco(titulo);
            }
            m_p.setFont(m_fixaBlocos);
            for (const QString &linha : b.linhas) {
                m_p.drawText(QRectF(x, yb, w, espaco(m_fixaBlocos)),
                             int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, linha);
                yb += espaco(m_fixaBlocos);
            }
            if (m_empilhados)
                yb += mm(1);
            else
                x += w;
        }
        const QFont legenda = sans(corpoTotais, true), valor = sans(corpoTotais);
        const double e = espaco(valor), largura = larguraTotais(), xt = m_largura - largura;
        double yt = y;
        for (const CampoRelatorio &c : m_r.totais) {
            // The caption takes 60% of the totals column and the value the other 40%, both aligned
            // right.
            escreve(legenda, QRectF(xt, yt, largura * 0.6, e), Qt::AlignRight, c.legenda);
            escreve(valor, QRectF(xt + largura * 0.6, yt, largura * 0.4, e), Qt::AlignRight, c.valor);
            yt += e;
        }
        if (!m_r.codigoBarras.isEmpty())
            codigoBarras(y + std::max(yt - y, alturaBlocos()) + mm(3));
    }

    // EAN-13 bars with their digits underneath, or the number in large type.
    void codigoBarras(double y)
    {
        const QString modulos = modulos_ean13(m_r.codigoBarras);
        if (modulos.isEmpty()) {
            const QFont f = sans(corpoCodigo, true);
            escreve(f, QRectF(0, y, m_largura, espaco(f)), Qt::AlignLeft, m_r.codigoBarras);
            return;
        }
        // Each module is 0.4 mm. The 11-module margin on the left holds the first digit, which is
        // printed but not encoded as bars.
        const double modulo = mm(0.4), margem = 11 * modulo, barras = mm(20);
        for (qsizetype i = 0; i < modulos.size(); ++i) {
            if (modulos.at(i) != u'1')
                continue;
            // The guard bars run a little below the others, as the standard draws them.
            const bool guarda = i < 3 || (i >= 45 && i < 50) || i >= 92;
            m_p.fillRect(QRectF(margem + double(i) * modulo, y, modulo, barras + (guarda ? mm(2) : 0.0)), Qt::black);
        }
        const QString digitos = m_r.codigoBarras.left(12) + digito_gtin(m_r.codigoBarras.left(12));
        const QFont f = fonte(10, false, true);
        const double e = espaco(f), yd = y + barras;
        // The first digit sits left of the bars, digits 2 to 7 under modules 3 to 44 and digits 8
        // to 13 under modules 50 to 91.
        escreve(f, QRectF(0, yd, margem, e), Qt::AlignRight, digitos.left(1));
        escreve(f, QRectF(margem + 3 * modulo, yd, 42 * modulo, e), Qt::AlignHCenter, digitos.mid(1, 6));
        escreve(f, QRectF(margem + 50 * modulo, yd, 42 * modulo, e), Qt::AlignHCenter, digitos.mid(7));
    }

    // The 4 mm holds the dashed cut line above the stub's fields.
    double alturaCanhoto() const { return m_r.canhoto.isEmpty() ? 0.0 : mm(4) + alturaCampos(m_r.canhoto); }

    // A dashed cut line, then the stub's fields, at the foot of the page.
    void canhoto()
    {
        if (m_r.canhoto.isEmpty())
            return;
        // The stub is anchored to the bottom of the page, whatever the rows above it take.
        const double y = m_altura - alturaCanhoto();
        linhaHorizontal(y + mm(1.5), Qt::DashLine);
        campos(m_r.canhoto, 0, y + mm(4), m_largura);
    }

    // Runs on every page. The header sets m_y, the titles move it down, and the stub is drawn at
    // the foot, which also sets the limit for the rows.
    void comecaPagina()
    {
        cabecalho();
        titulosColunas();
        canhoto();
        m_limite = m_altura - alturaCanhoto();
        m_linhasNaPagina = 0;
    }

    void novaPagina()
    {
        // The page number goes up before the header is redrawn, so page-number fields show the new
        // page.
        m_disp.newPage();
        ++m_pagina;
        comecaPagina();
    }

    QPainter &m_p;
    QPagedPaintDevice &m_disp;
    const RelatorioGrafico &m_r;
    const double m_dpi, m_largura, m_altura;
    QFont m_fixaTexto, m_fixaBlocos;
    bool m_empilhados = false;
    int m_pagina = 1;
    // m_y is where the next thing is drawn; m_limite is the top of the stub, below which rows may
    // not go.
    double m_y = 0, m_limite = 0;
    int m_linhasNaPagina = 0;
};

} // namespace

QString DocumentoRelatorio::titulo() const
{
    // The first report's name, or empty when there are no reports.
    return m_relatorios.isEmpty() ? QString() : m_relatorios.constFirst().nome;
}

// Each report starts on its own page, and each gets a new Desenho, so page numbers start again at
// 1 for every report.
void DocumentoRelatorio::desenha(QPainter &pintor, QPagedPaintDevice &dispositivo) const
{
    bool primeiro = true;
    for (const RelatorioGrafico &r : m_relatorios) {
        if (!primeiro)
            dispositivo.newPage();
        primeiro = false;
        Desenho(pintor, dispositivo, r).desenha();
    }
}

} // namespace orvex

#include "danfce_grafico.h"

#include "qrcode_imagem.h"

#include "data/funcoes.h"
#include "print/impressao.h"
#include "print/relatorio_grafico.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <limits>

namespace orvex {

int largura_bobina(int configurada)
{
    return configurada < 150 ? 280 : configurada;
}

namespace {

constexpr double corpoMinimo = 5; // points: the smallest type the receipt uses

QFont fonteTexto(double pontos)
{
    QFont f;
    // Arial where the shop's machines have it; the metric-compatible fonts elsewhere.
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(pontos);
    return f;
}

QFont negrito(QFont f)
{
    f.setBold(true);
    return f;
}

QFont menor(QFont f)
{
    f.setPointSizeF(f.pointSizeF() * 0.85);
    return f;
}

// Lengths are laid out in millimetres, measured once on a 1200-dpi picture, so
// the printer, the preview and the PDF get the same lines and the roll the
// same length whatever their resolution.
class Medida
{
public:
    Medida() : m_referencia(1, 1, QImage::Format_Mono)
    {
        const int pontosPorMetro = qRound(dpi / 0.0254);
        m_referencia.setDotsPerMeterX(pontosPorMetro);
        m_referencia.setDotsPerMeterY(pontosPorMetro);
    }
    double largura(const QFont &f, const QString &texto) const
    {
        return QFontMetricsF(f, &m_referencia).horizontalAdvance(texto) * mm;
    }
    double altura(const QFont &f) const { return QFontMetricsF(f, &m_referencia).height() * mm; }

private:
    static constexpr double dpi = 1200;
    static constexpr double mm = 25.4 / dpi;
    QImage m_referencia;
};

struct Elemento {
    enum Tipo { Texto, Regua, Qr, Logo };
    Tipo tipo = Texto;
    int pagina = 0;
    QRectF caixa; // mm, from the top left corner of the printable area
    QString texto;
    QFont fonte;
    Qt::Alignment alinhamento = Qt::AlignLeft;
};

// A cell of a row: its text wrapped within [x, x + largura].
struct Celula {
    QString texto;
    double x = 0, largura = 0;
    Qt::Alignment alinhamento = Qt::AlignLeft;
};

// The receipt's blocks in order, placed in millimetres; on A4 a row that does
// not fit goes to the next page.
class Diagrama
{
public:
    Diagrama(const DadosDanfce &d, const OpcoesDanfce &o)
        : m_d(d)
        , m_o(o)
        , m_largura((o.bobina ? o.largura : QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width()) -
                    o.margens.left() - o.margens.right())
        , m_alturaPagina(o.bobina ? std::numeric_limits<double>::infinity()
                                  : QPageSize(QPageSize::A4).size(QPageSize::Millimeter).height() - o.margens.top() -
                                        o.margens.bottom())
    {
        if (!o.logo.isEmpty())
            logo.load(o.logo);
        qr = qr_matriz(d.qrCode);
        cabecalho();
        if (d.contingencia()) {
            espaco(1);
            avisoContingencia();
        }
        regua();
        itens();
        regua();
        totaisEPagamentos();
        regua();
        consultaChave();
        codigoQr();
        consumidorEIdentificacao();
        mensagens();
        if (!o.legenda.isEmpty()) {
            espaco(1.5);
            texto(o.legenda, menor(o.fonte), Qt::AlignHCenter);
        }
    }

    QList<Elemento> elementos;
    int paginas() const { return m_pagina + 1; }
    double altura() const { return m_y; } // of the last page: the roll's whole content
    MatrizQr qr;
    QImage logo;

private:
    // Room for a row of this height: on the current page when it fits, else at the top of the next.
    double reserva(double altura)
    {
        if (m_y > 0 && m_y + altura > m_alturaPagina) {
            ++m_pagina;
            m_y = 0;
        }
        const double y = m_y;
        m_y += altura;
        return y;
    }

    void espaco(double mm) { m_y = std::min(m_y + mm, m_alturaPagina); }

    // Words that fit the width on each line; a word wider than the line (an
    // address, a long code) is cut where the line ends.
    QStringList quebra(const QString &texto, const QFont &f, double largura) const
    {
        // A line that fits is kept as it is, with its indentation.
        if (!texto.contains(u'\n') && m_medida.largura(f, texto) <= largura)
            return {texto};
        QStringList linhas;
        for (const QString &paragrafo : texto.split(u'\n')) {
            QString linha;
            for (QString palavra : paragrafo.simplified().split(u' ', Qt::SkipEmptyParts)) {
                const QString junta = linha.isEmpty() ? palavra : linha + u' ' + palavra;
                if (m_medida.largura(f, junta) <= largura) {
                    linha = junta;
                    continue;
                }
                if (!linha.isEmpty())
                    linhas << linha;
                linha.clear();
                while (m_medida.largura(f, palavra) > largura && palavra.size() > 1) {
                    qsizetype n = palavra.size() - 1;
                    while (n > 1 && m_medida.largura(f, palavra.left(n)) > largura)
                        --n;
                    linhas << palavra.left(n);
                    palavra = palavra.mid(n);
                }
                linha = palavra;
            }
            if (!linha.isEmpty() || linhas.isEmpty())
                linhas << linha;
        }
        return linhas;
    }

    // One row of cells, as tall as its longest cell.
    void linha(const QList<Celula> &celulas, const QFont &f)
    {
        QList<QStringList> quebradas;
        qsizetype n = 1;
        for (const Celula &c : celulas) {
            quebradas << quebra(c.texto, f, c.largura);
            n = std::max(n, quebradas.last().size());
        }
        const double h = m_medida.altura(f);
        const double y = reserva(h * double(n));
        for (qsizetype i = 0; i < celulas.size(); ++i) {
            const Celula &c = celulas.at(i);
            for (qsizetype l = 0; l < quebradas.at(i).size(); ++l)
                if (!quebradas.at(i).at(l).isEmpty())
                    elementos << Elemento{Elemento::Texto, m_pagina, QRectF(c.x, y + h * double(l), c.largura, h),
                                          quebradas.at(i).at(l), f, c.alinhamento};
        }
    }

    // A text across the width, line by line, so a long one may go on to the next A4 page.
    void texto(const QString &t, const QFont &f, Qt::Alignment alinhamento = Qt::AlignLeft)
    {
        if (t.trimmed().isEmpty())
            return;
        for (const QString &l : quebra(t, f, m_largura))
            linha({{l, 0, m_largura, alinhamento}}, f);
    }

    // A text that should stay on one line (an address to type in): smaller
    // type until it fits, down to a legible floor, and only then wrapped.
    void linhaInteira(const QString &t, QFont f)
    {
        while (f.pointSizeF() > corpoMinimo && m_medida.largura(f, t) > m_largura)
            f.setPointSizeF(std::max(corpoMinimo, f.pointSizeF() - 0.25));
        texto(t, f, Qt::AlignHCenter);
    }

    // A caption on the left and its value on the right.
    void par(const QString &legenda, const QString &valor, const QFont &f)
    {
        const double lv = std::min(m_medida.largura(f, valor) + 1, m_largura / 2);
        linha({{legenda, 0, m_largura - lv, Qt::AlignLeft}, {valor, m_largura - lv, lv, Qt::AlignRight}}, f);
    }

    void regua()
    {
        const double h = 2;
        const double y = reserva(h);
        elementos << Elemento{Elemento::Regua, m_pagina, QRectF(0, y, m_largura, h), {}, {}, {}};
    }

    // Block I: the logo on the left, the emitter and the document's name beside it.
    void cabecalho()
    {
        double x = 0, larguraTexto = m_largura, alturaLogo = 0;
        if (!logo.isNull() && logo.width() > 0) {
            const double maximo = m_o.bobina ? 22 : 35;
            double lw = std::min(m_largura * 0.3, maximo);
            alturaLogo = lw * logo.height() / logo.width();
            if (alturaLogo > maximo) {
                alturaLogo = maximo;
                lw = alturaLogo * logo.width() / logo.height();
            }
            elementos << Elemento{Elemento::Logo, m_pagina, QRectF(0, m_y, lw, alturaLogo), {}, {}, {}};
            x = lw + 2;
            larguraTexto = m_largura - x;
        }
        const double inicio = m_y;
        const auto centrado = [&](const QString &t, const QFont &f) {
            if (t.trimmed().isEmpty())
                return;
            for (const QString &l : quebra(t, f, larguraTexto))
                linha({{l, x, larguraTexto, Qt::AlignHCenter}}, f);
        };
        centrado(m_d.emitFantasia, negrito(m_o.fonte));
        centrado(m_d.emitNome, m_d.emitFantasia.isEmpty() ? negrito(m_o.fonte) : m_o.fonte);
        centrado(LinhasDanfce::cnpjEmitente(m_d), m_o.fonte);
        centrado(m_d.emitEndereco.linha(), m_o.fonte);
        centrado(TextosDanfce::titulo, negrito(m_o.fonte));
        m_y = std::max(m_y, inicio + alturaLogo);
    }

    void avisoContingencia()
    {
        const QFont f = negrito(m_o.fonte);
        texto(TextosDanfce::contingencia, f, Qt::AlignHCenter);
        texto(TextosDanfce::pendente, f, Qt::AlignHCenter);
    }

    // Block II. A narrow roll puts each item on two lines; a wide page in columns.
    void itens()
    {
        const QFont f = m_o.fonteItens;
        const QFont titulo = negrito(f);
        const auto qtde = [&](const ItemDanfce &i) { return valor_na_tela(i.qCom, m_o.casasQtde); };
        const auto unitario = [&](const ItemDanfce &i) { return valor_na_tela(i.vUnCom, m_o.casasUnitario); };
        const auto ajustes = [](const ItemDanfce &i) {
            return QList<std::pair<QString, double>>{{QStringLiteral("Desconto"), -i.vDesc},
                                                     {QStringLiteral("Acréscimo"), i.vOutro + i.vFrete + i.vSeg}};
        };
        if (m_largura < 120) {
            texto(QStringLiteral("Código Descrição"), titulo);
            par(QStringLiteral("Qtde. UN x Vl.Unit."), QStringLiteral("Vl.Total"), titulo);
            for (const ItemDanfce &i : m_d.itens) {
                texto(i.cProd + u' ' + i.xProd, f);
                par(QStringLiteral("  %1 %2 x %3").arg(qtde(i), i.uCom, unitario(i)), LinhasDanfce::dinheiro(i.vProd), f);
                for (const auto &[legenda, valor] : ajustes(i))
                    if (arredonda_abnt(valor, 2) != 0)
                        par(QStringLiteral("  ") + legenda, LinhasDanfce::dinheiro(valor), f);
            }
            return;
        }
        // Code, description, quantity, unit, unit value, total.
        const double larguras[] = {28, 0, 22, 12, 26, 26};
        const double descricao = m_largura - 28 - 22 - 12 - 26 - 26;
        const auto colunas = [&](const QStringList &textos) {
            QList<Celula> celulas;
            double x = 0;
            for (int c = 0; c < 6; ++c) {
                const double w = c == 1 ? descricao : larguras[c];
                celulas << Celula{textos.value(c), x, w - 1, c >= 2 && c != 3 ? Qt::AlignRight : Qt::AlignLeft};
                x += w;
            }
            return celulas;
        };
        linha(colunas({QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Qtde."),
                       QStringLiteral("UN"), QStringLiteral("Vl.Unit."), QStringLiteral("Vl.Total")}),
              titulo);
        for (const ItemDanfce &i : m_d.itens) {
            linha(colunas({i.cProd, i.xProd, qtde(i), i.uCom, unitario(i), LinhasDanfce::dinheiro(i.vProd)}), f);
            for (const auto &[legenda, valor] : ajustes(i))
                if (arredonda_abnt(valor, 2) != 0)
                    linha(colunas({{}, legenda, {}, {}, {}, LinhasDanfce::dinheiro(valor)}), f);
        }
    }

    // Block III.
    void totaisEPagamentos()
    {
        for (const auto &[legenda, valor] : LinhasDanfce::totais(m_d))
            par(legenda, valor, legenda == TextosDanfce::valorPagar ? negrito(m_o.fonte) : m_o.fonte);
        espaco(1);
        par(TextosDanfce::formaPagamento, TextosDanfce::valorPago, negrito(m_o.fonte));
        for (const PagamentoDanfce &p : m_d.pagamentos)
            par(descricao_pagamento(p.tPag, p.xPag), LinhasDanfce::dinheiro(p.vPag), m_o.fonte);
        if (m_d.vTroco)
            par(TextosDanfce::troco, LinhasDanfce::dinheiro(*m_d.vTroco), m_o.fonte);
    }

    // Block IV.
    void consultaChave()
    {
        texto(TextosDanfce::consulteChave, negrito(m_o.fonte), Qt::AlignHCenter);
        linhaInteira(m_d.urlChave, m_o.fonte);
        linhaInteira(chave_em_grupos(m_d.chave), m_o.fonte);
    }

    // Block V, with a quiet zone of 3 mm above and below (the sides are blank anyway).
    void codigoQr()
    {
        if (qr.vazia())
            return;
        const double lado = std::min(std::max(m_o.ladoQr, 25.0), m_largura);
        const double zona = 3;
        const double y = reserva(lado + 2 * zona);
        elementos << Elemento{Elemento::Qr, m_pagina, QRectF((m_largura - lado) / 2, y + zona, lado, lado), {}, {}, {}};
    }

    // Blocks VI and VII.
    void consumidorEIdentificacao()
    {
        const QFont f = m_o.fonte;
        texto(LinhasDanfce::consumidor(m_d), negrito(f), Qt::AlignHCenter);
        if (LinhasDanfce::consumidor(m_d) != TextosDanfce::consumidorNaoIdentificado)
            texto(m_d.destEndereco.linha(), f, Qt::AlignHCenter);
        texto(LinhasDanfce::identificacao(m_d), negrito(f), Qt::AlignHCenter);
        if (m_d.contingencia()) {
            avisoContingencia();
        } else if (m_d.autorizada()) {
            texto(TextosDanfce::protocolo + u' ' + m_d.nProt, f, Qt::AlignHCenter);
            texto(TextosDanfce::dataAutorizacao + u' ' + LinhasDanfce::dataHora(m_d.dhRecbto), f, Qt::AlignHCenter);
        }
    }

    // Blocks VIII and IX.
    void mensagens()
    {
        espaco(1);
        if (m_d.homologacao())
            texto(TextosDanfce::homologacao, negrito(m_o.fonte), Qt::AlignHCenter);
        texto(m_d.infAdFisco, m_o.fonte, Qt::AlignHCenter);
        texto(m_d.xMsg, m_o.fonte, Qt::AlignHCenter);
        texto(m_d.infCpl, m_o.fonte);
        texto(LinhasDanfce::tributos(m_d), m_o.fonte);
    }

    const DadosDanfce &m_d;
    const OpcoesDanfce &m_o;
    Medida m_medida;
    double m_largura;
    double m_alturaPagina;
    double m_y = 0;
    int m_pagina = 0;
};

} // namespace

OpcoesDanfce opcoes_danfce_bobina(int larguraPontos, int avanco)
{
    OpcoesDanfce o;
    o.bobina = true;
    o.largura = mm_de_pixels(largura_bobina(larguraPontos));
    o.margens = QMarginsF(0.8, 0.5, 0.8, std::max(avanco, 0) * 0.423);
    o.fonte = fonteTexto(7.5);
    o.fonteItens.setFamilies({QStringLiteral("Lucida Console"), QStringLiteral("DejaVu Sans Mono"),
                              QStringLiteral("Liberation Mono")});
    o.fonteItens.setStyleHint(QFont::TypeWriter);
    o.fonteItens.setFixedPitch(true);
    o.fonteItens.setPointSizeF(9);
    o.casasQtde = 3;
    o.casasUnitario = 2;
    o.ladoQr = 30;
    return o;
}

OpcoesDanfce opcoes_danfce_a4()
{
    OpcoesDanfce o;
    o.bobina = false;
    o.largura = QPageSize(QPageSize::A4).size(QPageSize::Millimeter).width();
    o.margens = QMarginsF(10, 10, 10, 10);
    o.fonte = fonteTexto(10);
    o.fonteItens = fonteTexto(9);
    o.casasQtde = 2;
    o.casasUnitario = 2;
    o.ladoQr = 40;
    return o;
}

QPageLayout pagina_danfce(const DadosDanfce &dados, const OpcoesDanfce &opcoes)
{
    if (!opcoes.bobina)
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, opcoes.margens, QPageLayout::Millimeter);
    // A continuous roll: the page ends where the content does.
    const double altura = opcoes.margens.top() + Diagrama(dados, opcoes).altura() + opcoes.margens.bottom();
    const QPageSize papel(QSizeF(opcoes.largura, std::max(altura, opcoes.largura + 1)), QPageSize::Millimeter,
                          QStringLiteral("DANFCe"), QPageSize::ExactMatch);
    return QPageLayout(papel, QPageLayout::Portrait, opcoes.margens, QPageLayout::Millimeter);
}

void desenha_danfce(QPainter &pintor, QPagedPaintDevice &dispositivo, const DadosDanfce &dados,
                    const OpcoesDanfce &opcoes)
{
    const Diagrama diagrama(dados, opcoes);
    const double px = dispositivo.logicalDpiX() / 25.4;
    const double py = dispositivo.logicalDpiY() / 25.4;
    const auto emPontos = [&](const QRectF &mm) {
        return QRectF(mm.x() * px, mm.y() * py, mm.width() * px, mm.height() * py);
    };
    pintor.save();
    for (int pagina = 0; pagina < diagrama.paginas(); ++pagina) {
        if (pagina > 0)
            dispositivo.newPage();
        for (const Elemento &e : diagrama.elementos) {
            if (e.pagina != pagina)
                continue;
            const QRectF caixa = emPontos(e.caixa);
            switch (e.tipo) {
            case Elemento::Texto:
                pintor.setFont(e.fonte);
                pintor.setPen(Qt::black);
                pintor.drawText(caixa, int(e.alinhamento | Qt::AlignVCenter) | Qt::TextDontClip | Qt::TextSingleLine,
                                e.texto);
                break;
            case Elemento::Regua: {
                QPen pen(Qt::black, std::max(1.0, 0.2 * py), Qt::DashLine);
                pintor.setPen(pen);
                pintor.drawLine(QPointF(caixa.left(), caixa.center().y()), QPointF(caixa.right(), caixa.center().y()));
                break;
            }
            case Elemento::Qr: {
                // Whole modules of the same size in device dots, so no module is thinner than its neighbour.
                const MatrizQr &m = diagrama.qr;
                double modulo = std::max(1.0, std::floor(caixa.width() / m.lado));
                if (modulo * m.lado < 25 * px) // never below the 25 mm the receipt asks for
                    modulo = std::ceil(caixa.width() / m.lado);
                const double lado = modulo * m.lado;
                const QPointF origem(std::round(caixa.center().x() - lado / 2), std::round(caixa.top()));
                pintor.setRenderHint(QPainter::Antialiasing, false);
                for (int l = 0; l < m.lado; ++l)
                    for (int c = 0; c < m.lado; ++c)
                        if (m.escuro(l, c))
                            pintor.fillRect(QRectF(origem.x() + c * modulo, origem.y() + l * modulo, modulo, modulo),
                                            Qt::black);
                break;
            }
            case Elemento::Logo:
                pintor.drawImage(caixa, diagrama.logo);
                break;
            }
        }
    }
    pintor.restore();
}

QString DocumentoDanfce::titulo() const
{
    return Impressao::trabalhoDanfce;
}

} // namespace orvex

#pragma once

#include "grafico.h"

#include "data/config_loja.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvex {

// A caption and its value, side by side in a row of a band.
struct CampoRelatorio {
    QString legenda, valor;
    double peso = 1;           // the field's share of its row's width
    bool ocultaVazio = false;  // without a value the caption is not printed either
    bool numeroPagina = false; // the value is the number of the page being printed

    bool visivel() const { return numeroPagina || !ocultaVazio || !valor.trimmed().isEmpty(); }
};
using LinhaCampos = QList<CampoRelatorio>;

CampoRelatorio campo(const QString &legenda, const QString &valor, double peso = 1);
// A caption that is printed only with a value.
CampoRelatorio campoOpcional(const QString &legenda, const QString &valor, double peso = 1);
CampoRelatorio campoPagina(const QString &legenda, double peso = 1);

struct ColunaRelatorio {
    QString titulo;
    double largura = 1;   // share of the page's width; over a text column, a number of characters
    bool direita = false; // figures are right-aligned
};

// Lines of fixed-width text under an optional title, in the summary.
struct BlocoTexto {
    QString titulo;
    QStringList linhas;
};

// A banded report as the shop's graphic documents are laid out: the page
// header (logo, shop, title, captioned fields) and the column titles on every
// page, the detail rows, the summary after the last row and a footer stub
// at the foot of every page.
struct RelatorioGrafico {
    QString nome;      // the document's name in the printer's queue
    double escala = 1; // every font's size is multiplied by it

    // Page header.
    QString logo; // a picture file; nothing is drawn when it is empty or unreadable
    QString fantasia;
    QList<LinhaCampos> loja;
    QString titulo;
    QList<LinhaCampos> cabecalho; // a row whose fields are all hidden takes no room
    double alturaCabecalho = 0;   // mm; the band grows when its content needs more

    // Detail: either cells under the columns, or one fixed-width text line per row.
    QList<ColunaRelatorio> colunas;
    QList<QStringList> linhas;
    QStringList texto;

    // Summary.
    QList<CampoRelatorio> totais; // label and value lines, on the right
    QList<BlocoTexto> blocos;     // side by side, on the left
    QString codigoBarras;         // drawn as EAN-13 when it is one, else in large type

    // Page footer: a stub to be cut off.
    QList<LinhaCampos> canhoto;
};

// The shop in the page header: its trade name, company name, address,
// phones and e-mail, and the logo (a picture file; empty for none).
void cabecalho_loja(RelatorioGrafico &r, const DadosLoja &loja, const QString &logo);

// Report units: band heights are given in pixels at 96 dpi.
constexpr double mm_de_pixels(double pixels)
{
    return pixels * 25.4 / 96.0;
}

// The 95 modules ('1' bar, '0' space) of the EAN-13 symbol of 12 digits (the
// check digit is computed) or of 13 digits with a right check digit; empty otherwise.
QString modulos_ean13(const QString &numero);

// Reports drawn on A4 portrait, in millimetres, each one starting on a new page.
class DocumentoRelatorio final : public DocumentoGrafico
{
public:
    explicit DocumentoRelatorio(QList<RelatorioGrafico> relatorios) : m_relatorios(std::move(relatorios)) {}

    QString titulo() const override;
    void desenha(QPainter &pintor, QPagedPaintDevice &dispositivo) const override;

    const QList<RelatorioGrafico> &relatorios() const { return m_relatorios; }

private:
    QList<RelatorioGrafico> m_relatorios;
};

} // namespace orvex

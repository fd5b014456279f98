#pragma once

#include "danfce.h"

#include "print/grafico.h"

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace orvex {

// How a graphic DANFCe is laid out: on a continuous roll, whose page is as
// long as its content, or on A4 pages. Lengths in millimetres.
struct OpcoesDanfce {
    bool bobina = true;
    double largura = 0;  // the roll's width (the A4 page's own otherwise)
    QMarginsF margens;   // left, top, right, bottom
    QFont fonte;         // every text but the items
    QFont fonteItens;    // the item lines
    int casasQtde = 3;
    int casasUnitario = 2;
    double ladoQr = 30;  // the QR symbol's side, quiet zone apart; never below 25
    QString legenda;     // the program's caption, at the foot
    QString logo;        // a picture file; nothing is drawn when empty or unreadable
};

// The roll's width in report dots (96 per inch, as every report unit):
// a setting below 150 is taken as the usual 280.
int largura_bobina(int configurada);

// The 80 mm roll: the width in report dots, the lines the printer feeds past
// the end (each 0.423 mm of bottom margin), items in "Lucida Console" 9
// (a monospace font where it is missing), quantities with 3 decimals.
OpcoesDanfce opcoes_danfce_bobina(int larguraPontos, int avanco);
// A4 with 10 mm margins, quantity and unit price with 2 decimals.
OpcoesDanfce opcoes_danfce_a4();

// The page the receipt needs: the roll's width and the length of its content,
// or A4.
QPageLayout pagina_danfce(const DadosDanfce &dados, const OpcoesDanfce &opcoes);
// Draws the receipt on the device, set to pagina_danfce's layout; A4 may take
// several pages. The same drawing serves the printer, the preview and PDF.
void desenha_danfce(QPainter &pintor, QPagedPaintDevice &dispositivo, const DadosDanfce &dados,
                    const OpcoesDanfce &opcoes);

class DocumentoDanfce final : public DocumentoGrafico
{
public:
    DocumentoDanfce(DadosDanfce dados, OpcoesDanfce opcoes) : m_dados(std::move(dados)), m_opcoes(std::move(opcoes)) {}

    QString titulo() const override;
    QPageLayout pagina() const override { return pagina_danfce(m_dados, m_opcoes); }
    void desenha(QPainter &pintor, QPagedPaintDevice &dispositivo) const override
    {
        desenha_danfce(pintor, dispositivo, m_dados, m_opcoes);
    }

    const OpcoesDanfce &opcoes() const { return m_opcoes; }

private:
    DadosDanfce m_dados;
    OpcoesDanfce m_opcoes;
};

} // namespace orvex

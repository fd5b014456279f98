#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QString>

class QPagedPaintDevice;
class QPainter;

namespace orvex {

class ConfigTerminal;
class Interacao;

// A graphic document (receipt, report, label sheet): it draws its pages with
// a QPainter on whatever device it is given — a page printer, a PDF, a preview.
class DocumentoGrafico
{
public:
    virtual ~DocumentoGrafico() = default;
    virtual QString titulo() const = 0;
    // Page size, orientation and margins; A4 portrait with 10 mm margins unless the document says otherwise.
    virtual QPageLayout pagina() const;
    // Draws every page, in device units, calling dispositivo.newPage() between pages.
    virtual void desenha(QPainter &pintor, QPagedPaintDevice &dispositivo) const = 0;
};

// Shows a graphic document on screen, from where the operator may print it.
// The terminal opens its preview window; tests record what they were shown.
class Visualizacao
{
public:
    virtual ~Visualizacao() = default;
    virtual void visualiza(const DocumentoGrafico &documento) = 0;
};

// The document as a PDF file's bytes; empty when it could not be drawn.
QByteArray pdf_do_documento(const DocumentoGrafico &documento);
bool grava_pdf(const DocumentoGrafico &documento, const QString &arquivo, QString *erro);

// Where the terminal's graphic documents go: on screen when the setting
// `preview` is on; otherwise to the page printer named, or kept as a PDF in
// the capture folder when the name is the capture's (as for raw jobs).
class ImpressaoGrafica
{
public:
    ImpressaoGrafica(const ConfigTerminal &path, const QString &pastaTrabalho, Visualizacao &visualizacao,
                     Interacao &interacao);

    // Empty printer = the system's default printer. False when nothing was shown or printed.
    bool imprime(const DocumentoGrafico &documento, const QString &impressora = {});
    // The same, on screen when `visualizar` instead of by `preview`: the fiscal
    // documents have their own setting.
    bool imprime(const DocumentoGrafico &documento, const QString &impressora, bool visualizar);

private:
    const ConfigTerminal &m_path;
    QString m_pastaTrabalho;
    Visualizacao &m_visualizacao;
    Interacao &m_interacao;
};

} // namespace orvex

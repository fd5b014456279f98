/*
 * Renders graphic documents with QPainter onto a paged device and sends them to a preview, a
 * capture folder, a PDF or a printer. desenhaEm is the one drawing path: the document paints
 * itself on whatever device it is given, using the page layout the document supplies.
 * ImpressaoGrafica picks the target in this order: the preview when asked, then a capture folder
 * for the printer name, then the printer itself. It reports failures to the operator through the
 * interaction.
 */
#include "grafico.h"

#include "spooler.h"

#include "data/dm.h"
#include "data/interacao.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace orvex {

namespace {

bool desenhaEm(const DocumentoGrafico &documento, QPagedPaintDevice &dispositivo)
{
    // False when the device cannot be opened for painting or when ending the painter fails.
    QPainter pintor;
    if (!pintor.begin(&dispositivo))
        return false;
    documento.desenha(pintor, dispositivo);
    return pintor.end();
}

} // namespace

QPageLayout DocumentoGrafico::pagina() const
{
    // Default layout: A4 portrait with 10 mm margins on every side.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

QByteArray pdf_do_documento(const DocumentoGrafico &documento)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setTitle(documento.titulo());
        pdf.setCreator(QStringLiteral("Orvex"));
        pdf.setResolution(300);
        pdf.setPageLayout(documento.pagina());
        if (!desenhaEm(documento, pdf))
            return {};
    }
    return bytes;
}

bool grava_pdf(const DocumentoGrafico &documento, const QString &arquivo, QString *erro)
{
    const QByteArray pdf = pdf_do_documento(documento);
    QFile f(arquivo);
    // An empty PDF counts as a failure, as do a file that cannot be opened, a short write and a
    // failed flush.
    if (pdf.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size() || !f.flush()) {
        if (erro)
            *erro = QStringLiteral("Não foi possível gravar o PDF %1: %2").arg(arquivo, f.errorString());
        return false;
    }
    return true;
}

ImpressaoGrafica::ImpressaoGrafica(const ConfigTerminal &path, const QString &pastaTrabalho, Visualizacao &visualizacao,
                                   Interacao &interacao)
    : m_path(path)
    , m_pastaTrabalho(pastaTrabalho)
    , m_visualizacao(visualizacao)
    , m_interacao(interacao)
{
}

bool ImpressaoGrafica::imprime(const DocumentoGrafico &documento, const QString &impressora)
{
    // The terminal's "preview" setting decides whether this call only previews.
    return imprime(documento, impressora, m_path.booleano(QStringLiteral("preview")));
}

bool ImpressaoGrafica::imprime(const DocumentoGrafico &documento, const QString &impressora, bool visualizar)
{
    if (visualizar) {
        m_visualizacao.visualiza(documento);
        return true;
    }
    // When a capture folder exists for this printer name, it receives the PDF under the document's
    // title with a .pdf suffix, and nothing is printed.
    if (const auto pasta = pasta_captura(impressora, m_pastaTrabalho)) {
        const ResultadoSpool r = SpoolerCaptura(*pasta).grava(documento.titulo(), QStringLiteral(".pdf"),
                                                              pdf_do_documento(documento));
        if (!r.ok())
            m_interacao.mensagem(QStringLiteral("Não foi possível imprimir: %1").arg(r.detalhe));
        return r.ok();
    }
    // An empty printer name means the system's default printer.
    const QPrinterInfo info = impressora.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(impressora);
    if (info.isNull()) {
        m_interacao.mensagem(QStringLiteral("Impressora não encontrada"));
        return false;
    }
    // The printer gets the document's own name and page layout before drawing.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(documento.titulo());
    printer.setPageLayout(documento.pagina());
    if (!desenhaEm(documento, printer)) {
        m_interacao.mensagem(QStringLiteral("Não foi possível imprimir em %1.").arg(info.printerName()));
        return false;
    }
    return true;
}

} // namespace orvex

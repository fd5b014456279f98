/*
 * Shows a graphic document in Qt's modal print preview, maximized, on a high-resolution printer
 * that carries the document's title and page layout.
 */
#include "visualizacao_janela.h"

#include <QApplication>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace orvex {

void VisualizacaoJanela::visualiza(const DocumentoGrafico &documento)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documento.titulo());
    printer.setPageLayout(documento.pagina());
    // Over whichever window asked for it when no parent was given.
    QPrintPreviewDialog janela(&printer, m_pai ? m_pai : QApplication::activeModalWidget());
    janela.setWindowTitle(documento.titulo());
    // The dialog asks for pages through paintRequested, possibly several times. Capturing the
    // document by reference holds because exec blocks until the dialog closes.
    QObject::connect(&janela, &QPrintPreviewDialog::paintRequested, &janela, [&documento](QPrinter *p) {
        QPainter pintor(p);
        documento.desenha(pintor, *p);
    });
    janela.showMaximized();
    janela.exec();
}

} // namespace orvex

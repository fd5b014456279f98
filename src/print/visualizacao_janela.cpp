#include "visualizacao_janela.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace orvex {

void VisualizacaoJanela::visualiza(const DocumentoGrafico &documento)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(documento.titulo());
    printer.setPageLayout(documento.pagina());
    QPrintPreviewDialog janela(&printer, m_pai);
    janela.setWindowTitle(documento.titulo());
    QObject::connect(&janela, &QPrintPreviewDialog::paintRequested, &janela, [&documento](QPrinter *p) {
        QPainter pintor(p);
        documento.desenha(pintor, *p);
    });
    janela.showMaximized();
    janela.exec();
}

} // namespace orvex

#pragma once

#include "grafico.h"

class QWidget;

namespace orvex {

// The terminal's preview: Qt's print preview window over the document, from
// which the operator may print it on any printer.
class VisualizacaoJanela final : public Visualizacao
{
public:
    explicit VisualizacaoJanela(QWidget *pai = nullptr) : m_pai(pai) {}
    void visualiza(const DocumentoGrafico &documento) override;

private:
    QWidget *m_pai;
};

} // namespace orvex

#pragma once

// The graphic documents of a stored sale: receipts, the kit composition, the
// return receipt, the store voucher and the delivery guide, as page reports.
#include "comprovantes_venda.h"

#include "print/documento.h"
#include "print/relatorio_grafico.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace orvex {

class Banco;

enum class ComprovanteGrafico {
    Padrao,            // "A - Comprovante gráfico padrão"
    Simplificado,      // "B - Comprovante gráfico simplificado"
    Canhoto,           // "C - Comprovante Gráfico com canhoto"
    CanhotoLetraMaior, // the same with a larger font and fewer columns
    Composicao,        // "F - Comprovante com composição"
    Devolucao,         // "G - Recibo de devolução grafico"
    Vale,              // "L - Vale compras gráfico"
    GuiaEntrega,       // "O - Guia de Entrega gráfico"
};

// One component of a kit (a row of `prod1`).
struct Componente {
    double qtde = 0;
    QString ref, descricao, un, marca;
};

struct OpcoesGraficas {
    QString legendaId[4];                      // captions of the identification values (`idpdv1`..`idpdv4` settings)
    QString logo;                              // path of "logo.bmp" when the file exists, else empty
    QHash<int, QList<Componente>> composicoes; // kit components by sold product code (for Composicao)
};

// The kit composition (`prod1` rows whose `produto` is the sold product's code) of every product of the sale that still exists.
QHash<int, QList<Componente>> composicoes_da_venda(const Banco &loja, const VendaGravada &venda);

// The reports the document is drawn from (the voucher: one per voucher of the sale).
QList<RelatorioGrafico> relatorios_graficos(ComprovanteGrafico modelo, const VendaGravada &venda, const DadosLoja &loja,
                                            const OpcoesGraficas &opcoes);

// The graphic document of the sale. The caller has already checked that the sale has what the document shows
// (returns for Devolucao, a voucher for Vale, delivery items for GuiaEntrega).
std::unique_ptr<DocumentoGrafico> comprovante_grafico(ComprovanteGrafico modelo, const VendaGravada &venda,
                                                      const DadosLoja &loja, const OpcoesGraficas &opcoes);

} // namespace orvex

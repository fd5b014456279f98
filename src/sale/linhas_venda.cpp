/*
 * Gives the label the sale grid shows for a line's kind; `DevolucaoFornecedor` and `TituloPagar`
 * fall to the default and get an empty label.
 */
#include "linhas_venda.h"

namespace orvex {

QString desc_tipo(TipoLinha tipo)
{
    switch (tipo) {
    case TipoLinha::Produto:
        return QStringLiteral("Venda");
    case TipoLinha::TituloReceber:
        return QStringLiteral("Rcto.Título");
    case TipoLinha::Devolucao:
        return QStringLiteral("Devolução");
    case TipoLinha::Despesa:
        return QStringLiteral("Despesas");
    case TipoLinha::Servico:
        return QStringLiteral("Serviços");
    default:
        return {};
    }
}

} // namespace orvex

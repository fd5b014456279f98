#pragma once

#include "resumo_turno.h"

#include "print/relatorio_grafico.h"

#include <QDateTime>
#include <QStringList>

namespace orvex {

struct DadosLoja;

// The 40-column summary of the terminal's shift, printed under the store
// header: the totals per method and, with `detalhes`, the totals per
// operation and the cancellations (whose products table is 46 wide).
QStringList resumo_terminal(const ResumoTurno &resumo, const CancelamentosTurno &cancelamentos, const QString &terminal,
                            const QDateTime &agora, bool detalhes);

// The closed-shift browser's: no terminal line, the totals per method and
// per operation, no cancellations.
QStringList resumo_fechamento(const ResumoTurno &resumo, const QDateTime &agora);

// The A4 summary: the shop, the shift and the totals per method, with
// `saldo` as the total (the browser shows the balance stored at closing).
RelatorioGrafico relatorio_resumo(const ResumoTurno &resumo, const DadosLoja &loja, const QString &logo, const QDate &hoje,
                                  double saldo);

} // namespace orvex

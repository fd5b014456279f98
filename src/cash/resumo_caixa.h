#pragma once

#include "resumo_turno.h"

#include <QString>

#include <functional>

namespace orvex {

class ImpressaoGrafica;
class Terminal;
class Turnos;
struct Turno;

// What the shift summary needs besides the terminal.
struct ExtrasResumo {
    const Turnos &turnos;
    const Turno &turno; // the open shift
    ImpressaoGrafica &grafica; // the A4 summary, on screen when `preview`
    // "Pesquisa em receitas" opened on a sale; none: not on this terminal yet.
    std::function<void(int venda)> verVenda = {};
};

// Posts the closing of the shift to the cash book and closes it, in one
// transaction: in summary mode one closing withdrawal per cash-book method
// of the summary ("SANGRIA FECHAMENTO DE CAIXA", whatever the amount's
// sign), in detailed mode (`confignf`.`OX_Lancar_Turno_detalhado`) a copy of
// every cash-book movement; then the shift's row with the summary's totals.
// A shift already closed changes nothing, so a second run never posts
// twice. False when nothing was written (*erro says why).
bool fecha_turno(Terminal &terminal, const Turnos &turnos, const ResumoTurno &resumo, QString *erro);

// The A4 summary of a shift with `saldo` as its total, through the
// terminal's graphic printing, headed by "logo.bmp" of the working folder.
bool imprime_resumo_grafico(Terminal &terminal, ImpressaoGrafica &grafica, const ResumoTurno &resumo, double saldo);

// "Resumo de terminal": the summary of the open shift, its prints and its
// closing, with no window. The window shows what `carrega` read.
class ResumoCaixa
{
public:
    ResumoCaixa(Terminal &terminal, ExtrasResumo extras);

    // Reads the shift's summary and its cancellations; `passo` is told each
    // step ("Calculando …"). False when they could not be read (the operator
    // has been told).
    bool carrega(const std::function<void(const QString &)> &passo = {});
    const ResumoTurno &resumo() const { return m_resumo; }
    const CancelamentosTurno &cancelamentos() const { return m_cancelamentos; }
    // Where the window keeps its grids' layouts.
    QString pastaTrabalho() const;

    // "F5 - Impressão 80mm" (with the details when asked) and "F7 - Impresão Gráfica".
    bool imprime80mm(bool detalhes);
    bool imprimeGrafico();
    // "F3 - Ver movimento": the sale a movement came from.
    void verMovimento(int linha);
    // "F6 - Encerrar turno": asks, prints the summary when wanted, posts and
    // closes the shift. True when the shift was closed: the program ends.
    bool encerra(bool detalhes);

private:
    Terminal &m_terminal;
    ExtrasResumo m_extras;
    ResumoTurno m_resumo;
    CancelamentosTurno m_cancelamentos;
};

} // namespace orvex

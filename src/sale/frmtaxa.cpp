/*
 * Asks for a charge on a value through four linked fields (value, rate, charge, total), all backed
 * by one CalculoTaxa. Leaving a field passes its number to the matching sai method, then mostra
 * rewrites all four from the calculation. accept and reject go through confirma and cancela.
 * pergunta returns the calculation's charge whichever way the dialog closed.
 */
#include "frmtaxa.h"

#include "data/interacao.h"
#include "ui/campo_valor.h"
#include "ui/componentes.h"
#include "ui/ordem_campos.h"

namespace orvex {

frmtaxa::frmtaxa(double valor, double taxa, Interacao &interacao, QWidget *pai)
    : QDialog(pai)
    , m_interacao(interacao)
    , m_calculo(valor, taxa)
    , m_edtvalor(new CampoValor(QStringLiteral("edtvalor")))
    , m_edttaxa(new CampoValor(QStringLiteral("edttaxa")))
    , m_edtencargos(new CampoValor(QStringLiteral("edtencargos")))
    , m_edttotal(new CampoValor(QStringLiteral("edttotal")))
{
    setObjectName(QStringLiteral("frmtaxa"));
    setWindowTitle(QStringLiteral("Taxa de encargos"));

    montaFormulario(this, QStringLiteral("TAXA DE ENCARGOS"),
                    {{QStringLiteral("Valor R$"), m_edtvalor},
                     {QStringLiteral("Taxa de encargos %"), m_edttaxa},
                     {QStringLiteral("Valor dos encargos R$"), m_edtencargos},
                     {QStringLiteral("Total R$"), m_edttotal}},
                    novosBotoes(this, QStringLiteral("ESC - Cancelar"), QStringLiteral("Confirmar")));
    // The fields are handed over in this order, with accept as the action after the last one.
    new OrdemCampos(this, {m_edtvalor, m_edttaxa, m_edtencargos, m_edttotal}, [this] { accept(); });

    const auto mostraTudo = [this] { mostra(); };
    // Each field's exit feeds only its own method, and mostraTudo then refreshes the other three
    // from the calculation.
    aplicaAoSair(m_edtvalor, m_calculo, &CalculoTaxa::saiValor, mostraTudo);
    aplicaAoSair(m_edttaxa, m_calculo, &CalculoTaxa::saiTaxa, mostraTudo);
    aplicaAoSair(m_edtencargos, m_calculo, &CalculoTaxa::saiEncargos, mostraTudo);
    aplicaAoSair(m_edttotal, m_calculo, &CalculoTaxa::saiTotal, mostraTudo);

    mostra();
    // Focus starts on the rate with its text selected, so typing replaces it.
    m_edttaxa->setFocus();
    m_edttaxa->selectAll();
}

double frmtaxa::pergunta(double valor, double taxa, Interacao &interacao, QWidget *pai)
{
    frmtaxa janela(valor, taxa, interacao, pai);
    janela.exec();
    // The exec result is ignored. After Esc, cancela has already run, so the charge is whatever it
    // leaves in the calculation.
    return janela.calculo().encargos();
}

void frmtaxa::mostra()
{
    m_edtvalor->defineValor(m_calculo.valor());
    m_edttaxa->defineValor(m_calculo.taxa());
    m_edtencargos->defineValor(m_calculo.encargos());
    m_edttotal->defineValor(m_calculo.total());
}

void frmtaxa::accept()
{
    // The field still being edited is applied first, so confirma judges the latest numbers.
    concluiCampoAtual(this);
    // When confirma refuses, the dialog stays open for a correction.
    if (m_calculo.confirma(m_interacao))
        QDialog::accept();
}

void frmtaxa::reject()
{
    // The calculation is cancelled and the fields redrawn from it before the dialog closes.
    m_calculo.cancela();
    mostra();
    QDialog::reject();
}

} // namespace orvex

/*
 * Discount dialog: a CalculoDescontos built from the gross, percent and value holds the figures,
 * and four CampoValor fields only display them. Leaving the percent, value or net field passes its
 * number to the matching sai method of the calculation, then redraws all four fields from it. The
 * calculation is thus the one source of every shown figure, and accept first completes the field
 * being edited so its leave handler runs.
 */
#include "frmdetalhes.h"

#include "ui/campo_valor.h"
#include "ui/componentes.h"

#include <QKeyEvent>

namespace orvex {

frmdetalhes::frmdetalhes(double bruto, double percentual, double valor, QWidget *pai)
    : QDialog(pai)
    , m_calculo(bruto, percentual, valor)
    , m_edtbruto(new CampoValor(QStringLiteral("edtbruto")))
    , m_edtpercentual(new CampoValor(QStringLiteral("edtpercentual")))
    , m_edtvalor(new CampoValor(QStringLiteral("edtvalor")))
    , m_edtliquido(new CampoValor(QStringLiteral("edtliquido")))
{
    setObjectName(QStringLiteral("frmdetalhes"));
    setWindowTitle(QStringLiteral("Descontos"));
    // The gross is shown only. It never takes focus, and only the other three fields feed the
    // calculation.
    m_edtbruto->setReadOnly(true);
    m_edtbruto->setFocusPolicy(Qt::NoFocus);

    montaFormulario(this, QStringLiteral("Descontos"),
                    {{QStringLiteral("Valor Bruto R$"), m_edtbruto},
                     {QStringLiteral("F2 - Desconto %"), m_edtpercentual},
                     {QStringLiteral("Desconto R$"), m_edtvalor},
                     {QStringLiteral("Líquido R$"), m_edtliquido}},
                    novosBotoes(this));

    const auto mostraTudo = [this] { mostra(); };
    aplicaAoSair(m_edtpercentual, m_calculo, &CalculoDescontos::saiPercentual, mostraTudo);
    aplicaAoSair(m_edtvalor, m_calculo, &CalculoDescontos::saiValor, mostraTudo);
    aplicaAoSair(m_edtliquido, m_calculo, &CalculoDescontos::saiLiquido, mostraTudo);

    // The fields are first filled from the calculation, not from the constructor arguments.
    mostra();
    m_edtpercentual->setFocus();
    m_edtpercentual->selectAll();
}

std::optional<Descontos> frmdetalhes::edita(double bruto, double percentual, double valor, QWidget *pai)
{
    frmdetalhes janela(bruto, percentual, valor, pai);
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.descontos();
}

void frmdetalhes::mostra()
{
    const Descontos &d = m_calculo.descontos();
    m_edtbruto->defineValor(m_calculo.bruto());
    m_edtpercentual->defineValor(d.percentual);
    m_edtvalor->defineValor(d.valor);
    m_edtliquido->defineValor(d.liquido);
}

void frmdetalhes::accept()
{
    // Without this, OK pressed while still typing would return figures that lack the last edit.
    concluiCampoAtual(this);
    QDialog::accept();
}

void frmdetalhes::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_F2) {
        m_edtpercentual->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    QDialog::keyPressEvent(evento);
}

} // namespace orvex

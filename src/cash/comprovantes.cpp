/*
 * Builds the text lines of the reinforcement and withdrawal vouchers as plain string lists for a
 * 40-column printer. Both vouchers share the dash rules and the same body, from the date down to
 * the two signatures. They differ in the title, in the order of the terminal, authoriser and
 * operator lines, and in how many blank lines come before the signatures.
 */
#include "comprovantes.h"

#include "data/funcoes.h"
#include "print/modelo.h"

namespace orvex {

namespace {

// Matches the 40-column paper width. The signature line is kept shorter at 35.
const QString tracos = QString(40, u'-');
const QString linhaAssinatura = QString(35, u'_');

QString autorizado(const DadosComprovante &d)
{
    // The authoriser's code followed by the name, for example "Aut. por..:12 " plus the name.
    return QStringLiteral("Aut. por..:") + QString::number(d.quem) + u' ' + d.nomequem;
}

QString operador(const DadosComprovante &d)
{
    return QStringLiteral("Operador..:") + d.operador;
}

// From the date to the signatures, the same on both vouchers.
QStringList corpo(const DadosComprovante &d, int linhasEmBranco)
{
    QStringList linhas{QStringLiteral("Data......:") + d.momento.date().toString(formatoData),
                       QStringLiteral("Hora......:") + d.momento.time().toString(QStringLiteral("HH:mm:ss")),
                       QStringLiteral("Descricao.:") + d.descricao,
                       QStringLiteral("Valor R$..:") + d.valor,
                       QStringLiteral("Forma.....:") + d.forma,
                       tracos};
    // Space left for the signatures to be written: 2 lines on the reinforcement, 1 on the
    // withdrawal.
    for (int i = 0; i < linhasEmBranco; ++i)
        linhas << QString();
    return linhas << linhaAssinatura << QStringLiteral("Assinatura do responsavel") << QString() << linhaAssinatura
                  << QStringLiteral("Assinatura do Operador");
}

} // namespace

QStringList comprovante_suprimento(const DadosComprovante &d, const ModeloImpressora &modelo)
{
    // The expanded-print codes wrap only the title. The terminal line comes last in this header,
    // after the authoriser and operator.
    return QStringList{tracos,
                       modelo.ativa_expandido + QStringLiteral(" S U P R I M E N T O") + modelo.desativa_expandido,
                       tracos,
                       autorizado(d),
                       operador(d),
                       QStringLiteral("Terminal..:") + d.terminal + QStringLiteral(" Turno Nr.: ") + QString::number(d.turno)}
           + corpo(d, 2);
}

QStringList comprovante_sangria(const DadosComprovante &d, const ModeloImpressora &modelo)
{
    // The title is padded with spaces inside the expanded codes. The terminal line comes first in
    // this header.
    return QStringList{tracos,
                       modelo.ativa_expandido + QStringLiteral("    S A N G R I A   ") + modelo.desativa_expandido,
                       tracos,
                       QStringLiteral("Terminal..:") + d.terminal + QStringLiteral(" Turno Nr.:") + QString::number(d.turno),
                       autorizado(d),
                       operador(d)}
           + corpo(d, 1);
}

} // namespace orvex

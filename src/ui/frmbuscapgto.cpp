/*
 * Runs the instalment-plan pick list: the constructor reads the plans and stands on the first one,
 * the search field stays hidden, and the chosen row is handed back as its codigo.
 */
#include "frmbuscapgto.h"

#include <QLineEdit>

namespace orvex {

frmbuscapgto::frmbuscapgto(const Banco &banco, QWidget *pai)
    : DialogoBusca(QStringLiteral("Formas de parcelamento"), QStringLiteral("Formas de parcelamento"),
                   QStringLiteral("ESC - Voltar"), pai)
    , m_lista(banco)
{
    setObjectName(QStringLiteral("frmbuscapgto"));
    // A shop has a handful of plans: they are chosen with the arrows, not searched.
    campoBusca()->hide();
    defineModelo(&m_lista);
    m_lista.abre();
    posiciona(0);
}

std::optional<int> frmbuscapgto::escolhe(const Banco &banco, QWidget *pai)
{
    frmbuscapgto janela(banco, pai);
    janela.exec();
    return janela.codigoEscolhido();
}

std::optional<int> frmbuscapgto::codigoEscolhido() const
{
    const auto plano = escolhido();
    return plano ? std::optional(plano->value(QStringLiteral("codigo")).toInt()) : std::nullopt;
}

void frmbuscapgto::textoMudou(const QString &texto)
{
    // Keys typed on the grid still reach the hidden field; clearing it drops them, and the clear
    // comes back here as empty text, which stops.
    if (!texto.isEmpty())
        campoBusca()->clear();
}

} // namespace orvex

#pragma once

#include "buscas.h"
#include "dialogo_busca.h"

namespace orvex {

// "Formas de parcelamento": the instalment plans with their number of
// instalments, period and first term. Enter or a double click chooses the
// current plan; Esc chooses nothing.
//
//     if (auto plano = frmbuscapgto::escolhe(banco, this))
//         aplicaPlano(*plano);
class frmbuscapgto final : public DialogoBusca
{
    Q_OBJECT

public:
    explicit frmbuscapgto(const Banco &banco, QWidget *pai = nullptr);

    // Shows the search modally; the chosen plan's `codigo`, or nothing when
    // it was left with Esc.
    static std::optional<int> escolhe(const Banco &banco, QWidget *pai = nullptr);

    std::optional<int> codigoEscolhido() const;

protected:
    void textoMudou(const QString &texto) override;

private:
    BuscaParcelamentos m_lista;
};

} // namespace orvex

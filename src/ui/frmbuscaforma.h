#pragma once

#include "buscas.h"
#include "dialogo_busca.h"

namespace orvex {

class Interacao;

// "Formas de Pagamento": the payment methods with their shortcut and action.
// Every printable key is a shortcut: the method that has it (in any letter
// case) is chosen at once; a key that no method has leaves the current row
// as it was and says so. Enter or a double click chooses the current row;
// Esc chooses nothing. The caller may offer only some actions.
//
//     FiltroFormas soCartoes{{2, 3, 4}};
//     if (auto forma = frmbuscaforma::escolhe(banco, interacao, soCartoes, this))
//         edtforma->setText(*forma);
class frmbuscaforma final : public DialogoBusca
{
    Q_OBJECT

public:
    frmbuscaforma(const Banco &banco, Interacao &interacao, const FiltroFormas &filtro = {}, QWidget *pai = nullptr);

    // Shows the search modally; the chosen method's description, or nothing
    // when it was left with Esc.
    static std::optional<QString> escolhe(const Banco &banco, Interacao &interacao, const FiltroFormas &filtro = {},
                                          QWidget *pai = nullptr);

    std::optional<QString> descricaoEscolhida() const;

protected:
    void textoMudou(const QString &texto) override;

private:
    Interacao &m_interacao;
    BuscaFormas m_lista;
};

} // namespace orvex

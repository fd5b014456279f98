#include "janelas_venda.h"

#include "data/dm.h"
#include "ui/frmbuscafunc.h"

namespace orvex {

std::optional<Usuario> JanelasTerminal::pesquisaFuncionario()
{
    const auto f = frmbuscafunc::escolhe(m_dm.banco(), m_janela);
    if (!f)
        return std::nullopt;
    return Usuario{f->value(QStringLiteral("codigo")).toInt(), f->value(QStringLiteral("nome")).toString()};
}

} // namespace orvex

#pragma once

#include "buscas.h"
#include "dialogo_busca.h"

namespace orvex {


// The staff search: attendants, sellers and deliverers by name. Typing
// positions on the first name that begins with the text; a key that no name
// continues is refused with a beep.
//
//     if (auto f = frmbuscafunc::escolhe(banco, this))
//         vendedor = f->value("codigo").toInt();
class frmbuscafunc final : public DialogoBusca
{
    Q_OBJECT

public:
    explicit frmbuscafunc(const Banco &banco, QWidget *pai = nullptr);

    // Shows the search modally; the chosen staff member's row (without the
    // credentials), or nothing when it was left with Esc.
    static std::optional<QSqlRecord> escolhe(const Banco &banco, QWidget *pai = nullptr);

protected:
    void textoMudou(const QString &texto) override;

private:
    BuscaFuncionarios m_lista;
};

} // namespace orvex

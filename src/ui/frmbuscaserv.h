#pragma once

#include "buscas.h"
#include "dialogo_busca.h"

namespace orvex {

// The service search. Typing positions on the first description that begins
// with the text; when none does, the list narrows to the services whose
// description, group and subgroup hold every typed word. F7, F8 and F9 order
// by code, description or group and subgroup; F12 empties the search. The
// grid's layout is kept in "gridbuscaservf.cnf" of the working folder.
//
//     if (auto s = frmbuscaserv::escolhe(banco, pastaTrabalho, this))
//         vendeServico(s->value("codigo").toInt());
class frmbuscaserv final : public DialogoBusca
{
    Q_OBJECT

public:
    frmbuscaserv(const Banco &banco, const QString &pastaTrabalho, QWidget *pai = nullptr);

    // Shows the search modally; the chosen service's row, or nothing when it
    // was left with Esc or "Voltar".
    static std::optional<QSqlRecord> escolhe(const Banco &banco, const QString &pastaTrabalho, QWidget *pai = nullptr);

protected:
    void textoMudou(const QString &texto) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    BuscaServicos m_lista;
};

} // namespace orvex

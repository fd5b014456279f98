#pragma once

#include "buscas.h"

#include <QDialog>

#include <optional>

class QButtonGroup;
class QLineEdit;

namespace orvex {

// "Filtragem de Cadastros": the fields and choices of a customer filter,
// opened on the filter in use. Enter or "&Aplicar" gives the filter,
// "&Limpar" empties the fields and sets both choices back to every record,
// Esc gives nothing (the filter in use stays). F2, F3 and F5 choose customers, the others or
// both; F6, F7 and F8 the same for suppliers. Up and Down move between fields.
//
//     if (auto f = frmfiltrocli::pergunta(lista.filtro(), this))
//         lista.abre(*f);
class frmfiltrocli final : public QDialog
{
    Q_OBJECT

public:
    explicit frmfiltrocli(const FiltroClientes &atual, QWidget *pai = nullptr);

    static std::optional<FiltroClientes> pergunta(const FiltroClientes &atual, QWidget *pai = nullptr);

    FiltroClientes filtro() const;
    void limpa();

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void mostra(const FiltroClientes &filtro);

    QList<QLineEdit *> m_campos; // in the order of the fields' table
    QButtonGroup *m_clientes;
    QButtonGroup *m_fornecedores;
};

} // namespace orvex

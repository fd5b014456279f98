#pragma once

#include <QDialog>
#include <QString>

namespace orvex {

// The line being entered as the price check shows it.
struct ConsultaPreco {
    QString ref;
    QString barra;
    QString descricao;
    QString un;
    QString marca;
    double preco = 0; // the catalogue price (`Venda_Produto_Vl_Preco`)
};

// "Consulta de preço": the product of the line in quick entry, with its
// price. "ENTER - Vender" sells it, "ESC - Voltar" drops the line.
//
//     if (frmconsultapreco::vender(linha, this)) salvaLinha(); else novoprod();
class frmconsultapreco final : public QDialog
{
    Q_OBJECT

public:
    explicit frmconsultapreco(const ConsultaPreco &linha, QWidget *pai = nullptr);

    // `Venda_Confirmar`: true only when "ENTER - Vender" was chosen.
    static bool vender(const ConsultaPreco &linha, QWidget *pai = nullptr);
};

} // namespace orvex

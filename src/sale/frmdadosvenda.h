#pragma once

#include "venda_em_curso.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace orvex {

class Banco;
class ConfigTerminal;
class CampoValor;
class Interacao;
class OrdemCampos;
class Terminal;

// What the operator typed in the sale-data dialog.
struct DadosVenda {
    int cliente = 0; // the customer's code as typed; 0 when none
    QString id[4];
    QString enderecoEntrega, bairroEntrega, cidadeEntrega, obsEntrega;
    int codigoServico = 0;
    QString descricaoServico;
    double valorServico = 0;
    int vendedor = 0; // 0: the sale keeps its seller
};

// OK of the sale-data dialog: the sale's header takes what was typed, the
// customer and seller read again by the codes on screen. A sale needs a
// customer, and codes must exist: otherwise nothing changes and the refusal is returned.
std::optional<QString> aplica_dados_venda(const Banco &loja, const DadosVenda &dados, CabecalhoVenda &cabecalho);

// What the sale-data dialog needs: the shop, the terminal's captions and
// consumer, and the searches it opens (none: Enter on an empty code does nothing).
// What the sale-data dialog needs besides the terminal: the searches it opens.
struct ExtrasDadosVenda {
    std::function<std::optional<int>(int atual)> pesquisaCliente;
    std::function<std::optional<int>()> pesquisaVendedor;
    std::function<std::optional<int>()> pesquisaServico;
};

// "Dados adicionais para finalização da venda": the customer, the seller,
// the identification fields, the delivery address and the service fee of
// the sale. OK writes them back to the sale; a sale needs a customer.
class frmdadosvenda final : public QDialog
{
    Q_OBJECT

public:
    frmdadosvenda(Terminal &terminal, ExtrasDadosVenda extras, CabecalhoVenda &cabecalho, QWidget *pai = nullptr);

    // True when the operator confirmed (the header then holds the new data).
    static bool edita(Terminal &terminal, ExtrasDadosVenda extras, CabecalhoVenda &cabecalho, QWidget *pai = nullptr);

    QLineEdit *campo(const char *nome) const;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

private:
    bool leCliente(int codigo);
    void leVendedor(int codigo);
    void leServico(int codigo);
    void entregaDoCadastro();
    void confirma();

    Terminal &m_terminal;
    ExtrasDadosVenda m_extras;
    CabecalhoVenda &m_cabecalho;
    QSqlRecord m_cliente;
    QLabel *m_lbcliente;
    QLabel *m_lbvendedor;
    CampoValor *m_edtvalorservico = nullptr;
    OrdemCampos *m_ordem = nullptr;
};

} // namespace orvex

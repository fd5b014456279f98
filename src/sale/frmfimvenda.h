#pragma once

#include "comprovantes_venda.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvex {

class Dm;
class Impressao;
class Interacao;

// What the documents window is opened with.
struct ContextoDocumentos {
    Dm &dm;
    Interacao &interacao;
    Impressao *impressao = nullptr; // none: the text documents cannot be printed
    QString terminal;               // `nome_computador`
    // The text of "termo.txt" of the data folder's "documentos" (empty when none).
    std::function<QString()> termo;
};

// "Venda finalizada" (title "RECEITA REALIZADA"): the documents of a stored
// sale. Right after a closing it prints the receipt by itself when the
// terminal asks for it; "E" prints the 40-column receipt; Enter or Esc closes.
// Documents of other parts (graphic receipts, NFC-e, booklet, slips, e-mail)
// join it as they are built.
class frmfimvenda final : public QDialog
{
    Q_OBJECT

public:
    struct Pagamento {
        double total = 0, pagamentos = 0, troco = 0;
    };

    frmfimvenda(ContextoDocumentos contexto, qlonglong venda, std::optional<Pagamento> pagamento, bool operandoVenda,
                QWidget *pai = nullptr);

    static void mostra(ContextoDocumentos contexto, qlonglong venda, std::optional<Pagamento> pagamento,
                       bool operandoVenda, QWidget *pai = nullptr);

    // The documents by their keys; false when nothing was printed.
    bool imprimeComprovante(); // "E - Comprovante 80mm Texto"
    bool imprimeCarne();       // "S - Carnê de pagamento"
    bool imprimeVale();        // "K - Vale compras 80mm"
    bool imprimeTicket();      // "Q - Ticket retirada"
    bool imprimeSemDesconto(); // "R - Comprovante 80mm - s/Desconto"
    bool imprimeGuia();        // "J - Guia de entrega 80mm"

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    // Reads the sale and the terminal's choices, then runs the document, which
    // prints and says whether it did.
    using Documento = std::function<bool(const VendaGravada &, const ModeloImpressora &, const OpcoesComprovante &)>;
    bool imprime(const Documento &documento);
    void depoisDoDocumento();

    ContextoDocumentos m_ctx;
    qlonglong m_venda;
    bool m_operandoVenda;
    bool m_imprimiu = false;
    QHash<int, QPushButton *> m_botoes; // the documents by their keys
};

} // namespace orvex

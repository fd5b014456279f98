#pragma once

#include "documentos_venda.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace orvex {

// "Venda finalizada" (title "RECEITA REALIZADA"): the documents of a stored
// sale, each on the key of the letter its caption begins with. Right after a
// closing it prints the receipt by itself when the terminal asks for it;
// Enter or Esc closes.
class frmfimvenda final : public QDialog
{
    Q_OBJECT

public:
    // What the payment panel shows of the sale just closed.
    struct ResumoPagamento {
        double total = 0, pagamentos = 0, troco = 0;
    };

    frmfimvenda(Terminal &terminal, ExtrasDocumentos extras, qlonglong venda, std::optional<ResumoPagamento> pagamento,
                bool operandoVenda, QWidget *pai = nullptr);

    static void mostra(Terminal &terminal, ExtrasDocumentos extras, qlonglong venda,
                       std::optional<ResumoPagamento> pagamento, bool operandoVenda, QWidget *pai = nullptr);

    DocumentosVenda &documentos() { return m_documentos; }

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void reject() override;

private:
    // Runs one document; the window waits for it, then closes when the terminal asks for it.
    // `imprime`: the document goes to a printer, and the window says so.
    void produz(const std::function<bool(DocumentosVenda &)> &documento, bool imprime);
    void imprimindo();
    // "N" (and "I" for an older sale): once per showing, while the title says so in red.
    bool emiteNfce(bool vendaAntiga);

    Terminal &m_terminal;
    DocumentosVenda m_documentos;
    bool m_operandoVenda;
    bool m_imprimiu = false;
    bool m_processando = false;
    bool m_nfceEmitida = false;
    QLabel *m_titulo = nullptr;
    QLabel *m_situacao = nullptr;
    QPushButton *m_fim = nullptr;
    QPushButton *m_nfce = nullptr;
    QHash<int, QPushButton *> m_botoes; // the documents by their keys
};

} // namespace orvex

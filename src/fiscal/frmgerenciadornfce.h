#pragma once

#include "gerenciador_nfce.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orvex {

class LayoutGrade;
class ModeloColorido;
class Terminal;

// "Gerenciamento de NFCe": the documents of a period, with the current one's
// items and web-service history and the period's totals by payment method,
// and the operations of GerenciadorNfce on the current or listed rows.
class frmgerenciadornfce final : public QDialog
{
    Q_OBJECT

public:
    frmgerenciadornfce(Terminal &terminal, ExtrasGerenciadorNfce extras, QWidget *pai = nullptr);
    ~frmgerenciadornfce() override;

    // The filter as typed and chosen.
    FiltroNfce filtro() const;
    // Reads the list again for the filter, keeping the current document when it is still there.
    void aplica();

    QTableView *grade() const { return m_grade; }
    QLineEdit *campoInicio() const { return m_edtdti; }
    QLineEdit *campoFim() const { return m_edtdtf; }
    QLineEdit *campoNome() const { return m_edtnome; }
    QLineEdit *campoBusca() const { return m_edtbusca; }
    // The `nfce.numero` of the current row; 0 when none.
    int atual() const;
    QList<int> listados() const;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void done(int resultado) override;

private:
    void mostraAtual();
    void noAtual(const std::function<void(int)> &operacao, bool relista = true);
    void exportaCsv();
    void procuraNumero();
    void procuraCliente();

    Terminal &m_terminal;
    GerenciadorNfce m_gerenciador;
    std::function<QString(const QString &, const QString &)> m_salvarComo;
    QLineEdit *m_edtdti, *m_edtdtf, *m_edtcodigo, *m_edtnome, *m_edtbusca, *m_edtvlprod;
    QLineEdit *m_naoEnviado, *m_enviado;
    QButtonGroup *m_rgstatus, *m_rgordem;
    QTableView *m_grade, *m_itens, *m_log, *m_formas;
    ModeloColorido *m_modelo, *m_modeloItens, *m_modeloLog, *m_modeloFormas;
    LayoutGrade *m_layout;
    bool m_ativado = false;
};

// The manager's questions answered by the terminal's own windows: the e-mail
// window sending through the shop's account, the file dialogs, `frmanular`.
ExtrasGerenciadorNfce extras_gerenciador_nfce(Terminal &terminal, ImpressaoGrafica &grafica,
                                              std::function<ServicosFabricante *()> servicos = {}, QWidget *pai = nullptr);

// Opens the NFC-e manager on `terminal`, modally (the utilities window's "S -
// Gerenciador de NFCe emitida" and the documents window reach it here).
// `grafica` prints the DANFCe; `servicos`, when given, receives documents
// authorised by its operations for the maker's archive.
void abre_gerenciador_nfce(Terminal &terminal, ImpressaoGrafica &grafica, std::function<ServicosFabricante *()> servicos = {},
                           QWidget *pai = nullptr);

} // namespace orvex

#pragma once

#include "cash/turnos.h"
#include "comandos_venda.h"
#include "entrada_item.h"
#include "inicio.h"
#include "sale/venda_em_curso.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace orvex {

class CampoValor;
class LayoutGrade;
class ModeloLinhas;
class Terminal;

// What the sale screen needs besides the terminal.
struct ExtrasTela {
    const Turnos &turnos;
    // Whether another copy of the program already runs here.
    std::function<bool()> outraInstancia;
    // The product dialogs; none: searches choose nothing.
    SeletorProdutos *seletor = nullptr;
    // The screens the commands open; none: only the checks run.
    JanelasVenda *janelas = nullptr;
    // The start-up steps of other subsystems (the pending NFC-e, also run by
    // the red contingency panel); none: they are skipped.
    PassosInicio *passos = nullptr;
};

// The sale screen: it runs the start-up, keeps the sale in progress and the
// shift, and every other screen opens from it.
class frmprinc : public QMainWindow
{
    Q_OBJECT
public:
    frmprinc(Terminal &terminal, ExtrasTela extras, QWidget *parent = nullptr);
    ~frmprinc() override;

    // The first activation: checks, login, shift, the sale in progress.
    // The program ends (the window closes) on any refusal.
    void iniciar();

    bool entrou() const { return m_entrou; }
    bool encerrando() const { return m_encerrando; }
    const Turno &turno() const { return m_turno; }
    const CabecalhoVenda &cabecalho() const { return m_venda->cabecalho(); }
    VendaEmCurso &venda() { return *m_venda; }
    const EstadoTerminal &estado() const { return m_estado; }
    QLineEdit *campoProduto() const { return m_edtref; }
    QLineEdit *campo(const char *nome) const;
    EntradaItem &entrada() { return *m_entrada; }
    ComandosVenda &comandos() { return *m_comandos; }
    // The toolbar or footer command whose hint is this text.
    QAction *acao(const QString &dica) const;
    QTableView *grade() const { return m_grade; }
    bool painelContingenciaVisivel() const;

    // After each attempt to finish a sale: shows the red panel when needed.
    void verifica_contingencias();
    // The red panel's click.
    void resolveContingencias();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void changeEvent(QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void montaTela();
    void aplicaCores();
    void carregaFiguras();
    void ativacao(); // the steps every activation repeats
    void mostraVenda();
    void mostraLinha();
    bool leCampos(bool zeroViraUm); // false when the quantity was refused
    void focaliza(Foco foco);
    bool teclaNoProduto(QKeyEvent *tecla);
    bool teclaNumerica(QLineEdit *campo, QKeyEvent *tecla);
    bool teclaNaGrade(QKeyEvent *tecla);
    // The function keys of the three key maps (product field, the other
    // fields, the grid); true when the key was a command there.
    enum class Lugar { Produto, Campo, Grade };
    bool teclaDeComando(QKeyEvent *tecla, Lugar lugar);
    void montaBarra();
    void montaSituacao();
    // The status line: operator, shift, last sale, time.
    void mostraSituacao();
    void mostraHora();
    // The whole screen, or the screen's free area: set by geometry, so it
    // holds without a window manager too.
    void ocupaTela();
    // The default columns: each fits its contents and the description takes
    // the width the first columns leave. A layout the operator chose (saved
    // or dragged) is left alone.
    void ajustaColunas();
    QAction *novaAcao(const QString &texto, const QString &dica, std::function<void()> comando);
    void executa(const std::function<void()> &comando); // runs a command, then shows the sale again
    void selecionaCliente();
    void finaliza();
    void abreGaveta(); // F3, with its sign on the status line
    void historico(bool porCliente);
    void vendeServico();
    void balanca(bool exigeModelo = false);
    void mostraEntrega();
    void editaAtual();
    void alteraDescricao();
    void mostraSerie(bool visivel);
    void encerrar();

    Terminal &m_terminal;
    ExtrasTela m_extras;
    std::unique_ptr<InicioTerminal> m_inicio;
    std::unique_ptr<VendaEmCurso> m_venda;
    std::unique_ptr<SeletorProdutos> m_semSeletor;
    std::unique_ptr<EntradaItem> m_entrada;
    std::unique_ptr<JanelasVenda> m_semJanelas;
    std::unique_ptr<ComandosVenda> m_comandos;
    EstadoTerminal m_estado;
    Turno m_turno;
    bool m_entrou = false;
    bool m_ativando = false;
    bool m_encerrando = false;

    QLabel *m_titulo = nullptr;
    QWidget *m_faixaTitulo = nullptr;
    QLabel *m_cabecalhoImagem = nullptr;
    QPushButton *m_pnContingencias = nullptr;
    QLineEdit *m_edtref = nullptr;
    QLineEdit *m_edtserie = nullptr;
    CampoValor *m_edtqtde = nullptr;
    QLineEdit *m_edtdescricao = nullptr;
    QPushButton *m_btdescricao = nullptr;
    QLineEdit *m_edtun = nullptr;
    CampoValor *m_edtvalor = nullptr;
    QLabel *m_lbdesconto = nullptr;
    QLabel *m_lbdescricao = nullptr;
    QLabel *m_lbproduto = nullptr;
    CampoValor *m_edtdescontop = nullptr;
    QLabel *m_pnestoque = nullptr;
    QWidget *m_pnentrega = nullptr;
    QTableView *m_grade = nullptr;
    ModeloLinhas *m_linhas = nullptr;
    LayoutGrade *m_layoutGrade = nullptr;
    QLabel *m_lbvendedor = nullptr;
    QLineEdit *m_edtnomecliente = nullptr;
    QLineEdit *m_edtvlcr = nullptr;
    QAction *m_acaoEntrega = nullptr;
    QLineEdit *m_edtsubtotal = nullptr;
    QLineEdit *m_edtpgto = nullptr;
    QLabel *m_lboperador = nullptr;
    QLabel *m_lbturno = nullptr;
    QLabel *m_lbultimavenda = nullptr;
    QLabel *m_lbhora = nullptr;
    QTimer *m_memoria = nullptr;
    QTimer *m_relogioTela = nullptr;
    bool m_ajustandoColunas = false;
    bool m_colunasDoOperador = false;
};

} // namespace orvex

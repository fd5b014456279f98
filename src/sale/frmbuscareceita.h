#pragma once

#include "estorno_venda.h"
#include "receitas.h"

#include "ui/modelo_registros.h"

#include <QDateTime>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace orvex {

class CamposDeLeitura;
class ProcessarPagamentoEletronico;
class VendaEmCurso;

// What the past-sales windows reach besides the terminal. A port left empty
// is an operation this terminal does not offer yet.
struct ExtrasReceitas {
    const Turno &turno;
    ProcessarPagamentoEletronico &eletronico;
    VendaEmCurso *venda = nullptr; // "Refazer Venda" appends its lines here
    std::function<std::optional<int>(int atual)> pesquisaCliente = {};
    std::function<std::optional<Usuario>()> pesquisaFuncionario = {};
    // The documents window of a stored sale (its total as paid).
    std::function<void(qlonglong venda, double total)> documentos = {};
    // The customer register in edit mode; true when it was saved.
    std::function<bool(int cliente)> editaCliente = {};
    // "Programação de Entrega" seeded with now: the moment chosen with "Entregar" ticked.
    std::function<std::optional<QDateTime>(const QDateTime &semente)> programaEntrega = {};
};

// The lines of a stored sale as both past-sales windows show them: returned
// in maroon, a product deleted since in red.
QList<ColunaGrade> colunas_linhas_receita();
std::optional<CoresLinha> cores_linha_receita(const QSqlRecord &linha);

// "Pesquisa em receitas": the stored sales of a period with their lines,
// payments, returned goods, services and expenses, and the operations on a
// closed sale: cancelling it, its seller, its customer, the delivery of a
// line, its documents and "Refazer Venda".
class frmbuscareceita : public QDialog
{
    Q_OBJECT
public:
    frmbuscareceita(Terminal &terminal, ExtrasReceitas extras, qlonglong numeroParaAbrir = 0, QWidget *pai = nullptr);
    ~frmbuscareceita() override;

    static void mostra(Terminal &terminal, ExtrasReceitas extras, qlonglong numeroParaAbrir, QWidget *pai = nullptr);

    void aplica(); // "&Aplicar"
    QTableView *grade() const { return m_grade; }
    QTableView *gradeLinhas() const { return m_gradeLinhas; }
    QTableView *gradePagamentos() const { return m_gradePgtos; }
    QTabWidget *paginas() const { return m_paginas; }
    QLineEdit *campo(const QString &nome) const;
    QLabel *titulo() const { return m_titulo; }
    qlonglong vendaAtual() const;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void trabalhando(bool sim);
    void posiciona(qlonglong venda);
    void linhaMudou();
    void paginaMudou(int pagina);
    bool teclaNaLista(int tecla);
    void estorna();
    void trocaVendedor();
    void documentos();
    void editaCliente();
    void programaEntrega(QTableView *grade);
    void refazVenda();
    void localiza(QLineEdit *campo, const char *coluna, const QString &naoAchou);
    void enterNoCliente();
    void enterNoFuncionario(QLineEdit *codigo, QLabel *nome, const QString &naoAchou);
    void dataInvalida();
    QSqlRecord registroAtual() const;
    void recarrega(qlonglong venda);

    Terminal &m_terminal;
    ExtrasReceitas m_extras;
    ReceitasRealizadas m_receitas;
    EstornoVenda m_estorno;
    qlonglong m_numeroParaAbrir;
    bool m_ativado = false;
    QLabel *m_titulo;
    QTabWidget *m_paginas;
    QTableView *m_grade, *m_gradeLinhas, *m_gradePgtos, *m_gradeDevolvidos, *m_gradeServicos, *m_gradeDespesas,
        *m_gradeLinhasDados;
    ModeloColorido *m_lista, *m_linhas, *m_linhasDados;
    ModeloColorido *m_pgtos, *m_devolvidos, *m_servicos, *m_despesas;
    std::unique_ptr<CamposDeLeitura> m_dados;
    QLineEdit *m_inicio, *m_fim, *m_cliente, *m_atendente, *m_vendedor, *m_filial, *m_ids[4];
    QLabel *m_nomeCliente, *m_nomeAtendente, *m_nomeVendedor;
    QLineEdit *m_buscaVenda, *m_buscaNfce;
};

} // namespace orvex

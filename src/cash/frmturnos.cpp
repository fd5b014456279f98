/*
 * Dialog for browsing closed shifts and reviewing one shift's closing summary. Tab 1 lists shifts
 * from turnos_fechados, filtered by dates, operator, terminal, store and cash register. Tab 2
 * loads the selected shift with carrega_resumo into the panel and keeps it in m_resumo for
 * printing. Switching tabs drives the flow: returning to tab 1 re-runs the query, and going to tab
 * 2 reloads the summary. So double-click, Enter on the grid, and falling back to tab 1 all pass
 * through the tab's change signal.
 */
#include "frmturnos.h"

#include "impressao_resumo.h"
#include "painel_resumo.h"
#include "resumo_caixa.h"

#include "data/banco.h"
#include "data/catalogo.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/relogio.h"
#include "print/impressao.h"
#include "print/terminal.h"
#include "ui/componentes.h"
#include "ui/frmbuscafunc.h"
#include "ui/modelo_registros.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Gives the grid model a public mostra that replaces all its rows.
class ModeloTurnos final : public ModeloRegistros
{
public:
    using ModeloRegistros::ModeloRegistros;
    void mostra(QList<QSqlRecord> linhas) { defineLinhas(std::move(linhas)); }
};

QLineEdit *novoCampo(const char *nome, bool digitos)
{
    auto *c = new QLineEdit;
    c->setObjectName(QString::fromLatin1(nome));
    if (digitos)
        c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), c));
    return c;
}

} // namespace

frmturnos::frmturnos(Terminal &terminal, ImpressaoGrafica &grafica, QWidget *parent)
    : QDialog(parent)
    , m_contexto(terminal)
    , m_grafica(grafica)
    , m_banco(terminal.dm().banco())
    , m_relogio(terminal.relogio())
    , m_interacao(terminal.interacao())
    , m_paginas(new QTabWidget)
    , m_grade(new QTableView)
    , m_inicio(novoCampo("edtinicio", false))
    , m_fim(novoCampo("edtfim", false))
    , m_operador(novoCampo("edtoperador", true))
    , m_terminal(novoCampo("edtterminal", false))
    , m_loja(novoCampo("edtloja", true))
    , m_caixa(novoCampo("edtcaixa", true))
    , m_nomeOperador(new QLabel)
    , m_painel(new PainelResumo)
{
    setWindowTitle(QStringLiteral("Turnos fechados"));
    setObjectName(QStringLiteral("frmturnos"));
    using F = ColunaGrade::Formato;
    m_modelo = new ModeloTurnos({{QStringLiteral("numero"), QStringLiteral("Nro."), F::Inteiro, 60},
                                 {QStringLiteral("dti"), QStringLiteral("Dt. Abertura"), F::Texto, 90},
                                 {QStringLiteral("hi"), QStringLiteral("Hora Abertura"), F::Texto, 80},
                                 {QStringLiteral("dtf"), QStringLiteral("Dt Fechamento"), F::Texto, 90},
                                 {QStringLiteral("hf"), QStringLiteral("Hora Fechamento"), F::Texto, 80},
                                 {QStringLiteral("saldo"), QStringLiteral("Saldo R$"), F::Valor, 90},
                                 {QStringLiteral("codigo"), QStringLiteral("Operador"), F::Inteiro, 70},
                                 {QStringLiteral("nome"), QStringLiteral("Nome do Operador"), F::Texto, 160},
                                 {QStringLiteral("loja"), QStringLiteral("Loja"), F::Inteiro, 50},
                                 {QStringLiteral("caixa"), QStringLiteral("Caixa"), F::Inteiro, 50},
                                 {QStringLiteral("serie"), QStringLiteral("Série"), F::Texto, 100},
                                 {QStringLiteral("terminal"), QStringLiteral("Terminal"), F::Texto, 100},
                                 {QStringLiteral("entrada"), QStringLiteral("Entrada R$"), F::Valor, 90},
                                 {QStringLiteral("saida"), QStringLiteral("Saida R$"), F::Valor, 90},
                                 {QStringLiteral("cooi"), QStringLiteral("COO Inicial"), F::Texto, 80},
                                 {QStringLiteral("coof"), QStringLiteral("COO Final"), F::Texto, 80}},
                                this);
    m_grade->setObjectName(QStringLiteral("dbgridturnos"));
    m_grade->setModel(m_modelo);
    // One whole row at a time and no editing, so currentIndex always names a single shift.
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->hide();
    // Widths come from the column list, so the two stay in step.
    for (int i = 0; i < m_modelo->colunas().size(); ++i)
        m_grade->setColumnWidth(i, m_modelo->colunas().at(i).largura);
    m_grade->installEventFilter(this);
    // The tab change triggers mostraResumo for the double-clicked row.
    connect(m_grade, &QTableView::doubleClicked, this, [this] { m_paginas->setCurrentIndex(1); });

    // The mask makes empty date fields read as "  /  /    ", not as an empty string.
    m_inicio->setInputMask(QStringLiteral("99/99/9999"));
    m_fim->setInputMask(QStringLiteral("99/99/9999"));
    m_operador->installEventFilter(this);
    auto *btoperador = new QPushButton(QStringLiteral("..."));
    // Unfocusable, so Tab goes from the operator code to the next filter.
    btoperador->setFocusPolicy(Qt::NoFocus);
    connect(btoperador, &QPushButton::clicked, this, &frmturnos::escolheOperador);
    auto *btaplicar = new QPushButton(QStringLiteral("&Aplicar"));
    btaplicar->setObjectName(QStringLiteral("btaplicar"));
    // Not auto-default, so Enter in a filter field does not apply the filter by pressing this
    // button.
    btaplicar->setAutoDefault(false);
    connect(btaplicar, &QPushButton::clicked, this, &frmturnos::aplica);

    auto *filtros = new QGridLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Dt.Inícial")), 0, 0);
    filtros->addWidget(m_inicio, 1, 0);
    filtros->addWidget(new QLabel(QStringLiteral("Dt.Final")), 0, 1);
    filtros->addWidget(m_fim, 1, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Operador")), 0, 2);
    filtros->addWidget(m_operador, 1, 2);
    filtros->addWidget(btoperador, 1, 3);
    filtros->addWidget(m_nomeOperador, 1, 4);
    filtros->addWidget(new QLabel(QStringLiteral("Terminal")), 0, 5);
    filtros->addWidget(m_terminal, 1, 5);
    filtros->addWidget(new QLabel(QStringLiteral("Loja")), 0, 6);
    filtros->addWidget(m_loja, 1, 6);
    filtros->addWidget(new QLabel(QStringLiteral("Caixa")), 0, 7);
    filtros->addWidget(m_caixa, 1, 7);
    filtros->addWidget(btaplicar, 1, 8);

    auto *pagina1 = new QWidget;
    auto *l1 = new QVBoxLayout(pagina1);
    l1->addWidget(m_grade, 1);
    l1->addLayout(filtros);
    auto *pagina2 = new QWidget;
    auto *l2 = new QVBoxLayout(pagina2);
    m_painel->installEventFilter(this);
    // The panel's grids are filtered too, so F5 prints while they have focus.
    for (QWidget *grade : {static_cast<QWidget *>(m_painel->gradeFormas()), static_cast<QWidget *>(m_painel->gradeOperacoes())})
        grade->installEventFilter(this);
    l2->addWidget(m_painel, 1);
    auto *btimprimir = new QPushButton(QStringLiteral("F5 - &Imprimir resumo"));
    btimprimir->setObjectName(QStringLiteral("btimprimir"));
    btimprimir->setAutoDefault(false);
    btimprimir->setFocusPolicy(Qt::NoFocus);
    connect(btimprimir, &QPushButton::clicked, this, &frmturnos::imprimeResumo);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btimprimir);
    l2->addLayout(botoes);
    m_paginas->addTab(pagina1, QStringLiteral("&1 - Turnos"));
    m_paginas->addTab(pagina2, QStringLiteral("&2 - Resumo de Fechamento"));
    // Setting the tab from code also fires this, which is how the grid's Enter and double-click
    // load the summary.
    connect(m_paginas, &QTabWidget::currentChanged, this, [this](int pagina) {
        if (pagina == 0)
            aplica();
        else
            mostraResumo();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("Fechamentos realizados")));
    layout->addWidget(m_paginas, 1);
    resize(1000, 600);
}

void frmturnos::mostra(Terminal &terminal, ImpressaoGrafica &grafica, QWidget *parent)
{
    frmturnos janela(terminal, grafica, parent);
    janela.exec();
}

QLineEdit *frmturnos::campo(const QString &nome) const
{
    return findChild<QLineEdit *>(nome);
}

void frmturnos::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!m_ativado) {
        m_ativado = true;
        // Runs once, on the first show: the grid starts filled and focused, with the first shift
        // selected.
        aplica();
        m_grade->setFocus();
    }
}

void frmturnos::aplica()
{
    // The filter holds the fields as typed. Numeric fields may be empty, and dates may be blank
    // masks.
    FiltroTurnos filtro{m_inicio->text(), m_fim->text(), m_operador->text(), m_terminal->text(), m_loja->text(),
                        m_caixa->text()};
    QString erro;
    const auto linhas = turnos_fechados(m_banco, filtro, m_relogio, &erro);
    // The date fields are set from the filter after the query, so they show whatever the filter
    // holds once turnos_fechados has run.
    m_inicio->setText(filtro.inicio);
    m_fim->setText(filtro.fim);
    if (!linhas) {
        m_interacao.alerta(erro);
        return;
    }
    // On error the grid keeps its previous rows and only the alert is shown.
    static_cast<ModeloTurnos *>(m_modelo)->mostra(*linhas);
    if (!linhas->isEmpty())
        m_grade->selectRow(0);
}

void frmturnos::enterNoOperador()
{
    const QString texto = m_operador->text().trimmed();
    // Typing 0 opens the search instead of looking up code 0.
    if (texto == u"0") {
        escolheOperador();
        return;
    }
    if (texto.isEmpty()) {
        m_nomeOperador->clear();
        return;
    }
    // An unknown code beeps, warns, and clears both the code and the name, so the filter never
    // keeps a code with no name.
    if (const auto nome = nome_funcionario(m_banco, texto.toInt())) {
        m_nomeOperador->setText(*nome);
        return;
    }
    m_interacao.bipe();
    m_interacao.alerta(QStringLiteral("O atendente solicitado não foi encontrado !"));
    m_operador->clear();
    m_nomeOperador->clear();
}

void frmturnos::escolheOperador()
{
    const auto escolhido = frmbuscafunc::escolhe(m_banco, this);
    // Leaving the search clears the operator filter as well as the name.
    if (!escolhido) {
        m_operador->clear();
        m_nomeOperador->clear();
        return;
    }
    m_operador->setText(escolhido->value(QStringLiteral("codigo")).toString());
    m_nomeOperador->setText(escolhido->value(QStringLiteral("nome")).toString());
}

void frmturnos::mostraResumo()
{
    const QModelIndex atual = m_grade->currentIndex();
    // Cleared first, so a failed load leaves no summary from a previous shift for F5 to print.
    m_resumo.reset();
    m_painel->limpa();
    if (!atual.isValid()) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Não há fechamento para calcular !"));
        // Going back to tab 1 fires the tab change, which re-runs the query.
        m_paginas->setCurrentIndex(0);
        return;
    }
    QString erro;
    m_resumo = carrega_resumo(m_banco, m_modelo->registro(atual.row()).value(QStringLiteral("numero")).toInt(), &erro);
    if (!m_resumo) {
        // An empty error means there is nothing to alert about, and the panel stays empty.
        if (!erro.isEmpty())
            m_interacao.alerta(erro);
        return;
    }
    m_painel->mostra(*m_resumo);
    m_painel->gradeFormas()->setFocus();
}

void frmturnos::imprimeResumo()
{
    if (!m_resumo) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Não há fechamento para calcular !"));
        return;
    }
    // The option index picks the output. Index 0 is the 80 mm document, index 1 is the graphic
    // print, and any other result, such as leaving the choice, prints nothing.
    switch (m_interacao.escolhe(QStringLiteral("Seleção do tipo de impressão"),
                                {QStringLiteral("1 - Mini impressora 80mm"), QStringLiteral("3 - Impressora do windows")})) {
    case 0:
        // The current time is passed to the document.
        m_contexto.impressao().imprime_documento(resumo_fechamento(*m_resumo, m_relogio.agora()), true);
        break;
    case 1:
        // The balance the shift was closed with.
        imprime_resumo_grafico(m_contexto, m_grafica, *m_resumo, m_resumo->turno.value(QStringLiteral("saldo")).toDouble());
        break;
    default:
        break;
    }
}

bool frmturnos::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        // On the grid, F10 jumps to the first filter and Enter opens the summary of the selected
        // shift.
        if (objeto == m_grade) {
            if (tecla == Qt::Key_F10) {
                m_inicio->setFocus();
                return true;
            }
            if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
                m_paginas->setCurrentIndex(1);
                return true;
            }
        } else if (tecla == Qt::Key_F5 && m_paginas->currentIndex() == 1) {
            imprimeResumo();
            return true;
        } else if (objeto == m_operador && (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)) {
            enterNoOperador();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace orvex

/*
 * Dialog for the open shift's summary. Its data and actions belong to ResumoCaixa; the window lays
 * out the totals panel, the cancellation figures and three tabbed grids. The data is loaded once,
 * on the first show, with each loading step shown in the title. A failed load closes the dialog.
 * Buttons and function keys share one dispatcher, tecla, which every table view reaches through
 * the event filter. Closing the shift from F6 sets fechou, which abreResumoTurno returns to its
 * caller.
 */
#include "frmresumo.h"

#include "painel_resumo.h"

#include "data/funcoes.h"
#include "ui/componentes.h"
#include "ui/layout_grade.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Restored after loading, once the title has been used to show progress.
const QString tituloPadrao = QStringLiteral("Resumo e fechamento de Turno");

// Two figure fields under a caption: how many and how much.
QGroupBox *grupoCancelamentos(const QString &titulo, const char *qtde, const char *valor)
{
    // Builds a captioned group with a count field and a money field, named by the caller. carrega
    // later finds these fields by those names through campo.
    auto *grupo = new QGroupBox(titulo);
    auto *l = new QGridLayout(grupo);
    l->addWidget(new QLabel(QStringLiteral("Cancelamentos Qtd.")), 0, 0);
    l->addWidget(campoFigura(qtde), 0, 1);
    l->addWidget(new QLabel(QStringLiteral("Cancelamentos R$")), 1, 0);
    l->addWidget(campoFigura(valor), 1, 1);
    return grupo;
}

QString dinheiro(double valor)
{
    // Trimmed because formata_valor may pad the value for column printing.
    return formata_valor(valor).trimmed();
}

} // namespace

frmresumo::frmresumo(ResumoCaixa &resumo, QWidget *pai)
    : QDialog(pai)
    , m_resumo(resumo)
    , m_titulo(novoTitulo(tituloPadrao))
    , m_painel(new PainelResumo)
    , m_paginas(new QTabWidget)
    , m_detalhes(new QCheckBox(QStringLiteral("F2 - Imprimir detalhes")))
{
    setObjectName(QStringLiteral("frmresumo"));
    setWindowTitle(QStringLiteral("Resumo de terminal"));
    m_titulo->setObjectName(QStringLiteral("lbtitulo"));
    m_detalhes->setObjectName(QStringLiteral("ckdetalhes"));
    m_detalhes->setFocusPolicy(Qt::NoFocus);

    using F = ColunaGrade::Formato;
    // Each column gives the record field, the caption, the display format and the width in pixels.
    m_movimentos = new ModeloResumo({{QStringLiteral("data"), QStringLiteral("Data"), F::Texto, 80},
                                     {QStringLiteral("hora"), QStringLiteral("Hora"), F::Texto, 70},
                                     {QStringLiteral("forma"), QStringLiteral("Forma"), F::Texto, 130},
                                     {QStringLiteral("entrada"), QStringLiteral("Entrada R$"), F::Valor, 90},
                                     {QStringLiteral("saida"), QStringLiteral("Saida R$"), F::Valor, 90},
                                     {QStringLiteral("desc_operacao"), QStringLiteral("Tipo de Operação"), F::Texto, 150},
                                     {QStringLiteral("cupom"), QStringLiteral("Venda Nr."), F::Inteiro, 70},
                                     {QStringLiteral("descricao"), QStringLiteral("Descrição do lançamento"), F::Texto, 200},
                                     {QStringLiteral("operador"), QStringLiteral("Operador"), F::Inteiro, 60},
                                     {QStringLiteral("nome_operador"), QStringLiteral("Nome do Operador"), F::Texto, 150}},
                                    this);
    m_produtos = new ModeloResumo({{QStringLiteral("codigo"), QStringLiteral("Código"), F::Inteiro, 70},
                                   {QStringLiteral("ref"), QStringLiteral("Referência"), F::Texto, 110},
                                   {QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 280},
                                   {QStringLiteral("un"), QStringLiteral("UN"), F::Texto, 40},
                                   {QStringLiteral("classe"), QStringLiteral("Marca / Fábrica"), F::Texto, 150},
                                   {QStringLiteral("qtde"), QStringLiteral("Qtde"), F::Qtde, 90}},
                                  this);
    m_itens = new ModeloResumo({{QStringLiteral("data"), QStringLiteral("Data"), F::Texto, 80},
                                {QStringLiteral("hora"), QStringLiteral("Hora"), F::Texto, 70},
                                {QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 280},
                                {QStringLiteral("qtde"), QStringLiteral("Qtde"), F::Qtde, 90},
                                {QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Valor, 90},
                                {QStringLiteral("operador"), QStringLiteral("Operador"), F::Inteiro, 60},
                                {QStringLiteral("nome"), QStringLiteral("Nome do Operador"), F::Texto, 150}},
                               this);
    // The per-grid column layout files are kept in the summary's working folder.
    const QDir pasta(m_resumo.pastaTrabalho());
    // One entry per tab: the grid's object name, which grade() searches for, its model, the tab
    // caption and the layout file.
    const struct {
        const char *nome;
        ModeloResumo *modelo;
        const char *titulo, *layout;
    } paginas[] = {{"dbgridmovimentos", m_movimentos, "Operações", "gridresumoox.cnf"},
                   {"dbgridprodutos", m_produtos, "Receitas cancelada (Produtos)", "gridresumoprodox.cnf"},
                   {"dbgriditens", m_itens, "Produtos cancelados", "gridresumoitensox.cnf"}};
    for (const auto &p : paginas) {
        QTableView *g = novaGradeResumo(p.nome, p.modelo);
        // Each grid keeps the columns as the operator left them.
        new LayoutGrade(g, pasta.filePath(QString::fromLatin1(p.layout)));
        m_paginas->addTab(g, QString::fromUtf8(p.titulo));
    }
    auto *cancelamentos = new QHBoxLayout;
    cancelamentos->addWidget(grupoCancelamentos(QStringLiteral("Cancelamento de Receitas"), "edtqtdreceitas", "edtvlreceitas"));
    cancelamentos->addWidget(grupoCancelamentos(QStringLiteral("Cancelamento de Itens"), "edtqtditens", "edtvlitens"));
    cancelamentos->addStretch();

    auto *botoes = new QHBoxLayout;
    botoes->addWidget(m_detalhes);
    // Each button sends its key to tecla, so a click and the keypress follow the same path.
    const std::pair<const char *, int> comandos[] = {{"F3 - Ver movimento", Qt::Key_F3},
                                                     {"F5 - Impressão 80mm", Qt::Key_F5},
                                                     {"F6 - Encerrar turno", Qt::Key_F6},
                                                     {"F7 - Impresão Gráfica", Qt::Key_F7}};
    for (const auto &[texto, teclaDoBotao] : comandos) {
        auto *b = novoBotao(QString::fromUtf8(texto));
        // The key is captured by value: the structured binding cannot be captured by reference
        // after the loop moves on.
        connect(b, &QPushButton::clicked, this, [this, t = teclaDoBotao] { tecla(t); });
        botoes->addWidget(b);
    }
    botoes->addStretch();
    auto *voltar = novoBotao(QStringLiteral("ESC - Voltar"), "btvoltar");
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(voltar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_titulo);
    layout->addWidget(m_painel, 1);
    layout->addLayout(cancelamentos);
    layout->addWidget(m_paginas, 1);
    layout->addLayout(botoes);
    // Runs after the layout has reparented every widget. This reaches every table view under the
    // dialog, those inside the panel included, so F-keys work whichever grid has focus.
    for (QTableView *g : findChildren<QTableView *>())
        g->installEventFilter(this);
    resize(1000, 700);
}

QTableView *frmresumo::grade(const QString &nome) const
{
    return findChild<QTableView *>(nome);
}

QLineEdit *frmresumo::campo(const QString &nome) const
{
    return findChild<QLineEdit *>(nome);
}

void frmresumo::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The dialog can be shown more than once, so the flag keeps the data from being reloaded.
    if (m_ativado)
        return;
    m_ativado = true;
    carrega();
}

void frmresumo::carrega()
{
    m_titulo->setStyleSheet(QStringLiteral("color: red"));
    // While loading, the title turns red and shows each step. repaint draws it immediately,
    // because the load keeps the event loop from painting.
    const bool lido = m_resumo.carrega([this](const QString &passo) {
        m_titulo->setText(passo);
        m_titulo->repaint();
    });
    m_titulo->setStyleSheet({});
    m_titulo->setText(tituloPadrao);
    if (!lido) {
        // The reject is queued rather than called inside showEvent, so the dialog finishes showing
        // and then closes.
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    // The panel and the three grids are filled only after a successful load. The cancelled
    // products are turned into records so they fit the same generic grid model.
    const ResumoTurno &r = m_resumo.resumo();
    const CancelamentosTurno &c = m_resumo.cancelamentos();
    m_painel->mostra(r);
    m_movimentos->mostra(r.movimentos);
    QList<QSqlRecord> produtos;
    for (const ProdutoCancelado &p : c.produtos)
        produtos << registroResumo({{QStringLiteral("codigo"), p.codigo},
                                    {QStringLiteral("ref"), p.ref},
                                    {QStringLiteral("descricao"), p.descricao},
                                    {QStringLiteral("un"), p.un},
                                    {QStringLiteral("classe"), p.classe},
                                    {QStringLiteral("qtde"), p.qtde}});
    m_produtos->mostra(produtos);
    m_itens->mostra(c.itens);
    campo(QStringLiteral("edtqtdreceitas"))->setText(QString::number(c.receitas));
    campo(QStringLiteral("edtvlreceitas"))->setText(dinheiro(c.valorReceitas));
    campo(QStringLiteral("edtqtditens"))->setText(dinheiro(c.itens.size()));
    campo(QStringLiteral("edtvlitens"))->setText(dinheiro(c.valorItens));
    // The first movement is selected so F3 has a row to open without the operator clicking.
    if (!r.movimentos.isEmpty())
        grade(QStringLiteral("dbgridmovimentos"))->selectRow(0);
    m_painel->gradeFormas()->setFocus();
}

bool frmresumo::tecla(int tecla)
{
    // Returns true for keys it handles, so the event filter consumes them. Any other key goes on
    // to normal processing.
    switch (tecla) {
    case Qt::Key_F2:
        m_detalhes->toggle();
        return true;
    case Qt::Key_F3: {
        const QModelIndex atual = grade(QStringLiteral("dbgridmovimentos"))->currentIndex();
        // -1 is passed when no movement row is current.
        m_resumo.verMovimento(atual.isValid() ? atual.row() : -1);
        return true;
    }
    case Qt::Key_F5:
        // Prints with or without details depending on the F2 check box.
        m_resumo.imprime80mm(m_detalhes->isChecked());
        return true;
    case Qt::Key_F6:
        encerra();
        return true;
    case Qt::Key_F7:
        m_resumo.imprimeGrafico();
        return true;
    default:
        return false;
    }
}

void frmresumo::encerra()
{
    // If ResumoCaixa refuses or fails to close the shift, the dialog stays open and fechou stays
    // false.
    if (!m_resumo.encerra(m_detalhes->isChecked()))
        return;
    m_fechou = true;
    accept();
}

bool frmresumo::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only key presses are intercepted, and only the keys tecla accepts.
    if (evento->type() == QEvent::KeyPress && tecla(static_cast<QKeyEvent *>(evento)->key()))
        return true;
    return QDialog::eventFilter(objeto, evento);
}

bool abreResumoTurno(Terminal &terminal, ExtrasResumo extras, QWidget *pai)
{
    // The summary lives on this stack frame for as long as the modal dialog runs.
    ResumoCaixa resumo(terminal, std::move(extras));
    frmresumo janela(resumo, pai);
    janela.exec();
    // Read after exec returns: true only when F6 closed the shift.
    return janela.fechou();
}

} // namespace orvex

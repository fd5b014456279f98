/*
 * A product-search dialog built on DialogoBusca. The main grid shows m_lista. Each time its
 * current row changes, the similar-products grid, the stock-per-branch grid and the optional
 * product text are reloaded for that product. Function keys and buttons act on the current
 * product: observations, labels, history, image and shopping list. escolhe runs the dialog modally
 * and returns the code stored by accept, or nothing when the dialog was closed with reject.
 */
#include "frmbuscaprod.h"

#include "frmobsprod.h"

#include "data/interacao.h"
#include "print/terminal.h"
#include "ui/componentes.h"
#include "ui/digitacao_grade.h"
#include "ui/layout_grade.h"

#include <QBoxLayout>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <cmath>

namespace orvex {

namespace {

// The grid heights of the search, with and without the product's text under it.
constexpr int alturaComTexto = 240;
constexpr int alturaSemTexto = 298;

// Typed on the grids, every printable character of the Latin-1 range goes to the search.
constexpr char16_t ultimoCaractere = u'\u00ff';

// "Visualização de imagem": the picture fitted to the screen, its caption below.
void mostraImagem(const ImagemProduto &foto, QWidget *pai)
{
    // The dialog lives on the stack and runs modally. The layout and labels are parented to it, so
    // they go away when the function returns.
    QDialog janela(pai);
    janela.setObjectName(QStringLiteral("frmimagem"));
    janela.setWindowTitle(QStringLiteral("Visualização de imagem"));
    auto *layout = new QVBoxLayout(&janela);
    auto *figura = new QLabel;
    figura->setAlignment(Qt::AlignCenter);
    QPixmap pixmap = QPixmap::fromImage(foto.imagem);
    // Only pictures larger than 1000×700 are shrunk, keeping their proportions. A 2000×1000
    // picture becomes 1000×500. Smaller pictures are shown at their own size, never enlarged.
    if (pixmap.width() > 1000 || pixmap.height() > 700)
        pixmap = pixmap.scaled(1000, 700, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    figura->setPixmap(pixmap);
    layout->addWidget(figura, 1);
    layout->addWidget(new QLabel(foto.legenda));
    janela.exec();
}

} // namespace

// m_lista is built from m_opcoes.filtro after m_opcoes was moved in. This relies on m_opcoes being
// declared before m_lista, because members are initialised in declaration order, not list order.
frmbuscaprod::frmbuscaprod(Terminal &terminal, PastaDados &arquivos, OpcoesBuscaProdutos opcoes, QWidget *pai)
    : DialogoBusca(QStringLiteral("Pesquisa de produtos"), QStringLiteral("Pesquisa de produtos"),
                   QStringLiteral("ESC - Voltar"), pai, ultimoCaractere)
    , m_terminal(terminal)
    , m_infosProd(terminal.path().booleano(QStringLiteral("OX_infos_prod")))
    , m_opcoes(std::move(opcoes))
    , m_acoes(terminal, arquivos)
    , m_lista(terminal.dm().banco(), m_opcoes.filtro)
    , m_similares(terminal.dm().banco())
    , m_filiais(terminal.dm().banco())
    , m_gradeSimilares(novaGrade(QStringLiteral("dbgridsimilar")))
    , m_gradeFiliais(novaGrade(QStringLiteral("dbgridfiliais")))
    , m_memo(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("frmbuscaprod"));
    montaTela();

    // Starts on the row of the product from the sale line. When the list cannot place it (a
    // negative row), the list is opened and row 0 is used instead. The list's error, if any, is
    // shown before the grid is positioned.
    int linha = m_lista.localiza(m_opcoes.produtoDaLinha);
    if (linha < 0) {
        m_lista.abre();
        linha = 0;
    }
    avisaErro();
    mostra(linha);
}

void frmbuscaprod::montaTela()
{
    grade()->setObjectName(QStringLiteral("dbgrid1"));
    linhaBusca()->insertWidget(0, new QLabel(QStringLiteral("Procurar por ( F12 - Limpar )")));

    auto *ordenacao = new QGroupBox(QStringLiteral("Ordenação"));
    auto *opcoes = new QHBoxLayout(ordenacao);
    // The four buttons are stored by the int value of their OrdemProdutos, which is the index
    // opcaoOrdem reads back.
    m_ordens.resize(4);
    for (const auto &[ordem, texto] : {std::pair{OrdemProdutos::Descricao, "F8 - Descrição"},
                                       std::pair{OrdemProdutos::Referencia, "F7 - Referência"},
                                       std::pair{OrdemProdutos::Marca, "F9 - Marca"},
                                       std::pair{OrdemProdutos::Similar, "F6 - Similar"}}) {
        auto *opcao = new QRadioButton(QString::fromUtf8(texto));
        // Without focus, clicking an order button leaves the focus on the search field or the
        // grid.
        opcao->setFocusPolicy(Qt::NoFocus);
        opcoes->addWidget(opcao);
        m_ordens[int(ordem)] = opcao;
        // The order is copied into the lambda, because the structured binding only lives for one
        // pass of the loop.
        connect(opcao, &QRadioButton::clicked, this, [this, o = ordem] { ordena(o); });
    }
    opcoes->addStretch();
    corpo()->insertWidget(2, ordenacao);
    // This only marks the button; no reordering is asked of the list here.
    opcaoOrdem(OrdemProdutos::Descricao)->setChecked(true);

    // The products grid, and the product's own text under it when the terminal asks.
    defineModelo(&m_lista);
    // The selected row in white on the title-bar blue, also while the similar grid has the focus.
    QPalette cores = grade()->palette();
    for (QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        cores.setColor(grupo, QPalette::Highlight, QColor(0, 84, 227));
        cores.setColor(grupo, QPalette::HighlightedText, Qt::white);
    }
    grade()->setPalette(cores);
    grade()->setMinimumHeight(m_infosProd ? alturaComTexto : alturaSemTexto);
    m_memo->setObjectName(QStringLiteral("memoproduto"));
    m_memo->setReadOnly(true);
    m_memo->setFocusPolicy(Qt::NoFocus);
    // 298 − 240 + 20 = 78 pixels at most, roughly the height freed in the grid when the text is
    // shown.
    m_memo->setMaximumHeight(alturaSemTexto - alturaComTexto + 20);
    m_memo->setVisible(m_infosProd);
    corpo()->insertWidget(4, m_memo);

    // Similar products and stock per branch, side by side.
    ligaGrade(m_gradeSimilares, &m_similares);
    ligaGrade(m_gradeFiliais, &m_filiais);
    new DigitacaoNaGrade(m_gradeSimilares, campoBusca(), ultimoCaractere);
    auto *detalhes = new QHBoxLayout;
    auto *colunaSimilares = new QVBoxLayout;
    colunaSimilares->addWidget(new QLabel(QStringLiteral("Produtos similares ( F5 )")));
    colunaSimilares->addWidget(m_gradeSimilares);
    auto *colunaFiliais = new QVBoxLayout;
    colunaFiliais->addWidget(new QLabel(QStringLiteral("Estoque nas filiais")));
    colunaFiliais->addWidget(m_gradeFiliais);
    // The branch grid never takes focus, so F5 and Escape only move the focus between the main
    // grid and the similar grid.
    m_gradeFiliais->setFocusPolicy(Qt::NoFocus);
    // The similar grid takes three parts of the width for each part taken by the branch grid.
    detalhes->addLayout(colunaSimilares, 3);
    detalhes->addLayout(colunaFiliais, 1);
    corpo()->insertLayout(5, detalhes);

    auto *comandos = new QHBoxLayout;
    QPushButton *btimagem = novoBotao(QStringLiteral("Imagem do Produto"), "btimagem");
    QPushButton *btlista = novoBotao(QStringLiteral("Enviar para lista de compras"), "btlistacompras");
    QPushButton *bthistorico = novoBotao(QStringLiteral("CTRL+I - Histórico"), "bthistorico");
    connect(btimagem, &QPushButton::clicked, this, &frmbuscaprod::imagem);
    connect(btlista, &QPushButton::clicked, this, &frmbuscaprod::listaDeCompras);
    connect(bthistorico, &QPushButton::clicked, this, &frmbuscaprod::historico);
    for (QPushButton *b : {btimagem, btlista, bthistorico})
        comandos->addWidget(b);
    comandos->addStretch();
    corpo()->insertLayout(6, comandos);

    const QDir pasta(m_terminal.dm().pastaTrabalho());
    // Each grid keeps its column layout in its own file in the work folder.
    new LayoutGrade(grade(), pasta.filePath(QStringLiteral("gridbuscaprodox.cnf")));
    new LayoutGrade(m_gradeSimilares, pasta.filePath(QStringLiteral("gridbuscaprodsimilarox.cnf")));

    // The filter lets Tab, PageDown and Escape be handled before either grid acts on them.
    for (QTableView *g : {grade(), m_gradeSimilares})
        g->installEventFilter(this);
    connect(m_gradeSimilares, &QTableView::doubleClicked, this, &frmbuscaprod::accept);
    // This must come after defineModelo, since the selection model it connects to belongs to the
    // model set there.
    connect(grade()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &frmbuscaprod::mostraDetalhes);
    resize(980, 680);
}

std::optional<int> frmbuscaprod::escolhe(Terminal &terminal, PastaDados &arquivos, OpcoesBuscaProdutos opcoes,
                                         QWidget *pai)
{
    frmbuscaprod janela(terminal, arquivos, std::move(opcoes), pai);
    janela.exec();
    return janela.produtoEscolhido();
}

QRadioButton *frmbuscaprod::opcaoOrdem(OrdemProdutos ordem) const
{
    return m_ordens.at(int(ordem));
}

std::optional<int> frmbuscaprod::produtoAtual() const
{
    // The list gives a negative code when no row is current, and that becomes an empty result.
    const int codigo = m_lista.codigo(linhaAtual());
    return codigo >= 0 ? std::optional<int>(codigo) : std::nullopt;
}

std::optional<int> frmbuscaprod::similarAtual() const
{
    const QModelIndex atual = m_gradeSimilares->currentIndex();
    if (!atual.isValid())
        return std::nullopt;
    // The similar product's code is read from the "codigo" column of the current row's record.
    return m_similares.registro(atual.row()).value(QStringLiteral("codigo")).toInt();
}

// Stands on a row the list gave, at the top of the grid, with its details below.
void frmbuscaprod::mostra(int linha)
{
    posiciona(linha);
    // A negative row skips the scroll, but the details are still refreshed, so they are cleared.
    if (linha >= 0)
        grade()->scrollTo(m_lista.index(linha, 0), QAbstractItemView::PositionAtTop);
    mostraDetalhes();
}

void frmbuscaprod::mostraDetalhes()
{
    // -1 stands for no product. m_produtoDetalhes remembers the product whose details are shown,
    // so moving within the same product reloads nothing.
    const int codigo = produtoAtual().value_or(-1);
    if (codigo == m_produtoDetalhes)
        return;
    m_produtoDetalhes = codigo;
    m_similares.mostra(codigo);
    m_filiais.mostra(codigo);
    if (m_infosProd)
        m_memo->setPlainText(codigo >= 0 ? m_lista.textoDoProduto(codigo) : QString());
}

void frmbuscaprod::avisaErro()
{
    if (!m_lista.erro().isEmpty())
        m_terminal.interacao().alerta(m_lista.erro());
}

void frmbuscaprod::textoMudou(const QString &texto)
{
    // The current product is passed along with the text, and the list answers with the row to
    // stand on.
    mostra(m_lista.procura(texto, produtoAtual().value_or(-1)));
    avisaErro();
}

void frmbuscaprod::ordena(OrdemProdutos ordem)
{
    opcaoOrdem(ordem)->setChecked(true);
    // Reordering keeps the typed text and the current product, so the grid stays on the same item
    // under the new order.
    mostra(m_lista.ordena(ordem, campoBusca()->text(), produtoAtual().value_or(-1)));
    avisaErro();
}

void frmbuscaprod::accept()
{
    // Where the focus is decides which grid the choice comes from. A product chosen among the
    // similar ones is also located in the main list before the dialog closes.
    const bool dosSimilares = m_gradeSimilares->hasFocus();
    const std::optional<int> codigo = dosSimilares ? similarAtual() : produtoAtual();
    if (!codigo) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Não foi selecionado propduto !"));
        return;
    }
    if (dosSimilares)
        posiciona(m_lista.localiza(*codigo));
    m_escolhido = codigo;
    DialogoBusca::accept();
}

void frmbuscaprod::reject()
{
    // Closing with Escape leaves no product chosen, which is what escolhe returns.
    m_escolhido.reset();
    DialogoBusca::reject();
}

void frmbuscaprod::similares()
{
    m_gradeSimilares->setFocus();
    // Gives the similar grid a current row when it has rows and none is current, so Enter or a
    // double click has something to choose.
    if (!m_gradeSimilares->currentIndex().isValid() && m_similares.rowCount() > 0)
        m_gradeSimilares->setCurrentIndex(m_similares.index(0, 0));
}

void frmbuscaprod::observacoes()
{
    const std::optional<int> codigo = produtoAtual();
    if (!codigo) {
        m_terminal.interacao().bipe();
        return;
    }
    if (frmobsprod::edita(m_acoes, *codigo, this)) {
        // -2 is neither a product code nor the -1 of "no product", so the next call reloads the
        // changed text.
        m_produtoDetalhes = -2; // the product's text changed
        mostraDetalhes();
    }
}

void frmbuscaprod::etiquetas()
{
    // Without the labels callback, F3 does nothing, not even a beep.
    if (!m_opcoes.etiquetas)
        return;
    const std::optional<int> codigo = produtoAtual();
    if (!codigo) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("Produto não selecionado para impressão da etiqueta !"));
        return;
    }
    // The stock is read from the "qtde" column and truncated toward zero: 3.7 gives 3, and -1.5
    // gives -1.
    const double estoque = m_lista.registro(linhaAtual()).value(QStringLiteral("qtde")).toDouble();
    m_opcoes.etiquetas(*codigo, int(std::trunc(estoque)));
}

void frmbuscaprod::historico()
{
    // Unlike the other actions, a missing product or a missing history callback is ignored without
    // a beep.
    if (const std::optional<int> codigo = produtoAtual(); codigo && m_opcoes.historico)
        m_opcoes.historico(*codigo);
}

void frmbuscaprod::imagem()
{
    const std::optional<int> codigo = produtoAtual();
    if (!codigo) {
        m_terminal.interacao().bipe();
        return;
    }
    // Nothing is shown when the actions return no picture for the product.
    if (auto foto = m_acoes.imagem(*codigo))
        mostraImagem(*foto, this);
}

void frmbuscaprod::listaDeCompras()
{
    if (const std::optional<int> codigo = produtoAtual())
        m_acoes.enviaParaListaDeCompras(*codigo);
    else
        m_terminal.interacao().bipe();
}

void frmbuscaprod::keyPressEvent(QKeyEvent *evento)
{
    const bool controle = evento->modifiers() & Qt::ControlModifier;
    switch (evento->key()) {
    case Qt::Key_F2:
        observacoes();
        break;
    case Qt::Key_F3:
        etiquetas();
        break;
    case Qt::Key_F5:
        similares();
        break;
    case Qt::Key_F6:
        ordena(OrdemProdutos::Similar);
        break;
    case Qt::Key_F7:
        ordena(OrdemProdutos::Referencia);
        break;
    case Qt::Key_F8:
        ordena(OrdemProdutos::Descricao);
        break;
    case Qt::Key_F9:
        ordena(OrdemProdutos::Marca);
        break;
    case Qt::Key_F12:
        campoBusca()->clear();
        break;
    case Qt::Key_E:
    case Qt::Key_I:
    case Qt::Key_J:
        if (controle) {
            historico();
            break;
        }
        [[fallthrough]];
    default:
        DialogoBusca::keyPressEvent(evento);
    }
}

// Keys the grids would otherwise use for themselves.
bool frmbuscaprod::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only key presses are handled here; every other event goes to DialogoBusca.
    if (evento->type() != QEvent::KeyPress)
        return DialogoBusca::eventFilter(objeto, evento);
    const auto *tecla = static_cast<QKeyEvent *>(evento);
    switch (tecla->key()) {
    // On either grid, Tab opens the history instead of moving the focus.
    case Qt::Key_Tab: // the product history, as Ctrl+I
        historico();
        return true;
    // PageDown is swallowed, so the grids do not page through the list.
    case Qt::Key_PageDown:
        return true;
    case Qt::Key_Escape:
        // Escape on the similar grid only returns the focus to the main grid. On the main grid it
        // goes on to DialogoBusca.
        if (objeto == m_gradeSimilares) {
            grade()->setFocus();
            return true;
        }
        break;
    default:
        break;
    }
    return DialogoBusca::eventFilter(objeto, evento);
}

} // namespace orvex

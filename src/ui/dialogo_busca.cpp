/*
 * Runs a pick list: a search field above a grid of a ModeloRegistros, the Ok and leave buttons
 * below, and optionally a group of orders, each chosen by a radio button or a key. The field and
 * the grid are joined by DigitacaoNaGrade, and each change of the field's text goes to textoMudou.
 * defineModelo must be called before the grid is used; when the model is a ListaPaginada, reaching
 * its first row or the top of the scroll bar loads the page before. A change of order keeps the
 * row of the same code current, and escolhido gives the current record only after Ok.
 */
#include "dialogo_busca.h"

#include "componentes.h"
#include "digitacao_grade.h"
#include "modelo_registros.h"

#include <QGroupBox>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orvex {

DialogoBusca::DialogoBusca(const QString &legenda, const QString &titulo, const QString &textoVoltar, QWidget *pai,
                           char16_t ultimoCaractere)
    : QDialog(pai)
    , m_campo(new QLineEdit)
    , m_grade(novaGrade())
    , m_linhaBusca(new QHBoxLayout)
    , m_corpo(new QVBoxLayout(this))
{
    setWindowTitle(legenda);

    new DigitacaoNaGrade(m_grade, m_campo, ultimoCaractere);

    m_linhaBusca->addWidget(m_campo);
    m_corpo->addWidget(novoTitulo(titulo));
    m_corpo->addLayout(m_linhaBusca);
    m_corpo->addWidget(m_grade, 1);
    m_corpo->addLayout(novosBotoes(this, textoVoltar));

    connect(m_grade, &QTableView::doubleClicked, this, &QDialog::accept);
    connect(m_campo, &QLineEdit::textChanged, this, [this](const QString &texto) { textoMudou(texto); });

    m_grade->setFocus(); // typing starts on the grid
    resize(760, 480);
}

void DialogoBusca::defineModelo(ModeloRegistros *modelo)
{
    m_modelo = modelo;
    ligaGrade(m_grade, modelo);
    // Only paged lists load earlier rows; any other model stops here.
    auto *paginada = dynamic_cast<ListaPaginada *>(modelo);
    if (!paginada)
        return;
    // The selection model exists only after ligaGrade sets the model, so these connections must
    // follow it.
    connect(m_grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, paginada](const QModelIndex &atual) {
                if (atual.isValid() && atual.row() == 0)
                    pedeAnteriores(paginada);
            });
    connect(m_grade->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, paginada](int valor) {
        if (valor == m_grade->verticalScrollBar()->minimum())
            pedeAnteriores(paginada);
    });
}

// The grid reached its first row: the page before it goes on top once the
// key or scroll that got there is done, and the grid keeps showing the same rows.
void DialogoBusca::pedeAnteriores(ListaPaginada *lista)
{
    // Moving to row 0 and scrolling to the top can both fire for one key press; the flag lets just
    // one load be queued.
    if (m_anterioresPedidos || !lista->haAnteriores())
        return;
    m_anterioresPedidos = true;
    QTimer::singleShot(0, this, [this, lista] {
        m_anterioresPedidos = false;
        QScrollBar *barra = m_grade->verticalScrollBar();
        const int antes = barra->value();
        const int novas = lista->carregaAnteriores();
        // In per-item scrolling the scroll bar counts rows, so adding the new row count keeps the
        // same rows in view: at value 0, with 200 rows inserted above, value 200 shows the row
        // that was first.
        if (novas > 0 && m_grade->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
            barra->setValue(antes + novas);
    });
}

std::optional<QSqlRecord> DialogoBusca::escolhido() const
{
    const int linha = linhaAtual();
    // A rejected dialog, or one with no current row, gives nothing.
    if (result() != QDialog::Accepted || linha < 0)
        return std::nullopt;
    return m_modelo->registro(linha);
}

void DialogoBusca::posiciona(int linha)
{
    // A row out of range, or no model, leaves the grid with no current row.
    if (!m_modelo || linha < 0 || linha >= m_modelo->rowCount()) {
        m_grade->setCurrentIndex({});
        return;
    }
    const QModelIndex indice = m_modelo->index(linha, 0);
    m_grade->setCurrentIndex(indice);
    m_grade->scrollTo(indice);
}

int DialogoBusca::linhaAtual() const
{
    const QModelIndex atual = m_grade->currentIndex();
    return atual.isValid() ? atual.row() : -1;
}

qlonglong DialogoBusca::codigoAtual() const
{
    const int linha = linhaAtual();
    // Relies on the model's rows having a "codigo" column; -1 when no row is current.
    return linha < 0 ? -1 : m_modelo->registro(linha).value(QStringLiteral("codigo")).toLongLong();
}

void DialogoBusca::reposiciona(int linha, qlonglong codigoAnterior)
{
    // A negative row means the list was reloaded: the row holding the previous code is sought, and
    // when that code is gone (say 57 was filtered out), row 0 is used; on an empty list posiciona
    // then clears the current row.
    if (linha < 0)
        linha = m_modelo->linhaDoCodigo(codigoAnterior);
    posiciona(linha >= 0 ? linha : 0);
}

QGroupBox *DialogoBusca::novasOrdens(const QList<QPair<Qt::Key, QString>> &opcoes, int inicial,
                                     std::function<void(int)> ordenaLista)
{
    m_ordena = std::move(ordenaLista);
    auto *caixa = new QGroupBox(QStringLiteral("Ordenação"));
    auto *linha = new QHBoxLayout(caixa);
    for (const auto &[tecla, texto] : opcoes) {
        auto *opcao = new QRadioButton(texto);
        opcao->setFocusPolicy(Qt::NoFocus);
        linha->addWidget(opcao);
        // The position is captured before the append, so the nth button and the nth key both map
        // to order n.
        connect(opcao, &QRadioButton::clicked, this, [this, posicao = int(m_ordens.size())] { ordena(posicao); });
        m_ordens << opcao;
        m_teclasOrdem << tecla;
    }
    linha->addStretch();
    // inicial must be a valid position; only the button is checked here, the list is not
    // reordered.
    m_ordens.at(inicial)->setChecked(true);
    return caixa;
}

void DialogoBusca::ordena(int posicao)
{
    // The code is read before reordering, because the rows move.
    const qlonglong anterior = codigoAtual();
    m_ordens.at(posicao)->setChecked(true);
    // m_ordena is set only by novasOrdens, whose buttons and keys are the only ways to reach
    // ordena.
    m_ordena(posicao);
    reposiciona(-1, anterior);
}

void DialogoBusca::keyPressEvent(QKeyEvent *evento)
{
    // Only keys given to novasOrdens reorder; every other key, Esc and Enter included, goes to
    // QDialog.
    const int posicao = int(m_teclasOrdem.indexOf(Qt::Key(evento->key())));
    if (posicao >= 0)
        ordena(posicao);
    else
        QDialog::keyPressEvent(evento);
}

} // namespace orvex

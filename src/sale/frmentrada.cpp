/*
 * Dialog for an instalment sale that splits a value into a down payment and instalments under a
 * PlanoParcelamento. Each input calls gera: the payment-method row, Enter on the down payment, its
 * due date, the charges box and the first-instalment date. gera rebuilds m_parcelas with
 * parcelas_com_entrada and redraws the grid and total through mostra. OK regenerates once more
 * before accepting, and parcela returns those rows, or nothing when cancelled.
 */
#include "frmentrada.h"

#include "data/banco.h"
#include "data/funcoes.h"
#include "data/relogio.h"
#include "ui/campo_valor.h"
#include "ui/componentes.h"
#include "ui/frmselecionadata.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvex {

frmentrada::frmentrada(const Banco &loja, const Relogio &relogio, const PlanoParcelamento &plano, double valor,
                       double taxaMensal, QWidget *pai)
    : QDialog(pai)
    , m_relogio(relogio)
    , m_plano(plano)
    , m_valor(valor)
    , m_taxa(taxaMensal)
    , m_dataEntrada(relogio.hoje())
    , m_formas(new QListWidget)
    , m_edtentrada(new CampoValor(QStringLiteral("edtentrada")))
    , m_edtdata(new QLineEdit)
    , m_encargos(new QCheckBox(QStringLiteral("F2 - Incluir encargos")))
    , m_grade(new QTableWidget(0, 3))
    , m_lbtotal(new QLabel)
{
    setObjectName(QStringLiteral("frmentrada"));
    setWindowTitle(QStringLiteral("Entrada de venda parcelada"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("Crediário")));

    // Every method as its shortcut and description; the down payment's is chosen here.
    const auto formas = loja.registros(QStringLiteral("SELECT atalho, descricao FROM formas WHERE descricao IS NOT NULL "
                                                      "ORDER BY codigo"));
    for (const QSqlRecord &f : formas.value_or(QList<QSqlRecord>())) {
        const QString atalho = f.value(0).toString();
        // Only the shortcut's first character is kept (a blank when empty), so every prefix is
        // exactly four characters, like "A - ", and gera's mid(4) yields the description.
        m_formas->addItem((atalho.isEmpty() ? QStringLiteral(" ") : atalho.left(1)) + QStringLiteral(" - ") +
                          f.value(1).toString());
    }
    m_formas->setObjectName(QStringLiteral("formas"));
    m_formas->setCurrentRow(0);
    m_formas->setMaximumHeight(110);
    connect(m_formas, &QListWidget::currentRowChanged, this, [this] { gera(); });

    // The proposed down payment is one instalment's share: 300 over 3 instalments proposes 100.00.
    // A plan with no instalments proposes the whole value.
    m_edtentrada->defineValor(arredonda_abnt(m_plano.parcelas > 0 ? m_valor / m_plano.parcelas : m_valor, 2));
    m_edtentrada->installEventFilter(this);
    m_edtdata->setObjectName(QStringLiteral("edtdata"));
    m_edtdata->setReadOnly(true);
    m_edtdata->setFocusPolicy(Qt::NoFocus);
    auto *btdata = novoBotao(QStringLiteral("..."));
    connect(btdata, &QPushButton::clicked, this, [this] {
        // A cancelled picker returns an invalid date, which leaves the down-payment date as it
        // was.
        const QDate d = pergunta(QStringLiteral("Vencimento da entrada"), m_dataEntrada);
        if (d.isValid()) {
            m_dataEntrada = d;
            gera();
        }
    });
    auto *linhaData = new QHBoxLayout;
    linhaData->addWidget(m_edtdata, 1);
    linhaData->addWidget(btdata);
    m_encargos->setChecked(m_plano.aplicarJuro);
    m_encargos->setFocusPolicy(Qt::NoFocus);
    connect(m_encargos, &QCheckBox::toggled, this, [this] { gera(); });
    auto *btvencimento = novoBotao(QStringLiteral("F3 - Alterar o dia de vencimento das parcelas"));
    connect(btvencimento, &QPushButton::clicked, this, [this] {
        // The picker is seeded with the date already chosen, or else the plan's seed from today.
        const QDate d = pergunta(QStringLiteral("Vencimento da 1º parcela"),
                                 m_primeira.isValid() ? m_primeira : m_plano.sementeVencimento(m_relogio.hoje()));
        if (d.isValid()) {
            m_primeira = d;
            gera();
        }
    });

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Forma da entrada"), m_formas);
    campos->addRow(QStringLiteral("Valor da entrada R$"), m_edtentrada);
    campos->addRow(QStringLiteral("Programar entrada para"), linhaData);
    layout->addLayout(campos);
    layout->addWidget(m_encargos);
    layout->addWidget(btvencimento);
    m_grade->setObjectName(QStringLiteral("gradeparcelas"));
    m_grade->setHorizontalHeaderLabels({QStringLiteral("Vencimento"), QStringLiteral("Valor R$"), QStringLiteral("Forma")});
    m_grade->verticalHeader()->hide();
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->setFocusPolicy(Qt::NoFocus);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grade, 1);
    m_lbtotal->setObjectName(QStringLiteral("lbtotal"));
    auto *total = new QHBoxLayout;
    total->addStretch();
    total->addWidget(new QLabel(QStringLiteral("Valor total R$")));
    total->addWidget(m_lbtotal);
    layout->addLayout(total);

    auto *botoes = new QHBoxLayout;
    auto *ok = novoBotao(QStringLiteral("&Ok"));
    auto *cancelar = novoBotao(QStringLiteral("ESC - Cancelar"));
    connect(ok, &QPushButton::clicked, this, [this] {
        // Regenerating here makes a down payment typed without pressing Enter count too.
        gera();
        accept();
    });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);

    // A plan that asks for the first due date asks once, before the first rows.
    if (m_plano.pedeVencimento())
        m_primeira = pergunta(QStringLiteral("Vencimento da venda"), m_plano.sementeVencimento(m_relogio.hoje()));
    gera();
    m_edtentrada->setFocus();
    m_edtentrada->selectAll();
    resize(560, 560);
}

std::optional<QList<Parcela>> frmentrada::parcela(const Banco &loja, const Relogio &relogio,
                                                  const PlanoParcelamento &plano, double valor, double taxaMensal,
                                                  QWidget *pai)
{
    frmentrada janela(loja, relogio, plano, valor, taxaMensal, pai);
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.parcelas();
}

QLineEdit *frmentrada::campoEntrada() const
{
    return m_edtentrada;
}

QDate frmentrada::pergunta(const QString &titulo, const QDate &proposta)
{
    const QDate d = frmselecionadata::pergunta(titulo, proposta, m_relogio, this);
    // Turns the picker's cancel result into an invalid QDate, so callers see a cancel as
    // !isValid().
    return d == frmselecionadata::cancelada ? QDate() : d;
}

void frmentrada::gera()
{
    // The list shows "<shortcut> - <description>": the method is what follows.
    const QString forma = m_formas->currentItem() ? m_formas->currentItem()->text().mid(4) : QString();
    // The down payment is clamped to the range 0 to the sale value: 500 typed on a 300 sale counts
    // as 300, and a negative counts as 0. The field keeps the number as typed.
    const double entrada = std::clamp(m_edtentrada->valor(), 0.0, m_valor);
    m_parcelas = parcelas_com_entrada(m_plano, m_valor, {entrada, m_dataEntrada, forma}, m_encargos->isChecked(),
                                      m_relogio.hoje(), m_taxa, m_primeira);
    mostra();
}

void frmentrada::mostra()
{
    m_edtdata->setText(m_dataEntrada.toString(QStringLiteral("dd/MM/yyyy")));
    m_grade->setRowCount(int(m_parcelas.size()));
    for (int i = 0; i < m_parcelas.size(); ++i) {
        const Parcela &p = m_parcelas.at(i);
        m_grade->setItem(i, 0, new QTableWidgetItem(p.venc.toString(QStringLiteral("dd/MM/yyyy"))));
        m_grade->setItem(i, 1, new QTableWidgetItem(formata_valor(p.valor).trimmed()));
        m_grade->setItem(i, 2, new QTableWidgetItem(p.forma));
    }
    // The total sums the generated rows; with none, the sale value is shown instead.
    double total = 0;
    for (const Parcela &p : m_parcelas)
        total += p.valor;
    m_lbtotal->setText(formata_valor(m_parcelas.isEmpty() ? m_valor : total).trimmed());
}

bool frmentrada::eventFilter(QObject *objeto, QEvent *evento)
{
    // Enter rounds the down payment to two decimals, writes it back, regenerates, and selects the
    // text for a new entry. Returning true consumes the key so the dialog never sees it.
    if (objeto == m_edtentrada && evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            m_edtentrada->defineValor(arredonda_abnt(m_edtentrada->valor(), 2));
            gera();
            m_edtentrada->selectAll();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmentrada::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_F2:
        m_encargos->toggle();
        return;
    case Qt::Key_F3:
        // Clicks every button whose caption starts with "F3", which here is the due-day button.
        for (QPushButton *b : findChildren<QPushButton *>())
            if (b->text().startsWith(QStringLiteral("F3")))
                b->click();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down move the method list from any field, clamped to its first and last rows; the
        // change triggers gera through currentRowChanged.
        m_formas->setCurrentRow(std::clamp(m_formas->currentRow() + (evento->key() == Qt::Key_Up ? -1 : 1), 0,
                                           m_formas->count() - 1));
        return;
    default:
        QDialog::keyPressEvent(evento);
    }
}

} // namespace orvex

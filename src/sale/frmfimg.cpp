/*
 * The sale-closing dialog builds all its widgets once in monta, fills them from FimDeVenda on the
 * first show, and then turns each key or click into one FimDeVenda call. That call is followed by
 * depois, which accepts the window when the operation closed and otherwise refreshes every figure
 * through mostra and focuses what the returned FocoFim names. ModeloPagamentos is a reset-only
 * model that the grid reads, and mostra gives it a fresh list after each step. The total fields
 * are found again by object name through campo, so the names in monta's table and in mostra's
 * table must match. The instalment panel has its own field order, and Enter in its last field
 * submits manual instalments.
 */
#include "frmfimg.h"

#include "data/catalogo.h"
#include "data/funcoes.h"
#include "ui/campo_valor.h"
#include "ui/componentes.h"
#include "ui/ordem_campos.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace orvex {

// The payments of the operation, as the grid shows them; rows already
// charged electronically stand out in green.
class ModeloPagamentos final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the whole list inside a model reset, so the view drops its selection and re-reads
    // every row; there is no row-by-row update.
    void mostra(QList<LinhaPagamento> pagamentos)
    {
        beginResetModel();
        m_linhas = std::move(pagamentos);
        endResetModel();
    }
    // Uses at(), so the row must exist; the double-click handler passes the clicked index's row.
    const LinhaPagamento &linha(int i) const { return m_linhas.at(i); }

    // A flat table: a valid parent has no children, and the top level has one row per payment.
    int rowCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex &pai = {}) const override { return pai.isValid() ? 0 : 6; }
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override
    {
        // Six titles for the six columns, indexed by section, so secao must stay within 0..5.
        static const char *const titulos[] = {"Vencimento", "Valor R$", "Forma de pagamento", "Situação", "Ação",
                                              "Documento"};
        // Only the horizontal header's display text is given; the vertical header is hidden in
        // monta anyway.
        if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole)
            return {};
        return QString::fromUtf8(titulos[secao]);
    }
    QVariant data(const QModelIndex &i, int papel) const override
    {
        // The row is fetched before any role check, so every call needs a valid index.
        const LinhaPagamento &p = m_linhas.at(i.row());
        // A non-empty NSU marks a row already charged electronically, and every column of that row
        // turns green.
        if (papel == Qt::BackgroundRole && !p.nsu.isEmpty())
            return QColor(Qt::green);
        if (papel == Qt::TextAlignmentRole && i.column() == 1)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (papel != Qt::DisplayRole)
            return {};
        // Column 5, and any higher column, falls to the default case and shows the document
        // number.
        switch (i.column()) {
        case 0:
            return p.venc.toString(QStringLiteral("dd/MM/yyyy"));
        case 1:
            // Trimmed, so any padding formata_valor adds does not push the right-aligned text.
            return formata_valor(p.valor).trimmed();
        case 2:
            return p.forma;
        case 3:
            // pgto decides the status column: true shows the cash-register entry, false shows a
            // receivable.
            return p.pgto ? QStringLiteral("Lcto. Caixa") : QStringLiteral("Ct. Receber");
        case 4:
            return descevento_pagamento(int(p.evento));
        default:
            return p.numero;
        }
    }

private:
    QList<LinhaPagamento> m_linhas;
};

namespace {

// Read-only and unfocusable, so Tab and the arrow keys pass over the totals; the object name is
// how campo and mostra find the field again.
QLineEdit *campoTotal(const char *nome)
{
    auto *c = new QLineEdit;
    c->setObjectName(QString::fromLatin1(nome));
    c->setReadOnly(true);
    c->setFocusPolicy(Qt::NoFocus);
    c->setAlignment(Qt::AlignRight);
    return c;
}

// The default pattern allows zero to nine digits, so an empty field is valid; the validator is
// parented to the field and dies with it.
QLineEdit *campoNumerico(const char *nome, const char *padrao = "\\d{0,9}")
{
    auto *c = new QLineEdit;
    c->setObjectName(QString::fromLatin1(nome));
    c->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(padrao)), c));
    return c;
}

QLabel *negrito(const QString &texto)
{
    auto *l = new QLabel(texto);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// m_fim is built before monta runs, because monta reads its title and the order's access key.
frmfimg::frmfimg(Terminal &terminal, ExtrasFim extras, PedidoFechamento pedido, QWidget *pai)
    : QDialog(pai)
    , m_fim(terminal, extras, std::move(pedido))
{
    setObjectName(QStringLiteral("frmfimg"));
    setWindowTitle(QStringLiteral("Fechamento de venda"));
    monta();
}

frmfimg::~frmfimg() = default;

std::optional<VendaFechada> frmfimg::executa(Terminal &terminal, ExtrasFim extras, PedidoFechamento pedido,
                                             QWidget *pai)
{
    // A stack dialog: exec blocks until accept or reject, and the result is read from m_fim
    // afterwards whichever way the window closed.
    frmfimg janela(terminal, extras, std::move(pedido), pai);
    janela.exec();
    return janela.m_fim.fechada();
}

QLineEdit *frmfimg::campo(const char *nome) const
{
    // Returns null for a name that is not in monta's table; mostra and monta dereference the
    // result without checking.
    return findChild<QLineEdit *>(QString::fromLatin1(nome));
}

void frmfimg::monta()
{
    auto *layout = new QVBoxLayout(this);
    m_titulo = negrito(m_fim.titulo());
    QFont ft = m_titulo->font();
    ft.setPointSize(18);
    m_titulo->setFont(ft);
    layout->addWidget(m_titulo);

    // Who buys and who sells.
    auto *pessoas = new QGridLayout;
    // A code, a card's bar code, a CPF or CNPJ, a telephone.
    m_edtcliente = campoNumerico("edtcliente", "\\d{0,20}");
    m_lbcliente = new QLabel;
    m_lbcliente->setObjectName(QStringLiteral("lbcliente"));
    m_edtvendedor = campoNumerico("edtvendedor");
    m_lbvendedor = new QLabel;
    m_lbvendedor->setObjectName(QStringLiteral("lbvendedor"));
    pessoas->addWidget(negrito(QStringLiteral("Cliente")), 0, 0);
    pessoas->addWidget(m_edtcliente, 0, 1);
    pessoas->addWidget(m_lbcliente, 0, 2);
    pessoas->addWidget(negrito(QStringLiteral("Vendedor")), 1, 0);
    pessoas->addWidget(m_edtvendedor, 1, 1);
    pessoas->addWidget(m_lbvendedor, 1, 2);
    pessoas->setColumnStretch(2, 1);
    layout->addLayout(pessoas);

    m_edtchave = campoTotal("edtchave");
    m_edtchave->setAlignment(Qt::AlignLeft);
    auto *chave = new QHBoxLayout;
    auto *rotuloChave = negrito(QStringLiteral("Chave de Acesso da Compra:"));
    chave->addWidget(rotuloChave);
    chave->addWidget(m_edtchave, 1);
    layout->addLayout(chave);
    // A non-empty access key in the order marks a return, and only then are the key and its label
    // shown.
    const bool devolucao = !m_fim.pedido().chaveAcesso.isEmpty();
    m_edtchave->setText(m_fim.pedido().chaveAcesso);
    m_edtchave->setVisible(devolucao);
    rotuloChave->setVisible(devolucao);

    // The figures, in the order the operator reads them.
    auto *totais = new QGridLayout;
    const struct {
        const char *nome, *rotulo;
    } campos[] = {{"edtvenda", "Valor bruto R$"},       {"edtvldesconto_prod", "Desc. produtos R$"},
                  {"edtvljuros", "Encargos R$"},        {"edtvlserv", "Serviços R$"},
                  {"edtdesconto", "Desconto %"},        {"edtvldesconto", "Desconto R$"},
                  {"edtvlarredondamento", "Arredond. R$"}, {"edtliquido", "Líquido R$"},
                  {"edtvltotal", "Total R$"},           {"edtpagamento", "Pagamentos R$"},
                  {"edttroco", "Troco R$"},             {"edtvlvale", "Vale R$"}};
    // Twelve fields in four columns, each taking a label row and a field row below it: i=5 puts
    // its label at row (5/4)*2=2 and its field at row 3, both in column 1, for six grid rows in
    // all.
    int i = 0;
    for (const auto &c : campos) {
        totais->addWidget(new QLabel(QString::fromUtf8(c.rotulo)), (i / 4) * 2, i % 4);
        totais->addWidget(campoTotal(c.nome), (i / 4) * 2 + 1, i % 4);
        ++i;
    }
    layout->addLayout(totais);
    // campo finds these fields only now: adding totais to the window's layout made them children
    // of the dialog.
    QFont fg = campo("edtvltotal")->font();
    fg.setPointSize(16);
    fg.setBold(true);
    campo("edtvltotal")->setFont(fg);
    campo("edttroco")->setFont(fg);

    // The amount and its method.
    auto *pagamento = new QHBoxLayout;
    m_edtpgto = new CampoValor(QStringLiteral("edtpgto"));
    m_edtpgto->setFont(fg);
    m_edtpgto->setAlignment(Qt::AlignRight);
    m_lbforma = negrito(QString());
    m_lbforma->setObjectName(QStringLiteral("edtformapgto"));
    pagamento->addWidget(negrito(QStringLiteral("Valor R$")));
    pagamento->addWidget(m_edtpgto, 1);
    pagamento->addWidget(m_lbforma, 1);
    layout->addLayout(pagamento);
    m_lbencargo = negrito(QString());
    m_lbencargo->setObjectName(QStringLiteral("lbencargo"));
    // Stays empty until entraPagamento reports a surcharge, and it is never cleared here.
    m_lbencargo->setStyleSheet(QStringLiteral("color: darkred;"));
    layout->addWidget(m_lbencargo);

    // Manual instalments, shown for a receivable method.
    m_painel = new QWidget;
    m_painel->setObjectName(QStringLiteral("pnparcelamento"));
    auto *painel = new QHBoxLayout(m_painel);
    m_edtjuros = new CampoValor(QStringLiteral("edtjuros"));
    m_edtplano = campoNumerico("edtplano");
    // Quantity takes up to three digits; term and start take up to four.
    m_edtqtde = campoNumerico("edtqtde", "\\d{0,3}");
    m_edtprazo = campoNumerico("edtprazo", "\\d{0,4}");
    m_edtinicio = campoNumerico("edtinicio", "\\d{0,4}");
    auto *btplano = novoBotao(QStringLiteral("..."));
    // With no code given, planoDoPainel chooses the plan. A monthly plan closes the panel and goes
    // on through depois; any other plan copies its instalment count, term and period into the
    // fields.
    connect(btplano, &QPushButton::clicked, this, [this] {
        FocoFim foco;
        const auto plano = m_fim.planoDoPainel(std::nullopt, foco);
        if (plano && plano->mensal()) {
            abrePainel(false);
            depois(foco);
            return;
        }
        if (plano) {
            m_edtqtde->setText(QString::number(plano->parcelas));
            m_edtprazo->setText(QString::number(plano->partida));
            m_edtinicio->setText(QString::number(plano->periodo));
        }
        mostra();
    });
    // The panel's own arrow order, which teclaNoPainel also uses to move on with Enter.
    m_ordemPainel = new OrdemCampos(this, {m_edtjuros, m_edtplano, m_edtqtde, m_edtprazo, m_edtinicio}, {},
                                    OrdemCampos::Teclas::Setas);
    for (const auto &[rotulo, c] : {std::pair<const char *, QLineEdit *>{"Juros %", m_edtjuros},
                                    std::pair<const char *, QLineEdit *>{"Parcelamento", m_edtplano},
                                    std::pair<const char *, QLineEdit *>{"Qtde", m_edtqtde},
                                    std::pair<const char *, QLineEdit *>{"Prazo", m_edtprazo},
                                    std::pair<const char *, QLineEdit *>{"Início", m_edtinicio}}) {
        painel->addWidget(new QLabel(QString::fromUtf8(rotulo)));
        painel->addWidget(c);
        // Every panel field's key presses go through eventFilter to teclaNoPainel.
        c->installEventFilter(this);
        if (c == m_edtplano)
            painel->addWidget(btplano);
    }
    // Hidden until foca receives FocoFim::Parcelamento and opens it.
    m_painel->hide();
    layout->addWidget(m_painel);

    m_grade = new QTableView;
    m_grade->setObjectName(QStringLiteral("gradepagamentos"));
    m_grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grade->verticalHeader()->hide();
    // The grid never takes focus, so the arrow keys stay with the fields; a double-click still
    // reaches it.
    m_grade->setFocusPolicy(Qt::NoFocus);
    m_modelo = new ModeloPagamentos(this);
    m_grade->setModel(m_modelo);
    m_grade->horizontalHeader()->setStretchLastSection(true);
    // The clicked row's id goes to vencimento, and the refresh shows any changed due date.
    connect(m_grade, &QTableView::doubleClicked, this, [this](const QModelIndex &indice) {
        m_fim.vencimento(m_modelo->linha(indice.row()).id);
        mostra();
    });
    layout->addWidget(m_grade, 1);

    // The monthly plans, one quick button each.
    m_planos = new QWidget;
    m_planos->setObjectName(QStringLiteral("pnplanos"));
    // An empty grid for the plan buttons, which showEvent fills on the first show.
    new QGridLayout(m_planos);
    layout->addWidget(m_planos);

    auto *botoes = new QHBoxLayout;
    // Creates a button, connects it, adds it to the bottom row and returns it, so the caller can
    // keep the OK button.
    auto botao = [this, botoes](const QString &texto, auto acao) {
        auto *b = novoBotao(texto);
        connect(b, &QPushButton::clicked, this, acao);
        botoes->addWidget(b);
        return b;
    };
    botao(QStringLiteral("F2 - Dados"), [this] {
        m_fim.dadosVenda();
        mostra();
    });
    botao(QStringLiteral("F5 - Descontos"), [this] {
        m_fim.descontos();
        mostra();
    });
    m_vale = new QCheckBox(QStringLiteral("F8 - Processar troco como vale"));
    m_vale->setObjectName(QStringLiteral("ckvale"));
    m_vale->setFocusPolicy(Qt::NoFocus);
    connect(m_vale, &QCheckBox::clicked, this, [this] {
        m_fim.alternaTrocoComoVale();
        mostra();
    });
    botoes->addWidget(m_vale);
    botoes->addStretch();
    m_btok = botao(QStringLiteral("F12 - Fim"), [this] { confirma(); });
    m_btok->setObjectName(QStringLiteral("btok"));
    // Goes through the overridden reject, so electronic payments are reversed before the window
    // can close.
    botao(QStringLiteral("ESC - Desistir"), [this] { reject(); });
    layout->addLayout(botoes);

    // Up and Down walk the window's fields; Enter in each does its own work.
    new OrdemCampos(this, {m_edtcliente, m_edtvendedor, m_edtpgto, m_btok}, {}, OrdemCampos::Teclas::Setas);
    for (QLineEdit *c : std::initializer_list<QLineEdit *>{m_edtcliente, m_edtvendedor, m_edtpgto})
        c->installEventFilter(this);
    resize(900, 715);
}

void frmfimg::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // showEvent can run again after a hide, so the plan buttons and ativa happen only on the first
    // show.
    if (m_entrou)
        return;
    m_entrou = true;
    // ativa runs before mostra, so the first refresh shows its figures; it returns where the first
    // focus goes.
    const FocoFim foco = m_fim.ativa();
    auto *grade = static_cast<QGridLayout *>(m_planos->layout());
    int i = 0;
    for (const PlanoParcelamento &plano : m_fim.planos()) {
        auto *b = novoBotao(plano.descricao);
        // In a pre-sale the plan buttons and the amount field are disabled and the OK button is
        // hidden, which also makes confirma do nothing.
        b->setEnabled(!m_fim.preVenda());
        // The plan code is captured by value; planoMensal returns the next focus for depois.
        connect(b, &QPushButton::clicked, this, [this, codigo = plano.codigo] { depois(m_fim.planoMensal(codigo)); });
        grade->addWidget(b, i / 5, i % 5);
        ++i;
    }
    m_planos->setVisible(i > 0);
    m_edtpgto->setEnabled(!m_fim.preVenda());
    m_btok->setVisible(!m_fim.preVenda());
    // The height is 715 when plan buttons exist and 535 without them.
    resize(width(), i > 0 ? 715 : 535);
    mostra();
    foca(foco);
}

void frmfimg::mostra()
{
    const TotaisFim &t = m_fim.totais();
    const std::pair<const char *, double> valores[] = {
        {"edtvenda", t.bruto},          {"edtvldesconto_prod", t.descontoProdutos}, {"edtvljuros", t.encargos},
        {"edtvlserv", t.servicos},      {"edtdesconto", t.percentual},           {"edtvldesconto", t.desconto},
        {"edtvlarredondamento", t.arredondamento}, {"edtliquido", t.liquido},   {"edtvltotal", t.total},
        {"edtpagamento", t.pagamentos}, {"edttroco", t.troco},                  {"edtvlvale", t.vale}};
    for (const auto &[nome, valor] : valores)
        campo(nome)->setText(valor_na_tela(valor));
    // The amount field gets the value FimDeVenda proposes and is selected, so typing replaces it.
    m_edtpgto->defineValor(t.valor);
    m_edtpgto->selectAll();
    m_lbforma->setText(m_fim.forma());
    // A code of zero or less shows an empty field rather than "0"; the same holds for the seller.
    m_edtcliente->setText(m_fim.cliente() > 0 ? QString::number(m_fim.cliente()) : QString());
    m_lbcliente->setText(m_fim.nomeCliente());
    m_edtvendedor->setText(m_fim.vendedor() > 0 ? QString::number(m_fim.vendedor()) : QString());
    m_lbvendedor->setText(m_fim.nomeVendedor());
    m_vale->setChecked(m_fim.trocoComoVale());
    m_modelo->mostra(m_fim.pagamentos());
}

void frmfimg::foca(FocoFim foco)
{
    switch (foco) {
    case FocoFim::Cliente:
        m_edtcliente->setFocus();
        break;
    case FocoFim::Vendedor:
        m_edtvendedor->setFocus();
        break;
    case FocoFim::Parcelamento:
        // Opening the panel also moves focus to the plan field.
        abrePainel(true);
        break;
    case FocoFim::Ok:
        m_btok->setFocus();
        break;
    case FocoFim::Valor:
    case FocoFim::Total:
        m_edtpgto->setFocus();
        m_edtpgto->selectAll();
        break;
    }
}

void frmfimg::depois(FocoFim foco)
{
    // Checked before any refresh: accept ends exec in executa, which then reads fechada.
    if (m_fim.fechou()) {
        accept();
        return;
    }
    mostra();
    foca(foco);
}

void frmfimg::abrePainel(bool aberto)
{
    m_painel->setVisible(aberto);
    if (aberto) {
        // Each opening starts from FimDeVenda's interest rate with the plan, quantity, term and
        // start fields cleared; closing the panel puts focus back on the amount.
        m_edtjuros->defineValor(m_fim.taxaJuros());
        for (QLineEdit *c : {m_edtplano, m_edtqtde, m_edtprazo, m_edtinicio})
            c->clear();
        m_edtplano->setFocus();
    } else {
        m_edtpgto->setFocus();
    }
}

void frmfimg::confirma()
{
    // The OK button is hidden during a pre-sale, so F12 and Enter cannot close it.
    if (!m_btok->isVisible())
        return;
    m_fim.ok();
    depois(FocoFim::Valor);
}

// Esc, the leave button or closing the window: approved electronic
// payments are reversed first, and the window stays while any is left.
void frmfimg::reject()
{
    // When cancela leaves payments in place, the window stays and the refresh shows what remains.
    if (m_fim.cancela())
        QDialog::reject();
    else
        mostra();
}

// A letter is a method's shortcut and enters the amount at once; Enter
// enters it. The field itself takes only digits and the comma.
bool frmfimg::teclaNoValor(QKeyEvent *tecla)
{
    const int k = tecla->key();
    const QString t = tecla->text();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        entraPagamento();
        return true;
    }
    // Ctrl+A and the other editing keys stay the field's.
    const bool atalho = tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Only one ASCII letter with no Ctrl, Alt or Meta counts; Shift is allowed. With 50,00 in the
    // field, typing "d" calls atalho('d'), updates the method label and enters 50,00. A letter
    // such as "ç" falls through to the field.
    if (!atalho && t.size() == 1 && t.at(0).isLetter() && t.at(0).unicode() < 128) {
        m_fim.atalho(t.at(0));
        m_lbforma->setText(m_fim.forma());
        entraPagamento();
        return true;
    }
    return false;
}

void frmfimg::entraPagamento()
{
    // The surcharge is the rise in encargos across entra; for example, a total that goes from 0 to
    // 3.5 shows 3,50. The 0.004 threshold ignores rounding noise below half a cent.
    const double antes = m_fim.totais().encargos;
    const FocoFim foco = m_fim.entra(m_edtpgto->valor());
    const double acrescido = m_fim.totais().encargos - antes;
    if (acrescido > 0.004)
        m_lbencargo->setText(QStringLiteral("Encargo do cartão acrescentado ao total: R$ ") + formata_valor(acrescido).trimmed());
    depois(foco);
}

bool frmfimg::teclaNoPainel(QObject *campo, QKeyEvent *tecla)
{
    const int k = tecla->key();
    // Esc in a panel field closes only the panel, before keyPressEvent can treat it as leaving.
    if (k == Qt::Key_Escape) {
        abrePainel(false);
        return true;
    }
    if (k != Qt::Key_Return && k != Qt::Key_Enter)
        return false;
    // Enter in the plan field with a code looks the plan up. A monthly plan is applied at once;
    // any other plan fills the fields and then moves on like the other fields.
    if (campo == m_edtplano && !m_edtplano->text().isEmpty()) {
        FocoFim foco;
        const auto plano = m_fim.planoDoPainel(m_edtplano->text().toInt(), foco);
        if (plano && plano->mensal()) {
            abrePainel(false);
            depois(foco);
            return true;
        }
        if (plano) {
            m_edtqtde->setText(QString::number(plano->parcelas));
            m_edtprazo->setText(QString::number(plano->partida));
            m_edtinicio->setText(QString::number(plano->periodo));
        }
    }
    // Enter in any field before the start field moves to the next field.
    if (campo != m_edtinicio) {
        m_ordemPainel->avanca(static_cast<QWidget *>(campo));
        return true;
    }
    // Empty fields count as 0 through toInt; FimDeVenda receives the quantity, term, start and
    // rate as typed.
    const FocoFim foco = m_fim.parcelasManuais(m_edtqtde->text().toInt(), m_edtprazo->text().toInt(),
                                               m_edtinicio->text().toInt(), m_edtjuros->valor());
    abrePainel(false);
    depois(foco);
    return true;
}

bool frmfimg::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only key presses are routed; every other event goes on as usual.
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    // Panel fields are checked first, so their Enter and Esc never reach the rules below.
    if (objeto == m_edtjuros || objeto == m_edtplano || objeto == m_edtqtde || objeto == m_edtprazo ||
        objeto == m_edtinicio)
        return teclaNoPainel(objeto, tecla);
    if (objeto == m_edtpgto)
        return teclaNoValor(tecla);
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    // Enter in the customer field hands its text to FimDeVenda, which returns where focus goes
    // next; the seller field works the same way.
    if (objeto == m_edtcliente && enter) {
        depois(m_fim.cliente(m_edtcliente->text()));
        return true;
    }
    if (objeto == m_edtvendedor && enter) {
        depois(m_fim.vendedor(m_edtvendedor->text()));
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmfimg::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_Escape:
        // Esc closes an open panel first; only with the panel shut does it try to leave.
        if (m_painel->isVisible())
            abrePainel(false);
        else
            reject();
        return;
    case Qt::Key_F2:
        m_fim.dadosVenda();
        mostra();
        return;
    case Qt::Key_F5:
        m_fim.descontos();
        mostra();
        return;
    case Qt::Key_F8:
        m_fim.alternaTrocoComoVale();
        mostra();
        return;
    case Qt::Key_F12:
        confirma();
        return;
    // Up and Down step through the dialog's focusable children in tab order.
    case Qt::Key_Up:
        focusPreviousChild();
        return;
    case Qt::Key_Down:
        focusNextChild();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Any other Enter that reaches here is swallowed, so QDialog's own Enter handling never
        // closes the window.
        if (m_btok->hasFocus())
            confirma();
        return;
    default:
        QDialog::keyPressEvent(evento);
    }
}

} // namespace orvex

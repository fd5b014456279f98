/*
 * Shows one stored sale in six tabs, each a grid fed by ReceitasRealizadas for the sale number.
 * The delivery tab also has an address form. carrega reloads the header, every grid and the
 * address, and each command calls it again only after its ReceitasRealizadas call reports success.
 * Enter on the products grid, or the Ok button, picks the current line into m_escolhida and
 * accepts. That happens only when the line's remaining quantity is positive, and mostra returns
 * that choice after the modal run.
 */
#include "frmreceita.h"

#include "data/funcoes.h"
#include "print/terminal.h"
#include "ui/componentes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace orvex {

namespace {

using F = ColunaGrade::Formato;

QWidget *pagina(QWidget *conteudo)
{
    // Wraps a grid in a plain page whose layout lets it take all the space, so each tab shows its
    // grid filling the page.
    auto *p = new QWidget;
    auto *l = new QVBoxLayout(p);
    l->addWidget(conteudo, 1);
    return p;
}

} // namespace

frmreceita::frmreceita(Terminal &terminal, ExtrasReceitas extras, qlonglong venda, QWidget *pai)
    : QDialog(pai)
    , m_terminal(terminal)
    , m_extras(std::move(extras))
    , m_receitas(terminal, m_extras.turno)
    , m_venda(venda)
    , m_paginas(new QTabWidget)
    , m_endereco(new QLineEdit)
    , m_bairro(new QLineEdit)
    , m_cidade(new QLineEdit)
    , m_obs(new QLineEdit)
{
    setObjectName(QStringLiteral("frmreceita"));
    setWindowTitle(QStringLiteral("Receita realizada"));
    m_endereco->setObjectName(QStringLiteral("edtenderecoentrega"));
    m_bairro->setObjectName(QStringLiteral("edtbairroentrega"));
    m_cidade->setObjectName(QStringLiteral("edtcidadeentrega"));
    m_obs->setObjectName(QStringLiteral("edtobsentrega"));

    // The lines grid takes its shared column set and line colour rule. The five grids below pass
    // an empty colour rule.
    m_linhas = new ModeloColorido(colunas_linhas_receita(), cores_linha_receita, this);
    m_servicos = new ModeloColorido({{QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 240},
                                     {QStringLiteral("qtde"), QStringLiteral("Qtde"), F::Qtde, 70},
                                     {QStringLiteral("vlliquido"), QStringLiteral("Líquido R$"), F::Valor, 90},
                                     {QStringLiteral("nome_funcion"), QStringLiteral("Executado por"), F::Texto, 140}},
                                    {}, this);
    m_pgtos = new ModeloColorido({{QStringLiteral("forma"), QStringLiteral("Forma de Pgto"), F::Texto, 140},
                                  {QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Valor, 90},
                                  {QStringLiteral("venc"), QStringLiteral("Vencimento"), F::Data, 90},
                                  {QStringLiteral("dup"), QStringLiteral("Nr.Dup."), F::Texto, 120}},
                                 {}, this);
    m_vales = new ModeloColorido({{QStringLiteral("documento"), QStringLiteral("Vale"), F::Texto, 140},
                                  {QStringLiteral("valor"), QStringLiteral("Valor R$"), F::Valor, 90}},
                                 {}, this);
    m_despesas = new ModeloColorido({{QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 240},
                                     {QStringLiteral("qtde"), QStringLiteral("Qtde"), F::Qtde, 70},
                                     {QStringLiteral("total"), QStringLiteral("Total R$"), F::Valor, 90}},
                                    {}, this);
    m_entregas = new ModeloColorido({{QStringLiteral("descricao"), QStringLiteral("Descrição"), F::Texto, 240},
                                     {QStringLiteral("qtde"), QStringLiteral("Qtde"), F::Qtde, 70},
                                     {QStringLiteral("data_para_entregar"), QStringLiteral("Entregar em"), F::Data, 90},
                                     {QStringLiteral("hora_para_entrega"), QStringLiteral("Hora"), F::Texto, 70},
                                     {QStringLiteral("status"), QStringLiteral("Situação"), F::Texto, 60}},
                                    {}, this);
    // Every grid gets the dialog as event filter, but eventFilter acts only on the products grid.
    auto grade = [this](const char *nome, ModeloRegistros *modelo) {
        QTableView *g = novaGrade(QString::fromLatin1(nome));
        ligaGrade(g, modelo);
        g->installEventFilter(this);
        return g;
    };
    m_gradeLinhas = grade("dbgridprodutos", m_linhas);
    m_gradeEntregas = grade("dbgridentregas", m_entregas);

    // The delivery tab holds the deliveries grid, the cancel button, and the address form whose
    // Save writes the four fields.
    auto *entrega = new QWidget;
    auto *le = new QVBoxLayout(entrega);
    le->addWidget(m_gradeEntregas, 1);
    auto *cancelar = novoBotao(QStringLiteral("Cancelar entrega do ítem"), "btcancelaentrega");
    connect(cancelar, &QPushButton::clicked, this, &frmreceita::cancelaEntrega);
    le->addWidget(cancelar);
    auto *endereco = new QGridLayout;
    endereco->addWidget(new QLabel(QStringLiteral("Endereço de Entrega")), 0, 0);
    endereco->addWidget(m_endereco, 0, 1, 1, 3);
    endereco->addWidget(new QLabel(QStringLiteral("Bairro")), 1, 0);
    endereco->addWidget(m_bairro, 1, 1);
    endereco->addWidget(new QLabel(QStringLiteral("Cidade")), 1, 2);
    endereco->addWidget(m_cidade, 1, 3);
    endereco->addWidget(new QLabel(QStringLiteral("Obs.")), 2, 0);
    endereco->addWidget(m_obs, 2, 1, 1, 3);
    auto *salvar = novoBotao(QStringLiteral("Salvar"), "btsalvaendereco");
    connect(salvar, &QPushButton::clicked, this, &frmreceita::salvaEndereco);
    endereco->addWidget(salvar, 3, 3);
    le->addLayout(endereco);

    m_paginas->addTab(pagina(m_gradeLinhas), QStringLiteral("Produtos"));
    m_paginas->addTab(pagina(grade("dbgridservicos", m_servicos)), QStringLiteral("Serviços"));
    m_paginas->addTab(pagina(grade("dbgridpgtos", m_pgtos)), QStringLiteral("Pagamento - Financeiro"));
    m_paginas->addTab(pagina(grade("dbgridvales", m_vales)), QStringLiteral("Vale compra gerado pela venda"));
    m_paginas->addTab(pagina(grade("dbgriddespesas", m_despesas)), QStringLiteral("Despesas da receita"));
    m_paginas->addTab(entrega, QStringLiteral("Entrega"));

    auto *comandos = new QHBoxLayout;
    auto botao = [&](const QString &texto, const char *nome, auto acao) {
        auto *b = novoBotao(texto, nome);
        connect(b, &QPushButton::clicked, this, acao);
        comandos->addWidget(b);
    };
    // Each button is connected to a member of this dialog. Esc's button is connected to
    // QDialog::reject.
    botao(QStringLiteral("ENTER - Ok"), "btok", &frmreceita::ok);
    botao(QStringLiteral("Trocar vendedor / Entregador"), "bttrocavendedor", &frmreceita::trocaVendedor);
    botao(QStringLiteral("Programar a entrega do produto"), "btentrega", &frmreceita::programaEntrega);
    botao(QStringLiteral("Editar cadastro do cliente"), "bteditacliente", &frmreceita::editaCliente);
    comandos->addStretch(1);
    botao(QStringLiteral("ESC - Voltar"), "btvoltar", &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("Receita realizada Nr. %1").arg(venda)));
    layout->addWidget(m_paginas, 1);
    layout->addLayout(comandos);
    resize(1000, 600);
    // Loading runs last, once every model, grid and address field exists.
    carrega();
}

frmreceita::~frmreceita() = default;

// The result is set only by ok just before accepting, so leaving with Esc or by the rejected paths
// yields nothing.
std::optional<QSqlRecord> frmreceita::mostra(Terminal &terminal, ExtrasReceitas extras, qlonglong venda, QWidget *pai)
{
    frmreceita janela(terminal, std::move(extras), venda, pai);
    janela.exec();
    return janela.escolhida();
}

QLineEdit *frmreceita::campo(const QString &nome) const
{
    // The lookup is by object name, e.g. "edtbairroentrega" for the district field; an unknown
    // name gives null.
    return findChild<QLineEdit *>(nome);
}

void frmreceita::carrega()
{
    // A missing receipt becomes an empty record, so later reads of "vendedor", "codigo" or
    // "nome_cliente" give 0 or an empty string.
    m_cabeca = m_receitas.receita(m_venda).value_or(QSqlRecord());
    // The current row is kept across the reload. Row 3 stays selected. With no selection the row
    // is -1, and qMax turns it into row 0.
    const int atual = m_gradeLinhas->currentIndex().row();
    // A query that returns nothing shows an empty grid instead of stopping the reload.
    m_linhas->mostra(m_receitas.linhas(m_venda).value_or(QList<QSqlRecord>()));
    m_gradeLinhas->selectRow(qMax(0, atual));
    m_servicos->mostra(m_receitas.servicos(m_venda).value_or(QList<QSqlRecord>()));
    m_pgtos->mostra(m_receitas.pagamentos(m_venda).value_or(QList<QSqlRecord>()));
    m_vales->mostra(m_receitas.vales(m_venda).value_or(QList<QSqlRecord>()));
    m_despesas->mostra(m_receitas.despesas(m_venda).value_or(QList<QSqlRecord>()));
    m_entregas->mostra(m_receitas.entregas(m_venda).value_or(QList<QSqlRecord>()));
    // The first delivery is selected, so cancelaEntrega has a current item without a click.
    if (m_entregas->rowCount() > 0)
        m_gradeEntregas->selectRow(0);
    const QSqlRecord e = m_receitas.enderecoEntrega(m_venda);
    m_endereco->setText(e.value(QStringLiteral("enderecoentrega")).toString());
    m_bairro->setText(e.value(QStringLiteral("bairroentrega")).toString());
    m_cidade->setText(e.value(QStringLiteral("cidadeentrega")).toString());
    m_obs->setText(e.value(QStringLiteral("obsentrega")).toString());
}

bool frmreceita::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && objeto == m_gradeLinhas) {
        const int tecla = static_cast<QKeyEvent *>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            ok();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

// A line already returned whole is not chosen; the operator may keep looking.
void frmreceita::ok()
{
    const QModelIndex atual = m_gradeLinhas->currentIndex();
    // With no current line, Enter or Ok simply leaves the view.
    if (!atual.isValid()) {
        reject();
        return;
    }
    const QSqlRecord linha = m_linhas->registro(atual.row());
    // Only a line with remaining quantity above zero can be chosen. A line returned in full has 0
    // and goes to the alert below.
    if (linha.value(QStringLiteral("saldo_qtde_venda")).toDouble() > 0) {
        m_escolhida = linha;
        accept();
        return;
    }
    m_terminal.interacao().bipe();
    // When the alert, called with 1, returns false, the view closes with nothing chosen; otherwise
    // it stays open for another line.
    if (!m_terminal.interacao().alerta(QStringLiteral("Este ítem já foi devolvido. Cancelar a seleção ?!"), 1))
        reject();
}

void frmreceita::trocaVendedor()
{
    // Without a search callback there is no new person to pick, so the command does nothing.
    if (!m_extras.pesquisaFuncionario)
        return;
    const auto novo = m_extras.pesquisaFuncionario();
    if (!novo)
        return;
    const QModelIndex atual = m_gradeLinhas->currentIndex();
    // The person replaced is the current line's seller, or the header's when no line is current.
    const int antes = atual.isValid() ? m_linhas->registro(atual.row()).value(QStringLiteral("vendedor")).toInt()
                                      : m_cabeca.value(QStringLiteral("vendedor")).toInt();
    if (m_receitas.trocaEntregador(m_venda, antes, *novo))
        carrega();
}

void frmreceita::programaEntrega()
{
    const QModelIndex atual = m_gradeLinhas->currentIndex();
    if (!atual.isValid())
        return;
    // The whole line record and the caller's callback go to programaEntrega; the grids reload only
    // when it reports success.
    if (m_receitas.programaEntrega(m_venda, m_linhas->registro(atual.row()), m_extras.programaEntrega))
        carrega();
}

void frmreceita::editaCliente()
{
    const int cliente = m_cabeca.value(QStringLiteral("codigo")).toInt();
    // The permission check runs first; the edit callback is reached only when it allows editing.
    // The client code and name come from the header, so an empty header sends 0 and an empty name.
    if (m_receitas.podeEditarCliente(cliente, false) &&
        m_receitas.editaCliente(m_venda, cliente, m_cabeca.value(QStringLiteral("nome_cliente")).toString(),
                                m_extras.editaCliente))
        carrega();
}

void frmreceita::cancelaEntrega()
{
    const QModelIndex atual = m_gradeEntregas->currentIndex();
    // With no current delivery, item 0 is passed and cancelaEntrega decides what that means.
    const qlonglong item = atual.isValid() ? m_entregas->registro(atual.row()).value(QStringLiteral("item")).toLongLong() : 0;
    if (m_receitas.cancelaEntrega(m_venda, item))
        carrega();
}

void frmreceita::salvaEndereco()
{
    // The four fields are saved as typed. The reload then shows what was actually stored.
    if (m_receitas.gravaEnderecoEntrega(m_venda, m_endereco->text(), m_bairro->text(), m_cidade->text(), m_obs->text()))
        carrega();
}

} // namespace orvex

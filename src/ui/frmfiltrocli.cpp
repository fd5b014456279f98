/*
 * Builds the customer filter window from a table of text fields and two three-way choices, and
 * moves a FiltroClientes in and out of it: mostra copies a filter onto the widgets, filtro reads
 * them back, and pergunta runs the window modally and returns the filter only when it was applied.
 * Each field reaches its member through a pointer to member, so camposFiltro and m_campos stay in
 * step by position.
 */
#include "frmfiltrocli.h"

#include "componentes.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

// One text field of the window: caption, object name, the FiltroClientes member it edits and its
// maximum length.
struct CampoFiltro {
    const char *rotulo;
    const char *nome;
    QString FiltroClientes::*texto;
    int tamanho;
    bool minusculas; // e-mail addresses are kept in small letters
};

// The order here is the order of the fields on screen and of m_campos; filtro and mostra match
// them by index.
const CampoFiltro camposFiltro[] = {
    {"Nome/Razão Social", "edtnome", &FiltroClientes::nome, 40, false},
    {"Nome Fantasia", "edtfantasia", &FiltroClientes::fantasia, 60, false},
    {"Contato", "edtcontato", &FiltroClientes::contato, 40, false},
    {"Bairro", "edtbairro", &FiltroClientes::bairro, 30, false},
    {"Cidade", "edtcidade", &FiltroClientes::cidade, 30, false},
    {"UF", "edtuf", &FiltroClientes::uf, 2, false},
    {"E-mail", "edtemail", &FiltroClientes::email, 40, true},
    {"Telefone", "edtfone", &FiltroClientes::fone, 50, false},
    {"Expressão contida em um ou mais campos do cadastro", "edtexpressao", &FiltroClientes::expressao, 80, false},
};

using Marca = FiltroClientes::Marca;

// One choice of the two boxes; the options' ids are the Marca they stand for.
QGroupBox *escolha(const QString &titulo, const QStringList &textos, QButtonGroup *grupo)
{
    auto *caixa = new QGroupBox(titulo);
    auto *linha = new QHBoxLayout(caixa);
    const Marca marcas[] = {Marca::Sim, Marca::Nao, Marca::Todos};
    for (int i = 0; i < 3; ++i) {
        auto *opcao = new QRadioButton(textos.at(i));
        // Without focus the options are skipped by Tab and the arrow keys; they are reached by
        // their F keys or the mouse.
        opcao->setFocusPolicy(Qt::NoFocus);
        grupo->addButton(opcao, int(marcas[i]));
        linha->addWidget(opcao);
    }
    return caixa;
}

} // namespace

frmfiltrocli::frmfiltrocli(const FiltroClientes &atual, QWidget *pai)
    : QDialog(pai)
    , m_clientes(new QButtonGroup(this))
    , m_fornecedores(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("frmfiltrocli"));
    setWindowTitle(QStringLiteral("Filtragem de Cadastros"));

    auto *campos = new QFormLayout;
    for (const CampoFiltro &c : camposFiltro) {
        auto *campo = new QLineEdit;
        campo->setObjectName(QString::fromLatin1(c.nome));
        campo->setMaxLength(c.tamanho);
        c.minusculas ? minusculas(campo) : maiusculas(campo);
        campos->addRow(QString::fromUtf8(c.rotulo), campo);
        m_campos << campo;
    }

    auto *escolhas = new QHBoxLayout;
    escolhas->addWidget(escolha(QStringLiteral("Cadastro de Clientes"),
                                {QStringLiteral("F2 - Clientes"), QStringLiteral("F3 - Não clientes"),
                                 QStringLiteral("F5 - Todos")},
                                m_clientes));
    escolhas->addWidget(escolha(QStringLiteral("Cadastro de Fornecedores"),
                                {QStringLiteral("F6 - Fornecedores"), QStringLiteral("F7 - Não fornecedores"),
                                 QStringLiteral("F8 - Todos")},
                                m_fornecedores));

    auto *btaplicar = novoBotao(QStringLiteral("&Aplicar"), "btaplicar");
    // The default button: Enter in a text field applies the filter.
    btaplicar->setDefault(true);
    auto *btlimpar = novoBotao(QStringLiteral("&Limpar"), "btlimpar");
    connect(btaplicar, &QPushButton::clicked, this, &QDialog::accept);
    connect(btlimpar, &QPushButton::clicked, this, &frmfiltrocli::limpa);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btaplicar);
    botoes->addWidget(btlimpar);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(escolhas);
    layout->addLayout(botoes);

    // mostra checks one option in each group from `atual`, so filtro reads a Marca id instead of
    // -1.
    mostra(atual);
    m_campos.first()->setFocus();
    setMinimumWidth(640);
}

std::optional<FiltroClientes> frmfiltrocli::pergunta(const FiltroClientes &atual, QWidget *pai)
{
    frmfiltrocli janela(atual, pai);
    // Esc or closing the window gives nothing, and the caller keeps its current filter.
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.filtro();
}

FiltroClientes frmfiltrocli::filtro() const
{
    FiltroClientes filtro;
    for (int i = 0; i < m_campos.size(); ++i)
        filtro.*camposFiltro[i].texto = m_campos.at(i)->text();
    filtro.cliente = Marca(m_clientes->checkedId());
    filtro.fornecedor = Marca(m_fornecedores->checkedId());
    return filtro;
}

void frmfiltrocli::limpa()
{
    // A default FiltroClientes empties every field and checks the options its default Marca values
    // name.
    mostra({});
    m_campos.first()->setFocus();
}

void frmfiltrocli::mostra(const FiltroClientes &filtro)
{
    for (int i = 0; i < m_campos.size(); ++i)
        m_campos.at(i)->setText(filtro.*camposFiltro[i].texto);
    // button() finds the option by its Marca id; the group is exclusive, so checking it unchecks
    // the other two.
    m_clientes->button(int(filtro.cliente))->setChecked(true);
    m_fornecedores->button(int(filtro.fornecedor))->setChecked(true);
}

void frmfiltrocli::keyPressEvent(QKeyEvent *evento)
{
    struct Atalho {
        Qt::Key tecla;
        QButtonGroup *grupo;
        Marca marca;
    };
    const Atalho atalhos[] = {
        {Qt::Key_F2, m_clientes, Marca::Sim},     {Qt::Key_F3, m_clientes, Marca::Nao},
        {Qt::Key_F5, m_clientes, Marca::Todos},   {Qt::Key_F6, m_fornecedores, Marca::Sim},
        {Qt::Key_F7, m_fornecedores, Marca::Nao}, {Qt::Key_F8, m_fornecedores, Marca::Todos},
    };
    for (const Atalho &a : atalhos) {
        if (evento->key() == a.tecla) {
            // The key is taken here and not passed on to QDialog.
            a.grupo->button(int(a.marca))->setChecked(true);
            return;
        }
    }
    // Up and Down move the focus like Shift+Tab and Tab; every other key, Esc and Enter included,
    // keeps QDialog's handling.
    if (evento->key() == Qt::Key_Up)
        focusPreviousChild();
    else if (evento->key() == Qt::Key_Down)
        focusNextChild();
    else
        QDialog::keyPressEvent(evento);
}

} // namespace orvex

/*
 * Builds and runs the dialog that collects a sale's closing data (customer, seller, four
 * identifier fields, delivery address and a service fee) and writes it into the caller's
 * CabecalhoVenda. The constructor fills the fields from that header. Enter on the customer, seller
 * or service code looks the code up in the shop's database, or opens the search given in
 * ExtrasDadosVenda when the field is empty. F-keys jump between fields. On OK, confirma gathers
 * the fields into a DadosVenda and passes it to aplica_dados_venda, which checks the codes and
 * only then copies everything into the header; a refusal is shown and the dialog stays open.
 */
#include "frmdadosvenda.h"

#include "data/banco.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/interacao.h"
#include "data/catalogo.h"
#include "print/terminal.h"
#include "ui/campo_valor.h"
#include "ui/componentes.h"
#include "ui/ordem_campos.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Object names of the four identifier fields. Index i matches cabecalho.id[i] and the terminal
// caption idpdv(i+1), so this order must be kept.
const char *const camposId[] = {"edtid1", "edtid2", "edtid3", "edtid4"};

} // namespace

frmdadosvenda::frmdadosvenda(Terminal &terminal, ExtrasDadosVenda extras, CabecalhoVenda &cabecalho, QWidget *pai)
    : QDialog(pai)
    , m_terminal(terminal)
    , m_extras(std::move(extras))
    , m_cabecalho(cabecalho)
    , m_lbcliente(new QLabel)
    , m_lbvendedor(new QLabel)
{
    setObjectName(QStringLiteral("frmdadosvenda"));
    setWindowTitle(QStringLiteral("Dados adicionais para finalização da venda"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("Dados para encerramento de venda")));
    auto *campos = new QFormLayout;
    QList<QWidget *> ordem; // the keyboard order: the fields as they are laid out
    // Creates a field and caps its length. Code fields accept only digits, and the pattern also
    // accepts an empty text, which is what lets Enter on an empty code open a search; all other
    // fields are upper-cased. Each field is appended to ordem as it is created, so creation order
    // is the keyboard order.
    auto novo = [&ordem](const char *nome, int tamanho, bool numerico = false) {
        auto *c = new QLineEdit;
        c->setObjectName(QString::fromLatin1(nome));
        c->setMaxLength(tamanho);
        if (numerico)
            c->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), c));
        else
            maiusculas(c);
        ordem << c;
        return c;
    };
    m_lbcliente->setObjectName(QStringLiteral("lbcliente"));
    m_lbcliente->setWordWrap(true);
    m_lbvendedor->setObjectName(QStringLiteral("lbvendedor"));
    campos->addRow(QStringLiteral("F2 - Cliente"), novo("edtcliente", 9, true));
    campos->addRow(QString(), m_lbcliente);
    campos->addRow(QStringLiteral("F6 - Vendedor"), novo("edtvendedor", 9, true));
    campos->addRow(QString(), m_lbvendedor);
    // Each identifier is captioned by the terminal text idpdv1 to idpdv4, or by "Identificador n"
    // when that text is empty. The fourth allows 60 characters and the others 30.
    for (int i = 0; i < 4; ++i) {
        const QString legenda = m_terminal.path().texto(QStringLiteral("idpdv%1").arg(i + 1));
        campos->addRow(legenda.isEmpty() ? QStringLiteral("Identificador %1").arg(i + 1) : legenda,
                       novo(camposId[i], i == 3 ? 60 : 30));
    }
    campos->addRow(QStringLiteral("F3 - Endereço de entrega"), novo("edtenderecoentrega", 60));
    campos->addRow(QStringLiteral("Bairro"), novo("edtbairroentrega", 30));
    campos->addRow(QStringLiteral("Cidade"), novo("edtcidadeentrega", 30));
    campos->addRow(QStringLiteral("Observação"), novo("edtobsentrega", 60));
    campos->addRow(QStringLiteral("F9 - Serviço"), novo("edtservico", 9, true));
    campos->addRow(QStringLiteral("Descrição do serviço"), novo("edtdescricaoservico", 40));
    m_edtvalorservico = new CampoValor(QStringLiteral("edtvalorservico"));
    // The value field is not made by novo, so it is appended by hand; it is the last field in the
    // keyboard order.
    ordem << m_edtvalorservico;
    campos->addRow(QStringLiteral("Valor do serviço R$"), m_edtvalorservico);
    layout->addLayout(campos);
    // Enter and the arrows walk the fields; a field that looks something up
    // on Enter does so first (its filter is installed after the order's).
    m_ordem = new OrdemCampos(this, ordem);
    for (QWidget *c : std::as_const(ordem))
        c->installEventFilter(this);

    auto *botoes = new QHBoxLayout;
    auto botao = [this, botoes](const QString &texto, auto acao) {
        auto *b = novoBotao(texto);
        connect(b, &QPushButton::clicked, this, acao);
        botoes->addWidget(b);
    };
    botao(QStringLiteral("F7 - Carregar do cadastro "), [this] { entregaDoCadastro(); });
    // Clearing m_cliente makes F7 open the customer search again instead of copying the old
    // address. The header itself is not touched here; an empty code field reaches confirma as 0
    // and is refused.
    botao(QStringLiteral("&Limpar dados do cliente"), [this] {
        m_cliente = {};
        campo("edtcliente")->clear();
        m_lbcliente->clear();
    });
    botoes->addStretch();
    botao(QStringLiteral("ENTER - OK"), [this] { confirma(); });
    botao(QStringLiteral("ESC - Voltar"), [this] { reject(); });
    layout->addLayout(botoes);

    // The sale as it stands; the consumer counts as no customer here.
    if (m_cabecalho.cliente <= 0) {
        // This writes into the caller's header before any confirmation, so the consumer stays
        // there even when the dialog is cancelled.
        m_cabecalho.cliente = m_terminal.consumidor().codigo;
        m_cabecalho.nomeCliente = m_terminal.consumidor().nome;
    }
    for (int i = 0; i < 4; ++i)
        campo(camposId[i])->setText(m_cabecalho.id[i]);
    campo("edtenderecoentrega")->setText(m_cabecalho.enderecoEntrega);
    campo("edtbairroentrega")->setText(m_cabecalho.bairroEntrega);
    campo("edtcidadeentrega")->setText(m_cabecalho.cidadeEntrega);
    campo("edtobsentrega")->setText(m_cabecalho.obsEntrega);
    // A code of 0 or less is shown as an empty field rather than "0"; the service code below works
    // the same way.
    if (m_cabecalho.vendedor > 0)
        campo("edtvendedor")->setText(QString::number(m_cabecalho.vendedor));
    m_lbvendedor->setText(m_cabecalho.nomeVendedor);
    if (m_cabecalho.codigoServico > 0)
        campo("edtservico")->setText(QString::number(m_cabecalho.codigoServico));
    campo("edtdescricaoservico")->setText(m_cabecalho.descricaoServico);
    m_edtvalorservico->defineValor(m_cabecalho.valorServico);
    // The consumer, or a code no longer in the register, leaves the customer field empty and
    // focused. leCliente runs only for other codes; when it succeeds it fills the data panel and
    // focus goes to the first identifier.
    if (m_cabecalho.cliente == m_terminal.consumidor().codigo || !leCliente(m_cabecalho.cliente)) {
        campo("edtcliente")->clear();
        campo("edtcliente")->setFocus();
    } else {
        campo("edtcliente")->setText(QString::number(m_cabecalho.cliente));
        campo(camposId[0])->setFocus();
    }
}

bool frmdadosvenda::edita(Terminal &terminal, ExtrasDadosVenda extras, CabecalhoVenda &cabecalho, QWidget *pai)
{
    frmdadosvenda janela(terminal, std::move(extras), cabecalho, pai);
    // The header is held by reference, so after a true result the caller's own header already
    // holds what confirma wrote.
    return janela.exec() == QDialog::Accepted;
}

QLineEdit *frmdadosvenda::campo(const char *nome) const
{
    // Finds the field by object name among the dialog's descendants. Every name passed in this
    // file is one created in the constructor.
    return findChild<QLineEdit *>(QString::fromLatin1(nome));
}

// Shows the customer's data as the fiscal document will carry it.
bool frmdadosvenda::leCliente(int codigo)
{
    // Loads the whole customer row into m_cliente, which entregaDoCadastro and servico_do_cliente
    // read later. On a failed query or an unknown code, m_cliente keeps its previous record and
    // the label is left unchanged.
    auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT * FROM cliente WHERE codigo = ?"), {codigo});
    if (!q || !q->next())
        return false;
    m_cliente = q->record();
    auto t = [this](const char *c) { return m_cliente.value(QString::fromLatin1(c)).toString(); };
    m_lbcliente->setText(t("nome") + QStringLiteral("\nCPF/CNPJ: ") + t("cnpj") + QStringLiteral("  RG/IE: ") + t("ie") +
                         u'\n' + t("endereco") + QStringLiteral(", ") + t("numero") + u' ' + t("complemento") +
                         QStringLiteral(" - ") + t("bairro") + QStringLiteral(" - ") + t("cep") + u' ' + t("cidade") +
                         u'/' + t("uf") + QStringLiteral("\nFone: ") + t("fone") + QStringLiteral("  E-mail NF-e: ") +
                         t("email_nfe"));
    return true;
}

// An unknown code beeps and alerts, and leaves the field and label as they were. On success the
// code is rewritten from the parsed number, so "007" becomes "7", and focus moves past the seller
// field.
void frmdadosvenda::leVendedor(int codigo)
{
    const auto nome = nome_funcionario(m_terminal.dm().banco(), codigo);
    if (!nome) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("O cadastro solicitado não foi encontrado !"));
        return;
    }
    campo("edtvendedor")->setText(QString::number(codigo));
    m_lbvendedor->setText(*nome);
    m_ordem->avanca(campo("edtvendedor"));
}

void frmdadosvenda::leServico(int codigo)
{
    // On success the description and price come from the service register, and focus jumps
    // straight to the value so the price can be adjusted, skipping the description field.
    auto q = m_terminal.dm().banco().consulta(QStringLiteral("SELECT descricao, valor FROM servicos WHERE codigo = ?"), {codigo});
    if (!q || !q->next()) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(QStringLiteral("O cadastro solicitado não foi encontrado !"));
        return;
    }
    campo("edtservico")->setText(QString::number(codigo));
    campo("edtdescricaoservico")->setText(q->value(0).toString());
    m_edtvalorservico->defineValor(q->value(1).toDouble());
    m_edtvalorservico->setFocus();
}

void frmdadosvenda::entregaDoCadastro()
{
    if (m_cliente.isEmpty()) {
        // With no customer loaded, the search opens starting from code 0. A cancelled search, no
        // search function, or an unknown code returns here without touching any field.
        const auto codigo = m_extras.pesquisaCliente ? m_extras.pesquisaCliente(0) : std::nullopt;
        if (!codigo || !leCliente(*codigo))
            return;
        campo("edtcliente")->setText(QString::number(*codigo));
    }
    auto t = [this](const char *c) { return m_cliente.value(QString::fromLatin1(c)).toString(); };
    // Builds "endereco, numero complemento" and trims it: "RUA A", "10" and an empty complemento
    // give "RUA A, 10". The observation field is filled with the customer's phone.
    campo("edtenderecoentrega")->setText((t("endereco") + QStringLiteral(", ") + t("numero") + u' ' + t("complemento")).trimmed());
    campo("edtbairroentrega")->setText(t("bairro"));
    campo("edtcidadeentrega")->setText(t("cidade") + u' ' + t("uf"));
    campo("edtobsentrega")->setText(t("fone"));
}

std::optional<QString> aplica_dados_venda(const Banco &loja, const DadosVenda &d, CabecalhoVenda &c)
{
    // Every check runs before the first write to c, so a refusal leaves the header exactly as it
    // was.
    if (d.cliente <= 0)
        return QStringLiteral("Selecione um cliente ou crie o cadastro !");
    const QString naoEncontrado = QStringLiteral("O cadastro solicitado não foi encontrado !");
    auto q = loja.consulta(QStringLiteral("SELECT nome FROM cliente WHERE codigo = ?"), {d.cliente});
    if (!q || !q->next())
        return naoEncontrado;
    const QString nomeCliente = q->value(0).toString();
    std::optional<QString> nomeVendedor;
    // A seller code of 0 or less skips the lookup and leaves c.vendedor and c.nomeVendedor
    // untouched. A positive code must exist in the register.
    if (d.vendedor > 0 && !(nomeVendedor = nome_funcionario(loja, d.vendedor)))
        return naoEncontrado;
    c.cliente = d.cliente;
    c.nomeCliente = nomeCliente;
    for (int i = 0; i < 4; ++i)
        c.id[i] = d.id[i].trimmed();
    c.enderecoEntrega = d.enderecoEntrega;
    c.bairroEntrega = d.bairroEntrega;
    c.cidadeEntrega = d.cidadeEntrega;
    c.obsEntrega = d.obsEntrega;
    c.codigoServico = d.codigoServico;
    // Without a service code, the description and value are cleared even if something was typed.
    // With one, the value is rounded to two decimals by arredonda_abnt.
    c.descricaoServico = d.codigoServico > 0 ? d.descricaoServico : QString();
    c.valorServico = d.codigoServico > 0 ? arredonda_abnt(d.valorServico, 2) : 0;
    if (nomeVendedor) {
        c.vendedor = d.vendedor;
        c.nomeVendedor = *nomeVendedor;
    }
    return std::nullopt;
}

void frmdadosvenda::confirma()
{
    DadosVenda d;
    // An empty code field gives 0 through toInt. For the customer that means a refusal, for the
    // service no service, and for the seller the sale keeps its seller.
    d.cliente = campo("edtcliente")->text().toInt();
    for (int i = 0; i < 4; ++i)
        d.id[i] = campo(camposId[i])->text();
    d.enderecoEntrega = campo("edtenderecoentrega")->text();
    d.bairroEntrega = campo("edtbairroentrega")->text();
    d.cidadeEntrega = campo("edtcidadeentrega")->text();
    d.obsEntrega = campo("edtobsentrega")->text();
    d.codigoServico = campo("edtservico")->text().toInt();
    d.descricaoServico = campo("edtdescricaoservico")->text();
    d.valorServico = m_edtvalorservico->valor();
    d.vendedor = campo("edtvendedor")->text().toInt();
    if (const auto recusa = aplica_dados_venda(m_terminal.dm().banco(), d, m_cabecalho)) {
        m_terminal.interacao().bipe();
        m_terminal.interacao().alerta(*recusa);
        // Focus returns to the customer field after any refusal, including one caused by an
        // unknown seller.
        campo("edtcliente")->setFocus();
        return;
    }
    accept();
}

bool frmdadosvenda::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only Enter is handled here. Other keys go on to the keyboard order's filter and to the field
    // itself.
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    const bool enter = tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
    if (!enter)
        return QDialog::eventFilter(objeto, evento);
    auto *c = static_cast<QLineEdit *>(objeto);
    if (c == campo("edtcliente")) {
        std::optional<int> codigo;
        // An empty field opens the search seeded with the header's current customer. A typed code
        // is used directly, since only digits can be entered.
        if (c->text().isEmpty())
            codigo = m_extras.pesquisaCliente ? m_extras.pesquisaCliente(m_cabecalho.cliente) : std::nullopt;
        else
            codigo = c->text().toInt();
        // Each branch returns true, so the keyboard order does not move focus on its own. It
        // advances only through the explicit avanca after a successful lookup.
        if (!codigo)
            return true;
        if (!leCliente(*codigo)) {
            m_terminal.interacao().bipe();
            m_terminal.interacao().alerta(QStringLiteral("O cadastro solicitado não foi encontrado !"));
            return true;
        }
        c->setText(QString::number(*codigo));
        // The customer's own service fee comes with them.
        const ServicoCliente servico = servico_do_cliente(m_terminal.dm().banco(), m_cliente);
        // Choosing a customer overwrites the service fields, even ones the operator filled in. A
        // returned code of 0 empties the service code.
        campo("edtservico")->setText(servico.codigo > 0 ? QString::number(servico.codigo) : QString());
        campo("edtdescricaoservico")->setText(servico.descricao);
        m_edtvalorservico->defineValor(servico.valor);
        m_ordem->avanca(c);
        return true;
    }
    if (c == campo("edtvendedor")) {
        const auto codigo = c->text().isEmpty() ? (m_extras.pesquisaVendedor ? m_extras.pesquisaVendedor() : std::nullopt)
                                                : std::optional<int>(c->text().toInt());
        if (codigo)
            leVendedor(*codigo);
        return true;
    }
    if (c == campo("edtservico")) {
        const auto codigo = c->text().isEmpty() ? (m_extras.pesquisaServico ? m_extras.pesquisaServico() : std::nullopt)
                                                : std::optional<int>(c->text().toInt());
        if (codigo)
            leServico(*codigo);
        return true;
    }
    if (c == m_edtvalorservico)
        m_edtvalorservico->defineValor(m_edtvalorservico->valor());
    // Enter on the observation field confirms instead of moving on. The service fields that follow
    // it are reached with the arrows or F9.
    if (c == campo("edtobsentrega") || c == m_edtvalorservico) {
        confirma();
        return true;
    }
    return false; // the keyboard order moves on
}

// F2, F3, F5, F6 and F9 only move focus; F5 goes to the first identifier although no caption names
// it. F7 copies the delivery address, and any other key (Esc included) gets QDialog's handling.
void frmdadosvenda::keyPressEvent(QKeyEvent *evento)
{
    const std::pair<int, const char *> atalhos[] = {{Qt::Key_F2, "edtcliente"},  {Qt::Key_F3, "edtenderecoentrega"},
                                                    {Qt::Key_F5, "edtid1"},      {Qt::Key_F6, "edtvendedor"},
                                                    {Qt::Key_F9, "edtservico"}};
    for (const auto &[tecla, nome] : atalhos)
        if (evento->key() == tecla) {
            campo(nome)->setFocus();
            return;
        }
    switch (evento->key()) {
    case Qt::Key_F7:
        entregaDoCadastro();
        return;
    default:
        QDialog::keyPressEvent(evento);
    }
}

} // namespace orvex

/*
 * Modal dialog for a cash reinforcement, withdrawal or expense on the open shift. It gathers the
 * value, payment method, description and document, and shows the shift's operator and the
 * authoriser as read-only fields. Each operation button calls a MovimentosCaixa member through a
 * member pointer with the typed texts. The dialog closes only when that call succeeds. The event
 * filter turns Enter into "next field". The method field accepts only shortcut letters, clearing,
 * or the search, never free text.
 */
#include "frmsuprimento.h"

#include "ui/campo_valor.h"
#include "ui/componentes.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

// A size of 0 leaves the field's default maximum length unchanged.
QLineEdit *novoCampo(const char *nome, int tamanho = 0)
{
    auto *c = new QLineEdit;
    c->setObjectName(QString::fromLatin1(nome));
    if (tamanho > 0)
        c->setMaxLength(tamanho);
    return c;
}

// Read-only and unfocusable, so Enter and Tab skip these fields.
QLineEdit *campoLeitura(const char *nome, const QString &texto)
{
    auto *c = novoCampo(nome);
    c->setText(texto);
    c->setReadOnly(true);
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

bool eh_enter(const QKeyEvent *tecla)
{
    // Covers both the main Return key and the keypad Enter.
    return tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter;
}

} // namespace

frmsuprimento::frmsuprimento(MovimentosCaixa &movimentos, BuscaForma buscaForma, QWidget *pai)
    : QDialog(pai)
    , m_movimentos(movimentos)
    , m_buscaForma(std::move(buscaForma))
    , m_edtvalor(new CampoValor(QStringLiteral("edtvalor")))
    , m_edtforma(novoCampo("edtforma", 21))
    , m_edtdescricao(novoCampo("edtdescricao", 60))
    , m_edtdocumento(novoCampo("edtdocumento", 10))
{
    setObjectName(QStringLiteral("frmsuprimento"));
    setWindowTitle(QStringLiteral("Suprimento"));
    m_edtvalor->setMaxLength(14);
    // Only the four editable fields are filtered, because the read-only ones never take focus.
    for (QLineEdit *c : {static_cast<QLineEdit *>(m_edtvalor), m_edtforma, m_edtdescricao, m_edtdocumento})
        c->installEventFilter(this);
    // Leaving the value for another field shows it with two decimals.
    connect(m_edtvalor, &CampoValor::saiu, this, [this] { m_edtvalor->defineValor(m_edtvalor->valor()); });
    maiusculas(m_edtdescricao);

    auto *btforma = novoBotao(QStringLiteral("..."), "btforma");
    connect(btforma, &QPushButton::clicked, this, &frmsuprimento::escolheForma);

    auto *campos = new QGridLayout;
    campos->addWidget(new QLabel(QStringLiteral("Valor R$")), 0, 0);
    campos->addWidget(m_edtvalor, 1, 0);
    campos->addWidget(new QLabel(QStringLiteral("Forma")), 0, 1);
    campos->addWidget(m_edtforma, 1, 1);
    campos->addWidget(btforma, 1, 2);
    campos->addWidget(new QLabel(QStringLiteral("Descrição")), 2, 0, 1, 3);
    campos->addWidget(m_edtdescricao, 3, 0, 1, 3);
    campos->addWidget(new QLabel(QStringLiteral("Documento")), 4, 0);
    campos->addWidget(m_edtdocumento, 5, 0);
    campos->addWidget(new QLabel(QStringLiteral("Operador")), 6, 0);
    campos->addWidget(campoLeitura("edtoperador", m_movimentos.operadorTurno()), 7, 0, 1, 3);
    campos->addWidget(new QLabel(QStringLiteral("Autorizado por")), 8, 0);
    campos->addWidget(campoLeitura("edtautorizado", m_movimentos.autorizador()), 9, 0, 1, 3);

    auto *botoes = new QHBoxLayout;
    // Each button pairs its caption with an object name and the MovimentosCaixa member it calls.
    // The & marks the Alt shortcut letter.
    const struct {
        const char *texto, *nome;
        Operacao operacao;
    } operacoes[] = {{"&Suprimento", "btsuprimento", &MovimentosCaixa::suprimento},
                     {"S&angria", "btsangria", &MovimentosCaixa::sangria},
                     {"&Despesa", "btdespesa", &MovimentosCaixa::despesa}};
    for (const auto &o : operacoes) {
        auto *b = novoBotao(QString::fromLatin1(o.texto), o.nome);
        connect(b, &QPushButton::clicked, this, [this, operacao = o.operacao] { executa(operacao); });
        botoes->addWidget(b);
    }
    botoes->addStretch();
    auto *voltar = novoBotao(QStringLiteral("ESC - Voltar"), "btvoltar");
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(voltar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("Operação com valores")));
    layout->addLayout(campos);
    layout->addLayout(botoes);
    // Keeps Tab, and the Enter that becomes focusNextChild, moving from value to method to
    // description to document.
    setTabOrder(m_edtvalor, m_edtforma);
    setTabOrder(m_edtforma, m_edtdescricao);
    setTabOrder(m_edtdescricao, m_edtdocumento);
}

void frmsuprimento::mostra(Terminal &terminal, ExtrasCaixa extras, BuscaForma buscaForma, QWidget *pai)
{
    MovimentosCaixa movimentos(terminal, extras);
    frmsuprimento janela(movimentos, std::move(buscaForma), pai);
    janela.exec();
}

QLineEdit *frmsuprimento::campo(const QString &nome) const
{
    return findChild<QLineEdit *>(nome);
}

QPushButton *frmsuprimento::botao(const QString &nome) const
{
    return findChild<QPushButton *>(nome);
}

void frmsuprimento::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_ativado)
        return;
    m_ativado = true;
    // Runs only on the first show. The value starts at 0, and the method starts as the shift's
    // change method.
    m_edtvalor->defineValor(0);
    m_edtforma->setText(m_movimentos.formaTroco());
    m_edtvalor->setFocus();
    m_edtvalor->selectAll();
}

void frmsuprimento::executa(Operacao operacao)
{
    // The value is passed as the typed text, not as a number, so the operation does its own
    // parsing and validation.
    const LancamentoCaixa lancamento{m_edtvalor->text(), m_edtforma->text(), m_edtdescricao->text(), m_edtdocumento->text()};
    // On failure the dialog stays open with the fields as typed, so the operator can correct them.
    if ((m_movimentos.*operacao)(lancamento))
        accept();
}

void frmsuprimento::escolheForma()
{
    // Without a search function the "..." button and Enter on an empty method field do nothing.
    if (!m_buscaForma)
        return;
    // Leaving the search without a choice keeps the current method and the focus.
    if (const auto forma = m_buscaForma()) {
        m_edtforma->setText(*forma);
        m_edtdescricao->setFocus();
    }
}

// The method is chosen, never typed: a letter takes the method with that
// shortcut, Backspace and Delete clear it, Enter on an empty field searches.
bool frmsuprimento::teclaNaForma(QKeyEvent *tecla)
{
    // Enter on a filled field falls through: "\r" is not printable, so false is returned and the
    // event filter moves to the next field.
    if (eh_enter(tecla) && m_edtforma->text().isEmpty()) {
        escolheForma();
        return true;
    }
    if (tecla->key() == Qt::Key_Backspace || tecla->key() == Qt::Key_Delete) {
        m_edtforma->clear();
        return true;
    }
    const QString texto = tecla->text();
    // Navigation keys such as Tab and the arrows are not handled here, so the field keeps them.
    if (texto.size() != 1 || !texto.at(0).isPrint())
        return false;
    // Any printable character is consumed. A letter with no matching shortcut, a digit or a symbol
    // changes nothing.
    if (texto.at(0).isLetter())
        if (const auto forma = m_movimentos.formaPorAtalho(texto.at(0)))
            m_edtforma->setText(*forma);
    return true;
}

bool frmsuprimento::eventFilter(QObject *objeto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(objeto, evento);
    auto *tecla = static_cast<QKeyEvent *>(evento);
    // The method field gets its own keys first. Only what it leaves reaches the Enter handling
    // below.
    if (objeto == m_edtforma && teclaNaForma(tecla))
        return true;
    // Enter moves to the next field instead of pressing the default button.
    if (eh_enter(tecla)) {
        focusNextChild();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace orvex

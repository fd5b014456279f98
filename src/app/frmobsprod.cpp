/*
 * Edits one product's notes. edita reads them through AcoesProduto and opens the window only when
 * the read succeeded. salva hands the typed text back to AcoesProduto and closes with accept only
 * when saving succeeds. The window keeps a reference to the AcoesProduto it was given, so that
 * object must outlive the window.
 */
#include "frmobsprod.h"

#include "acoes_produto.h"

#include "ui/componentes.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

frmobsprod::frmobsprod(const AcoesProduto &acoes, int codigo, const QString &notas, QWidget *pai)
    : QDialog(pai)
    , m_acoes(acoes)
    , m_codigo(codigo)
    , m_memo(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("frmobsprod"));
    setWindowTitle(QStringLiteral("Edição de informações"));
    m_memo->setObjectName(QStringLiteral("memo"));
    m_memo->setPlainText(notas);

    auto *salvar = new QPushButton(QStringLiteral("&Salvar"));
    salvar->setObjectName(QStringLiteral("btsalvar"));
    // Never auto-default and never focused, so the keyboard stays in the memo. The &S mnemonic
    // still lets Alt+S save.
    salvar->setAutoDefault(false);
    salvar->setFocusPolicy(Qt::NoFocus);
    connect(salvar, &QPushButton::clicked, this, &frmobsprod::salva);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(salvar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("Informações complementares - Produto")));
    layout->addWidget(m_memo, 1);
    layout->addLayout(botoes);
    m_memo->setFocus();
    resize(600, 420);
}

bool frmobsprod::edita(const AcoesProduto &acoes, int codigo, QWidget *pai)
{
    const std::optional<QString> notas = acoes.leObservacoes(codigo);
    // A failed read returns false without opening the window.
    if (!notas)
        return false;
    frmobsprod janela(acoes, codigo, *notas, pai);
    // True only when salva accepted, that is, after a successful save. Esc or closing the window
    // gives false.
    return janela.exec() == QDialog::Accepted;
}

void frmobsprod::salva()
{
    // A failed save leaves the window open with the memo untouched.
    if (m_acoes.salvaObservacoes(m_codigo, m_memo->toPlainText()))
        accept();
}

} // namespace orvex

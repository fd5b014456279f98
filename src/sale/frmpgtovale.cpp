/*
 * Looks up an open shopping voucher by the number typed and confirms it as a payment. procura
 * replaces m_vale with the result of vale_em_aberto and mirrors it on the three labels, clearing
 * them when nothing is found. confirma repeats the lookup if the field no longer matches the
 * voucher shown, and accepts only a complete voucher. Enter on the number field drives both steps
 * through eventFilter. escolhe returns m_vale only after acceptance.
 */
#include "frmpgtovale.h"

#include "data/funcoes.h"
#include "data/interacao.h"
#include "ui/componentes.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

frmpgtovale::frmpgtovale(const Banco &loja, Interacao &interacao, QWidget *pai)
    : QDialog(pai)
    , m_loja(loja)
    , m_interacao(interacao)
    , m_edtnumero(new QLineEdit)
    , m_lbcliente(new QLabel)
    , m_lbdata(new QLabel)
    , m_lbvalor(new QLabel)
{
    setObjectName(QStringLiteral("frmpgtovale"));
    setWindowTitle(QStringLiteral("Pagamento com VALE COMPRAS"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("Pagamento com VALE COMPRAS")));
    auto *campos = new QFormLayout;
    m_edtnumero->setObjectName(QStringLiteral("edtnumero"));
    m_edtnumero->setMaxLength(13);
    // The dialog filters the field's key presses, so Enter runs eventFilter's lookup-or-confirm
    // step.
    m_edtnumero->installEventFilter(this);
    m_lbcliente->setObjectName(QStringLiteral("lbcliente"));
    m_lbvalor->setObjectName(QStringLiteral("lbvalor"));
    campos->addRow(QStringLiteral("Número do vale"), m_edtnumero);
    campos->addRow(QStringLiteral("Cliente"), m_lbcliente);
    campos->addRow(QStringLiteral("Emissão"), m_lbdata);
    campos->addRow(QStringLiteral("Valor R$"), m_lbvalor);
    layout->addLayout(campos);
    auto *botoes = new QHBoxLayout;
    auto *ok = novoBotao(QStringLiteral("&Ok"));
    auto *voltar = novoBotao(QStringLiteral("ESC - Voltar"));
    connect(ok, &QPushButton::clicked, this, &frmpgtovale::confirma);
    connect(voltar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(voltar);
    layout->addLayout(botoes);
}

std::optional<ValeCompras> frmpgtovale::escolhe(const Banco &loja, Interacao &interacao, QWidget *pai)
{
    frmpgtovale janela(loja, interacao, pai);
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.m_vale;
}

void frmpgtovale::procura()
{
    // A failed lookup also discards any voucher found before, so confirma's checks then fail.
    m_vale = vale_em_aberto(m_loja, m_edtnumero->text());
    if (!m_vale) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Documento não encontrado !!"));
    }
    // Example: customer 42 named ANA shows as "42 - ANA".
    m_lbcliente->setText(m_vale ? QString::number(m_vale->cliente) + QStringLiteral(" - ") + m_vale->nomeCliente : QString());
    m_lbdata->setText(m_vale ? m_vale->data.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    m_lbvalor->setText(m_vale ? formata_valor(m_vale->valor).trimmed() : QString());
}

void frmpgtovale::confirma()
{
    // The number may have been edited after the voucher shown was found.
    if (m_vale && m_vale->numero != m_edtnumero->text().trimmed())
        procura();
    // Even a voucher that was found is refused when its value or customer code is zero or
    // negative, or its number is empty.
    if (!m_vale || m_vale->valor <= 0 || m_vale->cliente <= 0 || m_vale->numero.isEmpty()) {
        m_interacao.bipe();
        m_interacao.alerta(QStringLiteral("Falta dados para realizar a operação !!"));
        return;
    }
    accept();
}

// Enter looks the number up; Enter again, with a voucher found, confirms it.
bool frmpgtovale::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == m_edtnumero && evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(evento)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // The first Enter looks the number up. A second Enter with the same trimmed number
            // confirms it. Editing the number makes the next Enter look it up again.
            if (m_vale && m_vale->numero == m_edtnumero->text().trimmed())
                confirma();
            else
                procura();
            // Returning true consumes the Enter, so neither the line edit nor the dialog handles
            // it.
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

} // namespace orvex

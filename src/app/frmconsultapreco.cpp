/*
 * Builds the read-only price check window for one entry line and reports whether the operator
 * chose to sell. Each field becomes a selectable label named after its field. The price is
 * formatted, trimmed and drawn bold at twice the normal size. vender runs the window modally and
 * turns its result into a yes or no.
 */
#include "frmconsultapreco.h"

#include "data/funcoes.h"
#include "ui/componentes.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orvex {

namespace {

// A label the operator can select and copy from but not edit. Its object name lets it be found by
// name with findChild.
QLabel *valor(const QString &texto, const char *nome)
{
    auto *rotulo = new QLabel(texto);
    rotulo->setObjectName(QString::fromLatin1(nome));
    rotulo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return rotulo;
}

} // namespace

frmconsultapreco::frmconsultapreco(const ConsultaPreco &linha, QWidget *pai)
    : QDialog(pai)
{
    setObjectName(QStringLiteral("frmconsultapreco"));
    setWindowTitle(QStringLiteral("Consulta de preço"));

    auto *campos = new QFormLayout;
    campos->addRow(QStringLiteral("Referência"), valor(linha.ref, "lbref"));
    campos->addRow(QStringLiteral("Código de barras"), valor(linha.barra, "lbbarra"));
    campos->addRow(QStringLiteral("Descrição"), valor(linha.descricao, "lbdescricao"));
    campos->addRow(QStringLiteral("Unidade"), valor(linha.un, "lbun"));
    campos->addRow(QStringLiteral("Marca"), valor(linha.marca, "lbmarca"));
    // Trimmed, so no spaces around formata_valor's text widen the enlarged label.
    QLabel *preco = valor(formata_valor(linha.preco).trimmed(), "lbpreco");
    QFont grande = preco->font();
    grande.setBold(true);
    // Doubling the point size: a 9-point font becomes 18.
    grande.setPointSizeF(grande.pointSizeF() * 2);
    preco->setFont(grande);
    campos->addRow(QStringLiteral("Preço R$"), preco);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("CONSULTAR PREÇO DE PRODUTO")));
    layout->addLayout(campos);
    layout->addLayout(novosBotoes(this, QStringLiteral("ESC - Voltar"), QStringLiteral("ENTER - Vender")));
}

bool frmconsultapreco::vender(const ConsultaPreco &linha, QWidget *pai)
{
    frmconsultapreco janela(linha, pai);
    // Only Accepted counts as selling. Any other result, such as Esc rejecting the dialog, gives
    // false.
    return janela.exec() == QDialog::Accepted;
}

} // namespace orvex

/*
 * Builds a one-off modal dialog with one upper-cased line edit per delivery-address part, each
 * prefilled from atual by position. When saved, it returns the trimmed texts in the same order.
 */
#include "frmendentrega.h"

#include "ui/componentes.h"

#include <QDialog>
#include <QLineEdit>

namespace orvex {

std::optional<QStringList> edita_endereco_entrega(const QStringList &atual, QWidget *pai)
{
    QDialog dialogo(pai);
    dialogo.setObjectName(QStringLiteral("frmendentrega"));
    dialogo.setWindowTitle(QStringLiteral("Endereço de Entrega"));
    // The columns' widths in the shop's database.
    const std::pair<const char *, int> rotulos[] = {
        {"Endereço", 60}, {"Bairro", 30}, {"Cidade", 30}, {"Obs.", 60}};
    QList<QLineEdit *> campos;
    QList<std::pair<QString, QWidget *>> formulario;
    for (const auto &[rotulo, tamanho] : rotulos) {
        // QStringList::value gives an empty string for a missing position, so a short or empty
        // atual just leaves the later fields blank.
        auto *campo = new QLineEdit(atual.value(int(campos.size())));
        campo->setObjectName(QStringLiteral("edtentrega%1").arg(campos.size() + 1));
        campo->setMaxLength(tamanho);
        maiusculas(campo);
        campos << campo;
        formulario.push_back({QString::fromUtf8(rotulo), campo});
    }
    montaFormulario(&dialogo, QStringLiteral("Endereço de Entrega"), formulario,
                    novosBotoes(&dialogo, QStringLiteral("ESC - Voltar"), QStringLiteral("ENTER - Salvar")));
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    QStringList endereco;
    // The result always has four entries, whatever the length of atual.
    for (const QLineEdit *campo : std::as_const(campos))
        endereco << campo->text().trimmed();
    return endereco;
}

} // namespace orvex

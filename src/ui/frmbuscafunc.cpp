/*
 * Runs the staff pick list: the constructor reads the list and stands on its first row, and each
 * change of the search field moves to the first name the text matches.
 */
#include "frmbuscafunc.h"

#include <QApplication>
#include <QLineEdit>

namespace orvex {

frmbuscafunc::frmbuscafunc(const Banco &banco, QWidget *pai)
    : DialogoBusca(QStringLiteral("Cadastro de Funcionários"), QStringLiteral("Atendentes / Vendedores"),
                   QStringLiteral("ESC - Voltar"), pai)
    , m_lista(banco)
{
    setObjectName(QStringLiteral("frmbuscafunc"));
    defineModelo(&m_lista);
    m_lista.abre();
    posiciona(0);
}

std::optional<QSqlRecord> frmbuscafunc::escolhe(const Banco &banco, QWidget *pai)
{
    frmbuscafunc janela(banco, pai);
    janela.exec();
    return janela.escolhido();
}

void frmbuscafunc::textoMudou(const QString &texto)
{
    if (texto.isEmpty())
        return;
    const int linha = m_lista.posicao(texto);
    if (linha >= 0) {
        posiciona(linha);
        return;
    }
    // The field never holds text that matches no name.
    QApplication::beep();
    // Dropping the last character calls textoMudou again with text that did match, e.g. "ANX"
    // becomes "AN" and the grid stays on the row "AN" found.
    campoBusca()->setText(texto.chopped(1));
}

} // namespace orvex

/*
 * Builds the free-text dialog: a title, a multi-line editor holding the given text, and the cancel
 * and ok buttons. edita runs it modally and returns the editor's text only when the dialog was
 * accepted, which F2 does through keyPressEvent.
 */
#include "frmobscf.h"

#include "ui/componentes.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace orvex {

frmobscf::frmobscf(const QString &texto, const QString &legenda, const QString &pergunta, QWidget *pai)
    : QDialog(pai)
    , m_memo(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("frmobscf"));
    setWindowTitle(legenda);
    m_memo->setObjectName(QStringLiteral("memo"));
    m_memo->setPlainText(texto);
    // Tab moves focus out of the editor instead of inserting a tab, so the buttons stay reachable
    // from the keyboard.
    m_memo->setTabChangesFocus(true);

    auto *corpo = new QVBoxLayout(this);
    // An empty prompt falls back to the caption.
    corpo->addWidget(novoTitulo(pergunta.isEmpty() ? legenda : pergunta));
    corpo->addWidget(m_memo, 1);
    corpo->addLayout(novosBotoes(this, QStringLiteral("ESC - Cancelar"), QStringLiteral("F2 - Ok")));
    m_memo->setFocus();
    // The cursor goes after the existing text, so typing appends to it.
    m_memo->moveCursor(QTextCursor::End);
    resize(560, 360);
}

std::optional<QString> frmobscf::edita(const QString &texto, const QString &legenda, const QString &pergunta,
                                       QWidget *pai)
{
    frmobscf janela(texto, legenda, pergunta, pai);
    if (janela.exec() != QDialog::Accepted)
        return std::nullopt;
    return janela.texto();
}

QString frmobscf::texto() const
{
    return m_memo->toPlainText();
}

void frmobscf::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_F2) {
        accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

} // namespace orvex

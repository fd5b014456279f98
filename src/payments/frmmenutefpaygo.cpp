/*
 * Shows the card client's options in a list and returns the chosen row's index, or -1 when none is
 * chosen. An event filter on the list sends Enter and digit keys to keyPressEvent, so they act as
 * choices instead of moving the list. escolheLinha checks the row and accepts the dialog.
 */
#include "frmmenutefpaygo.h"

#include "data/interacao.h"
#include "ui/componentes.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QVBoxLayout>

namespace orvex {

frmmenutefpaygo::frmmenutefpaygo(const QString &titulo, const QStringList &opcoes, Interacao &interacao, QWidget *pai)
    : QDialog(pai)
    , m_interacao(interacao)
    , m_lista(new QListWidget)
{
    setObjectName(QStringLiteral("frmmenutefpaygo"));
    setWindowTitle(QStringLiteral("Selecione uma opção"));
    m_lista->setObjectName(QStringLiteral("lista"));
    // Rows follow the order of opcoes, so digit n picks index n-1.
    for (int i = 0; i < opcoes.size(); ++i)
        m_lista->addItem(opcoes.at(i));
    // The first row is marked so Enter picks option 1 at once. With no options the current row is
    // -1, and Enter does nothing.
    m_lista->setCurrentRow(0);
    m_lista->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(titulo));
    layout->addWidget(m_lista);
    connect(m_lista, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) { escolheLinha(m_lista->row(item)); });
    m_lista->setFocus();
}

int frmmenutefpaygo::escolhe(const QString &titulo, const QStringList &opcoes, Interacao &interacao, QWidget *pai)
{
    frmmenutefpaygo janela(titulo, opcoes, interacao, pai);
    // Modal; escolhida stays -1 when the dialog is closed without a choice.
    janela.exec();
    return janela.escolhida();
}

void frmmenutefpaygo::escolheLinha(int linha)
{
    // Out-of-range rows are ignored, so the dialog stays open.
    if (linha < 0 || linha >= m_lista->count())
        return;
    m_escolhida = linha;
    accept();
}

bool frmmenutefpaygo::eventFilter(QObject *objeto, QEvent *evento)
{
    // Other keys, such as the arrows, stay with the list so it can move the mark.
    if (objeto == m_lista && evento->type() == QEvent::KeyPress) {
        auto *tecla = static_cast<QKeyEvent *>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter ||
            (tecla->key() >= Qt::Key_1 && tecla->key() <= Qt::Key_9)) {
            keyPressEvent(tecla);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, evento);
}

void frmmenutefpaygo::keyPressEvent(QKeyEvent *evento)
{
    const int k = evento->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        escolheLinha(m_lista->currentRow());
    } else if (k >= Qt::Key_1 && k <= Qt::Key_9) {
        // Qt's digit keys are consecutive, so Key_3 gives row 2. Options past the ninth can only
        // be reached by moving the mark.
        const int linha = k - Qt::Key_1;
        if (linha >= m_lista->count()) {
            // A digit beyond the list beeps and warns, and the dialog stays open.
            m_interacao.bipe();
            m_interacao.alerta(QStringLiteral("Não existe opção para o número digitado!"));
            return;
        }
        escolheLinha(linha);
    } else if (k == Qt::Key_Escape) {
        m_escolhida = -1;
        reject();
    } else {
        QDialog::keyPressEvent(evento);
    }
}

} // namespace orvex

/*
 * Carries out each operator request of Interacao with a modal dialog parented to m_janela, run
 * with exec and read back once it closes.
 */
#include "interacao_janelas.h"

#include "alertas.h"
#include "frmsenha.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QVBoxLayout>

namespace orvex {

void InteracaoJanelas::bipe()
{
    QApplication::beep();
}

bool InteracaoJanelas::alerta(const QString &mensagem, int modo, const QString &segundaLinha)
{
    frmalerta dlg(mensagem, modo, segundaLinha, m_janela);
    dlg.exec();
    return dlg.confirmado();
}

bool InteracaoJanelas::alertaLista(const QString &mensagem, const QString &segundaLinha, const QStringList &linhas,
                                   bool fixo, int modo)
{
    // With no lines the plain alert is shown, and fixo is not used.
    if (linhas.isEmpty())
        return alerta(mensagem, modo, segundaLinha);
    frmalerta2 dlg(mensagem, segundaLinha, linhas, fixo, m_janela);
    dlg.exec();
    return dlg.confirmado();
}

void InteracaoJanelas::alertaTef(const QString &mensagem, int modo, int esperaMs)
{
    frmalertatef dlg(mensagem, modo, esperaMs, m_janela);
    dlg.exec();
}

void InteracaoJanelas::mensagem(const QString &texto)
{
    QMessageBox caixa(QMessageBox::Information, QApplication::applicationDisplayName(), texto, QMessageBox::Ok, m_janela);
    caixa.setObjectName(QStringLiteral("mensagem"));
    caixa.exec();
}

void InteracaoJanelas::aguarda(const QString &texto, const std::function<void()> &operacao)
{
    // The operation's own local event loops keep the window painted.
    frmespera espera(texto, m_janela);
    espera.show();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    operacao();
    espera.termina();
}

std::optional<Usuario> InteracaoJanelas::senha(int permissao, Autenticador &autenticador)
{
    // The dialog gets this port as its Interacao, so its own alerts appear over the same window.
    frmsenha dlg(permissao, autenticador, *this, m_janela);
    dlg.exec();
    return dlg.usuario();
}

int InteracaoJanelas::escolhe(const QString &titulo, const QStringList &opcoes)
{
    QDialog dlg(m_janela);
    dlg.setWindowTitle(titulo);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(titulo));
    auto *lista = new QListWidget;
    lista->addItems(opcoes);
    lista->setCurrentRow(0);
    layout->addWidget(lista);
    QObject::connect(lista, &QListWidget::itemActivated, &dlg, &QDialog::accept);
    // Only activating an item accepts. Esc gives -1, and an accepted list returns the current row,
    // which starts at 0.
    return dlg.exec() == QDialog::Accepted ? lista->currentRow() : -1;
}

} // namespace orvex

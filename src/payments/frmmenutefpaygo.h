#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace orvex {

class Interacao;

// "Selecione uma opção": a menu of the card client. Enter or a double click
// chooses the marked option, a digit 1..9 chooses that option at once ("Não
// existe opção para o número digitado!" when there is none), Esc leaves (-1).
class frmmenutefpaygo final : public QDialog
{
    Q_OBJECT

public:
    frmmenutefpaygo(const QString &titulo, const QStringList &opcoes, Interacao &interacao, QWidget *pai = nullptr);

    static int escolhe(const QString &titulo, const QStringList &opcoes, Interacao &interacao, QWidget *pai = nullptr);
    int escolhida() const { return m_escolhida; }
    QListWidget *lista() const { return m_lista; }

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void escolheLinha(int linha);

    Interacao &m_interacao;
    QListWidget *m_lista;
    int m_escolhida = -1;
};

} // namespace orvex

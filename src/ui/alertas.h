#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace orvex {

// "Atenção": a message and a second line. Mode 1 offers "ENTER - OK" and
// "ESC - Voltar"; mode 0 only informs.
class frmalerta : public QDialog
{
    Q_OBJECT
public:
    frmalerta(const QString &mensagem, int modo, const QString &segundaLinha, QWidget *parent = nullptr);
    bool confirmado() const { return m_confirmado; }

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    void ok();
    int m_modo;
    bool m_confirmado = false;
};

// The alert with a list of lines below the message, fixed pitch when asked.
class frmalerta2 : public QDialog
{
    Q_OBJECT
public:
    frmalerta2(const QString &mensagem, const QString &segundaLinha, const QStringList &linhas, bool fixo,
               QWidget *parent = nullptr);
    bool confirmado() const { return m_confirmado; }

protected:
    void keyPressEvent(QKeyEvent *evento) override;

private:
    bool m_confirmado = false;
};

// The payment alert: with a waiting time its OK button counts the seconds
// down ("OK (5)") and the dialog closes itself as confirmed.
class frmalertatef : public QDialog
{
    Q_OBJECT
public:
    frmalertatef(const QString &mensagem, int modo, int esperaMs, QWidget *parent = nullptr);
    QString textoBotao() const;

private:
    void passa();
    QPushButton *m_ok;
    QTimer *m_relogio;
    int m_restante;
};

// The wait window of a long operation: the text in red, no button; the
// operator's keys wait, Esc included, until the operation closes it.
class frmespera : public QDialog
{
    Q_OBJECT
public:
    explicit frmespera(const QString &texto, QWidget *parent = nullptr);
    // Closes the window once the operation is over.
    void termina();

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void reject() override {}

private:
    bool m_terminada = false;
};

} // namespace orvex

/*
 * Builds the program's small modal dialogs: a plain alert, an alert with a list of lines, a
 * payment alert whose OK can count down and close itself, and a wait window. They all take their
 * centered, word-wrapped text from rotulo. The list alert calls ajustaTabela when its lines form a
 * fixed-pitch table. frmalerta and frmalerta2 record a confirmation that the caller reads through
 * confirmado() once exec returns; frmespera stays open through keys and close requests until
 * termina is called.
 */
#include "alertas.h"

#include "componentes.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>

namespace orvex {

namespace {

// Makes a centered, word-wrapping label of the given point size and weight whose text cannot be
// selected or clicked.
QLabel *rotulo(const QString &texto, int pontos, bool negrito)
{
    auto *l = new QLabel(texto);
    QFont f = l->font();
    f.setPointSize(pontos);
    f.setBold(negrito);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// A fixed-pitch list is a table: every line whole on one line and every line
// in view, the letters made smaller when the longest would not fit the screen.
void ajustaTabela(QPlainTextEdit *lista, const QStringList &linhas, const QRect &tela)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Courier New is tried first, with the system's fixed-pitch family as the fallback.
    f.setFamilies({QStringLiteral("Courier New"), f.family()});
    f.setBold(true);
    lista->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room outside the text on both sides: the frame plus the document margin rounded up, doubled,
    // plus 8 pixels; a frame of 1 and a margin of 4 give 2 * (1 + 4) + 8 = 18.
    const int margens = 2 * (lista->frameWidth() + qCeil(lista->document()->documentMargin())) + 8;
    QSize tamanho;
    // Tries 16 points down to 8 and keeps the first size that fits; when none fits, the loop ends
    // at 8 points and keeps the size measured there, even if it is too large.
    for (int pontos = 16; pontos >= 8; --pontos) {
        f.setPointSize(pontos);
        const QFontMetrics medida(f);
        int largura = 0;
        for (const QString &linha : linhas)
            largura = std::max(largura, medida.horizontalAdvance(linha));
        // A character and a line to spare: the list's own layout rounds its sizes.
        tamanho = QSize(largura + medida.maxWidth(), int(linhas.size() + 1) * medida.lineSpacing()) + QSize(margens, margens);
        // The table must leave 80 pixels of the available width and 240 of the height free; on a
        // 1280 by 1024 area, a table of 1200 by 784 pixels still fits.
        if (tamanho.width() <= tela.width() - 80 && tamanho.height() <= tela.height() - 240)
            break;
    }
    lista->setFont(f);
    // A minimum rather than a fixed size, so the layout may widen the list but never shrink it
    // below the whole table.
    lista->setMinimumSize(tamanho);
}

} // namespace

frmalerta::frmalerta(const QString &mensagem, int modo, const QString &segundaLinha, QWidget *parent)
    : QDialog(parent)
    , m_modo(modo)
{
    setWindowTitle(QStringLiteral("Atenção"));
    setObjectName(QStringLiteral("frmalerta"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rotulo(mensagem, 14, true));
    layout->addWidget(rotulo(segundaLinha, 12, false));
    auto *botoes = new QHBoxLayout;
    auto *btok = novoBotao(QStringLiteral("ENTER - OK"));
    btok->setObjectName(QStringLiteral("btok"));
    // The OK button shows only in mode 1; any other mode offers "ESC - Voltar" alone.
    btok->setVisible(modo == 1);
    auto *btvoltar = novoBotao(QStringLiteral("ESC - Voltar"));
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btvoltar);
    botoes->addStretch();
    layout->addLayout(botoes);
    connect(btok, &QPushButton::clicked, this, &frmalerta::ok);
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(480);
}

void frmalerta::ok()
{
    // Only mode 1 confirms. In any other mode Enter closes the dialog as rejected, exactly like
    // Esc, and confirmado() stays false.
    m_confirmado = m_modo == 1;
    if (m_confirmado)
        accept();
    else
        reject();
}

void frmalerta::keyPressEvent(QKeyEvent *evento)
{
    // Both Enter keys go through ok, so the mode decides their result; unlisted keys never reach
    // QDialog's own handler.
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ok();
        break;
    case Qt::Key_Escape:
        reject();
        break;
    default:
        break; // other keys do nothing
    }
}

frmalerta2::frmalerta2(const QString &mensagem, const QString &segundaLinha, const QStringList &linhas, bool fixo,
                       QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Atenção"));
    setObjectName(QStringLiteral("frmalerta2"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rotulo(mensagem, 14, true));
    layout->addWidget(rotulo(segundaLinha, 12, false));
    auto *lista = new QPlainTextEdit(linhas.join(u'\n'));
    lista->setObjectName(QStringLiteral("lista"));
    lista->setReadOnly(true);
    lista->setFocusPolicy(Qt::NoFocus);
    // Only a fixed-pitch list is measured as a table, against the available area of the parent's
    // screen, or of the primary screen when there is no parent.
    if (fixo)
        ajustaTabela(lista, linhas, (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry());
    layout->addWidget(lista);
    auto *botoes = new QHBoxLayout;
    auto *btok = novoBotao(QStringLiteral("Enter - Ok"));
    auto *btvoltar = novoBotao(QStringLiteral("ESC - Voltar"));
    botoes->addStretch();
    botoes->addWidget(btok);
    botoes->addWidget(btvoltar);
    botoes->addStretch();
    layout->addLayout(botoes);
    // Both the OK button and Enter set the confirmation before accepting; Esc and "ESC - Voltar"
    // reject and leave it false.
    connect(btok, &QPushButton::clicked, this, [this] {
        m_confirmado = true;
        accept();
    });
    connect(btvoltar, &QPushButton::clicked, this, &QDialog::reject);
    // A table has already set its own minimum, so the dialog takes its size hint, widened to at
    // least 640 pixels; free text gets a plain 640 by 480.
    if (fixo)
        resize(sizeHint().expandedTo(QSize(640, 0)));
    else
        resize(640, 480);
}

void frmalerta2::keyPressEvent(QKeyEvent *evento)
{
    if (evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) {
        m_confirmado = true;
        accept();
    } else if (evento->key() == Qt::Key_Escape) {
        reject();
    }
}

// The seconds left are rounded up: 2500 ms gives 3 and 1000 gives 1. No countdown runs unless
// esperaMs is above zero.
frmalertatef::frmalertatef(const QString &mensagem, int modo, int esperaMs, QWidget *parent)
    : QDialog(parent)
    , m_ok(novoBotao(QStringLiteral("OK")))
    , m_relogio(new QTimer(this))
    , m_restante((esperaMs + 999) / 1000)
{
    Q_UNUSED(modo)
    setWindowTitle(QStringLiteral("Atenção"));
    setObjectName(QStringLiteral("frmalertatef"));
    // In the message below, "\r\n" is replaced before any lone "\r", so a CR-LF pair becomes one
    // line break, not two.
    auto *layout = new QVBoxLayout(this);
    // The label grows one line per carriage return of the message.
    layout->addWidget(rotulo(QString(mensagem).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'), 14, true));
    m_ok->setFocusPolicy(Qt::StrongFocus);
    m_ok->setDefault(true);
    layout->addWidget(m_ok, 0, Qt::AlignCenter);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Without a waiting time the button reads just "OK" and the dialog waits to be pressed; with
    // one, the count shows at once and the timer ticks every second.
    if (esperaMs > 0) {
        m_ok->setText(QStringLiteral("OK (%1)").arg(m_restante));
        connect(m_relogio, &QTimer::timeout, this, &frmalertatef::passa);
        m_relogio->start(1000);
    }
    setMinimumWidth(480);
}

QString frmalertatef::textoBotao() const
{
    // The button's current label, such as "OK (2)" during a countdown or "OK" without one.
    return m_ok->text();
}

void frmalertatef::passa()
{
    // Each tick takes one second off: a count of 3 shows "OK (3)", then "OK (2)" and "OK (1)", and
    // the third tick stops the timer and accepts.
    if (--m_restante <= 0) {
        m_relogio->stop();
        accept();
        return;
    }
    m_ok->setText(QStringLiteral("OK (%1)").arg(m_restante));
}

frmespera::frmespera(const QString &texto, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmespera"));
    setWindowTitle(QStringLiteral("Aguarde"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto *layout = new QVBoxLayout(this);
    QLabel *aviso = rotulo(texto, 14, true);
    aviso->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(aviso);
    setMinimumWidth(420);
    setModal(true);
}

void frmespera::termina()
{
    // The flag makes closeEvent stop ignoring close requests; done then ends exec with Accepted.
    m_terminada = true;
    done(Accepted);
}

void frmespera::keyPressEvent(QKeyEvent *evento)
{
    // Every key, Esc included, is accepted here and goes no further, so no key can close the
    // window.
    evento->accept();
}

void frmespera::closeEvent(QCloseEvent *evento)
{
    // Close requests are ignored until termina has set the flag.
    if (!m_terminada)
        evento->ignore();
}

} // namespace orvex

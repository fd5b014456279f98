/*
 * Shows a PIX charge or refund while FluxoPix drives it. The flow calls the VisorPix overrides,
 * and each one writes the main dialog's labels and, when a second screen is open, the same labels
 * on frmpix_tela2. The public constructors create the flow before monta, because the button
 * lambdas wired there dereference m_fluxo. The first show defers the flow's ativa to the event
 * loop and opens the second screen first, so every later update reaches it. Keys and closing the
 * window only click the two buttons, which hand the decision to the flow, and fecha ends the
 * dialog from the final status.
 */
#include "frmpix.h"

#include "fiscal/qrcode_imagem.h"
#include "print/terminal.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace orvex {

namespace {

const QString titulo = QStringLiteral("Comunicação com PAYER");

// Builds a bold, centred, word-wrapped label of the given point size; the object name lets the
// panels on both screens be found by name.
QLabel *painel(const QString &texto, int pontos, const char *nome)
{
    auto *l = new QLabel(texto);
    l->setObjectName(QString::fromLatin1(nome));
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSize(pontos);
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// Draws each dark module as an escala-pixel square, shifted by the quiet zone. Example: a
// 25-module symbol gives 33 modules; with lado 360 the integer scale is 360 / 33 = 10, so the
// image is 330 pixels square. An empty matrix or a non-positive lado gives a null image.
QImage imagem_qr_pix(const QString &texto, int lado)
{
    const MatrizQr m = qr_matriz(texto);
    if (m.vazia() || lado <= 0)
        return {};
    const int modulos = m.lado + 8; // four modules of quiet zone each side
    // Integer division keeps every module the same whole size; the minimum of 1 keeps each module
    // at least one pixel when modulos exceeds lado.
    const int escala = std::max(1, lado / modulos);
    QImage img(modulos * escala, modulos * escala, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int l = 0; l < m.lado; ++l)
        for (int c = 0; c < m.lado; ++c)
            if (m.escuro(l, c))
                p.fillRect((c + 4) * escala, (l + 4) * escala, escala, escala, Qt::black);
    return img;
}

// frmpix_tela2: the same panels on the second monitor, for the customer.
class frmpix_tela2 : public QWidget
{
public:
    // Has no buttons, so keys stay with the main dialog; frmpix writes these labels directly
    // through the public pointers.
    frmpix_tela2()
    {
        setObjectName(QStringLiteral("frmpix_tela2"));
        setWindowTitle(titulo);
        auto *v = new QVBoxLayout(this);
        v->addWidget(painel(QStringLiteral("PIX - Comunicando"), 20, "topo"));
        v->addWidget(m_mensagem = painel(QStringLiteral("* * *"), 18, "mensagem"));
        v->addWidget(m_forma = painel({}, 16, "forma"));
        v->addWidget(m_valor = painel({}, 24, "valor"));
        v->addWidget(m_tempo = painel(QStringLiteral("0"), 14, "tempo"));
        v->addWidget(m_qr = painel({}, 10, "qrcode"), 1);
    }
    QLabel *m_mensagem, *m_forma, *m_valor, *m_tempo, *m_qr;
};

// This private base constructor only stores the pieces. m_fluxo stays null until a public
// constructor creates it, so monta must run after that.
frmpix::frmpix(PecasPix pecas, QWidget *parent)
    : QDialog(parent)
    , m_pecas(pecas)
{
}

frmpix::frmpix(PecasPix pecas, PedidoPix pedido, QWidget *parent)
    : frmpix(pecas, parent)
{
    m_fluxo = std::make_unique<FluxoPix>(pecas, *this,
                                         std::move(pedido));
    monta();
}

// Builds the flow from e2e, valor and forma instead of a prepared request; the window is laid out
// the same way.
frmpix::frmpix(PecasPix pecas, const QString &e2e, double valor, const QString &forma, QWidget *parent)
    : frmpix(pecas, parent)
{
    m_fluxo = std::make_unique<FluxoPix>(pecas, *this,
                                         e2e, valor, forma);
    monta();
}

frmpix::~frmpix() = default;

void frmpix::monta()
{
    setObjectName(QStringLiteral("frmpix"));
    setWindowTitle(titulo);
    auto *v = new QVBoxLayout(this);
    v->addWidget(m_topo = painel(QStringLiteral("PIX - Comunicando"), 20, "topo"));
    v->addWidget(m_mensagem = painel(QStringLiteral("* * *"), 18, "mensagem"));
    v->addWidget(m_forma = painel({}, 16, "forma"));
    v->addWidget(m_valor = painel({}, 24, "valor"));
    v->addWidget(m_tempo = painel(QStringLiteral("0"), 14, "tempo"));
    v->addWidget(m_qr = painel({}, 10, "qrcode"), 1);
    auto *h = new QHBoxLayout;
    m_cancelar = new QPushButton(QStringLiteral("ESC - Cancelar"));
    m_cancelar->setObjectName(QStringLiteral("btcancelar"));
    m_tentar = new QPushButton(QStringLiteral("ENTER - Tentar Novamente"));
    m_tentar->setObjectName(QStringLiteral("bttentar"));
    // With auto-default off, Enter never clicks whichever button has focus, so keyPressEvent alone
    // decides what Enter does.
    m_cancelar->setAutoDefault(false);
    m_tentar->setAutoDefault(false);
    // The retry button stays hidden and disabled until the flow calls botoes(true).
    m_tentar->setVisible(false);
    m_tentar->setEnabled(false);
    h->addWidget(m_cancelar);
    h->addWidget(m_tentar);
    v->addLayout(h);
    connect(m_cancelar, &QPushButton::clicked, this, [this] { m_fluxo->cancelar(); });
    connect(m_tentar, &QPushButton::clicked, this, [this] { m_fluxo->tentarNovamente(); });
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frmpix::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // showEvent fires on every re-show, for example a restore after minimising; m_ativado makes
    // sure the flow starts only once.
    if (m_ativado)
        return;
    m_ativado = true;
    // The first activation runs once the window is on screen.
    QTimer::singleShot(0, this, [this] {
        // The second screen opens before ativa, so the flow's first header and messages are
        // mirrored to it too.
        if (m_pecas.terminal.path().booleano(QStringLiteral("tela2_pix")))
            abreTela2();
        m_fluxo->ativa();
    });
}

void frmpix::abreTela2()
{
    // Needs at least two screens and always uses the second one in Qt's list. Otherwise no mirror
    // is made, and the setters update only the main dialog.
    const auto telas = QGuiApplication::screens();
    if (telas.size() < 2)
        return;
    const QRect area = telas.at(1)->geometry();
    m_tela2 = std::make_unique<frmpix_tela2>();
    m_tela2->setGeometry(area.left() + 20, area.top(), area.width(), area.height());
    m_tela2->show();
}

void frmpix::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While the retry button is hidden, Enter does nothing and is not passed on to QDialog
        // either.
        if (m_tentar->isVisible())
            m_tentar->click();
        return;
    case Qt::Key_Escape:
        // Esc clicks cancel instead of running QDialog's own reject, so the flow's cancelar
        // decides what happens.
        m_cancelar->click();
        return;
    default:
        QDialog::keyPressEvent(evento);
    }
}

void frmpix::reject()
{
    // Closing the window is the cancel button: the flow decides whether it may close.
    if (!m_fluxo->fechado())
        m_cancelar->click();
    else
        QDialog::reject();
}

void frmpix::cabecalho(const QString &forma, const QString &valor)
{
    m_forma->setText(forma);
    m_valor->setText(valor);
    // m_tela2 is null when there is only one screen or the tela2_pix option is off.
    if (m_tela2) {
        m_tela2->m_forma->setText(forma);
        m_tela2->m_valor->setText(valor);
    }
}

void frmpix::mensagem(const QString &texto)
{
    m_mensagem->setText(texto);
    if (m_tela2)
        m_tela2->m_mensagem->setText(texto);
}

void frmpix::tempo(int segundos)
{
    m_tempo->setText(QString::number(segundos));
    if (m_tela2)
        m_tela2->m_tempo->setText(QString::number(segundos));
}

void frmpix::qrcode(const QString &texto)
{
    // Renders the code once at about 360 pixels and shows the same image on both screens; the
    // tooltip keeps the raw text.
    const QImage img = imagem_qr_pix(texto, 360);
    m_qr->setPixmap(QPixmap::fromImage(img));
    m_qr->setToolTip(texto);
    if (m_tela2)
        m_tela2->m_qr->setPixmap(QPixmap::fromImage(img));
}

void frmpix::botoes(bool visiveis)
{
    // Only the retry button is toggled; cancel stays available throughout.
    m_tentar->setVisible(visiveis);
    m_tentar->setEnabled(visiveis);
}

void frmpix::fecha()
{
    // The mirror window is destroyed before the dialog ends. The result is Accepted only for the
    // status text APPROVED; any other status gives Rejected.
    m_tela2.reset();
    done(m_fluxo->pedido().retorno.statusTransaction == u"APPROVED" ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace orvex

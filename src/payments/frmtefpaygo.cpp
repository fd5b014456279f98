/*
 * Runs a TefPayGo operation in a maximised, frameless dialog that does its own polling. inicia
 * starts the operation and a one-second timer, and verifica decides on the result once the request
 * is marked executed. TelaTefJanelas is the TelaTef that the client calls back. Its executa opens
 * the dialog modally and keeps it as m_atual, so messages, the QR code and the end notice reach
 * the window on screen, while menus and field prompts open over it. A nested executa saves the
 * previous window and restores it.
 */
#include "frmtefpaygo.h"

#include "frmmenutefpaygo.h"
#include "frmobtemcampotefpaygo.h"

#include "data/funcoes.h"
#include "data/interacao.h"
#include "fiscal/qrcode_imagem.h"
#include "ui/componentes.h"

#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

// The QR symbol with a quiet zone of two modules, each module `escala` pixels.
QPixmap imagemQr(const QString &dados, int escala = 6)
{
    // The client's text goes as UTF-8 with its byte-order mark.
    const MatrizQr m = qr_matriz(QChar(0xFEFF) + dados);
    // An empty matrix gives a null pixmap, which leaves the label blank.
    if (m.vazia())
        return {};
    // Two modules of margin on each side: a 21-module symbol at scale 6 gives (21 + 4) × 6 = 150
    // pixels.
    const int lado = (m.lado + 4) * escala;
    QImage imagem(lado, lado, QImage::Format_RGB32);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    for (int l = 0; l < m.lado; ++l)
        for (int c = 0; c < m.lado; ++c)
            if (m.escuro(l, c))
                p.fillRect((c + 2) * escala, (l + 2) * escala, escala, escala, Qt::black);
    return QPixmap::fromImage(imagem);
}

} // namespace

frmtefpaygo::frmtefpaygo(TefPayGo &tef, RequisicaoPayGo &requisicao, ModoTef modo, Interacao &interacao, QWidget *pai)
    : QDialog(pai, Qt::FramelessWindowHint)
    , m_tef(tef)
    , m_req(requisicao)
    , m_modo(modo)
    , m_interacao(interacao)
    , m_mensagem(new QLabel(QStringLiteral(" ")))
    , m_forma(new QLabel)
    , m_valor(new QLabel)
    , m_segundos(new QLabel(QStringLiteral("0")))
    , m_qrcode(new QLabel)
    , m_tentar(novoBotao(QStringLiteral("ENTER - Tentar Novamente"), "bttentar"))
    , m_cancelar(novoBotao(QStringLiteral("ESC - Cancelar"), "btcancelar"))
{
    setObjectName(QStringLiteral("frmtefpaygo"));
    setWindowTitle(QStringLiteral("Comunicação com PAYER"));
    setWindowState(Qt::WindowMaximized);
    m_mensagem->setObjectName(QStringLiteral("pnlmensagem"));
    m_mensagem->setAlignment(Qt::AlignCenter);
    m_mensagem->setWordWrap(true);
    QFont grande = m_mensagem->font();
    // The message font is twice the default size.
    grande.setPointSize(grande.pointSize() * 2);
    m_mensagem->setFont(grande);
    m_qrcode->setObjectName(QStringLiteral("imgqrcode"));
    m_qrcode->setAlignment(Qt::AlignCenter);
    // Stays hidden until mostraQrCode gets data.
    m_qrcode->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(novoTitulo(QStringLiteral("TEF - Comunicando")));
    layout->addWidget(m_forma);
    layout->addWidget(m_valor);
    layout->addStretch();
    layout->addWidget(m_mensagem);
    layout->addWidget(m_qrcode);
    layout->addStretch();
    auto *rodape = new QHBoxLayout;
    rodape->addWidget(m_segundos);
    rodape->addStretch();
    rodape->addWidget(m_tentar);
    rodape->addWidget(m_cancelar);
    layout->addLayout(rodape);
    // Both buttons start hidden; only a payment that fails brings them back.
    mostraBotoes(false);
    connect(m_tentar, &QPushButton::clicked, this, [this] { inicia(); });
    // Cancel goes through reject, which only asks the client to stop while the operation runs.
    connect(m_cancelar, &QPushButton::clicked, this, &frmtefpaygo::reject);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &frmtefpaygo::tique);
}

void frmtefpaygo::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_ativada)
        return;
    m_ativada = true;
    // The request is prepared before its method and amount are read, so the labels show the
    // prepared values.
    m_tef.preparaRequisicao(m_req, m_modo);
    m_forma->setText(m_req.Forma_Pagamento);
    // Converts cents to currency: 1250 becomes 12.50 formatted.
    m_valor->setText(QStringLiteral("R$ ") + formata_valor(double(m_req.centavos) / 100.0).trimmed());
    // Started once the window is on screen, so the operator sees it wait.
    QTimer::singleShot(0, this, &frmtefpaygo::inicia);
}

void frmtefpaygo::inicia()
{
    mostraBotoes(false);
    // Clearing m_tratado lets verifica handle this attempt's result; the counter and its label
    // restart at 0.
    m_tratado = false;
    m_contagem = 0;
    m_segundos->setText(QStringLiteral("0"));
    m_timer.start();
    m_tef.executaOperacao(m_req, m_modo);
}

void frmtefpaygo::tique()
{
    // Counts whole seconds since inicia; each tick also checks for a result.
    m_segundos->setText(QString::number(++m_contagem));
    verifica();
}

void frmtefpaygo::verificaLogo()
{
    // Deferred to the event loop, so verifica runs after the client's terminou callback has
    // returned rather than inside it.
    QTimer::singleShot(0, this, &frmtefpaygo::verifica);
}

void frmtefpaygo::verifica()
{
    // Called by every tick and by verificaLogo; m_tratado makes sure each attempt's result is
    // handled only once.
    if (!m_req.executado || m_tratado)
        return;
    m_tratado = true;
    m_timer.stop();
    m_podeFechar = true;
    // Modes other than Pagamento close as accepted, whatever their answer.
    if (m_modo != ModoTef::Pagamento) {
        accept();
        return;
    }
    const RespostaPayGo &r = m_req.Retorno_TEF;
    if (r.aprovada()) {
        // A failed record is reported with its error text, but the window for an approved payment
        // still closes as accepted.
        if (QString erro; !m_tef.gravaTransacao(m_req, &erro))
            m_interacao.alerta(QStringLiteral("A transação TEF foi aprovada, mas não foi registrada !"), 0, erro);
        accept();
        return;
    }
    // A stop asked for by the operator shows the waiting text instead of an alert; the literal
    // text null counts as no rejection.
    if (m_tef.canceladoPeloOperador())
        mostraMensagem(QStringLiteral("Aguardando processamento - Interativo com usuário..."));
    else if (!r.rejectionInfo.isEmpty() && r.rejectionInfo != u"null")
        m_interacao.alerta(r.rejectionInfo);
    // The timer is already stopped, so the window waits for retry or cancel.
    mostraBotoes(true);
}

void frmtefpaygo::mostraBotoes(bool visiveis)
{
    m_tentar->setVisible(visiveis);
    m_cancelar->setVisible(visiveis);
}

void frmtefpaygo::mostraMensagem(const QString &texto)
{
    m_mensagem->setText(texto);
}

void frmtefpaygo::mostraQrCode(const QString &dados)
{
    if (dados.isEmpty()) {
        m_qrcode->clear();
        m_qrcode->hide();
        return;
    }
    m_qrcode->setPixmap(imagemQr(dados));
    m_qrcode->show();
}

void frmtefpaygo::keyPressEvent(QKeyEvent *evento)
{
    // Enter retries only while the buttons are shown; otherwise QDialog handles it.
    if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) && m_tentar->isVisible()) {
        inicia();
        return;
    }
    if (evento->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(evento);
}

// The window closes only once the client has ended; before that Esc asks it to stop.
void frmtefpaygo::reject()
{
    // Until verifica has handled a result, Esc and cancel only ask the client to stop, and the
    // window stays open.
    if (!m_podeFechar) {
        m_tef.cancelaPeloOperador();
        return;
    }
    QDialog::reject();
}

void TelaTefJanelas::executa(TefPayGo &tef, RequisicaoPayGo &requisicao, ModoTef modo)
{
    frmtefpaygo janela(tef, requisicao, modo, m_interacao, m_pai);
    // The previous window is saved and restored after exec, so callbacks reach the innermost open
    // window. The dialog lives in this stack frame, and m_atual is reset before it is destroyed.
    frmtefpaygo *anterior = std::exchange(m_atual, &janela);
    janela.exec();
    m_atual = anterior;
}

void TelaTefJanelas::mensagem(const QString &texto)
{
    // Messages that arrive with no window open are dropped.
    if (m_atual)
        m_atual->mostraMensagem(texto);
}

void TelaTefJanelas::qrcode(const QString &dados)
{
    if (m_atual)
        m_atual->mostraQrCode(dados);
}

int TelaTefJanelas::menu(const QString &titulo, const QStringList &opcoes)
{
    // Menus open over the current TEF window when there is one, otherwise over m_pai.
    return frmmenutefpaygo::escolhe(titulo, opcoes, m_interacao, m_atual ? m_atual : m_pai);
}

std::optional<QString> TelaTefJanelas::campo(const CampoTef &campo)
{
    return frmobtemcampotefpaygo::pergunta(campo, m_interacao, m_atual ? m_atual : m_pai);
}

void TelaTefJanelas::terminou()
{
    // The client's end notice makes the current window check at once instead of at its next tick.
    if (m_atual)
        m_atual->verificaLogo();
}

} // namespace orvex

/*
 * Wait dialog of a client payment whose work is done in FluxoPagamentoPayer. The flow sends the
 * request, polls, and calls back mensagem, tempo, botoes and fecha on this VisorPayer. The flow is
 * created first in the initialiser list and only keeps references until ativa, which the first
 * show defers to the event loop. Esc, Enter and closing the window click the buttons, so every
 * exit goes through the flow.
 */
#include "frmtef.h"

#include "payer_servico.h"

#include "data/funcoes.h"
#include "ui/componentes.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orvex {

namespace {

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

frmtef::frmtef(ServicoPayer &servico, RequisicaoPayer &requisicao, QWidget *parent)
    : QDialog(parent)
    , m_fluxo(std::make_unique<FluxoPagamentoPayer>(servico, *this, requisicao))
    , m_mensagem(painel(QStringLiteral("* * *"), 18, "pnlmensagem"))
    , m_forma(painel(requisicao.Forma_Pagamento, 16, "pnlforma"))
    , m_valor(painel(QStringLiteral("R$ ") + formata_valor(double(requisicao.centavos) / 100.0).trimmed(), 24, "pnlvalor"))
    , m_tempo(painel(QStringLiteral("0"), 14, "pnltempo"))
    , m_botoes(new QWidget)
    , m_cancelar(novoBotao(QStringLiteral("ESC - Cancelar"), "btcancelar"))
    , m_tentar(novoBotao(QStringLiteral("ENTER - Tentar Novamente"), "bttentar"))
{
    setObjectName(QStringLiteral("frmtef"));
    setWindowTitle(QStringLiteral("Comunicação com PAYER"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(painel(QStringLiteral("TEF - Comunicando"), 20, "pnltopo"));
    v->addStretch();
    v->addWidget(m_mensagem);
    v->addWidget(m_forma);
    v->addWidget(m_valor);
    v->addWidget(m_tempo);
    v->addStretch();
    auto *h = new QHBoxLayout(m_botoes);
    h->addStretch();
    h->addWidget(m_cancelar);
    h->addWidget(m_tentar);
    v->addWidget(m_botoes);
    // Retry stays hidden and disabled until the flow shows the buttons after a final answer that
    // is not an approval.
    m_tentar->setVisible(false);
    m_tentar->setEnabled(false);
    connect(m_cancelar, &QPushButton::clicked, this, [this] { m_fluxo->cancelar(); });
    connect(m_tentar, &QPushButton::clicked, this, [this] { m_fluxo->tentarNovamente(); });
    setWindowState(windowState() | Qt::WindowMaximized);
}

frmtef::~frmtef() = default;

void frmtef::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Guards against a re-show starting a second request.
    if (m_ativado)
        return;
    m_ativado = true;
    // The request goes once the window is on screen, so the operator sees it wait.
    QTimer::singleShot(0, this, [this] { m_fluxo->ativa(); });
}

void frmtef::keyPressEvent(QKeyEvent *evento)
{
    switch (evento->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter works only while retry is shown.
        if (m_tentar->isVisible())
            m_tentar->click();
        return;
    case Qt::Key_Escape:
        m_cancelar->click();
        return;
    default:
        QDialog::keyPressEvent(evento);
    }
}

void frmtef::reject()
{
    // Closing the window is the cancel button: the flow decides whether it may close.
    if (!m_fluxo->fechado())
        m_cancelar->click();
    else
        QDialog::reject();
}

void frmtef::mensagem(const QString &texto)
{
    m_mensagem->setText(texto);
}

void frmtef::tempo(int segundos)
{
    m_tempo->setText(QString::number(segundos));
}

void frmtef::botoes(bool visiveis)
{
    // Hides the whole row, cancel included, while a request is in progress; Esc still clicks
    // m_cancelar through keyPressEvent.
    m_botoes->setVisible(visiveis);
    m_tentar->setVisible(visiveis);
    m_tentar->setEnabled(visiveis);
}

void frmtef::fecha()
{
    // Accepted only when the answer kept in the request is approved.
    done(m_fluxo->requisicao().Retorno_TEF.aprovada() ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace orvex

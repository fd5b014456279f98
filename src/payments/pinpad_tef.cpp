/*
 * Drives the PIN pad through the card client that TefPayGo holds. liga takes the serial port away
 * from card payments, applies the terminal's PINPAD_* settings and, on a graphic display, reads
 * the stored media names and uploads the header logo. mostraQr turns the pad on when it is off,
 * renders the charge's QR as PNG, keeps a copy in the working folder, then uploads and shows it.
 * mostraLogo shows the logo and falls back to the shop's name. When mostraQr fails it logs the
 * reason and alerts the operator through falhou, and it returns false.
 */
#include "pinpad_tef.h"

#include "frmpix.h"
#include "tef_paygo.h"

#include "data/dm.h"
#include "data/interacao.h"
#include "data/log.h"
#include "print/terminal.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <algorithm>

namespace orvex {

namespace {

const QString nomeLogo = QStringLiteral("logo_cabecalho.bmp");
const QString nomeQr = QStringLiteral("qrcode");

QByteArray bytesDe(const QImage &imagem, const char *formato)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, formato);
    return bytes;
}

} // namespace

QImage qr_pinpad(const QString &texto, QSize visor)
{
    // The side is the display's smaller side minus 20 pixels. For example, a 240x320 display gives
    // a 220x220 QR.
    const int lado = std::min(visor.width(), visor.height()) - 20;
    const QImage qr = imagem_qr_pix(texto, lado);
    // Whole pixels per module first, then stretched to the side asked for.
    return qr.isNull() ? qr : qr.scaled(lado, lado, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

PinPadTef::PinPadTef(Terminal &terminal, TefPayGo &tef)
    : m_terminal(terminal)
    , m_tef(tef)
{
}

PinPadTef::~PinPadTef()
{
    // ligado() checks the client pointer before asking it anything, so destroying this object with
    // no client does nothing.
    if (ligado())
        m_tef.cliente()->desligaPinPad();
}

ConfigPinPad PinPadTef::config() const
{
    const ConfigTerminal &path = m_terminal.path();
    ConfigPinPad c;
    // Only the port name is trimmed. The other settings are taken as the terminal's configuration
    // stores them, with no defaults applied here.
    c.porta = path.texto(QStringLiteral("PINPAD_Porta")).trimmed();
    c.baud = path.inteiro(QStringLiteral("PINPAD_Baud"));
    c.bitsDados = path.inteiro(QStringLiteral("PINPAD_DataBits"));
    c.paridade = path.inteiro(QStringLiteral("PINPAD_Paridade"));
    c.bitsParada = path.inteiro(QStringLiteral("PINPAD_Stop_bits"));
    c.fluxoHardware = path.booleano(QStringLiteral("PINPAD_HardFlow"));
    c.fluxoSoftware = path.booleano(QStringLiteral("PINPAD_SoftFlow"));
    c.handShake = path.inteiro(QStringLiteral("PINPAD_HandShake"));
    // The log goes into the tef subfolder of the working folder, and liga creates that folder
    // before it turns the pad on.
    c.arquivoLog = QDir(m_terminal.dm().pastaTrabalho()).filePath(QStringLiteral("tef/logPinPad.Text"));
    return c;
}

void PinPadTef::inicia()
{
    // A terminal whose PIN pad does not show PIX charges leaves it off here. A later mostraQr
    // still turns it on.
    if (!pinpad_do_pix(m_terminal.path()))
        return;
    QString erro;
    if (liga(&erro))
        return;
    m_terminal.log().grava_log(QStringLiteral("PIN PAD NÃO LIGADO: ") + erro);
    m_terminal.interacao().alerta(QStringLiteral("PIN pad indisponível: o QR code do PIX será mostrado na tela."), 0, erro);
}

bool PinPadTef::ligado() const
{
    ClienteTef *c = m_tef.cliente();
    return c && c->pinPadLigado();
}

bool PinPadTef::liga(QString *erro)
{
    // When there is no card client, erro has been filled by cliente() and nothing has changed yet.
    ClienteTef *c = m_tef.cliente(erro);
    if (!c)
        return false;
    // The PIN pad's port is the card client's no more.
    m_tef.finaliza();
    // The folder must exist before ligaPinPad, because config() points the PIN pad log into it.
    QDir().mkpath(QDir(m_terminal.dm().pastaTrabalho()).filePath(QStringLiteral("tef")));
    const ConfigPinPad pinpad = config();
    if (!c->ligaPinPad(m_tef.config(), pinpad, erro))
        return false;
    // The media list is cleared on every turn-on. A text-only display, or a failed read, therefore
    // leaves it empty rather than holding an earlier pad's names.
    m_midias.clear();
    const VisorPinPad visor = c->visorPinPad();
    // A failed media read or logo upload is only logged; the pad still counts as on and liga still
    // returns true.
    if (visor.grafico) {
        QString e;
        if (const auto midias = c->midiasPinPad(&e))
            m_midias = *midias;
        else
            m_terminal.log().grava_log(QStringLiteral("PIN PAD: MÍDIAS NÃO LIDAS: ") + e);
        if (!carregaLogo(*c, visor.tamanho, &e))
            m_terminal.log().grava_log(QStringLiteral("PIN PAD: LOGO NÃO CARREGADO: ") + e);
    }
    m_terminal.log().grava_log(QStringLiteral("PIN PAD LIGADO NA PORTA ") + pinpad.porta +
                               (visor.grafico ? QStringLiteral(" (%1x%2)").arg(visor.tamanho.width()).arg(visor.tamanho.height())
                                              : QStringLiteral(" (SÓ TEXTO)")));
    mostraLogo();
    return true;
}

// The main window's header logo ("cabecalho.bmp" of the working folder), as
// JPG, no larger than the display.
bool PinPadTef::carregaLogo(ClienteTef &cliente, QSize visor, QString *erro)
{
    // A missing or unreadable file leaves the image null.
    QImage logo(QDir(m_terminal.dm().pastaTrabalho()).filePath(QStringLiteral("cabecalho.bmp")));
    if (logo.isNull()) {
        if (erro)
            *erro = QStringLiteral("cabecalho.bmp não encontrado");
        return false;
    }
    // The logo is only ever shrunk, never enlarged, and its proportions are kept. For example, a
    // 480x120 logo on a 240x320 display becomes 240x60.
    if (logo.width() > visor.width() || logo.height() > visor.height())
        logo = logo.scaled(visor, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // It is converted to RGB32 before JPG encoding and uploaded under nomeLogo, the same name
    // mostraLogo later asks the pad to show.
    return cliente.carregaMidiaPinPad(nomeLogo, TipoMidia::Jpg, bytesDe(logo.convertToFormat(QImage::Format_RGB32), "JPG"),
                                      erro);
}

void PinPadTef::mostraLogo()
{
    if (!ligado())
        return;
    // ligado() was checked just above, so the client pointer is not null here.
    ClienteTef &c = *m_tef.cliente();
    const VisorPinPad visor = c.visorPinPad();
    QString erro;
    // A PIN pad that lost its media (turned off and on by itself) gets the logo again.
    if (visor.grafico && (c.exibeMidiaPinPad(nomeLogo, &erro) ||
                          (carregaLogo(c, visor.tamanho, &erro) && c.exibeMidiaPinPad(nomeLogo, &erro))))
        return;
    // No logo to show: the shop's name.
    const DadosLoja &loja = m_terminal.configLoja().dados;
    // The trade name is used, or the legal name when the trade name is empty. A failure is only
    // logged.
    if (!c.mensagemPinPad(loja.fantasia.isEmpty() ? loja.razao : loja.fantasia, &erro))
        m_terminal.log().grava_log(QStringLiteral("PIN PAD: ") + erro);
}

bool PinPadTef::mostraQr(const QString &texto)
{
    QString erro;
    // The pad is turned on only on demand. If that fails, falhou logs the error and alerts the
    // operator.
    if (!ligado() && !liga(&erro)) {
        falhou(erro);
        return false;
    }
    ClienteTef &c = *m_tef.cliente();
    const VisorPinPad visor = c.visorPinPad();
    if (!visor.grafico) {
        // A display of text only: the customer is sent to the screen.
        if (!c.mensagemPinPad(QStringLiteral("LEIA O QR CODE\nNA TELA DO CAIXA"), &erro))
            m_terminal.log().grava_log(QStringLiteral("PIN PAD: ") + erro);
        // It returns false even when the message was shown, because the QR itself still has to be
        // displayed on the cashier's screen.
        return false;
    }
    const QImage qr = qr_pinpad(texto, visor.tamanho);
    if (qr.isNull()) {
        falhou(QStringLiteral("QR code não gerado"));
        return false;
    }
    const QByteArray png = bytesDe(qr, "PNG");
    // Kept in the working folder as the PIN pad got it, for whoever looks into a complaint.
    QFile arquivo(QDir(m_terminal.dm().pastaTrabalho()).filePath(QStringLiteral("qrcode.png")));
    if (arquivo.open(QIODevice::WriteOnly))
        arquivo.write(png);
    // The QR is uploaded, then shown. The first of the two steps to fail leaves its message in
    // erro for falhou.
    if (c.carregaMidiaPinPad(nomeQr, TipoMidia::Png, png, &erro) && c.exibeMidiaPinPad(nomeQr, &erro))
        return true;
    falhou(erro);
    return false;
}

void PinPadTef::falhou(const QString &erro)
{
    m_terminal.log().grava_log(QStringLiteral("PIN PAD: QR CODE NÃO MOSTRADO: ") + erro);
    m_terminal.interacao().alertaTef(QStringLiteral("PIN pad indisponível: o QR code está na tela."), 0, 3000);
}

} // namespace orvex

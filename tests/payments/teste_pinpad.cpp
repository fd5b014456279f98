// The PIN pad reached through the card client's stand-in: turned on with the
// terminal's serial set-up and the header logo, the PIX charge's QR on it
// while the charge waits and the logo back when the window closes; a PIN
// pad absent or with a text display leaves the QR on the screen.
#include "pix_no_caixa.h"
#include "sim_tef_teste.h"

#include "payments/frmtefpaygo.h"
#include "payments/pinpad_tef.h"
#include "payments/tef_paygo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace orvex;
using namespace orvex::teste;

namespace {

// The media `nome` of the stand-in's PIN pad, as an image.
QImage midia(const QJsonObject &pinpad, const QString &nome, QString *tipo = nullptr)
{
    for (const QJsonValue &v : pinpad.value(u"midias").toArray()) {
        const QJsonObject m = v.toObject();
        if (m.value(u"nome").toString() != nome)
            continue;
        if (tipo)
            *tipo = m.value(u"tipo").toString();
        return QImage::fromData(QByteArray::fromBase64(m.value(u"dados").toString().toLatin1()));
    }
    return {};
}

// What a QR reader finds in the image.
QString leQr(const QImage &imagem)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("qr.png"));
    EXPECT_TRUE(imagem.save(arquivo));
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    EXPECT_FALSE(zbarimg.isEmpty()) << "zbarimg não encontrado: rode scripts/install-deps";
    QProcess p;
    p.start(zbarimg, {QStringLiteral("-q"), QStringLiteral("--raw"), arquivo});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class PinPadNoCaixa : public PixNoCaixa
{
protected:
    void SetUp() override
    {
        PixNoCaixa::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QString erro;
        ASSERT_TRUE(tef.inicia(&erro)) << erro.toStdString();
        // The main window's header logo, wider than the PIN pad's display.
        QImage logo(400, 100, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        ASSERT_TRUE(logo.save(pasta.filePath(QStringLiteral("cabecalho.bmp")), "BMP"));
        ajusta(QStringLiteral("UPDATE path SET pix_QRCode = 1, PINPAD_Porta = 'COM3', PINPAD_Baud = 115200, "
                              "PINPAD_DataBits = 8, PINPAD_Paridade = 2, PINPAD_Stop_bits = 0, PINPAD_HardFlow = ?, "
                              "PINPAD_SoftFlow = ?, PINPAD_HandShake = 2, paygotef = ?, paygo_biblioteca = ?, "
                              "paygo_enderecoServidor = ?"),
               {true, false, true, SimTefTeste::plugin(), tef.endereco()});
    }
    void TearDown() override
    {
        pinpad.reset();
        cartoes.reset();
        PixNoCaixa::TearDown();
    }
    // The card client and its PIN pad as the program wires them, started.
    void liga()
    {
        cartoes = std::make_unique<TefPayGo>(*terminal, tela);
        pinpad = std::make_unique<PinPadTef>(*terminal, *cartoes);
        cartoes->definePinPad(pinpad.get());
        servico->definePinPad(pinpad.get());
        pinpad->inicia();
    }

    SimTefTeste tef;
    TelaTefJanelas tela{operador};
    std::unique_ptr<TefPayGo> cartoes;
    std::unique_ptr<PinPadTef> pinpad;
};

TEST_P(PinPadNoCaixa, QrDoPixNoPinPadEOLogoDeVoltaAoFechar)
{
    ASSERT_TRUE(tef.roteiro(QJsonObject{{QStringLiteral("pinpad"), QJsonObject{{QStringLiteral("largura"), 240},
                                                                                {QStringLiteral("altura"), 320}}}}));
    liga();
    QJsonObject p = tef.pinpad();
    EXPECT_TRUE(p.value(u"ligado").toBool());
    const QJsonObject serial = p.value(u"serial").toObject();
    EXPECT_EQ(serial.value(u"porta").toString(), QStringLiteral("COM3"));
    EXPECT_EQ(serial.value(u"baud").toInt(), 115200);
    EXPECT_EQ(serial.value(u"bitsDados").toInt(), 8);
    EXPECT_EQ(serial.value(u"paridade").toInt(), 2);
    EXPECT_TRUE(serial.value(u"fluxoHardware").toBool());
    EXPECT_FALSE(serial.value(u"fluxoSoftware").toBool());
    EXPECT_EQ(serial.value(u"handShake").toInt(), 2);
    EXPECT_EQ(serial.value(u"arquivoLog").toString(), QDir(pasta.path()).filePath(QStringLiteral("tef/logPinPad.Text")));
    // Media read (a graphic display), the logo sent as JPG, no wider than the display, and shown.
    EXPECT_EQ(p.value(u"acoes").toVariant().toStringList(),
              (QStringList{QStringLiteral("liga"), QStringLiteral("midias"), QStringLiteral("carrega logo_cabecalho.bmp"),
                           QStringLiteral("exibe logo_cabecalho.bmp")}));
    QString tipo;
    EXPECT_EQ(midia(p, QStringLiteral("logo_cabecalho.bmp"), &tipo).size(), QSize(240, 60));
    EXPECT_EQ(tipo, QStringLiteral("JPG"));
    EXPECT_EQ(p.value(u"exibindo").toString(), QStringLiteral("logo_cabecalho.bmp"));
    // The card client is not initialised for payments: the PIN pad is PIX's.
    QString erro;
    EXPECT_FALSE(cartoes->inicializa(&erro));
    EXPECT_EQ(erro, QStringLiteral("O PIN pad está reservado ao PIX neste terminal !"));

    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=3"), 200);
    fechamento.recusa = true;
    auto f = fim();
    QJsonObject durante;
    QString qr;
    bool naTela = true;
    Passos operador_;
    operador_.quando([] { return pronta(QStringLiteral("AGUARDANDO PAGAMENTO")); }, [&] {
        durante = tef.pinpad();
        qr = janelaPix()->fluxo().pedido().retorno.qrcode;
        naTela = !janelaPix()->imagemQr()->pixmap().isNull();
    });
    EXPECT_FALSE(f->ok());
    EXPECT_TRUE(operador_.cumpridos());
    EXPECT_EQ(fechamento.fechados.size(), 1);
    // While the charge waited: the QR as PNG media "qrcode", the display's smaller side minus 20, readable.
    EXPECT_FALSE(naTela);
    EXPECT_EQ(durante.value(u"exibindo").toString(), QStringLiteral("qrcode"));
    const QImage imagem = midia(durante, QStringLiteral("qrcode"), &tipo);
    EXPECT_EQ(tipo, QStringLiteral("PNG"));
    EXPECT_EQ(imagem.size(), QSize(220, 220));
    EXPECT_EQ(leQr(imagem), qr);
    EXPECT_FALSE(qr.isEmpty());
    // The window closed: the logo is back.
    EXPECT_EQ(tef.pinpad().value(u"exibindo").toString(), QStringLiteral("logo_cabecalho.bmp"));

    pinpad.reset();
    EXPECT_FALSE(tef.pinpad().value(u"ligado").toBool());
}

// Bad days: no PIN pad on the port (said at start and at the charge), or a
// display of text only (the customer is sent to the screen). The QR is on
// the screen either way.
TEST_P(PinPadNoCaixa, AusenteOuSoTextoDeixaOQrNaTela)
{
    struct Caso {
        const char *nome;
        QJsonObject pinpad;
        QStringList mensagens;
        QString noPinPad;
    };
    const Caso casos[] = {
        {"ausente",
         {{QStringLiteral("presente"), false}},
         {QStringLiteral("PIN pad indisponível: o QR code do PIX será mostrado na tela."),
          QStringLiteral("PIN pad indisponível: o QR code está na tela.")},
         {}},
        {"so texto", {{QStringLiteral("grafico"), false}}, {}, QStringLiteral("LEIA O QR CODE\nNA TELA DO CAIXA")},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        tef.para();
        QString erro;
        ASSERT_TRUE(tef.inicia(&erro)) << erro.toStdString();
        ajusta(QStringLiteral("UPDATE path SET paygo_enderecoServidor = ?"), {tef.endereco()});
        ASSERT_TRUE(tef.roteiro(QJsonObject{{QStringLiteral("pinpad"), caso.pinpad}}));
        operador.mensagens.clear();
        liga();
        ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=2"), 200);
        fechamento.recusa = true;
        auto f = fim();
        bool naTela = false;
        QString noPinPad;
        Passos operador_;
        operador_.quando([] { return pronta(QStringLiteral("AGUARDANDO PAGAMENTO")); }, [&] {
            naTela = !janelaPix()->imagemQr()->pixmap().isNull();
            noPinPad = tef.pinpad().value(u"mensagem").toString();
        });
        EXPECT_FALSE(f->ok());
        EXPECT_TRUE(operador_.cumpridos());
        EXPECT_TRUE(naTela);
        EXPECT_EQ(noPinPad, caso.noPinPad);
        for (const QString &m : caso.mensagens)
            EXPECT_TRUE(operador.mensagens.contains(m)) << operador.mensagens.join(u'|').toStdString();
        EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Pagamento Realizado")));
        EXPECT_TRUE(midia(tef.pinpad(), QStringLiteral("qrcode")).isNull());
        ASSERT_TRUE(venda->limpa());
        pinpad.reset();
        cartoes.reset();
    }
}

ORVEX_NOS_DOIS_MOTORES(PinPadNoCaixa);

} // namespace

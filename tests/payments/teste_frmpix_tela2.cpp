// frmpix_tela2: with `tela2_pix` on and a second monitor, the PIX window
// opens the customer's copy on that monitor (20 pixels in from its left
// edge, the monitor's size) and mirrors the method, the amount, the
// messages, the countdown and the QR; the copy closes with the window.
#include "pix_no_caixa.h"

#include <QGuiApplication>
#include <QScreen>

using namespace orvex;
using namespace orvex::teste;

namespace {

// The customer's copy on screen, if any.
QWidget *tela2()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == u"frmpix_tela2" && w->isVisible())
            return w;
    return nullptr;
}

QLabel *painel(QWidget *janela, const char *nome)
{
    return janela->findChild<QLabel *>(QString::fromLatin1(nome));
}

class PixDuasTelas : public PixNoCaixa
{
};

TEST_P(PixDuasTelas, SegundaTelaEspelhaAJanelaEFechaComEla)
{
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    // The countdown ticks several times before the charge is paid.
    servico = std::make_unique<ServicoPix>(*terminal, TemposPix{50, 400, 40, 40});
    servico->defineVenda(venda.get());
    eletronico.definePeer(EventoPagamento::Pix, servico.get());
    ASSERT_EQ(sim.controla(QStringLiteral("/roteiro"), "paga=3"), 200);
    for (bool ligada : {false, true}) {
        SCOPED_TRACE(ligada);
        ajusta(QStringLiteral("UPDATE path SET tela2_pix = ?"), {ligada});
        fechamento.recusa = true;
        fechamento.fechados.clear();
        auto f = fim();
        QWidget *copia = nullptr;
        QRect geometria;
        QString monitor, titulo;
        QStringList janela, espelho;
        bool qr = false;
        Passos operador_;
        operador_.quando([] { return pronta(QStringLiteral("AGUARDANDO PAGAMENTO")); }, [&] {
            copia = tela2();
            if (!copia)
                return;
            geometria = copia->geometry();
            monitor = copia->screen()->name();
            titulo = copia->windowTitle();
            for (const char *nome : {"topo", "mensagem", "forma", "valor", "tempo"}) {
                janela << painel(janelaPix(), nome)->text();
                espelho << painel(copia, nome)->text();
            }
            qr = !painel(copia, "qrcode")->pixmap().isNull();
        });
        EXPECT_FALSE(f->ok());
        EXPECT_TRUE(operador_.cumpridos());
        EXPECT_EQ(fechamento.fechados.size(), 1);
        ASSERT_TRUE(venda->limpa());
        if (!ligada) {
            EXPECT_FALSE(copia);
            continue;
        }
        ASSERT_TRUE(copia);
        EXPECT_EQ(monitor, QStringLiteral("cliente"));
        EXPECT_EQ(geometria, QRect(1044, 0, 800, 600));
        EXPECT_EQ(titulo, QStringLiteral("Comunicação com PAYER"));
        EXPECT_EQ(espelho, janela);
        EXPECT_EQ(espelho.value(1), QStringLiteral("AGUARDANDO PAGAMENTO"));
        EXPECT_EQ(espelho.value(2), QStringLiteral("PIX"));
        EXPECT_EQ(espelho.value(3), QStringLiteral("R$ 87,35"));
        EXPECT_GT(espelho.value(4).toInt(), 0);
        EXPECT_TRUE(qr);
        EXPECT_FALSE(tela2()); // closed with the window
    }
}

ORVEX_NOS_DOIS_MOTORES(PixDuasTelas);

} // namespace

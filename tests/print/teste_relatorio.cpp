// The tagged POS report decoded into ESC/POS bytes.
#include "terminal_teste.h"

#include "print/modelo.h"
#include "print/relatorio.h"

using namespace orvex;
using namespace orvex::teste;

namespace {

// The printer's own QR command: model 2, module size, correction M, the data, print.
QByteArray qr(int modulo, const QByteArray &dados)
{
    const int n = int(dados.size()) + 3;
    return bytes("\x1d(k\x04\x00" "1A2\x00") + bytes("\x1d(k\x03\x00" "1C") + char(modulo) +
           bytes("\x1d(k\x03\x00" "1E1") + bytes("\x1d(k") + char(n & 0xFF) + char(n >> 8) + "1P0" + dados +
           bytes("\x1d(k\x03\x00" "1Q0");
}

} // namespace

TEST(RelatorioPos, QrCodeDoPixComOsCodigosDoModelo)
{
    TerminalTeste terminal;
    ASSERT_NO_FATAL_FAILURE(terminal.abre({}, {modeloTeste(1)}));
    // What the PIX and card windows hand over, framed as the report routine frames it.
    const QString texto = QStringLiteral("</zera></ce><qrcode_largura>8</qrcode_largura><qrcode>00020126BR.GOV.BCB.PIX</qrcode>"
                                         "</lf></lf></corte_total>");
    EXPECT_EQ(relatorio_escpos(texto, le_modelo(terminal.local, 1)).toHex(' '),
              (bytes("\x1b@\x1b@")                         // reset, then the model's initialisation
               + bytes("\x1b" "a\x01")                      // centre
               + qr(8, "00020126BR.GOV.BCB.PIX")            //
               + "\n\n"                                     //
               + "\n\n\n" + bytes("\x1dV\x00"))             // the model's three feed lines and its cut
                  .toHex(' '));
}

TEST(RelatorioPos, TagsSemModelo)
{
    const ModeloImpressora semModelo;
    struct Caso {
        QString texto;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {QStringLiteral("</zera>Olá</lf></corte_total>"), bytes("\x1b@Ol\xe1\n\x1dVA\x00")},
        {QStringLiteral("</CE>a</AE>b</ad>c"), bytes("\x1b" "a\x01" "a\x1b" "a\x00" "b\x1b" "a\x02" "c")},
        // Without a size the module is 4 dots; an unreadable size changes nothing.
        {QStringLiteral("<qrcode>x</qrcode>"), qr(4, "x")},
        {QStringLiteral("<qrcode_largura>?</qrcode_largura><qrcode>x</qrcode>"), qr(4, "x")},
        {QStringLiteral("<qrcode_largura>99</qrcode_largura><qrcode>x</qrcode>"), qr(16, "x")},
        // The data goes in UTF-8, as a phone reads it; the text around it in CP1252.
        {QStringLiteral("ção<qrcode>ção</qrcode>"), bytes("\xe7\xe3o") + qr(4, "\xc3\xa7\xc3\xa3o")},
        {QStringLiteral("<qrcode></qrcode>"), QByteArray()},
        // Unknown or unclosed tags are printed as they are.
        {QStringLiteral("<b>1 < 2</b>"), bytes("<b>1 < 2</b>")},
        {QStringLiteral("<qrcode>sem fim"), bytes("<qrcode>sem fim")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(relatorio_escpos(c.texto, semModelo).toHex(' '), c.esperado.toHex(' ')) << c.texto.toStdString();
}

// The graphic DANFCe drawn to PDF and read back as a person would: its text
// with pdftotext, its QR code with a reader; and the terminal's entry point
// sending each variant where the settings say.
#include "nfce_exemplo.h"

#include "fiscal/danfce_grafico.h"
#include "fiscal/imprime_danfce.h"

#include "print/relatorio_grafico.h"
#include "support/terminal_teste.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Runs a tool of poppler-utils or zbar-tools; its standard output.
QByteArray roda(const QString &programa, const QStringList &argumentos)
{
    // findExecutable searches the PATH and gives an empty string when the tool is not installed;
    // the failure is recorded but the test goes on, so the empty output then fails the later
    // comparisons with their own messages.
    const QString caminho = QStandardPaths::findExecutable(programa);
    EXPECT_FALSE(caminho.isEmpty()) << programa.toStdString() << " não encontrado: rode scripts/install-deps";
    if (caminho.isEmpty())
        return {};
    QProcess p;
    p.start(caminho, argumentos);
    // Waits up to 60000 ms; on a timeout the expectation fails and whatever the tool had written
    // so far is still returned.
    EXPECT_TRUE(p.waitForFinished(60000)) << programa.toStdString();
    return p.readAllStandardOutput();
}

// Always writes to the same danfce.pdf in the folder, so the text pass and the QR pass of one case
// overwrite it with the same bytes.
QString gravaPdf(const QByteArray &pdf, const QTemporaryDir &pasta)
{
    const QString arquivo = pasta.filePath(QStringLiteral("danfce.pdf"));
    QFile f(arquivo);
    // Passes only when the open succeeds and every byte is written, since write returns the count
    // written or -1.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size());
    return arquivo;
}

// The text of every page, laid out as printed, its white space folded.
QString textoDoPdf(const QByteArray &pdf, const QTemporaryDir &pasta)
{
    // "-layout" keeps a label and its value on one printed line, "-" sends the text to standard
    // output, and simplified folds every run of spaces and line breaks into one space, so expected
    // strings such as "Valor total R$ 60,90" match across columns and lines.
    return QString::fromUtf8(roda(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), gravaPdf(pdf, pasta),
                                                                 QStringLiteral("-")}))
        .simplified();
}

// What a QR reader finds on the first page printed at 300 dpi.
QString qrDoPdf(const QByteArray &pdf, const QTemporaryDir &pasta)
{
    // With -singlefile, pdftoppm renders only the first page and names it prefix plus ".png",
    // which is the exact file handed to zbarimg below.
    const QString prefixo = pasta.filePath(QStringLiteral("pagina"));
    roda(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), gravaPdf(pdf, pasta), prefixo});
    // --raw prints only the decoded data, without the symbol type in front, and trimmed drops the
    // trailing newline, so the result compares directly with the expected URL.
    return QString::fromUtf8(
               roda(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), prefixo + QStringLiteral(".png")}))
        .trimmed();
}

// The first page's width in points, from the PDF itself.
double larguraPdf(const QByteArray &pdf)
{
    // Takes the first MediaBox in the file and captures its upper-right corner; the width is the
    // first number because the box starts at 0 0.
    static const QRegularExpression caixa(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    // Latin-1 maps every byte to one character, so binary streams in the PDF cannot break the
    // decoding before the match.
    const auto m = caixa.match(QString::fromLatin1(pdf));
    // No MediaBox gives 0, which fails the later width comparison instead of crashing.
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

// A parse failure is recorded with le_danfce's message and a default DadosDanfce is returned, so
// the test keeps running and reports the later mismatches too.
DadosDanfce dados(const QByteArray &xml)
{
    QString erro;
    const auto d = le_danfce(xml, &erro);
    EXPECT_TRUE(d) << erro.toStdString();
    return d.value_or(DadosDanfce{});
}

// Set as the legend of both layouts and listed in comuns, so the footer line is checked on the
// roll and on A4 alike.
const QString legenda = QStringLiteral("Tarvio Velt OX - v.1.2.3.4");

QStringList arquivosCapturados(const QString &pasta)
{
    // Files only, sorted by name; a folder that does not exist gives an empty list, read as
    // nothing produced.
    return QDir(pasta).entryList(QDir::Files, QDir::Name);
}

} // namespace

TEST(DanfceGrafico, TextosEQrCodeLidosDoPdf)
{
    struct Caso {
        const char *nome;
        QByteArray xml;
        OpcoesDanfce opcoes;
        QString qrCode;
        QStringList presentes;
        QStringList ausentes;
    };
    // Lines both layouts must print, each a run of words that ends up adjacent once the text is
    // folded.
    const QStringList comuns{
        QStringLiteral("LOJA EXEMPLO EMPRESA EXEMPLO LTDA CNPJ: 11.222.333/0001-81 IE: 111111111119"),
        QStringLiteral("RUA DAS FLORES, 100, CENTRO, SAO PAULO - SP"),
        QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
        QStringLiteral("000123 NOTA FISCAL EMITIDA EM AMBIENTE DE"),
        QStringLiteral("Qtde. total de itens 1"),
        QStringLiteral("Valor total R$ 60,90"),
        QStringLiteral("FORMA PAGAMENTO VALOR PAGO R$"),
        QStringLiteral("Consulte pela Chave de Acesso em ") + urlChaveSp,
        QStringLiteral("NFC-e nº 1234 Série 1 10/06/2025 14:00:00"),
        QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"),
        QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ 8,35"),
        legenda,
    };
    // Width 0 falls back to the default roll width (see the next test), with 4 lines fed after the
    // content.
    OpcoesDanfce bobina = opcoes_danfce_bobina(0, 4);
    bobina.legenda = legenda;
    OpcoesDanfce a4 = opcoes_danfce_a4();
    a4.legenda = legenda;
    // Each case also names text that must be absent: the authorised receipt never mentions
    // contingency, and the contingency one never shows an authorisation protocol.
    const Caso casos[] = {
        {"80 mm, autorizada",
         nfeProcExemplo(),
         bobina,
         qrCodeOnline,
         comuns + QStringList{QStringLiteral("2,000 UN x 30,45 60,90"), QStringLiteral("Valor a Pagar R$ 60,90"),
                              QStringLiteral("Dinheiro 100,00 Troco R$ 39,10"),
                              QStringLiteral("3525 0611 2223 3300 0181 6500 1000 0012 3414 8213 9674"),
                              QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"),
                              QStringLiteral("Protocolo de autorização: 135250000123456 Data de autorização: 10/06/2025 14:00:03")},
         {QStringLiteral("CONTINGÊNCIA")}},
        {"A4, em contingência",
         contingenciaExemplo(),
         a4,
         qrCodeOffline,
         comuns + QStringList{QStringLiteral("2,00 UN 30,45 60,90"), QStringLiteral("Desconto -0,90"),
                              QStringLiteral("Desconto R$ -0,90 Valor a Pagar R$ 60,00"),
                              QStringLiteral("Dinheiro 50,00 Pagamento Instantâneo (PIX) - Dinâmico 50,00 Troco R$ 40,00"),
                              QStringLiteral("3525 0611 2223 3300 0181 6500 1000 0012 3494 8213 9670"),
                              QStringLiteral("CONSUMIDOR CPF: 123.456.789-09 MARIA DA SILVA"),
                              QStringLiteral("EMITIDA EM CONTINGÊNCIA Pendente de autorização"),
                              QStringLiteral("Obrigado pela preferência")},
         {QStringLiteral("Protocolo de autorização")}},
    };
    for (const Caso &c : casos) {
        // A new temporary folder per case, so the PDF and PNG of one case cannot be read by the
        // next.
        QTemporaryDir pasta;
        const QByteArray pdf = pdf_do_documento(DocumentoDanfce(dados(c.xml), c.opcoes));
        // ASSERT ends the test here, because extracting text or a QR code from bytes that are not
        // a PDF would only add noise.
        ASSERT_TRUE(pdf.startsWith("%PDF-")) << c.nome;
        const QString texto = textoDoPdf(pdf, pasta);
        for (const QString &t : c.presentes)
            EXPECT_TRUE(texto.contains(t)) << c.nome << ": falta \"" << t.toStdString() << "\" em\n" << texto.toStdString();
        for (const QString &t : c.ausentes)
            EXPECT_FALSE(texto.contains(t)) << c.nome << ": " << t.toStdString();
        // The contingency notice must appear twice in that document; counting it guards against it
        // being dropped from either place.
        if (c.xml == contingenciaExemplo()) {
            EXPECT_EQ(texto.count(QStringLiteral("EMITIDA EM CONTINGÊNCIA")), 2) << "abaixo do cabeçalho e da identificação";
        }
        // The QR code is decoded from a 300 dpi raster of the page, so this checks the printed
        // code is readable, not just the string passed to the drawing.
        EXPECT_EQ(qrDoPdf(pdf, pasta), c.qrCode) << c.nome;
    }
}

TEST(DanfceGrafico, LarguraDaBobinaEComprimentoDoConteudo)
{
    const DadosDanfce um = dados(nfeProcExemplo());
    // Roll widths in report dots (96 per inch): below 150 the usual 280.
    const std::pair<int, int> larguras[] = {{0, 280}, {149, 280}, {150, 150}, {302, 302}};
    for (const auto &[configurada, usada] : larguras) {
        const DocumentoDanfce doc(um, opcoes_danfce_bobina(configurada, 0));
        EXPECT_NEAR(doc.pagina().fullRect(QPageLayout::Millimeter).width(), mm_de_pixels(usada), 0.01) << configurada;
        // Example: 302 dots × 0.75 = 226.5 points; the tolerance of one point absorbs the rounding
        // in the PDF.
        EXPECT_NEAR(larguraPdf(pdf_do_documento(doc)), usada * 0.75, 1) << configurada; // 72 points per 96 dots
    }
    // Each line fed past the end is 0.423 mm of paper below the content.
    EXPECT_NEAR(opcoes_danfce_bobina(0, 10).margens.bottom(), 4.23, 1e-9);
    const double curto = pagina_danfce(um, opcoes_danfce_bobina(0, 0)).fullRect(QPageLayout::Millimeter).height();
    const double comAvanco = pagina_danfce(um, opcoes_danfce_bobina(0, 10)).fullRect(QPageLayout::Millimeter).height();
    // The page grows by exactly that margin, so the feed adds paper below the content and nothing
    // else.
    EXPECT_NEAR(comAvanco - curto, 4.23, 0.01);
    // A continuous roll: twenty more items make a longer page, by at least a line each.
    DadosDanfce muitos = um;
    for (int i = 0; i < 20; ++i)
        muitos.itens << um.itens.first();
    const double longo = pagina_danfce(muitos, opcoes_danfce_bobina(0, 0)).fullRect(QPageLayout::Millimeter).height();
    // Twenty items × 3 mm = 60 mm, the least growth accepted.
    EXPECT_GT(longo - curto, 20 * 3.0);
    // A4 goes on to further pages.
    for (int i = 0; i < 100; ++i)
        muitos.itens << um.itens.first();
    // With 100 more items (121 in all) the A4 page keeps its fixed size, so the content must
    // continue on further pages.
    const DocumentoDanfce a4(muitos, opcoes_danfce_a4());
    EXPECT_EQ(a4.pagina().pageSize().id(), QPageSize::A4);
    // The \b stops the match before "/Pages", the page-tree node, so only page objects are
    // counted.
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page\\b"));
    EXPECT_GE(QString::fromLatin1(pdf_do_documento(a4)).count(pagina), 3);
}

namespace {

// Records the layout of every document sent to the screen instead of opening a window, so the test
// can count previews and measure their width.
class VisualizacaoGravada final : public Visualizacao
{
public:
    QList<QPageLayout> paginas;
    void visualiza(const DocumentoGrafico &documento) override { paginas << documento.pagina(); }
};

class ImprimirDanfce : public TerminalPorMotor
{
protected:
    // Folder where raw printer bytes are expected to land; capturaGrafica is where graphic output
    // is expected.
    QString impressos() const { return pasta.filePath(QStringLiteral("impressos")); }
    QString capturaGrafica() const { return pasta.filePath(QStringLiteral("captura")); }
    QByteArray le(const QString &arquivo) const
    {
        QFile f(arquivo);
        // A missing file reads as empty, so a comparison fails instead of the test throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_P(ImprimirDanfce, CadaVarianteParaOndeAConfiguracaoManda)
{
    // A 60 × 30 solid image saved as a PNG and stored as the shop's logo in confignf, the one the
    // A4 case with a missing terminal logo is expected to draw.
    QImage figura(60, 30, QImage::Format_RGB32);
    figura.fill(Qt::darkGreen);
    const QString logo = pasta.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(figura.save(logo));
    executa(dm->banco(), QStringLiteral("INSERT INTO confignf (pastalogo) VALUES (?)"), {logo});

    // Pdf is one file in the graphic capture folder, Tela one page in the recorded preview, Bytes
    // one raw file in impressos, and Nada nothing at all with a false return.
    enum Saida { Pdf, Tela, Bytes, Nada };
    struct Caso {
        const char *nome;
        int modelo;
        bool preview;
        QString impressora;
        QString logoTerminal;
        Saida saida;
        double largura; // of the page, in points
        bool comLogo;
        QStringList mensagens;
    };
    const QString semArquivo = pasta.filePath(QStringLiteral("nao-existe.png"));
    // Model 0 and the unknown model 7 give the 80 mm roll, 280 dots × 0.75 = 210 points wide;
    // model 1 gives A4, 595 points; model 2 gives raw bytes even with the preview on; an unknown
    // printer name produces only the message.
    const Caso casos[] = {
        {"80 mm na impressora", 0, false, QStringLiteral("captura"), {}, Pdf, 210, false, {}},
        {"80 mm com o logo do terminal", 0, false, QStringLiteral("captura"), logo, Pdf, 210, true, {}},
        {"80 mm com logo ausente", 0, false, QStringLiteral("captura"), semArquivo, Pdf, 210, false, {}},
        {"80 mm na tela", 0, true, QStringLiteral("captura"), {}, Tela, 210, false, {}},
        {"A4 com o logo da loja", 1, false, QStringLiteral("captura"), semArquivo, Pdf, 595, true, {}},
        {"A4 na tela", 1, true, QStringLiteral("captura"), {}, Tela, 595, false, {}},
        {"ESC/POS", 2, true, QStringLiteral("captura"), {}, Bytes, 0, false, {}},
        {"modelo desconhecido é 80 mm", 7, false, QStringLiteral("captura"), {}, Pdf, 210, false, {}},
        {"impressora desconhecida", 0, false, QStringLiteral("nao-existe"), {}, Nada, 0, false,
         {QStringLiteral("Impressora não encontrada")}},
    };
    for (const Caso &c : casos) {
        // Outputs of the previous case are removed first, so each count below reflects this case
        // alone.
        QDir(impressos()).removeRecursively();
        QDir(capturaGrafica()).removeRecursively();
        QFile::remove(pasta.filePath(QStringLiteral("qesto.txt")));
        operador.mensagens.clear();
        // Changed behind the terminal's back: the receipt reads the settings again.
        executa(dm->local(), QStringLiteral("UPDATE path SET NFCE_Modelo_de_DANFCE = ?, nfce_preview = ?, NFCE_Nome_impressora_padrao = ?, "
                              "NFCe_Pasta_Logo = ?, OX_Largura_Danfce = 0, NFCE_Avanco_Impressora_ESC_POS = 2, "
                              "NFCE_Modelo_de_Impressora_ESC_POS = 3"),
               {c.modelo, c.preview, c.impressora, c.logoTerminal});
        VisualizacaoGravada tela;
        // A new graphic printer and a new recorded screen per case, so the page list starts empty.
        ImpressaoGrafica grafica(terminal->path(), pasta.path(), tela, operador);

        // Returns true exactly when something is produced; only the unknown printer case expects
        // false.
        EXPECT_EQ(ImprimirDANFCe(*terminal, grafica, nfeProcExemplo()), c.saida != Nada) << c.nome;
        EXPECT_EQ(operador.mensagens, c.mensagens) << c.nome;
        const QStringList pdfs = arquivosCapturados(capturaGrafica());
        const QStringList brutos = arquivosCapturados(impressos());
        EXPECT_EQ(pdfs.size(), c.saida == Pdf ? 1 : 0) << c.nome;
        EXPECT_EQ(tela.paginas.size(), c.saida == Tela ? 1 : 0) << c.nome;
        EXPECT_EQ(brutos.size(), c.saida == Bytes ? 1 : 0) << c.nome;
        if (c.saida == Pdf && !pdfs.isEmpty()) {
            EXPECT_EQ(pdfs.first(), QStringLiteral("000001-OX_-_DANFCE_-_NFC-e.pdf")) << c.nome;
            const QByteArray pdf = le(capturaGrafica() + u'/' + pdfs.first());
            EXPECT_NEAR(larguraPdf(pdf), c.largura, 1) << c.nome;
            // "/Subtype /Image" appears only when an image is embedded in the PDF, which here
            // means the logo was drawn.
            EXPECT_EQ(pdf.contains("/Subtype /Image"), c.comLogo) << c.nome;
        }
        if (c.saida == Tela && !tela.paginas.isEmpty()) {
            EXPECT_NEAR(tela.paginas.first().fullRect(QPageLayout::Point).width(), c.largura, 1) << c.nome;
        }
        if (c.saida == Bytes && !brutos.isEmpty()) {
            // The file of the working folder, sent as it is; the preview does not apply.
            const QByteArray qesto = le(pasta.filePath(QStringLiteral("qesto.txt")));
            EXPECT_TRUE(qesto.contains("\x1d(k")) << c.nome;
            // The explicit length 8 keeps the trailing zero byte, which constructing from a plain
            // C string would cut off.
            EXPECT_TRUE(qesto.endsWith(QByteArray("\r\n\r\n\x1dV\x41\x00", 8))) << c.nome;
            // The file in impressos must equal qesto.txt byte for byte.
            EXPECT_EQ(le(impressos() + u'/' + brutos.first()), qesto) << c.nome;
            EXPECT_EQ(brutos.first(), QStringLiteral("000001-OX_-_DANFCE_-_NFC-e.prn")) << c.nome;
        }
    }
}

TEST_P(ImprimirDanfce, XmlIlegivelNaoImprime)
{
    VisualizacaoGravada tela;
    ImpressaoGrafica grafica(terminal->path(), pasta.path(), tela, operador);
    // Truncated XML: the call returns false, with exactly one message for the operator and no
    // preview or raw output.
    EXPECT_FALSE(ImprimirDANFCe(*terminal, grafica, "<NFe><infNFe"));
    ASSERT_EQ(operador.mensagens.size(), 1);
    EXPECT_EQ(operador.mensagens.first(), QStringLiteral("Não foi possível imprimir o DANFCe"));
    EXPECT_TRUE(tela.paginas.isEmpty());
    EXPECT_TRUE(arquivosCapturados(impressos()).isEmpty());
}

ORVEX_NOS_DOIS_MOTORES(ImprimirDanfce);

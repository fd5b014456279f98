// Graphic documents: drawn with QPainter into a PDF, a page printer or the preview.
#include "terminal_teste.h"

#include "support/interacao_roteirizada.h"

#include "print/grafico.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Draws one text per page and calls newPage between them, giving exactly two pages. Every page
// count in these tests relies on that.
class DuasPaginas final : public DocumentoGrafico
{
public:
    QString titulo() const override { return QStringLiteral("Comprovante grafico"); }
    void desenha(QPainter &pintor, QPagedPaintDevice &dispositivo) const override
    {
        pintor.drawText(100, 100, QStringLiteral("Página 1"));
        // Ends page 1 on the device. The same painter keeps drawing, at the same coordinates, on
        // page 2.
        dispositivo.newPage();
        pintor.drawText(100, 100, QStringLiteral("Página 2"));
    }
};

// Records titles instead of opening a window, so a test can count previews.
class VisualizacaoGravada final : public Visualizacao
{
public:
    QStringList titulos;
    void visualiza(const DocumentoGrafico &documento) override { titulos << documento.titulo(); }
};

int paginas(const QByteArray &pdf)
{
    // Matches page objects only: the word boundary keeps "/Pages" (the page tree) out of the
    // count, and the space after /Type is optional. Being static, it is compiled once.
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page\\b"));
    // fromLatin1 maps each byte to one character, so binary streams inside the PDF cannot break
    // the match.
    return int(QString::fromLatin1(pdf).count(pagina));
}

} // namespace

TEST(DocumentoGrafico, PdfComAsPaginasDoDocumento)
{
    const QByteArray pdf = pdf_do_documento(DuasPaginas());
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(paginas(pdf), 2);
    // 210 / 25.4 × 72 ≈ 595.3, so an A4 page's MediaBox width starts with 595.
    EXPECT_TRUE(pdf.contains("/MediaBox [0 0 595")) << "A4"; // 210 mm in points

    QTemporaryDir pasta;
    QString erro;
    EXPECT_TRUE(grava_pdf(DuasPaginas(), pasta.filePath(QStringLiteral("doc.pdf")), &erro)) << erro.toStdString();
    // The intermediate folders do not exist, so writing fails and erro must name the path.
    EXPECT_FALSE(grava_pdf(DuasPaginas(), pasta.filePath(QStringLiteral("nao/existe/doc.pdf")), &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("nao/existe/doc.pdf"))) << erro.toStdString();
}

TEST(DocumentoGrafico, VisualizaImprimeOuCaptura)
{
    struct Caso {
        const char *nome;
        bool preview;
        QString impressora;
        bool impresso;
        bool visualizado;
        QStringList arquivos;
        QStringList mensagens;
    };
    const Caso casos[] = {
        {"preview ligado", true, QStringLiteral("captura"), true, true, {}, {}},
        {"pasta de captura", false, QStringLiteral("captura"), true, false, {QStringLiteral("000001-Comprovante_grafico.pdf")}, {}},
        {"impressora desconhecida", false, QStringLiteral("nao-existe"), false, false, {}, {QStringLiteral("Impressora não encontrada")}},
    };
    // A fresh terminal per case restarts capture numbering at 000001 and keeps messages and
    // previews from adding up across cases.
    for (const Caso &c : casos) {
        TerminalTeste terminal;
        ASSERT_NO_FATAL_FAILURE(terminal.abre({{QStringLiteral("preview"), c.preview}}));
        VisualizacaoGravada tela;
        InteracaoRoteirizada operador;
        ImpressaoGrafica grafica(terminal.path, terminal.pasta.path(), tela, operador);

        // With preview on, the document is shown and no file is written, yet imprime still reports
        // true. An unknown printer reports false plus a message.
        EXPECT_EQ(grafica.imprime(DuasPaginas(), c.impressora), c.impresso) << c.nome;
        EXPECT_EQ(tela.titulos.size(), c.visualizado ? 1 : 0) << c.nome;
        const QString captura = terminal.pasta.filePath(QStringLiteral("captura"));
        // The capture file name comes from the title, with its space turned into an underscore.
        EXPECT_EQ(arquivosCapturados(captura), c.arquivos) << c.nome;
        EXPECT_EQ(operador.mensagens, c.mensagens) << c.nome;
        // A captured PDF must hold both pages too.
        for (const QString &arquivo : c.arquivos) {
            QFile f(captura + u'/' + arquivo);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(paginas(f.readAll()), 2) << c.nome;
        }
    }
}

// A graphic receipt of a long sale drawn to PDF and read back as text: the
// page header, the column titles and the stub repeat on every page, every
// line is printed once, the summary comes after the last one.
#include "sale/pagamentos.h"
#include "sale/relatorios_venda.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlField>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace orvex;

namespace {

// The PDF's text, one entry per page, laid out as on the page.
QStringList paginasDoPdf(const QByteArray &pdf, const QTemporaryDir &pasta)
{
    // The tool is looked up on PATH; when it is missing, the EXPECT records the failure and the
    // helper returns an empty list, so the ASSERT_GE on the page count stops the test instead of
    // reading nothing.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    EXPECT_FALSE(pdftotext.isEmpty()) << "pdftotext não encontrado: rode scripts/install-deps (poppler-utils)";
    const QString arquivo = pasta.filePath(QStringLiteral("venda.pdf"));
    QFile f(arquivo);
    // A file that cannot be opened or is written short also yields an empty list, so the test
    // never reads a partial PDF.
    if (pdftotext.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
        return {};
    f.close();
    QProcess p;
    // "-layout" keeps words on the same printed row together, which the regular expressions below
    // rely on; "-" as the output name sends the text to standard output.
    p.start(pdftotext, {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(30000));
    // pdftotext ends every page with a form feed, so splitting on it gives one entry per page plus
    // an empty tail after the last one, which is dropped next.
    QStringList paginas = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

} // namespace

TEST(ComprovanteGraficoPdf, VendaLongaEmVariasPaginas)
{
    QTemporaryDir pasta;
    VendaGravada v;
    v.numero = 42;
    v.data = QDate(2026, 12, 13);
    v.hora = QTime(15, 20, 5);
    QSqlRecord cliente;
    cliente.append(QSqlField(QStringLiteral("nome"), QMetaType(QMetaType::QString)));
    cliente.setValue(0, QStringLiteral("MARIA"));
    v.cliente = cliente;
    // 150 one-unit lines at 2,00 make a total of 300 and are asserted to need at least three
    // pages.
    const int itens = 150;
    for (int i = 1; i <= itens; ++i) {
        VendaGravada::Linha l;
        l.codigo = i;
        // References are zero-padded to three digits (R001 … R150), so the word-boundary count
        // below can tell R015 from R150.
        l.ref = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        l.descricao = QStringLiteral("PRODUTO NUMERO %1").arg(i);
        l.un = QStringLiteral("UN");
        l.item.qtde = 1;
        l.item.valor = 2;
        v.linhas << l;
    }
    v.cabeca.produtos = v.total = 2.0 * itens;
    // Six cash payments of 50 add up to the 300 total, so the summary block has payments to print.
    for (int i = 0; i < 6; ++i)
        v.pagamentos << PagamentoGravado{QStringLiteral("DINHEIRO"), EventoPagamento::Caixa, v.data, 50, false, false, {}, {}};
    DadosLoja loja;
    loja.fantasia = QStringLiteral("Loja Boa");
    OpcoesGraficas o;
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    // The logo is written into the temporary folder as a 120×60 image, so the drawn header has a
    // real file to load.
    o.logo = pasta.filePath(QStringLiteral("logo.bmp"));
    ASSERT_TRUE(logo.save(o.logo));

    const auto documento = comprovante_grafico(ComprovanteGrafico::Canhoto, v, loja, o);
    const QStringList paginas = paginasDoPdf(pdf_do_documento(*documento), pasta);
    ASSERT_GE(paginas.size(), 3);
    for (qsizetype i = 0; i < paginas.size(); ++i) {
        const QString &p = paginas.at(i);
        const std::string n = "página " + std::to_string(i + 1);
        EXPECT_TRUE(p.contains(QStringLiteral("Loja Boa"))) << n;
        // The trailing \b keeps "Página: 1" from matching the "1" in "Página: 12".
        EXPECT_TRUE(p.contains(QRegularExpression(QStringLiteral("Página:\\s+%1\\b").arg(i + 1)))) << n;
        EXPECT_TRUE(p.contains(QStringLiteral("Descrição do Produto"))) << n;
        EXPECT_TRUE(p.contains(QStringLiteral("Recebi(emos) de Loja Boa os produtos constantes no pedido."))) << n;
        // The summary's "Total R$" may appear only on the last page; on every other page it must
        // be absent.
        EXPECT_EQ(p.contains(QStringLiteral("Total R$")), i == paginas.size() - 1) << n;
    }
    const QString tudo = paginas.join(u'\f');
    for (int i = 1; i <= itens; ++i) {
        const QString ref = QStringLiteral("R%1").arg(i, 3, 10, QLatin1Char('0'));
        // Each reference must occur exactly once across all pages, so no line is lost or repeated
        // at a page break.
        EXPECT_EQ(tudo.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(ref))), 1) << ref.toStdString();
    }
    // The summary must come after the last line on the final page, not before it.
    EXPECT_GT(paginas.last().indexOf(QStringLiteral("Total R$")), paginas.last().indexOf(QStringLiteral("R150")));
}

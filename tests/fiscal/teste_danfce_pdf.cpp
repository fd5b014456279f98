// The graphic DANFCe drawn to PDF and read back as a person would: its text
// with pdftotext, its QR code with a reader.
#include "nfce_exemplo.h"

#include "fiscal/danfce_grafico.h"

#include "print/relatorio_grafico.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Runs a tool of poppler-utils or zbar-tools; its standard output.
QByteArray roda(const QString &programa, const QStringList &argumentos)
{
    const QString caminho = QStandardPaths::findExecutable(programa);
    EXPECT_FALSE(caminho.isEmpty()) << programa.toStdString() << " não encontrado: rode scripts/install-deps";
    if (caminho.isEmpty())
        return {};
    QProcess p;
    p.start(caminho, argumentos);
    EXPECT_TRUE(p.waitForFinished(60000)) << programa.toStdString();
    return p.readAllStandardOutput();
}

QString gravaPdf(const QByteArray &pdf, const QTemporaryDir &pasta)
{
    const QString arquivo = pasta.filePath(QStringLiteral("danfce.pdf"));
    QFile f(arquivo);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(pdf) == pdf.size());
    return arquivo;
}

// The text of every page, laid out as printed, its white space folded.
QString textoDoPdf(const QByteArray &pdf, const QTemporaryDir &pasta)
{
    return QString::fromUtf8(roda(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), gravaPdf(pdf, pasta),
                                                                 QStringLiteral("-")}))
        .simplified();
}

// What a QR reader finds on the first page printed at 300 dpi.
QString qrDoPdf(const QByteArray &pdf, const QTemporaryDir &pasta)
{
    const QString prefixo = pasta.filePath(QStringLiteral("pagina"));
    roda(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                      QStringLiteral("-singlefile"), gravaPdf(pdf, pasta), prefixo});
    return QString::fromUtf8(
               roda(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), prefixo + QStringLiteral(".png")}))
        .trimmed();
}

// The first page's width in points, from the PDF itself.
double larguraPdf(const QByteArray &pdf)
{
    static const QRegularExpression caixa(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    const auto m = caixa.match(QString::fromLatin1(pdf));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

DadosDanfce dados(const QByteArray &xml)
{
    QString erro;
    const auto d = le_danfce(xml, &erro);
    EXPECT_TRUE(d) << erro.toStdString();
    return d.value_or(DadosDanfce{});
}

const QString legenda = QStringLiteral("Tarvio Velt OX - v.1.2.3.4");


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
    OpcoesDanfce bobina = opcoes_danfce_bobina(0, 4);
    bobina.legenda = legenda;
    OpcoesDanfce a4 = opcoes_danfce_a4();
    a4.legenda = legenda;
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
        QTemporaryDir pasta;
        const QByteArray pdf = pdf_do_documento(DocumentoDanfce(dados(c.xml), c.opcoes));
        ASSERT_TRUE(pdf.startsWith("%PDF-")) << c.nome;
        const QString texto = textoDoPdf(pdf, pasta);
        for (const QString &t : c.presentes)
            EXPECT_TRUE(texto.contains(t)) << c.nome << ": falta \"" << t.toStdString() << "\" em\n" << texto.toStdString();
        for (const QString &t : c.ausentes)
            EXPECT_FALSE(texto.contains(t)) << c.nome << ": " << t.toStdString();
        if (c.xml == contingenciaExemplo()) {
            EXPECT_EQ(texto.count(QStringLiteral("EMITIDA EM CONTINGÊNCIA")), 2) << "abaixo do cabeçalho e da identificação";
        }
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
        EXPECT_NEAR(larguraPdf(pdf_do_documento(doc)), usada * 0.75, 1) << configurada; // 72 points per 96 dots
    }
    // Each line fed past the end is 0.423 mm of paper below the content.
    EXPECT_NEAR(opcoes_danfce_bobina(0, 10).margens.bottom(), 4.23, 1e-9);
    const double curto = pagina_danfce(um, opcoes_danfce_bobina(0, 0)).fullRect(QPageLayout::Millimeter).height();
    const double comAvanco = pagina_danfce(um, opcoes_danfce_bobina(0, 10)).fullRect(QPageLayout::Millimeter).height();
    EXPECT_NEAR(comAvanco - curto, 4.23, 0.01);
    // A continuous roll: twenty more items make a longer page, by at least a line each.
    DadosDanfce muitos = um;
    for (int i = 0; i < 20; ++i)
        muitos.itens << um.itens.first();
    const double longo = pagina_danfce(muitos, opcoes_danfce_bobina(0, 0)).fullRect(QPageLayout::Millimeter).height();
    EXPECT_GT(longo - curto, 20 * 3.0);
    // A4 goes on to further pages.
    for (int i = 0; i < 100; ++i)
        muitos.itens << um.itens.first();
    const DocumentoDanfce a4(muitos, opcoes_danfce_a4());
    EXPECT_EQ(a4.pagina().pageSize().id(), QPageSize::A4);
    static const QRegularExpression pagina(QStringLiteral("/Type\\s*/Page\\b"));
    EXPECT_GE(QString::fromLatin1(pdf_do_documento(a4)).count(pagina), 3);
}

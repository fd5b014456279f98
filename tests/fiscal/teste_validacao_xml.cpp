// Schema validation: the element at fault is named for the operator.
#include "amostra_nfce.h"
#include "certificado_teste.h"

#include "fiscal/assinatura.h"
#include "fiscal/validacao_xml.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <thread>
#include <vector>

using namespace orvex;
using namespace orvex::teste;

namespace {

QString xsd(const char *relativo)
{
    // Joins the default schema folder and the package-relative path with '/'.
    return pasta_schemas_padrao() + u'/' + QString::fromLatin1(relativo);
}

// A complete, signed batch with one NFC-e; only the schema is in question here.
QByteArray loteValido()
{
    QString erro;
    const auto c = certificado_de_teste(&erro);
    EXPECT_TRUE(c) << erro.toStdString();
    // The empty result makes the caller's ASSERT_FALSE(isEmpty) stop the test when no certificate
    // is available.
    if (!c)
        return {};
    // Supplementary block with a QR code address and the public consultation address.
    const QByteArray supl = infNFeSupl(
        QStringLiteral(
            "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35250611222333000181650010000012341482139674"
            "|2|2|1|ED338E22CA5E1BA9AF0E4107B8505312BC43526E"),
        QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica"));
    // Signs infNFe, then wraps it in NFe and enviNFe; a failed signature gives an empty batch
    // through value_or.
    return enviNFe(assina_xml(nfe(infNFeAmostra + supl), QStringLiteral("infNFe"), *c, &erro).value_or(QByteArray()));
}

} // namespace

TEST(ValidacaoXml, ErroNomeiaOElementoEOCaminho)
{
    const QByteArray valido = loteValido();
    ASSERT_FALSE(valido.isEmpty());
    QString erro;
    // A present optional means validation ran; an empty list means the document is valid.
    const auto semErros = valida_xml(valido, xsd("PL_010_V1.30/enviNFe_v4.00.xsd"), &erro);
    ASSERT_TRUE(semErros) << erro.toStdString();
    EXPECT_TRUE(semErros->isEmpty());

    struct Caso {
        QByteArray de, para;
        // de is replaced by para throughout a copy of the valid batch.
        QString elemento, caminho, trecho; // trecho: a piece of the message
    };
    // cNF loses a digit (8 to 7), vNF loses a decimal place, and natOp is removed.
    const Caso casos[] = {
        {"<cNF>48213967</cNF>", "<cNF>4821396</cNF>", QStringLiteral("cNF"),
         QStringLiteral("enviNFe/NFe/infNFe/ide/cNF"), QStringLiteral("'4821396'")},
        {"<vNF>60.90</vNF>", "<vNF>60.9</vNF>", QStringLiteral("vNF"),
         QStringLiteral("enviNFe/NFe/infNFe/total/ICMSTot/vNF"), QStringLiteral("'60.9'")},
        // A required element missing: the one found in its place is named, the missing one in the text.
        {"<natOp>VENDA AO CONSUMIDOR</natOp>", "", QStringLiteral("mod"), QStringLiteral("enviNFe/NFe/infNFe/ide/mod"),
         QStringLiteral("natOp")},
    };
    for (const Caso &c : casos) {
        const QByteArray invalido = QByteArray(valido).replace(c.de, c.para);
        // Proves the pattern exists in the sample; otherwise the case would validate the untouched
        // batch.
        ASSERT_NE(invalido, valido);
        const auto erros = valida_xml(invalido, xsd("PL_009_V4/enviNFe_v4.00.xsd"), &erro);
        ASSERT_TRUE(erros) << erro.toStdString();
        ASSERT_FALSE(erros->isEmpty()) << c.elemento.toStdString();
        // Only the first error is checked for each case.
        const ErroSchema &e = erros->first();
        EXPECT_EQ(e.elemento, c.elemento);
        EXPECT_EQ(e.caminho, c.caminho);
        EXPECT_EQ(e.linha, 1);
        EXPECT_TRUE(e.mensagem.contains(c.trecho)) << e.mensagem.toStdString();
        // Element names must reach the operator without their namespace braces.
        EXPECT_FALSE(e.mensagem.contains(QLatin1String("{http"))) << e.mensagem.toStdString();
        // descreve() opens with element, path and line in this fixed form.
        EXPECT_TRUE(descreve(e).startsWith(QStringLiteral("Elemento %1 (%2), linha 1: ").arg(c.elemento, c.caminho)));
    }
}

TEST(ValidacaoXml, XmlMalFormadoESchemaAusente)
{
    QString erro;
    // The document breaks off after "<tpAmb>2" on its second line, so it is not well formed.
    const auto erros =
        valida_xml("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">\n<tpAmb>2",
                   xsd("PL_009_V4/consStatServ_v4.00.xsd"), &erro);
    ASSERT_TRUE(erros) << erro.toStdString();
    // A parse failure gives exactly one error, with a line and no element name.
    ASSERT_EQ(erros->size(), 1);
    EXPECT_EQ(erros->first().linha, 2);
    EXPECT_TRUE(erros->first().elemento.isEmpty());

    const QString ausente = xsd("PL_009_V4/naoExiste_v4.00.xsd");
    // A missing schema returns no list at all, unlike an invalid document, and erro carries the
    // path.
    EXPECT_FALSE(valida_xml("<a/>", ausente, &erro));
    EXPECT_EQ(erro, QStringLiteral("Schema não encontrado: ") + ausente);
}

// Several terminals' threads validating at once share the compiled schemas.
TEST(ValidacaoXml, ValidaEmVariasThreadsAoMesmoTempo)
{
    const QByteArray valido = "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                              "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServ>";
    // tpAmb 3 makes the document invalid; the rest is unchanged.
    const QByteArray invalido = QByteArray(valido).replace("<tpAmb>2</tpAmb>", "<tpAmb>3</tpAmb>");
    const QString arquivo = xsd("PL_010_V1.30/consStatServ_v4.00.xsd");
    // -1 stays in a slot whose thread never finished; each thread writes only its own slot, so no
    // lock is needed.
    std::vector<int> errosPorThread(4, -1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            int total = 0;
            for (int i = 0; i < 25; ++i) {
                // Odd i validates the invalid document: 12 of the 25 rounds (1, 3, ..., 23).
                const auto erros = valida_xml(i % 2 ? invalido : valido, arquivo, nullptr);
                // A validation that fails to run adds 1000, so it cannot hide inside a plausible
                // total.
                total += erros ? int(erros->size()) : 1000;
            }
            errosPorThread[t] = total;
        });
    for (std::thread &t : threads)
        t.join();
    // Error count for one invalid document, taken after every thread has joined.
    const auto sozinho = valida_xml(invalido, arquivo, nullptr);
    ASSERT_TRUE(sozinho && !sozinho->isEmpty());
    for (int total : errosPorThread)
        EXPECT_EQ(total, 12 * sozinho->size()) << "os erros de cada inválido, nenhum nos válidos";
}

TEST(ValidacaoXml, PastaPadraoTemOsDoisPacotes)
{
    // Both schema packages used above must exist in the default folder.
    for (const char *arquivo : {"PL_009_V4/enviNFe_v4.00.xsd", "PL_010_V1.30/enviNFe_v4.00.xsd"})
        EXPECT_TRUE(QFileInfo(xsd(arquivo)).isFile()) << arquivo;
}

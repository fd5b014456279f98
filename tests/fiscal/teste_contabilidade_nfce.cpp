// The accountant's delivery of a period's NFC-e: the totals by payment
// method and one ZIP of the authorised documents that still stand.
#include "loja_fiscal.h"

#include "fiscal/contabilidade_nfce.h"
#include "fiscal/registro_nfce.h"
#include "net/arquivos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

using orvex::teste::LojaFiscal;
using orvex::teste::arquivos_locais;

namespace orvex {
namespace {

// Parametrised over the database engines; pasta holds the data folder, and the package's output
// under xml_temp.
class Contabilidade : public LojaFiscal
{
protected:
    // One `nfce` row, its payment and, when it names one, its XML file in the data folder.
    void documento(int numero, QDate dia, bool transmitida, bool cancelada, bool denegada, const QString &nome,
                   const QString &forma, double valor)
    {
        // Only transmitted documents get an XML name, chaveN.xml; the others store an empty
        // arquivo_XML_Enviado and get no file.
        const QString arquivo = transmitida ? QStringLiteral("chave%1.xml").arg(numero) : QString();
        // nfce_numero is numero plus 100, e.g. 101 for row 1.
        executa(QStringLiteral("INSERT INTO nfce (numero, nfce_numero, nfce_data_emissao, NFCe_Transmitida, nfce_cancelada, "
                               "NFCe_Denegada, destinatario_nome, arquivo_XML_Enviado, total_vl_prod) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {numero, 100 + numero, dia, transmitida, cancelada, denegada, nome, arquivo, valor});
        // One payment row in nfce2 per document, with the same value as its total.
        executa(QStringLiteral("INSERT INTO nfce2 (numero, forma, valor) VALUES (?, ?, ?)"), {numero, forma, valor});
        if (!arquivo.isEmpty()) {
            QDir().mkpath(pasta_xml_nfce(dados()));
            QFile f(QDir(pasta_xml_nfce(dados())).filePath(arquivo));
            // A failed ASSERT here returns only from this helper, not from the test that called
            // it.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<nfeProc>" + QByteArray::number(numero) + "</nfeProc>");
        }
    }
    QString dados() const { return pasta.filePath(QStringLiteral("dados")); }
    QTemporaryDir pasta;
};

TEST_P(Contabilidade, SoAsAutorizadasQueValemVaoNoZip)
{
    const QDate dia(2026, 11, 10);
    // November rows: 1 and 6 are authorised and standing, 2 is cancelled, 3 denied and 4 never
    // sent; row 5 falls in December.
    documento(1, dia, true, false, false, QStringLiteral("CONSUMIDOR"), QStringLiteral("01"), 10);
    documento(2, dia, true, true, false, QStringLiteral("CONSUMIDOR"), QStringLiteral("01"), 5);
    documento(3, dia, true, false, true, QStringLiteral("CONSUMIDOR"), QStringLiteral("03"), 4);
    documento(4, dia, false, false, false, QStringLiteral("CONSUMIDOR"), QStringLiteral("03"), 3);
    documento(5, dia.addMonths(1), true, false, false, QStringLiteral("CONSUMIDOR"), QStringLiteral("01"), 99);
    documento(6, dia, true, false, false, QStringLiteral("MARIA D'AVILA"), QStringLiteral("17"), 7.5);

    const auto arquivos = arquivos_locais(pasta.path());
    FiltroNfce filtro{QDate(2026, 11, 1), QDate(2026, 11, 30), SituacaoNfce::Todas, {}};
    QString erro;
    const auto pacote = pacote_contabilidade(*banco, *arquivos, dados(), pasta.path(), filtro, &erro);
    ASSERT_TRUE(pacote) << erro.toStdString();
    // Two documents, rows 1 and 6, the only ones that are transmitted, neither cancelled nor
    // denied, and inside the period.
    EXPECT_EQ(pacote->documentos, 2);
    // The ZIP sits under xml_temp, named by the emitter's CNPJ and the period's dates.
    EXPECT_TRUE(pacote->zip.endsWith(QStringLiteral("xml_temp/XML_NFCe_11222333000181_2026-11-01_2026-11-30.zip")));
    int codigo = 0;
    zip_t *zip = zip_open(QFile::encodeName(pacote->zip).constData(), ZIP_RDONLY, &codigo);
    ASSERT_NE(zip, nullptr);
    QStringList nomes;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        nomes << QString::fromUtf8(zip_get_name(zip, i, 0));
    zip_close(zip);
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{"chave1.xml", "chave6.xml"})) << "nem cancelada, nem denegada, nem não enviada, nem de fora";
    // No loose XML file is left in xml_temp once the ZIP is made.
    EXPECT_TRUE(QDir(pasta.filePath(QStringLiteral("xml_temp"))).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());

    QFile formas(pacote->formas);
    ASSERT_TRUE(formas.open(QIODevice::ReadOnly));
    // The totals file uses CRLF; entry 1 is the period and entries 5 to 7 the methods, which count
    // every November row whatever its situation: 01 = 10 + 5, 03 = 4 + 3, 17 = 7.50, each value
    // right-aligned with a decimal comma.
    const QStringList linhas = QString::fromUtf8(formas.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_EQ(linhas.value(1), QStringLiteral("Do período de 01/11/2026 a 30/11/2026"));
    EXPECT_EQ(linhas.value(5), QStringLiteral("01                            15,00"));
    EXPECT_EQ(linhas.value(6), QStringLiteral("03                             7,00"));
    EXPECT_EQ(linhas.value(7), QStringLiteral("17                             7,50"));

    // The filter's situation and name (an apostrophe is just a letter of it).
    const std::pair<FiltroNfce, double> casos[] = {
        {{filtro.inicio, filtro.fim, SituacaoNfce::Enviadas, {}}, 21.5},
        {{filtro.inicio, filtro.fim, SituacaoNfce::Canceladas, {}}, 5},
        {{filtro.inicio, filtro.fim, SituacaoNfce::NaoEnviadas, {}}, 3},
        {{filtro.inicio, filtro.fim, SituacaoNfce::Todas, QStringLiteral("D'AVILA")}, 7.5},
    };
    // Enviadas sums transmitted rows, cancelled and denied ones included: 10 + 5 + 4 + 7.5 = 21.5;
    // Canceladas is row 2, NaoEnviadas row 4, and the name filter with its apostrophe matches row
    // 6 alone.
    for (const auto &[f, total] : casos) {
        double soma = 0;
        for (const TotalForma &t : totais_por_forma(*banco, f, &erro))
            soma += t.valor;
        EXPECT_DOUBLE_EQ(soma, total) << int(f.situacao) << erro.toStdString();
    }

    // A period without authorised documents has nothing to send.
    EXPECT_FALSE(pacote_contabilidade(*banco, *arquivos, dados(), pasta.path(),
                                      {QDate(2026, 1, 1), QDate(2026, 1, 31), SituacaoNfce::Todas, {}}, &erro));
    // January has no rows, so no package is made and the error explains why.
    EXPECT_EQ(erro, QStringLiteral("Não há NFC-e autorizada no período para enviar."));
}

// Instantiates the parametrised tests for both database engines.
ORVEX_NOS_DOIS_MOTORES(Contabilidade);

} // namespace
} // namespace orvex

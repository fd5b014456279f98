// The capture folder and how a printer name chooses it over CUPS.
#include "terminal_teste.h"

#include "print/spooler.h"

#include <QFile>

using namespace orvex;
using namespace orvex::teste;

// The name is trimmed and compared without case. "captura" alone or with an empty suffix maps to
// the work folder's "captura", a relative path after the colon is resolved under the work folder,
// and an absolute one is used as given. Any other name gives nullopt, meaning the job is not
// captured.
TEST(SpoolerCaptura, NomeDaImpressoraEscolheAPasta)
{
    const QString trabalho = QStringLiteral("/var/lib/orvex/caixa1");
    struct Caso {
        const char *impressora;
        std::optional<QString> pasta;
    };
    const Caso casos[] = {
        {"captura", QStringLiteral("/var/lib/orvex/caixa1/captura")},
        {" CAPTURA ", QStringLiteral("/var/lib/orvex/caixa1/captura")},
        {"captura:", QStringLiteral("/var/lib/orvex/caixa1/captura")},
        {"captura:saida/recibos", QStringLiteral("/var/lib/orvex/caixa1/saida/recibos")},
        {"Captura:/tmp/cupons", QStringLiteral("/tmp/cupons")},
        {"capturas", std::nullopt},
        {"EPSON_TM_T20", std::nullopt},
        {"", std::nullopt},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(pasta_captura(QString::fromLatin1(c.impressora), trabalho), c.pasta) << c.impressora;
}

TEST(SpoolerCaptura, UmArquivoPorTrabalhoEmSequencia)
{
    QTemporaryDir pasta;
    // A folder that already holds jobs goes on after the highest number; other files do not count.
    for (const char *existente : {"000041-Orvex.prn", "000007-Orvex.prn", "leia-me.txt", "9999999-x.prn"}) {
        QFile f(pasta.filePath(QString::fromLatin1(existente)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    SpoolerCaptura captura(pasta.path());
    // A zero byte, 0xff and CRLF check that the file is written byte for byte, without text
    // conversion or truncation at the zero.
    const QByteArray binario = bytes("\x00\x1b@\xff\r\n");
    struct Caso {
        const char *nome;
        const char *arquivo;
    };
    // Characters other than letters, digits and hyphens become "_": "../../" gives six underscores
    // and the slash before "passwd" a seventh. An empty name becomes "trabalho".
    const Caso casos[] = {
        {"Orvex", "000042-Orvex.prn"},
        {"OX - DANFCE - NFC-e", "000043-OX_-_DANFCE_-_NFC-e.prn"},
        // Nothing in a job name leads out of the folder.
        {"../../etc/passwd", "000044-______etc_passwd.prn"},
        {"", "000045-trabalho.prn"},
    };
    for (const Caso &c : casos) {
        const ResultadoSpool r = captura.envia(QStringLiteral("captura"), QString::fromUtf8(c.nome), binario);
        ASSERT_TRUE(r.ok()) << r.detalhe.toStdString();
        EXPECT_EQ(r.arquivo, pasta.filePath(QString::fromLatin1(c.arquivo)));
        QFile f(r.arquivo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.arquivo;
        EXPECT_EQ(f.readAll(), binario) << c.arquivo;
    }
    // Nothing half-written is left behind.
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden).size(), 4 + 4);
}

TEST(SpoolerCaptura, PastaImpossivelFalhaComMotivo)
{
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("ocupado"));
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The folder would sit under a regular file, so it cannot be created. The job fails, and
    // detalhe names the blocking path.
    const ResultadoSpool r = SpoolerCaptura(arquivo + QStringLiteral("/sub")).envia({}, QStringLiteral("Orvex"), "x");
    EXPECT_EQ(r.situacao, ResultadoSpool::Falhou);
    EXPECT_TRUE(r.detalhe.contains(arquivo)) << r.detalhe.toStdString();
}

TEST(SpoolerCaptura, OutrosNomesVaoAoCups)
{
    class CupsGravador final : public Spooler
    {
    public:
        QStringList filas;
        ResultadoSpool envia(const QString &impressora, const QString &, const QByteArray &) override
        {
            filas << impressora;
            // A default ResultadoSpool must count as ok, since the assert on the EPSON job relies
            // on it.
            return {};
        }
    } cups;
    QTemporaryDir trabalho;
    SpoolerPorNome spooler(trabalho.path(), cups);
    ASSERT_TRUE(spooler.envia(QStringLiteral("captura"), QStringLiteral("Orvex"), "a").ok());
    ASSERT_TRUE(spooler.envia(QStringLiteral("EPSON_TM_T20"), QStringLiteral("Orvex"), "b").ok());
    // Only the non-capture name reaches the fallback spooler, while the capture job lands as
    // 000001 in the work folder's "captura".
    EXPECT_EQ(cups.filas, QStringList{QStringLiteral("EPSON_TM_T20")});
    EXPECT_EQ(arquivosCapturados(trabalho.filePath(QStringLiteral("captura"))), QStringList{QStringLiteral("000001-Orvex.prn")});
}

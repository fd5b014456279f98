// The product screens' files of the data folder through the terminal's file
// routines: on the disk in local mode, through the real orvex-fileserver on
// 127.0.0.1 in remote mode.
#include "support/servidor_arquivos_teste.h"

#include "app/pasta_dados.h"
#include "net/arquivos.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace orvex;
using namespace orvex::teste;

namespace {

QByteArray bytesDe(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool grava(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

TEST(NomeBase, SoONomeDoArquivoDeUmNomeGuardado)
{
    const std::pair<const char *, const char *> casos[] = {
        {"foto.jpg", "foto.jpg"},   {"C:\\fotos\\foto.jpg", "foto.jpg"}, {"../../etc/passwd", "passwd"},
        {"C:foto.jpg", "foto.jpg"}, {"  foto.png ", "foto.png"},         {"..", ""},
        {"fotos/", ""},             {"", ""},                            {"\\\\servidor\\x\\..", ""},
    };
    for (const auto &[nome, base] : casos)
        EXPECT_EQ(nome_base(QString::fromUtf8(nome)), QString::fromUtf8(base)) << nome;
}

enum class Modo { Local, Remoto };

class PastaDeDados : public ::testing::TestWithParam<Modo>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(trabalho.isValid());
        ConfigArquivos c;
        c.pastaTrabalho = trabalho.path();
        c.esperaMs = 3000;
        QString dados = dadosLocais.path();
        if (GetParam() == Modo::Remoto) {
            QString erro;
            ASSERT_TRUE(servidor.inicia(&erro)) << erro.toStdString();
            c.local = false;
            c.host = QStringLiteral("127.0.0.1");
            c.porta = servidor.porta();
            c.token = servidor.token();
            dados = servidor.pastaDados();
        }
        arquivos = std::make_unique<ArquivosDados>(c);
        pasta = std::make_unique<PastaDadosDoTerminal>(*arquivos, [dados] { return dados; });
    }
    // Where a file of the data folder really is.
    QString noDisco(const QString &relativo) const
    {
        return GetParam() == Modo::Remoto ? servidor.caminho(relativo) : QDir(dadosLocais.path()).filePath(relativo);
    }

    QTemporaryDir trabalho;
    QTemporaryDir dadosLocais;
    ServidorArquivosTeste servidor;
    std::unique_ptr<ArquivosDados> arquivos;
    std::unique_ptr<PastaDadosDoTerminal> pasta;
};

TEST_P(PastaDeDados, NotasGravadasNaSubpastaELidasDeVolta)
{
    const QString documentos = QStringLiteral("documentos");
    const QString nome = QStringLiteral("obsprod_7.txt");
    EXPECT_EQ(pasta->leTexto(documentos, nome), QString()); // none yet
    ASSERT_TRUE(pasta->gravaTexto(documentos, nome, QStringLiteral("serve no scanner\nçã")));
    EXPECT_TRUE(QFile::exists(noDisco(QStringLiteral("documentos/obsprod_7.txt"))));
    EXPECT_EQ(pasta->leTexto(documentos, nome), QStringLiteral("serve no scanner\nçã"));
}

TEST_P(PastaDeDados, ImagemCopiadaParaOTempDoTerminal)
{
    ASSERT_TRUE(grava(noDisco(QStringLiteral("imagens/foto.png")), QByteArrayLiteral("bytes da foto")));
    const auto copia = pasta->baixa(QStringLiteral("imagens"), QStringLiteral("foto.png"));
    ASSERT_TRUE(copia);
    EXPECT_EQ(*copia, QDir(trabalho.path()).filePath(QStringLiteral("temp/foto.png")));
    EXPECT_EQ(bytesDe(*copia), QByteArrayLiteral("bytes da foto"));

    EXPECT_EQ(pasta->baixa(QStringLiteral("imagens"), QStringLiteral("outra.png")), std::nullopt);
    EXPECT_FALSE(QFile::exists(QDir(trabalho.path()).filePath(QStringLiteral("temp/outra.png"))));
}

TEST_P(PastaDeDados, NomesComPastaRecusados)
{
    ASSERT_TRUE(grava(noDisco(QStringLiteral("segredo.txt")), QByteArrayLiteral("segredo")));
    const std::pair<const char *, const char *> nomes[] = {
        {"documentos", "../segredo.txt"}, {"..", "segredo.txt"}, {"documentos", "a/b"}, {"", "segredo.txt"},
        {"imagens/..", "segredo.txt"},
    };
    for (const auto &[subpasta, arquivo] : nomes) {
        const QString s = QString::fromUtf8(subpasta);
        const QString a = QString::fromUtf8(arquivo);
        EXPECT_EQ(pasta->leTexto(s, a), std::nullopt) << subpasta << " " << arquivo;
        EXPECT_FALSE(pasta->gravaTexto(s, a, QStringLiteral("x"))) << subpasta << " " << arquivo;
        EXPECT_EQ(pasta->baixa(s, a), std::nullopt) << subpasta << " " << arquivo;
    }
    EXPECT_EQ(bytesDe(noDisco(QStringLiteral("segredo.txt"))), QByteArrayLiteral("segredo"));
}

TEST_P(PastaDeDados, ServidorParadoEhFalhaNaoArquivoVazio)
{
    if (GetParam() == Modo::Local)
        GTEST_SKIP() << "só no modo remoto";
    ASSERT_TRUE(pasta->gravaTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_7.txt"), QStringLiteral("x")));
    servidor.para();
    EXPECT_EQ(pasta->leTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_7.txt")), std::nullopt);
    EXPECT_FALSE(pasta->gravaTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_7.txt"), QStringLiteral("y")));
    EXPECT_EQ(pasta->baixa(QStringLiteral("documentos"), QStringLiteral("obsprod_7.txt")), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Modos, PastaDeDados, ::testing::Values(Modo::Local, Modo::Remoto),
                         [](const auto &modo) { return modo.param == Modo::Local ? "Local" : "Remoto"; });

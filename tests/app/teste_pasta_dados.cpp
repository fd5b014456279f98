// The product screens' files of the data folder through the terminal's file
// routines: on the disk in local mode, through the real orvex-fileserver on
// 127.0.0.1 in remote mode.
#include "support/arquivos_teste.h"

#include "app/pasta_dados.h"

#include <gtest/gtest.h>

#include <memory>

using namespace orvex;
using namespace orvex::teste;

// nome_base keeps only the last component of a stored name, whichever separator it uses, drops a
// drive prefix and surrounding spaces, and yields empty when nothing usable is left. For example,
// "C:\\fotos\\foto.jpg" gives "foto.jpg", while "fotos/" and "\\\\servidor\\x\\.." give "".
TEST(NomeBase, SoONomeDoArquivoDeUmNomeGuardado)
{
    const std::pair<const char *, const char *> casos[] = {
        {"foto.jpg", "foto.jpg"},   {"C:\\fotos\\foto.jpg", "foto.jpg"}, {"../../etc/passwd", "passwd"},
        {"C:foto.jpg", "foto.jpg"}, {"  foto.png ", "foto.png"},         {"..", ""},
        {"fotos/", ""},             {"", ""},                            {"\\\\servidor\\x\\..", ""},
    };
    // Streaming the input name makes a failing case say which row of the table broke.
    for (const auto &[nome, base] : casos)
        EXPECT_EQ(nome_base(QString::fromUtf8(nome)), QString::fromUtf8(base)) << nome;
}

// The fixture inherits the per-mode setup, so each test below runs once locally and once against
// the file server.
class PastaDeDados : public ArquivosNosDoisModos
{
protected:
    void SetUp() override
    {
        // The base SetUp must run first, because it builds the arquivos object that the next line
        // hands to the data folder.
        ArquivosNosDoisModos::SetUp();
        // The lambda captures this and returns the fixture's dados each time it is called, rather
        // than a copy taken here.
        pasta = std::make_unique<PastaDadosDoTerminal>(*arquivos, [this] { return dados; });
    }

    std::unique_ptr<PastaDadosDoTerminal> pasta;
};

TEST_P(PastaDeDados, NotasGravadasNaSubpastaELidasDeVolta)
{
    const QString documentos = QStringLiteral("documentos");
    const QString nome = QStringLiteral("obsprod_7.txt");
    // A missing note reads as an empty string, not nullopt; nullopt is kept for failures, as the
    // stopped-server test shows.
    EXPECT_EQ(pasta->leTexto(documentos, nome), QString()); // none yet
    ASSERT_TRUE(pasta->gravaTexto(documentos, nome, QStringLiteral("serve no scanner\nçã")));
    // In both modes the note lands in the documentos subfolder on disk, so noDisco can find it.
    EXPECT_TRUE(QFile::exists(noDisco(QStringLiteral("documentos/obsprod_7.txt"))));
    EXPECT_EQ(pasta->leTexto(documentos, nome), QStringLiteral("serve no scanner\nçã"));
}

TEST_P(PastaDeDados, ImagemCopiadaParaOTempDoTerminal)
{
    ASSERT_TRUE(grava_arquivo(noDisco(QStringLiteral("imagens/foto.png")), QByteArrayLiteral("bytes da foto")));
    // The copy goes into temp under the working folder, keeping the file's own name.
    const auto copia = pasta->baixa(QStringLiteral("imagens"), QStringLiteral("foto.png"));
    ASSERT_TRUE(copia);
    EXPECT_EQ(*copia, QDir(trabalho.path()).filePath(QStringLiteral("temp/foto.png")));
    EXPECT_EQ(bytes_do_arquivo(*copia), QByteArrayLiteral("bytes da foto"));

    // A missing source gives nullopt and leaves no empty copy behind in temp.
    EXPECT_EQ(pasta->baixa(QStringLiteral("imagens"), QStringLiteral("outra.png")), std::nullopt);
    EXPECT_FALSE(QFile::exists(QDir(trabalho.path()).filePath(QStringLiteral("temp/outra.png"))));
}

TEST_P(PastaDeDados, NomesComPastaRecusados)
{
    ASSERT_TRUE(grava_arquivo(noDisco(QStringLiteral("segredo.txt")), QByteArrayLiteral("segredo")));
    // Each pair puts a path step in either the subfolder or the file name, including an empty
    // subfolder and one ending in "..".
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
    // The file outside the subfolders still holds its bytes, so none of the writes above reached
    // it.
    EXPECT_EQ(bytes_do_arquivo(noDisco(QStringLiteral("segredo.txt"))), QByteArrayLiteral("segredo"));
}

TEST_P(PastaDeDados, ServidorParadoEhFalhaNaoArquivoVazio)
{
    // Only the remote mode has a server that can be stopped.
    if (GetParam() == Modo::Local)
        GTEST_SKIP() << "só no modo remoto";
    ASSERT_TRUE(pasta->gravaTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_7.txt"), QStringLiteral("x")));
    servidor.para();
    // With the server down, reading a file that exists fails instead of returning an empty string.
    EXPECT_EQ(pasta->leTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_7.txt")), std::nullopt);
    EXPECT_FALSE(pasta->gravaTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_7.txt"), QStringLiteral("y")));
    EXPECT_EQ(pasta->baixa(QStringLiteral("documentos"), QStringLiteral("obsprod_7.txt")), std::nullopt);
}

// Instantiates the parameterized suite for both modes.
ORVEX_NOS_DOIS_MODOS(PastaDeDados);

// The data folder on the local disk: texts read and written, files fetched,
// and names that could leave their subfolder refused.
#include "app/arquivos_dados.h"

#include "data/funcoes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orvex;

namespace {

// True only when the file opens and every byte is written.
bool gravaBytes(const QString &arquivo, const QByteArray &bytes)
{
    QFile f(arquivo);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Each pair is a stored name and the base name expected from it. Backslashes count as separators,
// a drive prefix such as "C:" is dropped and surrounding spaces are trimmed. "..", a trailing
// separator and an empty name all give an empty result.
TEST(NomesDeArquivo, SoONomeBaseDeUmNomeGuardado)
{
    const std::pair<const char *, const char *> casos[] = {
        {"foto.jpg", "foto.jpg"},       {"C:\\fotos\\foto.jpg", "foto.jpg"}, {"../../etc/passwd", "passwd"},
        {"C:foto.jpg", "foto.jpg"},     {"  foto.png ", "foto.png"},         {"..", ""},
        {"fotos/", ""},                 {"", ""},                            {"\\\\servidor\\x\\..", ""},
    };
    for (const auto &[nome, base] : casos)
        EXPECT_EQ(nome_base(QString::fromUtf8(nome)), QString::fromUtf8(base)) << nome;
}

// CRLF and a lone CR both become LF, a UTF-8 byte-order mark is dropped, and bytes that are not
// valid UTF-8 are read as Latin-1.
TEST(TextoDeArquivo, Utf8OuLatin1ComFinsDeLinhaUnificados)
{
    const std::pair<QByteArray, QString> casos[] = {
        {QByteArrayLiteral("Informa\xc3\xa7\xc3\xb5\x65s\r\nok\r\n"), QStringLiteral("Informações\nok\n")},
        {QByteArrayLiteral("\xef\xbb\xbfpe\xc3\xa7\x61"), QStringLiteral("peça")},
        {QByteArrayLiteral("Informa\xe7\xf5\x65s\rok"), QStringLiteral("Informações\nok")}, // written by older programs
    };
    for (const auto &[bytes, texto] : casos)
        EXPECT_EQ(texto_de_arquivo(bytes), texto) << bytes.toStdString();
}

// `pasta` is declared before `arquivos`, so the temporary folder exists when the member
// initializer reads its path.
class PastaDeDadosLocal : public ::testing::Test
{
protected:
    QTemporaryDir pasta;
    ArquivosDadosLocais arquivos{pasta.path()};
};

// Before anything is written the read reports Ausente. After the write, the raw file holds exactly
// the given text.
TEST_F(PastaDeDadosLocal, TextoGravadoLidoEAusente)
{
    EXPECT_EQ(arquivos.leTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_1.txt")).estado,
              TextoDados::Estado::Ausente);
    ASSERT_TRUE(arquivos.gravaTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_1.txt"),
                                    QStringLiteral("linha 1\nçã")));
    EXPECT_EQ(le_arquivo_texto(pasta.filePath(QStringLiteral("documentos/obsprod_1.txt"))), QStringLiteral("linha 1\nçã"));
    const TextoDados lido = arquivos.leTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_1.txt"));
    EXPECT_EQ(lido.estado, TextoDados::Estado::Lido);
    EXPECT_EQ(lido.texto, QStringLiteral("linha 1\nçã"));

    // Something that cannot be read as a file is a failure, not a missing note.
    ASSERT_TRUE(QDir(pasta.path()).mkpath(QStringLiteral("documentos/obsprod_2.txt")));
    // A folder with the file's name must give Falha, and writing over it must fail.
    EXPECT_EQ(arquivos.leTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_2.txt")).estado,
              TextoDados::Estado::Falha);
    EXPECT_FALSE(arquivos.gravaTexto(QStringLiteral("documentos"), QStringLiteral("obsprod_2.txt"), QStringLiteral("x")));
}

// `local` is rooted at "dados", and "segredo.txt" sits one level above that root, where an
// escaping name could reach it.
TEST_F(PastaDeDadosLocal, NomesQueSaemDaSubpastaRecusados)
{
    const QDir dentro(pasta.filePath(QStringLiteral("dados")));
    ASSERT_TRUE(dentro.mkpath(QStringLiteral("imagens")));
    ASSERT_TRUE(gravaBytes(pasta.filePath(QStringLiteral("segredo.txt")), "segredo"));
    ArquivosDadosLocais local(dentro.path());
    const QString destino = pasta.filePath(QStringLiteral("temp/copia"));

    // The cases are a relative climb out of the subfolder, ".." as the subfolder, a nested path,
    // ".." as the file and an empty subfolder.
    const std::pair<const char *, const char *> nomes[] = {
        {"imagens", "../../segredo.txt"}, {"..", "segredo.txt"}, {"imagens", "a/b"}, {"imagens", ".."}, {"", "x"},
    };
    for (const auto &[subpasta, arquivo] : nomes) {
        const QString s = QString::fromUtf8(subpasta);
        const QString a = QString::fromUtf8(arquivo);
        EXPECT_EQ(local.leTexto(s, a).estado, TextoDados::Estado::Falha) << subpasta << "/" << arquivo;
        EXPECT_FALSE(local.gravaTexto(s, a, QStringLiteral("x"))) << subpasta << "/" << arquivo;
        EXPECT_FALSE(local.baixa(s, a, destino)) << subpasta << "/" << arquivo;
    }
    // None of the refused fetches created the destination, and the outside file kept its content.
    EXPECT_FALSE(QFile::exists(destino));
    EXPECT_EQ(le_arquivo_texto(pasta.filePath(QStringLiteral("segredo.txt"))), QStringLiteral("segredo"));
}

TEST_F(PastaDeDadosLocal, ArquivoBaixadoOuNadaNoDestino)
{
    ASSERT_TRUE(QDir(pasta.path()).mkpath(QStringLiteral("imagens")));
    ASSERT_TRUE(gravaBytes(pasta.filePath(QStringLiteral("imagens/foto.jpg")), "bytes da foto"));
    const QString destino = pasta.filePath(QStringLiteral("trabalho/temp/foto.jpg"));

    // The destination's folders do not exist beforehand, so this fetch succeeds only if baixa
    // creates them.
    ASSERT_TRUE(arquivos.baixa(QStringLiteral("imagens"), QStringLiteral("foto.jpg"), destino));
    EXPECT_EQ(le_arquivo_texto(destino), QStringLiteral("bytes da foto"));

    // A copy left from before never passes for the missing file.
    EXPECT_FALSE(arquivos.baixa(QStringLiteral("imagens"), QStringLiteral("outra.jpg"), destino));
    // The failed fetch removed the copy left by the previous one at the same destination.
    EXPECT_FALSE(QFile::exists(destino));
}

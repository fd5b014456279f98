#pragma once

#include "support/servidor_arquivos_teste.h"

#include "net/arquivos.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace orvex::teste {

// Whole files as bytes, for tests that look at what landed on the disk.
inline QByteArray bytes_do_arquivo(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the file (and its folder) with these bytes.
inline bool grava_arquivo(const QString &caminho, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

enum class Modo { Local, Remoto };

// The terminal's file routines in either mode, the same test body for both:
// a data folder on the disk, or the real orvex-fileserver on 127.0.0.1
// reached by name. INSTANTIATE_TEST_SUITE_P with ORVEX_NOS_DOIS_MODOS.
class ArquivosNosDoisModos : public ::testing::TestWithParam<Modo>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(trabalho.isValid());
        ConfigArquivos c;
        c.pastaTrabalho = trabalho.path();
        c.esperaMs = 3000;
        if (GetParam() == Modo::Remoto) {
            QString erro;
            ASSERT_TRUE(servidor.inicia(&erro)) << erro.toStdString();
            c.local = false;
            c.host = QStringLiteral("localhost"); // a name, looked up as the terminal does
            c.porta = servidor.porta();
            c.token = servidor.token();
            dados = servidor.pastaDados();
        } else {
            dados = dadosLocais.path();
        }
        arquivos = std::make_unique<ArquivosDados>(c);
    }
    // Where a file of the data folder really is.
    QString noDisco(const QString &relativo) const
    {
        return GetParam() == Modo::Remoto ? servidor.caminho(relativo) : QDir(dadosLocais.path()).filePath(relativo);
    }

    QTemporaryDir trabalho;
    QTemporaryDir dadosLocais;
    ServidorArquivosTeste servidor;
    QString dados; // the data folder as the terminals name it
    std::unique_ptr<ArquivosDados> arquivos;
};

#define ORVEX_NOS_DOIS_MODOS(Classe)                                                                                \
    INSTANTIATE_TEST_SUITE_P(Modos, Classe, ::testing::Values(::orvex::teste::Modo::Local, ::orvex::teste::Modo::Remoto), \
                             [](const auto &modo) {                                                                  \
                                 return modo.param == ::orvex::teste::Modo::Local ? "Local" : "Remoto";             \
                             })

} // namespace orvex::teste

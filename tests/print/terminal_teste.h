#pragma once

#include "support/bancos_teste.h"

#include "data/atualizacao.h"
#include "data/dm.h"
#include "data/esquema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QList>
#include <QTemporaryDir>

namespace orvex::teste {

// A terminal for the printing tests: its private database in a temporary
// working folder, with the settings row and the printer models given.
// Call abre() inside ASSERT_NO_FATAL_FAILURE.
class TerminalTeste
{
public:
    QTemporaryDir pasta;
    Banco local{esquemaTerminal()};
    ConfigTerminal path;

    void abre(const Valores &configuracao, const QList<Valores> &modelos = {})
    {
        Conexao c;
        c.arquivo = pasta.filePath(QStringLiteral("dblocal.db"));
        QString erro;
        ASSERT_TRUE(local.abre(c, true, &erro)) << erro.toStdString();
        ASSERT_TRUE(atualizaEsquema(local, &erro)) << erro.toStdString();
        ASSERT_TRUE(local.insere(QStringLiteral("path"), Valores{{QStringLiteral("id"), QStringLiteral("CAIXA 01")}} + configuracao, &erro))
            << erro.toStdString();
        for (const Valores &m : modelos)
            ASSERT_TRUE(local.insere(QStringLiteral("iescpos"), m, &erro)) << erro.toStdString();
        releia();
    }

private:
    void releia()
    {
        auto q = local.consulta(QStringLiteral("SELECT * FROM path"));
        ASSERT_TRUE(q && q->next());
        path = ConfigTerminal(q->record());
    }
};

// The shop's database on SQLite with its `sistema` row, for tests that are
// not about the engine. Call abre() inside ASSERT_NO_FATAL_FAILURE.
class LojaTeste
{
public:
    std::unique_ptr<BancoDescartavel> descartavel;
    std::unique_ptr<Banco> banco;

    void abre(const Valores &sistema)
    {
        descartavel = std::make_unique<BancoDescartavel>(Motor::SQLite);
        ASSERT_TRUE(descartavel->ok()) << descartavel->erro().toStdString();
        banco = std::make_unique<Banco>(esquemaLoja());
        QString erro;
        ASSERT_TRUE(banco->abre(descartavel->conexao(), true, &erro)) << erro.toStdString();
        ASSERT_TRUE(atualizaEsquema(*banco, &erro)) << erro.toStdString();
        ASSERT_TRUE(banco->insere(QStringLiteral("sistema"), Valores{{QStringLiteral("codigo"), 1}} + sistema, &erro))
            << erro.toStdString();
    }
};

// The shop of the printing tests, short enough to centre on 20 columns.
inline Valores sistemaTeste()
{
    return {{QStringLiteral("fantasia"), QStringLiteral("Loja Boa")},
            {QStringLiteral("razao"), QStringLiteral("Boa Ltda")},
            {QStringLiteral("endereco_completo"), QStringLiteral("Rua A, 1")},
            {QStringLiteral("bairro"), QStringLiteral("Centro")},
            {QStringLiteral("cidade"), QStringLiteral("Campinas")},
            {QStringLiteral("uf"), QStringLiteral("SP")},
            {QStringLiteral("telefone"), QStringLiteral("3232-1000")},
            {QStringLiteral("cnpj"), QStringLiteral("11.222.333/0001-81")},
            {QStringLiteral("ie"), QStringLiteral("110042490114")},
            {QStringLiteral("email"), QStringLiteral("loja@boa.com.br")}};
}

// A 20-column model with every code of a framed document: initialise, bold,
// three feed lines, cut and the drawer kick.
inline Valores modeloTeste(int codigo = 1)
{
    return {{QStringLiteral("codigo"), codigo},
            {QStringLiteral("descricao"), QStringLiteral("Teste 20 colunas")},
            {QStringLiteral("inicializar"), QStringLiteral("27#64")},
            {QStringLiteral("ativa_negrito"), QStringLiteral("27#69#1")},
            {QStringLiteral("desativa_negrito"), QStringLiteral("27#69#0")},
            {QStringLiteral("guilhotina"), QStringLiteral("29#86#0")},
            {QStringLiteral("gaveta"), QStringLiteral("27#112#0#25#250")},
            {QStringLiteral("avanco"), 3},
            {QStringLiteral("largura"), 20}};
}

// Bytes from a literal that may hold NULs.
template <std::size_t N>
QByteArray bytes(const char (&literal)[N])
{
    return QByteArray(literal, N - 1);
}

// Characters of the given values, as decoded printer codes are.
inline QString caracteres(std::initializer_list<int> valores)
{
    QString s;
    for (const int v : valores)
        s.append(QChar(char16_t(v)));
    return s;
}

// The golden framed document of the test shop and model with the lines "Linha 1" and "Ação".
inline QByteArray documentoTesteCompleto()
{
    return bytes("\x1b@\r\n"
                 "\x1b" "E\x01      Loja Boa      \x1b" "E\x00\r\n"
                 "\x1b" "E\x01      Boa Ltda      \x1b" "E\x00\r\n"
                 "      Rua A, 1      \r\n"
                 "       Centro       \r\n"
                 "     Campinas SP    \r\n"
                 "  Fone(s)3232-1000  \r\n"
                 "CNPJ 11.222.333/0001-81 I.E. 110042490114\r\n"
                 "====================\r\n"
                 "Linha 1\r\n"
                 "A\xe7\xe3o\r\n"
                 "====================\r\n"
                 " \r\n \r\n \r\n"
                 "\x1dV\x00\r\n");
}

inline QStringList linhasTeste()
{
    return {QStringLiteral("Linha 1"), QStringLiteral("Ação")};
}

// The files of a capture folder, in sequence order.
inline QStringList arquivosCapturados(const QString &pasta)
{
    return QDir(pasta).entryList(QDir::Files, QDir::Name);
}

} // namespace orvex::teste

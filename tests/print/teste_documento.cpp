// The framed document: golden bytes of the store header, the model's codes
// and the closing feed, cut and drawer kick.
#include "terminal_teste.h"

#include "print/documento.h"
#include "print/modelo.h"

using namespace orvex;
using namespace orvex::teste;

class DocumentoEmoldurado : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Valores largura0 = {{QStringLiteral("codigo"), 2}, {QStringLiteral("largura"), 0}};
        Valores virgula = {{QStringLiteral("codigo"), 3}, {QStringLiteral("largura"), 20},
                           {QStringLiteral("gaveta"), QStringLiteral("27,109")}};
        ASSERT_NO_FATAL_FAILURE(terminal.abre({}, {modeloTeste(1), largura0, virgula}));
    }
    TerminalTeste terminal;
};

TEST_F(DocumentoEmoldurado, SemCabecalho)
{
    const QByteArray regua40 = bytes("==========" "==========" "==========" "==========\r\n");
    struct Caso {
        const char *nome;
        int modelo;
        QByteArray esperado;
    };
    const Caso casos[] = {
        {"modelo completo", 1,
         bytes("\x1b@\r\nLinha 1\r\nA\xe7\xe3o\r\n====================\r\n \r\n \r\n \r\n\x1dV\x00\r\n\x1bp\x00\x19\xfa\r\n")},
        {"largura 0", 2, bytes("Linha 1\r\nA\xe7\xe3o\r\n") + regua40},
        {"modelo inexistente", 0, bytes("Linha 1\r\nA\xe7\xe3o\r\n") + regua40},
        // "27,109" is one number, 27109, a character CP1252 lacks.
        {"gaveta com vírgula", 3, bytes("Linha 1\r\nA\xe7\xe3o\r\n====================\r\n?\r\n")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(bytes_das_linhas(documento_emoldurado(linhasTeste(), le_modelo(terminal.local, c.modelo), nullptr)),
                  c.esperado)
            << c.nome;
}

TEST_F(DocumentoEmoldurado, ComCabecalhoDaLoja)
{
    const DadosLoja loja{QStringLiteral("Loja Boa"), QStringLiteral("Boa Ltda"), QStringLiteral("Rua A, 1"),
                         QStringLiteral("Centro"),   QStringLiteral("Campinas"), QStringLiteral("SP"),
                         QStringLiteral("3232-1000"), QStringLiteral("11.222.333/0001-81"), QStringLiteral("110042490114")};
    EXPECT_EQ(bytes_das_linhas(documento_emoldurado(linhasTeste(), le_modelo(terminal.local, 1), &loja)).toHex(' '),
              documentoTesteCompleto().toHex(' '));
}

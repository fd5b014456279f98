// The framed document: golden bytes of the store header, the model's codes
// and the closing feed, cut and drawer kick.
#include "terminal_teste.h"

#include "support/interacao_roteirizada.h"

#include "print/documento.h"
#include "print/impressao.h"
#include "print/modelo.h"
#include "print/spooler.h"

#include <QFile>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Returns the file's bytes, or a fixed marker text when it cannot be opened, so an unreadable
// capture shows up in a failed comparison as that marker rather than as empty bytes.
QByteArray le(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(arquivo ilegível)");
}

// Jobs for anything but the capture folder are a fault in these tests.
class SemCups final : public Spooler
{
public:
    // Both records a test failure naming the queue and reports Falhou to the caller, so a job that
    // bypasses the capture folder cannot pass unnoticed.
    ResultadoSpool envia(const QString &impressora, const QString &, const QByteArray &) override
    {
        ADD_FAILURE() << "trabalho enviado ao CUPS: " << impressora.toStdString();
        return {ResultadoSpool::Falhou, QStringLiteral("sem CUPS"), {}};
    }
};

} // namespace

// Opens a terminal with three models: code 1 from modeloTeste, code 2 with width 0 and code 3 with
// width 20 and a drawer value containing a comma. Code 0 is left absent for the "modelo
// inexistente" case.
class DocumentoEmoldurado : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Width 0 is the case where the ruler falls back to regua40.
        Valores largura0 = {{QStringLiteral("codigo"), 2}, {QStringLiteral("largura"), 0}};
        // Width 20 yields the 20-character ruler expected in the "gaveta com vírgula" case.
        Valores virgula = {{QStringLiteral("codigo"), 3}, {QStringLiteral("largura"), 20},
                           {QStringLiteral("gaveta"), QStringLiteral("27,109")}};
        // Stops SetUp if abre itself asserted, so no test runs on a half-opened terminal.
        ASSERT_NO_FATAL_FAILURE(terminal.abre({}, {modeloTeste(1), largura0, virgula}));
    }
    TerminalTeste terminal;
};

TEST_F(DocumentoEmoldurado, SemCabecalho)
{
    // Built from four ten-character pieces. It is expected whenever the model gives no usable
    // width: model 2 (width 0) and code 0 (no model) both end with it.
    const QByteArray regua40 = bytes("==========" "==========" "==========" "==========\r\n");
    struct Caso {
        const char *nome;
        int modelo;
        Gaveta gaveta;
        QByteArray esperado;
    };
    // Model 1 around linhasTeste() with the drawer closed. The "abrindo a gaveta" case appends
    // exactly one more line to these bytes, so the drawer bytes come after everything else.
    const QByteArray completo = bytes("\x1b@\r\nLinha 1\r\nA\xe7\xe3o\r\n====================\r\n \r\n \r\n \r\n\x1dV\x00\r\n");
    const Caso casos[] = {
        {"modelo completo", 1, Gaveta::Fechada, completo},
        {"modelo completo abrindo a gaveta", 1, Gaveta::Abre, completo + bytes("\x1bp\x00\x19\xfa\r\n")},
        {"largura 0", 2, Gaveta::Abre, bytes("Linha 1\r\nA\xe7\xe3o\r\n") + regua40},
        {"modelo inexistente", 0, Gaveta::Abre, bytes("Linha 1\r\nA\xe7\xe3o\r\n") + regua40},
        // "27,109" is one number, 27109, a character CP1252 lacks.
        {"gaveta com vírgula", 3, Gaveta::Abre, bytes("Linha 1\r\nA\xe7\xe3o\r\n====================\r\n?\r\n")},
    };
    // Each case reads model c.modelo from the terminal's local database and passes no store
    // header, so only the lines, ruler and model codes appear. c.nome labels a failing case.
    for (const Caso &c : casos)
        EXPECT_EQ(bytes_das_linhas(documento_emoldurado(linhasTeste(), le_modelo(terminal.local, c.modelo), nullptr, c.gaveta)),
                  c.esperado)
            << c.nome;
}

TEST_F(DocumentoEmoldurado, ComCabecalhoDaLoja)
{
    // The same ten values DadosDaLojaDoSistema expects from the `sistema` row. Because of that,
    // this golden document also matches what the printing path writes from the database.
    const DadosLoja loja{QStringLiteral("Loja Boa"), QStringLiteral("Boa Ltda"), QStringLiteral("Rua A, 1"),
                         QStringLiteral("Centro"),   QStringLiteral("Campinas"), QStringLiteral("SP"),
                         QStringLiteral("3232-1000"), QStringLiteral("11.222.333/0001-81"), QStringLiteral("110042490114"),
                         QStringLiteral("loja@boa.com.br")};
    // Called without a Gaveta argument. Comparing hex strings with a space between bytes makes a
    // mismatch readable byte by byte.
    EXPECT_EQ(bytes_das_linhas(documento_emoldurado(linhasTeste(), le_modelo(terminal.local, 1), &loja)).toHex(' '),
              documentoTesteCompleto().toHex(' '));
}

// The whole road on both engines: `sistema` read for every document, the
// framed document written to the capture folder named in `path`.
class ImpressaoNosDoisMotores : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        // Returns early when the base setup skipped or failed fatally, since banco may not be
        // usable then.
        if (IsSkipped() || HasFatalFailure())
            return;
        QString erro;
        // Row codigo 1 is the one the later update targets with "codigo = ?".
        ASSERT_TRUE(banco->insere(QStringLiteral("sistema"), Valores{{QStringLiteral("codigo"), 1}} + sistemaTeste(), &erro))
            << erro.toStdString();
        // The printer name "captura" makes SpoolerPorNome write into the terminal folder's capture
        // subfolder instead of handing the job to semCups.
        ASSERT_NO_FATAL_FAILURE(terminal.abre({{QStringLiteral("OX_Nome_Impressora_80mm"), QStringLiteral("captura")},
                                               {QStringLiteral("OX_Impressora_modelo"), 1}},
                                              {modeloTeste(1)}));
    }
    TerminalTeste terminal;
    InteracaoRoteirizada operador;
    SemCups semCups;
};

TEST_P(ImpressaoNosDoisMotores, CabecalhoDaLojaRelidoACadaDocumento)
{
    SpoolerPorNome spooler(terminal.pasta.path(), semCups);
    Impressao impressao(terminal.local, *banco, terminal.path, spooler, operador);
    // First document: the full header, read from the freshly inserted row.
    ASSERT_TRUE(impressao.imprime_documento(linhasTeste(), true));

    // A shop without `razao` and `telefone`: six header lines.
    ASSERT_TRUE(banco->atualiza(QStringLiteral("sistema"),
                                {{QStringLiteral("razao"), QString()}, {QStringLiteral("telefone"), QVariant()}},
                                QStringLiteral("codigo = ?"), {1}));
    // Written after `razao` became an empty string and `telefone` became null. Both lines vanish,
    // so empty and null are treated alike and the header is read again rather than kept from the
    // first document.
    ASSERT_TRUE(impressao.imprime_documento(linhasTeste(), true));

    const QString pasta = terminal.pasta.filePath(QStringLiteral("captura"));
    // Numbering starts at 000001 in an empty folder, and each job is named "Orvex".
    ASSERT_EQ(arquivosCapturados(pasta), QStringList({QStringLiteral("000001-Orvex.prn"), QStringLiteral("000002-Orvex.prn")}));
    EXPECT_EQ(le(pasta + QStringLiteral("/000001-Orvex.prn")), documentoTesteCompleto());
    // The same document less the lines of `razao` and `telefone`.
    QByteArray semRazaoETelefone = documentoTesteCompleto();
    semRazaoETelefone.replace(bytes("\x1b" "E\x01      Boa Ltda      \x1b" "E\x00\r\n"), QByteArray());
    semRazaoETelefone.replace(QByteArray("  Fone(s)3232-1000  \r\n"), QByteArray());
    // Guards both replace calls: if either pattern no longer matched, fewer than two lines would
    // go and the next comparison would prove nothing.
    ASSERT_EQ(semRazaoETelefone.count("\r\n"), documentoTesteCompleto().count("\r\n") - 2);
    EXPECT_EQ(le(pasta + QStringLiteral("/000002-Orvex.prn")), semRazaoETelefone);
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'\n').toStdString();
}

// Every column of `sistema` lands in its own field, the e-mail of the graphic documents included.
TEST_P(ImpressaoNosDoisMotores, DadosDaLojaDoSistema)
{
    QString erro;
    const auto config = ConfigLoja::le(*banco, &erro);
    ASSERT_TRUE(config) << erro.toStdString();
    const DadosLoja *d = &config->dados;
    // One list comparison shows every field in a single failure message and also catches two
    // columns swapped.
    EXPECT_EQ((QStringList{d->fantasia, d->razao, d->endereco_completo, d->bairro, d->cidade, d->uf, d->telefone,
                           d->cnpj, d->ie, d->email}),
              (QStringList{QStringLiteral("Loja Boa"), QStringLiteral("Boa Ltda"), QStringLiteral("Rua A, 1"),
                           QStringLiteral("Centro"), QStringLiteral("Campinas"), QStringLiteral("SP"),
                           QStringLiteral("3232-1000"), QStringLiteral("11.222.333/0001-81"),
                           QStringLiteral("110042490114"), QStringLiteral("loja@boa.com.br")}));
}

ORVEX_NOS_DOIS_MOTORES(ImpressaoNosDoisMotores);

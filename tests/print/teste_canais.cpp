// The raw channels: which printer and job name each uses, what reaches the
// spooler, and what the operator is told when a printer is missing.
#include "terminal_teste.h"

#include "support/interacao_roteirizada.h"

#include "print/impressao.h"
#include "print/spooler.h"

#include <QFile>

#include <functional>

using namespace orvex;
using namespace orvex::teste;

namespace {

// A spooler that knows some printers and keeps every job it accepts.
class SpoolerGravador final : public Spooler
{
public:
    // One job as the spooler received it: the printer, the job name shown in the queue, and the
    // raw bytes, so that each case can compare all three with what it expects.
    struct Trabalho {
        QString impressora, nome;
        QByteArray dados;
    };
    // Only these names are accepted. Any other name returns NaoEncontrada before falha is looked
    // at, so an unknown printer is reported as not found even while falha is set.
    QStringList conhecidas;
    QList<Trabalho> trabalhos;
    std::optional<QString> falha; // every known printer fails with this

    // The checks run in a fixed order: unknown printer, then forced failure, then recording. A
    // default-built ResultadoSpool is what the tests treat as a successful send.
    ResultadoSpool envia(const QString &impressora, const QString &nome, const QByteArray &dados) override
    {
        if (!conhecidas.contains(impressora))
            return {ResultadoSpool::NaoEncontrada, {}, {}};
        if (falha)
            return {ResultadoSpool::Falhou, *falha, {}};
        // Only accepted jobs are kept, so an empty list after a call shows that nothing reached
        // any printer.
        trabalhos << Trabalho{impressora, nome, dados};
        return {};
    }
};

} // namespace

class CanaisImpressao : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(loja.abre(sistemaTeste()));
        // The settings row names "recibos" as the 80 mm printer and "danfce" as the NFC-e printer,
        // and selects model 1, the 20-column model that the golden document is built for.
        ASSERT_NO_FATAL_FAILURE(terminal.abre({{QStringLiteral("OX_Nome_Impressora_80mm"), QStringLiteral("recibos")},
                                               {QStringLiteral("NFCE_Nome_impressora_padrao"), QStringLiteral("danfce")},
                                               {QStringLiteral("OX_Impressora_modelo"), 1}},
                                              {modeloTeste(1)}));
        // "outra" is known to the spooler but named in no setting, so a job lands there only when
        // a channel is given that printer explicitly.
        spooler.conhecidas = {QStringLiteral("recibos"), QStringLiteral("danfce"), QStringLiteral("outra")};
    }
    // Each call builds a fresh Impressao over the same spooler and operator, so jobs and messages
    // pile up across instances unless they are cleared.
    Impressao impressao() { return Impressao(terminal.local, *loja.banco, terminal.path, spooler, operador); }

    LojaTeste loja;
    TerminalTeste terminal;
    SpoolerGravador spooler;
    InteracaoRoteirizada operador;
};

TEST_F(CanaisImpressao, CadaCanalComSuaImpressoraESeuNome)
{
    QTemporaryDir pasta;
    const QString danfce = pasta.filePath(QStringLiteral("danfce.prn"));
    // The file holds a NUL and bytes from 0x80 to 0xff, which checks that the file channel sends
    // it byte for byte. The size check after writing catches a short write.
    const QByteArray binario = bytes("\x1b@\x80\x81\xff\x00\r\nfim");
    {
        QFile f(danfce);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(binario) == binario.size());
    }
    // These are model 1's drawer codes as characters. The expected bytes 1b 70 00 19 fa are the
    // same five values (27, 112, 0, 25, 250) sent as bytes.
    const QString gaveta = caracteres({27, 112, 0, 25, 250});

    struct Caso {
        const char *canal;
        std::function<bool(Impressao &)> imprime;
        QString impressora, nome;
        QByteArray dados;
    };
    // Each case gives a label, the call, the printer, the job name and the exact bytes. For
    // example, imprime_linhas ends each line with CR LF and turns "Ação" into CP1252 bytes e7 e3.
    const Caso casos[] = {
        {"imprime_linhas", [](Impressao &i) { return i.imprime_linhas(linhasTeste()); }, QStringLiteral("recibos"),
         QStringLiteral("Orvex"), bytes("Linha 1\r\nA\xe7\xe3o\r\n")},
        {"imprime_linhas em outra", [](Impressao &i) { return i.imprime_linhas({QStringLiteral("x")}, QStringLiteral("outra")); },
         QStringLiteral("outra"), QStringLiteral("Orvex"), bytes("x\r\n")},
        {"imprime_documento", [](Impressao &i) { return i.imprime_documento(linhasTeste(), true); },
         QStringLiteral("recibos"), QStringLiteral("Orvex"), documentoTesteCompleto()},
        // Another printer and the model of no row: plain text at 40 columns.
        {"imprime_com_cabecalho", [](Impressao &i) { return i.imprime_com_cabecalho({QStringLiteral("x")}, QStringLiteral("outra"), 7, false); },
         QStringLiteral("outra"), QStringLiteral("Orvex"), bytes("x\r\n") + QByteArray(40, '=') + "\r\n"},
        {"imprime_arquivo_danfce", [&](Impressao &i) { return i.imprime_arquivo_danfce(danfce, nullptr); },
         QStringLiteral("danfce"), QStringLiteral("OX - DANFCE - NFC-e"), binario},
        {"imprime_comando", [&](Impressao &i) { return i.imprime_comando(gaveta); }, QStringLiteral("recibos"),
         QStringLiteral("NFCe - Comando"), bytes("\x1bp\x00\x19\xfa")},
        {"ImprimirRelatorio", [](Impressao &i) { return i.ImprimirRelatorio(QStringLiteral("</ce>PIX")); },
         QStringLiteral("recibos"), QStringLiteral("Orvex - Relatorio"), bytes("\x1b@\x1b@\x1b" "a\x01PIX\n\n\n\n\x1dV\x00")},
    };
    for (const Caso &c : casos) {
        // Clearing before each case lets the size check demand exactly one job. ASSERT_EQ ends the
        // test before at(0) could read an empty list.
        spooler.trabalhos.clear();
        Impressao i = impressao();
        EXPECT_TRUE(c.imprime(i)) << c.canal;
        ASSERT_EQ(spooler.trabalhos.size(), 1) << c.canal;
        EXPECT_EQ(spooler.trabalhos.at(0).impressora, c.impressora) << c.canal;
        EXPECT_EQ(spooler.trabalhos.at(0).nome, c.nome) << c.canal;
        // Spaced hex makes a byte mismatch readable in the failure output.
        EXPECT_EQ(spooler.trabalhos.at(0).dados.toHex(' '), c.dados.toHex(' ')) << c.canal;
    }
    EXPECT_TRUE(operador.mensagens.isEmpty()) << operador.mensagens.join(u'\n').toStdString();
}

TEST_F(CanaisImpressao, ImpressoraDesconhecidaAvisaENaoImprime)
{
    // With no printer known, each of the three calls must fail and add one identical message, so
    // three messages are expected, one per call.
    spooler.conhecidas.clear();
    Impressao i = impressao();
    EXPECT_FALSE(i.imprime_documento(linhasTeste(), true));
    EXPECT_FALSE(i.imprime_comando(QStringLiteral("x")));
    EXPECT_FALSE(i.ImprimirRelatorio(QStringLiteral("x")));
    EXPECT_TRUE(spooler.trabalhos.isEmpty());
    EXPECT_EQ(operador.mensagens, QStringList(3, QStringLiteral("Impressora não encontrada")));
}

TEST_F(CanaisImpressao, FalhaDoSpoolerNaoPassaPorSucesso)
{
    // Every known printer now fails. The spooler's detail must reach the operator verbatim after
    // the fixed prefix.
    spooler.falha = QStringLiteral("recibos (criação do trabalho): fila parada");
    Impressao i = impressao();
    EXPECT_FALSE(i.imprime_documento(linhasTeste(), false));
    EXPECT_EQ(operador.mensagens,
              QStringList{QStringLiteral("Não foi possível imprimir: recibos (criação do trabalho): fila parada")});
}

TEST_F(CanaisImpressao, ArquivoDanfceAusenteVoltaComoErroSemImprimir)
{
    QString erro;
    Impressao i = impressao();
    // A missing file is returned through erro and names the file. No job is sent and the operator
    // is not told, unlike spooler failures, which are shown to the operator.
    EXPECT_FALSE(i.imprime_arquivo_danfce(terminal.pasta.filePath(QStringLiteral("nao_existe.prn")), &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("nao_existe.prn"))) << erro.toStdString();
    EXPECT_TRUE(spooler.trabalhos.isEmpty());
    EXPECT_TRUE(operador.mensagens.isEmpty());
}

TEST_F(CanaisImpressao, SemDadosDaLojaNaoHaCabecalhoEmBranco)
{
    // Without the sistema table the header cannot be read. A document asking for the header must
    // then fail with one message rather than print an empty header.
    ASSERT_TRUE(loja.banco->executa(QStringLiteral("DROP TABLE sistema")));
    Impressao i = impressao();
    EXPECT_FALSE(i.imprime_documento(linhasTeste(), true));
    EXPECT_TRUE(spooler.trabalhos.isEmpty());
    ASSERT_EQ(operador.mensagens.size(), 1);
    EXPECT_TRUE(operador.mensagens.at(0).startsWith(QStringLiteral("Não foi possível ler os dados da loja para o cabeçalho: ")))
        << operador.mensagens.at(0).toStdString();
    // A document without the header does not need them.
    EXPECT_TRUE(i.imprime_documento(linhasTeste(), false));
}

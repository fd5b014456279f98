// Start-up decisions that need no window: the services address, the file-server
// checks against the real server, and the contingency query.
#include "support/bancos_teste.h"
#include "support/interacao_roteirizada.h"
#include "support/servidor_arquivos_teste.h"

#include "admin/loja.h"
#include "app/inicio.h"
#include "cash/turnos.h"
#include "data/atualizacao.h"
#include "data/dm.h"
#include "data/relogio.h"
#include "net/arquivos.h"
#include "print/spooler.h"
#include "print/terminal.h"
#include "sim/fabricante/simulador_fabricante.h"

#include <QDir>

using namespace orvex;
using namespace orvex::teste;

class Inicio : public PorMotor
{
protected:
    // A terminal on the test's shop database: remote mode on PostgreSQL (its
    // data folder named as a shop's Windows terminals name it), local mode on
    // SQLite (its data folder is the database's folder).
    void criaTerminal()
    {
        // admin::criaTerminal builds the terminal in the temporary folder from this connection. On
        // PostgreSQL the step below then opens the terminal's local SQLite file and rewrites its
        // path table.
        const Conexao &c = descartavel->conexao();
        QString erro;
        ASSERT_TRUE(admin::criaTerminal(pasta.path(), c, &erro)) << erro.toStdString();
        if (c.motor == Motor::PostgreSQL) {
            // The UPDATE has no WHERE, so every row of the local path table takes dadosRemotos as
            // its data folder. The remote file-server cases then compare their server folder
            // against that name.
            Banco local(esquemaTerminal());
            Conexao l;
            l.arquivo = QDir(pasta.path()).absoluteFilePath(QStringLiteral("dblocal.db"));
            ASSERT_TRUE(local.abre(l, false, &erro));
            ASSERT_TRUE(local.executa(QStringLiteral("UPDATE path SET dados = ?"), {dadosRemotos}));
        }
        // The terminal shares the fixture's scripted operator, clock and capture spooler, so the
        // messages and beeps read later are all in operador. dm is set only after the open
        // succeeds; an ASSERT here returns from this helper only, so a failed open leaves dm null.
        terminal = Terminal::abre({.pasta = pasta.path(), .nome = QStringLiteral("T"), .ip = QString(),
                                   .interacao = operador, .relogio = relogio, .spooler = captura},
                                  &erro);
        ASSERT_TRUE(terminal) << erro.toStdString();
        dm = &terminal->dm();
    }
    // The start-up over this terminal, as the sale screen builds it.
    template <typename F>
    auto comInicio(F passo)
    {
        // A fresh Turnos and InicioTerminal are built for every call, so no start-up object
        // outlives one verifica or listaServicos call.
        Turnos turnos(dm->banco(), relogio, terminal->nome(), terminal->ip());
        InicioTerminal inicio(*terminal, turnos);
        return passo(inicio);
    }
    bool verifica()
    {
        return comInicio([](InicioTerminal &i) { return i.verificacoes_servidor(); });
    }
    QString listaServicos()
    {
        return comInicio([](InicioTerminal &i) { return i.lista_servicos(); });
    }
    // In remote mode this value is written into the terminal's path row. The "tudo certo" case
    // expects the server folder c:/tarvio/velt/dados to match it, so the check treats the two
    // spellings as the same folder.
    const QString dadosRemotos = QStringLiteral("C:\\Tarvio\\Velt\\Dados");
    QTemporaryDir pasta;
    InteracaoRoteirizada operador;
    RelogioSistema relogio;
    // Members are built in declaration order, so pasta already exists when captura takes its
    // printout folder from it.
    SpoolerCaptura captura{pasta.filePath(QStringLiteral("impressos"))};
    std::unique_ptr<Terminal> terminal;
    // Points into terminal and is valid only while terminal holds it.
    Dm *dm = nullptr;
};

TEST_P(Inicio, VerificacoesDoServidorDeArquivos)
{
    criaTerminal();
    if (GetParam() == Motor::SQLite) {
        // Local mode: the server is this machine; only a missing folder stops.
        EXPECT_TRUE(verifica());
        // Removing the folder that dm reports as its data folder makes the next check fail with
        // exactly this one message.
        QDir(dm->pasta_dados()).removeRecursively();
        EXPECT_FALSE(verifica());
        EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("A pasta de dados não existe no servidor !")});
        return;
    }
    // Remote mode: the real file server, asked by the real client.
    struct Caso {
        const char *nome;
        QString pastaDoServidor;
        bool ligado;
        QString token;
        QString mensagem; // empty: the checks pass
    };
    const QString ativo = QStringLiteral("O servidor de arquivos não está ativo !");
    const QString token = ServidorArquivosTeste::token();
    // A stopped server and a wrong token give the same "não está ativo" message, so the check does
    // not tell them apart. A server with another data folder gives the missing-folder message
    // instead.
    const Caso casos[] = {
        {"servidor parado", QStringLiteral("c:/tarvio/velt/dados"), false, token, ativo},
        {"token errado", QStringLiteral("c:/tarvio/velt/dados"), true, QStringLiteral("outro"), ativo},
        {"outra pasta de dados", QStringLiteral("c:/outra/dados"), true, token,
         QStringLiteral("A pasta de dados não existe no servidor !")},
        {"tudo certo", QStringLiteral("c:/tarvio/velt/dados"), true, token, QString()},
    };
    for (const Caso &c : casos) {
        // Each case starts its own server on c.pastaDoServidor. The stopped case starts it and
        // then stops it, so a port is known but nothing answers there.
        ServidorArquivosTeste servidor(c.pastaDoServidor);
        QString erro;
        ASSERT_TRUE(servidor.inicia(&erro)) << erro.toStdString();
        if (!c.ligado)
            servidor.para();
        // The config comes from the terminal's path and folder, then is pointed at the local test
        // server with the case's token.
        ConfigArquivos config = configArquivos(dm->path(), pasta.path());
        config.host = QStringLiteral("127.0.0.1");
        config.porta = servidor.porta();
        config.token = c.token;
        ArquivosDados arquivos(config);
        // dm keeps only a pointer to arquivos, which dies at the end of each pass. Clearing it at
        // the end of the loop body keeps dm from holding a destroyed client.
        dm->defineServidorArquivos(&arquivos);
        operador.mensagens.clear();
        operador.bipes = 0;
        // The checks pass exactly when no message is expected. A failure shows one message and
        // gives one beep.
        EXPECT_EQ(verifica(), c.mensagem.isEmpty()) << c.nome;
        EXPECT_EQ(operador.mensagens, c.mensagem.isEmpty() ? QStringList() : QStringList{c.mensagem}) << c.nome;
        EXPECT_EQ(operador.bipes, c.mensagem.isEmpty() ? 0 : 1) << c.nome;
        dm->defineServidorArquivos(nullptr);
    }
}

TEST_P(Inicio, EnderecoDosServicosDaListaOuReserva)
{
    criaTerminal();
    sim::SimuladorFabricante simulador({});
    // The list service's address goes to WS_Lista_Servicos and a fallback host to WS_Host_Reserva.
    ASSERT_TRUE(simulador.inicia(0, 0, 0));
    ASSERT_TRUE(dm->local().executa(QStringLiteral("UPDATE path SET WS_Lista_Servicos = ?, WS_Host_Reserva = ?"),
                                    {simulador.enderecoLista(), QStringLiteral("reserva.exemplo")}));
    // dm is reread so it sees the values just written to the local path table.
    ASSERT_TRUE(dm->relePath());
    // While the simulated list service answers, lista_servicos returns the address it hands out.
    // Once it is down, the reserve host comes back without any message to the operator.
    EXPECT_EQ(listaServicos(), QStringLiteral("127.0.0.1"));
    simulador.defineModo(sim::SimuladorFabricante::Servico::Lista, sim::Modo::Fora);
    EXPECT_EQ(listaServicos(), QStringLiteral("reserva.exemplo"));
    EXPECT_TRUE(operador.mensagens.isEmpty()) << "nada é mostrado ao operador";
}

TEST_P(Inicio, ContingenciaPendenteDosUltimosQuatroDias)
{
    // A fixed clock, so every emission date below counts back from the same hoje().
    RelogioFixo fixo(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    EXPECT_FALSE(ha_contingencia_pendente(*banco, fixo));
    struct Nota {
        int numero;
        int diasAtras;
        bool contingencia, transmitida, cancelada;
    };
    // Each note is left out for one reason: 1 is five days old, 2 was transmitted, 3 was cancelled
    // and 4 is not a contingency note.
    const Nota notas[] = {{1, 5, true, false, false}, {2, 0, true, true, false}, {3, 1, true, false, true},
                          {4, 1, false, false, false}};
    for (const Nota &n : notas)
        ASSERT_TRUE(banco->insere(QStringLiteral("nfce"), {{QStringLiteral("numero"), n.numero},
                                                           {QStringLiteral("nfce_data_emissao"), fixo.hoje().addDays(-n.diasAtras)},
                                                           {QStringLiteral("NFCE_Emitida_em_Contingencia"), n.contingencia},
                                                           {QStringLiteral("NFCe_Transmitida"), n.transmitida},
                                                           {QStringLiteral("nfce_cancelada"), n.cancelada}}));
    EXPECT_FALSE(ha_contingencia_pendente(*banco, fixo));
    // Note 5, four days old, counts while note 1 at five days did not, so the window reaches back
    // four days. Its transmitted and cancelled columns are left unset and still count as neither.
    ASSERT_TRUE(banco->insere(QStringLiteral("nfce"), {{QStringLiteral("numero"), 5},
                                                       {QStringLiteral("nfce_data_emissao"), fixo.hoje().addDays(-4)},
                                                       {QStringLiteral("NFCE_Emitida_em_Contingencia"), true}}));
    EXPECT_TRUE(ha_contingencia_pendente(*banco, fixo));
}

TEST_P(Inicio, UltimaVendaDoTerminal)
{
    // With no rows for the terminal the result is 0.
    EXPECT_EQ(ultima_venda(*banco, QStringLiteral("CAIXA1")), 0);
    // 9 belongs to CAIXA2, so CAIXA1's answer of 8 shows the other terminal's higher number is
    // ignored.
    for (const auto &[numero, caixa] : {std::pair{7, "CAIXA1"}, std::pair{9, "CAIXA2"}, std::pair{8, "CAIXA1"}})
        ASSERT_TRUE(banco->insere(QStringLiteral("cupom"), {{QStringLiteral("numero"), numero},
                                                            {QStringLiteral("terminal"), QString::fromLatin1(caixa)}}));
    EXPECT_EQ(ultima_venda(*banco, QStringLiteral("CAIXA1")), 8) << "a do outro terminal não conta";
    EXPECT_EQ(ultima_venda(*banco, QStringLiteral("CAIXA2")), 9);
}

// Runs each TEST_P above once per engine. The file-server test branches on SQLite versus the
// remote engine.
ORVEX_NOS_DOIS_MOTORES(Inicio);

// Start-up decisions that need no window: the file-server checks and the contingency query.
#include "support/bancos_teste.h"
#include "support/interacao_roteirizada.h"

#include "admin/loja.h"
#include "app/inicio.h"
#include "cash/turnos.h"
#include "data/atualizacao.h"
#include "data/dm.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"

#include <QDir>

using namespace orvex;
using namespace orvex::teste;

namespace {

class ServidorFalso final : public ServidorArquivos
{
public:
    bool ligado = false;
    QStringList pastas;
    bool ativo() override { return ligado; }
    bool pastaExiste(const QString &pasta) override { return pastas.contains(pasta); }
};

} // namespace

class Inicio : public PorMotor
{
protected:
    // A terminal on the test's shop database: remote mode on PostgreSQL,
    // local mode on SQLite (its data folder is the database's folder).
    void criaTerminal()
    {
        const Conexao &c = descartavel->conexao();
        QString erro;
        ASSERT_TRUE(admin::criaTerminal(pasta.path(), c, &erro)) << erro.toStdString();
        if (c.motor == Motor::PostgreSQL) {
            Banco local(esquemaTerminal());
            Conexao l;
            l.arquivo = QDir(pasta.path()).absoluteFilePath(QStringLiteral("dblocal.db"));
            ASSERT_TRUE(local.abre(l, false, &erro));
            ASSERT_TRUE(local.executa(QStringLiteral("UPDATE path SET dados = ?"), {QStringLiteral("/srv/loja/dados")}));
        }
        dm = std::make_unique<Dm>(pasta.path());
        ASSERT_TRUE(dm->abre(&erro)) << erro.toStdString();
        dm->defineServidorArquivos(&servidor);
    }
    bool verifica()
    {
        RelogioSistema relogio;
        Sessao sessao;
        LogDiario log(pasta.path(), relogio, QStringLiteral("T"), sessao);
        Permissoes permissoes(dm->banco(), operador, sessao);
        Turnos turnos(dm->banco(), relogio, QStringLiteral("T"), QString());
        InicioTerminal inicio(*dm, operador, sessao, log, permissoes, turnos);
        return inicio.verificacoes_servidor();
    }
    QTemporaryDir pasta;
    std::unique_ptr<Dm> dm;
    ServidorFalso servidor;
    InteracaoRoteirizada operador;
};

TEST_P(Inicio, VerificacoesDoServidorDeArquivos)
{
    criaTerminal();
    if (GetParam() == Motor::SQLite) {
        // Local mode: the server is this machine; only a missing folder stops.
        EXPECT_TRUE(verifica());
        QDir(dm->pasta_dados()).removeRecursively();
        EXPECT_FALSE(verifica());
        EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("A pasta de dados não existe no servidor !")});
        return;
    }
    EXPECT_FALSE(verifica());
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O servidor de arquivos não está ativo !")});
    operador.mensagens.clear();
    servidor.ligado = true;
    EXPECT_FALSE(verifica());
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("A pasta de dados não existe no servidor !")});
    servidor.pastas << QStringLiteral("/srv/loja/dados");
    EXPECT_TRUE(verifica());
    EXPECT_EQ(operador.bipes, 2);
}

TEST_P(Inicio, ContingenciaPendenteDosUltimosQuatroDias)
{
    RelogioFixo relogio(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    EXPECT_FALSE(ha_contingencia_pendente(*banco, relogio));
    struct Nota {
        int numero;
        int diasAtras;
        bool contingencia, transmitida, cancelada;
    };
    const Nota notas[] = {{1, 5, true, false, false}, {2, 0, true, true, false}, {3, 1, true, false, true},
                          {4, 1, false, false, false}};
    for (const Nota &n : notas)
        ASSERT_TRUE(banco->insere(QStringLiteral("nfce"), {{QStringLiteral("numero"), n.numero},
                                                           {QStringLiteral("nfce_data_emissao"), relogio.hoje().addDays(-n.diasAtras)},
                                                           {QStringLiteral("NFCE_Emitida_em_Contingencia"), n.contingencia},
                                                           {QStringLiteral("NFCe_Transmitida"), n.transmitida},
                                                           {QStringLiteral("nfce_cancelada"), n.cancelada}}));
    EXPECT_FALSE(ha_contingencia_pendente(*banco, relogio));
    ASSERT_TRUE(banco->insere(QStringLiteral("nfce"), {{QStringLiteral("numero"), 5},
                                                       {QStringLiteral("nfce_data_emissao"), relogio.hoje().addDays(-4)},
                                                       {QStringLiteral("NFCE_Emitida_em_Contingencia"), true}}));
    EXPECT_TRUE(ha_contingencia_pendente(*banco, relogio));
}

ORVEX_NOS_DOIS_MOTORES(Inicio);

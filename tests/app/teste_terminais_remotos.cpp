// Two terminals of one shop in remote mode: one PostgreSQL database, one
// orvex-fileserver. Both start, pass the checks and read each other's files
// through the server; with the server stopped a terminal says so and ends.
#include "execucao_terminal.h"
#include "nfce_balcao.h"
#include "venda_completa.h"
#include "support/bancos_teste.h"
#include "support/servidor_arquivos_teste.h"

#include "admin/loja.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

using namespace orvex;
using namespace orvex::teste;

class TerminaisRemotos : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!servidorPg())
            GTEST_SKIP() << "*** PostgreSQL NÃO TESTADO: ORVEX_TEST_PG não definido (rode scripts/test) ***";
        loja = std::make_unique<BancoDescartavel>(Motor::PostgreSQL);
        ASSERT_TRUE(loja->ok()) << loja->erro().toStdString();
        QString erro;
        ASSERT_TRUE(admin::criaLoja(loja->conexao(), &erro)) << erro.toStdString();
        Banco b(esquemaLoja());
        ASSERT_TRUE(b.abre(loja->conexao(), false, &erro));
        ASSERT_TRUE(b.executa(QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES "
                                             "(1, 'Ana Caixa', 'ANA', '1234'), (2, 'Bia Caixa', 'BIA', '5678')")));
        ASSERT_TRUE(b.executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (1, 211), (2, 211)")));
        ASSERT_TRUE(servidor.inicia(&erro)) << erro.toStdString();

        // The terminals write the data folder each its own way; the server takes both.
        const QString dados[] = {QStringLiteral("C:\\Tarvio\\Velt\\Dados"), QStringLiteral("c:/tarvio/velt/dados")};
        for (int i = 0; i < 2; ++i) {
            pastas[i] = raiz.filePath(QStringLiteral("caixa%1").arg(i + 1));
            ASSERT_TRUE(admin::criaTerminal(pastas[i], loja->conexao(), &erro)) << erro.toStdString();
            ASSERT_TRUE(admin::apontaServidorArquivos(pastas[i], QStringLiteral("127.0.0.1"), servidor.porta(),
                                                      ServidorArquivosTeste::token(), &erro))
                << erro.toStdString();
            Banco local(esquemaTerminal());
            Conexao c;
            c.arquivo = QDir(pastas[i]).filePath(QStringLiteral("dblocal.db"));
            ASSERT_TRUE(local.abre(c, false, &erro));
            ASSERT_TRUE(local.executa(QStringLiteral("UPDATE path SET dados = ?"), {dados[i]}));
        }
        anterior = QDir::currentPath();
    }
    void TearDown() override
    {
        if (!anterior.isEmpty())
            QDir::setCurrent(anterior);
    }
    // Terminal i (0 or 1) under its own name, in its own working folder.
    std::unique_ptr<Execucao> inicia(int i, Roteiro &roteiro)
    {
        QDir::setCurrent(pastas[i]);
        return executa(pastas[i], roteiro, [] { return false; }, QStringLiteral("CAIXA%1").arg(i + 1));
    }

    // Ana logs in on the first terminal and opens the shift, once `prepara`
    // has set up the shop and that terminal.
    std::unique_ptr<Execucao> entraAna(const std::function<void(const Banco &loja, const Banco &local)> &prepara)
    {
        {
            Dm dm(pastas[0]);
            EXPECT_TRUE(dm.abre(nullptr));
            prepara(dm.banco(), dm.local());
        }
        if (HasFatalFailure())
            return nullptr;
        Roteiro roteiro;
        roteiro.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ANA"), QStringLiteral("1234")));
        roteiro.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return));
        auto e = inicia(0, roteiro);
        EXPECT_TRUE(e->janela.entrou());
        return e;
    }

    QTemporaryDir raiz;
    std::unique_ptr<BancoDescartavel> loja;
    ServidorArquivosTeste servidor{QStringLiteral("c:\\tarvio\\velt\\dados")};
    QString pastas[2];
    QString anterior;
};

TEST_F(TerminaisRemotos, DoisTerminaisLeemOsArquivosUmDoOutroPeloServidor)
{
    Roteiro r1, r2;
    r1.quando(QStringLiteral("frmsenha"), login(QStringLiteral("ANA"), QStringLiteral("1234")));
    r1.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return)); // opens the shift
    r2.quando(QStringLiteral("frmsenha"), login(QStringLiteral("BIA"), QStringLiteral("5678")));
    r2.quando(QStringLiteral("frmalerta"), tecla(Qt::Key_Return));
    auto t1 = inicia(0, r1);
    auto t2 = inicia(1, r2);
    ASSERT_TRUE(t1->janela.entrou());
    ASSERT_TRUE(t2->janela.entrou());
    EXPECT_NE(t1->janela.turno().numero, t2->janela.turno().numero) << "cada terminal com o seu turno";

    // A note written by one terminal is read by the other.
    const QString nota = QStringLiteral("Cliente pediu troca — voltar às 15h.\r\n<obs>sem nota</obs></texto>\r\n");
    ASSERT_TRUE(t1->arquivos->envia_texto(nota, t1->dm.pasta_dados() + QStringLiteral("\\documentos"), QStringLiteral("recado.txt")));
    EXPECT_EQ(t2->arquivos->recebe_texto(t2->dm.pasta_dados() + QStringLiteral("\\documentos"), QStringLiteral("recado.txt")), nota);

    // And a picture the other way.
    QByteArray foto(64 * 1024, '\0');
    QRandomGenerator gerador(7);
    for (char &b : foto)
        b = char(gerador.bounded(256));
    const QString origem = QDir(pastas[1]).filePath(QStringLiteral("foto.jpg"));
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(foto);
    f.close();
    ASSERT_TRUE(t2->arquivos->envia_arquivo(t2->dm.pasta_dados() + QStringLiteral("\\imagens"), QStringLiteral("cliente 5.jpg"), origem));
    ASSERT_TRUE(t1->arquivos->baixa_arquivo(t1->dm.pasta_dados() + QStringLiteral("\\imagens"), QStringLiteral("cliente 5.jpg")));
    QFile baixada(t1->arquivos->baixado(QStringLiteral("cliente 5.jpg")));
    ASSERT_TRUE(baixada.open(QIODevice::ReadOnly));
    EXPECT_EQ(baixada.readAll(), foto);
    EXPECT_TRUE(QFile::exists(servidor.caminho(QStringLiteral("imagens/cliente 5.jpg"))));

    // The server stops: the next start says so and ends.
    t1->janela.close();
    t2->janela.close();
    t1.reset();
    t2.reset();
    servidor.para();
    Roteiro r3;
    QString mensagem;
    r3.quando(QStringLiteral("frmalerta"), guardaEResponde(&mensagem, Qt::Key_Return));
    auto t3 = inicia(0, r3);
    EXPECT_EQ(mensagem, QStringLiteral("O servidor de arquivos não está ativo !"));
    EXPECT_FALSE(t3->janela.entrou());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !t3->janela.isVisible(); }, 2000));
}

// The whole sale of the local shop, here on PostgreSQL in remote mode.
TEST_F(TerminaisRemotos, VendaCompletaComComprovante)
{
    auto e = entraAna(preparaVendaCompleta);
    ASSERT_TRUE(e && e->janela.entrou());
    fazVendaCompleta(*e, pastas[0]);
}

// The NFC-e at the counter, here on PostgreSQL in remote mode: the XML files go through the file server.
TEST_F(TerminaisRemotos, NfceNoBalcao)
{
    SefazTeste sefaz;
    QString erro;
    ASSERT_TRUE(sefaz.inicia(&erro)) << erro.toStdString();
    auto e = entraAna([&sefaz](const Banco &compartilhado, const Banco &local) {
        preparaVendaCompleta(compartilhado, local);
        preparaNfceBalcao(compartilhado, local, sefaz);
    });
    ASSERT_TRUE(e && e->janela.entrou());
    nfceNoBalcao(*e, pastas[0], sefaz);
}

// The sale of awkward lines, here on PostgreSQL in remote mode.
TEST_F(TerminaisRemotos, UmTotalDaTelaAoComprovante)
{
    auto e = entraAna(preparaVendaEmCentavos);
    ASSERT_TRUE(e && e->janela.entrou());
    fazVendaEmCentavos(*e, pastas[0]);
}

// orvex-admin setup: a new shop with its first terminal and the file server's side.
#include "support/bancos_teste.h"

#include "admin/instalacao.h"

#include "data/esquema.h"
#include "data/locais.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Writes the bytes to the file. Its ASSERT leaves only this helper on failure, not the calling
// test.
void escreve(const QString &arquivo, const QByteArray &texto)
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto);
}

// Returns the file's text, or an empty string if it cannot be opened.
QString le(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class SetupNosDoisMotores : public PorMotor
{
};

// preparaNovaLoja fills sistema and the city and creates the terminal. On PostgreSQL it also
// points the file server's configuration at the shop's data folder and stores the token and port;
// on SQLite it leaves that configuration alone.
TEST_P(SetupNosDoisMotores, LojaNovaComSeuTerminalEOServidorDeArquivos)
{
    QTemporaryDir pasta;
    const QString token = pasta.filePath(QStringLiteral("fileserver.token"));
    escreve(token, "token-da-loja-0123456789\n");
    const QString config = pasta.filePath(QStringLiteral("fileserver.conf"));
    // The configuration has a root of /srv/velho, port 12555, a token file and a conexoes line
    // that must survive the rewrite.
    escreve(config, "# servidor\nraiz=/srv/velho\nporta=12555\narquivo-token=" + token.toUtf8() + "\nconexoes=8\n");

    // The fields are name, CNPJ, UF in lower case, city, IBGE code, connection, terminal folder,
    // data folder and server configuration path.
    admin::NovaLoja loja{QStringLiteral("Mercado D'Ávila Ltda"), QStringLiteral("11.222.333/0001-81"), QStringLiteral("sp"),
                         QStringLiteral("Campinas"), QStringLiteral("3509502"), descartavel->conexao(),
                         pasta.filePath(QStringLiteral("caixa1")), QStringLiteral("/srv/loja/dados"), config};
    loja.banco.host = QStringLiteral("127.0.0.1");
    QString relato, erro;
    ASSERT_TRUE(admin::preparaNovaLoja(loja, &relato, &erro)) << erro.toStdString();

    auto sistema = banco->consulta(QStringLiteral("SELECT razao, fantasia, cnpj, uf, cidade FROM sistema"));
    ASSERT_TRUE(sistema && sistema->next());
    EXPECT_EQ(sistema->value(0).toString(), loja.nome);
    // The one name fills both razao and fantasia. The UF is stored in upper case ("sp" becomes
    // "SP") and the CNPJ in its punctuated form.
    EXPECT_EQ(sistema->value(1).toString(), loja.nome);
    EXPECT_EQ(sistema->value(2).toString(), u"11.222.333/0001-81");
    EXPECT_EQ(sistema->value(3).toString(), u"SP");
    EXPECT_EQ(sistema->value(4).toString(), u"Campinas");
    EXPECT_FALSE(sistema->next());
    auto cidade = banco->consulta(QStringLiteral("SELECT uf, cidade, codigouf FROM cidades WHERE id = ?"), {QStringLiteral("3509502")});
    ASSERT_TRUE(cidade && cidade->next());
    EXPECT_EQ(cidade->value(1).toString(), u"Campinas");
    // codigouf 35 matches the first two digits of the IBGE code 3509502 that was given.
    EXPECT_EQ(cidade->value(2).toString(), u"35");

    Banco terminal(esquemaTerminal());
    Conexao local;
    local.arquivo = QDir(loja.terminal).filePath(locais::bancoTerminal);
    ASSERT_TRUE(terminal.abre(local, false, &erro)) << erro.toStdString();
    auto path = terminal.consulta(QStringLiteral("SELECT local, dados, ARQ_Token_Servidor, ARQ_Porta_Servidor FROM path"));
    ASSERT_TRUE(path && path->next());
    // On PostgreSQL, the raiz line is replaced by the data folder, pasta-dados is appended and the
    // other lines keep their order. The token is read from its file without the newline, and the
    // port comes from the configuration.
    if (GetParam() == Motor::PostgreSQL) {
        // The server's configuration names the shop's data folder; what the owner wrote stays.
        EXPECT_EQ(le(config), QStringLiteral("# servidor\nraiz=/srv/loja/dados\nporta=12555\narquivo-token=%1\nconexoes=8\n"
                                             "pasta-dados=/srv/loja/dados\n")
                                  .arg(token));
        EXPECT_EQ(path->value(1).toString(), u"/srv/loja/dados");
        EXPECT_EQ(path->value(2).toString(), u"token-da-loja-0123456789");
        EXPECT_EQ(path->value(3).toInt(), 12555);
        EXPECT_FALSE(relato.contains(QStringLiteral("token-da-loja"))) << "o token não aparece no relato";
    } else {
        // On SQLite, the local flag is set and the configuration file is not touched.
        EXPECT_TRUE(path->value(0).toBool());
        EXPECT_TRUE(le(config).startsWith(QStringLiteral("# servidor\nraiz=/srv/velho\n"))) << "uma loja em SQLite não usa o servidor";
    }

    // A second run adds a terminal to the same shop; another shop's CNPJ is refused and changes nothing.
    loja.terminal = pasta.filePath(QStringLiteral("caixa2"));
    // Running again with the same CNPJ only adds terminal caixa2.
    EXPECT_TRUE(admin::preparaNovaLoja(loja, &relato, &erro)) << erro.toStdString();
    loja.terminal = pasta.filePath(QStringLiteral("caixa3"));
    // A different CNPJ, given without punctuation, is refused. The error shows the existing shop's
    // CNPJ, no database is made in caixa3, and sistema keeps the first CNPJ.
    loja.cnpj = QStringLiteral("11444777000161");
    EXPECT_FALSE(admin::preparaNovaLoja(loja, &relato, &erro));
    EXPECT_TRUE(erro.contains(QStringLiteral("11.222.333/0001-81"))) << erro.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(loja.terminal).filePath(locais::bancoTerminal)));
    auto cnpj = banco->consulta(QStringLiteral("SELECT cnpj FROM sistema"));
    ASSERT_TRUE(cnpj && cnpj->next());
    EXPECT_EQ(cnpj->value(0).toString(), u"11.222.333/0001-81");
}

ORVEX_NOS_DOIS_MOTORES(SetupNosDoisMotores);

// confereNovaLoja returns an empty string for valid answers, otherwise the reason. Each case
// changes one field of a valid base, and preparaNovaLoja must refuse it too, also when relato is
// null.
TEST(SetupDeLoja, RespostasInvalidasSaoRecusadasComOMotivo)
{
    // An empty IBGE code, connection and data folder still pass confereNovaLoja.
    const admin::NovaLoja boa{QStringLiteral("Loja"), QStringLiteral("11222333000181"), QStringLiteral("RJ"),
                              QStringLiteral("Niterói"), {}, {}, QStringLiteral("/tmp/t"), {}, {}};
    EXPECT_EQ(admin::confereNovaLoja(boa), QString());
    struct Caso {
        void (*muda)(admin::NovaLoja &);
        const char *motivo;
    };
    // The cases are: a name of only spaces, the valid CNPJ with its last digit changed, all zeros,
    // an 11-digit CPF, an unknown state, an empty city and a 5-digit IBGE code.
    const Caso casos[] = {
        {[](admin::NovaLoja &l) { l.nome = QStringLiteral("  "); }, "Falta o nome"},
        {[](admin::NovaLoja &l) { l.cnpj = QStringLiteral("11222333000182"); }, "CNPJ"},
        {[](admin::NovaLoja &l) { l.cnpj = QStringLiteral("00000000000000"); }, "CNPJ"},
        {[](admin::NovaLoja &l) { l.cnpj = QStringLiteral("52998224725"); }, "CNPJ"}, // a valid CPF
        {[](admin::NovaLoja &l) { l.uf = QStringLiteral("XX"); }, "Estado"},
        {[](admin::NovaLoja &l) { l.cidade.clear(); }, "cidade"},
        {[](admin::NovaLoja &l) { l.ibge = QStringLiteral("35095"); }, "IBGE"},
    };
    for (const Caso &c : casos) {
        admin::NovaLoja l = boa;
        c.muda(l);
        EXPECT_TRUE(admin::confereNovaLoja(l).contains(QString::fromUtf8(c.motivo))) << c.motivo;
        QString erro;
        EXPECT_FALSE(admin::preparaNovaLoja(l, nullptr, &erro));
    }
}

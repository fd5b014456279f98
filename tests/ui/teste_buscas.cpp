// The staff, service, payment-method and plan lists behind the pick lists, on both engines.
#include "cadastro_teste.h"

#include "support/listas.h"

#include "ui/buscas.h"

using namespace orvex;
using namespace orvex::teste;

class ListasNoBanco : public CadastroPorMotor
{
};

TEST_P(ListasNoBanco, FuncionariosEmOrdemDeNomeSemCredenciais)
{
    BuscaFuncionarios lista(*banco);
    QString erro;
    ASSERT_TRUE(lista.abre(&erro)) << erro.toStdString();
    // Case and accents do not change the order on either engine.
    EXPECT_EQ(codigos(lista), (QList<int>{5, 3, 2, 4, 1}));
    const QSqlRecord joana = lista.registro(1);
    EXPECT_EQ(joana.value(QStringLiteral("codenome")).toString(), QStringLiteral("JOANA"));
    EXPECT_FALSE(joana.contains(QStringLiteral("senha")));
    EXPECT_FALSE(joana.contains(QStringLiteral("id")));
}

TEST_P(ListasNoBanco, FuncionarioPeloComecoDoNome)
{
    BuscaFuncionarios lista(*banco);
    ASSERT_TRUE(lista.abre());
    struct Caso {
        const char *texto;
        int codigo; // 0: no name begins with it
    };
    const Caso casos[] = {
        {"JO", 3},          // the first of JOANA, João, José
        {"JOAO", 2},        // typed without the accent
        {"JOÃO P", 2},
        {"jos", 4},
        {"ANA L", 5},
        {"M", 1},
        {"JOX", 0},
        {"' OR ''='", 0},
        {"PEDRO", 0},       // the beginning of the name only
    };
    for (const Caso &c : casos)
        EXPECT_EQ(codigoNaLinha(lista, lista.posicao(QString::fromUtf8(c.texto))), c.codigo) << c.texto;
}

TEST_P(ListasNoBanco, ServicoPeloComecoDaDescricaoOuPorPalavras)
{
    const QList<int> todos{1, 2, 3, 5, 4, 6};
    const CasoProcura casos[] = {
        {"COR", false, todos, 1},
        {"corte i", false, todos, 2},
        {"INSTALACAO", false, todos, 5},
        {"CABELO CORTE", true, {1}, 1},     // both words, any order
        {"CABEL FEM", true, {3}, 3},        // one word in the group, the other in the subgroup
        {"maos", true, {4}, 4},             // the subgroup, accents folded
        {"ESTETICA", true, {4, 6}, 4},
        {"refrig instal", true, {5}, 5},
        {"CABELO XYZ", true, {}, 0},
        {"O'BRIEN", true, {}, 0},           // a quote is only text
        {"*", true, {}, 0},                 // no word at all
    };
    for (const CasoProcura &c : casos)
        confereProcura<BuscaServicos>(*banco, c);
}

TEST_P(ListasNoBanco, ServicosNasTresOrdensComESemFiltro)
{
    BuscaServicos lista(*banco);
    ASSERT_TRUE(lista.abre());
    lista.ordena(BuscaServicos::Ordem::GrupoSubgrupo);
    EXPECT_EQ(codigos(lista), (QList<int>{3, 2, 1, 4, 6, 5}));
    lista.ordena(BuscaServicos::Ordem::Codigo);
    EXPECT_EQ(codigos(lista), (QList<int>{1, 2, 3, 4, 5, 6}));

    // A filter keeps the order chosen, and the order can change under it.
    lista.procura(QStringLiteral("CABELEIREIRO"));
    EXPECT_EQ(codigos(lista), (QList<int>{1, 2, 3}));
    lista.ordena(BuscaServicos::Ordem::Descricao);
    EXPECT_EQ(codigos(lista), (QList<int>{1, 2, 3}));
    lista.ordena(BuscaServicos::Ordem::GrupoSubgrupo);
    EXPECT_EQ(codigos(lista), (QList<int>{3, 2, 1}));

    // While filtered, text that begins a description shown stands on it and keeps the filter.
    EXPECT_EQ(codigoNaLinha(lista, lista.procura(QStringLiteral("ESC"))), 3);
    EXPECT_TRUE(lista.filtrado());

    // An empty field shows every service again.
    EXPECT_EQ(lista.procura(QString()), -1);
    EXPECT_FALSE(lista.filtrado());
    EXPECT_EQ(codigos(lista), (QList<int>{3, 2, 1, 4, 6, 5}));
}

TEST_P(ListasNoBanco, FormasComAcaoEFiltroPorAcao)
{
    struct Caso {
        QSet<int> eventos;
        QList<int> codigos; // in description order, accents and case folded
    };
    const Caso casos[] = {
        {{}, {2, 6, 3, 1, 4}}, // every method with a description
        {{0}, {6, 1}},
        {{3, 9}, {2, 4}},
        {{7}, {}},
    };
    for (const Caso &c : casos) {
        BuscaFormas lista(*banco);
        QString erro;
        ASSERT_TRUE(lista.abre({c.eventos}, &erro)) << erro.toStdString();
        EXPECT_EQ(codigos(lista), c.codigos) << c.eventos.size();
    }

    BuscaFormas lista(*banco);
    ASSERT_TRUE(lista.abre());
    const QSqlRecord cartao = lista.registro(0);
    EXPECT_EQ(cartao.value(QStringLiteral("descricao")).toString(), QStringLiteral("CARTÃO CRÉDITO"));
    EXPECT_EQ(cartao.value(QStringLiteral("descevento")).toString(), QStringLiteral("Cartao POS - c/encargo"));
    EXPECT_EQ(lista.index(3, 2).data().toString(), QStringLiteral("Lcto.Caixa"));
}

TEST_P(ListasNoBanco, FormaPeloAtalhoEmQualquerCaixa)
{
    BuscaFormas lista(*banco);
    ASSERT_TRUE(lista.abre());
    struct Caso {
        char16_t tecla;
        int codigo; // 0: no method listed has it
    };
    const Caso casos[] = {
        {u'c', 2}, {u'C', 2}, {u'd', 1}, {u'q', 6},
        {u'x', 0}, // the method without a description is not listed
        {u'Z', 0}, {u' ', 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(codigoNaLinha(lista, lista.linhaDoAtalho(QChar(c.tecla))), c.codigo) << char(c.tecla);
}

TEST_P(ListasNoBanco, ParcelamentosEmOrdemDeCodigo)
{
    BuscaParcelamentos lista(*banco);
    QString erro;
    ASSERT_TRUE(lista.abre(&erro)) << erro.toStdString();
    EXPECT_EQ(codigos(lista), (QList<int>{1, 2, 3}));
    QStringList linha;
    for (int coluna = 0; coluna < lista.columnCount(); ++coluna)
        linha << lista.index(2, coluna).data().toString();
    EXPECT_EQ(linha, (QStringList{"3", "MENSAL 10X", "10", "30", "30"}));
}

ORVEX_NOS_DOIS_MOTORES(ListasNoBanco);

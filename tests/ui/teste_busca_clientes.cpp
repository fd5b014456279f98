// The customer list behind the customer search and its filter, on both engines.
#include "cadastro_teste.h"

#include "support/listas.h"

#include "ui/buscas.h"

#include <algorithm>

using namespace orvex;
using namespace orvex::teste;

namespace {

using Marca = FiltroClientes::Marca;
using Ordem = BuscaClientes::Ordem;

const QList<int> todosPorNome{5, 1, 4, 3, 2};

// Every row of a list read by pages: the pages before the first row held and after the last.
QList<int> inteira(BuscaClientes &lista)
{
    while (lista.haAnteriores())
        lista.carregaAnteriores();
    while (lista.canFetchMore({}))
        lista.fetchMore({});
    return codigos(lista);
}

} // namespace

class ClientesNoBanco : public CadastroPorMotor
{
};

TEST_P(ClientesNoBanco, PeloComecoDoNomeOuPorPalavrasNosOitoCampos)
{
    const CasoProcura casos[] = {
        {"JO", false, todosPorNome, 4},     // JOANA before JOSÉ
        {"jose c", false, todosPorNome, 3}, // case and accents ignored
        {"ANTONIO", false, todosPorNome, 5},
        {"padaria", true, {3}, 3},          // the fantasy name
        {"CAMPINAS", true, {3}, 3},         // the city
        {"sao paulo", true, {2}, 2},        // "SÃO" typed without its accent
        {"graca", true, {2}, 2},            // "GRAÇAS" in the name, "GRAÇA" in the fantasy name
        {"3333", true, {2}, 2},             // the phone
        {"batel", true, {5}, 5},            // the district
        {"pedro", true, {4}, 4},            // the contact
        {"IGREJA", true, {5}, 5},           // the reference
        {"flores", true, {3}, 3},           // the address
        {"SOUZA ANT", true, {5}, 5},        // every word, in any order
        {"SILVA SANTOS", true, {}, 0},      // both words required
        {"O'BRIEN", true, {}, 0},           // a quote is only text
    };
    for (const CasoProcura &c : casos)
        confereProcura<BuscaClientes>(*banco, c);
}

TEST_P(ClientesNoBanco, OrdensPorCodigoNomeECpfCnpj)
{
    BuscaClientes lista(*banco);
    ASSERT_TRUE(lista.abre());
    EXPECT_EQ(codigos(lista), todosPorNome);
    // Only what the search shows is read for every row.
    EXPECT_TRUE(lista.registro(0).contains(QStringLiteral("cidade")));
    EXPECT_FALSE(lista.registro(0).contains(QStringLiteral("mae")));

    lista.ordena(Ordem::CpfCnpj);
    EXPECT_EQ(codigos(lista), (QList<int>{1, 5, 3, 2, 4})); // no document first, by code
    lista.ordena(Ordem::Codigo);
    EXPECT_EQ(codigos(lista), (QList<int>{1, 2, 3, 4, 5}));
    // The first name that begins with the text in the order shown.
    EXPECT_EQ(codigoNaLinha(lista, lista.procura(QStringLiteral("JO"))), 3);

    // Narrowed by words, the order can still change.
    lista.procura(QStringLiteral("RUA"));
    EXPECT_EQ(codigos(lista), (QList<int>{3, 4}));
    lista.ordena(Ordem::Nome);
    EXPECT_EQ(codigos(lista), (QList<int>{4, 3}));
    EXPECT_EQ(lista.procura(QString()), -1);
    EXPECT_FALSE(lista.filtrado());
    EXPECT_EQ(codigos(lista), todosPorNome);
}

TEST_P(ClientesNoBanco, FiltroTomaOTextoDigitadoAoPeDaLetra)
{
    struct Caso {
        const char *descricao;
        FiltroClientes filtro;
        QList<int> linhas;
    };
    const auto com = [](auto FiltroClientes::*campo, auto valor) {
        FiltroClientes f;
        f.*campo = valor;
        return f;
    };
    const auto texto = [&](QString FiltroClientes::*campo, const char *valor) {
        return com(campo, QString::fromUtf8(valor));
    };
    FiltroClientes clienteEFornecedor;
    clienteEFornecedor.cliente = clienteEFornecedor.fornecedor = Marca::Sim;
    FiltroClientes palavrasNaoCliente = texto(&FiltroClientes::expressao, "pedro");
    palavrasNaoCliente.cliente = Marca::Nao;
    const Caso casos[] = {
        {"vazio", {}, todosPorNome},
        {"só espaços", texto(&FiltroClientes::nome, "  "), todosPorNome},
        {"nome, letra pequena", texto(&FiltroClientes::nome, "jo"), {4, 3}},
        {"nome com aspas", texto(&FiltroClientes::nome, "JOANA D'"), {4}},
        {"nome só %", texto(&FiltroClientes::nome, "%"), {}},
        {"fantasia com %", texto(&FiltroClientes::fantasia, "100%"), {4}},
        {"fantasia", texto(&FiltroClientes::fantasia, "100"), {5, 4}},
        {"cidade", texto(&FiltroClientes::cidade, "SÃO"), {2}},
        {"uf", texto(&FiltroClientes::uf, "sp"), {4, 3, 2}},
        {"bairro é começo", texto(&FiltroClientes::bairro, "OCA"), {}},
        {"contato contém", texto(&FiltroClientes::contato, "HENRI"), {4}},
        {"e-mail com _", texto(&FiltroClientes::email, "a_l"), {4}},
        {"telefone contém", texto(&FiltroClientes::fone, "3333"), {2}},
        {"clientes", com(&FiltroClientes::cliente, Marca::Sim), {5, 3, 2}},
        {"não clientes (vazio conta)", com(&FiltroClientes::cliente, Marca::Nao), {1, 4}},
        {"fornecedores", com(&FiltroClientes::fornecedor, Marca::Sim), {4, 3}},
        {"cliente e fornecedor", clienteEFornecedor, {3}},
        {"expressão", texto(&FiltroClientes::expressao, "paulo graca"), {2}},
        {"expressão e não cliente", palavrasNaoCliente, {4}},
    };
    for (const Caso &c : casos) {
        BuscaClientes lista(*banco);
        QString erro;
        EXPECT_TRUE(lista.abre(c.filtro, &erro)) << c.descricao << ": " << erro.toStdString();
        EXPECT_EQ(codigos(lista), c.linhas) << c.descricao;
    }

    // Words typed in the search narrow the filtered rows; an empty search gives them all back.
    BuscaClientes lista(*banco);
    ASSERT_TRUE(lista.abre(com(&FiltroClientes::fornecedor, Marca::Sim)));
    lista.procura(QStringLiteral("CAMPINAS"));
    EXPECT_EQ(codigos(lista), QList<int>{3});
    lista.procura(QStringLiteral("CURITIBA"));
    EXPECT_EQ(codigos(lista), QList<int>{});
    lista.procura(QString());
    EXPECT_EQ(codigos(lista), (QList<int>{4, 3}));
}

TEST_P(ClientesNoBanco, LidaPorPaginasNaOrdemSemCaixaNemAcentos)
{
    // Names that differ only in case and accents sort together, by code; a
    // third of them have a document; "SOUZA" is a word of several.
    const char *nomes[] = {"álvaro",      "ALVARO",    "Álvaro Brito", "ALVES SOUZA", "ÉDSON SOUZA", "edson",
                           "Ênio",        "ÚRSULA",    "ursula souza", "CÉU",         "ceu",         "ÍTALO",
                           "Ícaro Souza", "OTÁVIO",    "ótavio",       "ÂNGELA",      "angela",      "Ângelo Souza",
                           "JOÃO",        "joao",      "JOÃOZINHO",    "Zé",          "ZECA",        "zélia",
                           "Muñoz",       "MUNOZ",     "BRÁS",         "brás cubas",  "Conceição",   "CONCEICAO"};
    struct Linha {
        int codigo;
        QString nome, cnpj;
    };
    QList<Linha> todos;
    for (const auto &[nome, cnpj] : {std::pair{"CONSUMIDOR FINAL", ""}, std::pair{"MARIA DAS GRAÇAS SILVA", "123.456.789-09"},
                                     std::pair{"JOSÉ CARLOS PEREIRA", "11.222.333/0001-81"},
                                     std::pair{"JOANA D'ARC LIMA", "987.654.321-00"}, std::pair{"ANTÔNIO SOUZA", ""}})
        todos.append({int(todos.size()) + 1, QString::fromUtf8(nome), QString::fromLatin1(cnpj)});
    for (const char *nome : nomes) {
        const int codigo = int(todos.size()) + 1;
        const QString cnpj = codigo % 3 ? QString() : QStringLiteral("%1.000.000-00").arg(100 - codigo);
        todos.append({codigo, QString::fromUtf8(nome), cnpj});
        Valores valores{{QStringLiteral("codigo"), codigo}, {QStringLiteral("nome"), todos.last().nome}};
        if (!cnpj.isEmpty())
            valores.append({QStringLiteral("cnpj"), cnpj});
        QString erro;
        ASSERT_TRUE(banco->insere(QStringLiteral("cliente"), valores, &erro)) << erro.toStdString();
    }
    const auto ordem = [&](QString Linha::*campo, const QString &palavra = {}) {
        QList<Linha> linhas;
        for (const Linha &l : todos)
            if (palavra.isEmpty() || chaveDeBusca(l.nome).split(u' ').contains(palavra))
                linhas << l;
        std::stable_sort(linhas.begin(), linhas.end(), [&](const Linha &a, const Linha &b) {
            return chaveDeBusca(a.*campo) < chaveDeBusca(b.*campo);
        });
        QList<int> c;
        for (const Linha &l : linhas)
            c << l.codigo;
        return c;
    };
    const QList<int> porNome = ordem(&Linha::nome);

    BuscaClientes lista(*banco, 4);
    ASSERT_TRUE(lista.abre());
    EXPECT_EQ(lista.rowCount(), 4); // one page, not the whole list
    EXPECT_FALSE(lista.haAnteriores());
    EXPECT_EQ(inteira(lista), porNome);

    // Standing on a customer far down reads the rows around it; paging both
    // ways then loses and repeats none.
    BuscaClientes emOutra(*banco, 4);
    ASSERT_TRUE(emOutra.abre());
    const int zeca = 28;
    const int linha = emOutra.localiza(zeca);
    EXPECT_EQ(codigoNaLinha(emOutra, linha), zeca);
    EXPECT_LE(emOutra.rowCount(), 5);
    EXPECT_TRUE(emOutra.haAnteriores());
    EXPECT_EQ(inteira(emOutra), porNome);

    // Typed starts stand on the first name with them, in any case and accent.
    BuscaClientes digitada(*banco, 4);
    ASSERT_TRUE(digitada.abre());
    for (const auto &[texto, codigo] : {std::pair{"alv", 6}, std::pair{"ÁLVES", 9}, std::pair{"joão", 24},
                                        std::pair{"muno", 30}, std::pair{"conceic", 34}}) {
        EXPECT_EQ(codigoNaLinha(digitada, digitada.procura(QString::fromUtf8(texto))), codigo) << texto;
        EXPECT_FALSE(digitada.filtrado()) << texto;
    }
    EXPECT_EQ(inteira(digitada), porNome);

    // The other orders keep the customer stood on and page the same way.
    digitada.ordena(Ordem::CpfCnpj, zeca);
    EXPECT_EQ(codigoNaLinha(digitada, digitada.localiza(zeca)), zeca);
    EXPECT_EQ(inteira(digitada), ordem(&Linha::cnpj));
    digitada.ordena(Ordem::Codigo);
    QList<int> porCodigo;
    for (const Linha &l : todos)
        porCodigo << l.codigo;
    EXPECT_EQ(inteira(digitada), porCodigo);

    // Words narrow the list, still read by pages in the order shown.
    digitada.ordena(Ordem::Nome);
    EXPECT_EQ(codigoNaLinha(digitada, digitada.procura(QStringLiteral("souza"))), 9); // ALVES SOUZA
    EXPECT_TRUE(digitada.filtrado());
    EXPECT_EQ(digitada.rowCount(), 4);
    EXPECT_EQ(inteira(digitada), ordem(&Linha::nome, QStringLiteral("SOUZA")));
}

TEST_P(ClientesNoBanco, RegistroInteiroEContatos)
{
    const auto jose = leCliente(*banco, 3);
    ASSERT_TRUE(jose);
    EXPECT_EQ(jose->value(QStringLiteral("nome")).toString(), QStringLiteral("JOSÉ CARLOS PEREIRA"));
    EXPECT_TRUE(jose->contains(QStringLiteral("servico_cobrar_taxa")));
    EXPECT_FALSE(leCliente(*banco, 99));

    const auto contatos = ContatosCliente::le(*banco, 3);
    ASSERT_TRUE(contatos);
    ContatosCliente grade(*contatos);
    ASSERT_EQ(grade.rowCount(), 2);
    EXPECT_EQ(grade.index(0, 0).data().toString(), QStringLiteral("ANA PEREIRA"));
    EXPECT_EQ(grade.index(1, 1).data().toString(), QStringLiteral("(19) 3232-1010"));
    EXPECT_TRUE(ContatosCliente::le(*banco, 2)->isEmpty());
}

ORVEX_NOS_DOIS_MOTORES(ClientesNoBanco);

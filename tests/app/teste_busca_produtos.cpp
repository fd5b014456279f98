// The product search's list, similar products, stock per branch, notes,
// shopping list and pictures, on both engines.
#include "produtos_teste.h"

#include "support/terminal_teste.h"
#include "support/listas.h"

#include "app/acoes_produto.h"
#include "app/busca_produtos.h"
#include "data/relogio.h"

#include <QColor>
#include <QDir>
#include <QImage>

using namespace orvex;
using namespace orvex::teste;

namespace {

const char *nomeOrdem(OrdemProdutos ordem)
{
    static const char *const nomes[] = {"descricao", "ref", "marca", "similar"};
    return nomes[int(ordem)];
}

// Every product of the list, in its order, each once.
const QList<int> emOrdemDe[] = {
    {3, 2, 1, 7, 4, 5, 8}, // description
    {7, 5, 1, 2, 4, 8, 3}, // reference: none first; "-" < "X" < "_"
    {4, 2, 5, 7, 1, 3, 8}, // brand
    {4, 7, 8, 2, 1, 3, 5}, // similar key: none, then the empty key, then the others
};

} // namespace

class BuscaProdutosNoBanco : public PorMotor
{
protected:
    void SetUp() override
    {
        PorMotor::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        cadastraProdutos(*banco);
    }
};

TEST_P(BuscaProdutosNoBanco, QuatroOrdensComOsVaziosPrimeiro)
{
    BuscaProdutos lista(*banco);
    QString erro;
    ASSERT_TRUE(lista.abre(&erro)) << erro.toStdString();
    EXPECT_EQ(codigos(lista), emOrdemDe[0]); // the deleted product never shows
    EXPECT_EQ(lista.headerData(9, Qt::Horizontal).toString(), QStringLiteral("Cor"));
    EXPECT_EQ(lista.headerData(10, Qt::Horizontal).toString(), QStringLiteral("Tamanho"));
    EXPECT_EQ(lista.index(0, 5).data().toString(), QStringLiteral("30,125")); // prices with three decimals
    for (OrdemProdutos ordem : {OrdemProdutos::Referencia, OrdemProdutos::Marca, OrdemProdutos::Similar,
                                OrdemProdutos::Descricao}) {
        EXPECT_GE(lista.ordena(ordem, {}), 0) << nomeOrdem(ordem);
        EXPECT_EQ(codigos(lista), emOrdemDe[int(ordem)]) << nomeOrdem(ordem);
        EXPECT_EQ(lista.ordem(), ordem);
    }
}

// Small pages read forwards from the start, or backwards from the last
// product, give the whole list in order, across the products with no value.
TEST_P(BuscaProdutosNoBanco, PaginasParaFrenteEParaTrasSemRepetir)
{
    for (OrdemProdutos ordem : {OrdemProdutos::Descricao, OrdemProdutos::Referencia, OrdemProdutos::Marca,
                                OrdemProdutos::Similar}) {
        const QList<int> &todos = emOrdemDe[int(ordem)];
        BuscaProdutos adiante(*banco, {}, 4);
        adiante.ordena(ordem, {});
        EXPECT_EQ(adiante.rowCount(), 4) << nomeOrdem(ordem);
        while (adiante.canFetchMore({}))
            adiante.fetchMore({});
        EXPECT_EQ(codigos(adiante), todos) << nomeOrdem(ordem);

        BuscaProdutos atras(*banco, {}, 4);
        atras.ordena(ordem, {}, todos.last());
        EXPECT_EQ(atras.codigo(atras.localiza(todos.last())), todos.last()) << nomeOrdem(ordem);
        while (atras.haAnteriores())
            atras.carregaAnteriores();
        EXPECT_EQ(codigos(atras), todos) << nomeOrdem(ordem);
    }
}

// Typed text stands on the first product whose sort field begins with it;
// only when none does, the list narrows to the products holding every typed
// word as a prefix. Signs typed are data, never patterns nor SQL.
TEST_P(BuscaProdutosNoBanco, TextoPosicionaOuFiltraPorPalavras)
{
    struct Caso {
        OrdemProdutos ordem;
        const char *texto;
        int atual;             // product stood on
        QList<int> filtrados;  // the narrowed list; empty when not narrowed
    };
    const Caso casos[] = {
        {OrdemProdutos::Descricao, "CABO USB", 1, {}},
        {OrdemProdutos::Descricao, "CABO D", 2, {}},
        {OrdemProdutos::Descricao, "CAIXA DE SOM 100%", 7, {}},
        {OrdemProdutos::Descricao, "PARAFUSO 5\"", 5, {}},
        {OrdemProdutos::Descricao, "CAB US", 3, {3, 1}},
        {OrdemProdutos::Descricao, "USB", 3, {3, 1, 4}},
        {OrdemProdutos::Descricao, "USB CABO CURTO", 3, {3}},
        {OrdemProdutos::Descricao, "100%", 7, {7}},
        {OrdemProdutos::Descricao, "5\"", 5, {5}},
        {OrdemProdutos::Referencia, "T_", 8, {}},   // "_" is no wildcard: not T-100
        {OrdemProdutos::Referencia, "T-2", 2, {}},
        {OrdemProdutos::Referencia, "T%", 8, {8}},  // no reference begins with it: the word "T"
        {OrdemProdutos::Marca, "MULTI", 1, {}},
        {OrdemProdutos::Similar, "CB", 1, {}},
    };
    for (const Caso &c : casos) {
        BuscaProdutos lista(*banco);
        lista.ordena(c.ordem, {});
        const int linha = lista.procura(QString::fromUtf8(c.texto));
        EXPECT_EQ(lista.codigo(linha), c.atual) << c.texto;
        EXPECT_EQ(lista.filtrado(), !c.filtrados.isEmpty()) << c.texto;
        EXPECT_EQ(codigos(lista), c.filtrados.isEmpty() ? emOrdemDe[int(c.ordem)] : c.filtrados) << c.texto;
    }

    // Texts that hold no word find nothing, and never everything.
    for (const char *texto : {"%", "_", "*", "' OR ''='", "O'REILLY", "ZZZ"}) {
        BuscaProdutos lista(*banco);
        ASSERT_TRUE(lista.abre());
        EXPECT_EQ(lista.procura(QString::fromUtf8(texto)), -1) << texto;
        EXPECT_EQ(lista.rowCount(), 0) << texto;
        EXPECT_TRUE(lista.erro().isEmpty()) << texto << ": " << lista.erro().toStdString();
    }
}

// An accent typed without it still positions: the accented text sorts right after.
TEST_P(BuscaProdutosNoBanco, AcentoNaoDigitadoAindaPosiciona)
{
    ASSERT_TRUE(banco->insere(QStringLiteral("produtos"), {{QStringLiteral("codigo"), 9},
                                                           {QStringLiteral("descricao"), QStringLiteral("CAFÉ TORRADO")}}));
    BuscaProdutos lista(*banco);
    ASSERT_TRUE(lista.abre());
    EXPECT_EQ(lista.codigo(lista.procura(QStringLiteral("CAFE T"))), 9);
    EXPECT_FALSE(lista.filtrado());
}

TEST_P(BuscaProdutosNoBanco, TextoVazioOuNovaOrdemMantemOProduto)
{
    BuscaProdutos lista(*banco);
    ASSERT_TRUE(lista.abre());
    ASSERT_TRUE(lista.procura(QStringLiteral("USB")) >= 0 && lista.filtrado());

    // Emptied: every product again, on the one that was current.
    EXPECT_EQ(lista.codigo(lista.procura({}, 4)), 4);
    EXPECT_FALSE(lista.filtrado());
    EXPECT_EQ(codigos(lista), emOrdemDe[0]);

    EXPECT_EQ(lista.codigo(lista.ordena(OrdemProdutos::Marca, {}, 4)), 4);
    EXPECT_EQ(codigos(lista), emOrdemDe[int(OrdemProdutos::Marca)]);

    // With a text the search is repeated in the new order.
    EXPECT_EQ(lista.codigo(lista.ordena(OrdemProdutos::Referencia, QStringLiteral("X"), 4)), 3);
    EXPECT_EQ(lista.localiza(6), -1); // deleted
    EXPECT_EQ(lista.localiza(99), -1);
}

TEST_P(BuscaProdutosNoBanco, FiltroDoChamadorRestringeTudo)
{
    struct Caso {
        const char *prefixo;
        QList<int> codigos;
    };
    const Caso casos[] = {{"T", {2, 1, 4, 8}}, {"T_", {8}}, {"T%", {}}};
    for (const Caso &c : casos) {
        const QString ref = QStringLiteral("ref");
        const FiltroProdutos filtro{banco->dialeto().condicaoPrefixo(ref),
                                    banco->dialeto().valoresPrefixo(QString::fromUtf8(c.prefixo))};
        BuscaProdutos lista(*banco, filtro);
        ASSERT_TRUE(lista.abre()) << c.prefixo;
        EXPECT_EQ(codigos(lista), c.codigos) << c.prefixo;
        EXPECT_EQ(lista.localiza(3), -1) << c.prefixo;
    }

    const FiltroProdutos comT{banco->dialeto().condicaoPrefixo(QStringLiteral("ref")),
                              banco->dialeto().valoresPrefixo(QStringLiteral("T"))};
    BuscaProdutos lista(*banco, comT);
    ASSERT_TRUE(lista.abre());
    EXPECT_EQ(lista.codigo(lista.procura(QStringLiteral("CABO"))), 2);
    EXPECT_EQ(lista.procura(QStringLiteral("ADAPTADOR")), -1); // outside the caller's filter
    EXPECT_EQ(lista.codigo(lista.procura(QStringLiteral("USB"))), 1);
    EXPECT_EQ(codigos(lista), (QList<int>{1, 4}));
}

// The word search read a few rows at a time, forwards from the start and
// backwards from its last match, gives the same products in the same order
// as one plain query sorting every match, in each order: on a catalogue
// where some words are common (dense in the order, read by the walk on the
// index) and others rare (read from the word index), with ties in every sort
// field, nulls, words that are prefixes of others, accents and an apostrophe.
TEST_P(BuscaProdutosNoBanco, PalavrasPaginadasComoUmaConsultaQueOrdenaTudo)
{
    const char *const inicios[] = {"KIT", "JOGO", "PECA"};
    const char *const meios[] = {"CAFÉ", "CAFETEIRA", "CAFE", "COPO D'ÁGUA", "CABO USB", "ÁGUA SANITÁRIA"};
    QString erro;
    for (int n = 100; n < 420; ++n) {
        QString descricao = QStringLiteral("%1 %2").arg(QString::fromLatin1(inicios[n % 3]),
                                                        QString::fromUtf8(meios[(n / 3) % 6]));
        if (n % 97 == 0)
            descricao += QStringLiteral(" RARO");
        Valores valores{{QStringLiteral("codigo"), n},
                        {QStringLiteral("descricao"), descricao},
                        {QStringLiteral("ref"), QStringLiteral("R%1").arg(n % 40)},
                        {QStringLiteral("apagado"), n % 50 == 0}};
        if (n % 4 != 0)
            valores.append({QStringLiteral("marca"), QStringLiteral("M%1").arg(n % 7)});
        if (n % 5 != 0)
            valores.append({QStringLiteral("similar"), QStringLiteral("S%1").arg(n % 3)});
        ASSERT_TRUE(banco->insere(QStringLiteral("produtos"), valores, &erro)) << erro.toStdString();
    }

    const Dialeto &d = banco->dialeto();
    const QString palavras = d.condicaoPalavras(*banco->esquema().tabela(QStringLiteral("produtos")));
    for (const char *texto : {"CAF", "cafe", "CAFÉ", "D'AGUA", "d'água", "agua", "USB CABO", "RARO", "KIT RARO"}) {
        for (OrdemProdutos ordem : {OrdemProdutos::Descricao, OrdemProdutos::Referencia, OrdemProdutos::Marca,
                                    OrdemProdutos::Similar}) {
            const QString campo = Dialeto::nome(QString::fromLatin1(nomeOrdem(ordem)));
            const QString sql = QStringLiteral("SELECT codigo FROM produtos WHERE apagado IS NOT TRUE AND %1 "
                                               "ORDER BY CASE WHEN %2 IS NULL THEN 0 ELSE 1 END, %2, codigo")
                                    .arg(palavras, campo);
            auto q = banco->consulta(sql, {d.termosPalavras(QString::fromUtf8(texto))}, &erro);
            ASSERT_TRUE(q) << erro.toStdString();
            QList<int> esperados;
            while (q->next())
                esperados << q->value(0).toInt();
            ASSERT_FALSE(esperados.isEmpty()) << texto;
            const std::string caso = std::string(texto) + " / " + nomeOrdem(ordem);

            BuscaProdutos adiante(*banco, {}, 4);
            adiante.ordena(ordem, {});
            EXPECT_EQ(adiante.codigo(adiante.procura(QString::fromUtf8(texto))), esperados.first()) << caso;
            EXPECT_TRUE(adiante.filtrado()) << caso;
            while (adiante.canFetchMore({}))
                adiante.fetchMore({});
            EXPECT_EQ(codigos(adiante), esperados) << caso;

            BuscaProdutos atras(*banco, {}, 4);
            atras.ordena(ordem, {});
            atras.procura(QString::fromUtf8(texto));
            EXPECT_EQ(atras.codigo(atras.localiza(esperados.last())), esperados.last()) << caso;
            while (atras.haAnteriores())
                atras.carregaAnteriores();
            while (atras.canFetchMore({}))
                atras.fetchMore({});
            EXPECT_EQ(codigos(atras), esperados) << caso;
        }
    }
}

TEST_P(BuscaProdutosNoBanco, SimilaresEstoqueNasFiliaisECoresDasLinhas)
{
    ProdutosSimilares similares(*banco);
    EstoqueFiliais filiais(*banco);
    struct Caso {
        int codigo;
        QList<int> similares;
        QList<int> filiais;
    };
    const Caso casos[] = {
        {1, {3, 1}, {1, 2}}, // the deleted CB01 product stays out
        {2, {}, {}},         // an empty key links nothing
        {4, {}, {}},
        {5, {5}, {}},
    };
    for (const Caso &c : casos) {
        ASSERT_TRUE(similares.mostra(c.codigo)) << c.codigo;
        ASSERT_TRUE(filiais.mostra(c.codigo)) << c.codigo;
        EXPECT_EQ(codigos(similares), c.similares) << c.codigo;
        QList<int> codigosFiliais;
        for (int i = 0; i < filiais.rowCount(); ++i)
            codigosFiliais << filiais.registro(i).value(QStringLiteral("codigo_filial")).toInt();
        EXPECT_EQ(codigosFiliais, c.filiais) << c.codigo;
    }
    ASSERT_TRUE(filiais.mostra(1));
    EXPECT_EQ(filiais.index(0, 1).data().toString(), QStringLiteral("7,000"));

    BuscaProdutos lista(*banco);
    ASSERT_TRUE(lista.abre());
    const QColor semCor;
    const QPair<int, QColor> cores[] = {
        {1, semCor},              // above its minimum
        {2, QColor(Qt::gray)},    // out of stock
        {3, QColor(128, 0, 0)},   // at or below its minimum
        {4, semCor},              // no minimum
        {5, semCor},              // negative stock but no minimum
    };
    for (const auto &[codigo, cor] : cores) {
        const QVariant valor = lista.index(lista.localiza(codigo), 2).data(Qt::ForegroundRole);
        EXPECT_EQ(valor.value<QColor>(), cor) << codigo;
    }
}

class AcoesProdutoNoBanco : public BuscaProdutosNoBanco
{
protected:
    void SetUp() override
    {
        BuscaProdutosNoBanco::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        terminal = abreTerminal(trabalho.path(), descartavel->conexao(), interacao, relogio, captura,
                                QStringLiteral("CAIXA01"));
        ASSERT_TRUE(terminal);
        terminal->sessao().quemfez = 7;
    }

    QVariant textoPesquisa(int codigo) const
    {
        auto r = banco->registros(QStringLiteral("SELECT produto FROM produtos WHERE codigo = ?"), {codigo});
        return r && !r->isEmpty() ? r->first().value(0) : QVariant();
    }

    InteracaoRoteirizada interacao;
    RelogioFixo relogio{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    ArquivosEmMemoria arquivos;
    QTemporaryDir trabalho;
    SpoolerCaptura captura{trabalho.filePath(QStringLiteral("impressos"))};
    std::unique_ptr<Terminal> terminal;
};

TEST_P(AcoesProdutoNoBanco, NotasGravadasTornamSuasPalavrasPesquisaveis)
{
    AcoesProduto acoes(*terminal, arquivos);
    EXPECT_EQ(acoes.leObservacoes(3), QString()); // none yet

    const QString notas = QStringLiteral("Serve em impressora/scanner, modelo \"HP\"\\X");
    ASSERT_TRUE(acoes.salvaObservacoes(3, notas));
    EXPECT_TRUE(interacao.mensagens.isEmpty()) << interacao.mensagens.join(u'|').toStdString();
    EXPECT_EQ(arquivos.arquivos.value(QStringLiteral("documentos/obsprod_3.txt")), notas.toUtf8());
    EXPECT_EQ(acoes.leObservacoes(3), notas);
    EXPECT_EQ(textoPesquisa(3).toString(),
              QStringLiteral("X-300 ADAPTADOR USB CABO CURTO 789000000003 MULTILASER      "
                             "Serve em impressora scanner  modelo  HP  X"));

    BuscaProdutos lista(*banco);
    ASSERT_TRUE(lista.abre());
    for (const char *texto : {"SCANNER", "IMPRESS SCAN", "hp"}) {
        EXPECT_EQ(lista.codigo(lista.procura(QString::fromLatin1(texto))), 3) << texto;
        EXPECT_EQ(codigos(lista), QList<int>{3}) << texto;
    }
}

TEST_P(AcoesProdutoNoBanco, FalhaDoServidorDeArquivosAvisadaENadaMuda)
{
    AcoesProduto acoes(*terminal, arquivos);
    arquivos.falhaGravacao = true;
    EXPECT_FALSE(acoes.salvaObservacoes(3, QStringLiteral("scanner")));
    EXPECT_EQ(interacao.mensagens,
              QStringList{QStringLiteral("Não foi possível gravar as informações do produto no servidor de arquivos !")});
    EXPECT_TRUE(textoPesquisa(3).toString().isEmpty()); // the search text holds no word of unkept notes
    EXPECT_TRUE(arquivos.arquivos.isEmpty());

    // Notes that cannot be read are not offered empty, to be overwritten.
    arquivos.falhaLeitura = true;
    EXPECT_EQ(acoes.leObservacoes(3), std::nullopt);
    EXPECT_EQ(interacao.mensagens.last(),
              QStringLiteral("Não foi possível ler as informações do produto no servidor de arquivos !"));
}

TEST_P(AcoesProdutoNoBanco, ListaDeComprasUmaVezPorProduto)
{
    AcoesProduto acoes(*terminal, arquivos);
    EXPECT_TRUE(acoes.enviaParaListaDeCompras(1));
    EXPECT_TRUE(interacao.mensagens.isEmpty());
    EXPECT_FALSE(acoes.enviaParaListaDeCompras(1));
    EXPECT_EQ(interacao.mensagens, QStringList{QStringLiteral("O produto já está na lista de compras")});

    auto linhas = banco->registros(QStringLiteral("SELECT codigo, data_insercao, funcion, terminal FROM listadecompras"));
    ASSERT_TRUE(linhas);
    ASSERT_EQ(linhas->size(), 1);
    const QSqlRecord &r = linhas->first();
    EXPECT_EQ(r.value(0).toInt(), 1);
    EXPECT_EQ(r.value(1).toDate(), QDate(2026, 12, 13));
    EXPECT_EQ(r.value(2).toInt(), 7);
    EXPECT_EQ(r.value(3).toString(), QStringLiteral("CAIXA01"));
}

// The stored picture name is only ever a base name inside "imagens".
TEST_P(AcoesProdutoNoBanco, ImagemPeloNomeBaseDentroDaPastaDeImagens)
{
    const QByteArray png = imagemPng(QSize(4, 3));
    arquivos.arquivos.insert(QStringLiteral("imagens/cabo.png"), png);
    arquivos.arquivos.insert(QStringLiteral("imagens/passwd"), png);
    arquivos.arquivos.insert(QStringLiteral("imagens/estragada.jpg"), QByteArrayLiteral("não é uma imagem"));

    struct Caso {
        int codigo;
        const char *arquivo; // nullptr: no picture row
        const char *pedido;  // what was fetched; nullptr: nothing
        const char *mensagem; // nullptr: the picture is shown
    };
    const Caso casos[] = {
        {1, "C:\\fotos\\cabo.png", "imagens/cabo.png", nullptr},
        {2, "../../etc/passwd", "imagens/passwd", nullptr},
        {3, "..", nullptr, "A imagem .. não foi encontrada !"},
        {4, "sumida.png", "imagens/sumida.png", "A imagem sumida.png não foi encontrada !"},
        {5, "estragada.jpg", "imagens/estragada.jpg", "Foto inexistente ou corrompida !"},
        {7, nullptr, nullptr, "Não existe imagem para visualizar !"},
    };
    for (const Caso &c : casos) {
        if (!c.arquivo)
            continue;
        ASSERT_TRUE(banco->insere(QStringLiteral("prod4"), {{QStringLiteral("codigo"), c.codigo},
                                                            {QStringLiteral("descricao"), QStringLiteral("Frente")},
                                                            {QStringLiteral("arquivo"), QString::fromUtf8(c.arquivo)}}));
    }

    AcoesProduto acoes(*terminal, arquivos);
    for (const Caso &c : casos) {
        arquivos.baixados.clear();
        interacao.mensagens.clear();
        const auto foto = acoes.imagem(c.codigo);
        EXPECT_EQ(arquivos.baixados, c.pedido ? QStringList{QString::fromUtf8(c.pedido)} : QStringList()) << c.codigo;
        EXPECT_EQ(foto.has_value(), c.mensagem == nullptr) << c.codigo;
        EXPECT_EQ(interacao.mensagens, c.mensagem ? QStringList{QString::fromUtf8(c.mensagem)} : QStringList())
            << c.codigo;
        if (foto) {
            EXPECT_EQ(foto->imagem.size(), QSize(4, 3));
            EXPECT_EQ(foto->legenda, QStringLiteral("Frente - ") + QString::fromUtf8(c.arquivo));
        }
    }
    EXPECT_TRUE(QDir(arquivos.copias.path()).isEmpty()); // fetched copies removed
}

ORVEX_NOS_DOIS_MOTORES(BuscaProdutosNoBanco);
ORVEX_NOS_DOIS_MOTORES(AcoesProdutoNoBanco);

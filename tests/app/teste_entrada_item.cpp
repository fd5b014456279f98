// Item entry: what typed text becomes, prices, minimums, saving, deleting, clearing and totals.
#include "support/venda_teste.h"

#include "admin/loja.h"
#include "app/entrada_item.h"
#include "app/etiqueta_balanca.h"
#include "data/dm.h"
#include "data/funcoes.h"
#include "data/log.h"
#include "data/permissoes.h"
#include "data/relogio.h"
#include "data/sessao.h"

#include <QDir>
#include <QFile>

using namespace orvex;
using namespace orvex::teste;

// Trace: mask positions C read "00123", giving 123; positions T read "00735", giving 7.35; the 0
// and D positions are not part of either value.
TEST(EtiquetaBalanca, MascaraDaEtiqueta)
{
    // Scale code after the leading 2, total in cents before the check digit.
    const auto e = le_etiqueta(QStringLiteral("2CCCCC0TTTTTD"), QStringLiteral("2001230007355"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->codigoBalanca, 123);
    EXPECT_DOUBLE_EQ(e->total, 7.35);
    QString erro;
    // A mask of 11 characters does not fit the 13-digit code, so it is refused and the reason
    // comes back through the error pointer.
    EXPECT_FALSE(le_etiqueta(QStringLiteral("2CCCCCTTTTT"), QStringLiteral("2001230007355"), &erro));
    EXPECT_EQ(erro, QStringLiteral("Codificação inválida!"));
}

namespace {

// Test double for the product picker: it records every search filter it gets (nullopt when none is
// given), answers every search with escolha, and counts price checks, answering them with vender
// to decide whether the product is sold.
class SeletorFalso final : public SeletorProdutos
{
public:
    std::optional<int> escolha;
    bool vender = true;
    QList<std::optional<FiltroProdutos>> pesquisas;
    std::optional<int> pesquisa(const FiltroProdutos *filtro) override
    {
        pesquisas << (filtro ? std::optional(*filtro) : std::nullopt);
        return escolha;
    }
    std::optional<int> similares(int) override { return escolha; }
    bool consultaPreco(const LinhaEntrada &) override
    {
        ++consultas;
        return vender;
    }
    int consultas = 0;
};

} // namespace

// Seeds one sale in the database: scale mask, two employees, two customers, six products and an
// offer, then builds the EntradaItem under test with the fake picker and turn 9.
class EntradaNoBanco : public VendaPorMotor
{
protected:
    void SetUp() override
    {
        // The offer window below is computed from this fixed date, one day on each side, so the
        // offer holds whatever the real date is.
        relogio.ajusta(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        VendaPorMotor::SetUp();
        // The base fixture may skip this engine or fail; either way there is no database to seed.
        if (IsSkipped() || HasFatalFailure())
            return;
        QString erro;
        // Both settings are switched on for every test: title and card codes are read as ranges,
        // and low stock raises a warning.
        ASSERT_TRUE(dm->local().executa(QStringLiteral("UPDATE path SET OX_Habilitar_Range_Codigo_de_Barras = ?, "
                                                       "OX_Mostrar_Mensagem_Estoque_baixo = ?"), {true, true}));
        const Banco &b = dm->banco();
        executa(b, QStringLiteral("INSERT INTO sistema (codigo, balanca_mascara_leitura) VALUES (1, '2CCCCC0TTTTTD')"));
        executa(b, QStringLiteral("INSERT INTO funcion (codigo, nome, codenome, senha) VALUES (1, 'Ana', 'ANA', '1'), (2, 'Chefe', 'CHEFE', '9')"));
        // Only employee 2 (CHEFE) holds rights 236, 227 and 252; the attendant, employee 1, holds
        // none, so each guarded step in these tests needs CHEFE's password.
        executa(b, QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (2, 236), (2, 227), (2, 252)"));
        executa(b, QStringLiteral("INSERT INTO cliente (codigo, nome, id) VALUES (1, 'CONSUMIDOR', NULL), (7, 'Maria', '5400000000072')"));
        struct P {
            int codigo;
            const char *ref, *barra, *descricao;
            double venda, desconto, qtde, minimo, medio;
            QVariant balanca;
        };
        // Product 1 has 10% allowed discount, so minimum 36; product 2 has stock 3 under its
        // minimum 5 with target 20; products 5 and 6 are sold by scale codes 123 and 124, and
        // product 6 has no price.
        const P produtos[] = {
            {1, "MART27", "7891000315507", "Martelo de unha 27mm", 40, 10, 10, 0, 0, {}},
            {2, "CABO-USB-1", "7894900011517", "Cabo USB 1m preto", 10, 0, 3, 5, 20, {}},
            {3, "CABO-USB-2", "7896004000014", "Cabo USB 2m branco", 12, 0, 50, 0, 0, {}},
            {4, "PAR10", "7891234567895", "Parafuso sextavado 10mm", 0.5, 0, 100, 0, 0, {}},
            {5, "BAN", nullptr, "Banana prata kg", 5, 0, 10, 0, 0, 123},
            {6, "ZERO", nullptr, "Queijo sem preço kg", 0, 0, 10, 0, 0, 124},
        };
        for (const P &p : produtos)
            ASSERT_TRUE(b.insere(QStringLiteral("produtos"),
                                 {{QStringLiteral("codigo"), p.codigo}, {QStringLiteral("ref"), QString::fromLatin1(p.ref)},
                                  {QStringLiteral("barra"), p.barra ? QVariant(QString::fromLatin1(p.barra)) : QVariant()},
                                  {QStringLiteral("descricao"), QString::fromUtf8(p.descricao)}, {QStringLiteral("venda"), p.venda},
                                  {QStringLiteral("desconto"), p.desconto}, {QStringLiteral("qtde"), p.qtde},
                                  {QStringLiteral("minimo"), p.minimo}, {QStringLiteral("medio"), p.medio},
                                  {QStringLiteral("codigo_balanca"), p.balanca}, {QStringLiteral("un"), QStringLiteral("UN")}},
                                 &erro))
                << erro.toStdString();
        // An offer that holds now on the hammer.
        executa(b, QStringLiteral("INSERT INTO ofertas (codigo, venda, dti, hi, dtf, hf) VALUES (1, 36, ?, ?, ?, ?)"),
                {relogio.hoje().addDays(-1), QTime(0, 0), relogio.hoje().addDays(1), QTime(23, 59)});
        // Attendant 1 lacks the rights, so each guarded step goes through the supervisor.
        sessao->atendente = 1;
        sessao->nomeAtendente = QStringLiteral("Ana");
        sessao->quemfez = 1;
        rele();
        // pdv2() counts rows for this same turn number, 9.
        turno.numero = 9;
        entrada = std::make_unique<EntradaItem>(*terminal, *venda, ExtrasEntrada{.seletor = seletor, .turno = turno});
        // Seller 1 is set in the sale header so each new line carries the seller's name.
        altera([&](CabecalhoVenda &c) { c.vendedor = 1; });
        altera([&](CabecalhoVenda &c) { c.nomeVendedor = QStringLiteral("Ana"); });
    }
    // Counts the rows written to pdv2 for turn 9, where cancelled items are recorded; -1 when the
    // query fails, which no test expects.
    int pdv2() const
    {
        auto q = dm->banco().consulta(QStringLiteral("SELECT count(*) FROM pdv2 WHERE numero = 9"));
        return q && q->next() ? q->value(0).toInt() : -1;
    }

    SeletorFalso seletor;
    std::unique_ptr<EntradaItem> entrada;
    Turno turno;
};

TEST_P(EntradaNoBanco, OrdemDeResolucao)
{
    struct Caso {
        QString texto;
        Resolucao::Tipo tipo;
        int codigo;
    };
    const Caso casos[] = {
        {QStringLiteral("7891000315507"), Resolucao::Produto, 1}, // bar code
        {QStringLiteral("PAR10"), Resolucao::Produto, 4},         // reference
        {QStringLiteral("MART"), Resolucao::Produto, 1},          // one reference begins so
        {QStringLiteral("CABO-USB"), Resolucao::Ambiguo, 0},      // two do
        {QStringLiteral("sextav paraf"), Resolucao::Produto, 4},  // words, any order, prefixes
        {QStringLiteral("CABO USB"), Resolucao::Ambiguo, 0},
        {QStringLiteral("cabo usb bran"), Resolucao::Produto, 3},
        {QStringLiteral("'%_*"), Resolucao::Nada, 0},             // data, not syntax
        {QStringLiteral("PAR_0"), Resolucao::Nada, 0},            // "_" is no wildcard
        {QStringLiteral("inexistente"), Resolucao::Nada, 0},
    };
    for (const Caso &c : casos) {
        // Expected order: bar code, exact reference, a single reference prefix, then every word as
        // a prefix in any order; two matches at any step give Ambiguo.
        const Resolucao r = entrada->resolve(c.texto);
        EXPECT_EQ(r.tipo, c.tipo) << c.texto.toStdString();
        EXPECT_EQ(r.codigo, c.codigo) << c.texto.toStdString();
    }
    // An ambiguous text opens the search restricted to those products.
    seletor.escolha = 3;
    entrada->defineFormaOperacao(1);
    entrada->enter(QStringLiteral("CABO-USB"));
    ASSERT_EQ(seletor.pesquisas.size(), 1);
    ASSERT_TRUE(seletor.pesquisas.first());
    // The filter handed to the picker is run against produtos as it stands; it covers exactly the
    // two cables, 2 and 3, whose references begin with CABO-USB.
    auto q = dm->banco().consulta(QStringLiteral("SELECT codigo FROM produtos WHERE ") + seletor.pesquisas.first()->condicao +
                                      QStringLiteral(" ORDER BY codigo"),
                                  seletor.pesquisas.first()->valores);
    QList<int> codigos;
    while (q && q->next())
        codigos << q->value(0).toInt();
    EXPECT_EQ(codigos, (QList<int>{2, 3}));
    // In quick entry (mode 1) the chosen product is saved at once as a line.
    ASSERT_EQ(linhas().size(), 1);
    EXPECT_EQ(linhas().first().codigo, 3);

    // Cleared so only the not-found message of the next text is checked.
    operador.mensagens.clear();
    entrada->enter(QStringLiteral("nada disso"));
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O ítem solicitado não foi encontrado ?")});
}

TEST_P(EntradaNoBanco, EntradaRapidaComPrefixos)
{
    entrada->defineFormaOperacao(1);
    // "3*" then a bar code: one line of quantity 3 at the offer price, saved at once.
    QString texto = QStringLiteral("3");
    // A valid prefix is taken into the pending line and the typed text is emptied.
    EXPECT_TRUE(entrada->prefixo(u'*', texto));
    EXPECT_TRUE(texto.isEmpty());
    entrada->enter(QStringLiteral("7891000315507"));
    ASSERT_EQ(linhas().size(), 1);
    LinhaVenda l = linhas().first();
    EXPECT_DOUBLE_EQ(l.qtde, 3);
    // The hammer sells at the offer price 36 instead of 40; 3 × 36 = 108.
    EXPECT_DOUBLE_EQ(l.valor, 36);
    EXPECT_DOUBLE_EQ(l.liquido, 108);
    EXPECT_TRUE(l.promocao);
    EXPECT_EQ(l.nomeVendedor, QStringLiteral("Ana"));

    // "12,50/" then a product of price 0,50: quantity 25 and line total 12,50.
    texto = QStringLiteral("12.50");
    // "/" sets the line total; the quantity follows from it: 12.50 / 0.50 = 25.
    EXPECT_TRUE(entrada->prefixo(u'/', texto));
    entrada->enter(QStringLiteral("PAR10"));
    l = linhas().last();
    EXPECT_DOUBLE_EQ(l.qtde, 25);
    EXPECT_DOUBLE_EQ(l.liquido, 12.5);

    // "-10" gives a 10% discount; "=" sets the unit value (below the
    // minimum of 12, so the supervisor authorises it).
    operador.senhas = {QPair{QStringLiteral("CHEFE"), QStringLiteral("9")}};
    texto = QStringLiteral("10");
    entrada->prefixo(u'-', texto);
    texto = QStringLiteral("8");
    entrada->prefixo(u'=', texto);
    entrada->enter(QStringLiteral("CABO-USB-2"));
    l = linhas().last();
    EXPECT_EQ(operador.permissoesPedidas, QList<int>{236});
    EXPECT_DOUBLE_EQ(l.valor, 8);
    // 8 with 10% off: 8 × 0.9 = 7.2.
    EXPECT_DOUBLE_EQ(l.liquidou, 7.2);

    // Invalid numbers: quantity 1; prefixes of quick entry only in quick entry.
    texto = QStringLiteral("1x");
    // "1x" is no number: the prefix is still taken, and the quantity falls back to 1.
    EXPECT_TRUE(entrada->prefixo(u'*', texto));
    EXPECT_DOUBLE_EQ(entrada->linha().qtde, 1);
    entrada->defineFormaOperacao(0);
    texto = QStringLiteral("5");
    // In normal entry (mode 0) the quick prefixes are refused.
    EXPECT_FALSE(entrada->prefixo(u'-', texto));
    // 108 + 12.5 + 7.2 = 127.7; the refused prefixes added nothing.
    EXPECT_DOUBLE_EQ(venda->totais().aPagar(), 108 + 12.5 + 7.2);
}

// A bar code scanned where a quantity goes is no quantity: refused, with a
// clear message, in the field and after "*"; the limit is a setting.
TEST_P(EntradaNoBanco, QuantidadeAcimaDoLimite)
{
    // 9999 is the limit when OX_Qtde_Maxima is not set.
    const QString recusa = QStringLiteral("Quantidade inválida: o máximo por ítem é 9999 !");
    QString texto = QStringLiteral("7890045016875");
    EXPECT_TRUE(entrada->prefixo(u'*', texto));
    EXPECT_TRUE(texto.isEmpty());
    EXPECT_DOUBLE_EQ(entrada->linha().qtde, 1);
    EXPECT_EQ(ultimaMensagem(), recusa);

    entrada->defineFormaOperacao(0);
    // In normal entry the product stops at the quantity field instead of being saved.
    ASSERT_EQ(entrada->enter(QStringLiteral("PAR10")), Foco::Quantidade);
    // The refused quantity is not kept; the line stays at 1.
    EXPECT_FALSE(entrada->digita({.qtde = 7890045016875, .valor = 0.5, .descontop = 0}));
    EXPECT_DOUBLE_EQ(entrada->linha().qtde, 1);
    // The limit itself is accepted: 9999 × 0.5 = 4999.5.
    EXPECT_TRUE(entrada->digita({.qtde = 9999, .valor = 0.5, .descontop = 0}));
    EXPECT_DOUBLE_EQ(entrada->linha().total, 4999.5);

    // The limit follows the setting; 51 is refused and the message names 50.
    ajusta(QStringLiteral("UPDATE path SET OX_Qtde_Maxima = 50"));
    EXPECT_FALSE(entrada->digita({.qtde = 51, .valor = 0.5, .descontop = 0}));
    EXPECT_EQ(ultimaMensagem(), QStringLiteral("Quantidade inválida: o máximo por ítem é 50 !"));
}

TEST_P(EntradaNoBanco, MinimoPedePermissao236)
{
    entrada->defineFormaOperacao(0);
    // Price 40 with 10% allowed: minimum 36. 5% passes without asking.
    ASSERT_EQ(entrada->enter(QStringLiteral("MART27")), Foco::Quantidade);
    EXPECT_DOUBLE_EQ(entrada->linha().valor, 36) << "preço da oferta";
    // 40 with 5% off is 38, at or above the minimum 36, so nothing is asked.
    entrada->digita({.qtde = entrada->linha().qtde, .valor = 40, .descontop = 5});
    EXPECT_TRUE(entrada->salva());
    EXPECT_TRUE(operador.permissoesPedidas.isEmpty());

    // 15% asks; refused, nothing is written and the values stay.
    entrada->enter(QStringLiteral("MART27"));
    // 40 with 15% off is 34, below 36, so saving asks for right 236; ANA lacks it.
    entrada->digita({.qtde = entrada->linha().qtde, .valor = 40, .descontop = 15});
    operador.senhas = {QPair{QStringLiteral("ANA"), QStringLiteral("1")}};
    EXPECT_FALSE(entrada->salva());
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("Usuário não autorizado para a operacao !"));
    EXPECT_EQ(linhas().size(), 1);
    EXPECT_DOUBLE_EQ(entrada->linha().descontop, 15);
    // Granted by the supervisor.
    operador.senhas = {QPair{QStringLiteral("CHEFE"), QStringLiteral("9")}};
    // CHEFE holds 236: the line is saved at 34 and quemfez becomes 2, the employee who authorised
    // it.
    EXPECT_TRUE(entrada->salva());
    EXPECT_EQ(linhas().size(), 2);
    EXPECT_DOUBLE_EQ(linhas().last().liquido, 34);
    EXPECT_EQ(sessao->quemfez, 2);

    // A 100% discount never divides by zero, even with a typed total (quick entry: "100-", "5/").
    entrada->defineFormaOperacao(1);
    QString texto = QStringLiteral("100");
    ASSERT_TRUE(entrada->prefixo(u'-', texto));
    texto = QStringLiteral("5");
    ASSERT_TRUE(entrada->prefixo(u'/', texto));
    operador.senhas = {QPair{QStringLiteral("CHEFE"), QStringLiteral("9")}};
    // The line is saved and focus goes back to the product field; the quantity is still a finite
    // number.
    EXPECT_EQ(entrada->enter(QStringLiteral("PAR10")), Foco::Produto);
    EXPECT_EQ(linhas().size(), 3);
    EXPECT_TRUE(std::isfinite(linhas().last().qtde));
}

TEST_P(EntradaNoBanco, EtiquetaDaBalancaEAvisos)
{
    entrada->defineFormaOperacao(1);
    // Banana at 5,00: a label of 7,35 sells 1,47 kg.
    entrada->enter(QStringLiteral("2001230007355"));
    ASSERT_EQ(linhas().size(), 1);
    EXPECT_EQ(linhas().first().codigo, 5);
    EXPECT_DOUBLE_EQ(linhas().first().qtde, 1.47);
    EXPECT_DOUBLE_EQ(linhas().first().liquido, 7.35);

    // A product without a price is refused instead of dividing by zero.
    entrada->enter(QStringLiteral("2001240007352"));
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("Produto sem preço de venda: não é possível ler a etiqueta da balança !"));
    EXPECT_EQ(linhas().size(), 1);

    // Low stock (minimum 5, stock 3, target 20).
    entrada->enter(QStringLiteral("CABO-USB-1"));
    // Suggestion = target − stock: 20 − 3 = 17.
    EXPECT_TRUE(operador.mensagens.contains(QStringLiteral("Estoque baixo - Sugestão de compra: ") + formata_valor(17) +
                                            QStringLiteral(" unidades !")));

    // A customer card makes its owner the sale's customer.
    entrada->enter(QStringLiteral("5400000000072"));
    EXPECT_EQ(cabecalho().cliente, 7);
    EXPECT_EQ(cabecalhoGravado().nomeCliente, QStringLiteral("Maria"));
    // A code in the card format that matches no customer.
    entrada->enter(QStringLiteral("5400000000089"));
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("O cliente solicitado não foi encontrado !"));
}

TEST_P(EntradaNoBanco, ApagarELimparRegistramOsItensCancelados)
{
    // The cable carries withheld ICMS, which its line keeps through an edit.
    executa(dm->banco(), QStringLiteral("UPDATE produtos SET vBCSTRet = 10, vICMSSTRet = 1.8, pST = 18 WHERE codigo = 3"));
    entrada->defineFormaOperacao(1);
    entrada->enter(QStringLiteral("PAR10"));
    entrada->enter(QStringLiteral("CABO-USB-2"));
    entrada->enter(QStringLiteral("7891000315507"));
    ASSERT_EQ(linhas().size(), 3);

    const qlonglong primeira = linhas().first().id;
    // Deleting asks the operator to confirm; a "no" leaves all three lines.
    operador.respostas = {false};
    EXPECT_FALSE(entrada->apaga(primeira));
    EXPECT_EQ(linhas().size(), 3);
    operador.respostas = {true};
    EXPECT_TRUE(entrada->apaga(primeira));
    EXPECT_EQ(linhas().size(), 2);
    // One deleted line, one pdv2 row; what remains is the cable at 12 and the hammer at the offer
    // price 36.
    EXPECT_EQ(pdv2(), 1);
    EXPECT_DOUBLE_EQ(venda->totais().aPagar(), 12 + 36);

    // Only product lines can be edited; a product line comes back for editing.
    const auto foco = entrada->edita(linhas().first().id);
    ASSERT_TRUE(foco);
    EXPECT_FALSE(entrada->linha().novo());
    entrada->digita({.qtde = 2, .valor = entrada->linha().valor, .descontop = entrada->linha().descontop});
    entrada->salva();
    // Saving an edited line replaces it, so there are still two lines; the tax fields come from
    // the stored line.
    EXPECT_EQ(linhas().size(), 2);
    const LinhaVenda editada = linhas().first();
    EXPECT_DOUBLE_EQ(editada.qtde, 2);
    EXPECT_EQ(editada.codigo, 3);
    EXPECT_DOUBLE_EQ(editada.vBCSTRet, 10);
    EXPECT_DOUBLE_EQ(editada.vICMSSTRet, 1.8);
    EXPECT_DOUBLE_EQ(editada.pST, 18);

    altera([&](CabecalhoVenda &c) { c.cliente = 7; });
    operador.respostas = {true};
    // After confirmation both remaining lines go to pdv2 (1 + 2 = 3), the customer goes back to 0,
    // and the restart is written to the day's log.
    EXPECT_TRUE(entrada->limpa());
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_EQ(pdv2(), 3);
    EXPECT_EQ(cabecalho().cliente, 0);
    EXPECT_EQ(cabecalho().vendedor, 1) << "o vendedor continua";
    QFile f(log->arquivoDoDia());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral(":REINICIADA A VENDA - LIMPEZA DOS ÍTENS DA TELA DO OX:")));
}

TEST_P(EntradaNoBanco, ConsultaDePrecoEDescricaoAlterada)
{
    entrada->defineFormaOperacao(0);
    // In normal entry the price-check toggle is refused with a message.
    entrada->alternaConsultaPreco();
    EXPECT_FALSE(entrada->consultaPreco());
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("Consulta de preço não habilitada para este modo de operação do módulo !"));
    entrada->defineFormaOperacao(1);
    entrada->alternaConsultaPreco();
    EXPECT_TRUE(entrada->consultaPreco());
    // In price-check mode a found product is only sold when the operator
    // says so; one F10, one check, then the terminal sells as before.
    seletor.vender = false;
    // With vender false the check refuses the sale, and the mode switches off after that one
    // check.
    entrada->enter(QStringLiteral("PAR10"));
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_EQ(seletor.consultas, 1);
    EXPECT_FALSE(entrada->consultaPreco());
    entrada->enter(QStringLiteral("PAR10"));
    EXPECT_EQ(linhas().size(), 1);
    EXPECT_EQ(seletor.consultas, 1) << "a segunda leitura vende sem consultar";
    entrada->alternaConsultaPreco();
    seletor.vender = true;
    // Toggled on again: this time the picker says to sell, a line is added, and the mode is off
    // afterwards.
    entrada->enter(QStringLiteral("PAR10"));
    EXPECT_EQ(linhas().size(), 2);
    EXPECT_EQ(seletor.consultas, 2);
    EXPECT_FALSE(entrada->consultaPreco());

    entrada->defineFormaOperacao(0);
    // No product is loaded yet.
    EXPECT_FALSE(entrada->liberaDescricao()) << "sem descrição não há o que alterar";
    entrada->enter(QStringLiteral("PAR10"));
    ASSERT_TRUE(entrada->liberaDescricao());
    operador.senhas = {QPair{QStringLiteral("ANA"), QStringLiteral("1")}}; // lacks 223
    entrada->confirmaDescricao(QStringLiteral("Parafuso especial"));
    // Without right 223 the new description is not applied.
    EXPECT_EQ(entrada->linha().descricao, QStringLiteral("Parafuso sextavado 10mm"));
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("Usuário não autorizado a efetuar a operação (223) !"));
    // Granted while the test runs; the next authorisation reads it from the database.
    ASSERT_TRUE(dm->banco().executa(QStringLiteral("INSERT INTO acessos (codigo, acesso) VALUES (2, 223)")));
    operador.senhas = {QPair{QStringLiteral("CHEFE"), QStringLiteral("9")}};
    entrada->confirmaDescricao(QStringLiteral("Parafuso especial"));
    ASSERT_TRUE(entrada->salva());
    // The typed text is saved as descricaoAlternativa of the line.
    EXPECT_EQ(linhas().last().descricaoAlternativa, QStringLiteral("Parafuso especial"));

    // With this setting, once reloaded, the description cannot be released even for a loaded
    // product.
    ASSERT_TRUE(dm->local().executa(QStringLiteral("UPDATE path SET OX_block_altera_descricao_prod = ?"), {true}));
    rele();
    entrada->enter(QStringLiteral("PAR10"));
    EXPECT_FALSE(entrada->liberaDescricao());
    EXPECT_EQ(operador.mensagens.last(), QStringLiteral("Terminal configurado para não permitir alteração de descrição!"));
}

TEST_P(EntradaNoBanco, SomaPorTipoDeLinha)
{
    // Writes a line straight through the sale, bypassing item entry and its checks.
    auto linha = [&](TipoLinha tipo, double bruto, double liquido, double desconto, double minimo, double qtde, bool devolucao = false) {
        LinhaVenda l;
        l.tipo = tipo;
        l.bruto = bruto;
        l.liquido = liquido;
        l.desconto = desconto;
        l.minimo = minimo;
        l.qtde = qtde;
        l.devolucao = devolucao;
        ASSERT_TRUE(venda->gravaLinha(l));
    };
    linha(TipoLinha::Produto, 20, 18, 1, 8, 2);
    linha(TipoLinha::Servico, 15, 15, 0, 15, 1);
    linha(TipoLinha::TituloReceber, 102.5, 102.5, 0, 100, 1);
    linha(TipoLinha::Despesa, 7, 7, 0, 0, 1);
    linha(TipoLinha::TituloPagar, 0, 30, 0, 30, 1);
    linha(TipoLinha::Devolucao, 12.3, 12.3, 0, 0, 1, true);
    const TotaisVenda t = venda->totais();
    // Gross leaves out the return: 20 + 15 + 102.5 + 7 + 0 = 144.5.
    EXPECT_DOUBLE_EQ(t.bruto, 144.5);
    // Net also leaves out the return, and the payable title counts in: 18 + 15 + 102.5 + 7 + 30 =
    // 172.5.
    EXPECT_DOUBLE_EQ(t.liquido, 172.5);
    // Discount is per unit times quantity: 1 × 2 = 2.
    EXPECT_DOUBLE_EQ(t.desconto, 2);
    // Minimum is also per unit: 8 × 2 + 15 + 100 + 0 + 30 = 161.
    EXPECT_DOUBLE_EQ(t.minimo, 161);
    EXPECT_DOUBLE_EQ(t.mo, 15);
    EXPECT_DOUBLE_EQ(t.cr, 102.5);
    EXPECT_DOUBLE_EQ(t.despesas, 7);
    EXPECT_DOUBLE_EQ(t.devolucao, 12.3);
    // Net minus returns: 172.5 − 12.3 = 160.2.
    EXPECT_DOUBLE_EQ(t.aPagar(), 160.2);
    // Only returns: the total to pay is negative.
    ASSERT_TRUE(venda->limpa_venda());
    linha(TipoLinha::Devolucao, 10, 10, 0, 0, 1, true);
    EXPECT_LT(venda->totais().aPagar(), 0);
}

TEST_P(EntradaNoBanco, ValeComprasUmPorTituloAPagar)
{
    LinhaVenda titulo;
    titulo.tipo = TipoLinha::TituloPagar;
    titulo.codigo = 33;
    titulo.liquido = 30;
    titulo.qtde = 1;
    ASSERT_TRUE(venda->gravaLinha(titulo));
    // Unlike a receivable title, the same payable title may be written twice, as two lines.
    const auto segundo = venda->gravaLinha(titulo);
    ASSERT_TRUE(segundo);
    auto vales = [&]() -> std::pair<int, double> {
        auto q = dm->local().consulta(QStringLiteral("SELECT count(*), SUM(valor) FROM venda1 WHERE forma = 'VALE COMPRAS'"));
        return q && q->next() ? std::pair(q->value(0).toInt(), q->value(1).toDouble()) : std::pair(-1, 0.0);
    };
    // Reading the totals writes nothing; each change of the lines rebuilds the rows.
    for (int i = 0; i < 3; ++i)
        venda->totais();
    // Two rows, one per payable line, each at −30.
    EXPECT_EQ(vales(), std::pair(2, -60.0));
    ASSERT_TRUE(venda->apagaLinha(*segundo));
    // Deleting a line rebuilds the rows: one left at −30.
    EXPECT_EQ(vales(), std::pair(1, -30.0));
}

TEST_P(EntradaNoBanco, TitulosAReceberEAPagar)
{
    const Banco &b = dm->banco();
    // Title 1 is open for customer 7 with interest 1 and fine 2; title 2 belongs to customer 8;
    // title 3 is settled; title 4 is cancelled; payable title 5 is open.
    executa(b, QStringLiteral("INSERT INTO cr (nro, documento, descricao, valor, juro, multa, baixado, codigo, nome, vencimento) VALUES "
                              "(1, '5100000000019', '', 100, 1, 2, ?, 7, 'Maria', ?), "
                              "(2, '5100000000026', 'Parcela 2', 50, 0, 0, ?, 8, 'Outro', ?), "
                              "(3, '5100000000033', 'Paga', 50, 0, 0, ?, 7, 'Maria', ?)"),
            {false, QDate(2026, 12, 1), false, QDate(2026, 12, 1), true, QDate(2026, 12, 1)});
    executa(b, QStringLiteral("INSERT INTO cr (nro, documento, descricao, valor, baixado, anulado, codigo, nome) VALUES "
                              "(4, '5100000000040', 'Anulada', 50, ?, ?, 7, 'Maria')"),
            {false, true});
    executa(b, QStringLiteral("INSERT INTO cp (nro, documento, descricao, valor, baixado, codigo) VALUES (5, '5300000000013', '', 30, ?, 9)"),
            {false});

    // The operator lacks 227: the supervisor authorises.
    operador.senhas = {QPair{QStringLiteral("CHEFE"), QStringLiteral("9")}};
    // Receiving needs right 227; focus stops at the discount; the title's customer becomes the
    // sale's customer.
    EXPECT_EQ(entrada->enter(QStringLiteral("5100000000019")), Foco::Desconto);
    EXPECT_EQ(cabecalho().cliente, 7);
    EXPECT_EQ(entrada->linha().descricao, QStringLiteral("RECTO. 5100000000019 VENC.01/12/2026"));
    // Value = face + interest + fine: 100 + 1 + 2 = 103; the face value 100 is the minimum.
    EXPECT_DOUBLE_EQ(entrada->linha().valor, 103);
    EXPECT_DOUBLE_EQ(entrada->linha().minimo, 100);
    ASSERT_TRUE(entrada->salva());
    // The same title again keeps one line.
    sessao->atendente = 2; // from here on the attendant holds the rights
    entrada->enter(QStringLiteral("5100000000019"));
    ASSERT_TRUE(entrada->salva());
    auto titulos = [&](TipoLinha tipo) {
        int n = 0;
        for (const LinhaVenda &l : linhas())
            n += l.tipo == tipo ? 1 : 0;
        return n;
    };
    EXPECT_EQ(titulos(TipoLinha::TituloReceber), 1);
    // One line at 103, not 206: the repeated title replaced its line.
    EXPECT_DOUBLE_EQ(venda->totais().cr, 103);

    operador.mensagens.clear();
    entrada->enter(QStringLiteral("5100000000026"));
    // Title 2 is customer 8's, while the sale now belongs to customer 7.
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O título não é do cliente solicitado. Selecione o cliente adequado !!")});
    // Settled or cancelled: neither is collected.
    for (const char *titulo : {"5100000000033", "5100000000040"}) {
        operador.mensagens.clear();
        EXPECT_EQ(entrada->enter(QString::fromLatin1(titulo)), Foco::Produto) << titulo;
        EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O título solicitado não foi encontrado !!")}) << titulo;
    }
    EXPECT_EQ(titulos(TipoLinha::TituloReceber), 1);

    // Quick entry takes the title at once (there is no discount field to stop at).
    ASSERT_TRUE(venda->limpa_venda());
    entrada->defineFormaOperacao(1);
    EXPECT_EQ(entrada->enter(QStringLiteral("5100000000019")), Foco::Produto);
    EXPECT_EQ(titulos(TipoLinha::TituloReceber), 1);
    entrada->defineFormaOperacao(0);

    // Each payable title entered is a line of its own, paid with store credit.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entrada->enter(QStringLiteral("5300000000013")), Foco::Desconto);
        ASSERT_TRUE(entrada->salva());
    }
    EXPECT_EQ(titulos(TipoLinha::TituloPagar), 2);
    // Two payable lines: 2 × 30 = 60, with one store-credit row each.
    EXPECT_DOUBLE_EQ(entrada->valorCp(), 60);
    auto q = dm->local().consulta(QStringLiteral("SELECT count(*) FROM venda1 WHERE forma = 'VALE COMPRAS'"));
    ASSERT_TRUE(q && q->next());
    EXPECT_EQ(q->value(0).toInt(), 2);

    // Without the range setting the same codes are ordinary product codes.
    ASSERT_TRUE(dm->local().executa(QStringLiteral("UPDATE path SET OX_Habilitar_Range_Codigo_de_Barras = ?"), {false}));
    rele();
    operador.mensagens.clear();
    entrada->enter(QStringLiteral("5300000000013"));
    // The code now goes through product resolution and matches no product.
    EXPECT_EQ(operador.mensagens, QStringList{QStringLiteral("O ítem solicitado não foi encontrado ?")});
}

// Each TEST_P above runs once for every parameter this macro supplies.
ORVEX_NOS_DOIS_MOTORES(EntradaNoBanco);

// The graphic documents of a stored sale, as the data their pages are drawn
// from: summary lines shown and hidden, the text columns of the simplified
// receipt, the composition and the return receipt, the payment blocks, the
// header; and the kits read from the shop on both engines.
#include "support/bancos_teste.h"

#include "sale/pagamentos.h"
#include "sale/relatorios_venda.h"

#include <QSqlField>

using namespace orvex;
using namespace orvex::teste;

namespace {

// Each field takes its type from its value, so the report reads the customer as if it came from a
// query.
QSqlRecord registro(const QList<QPair<QString, QVariant>> &campos)
{
    QSqlRecord r;
    for (const auto &[nome, valor] : campos) {
        r.append(QSqlField(nome, valor.metaType()));
        r.setValue(nome, valor);
    }
    return r;
}

CabecaVenda cabeca(double produtos, double servicos, double despesas, double encargos, double desconto,
                   double arredondamento)
{
    CabecaVenda c;
    c.produtos = produtos;
    c.servicos = servicos;
    c.despesas = despesas;
    c.encargos = encargos;
    c.desconto = desconto;
    c.arredondamento = arredondamento;
    return c;
}

// Every line has unit "UN" and brand "ACME", which show up in the table and text columns below.
VendaGravada::Linha linha(int codigo, const char *ref, const char *descricao, double qtde, double valor, double desconto)
{
    VendaGravada::Linha l;
    l.codigo = codigo;
    l.ref = QString::fromLatin1(ref);
    l.descricao = QString::fromLatin1(descricao);
    l.un = QStringLiteral("UN");
    l.marca = QStringLiteral("ACME");
    l.item.qtde = qtde;
    l.item.valor = valor;
    l.item.desconto = desconto;
    return l;
}

// Every payment falls due on 13/01/2027, which is the date printed in the payment blocks.
PagamentoGravado pagamento(const QString &forma, EventoPagamento evento, double valor, const QString &dup = {})
{
    return PagamentoGravado{forma, evento, QDate(2027, 1, 13), valor, false, false, dup, {}};
}

// Two lines, the second with 10% off; paid in cash and on credit.
VendaGravada vendaTeste()
{
    // Products 32 = 2 × 10 + 12; the 10% off the 12 gives the 1,20 discount and a total of 30,80,
    // which the two payments (25 + 5,80) cover exactly.
    VendaGravada v;
    v.numero = 42;
    v.data = QDate(2026, 12, 13);
    v.hora = QTime(15, 20, 5);
    v.cabeca = cabeca(32, 0, 0, 0, 1.2, 0);
    v.total = 30.8;
    v.vendedor = 1;
    v.nomeVendedor = QStringLiteral("ANA");
    v.atendente = 2;
    v.nomeAtendente = QStringLiteral("BIA");
    // The empty complemento still yields a visible caption with an empty value in the header.
    v.cliente = registro({{QStringLiteral("codigo"), 7},
                          {QStringLiteral("nome"), QStringLiteral("MARIA")},
                          {QStringLiteral("endereco"), QStringLiteral("Rua B")},
                          {QStringLiteral("numero"), QStringLiteral("10")},
                          {QStringLiteral("complemento"), QString()},
                          {QStringLiteral("bairro"), QStringLiteral("Centro")},
                          {QStringLiteral("cidade"), QStringLiteral("Campinas")},
                          {QStringLiteral("uf"), QStringLiteral("SP")},
                          {QStringLiteral("fone"), QStringLiteral("3232-0000")},
                          {QStringLiteral("email"), QStringLiteral("maria@mail.com")},
                          {QStringLiteral("cnpj"), QStringLiteral("123.456.789-09")},
                          {QStringLiteral("ie"), QStringLiteral("4455")}});
    // The second line's discount of 10 is the percentage: 12 × 0.9 = 10,80.
    v.linhas = {linha(2, "CB-2", "CABO", 2, 10, 0), linha(3, "MS-3", "MOUSE SEM FIO PRETO", 1, 12, 10)};
    v.pagamentos = {pagamento("DINHEIRO", EventoPagamento::Caixa, 25), pagamento("CREDIARIO", EventoPagamento::Receber, 5.8)};
    return v;
}

DadosLoja lojaTeste()
{
    DadosLoja l;
    l.fantasia = QStringLiteral("Loja Boa");
    l.razao = QStringLiteral("Boa Ltda");
    l.email = QStringLiteral("loja@boa.com.br");
    return l;
}

RelatorioGrafico relatorio(ComprovanteGrafico modelo, const VendaGravada &v, const OpcoesGraficas &o = {})
{
    // Every model except the voucher returns one report; value(0) gives an empty report when none
    // comes back, so the checks fail rather than crash.
    const QList<RelatorioGrafico> r = relatorios_graficos(modelo, v, lojaTeste(), o);
    EXPECT_EQ(r.size(), 1);
    return r.value(0);
}

// Lists every field, hidden or not, so summary lines that do not appear in the expected lists are
// missing from totais entirely.
QStringList legendasEValores(const QList<CampoRelatorio> &campos)
{
    QStringList l;
    for (const CampoRelatorio &c : campos)
        l << c.legenda + u'=' + c.valor;
    return l;
}

// What a band prints: each visible field as caption=value, row by row.
QList<QStringList> visiveis(const QList<LinhaCampos> &linhas)
{
    QList<QStringList> l;
    for (const LinhaCampos &linha : linhas) {
        QStringList campos;
        for (const CampoRelatorio &c : linha)
            if (c.visivel())
                campos << c.legenda + u'=' + (c.numeroPagina ? QStringLiteral("#") : c.valor);
        // Rows whose fields are all hidden are dropped, so an empty identification row does not
        // show up as an empty list.
        if (!campos.isEmpty())
            l << campos;
    }
    return l;
}

// Amounts in the text layouts are right-aligned in 14 characters.
QString valor14(const char *texto)
{
    return QString::fromLatin1(texto).rightJustified(14);
}

} // namespace

TEST(RelatoriosDaVenda, LinhasDoResumoOcultasQuandoZeradas)
{
    using enum ComprovanteGrafico;
    struct Caso {
        const char *nome;
        ComprovanteGrafico modelo;
        CabecaVenda cabeca;
        double frete, total;
        QStringList linhas;
    };
    const QString frete0 = QStringLiteral("Frete R$=0,00");
    // In every case the freight line stays, even at 0,00. A discount cancelled by an equal
    // negative rounding hides both the gross value and the discount. Rounding alone shows as a
    // discount of 0,30. The composition totals products plus services (110) and ignores v.total
    // (117). The simplified receipt shows every line and calls the total "Valor líquido".
    const Caso casos[] = {
        {"sem ajustes: nem o valor bruto", Padrao, cabeca(100, 0, 0, 0, 0, 0), 0, 100, {frete0, QStringLiteral("Total R$=100,00")}},
        {"desconto", Padrao, cabeca(100, 0, 0, 0, 5, 0), 0, 95,
         {QStringLiteral("Valor bruto R$=100,00"), QStringLiteral("Desconto R$=5,00"), frete0, QStringLiteral("Total R$=95,00")}},
        {"só arredondamento conta como desconto", Canhoto, cabeca(100, 0, 0, 0, 0, 0.3), 0, 99.7,
         {QStringLiteral("Valor bruto R$=100,00"), QStringLiteral("Desconto R$=0,30"), frete0, QStringLiteral("Total R$=99,70")}},
        {"desconto anulado pelo arredondamento", Canhoto, cabeca(100, 0, 0, 0, 0.5, -0.5), 0, 100,
         {frete0, QStringLiteral("Total R$=100,00")}},
        {"os quatro ajustes e o frete", CanhotoLetraMaior, cabeca(100, 10, 3, 2, 5, 0), 7, 117,
         {QStringLiteral("Valor bruto R$=100,00"), QStringLiteral("Desconto R$=5,00"), QStringLiteral("Encargos R$=2,00"),
          QStringLiteral("Serviços R$=10,00"), QStringLiteral("Despesas R$=3,00"), QStringLiteral("Frete R$=7,00"),
          QStringLiteral("Total R$=117,00")}},
        // The composition's total is the head's, without the freight.
        {"composição", Composicao, cabeca(100, 10, 0, 0, 0, 0), 7, 117,
         {QStringLiteral("Valor bruto R$=100,00"), QStringLiteral("Serviços R$=10,00"), QStringLiteral("Frete R$=7,00"),
          QStringLiteral("Total R$=110,00")}},
        {"simplificado mostra todas", Simplificado, cabeca(100, 0, 0, 0, 0, 0), 0, 100,
         {QStringLiteral("Valor bruto R$=100,00"), QStringLiteral("Desconto R$=0,00"), QStringLiteral("Serviços R$=0,00"),
          frete0, QStringLiteral("Valor líquido R$=100,00")}},
    };
    for (const Caso &c : casos) {
        VendaGravada v = vendaTeste();
        v.cabeca = c.cabeca;
        v.frete = c.frete;
        v.total = c.total;
        // Only the head, the freight and the total change per case; the lines and payments stay
        // those of vendaTeste.
        EXPECT_EQ(legendasEValores(relatorio(c.modelo, v).totais), c.linhas) << c.nome;
    }
}

TEST(RelatoriosDaVenda, SimplificadoEmTextoComCadaFormaDePagamento)
{
    VendaGravada v = vendaTeste();
    v.cabeca.servicos = 15;
    // One service of 15, matching cabeca.servicos, so the service row appears between two rules.
    v.servicos = {VendaGravada::Servico{5, QStringLiteral("INSTALACAO"), 15}};
    struct Caso {
        const char *forma;
        EventoPagamento evento;
        QString linha; // what comes after the method, left-aligned in 35
    };
    // Every payment is 1,50, so each expected row ends with the same right-aligned amount.
    const QString vl = valor14("1,50");
    // A receivable row carries the due date and the document; a voucher row carries the voucher
    // number; card POS and bank-slip rows pad to 37 instead of 35; TROCA, PIX and DEVOLUCAO print
    // no row.
    const Caso casos[] = {
        {"DINHEIRO", EventoPagamento::Caixa, QString(35, u' ') + vl},
        {"CREDIARIO", EventoPagamento::Receber, QStringLiteral(" 13/01/2027     5140000042026      ") + vl},
        {"CARTAO TEF", EventoPagamento::Tef, QString(35, u' ') + vl},
        {"CARTAO POS", EventoPagamento::CartaoEncargo, QString(37, u' ') + vl},
        {"BOLETO", EventoPagamento::Digitavel, QString(37, u' ') + vl},
        {"VALE", EventoPagamento::Vale, QStringLiteral(" 5340000000125") + QString(21, u' ') + vl},
        {"TROCA", EventoPagamento::NenhumaAcao, {}},
        {"CONVENIO", EventoPagamento::Convenio, QString(35, u' ') + vl},
        {"PAYER", EventoPagamento::Payer, QString(35, u' ') + vl},
        {"PIX", EventoPagamento::Pix, {}},
        {"DEVOLUCAO", EventoPagamento::Troca, {}},
    };
    // The captions go with the cases by position; the empty ones are for the methods without a
    // row.
    const QStringList rotulos = {QStringLiteral(" Pagamento     "), QStringLiteral(" Ct.Receber    "), QStringLiteral(" TEF PAYGO     "),
                                 QStringLiteral(" Sem efeito    "), QStringLiteral(" Sem efeito    "), QStringLiteral(" VALE COMPRAS  "),
                                 QString(),                         QStringLiteral(" CONVENIO      "), QStringLiteral(" TEF PAYER     "),
                                 QString(),                         QString()};
    v.pagamentos.clear();
    OpcoesGraficas o;
    QStringList esperadas;
    int i = 0;
    for (const Caso &c : casos) {
        // Each payment gets its own document ending in its two-digit 1-based position; the
        // receivable uses the document its expected row prints.
        const QString dup = QStringLiteral("51400000420%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        v.pagamentos << pagamento(c.forma, c.evento, 1.5, c.evento == EventoPagamento::Receber ? QStringLiteral("5140000042026") : dup);
        if (c.evento == EventoPagamento::Vale)
            v.pagamentos.last().numeroVale = QStringLiteral("5340000000125");
        // A method without a row still adds an empty entry, so the report is expected to give an
        // empty text row in its place.
        esperadas << (c.linha.isEmpty() ? QString() : rotulos.at(i) + QString::fromLatin1(c.forma).leftJustified(35) + c.linha);
        ++i;
    }

    // The rule spans 117 characters, the full width of a text row.
    const QString traco(117, u'-');
    // Item rows: code, reference padded to 11, description to 40, quantity with three decimals,
    // unit value and net line total (10,80 after the 10% off).
    const QStringList itens = {
        QStringLiteral("2     CB-2       ") + QStringLiteral("CABO").leftJustified(40) + u' ' + valor14("2,000") +
            QStringLiteral(" x ") + valor14("10,00") + QStringLiteral(" => ") + valor14("20,00"),
        QStringLiteral("3     MS-3       ") + QStringLiteral("MOUSE SEM FIO PRETO").leftJustified(40) + u' ' + valor14("1,000") +
            QStringLiteral(" x ") + valor14("12,00") + QStringLiteral(" => ") + valor14("10,80"),
    };
    // The service row leaves the quantity and unit space blank (37 characters) and prints only its
    // value.
    const QString servico = QStringLiteral(" Serviço  5   ") + QStringLiteral("INSTALACAO").leftJustified(40) + QString(37, u' ') +
                            valor14("15,00");
    const RelatorioGrafico r = relatorio(ComprovanteGrafico::Simplificado, v, o);
    // Comparing as std::string makes gtest print the whole text when the check fails.
    EXPECT_EQ(r.texto.join(u'\n').toStdString(), (itens + (QStringList{traco, servico, traco}) + esperadas).join(u'\n').toStdString());
    // The simplified receipt is drawn from texto alone, with no table columns.
    EXPECT_TRUE(r.colunas.isEmpty());
    EXPECT_EQ(visiveis(r.cabecalho), (QList<QStringList>{
                                         {QStringLiteral("Pedido Nro.:=000042"), QStringLiteral("Data:=13/12/2026"),
                                          QStringLiteral("Hora:=15:20:05")},
                                         {QStringLiteral("Cliente.:=7 - MARIA"), QStringLiteral("Vendedor.:=1 - ANA")},
                                     }));

    // Without services there is one rule between the items and the payments.
    v.cabeca.servicos = 0;
    // With no service, the two item rows are followed by a single rule and then the first payment
    // row.
    EXPECT_EQ(relatorio(ComprovanteGrafico::Simplificado, v, o).texto.mid(2, 2), (QStringList{traco, esperadas.first()}));
}

TEST(RelatoriosDaVenda, ComposicaoDosKitsEntreSeparadores)
{
    OpcoesGraficas o;
    // Product 2 is a kit of 1.5 screws and 4 wall plugs per unit; the second line's product 3 has
    // no composition.
    o.composicoes.insert(2, {Componente{1.5, QStringLiteral("PARAF"), QStringLiteral("PARAFUSO"), QStringLiteral("UN"),
                                        QStringLiteral("ACME")},
                             Componente{4, QStringLiteral("BUCHA"), QStringLiteral("BUCHA 6MM"), QStringLiteral("PC"), {}}});
    // The dashes match the widths of the component row's fields, with 20 leading spaces.
    const QString separador = QString(20, u' ') + QString(12, u'-') + QStringLiteral("   ") + QString(15, u'-') + u' ' +
                              QString(45, u'-') + QStringLiteral(" -- ") + QString(25, u'-');
    // Kit rows: quantity, reference, description, "UN", then unit value and line total with two
    // decimals.
    const auto item = [](const char *q, const char *ref, const char *descricao, const char *unitario, const char *total) {
        return QString::fromLatin1(q).rightJustified(10) + QStringLiteral(" x ") + QString::fromLatin1(ref).leftJustified(15) +
               u' ' + QString::fromLatin1(descricao).leftJustified(45) + QStringLiteral(" UN  R$ ") + valor14(unitario) +
               QStringLiteral(" = ") + valor14(total);
    };
    // Component rows are indented under their kit and marked with "*".
    const auto componente = [](const char *q, const char *ref, const char *descricao, const char *un, const char *marca) {
        return QString(21, u' ') + u'*' + QString::fromLatin1(q).rightJustified(10) + QStringLiteral(" x ") +
               QString::fromLatin1(ref).leftJustified(15) + u' ' + QString::fromLatin1(descricao).leftJustified(45) + u' ' +
               QString::fromLatin1(un) + u' ' + QString::fromLatin1(marca).leftJustified(25);
    };
    const RelatorioGrafico r = relatorio(ComprovanteGrafico::Composicao, vendaTeste(), o);
    // Component quantities are per kit, times the kits sold; the line without a kit stands alone.
    EXPECT_EQ(r.texto.join(u'\n').toStdString(), (QStringList{
                           item("2,00", "CB-2", "CABO", "10,00", "20,00"),
                           separador,
                           componente("3,00", "PARAF", "PARAFUSO", "UN", "ACME"),
                           componente("8,00", "BUCHA", "BUCHA 6MM", "PC", ""),
                           separador,
                           // The line's own discount is not part of the net unit value.
                           item("1,00", "MS-3", "MOUSE SEM FIO PRETO", "12,00", "12,00"),
                       }).join(u'\n').toStdString());
    // Its stub keeps the plain caption; the receipt with stub names the shop.
    ASSERT_FALSE(r.canhoto.isEmpty());
    EXPECT_EQ(r.canhoto.first().first().valor, QStringLiteral("Recebi(emos) de"));
    EXPECT_EQ(relatorio(ComprovanteGrafico::Canhoto, vendaTeste()).canhoto.first().first().valor,
              QStringLiteral("Recebi(emos) de Loja Boa os produtos constantes no pedido."));
}

TEST(RelatoriosDaVenda, DevolucaoComOTotalEmTextoSql)
{
    VendaGravada v = vendaTeste();
    // The second return is half a unit at 10.333, so its unit prints rounded as 10,33 while its
    // total is computed from the full value.
    v.devolucoes = {VendaGravada::Devolucao{QStringLiteral("MS-3"), QStringLiteral("MOUSE SEM FIO PRETO"), QStringLiteral("ACME"), 1, 12},
                    VendaGravada::Devolucao{QStringLiteral("CB-2"), QStringLiteral("CABO"), {}, 0.5, 10.333}};
    const RelatorioGrafico r = relatorio(ComprovanteGrafico::Devolucao, v);
    EXPECT_EQ(r.titulo, QStringLiteral("R E C I B O   D E    D E V O L U Ç Ã O"));
    // The total column is dot-decimal with five places: 0.5 × 10.333 = 5.1665 prints as "
    // 5.16650".
    EXPECT_EQ(r.texto, (QStringList{
                           QStringLiteral("MS-3").leftJustified(20) + u' ' + QStringLiteral("MOUSE SEM FIO PRETO").leftJustified(60) +
                               QStringLiteral("ACME").leftJustified(20) + QStringLiteral("1,000").leftJustified(10) + u' ' +
                               QStringLiteral("12,00").leftJustified(20) + QStringLiteral(" 12.00000"),
                           QStringLiteral("CB-2").leftJustified(20) + u' ' + QStringLiteral("CABO").leftJustified(60) +
                               QString(20, u' ') + QStringLiteral("0,500").leftJustified(10) + u' ' +
                               QStringLiteral("10,33").leftJustified(20) + QStringLiteral(" 5.16650"),
                       }));
    // The column titles stand over the text, their widths in characters: each starts where its value does.
    QStringList titulos;
    QList<int> inicios;
    int caracteres = 0;
    // Adding up the column widths gives each column's starting character, for comparison with the
    // text rows.
    for (const ColunaRelatorio &c : r.colunas) {
        titulos << c.titulo;
        inicios << caracteres;
        caracteres += int(c.largura);
    }
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Referência"), QStringLiteral("Descrição do Produto"),
                                    QStringLiteral("Marca / Fabricante"), QStringLiteral("Qtde"), QStringLiteral("Valor R$"),
                                    QStringLiteral("Total R$")}));
    // 0, then 21 (20 + a space), 81 (+60), 101 (+20), 112 (+10 + a space), 133 (+20 + the space
    // before the total).
    EXPECT_EQ(inicios, (QList<int>{0, 21, 81, 101, 112, 133}));
}

TEST(RelatoriosDaVenda, PagamentosEmDoisBlocos)
{
    using enum ComprovanteGrafico;
    struct Caso {
        ComprovanteGrafico modelo;
        int pagamentos;
        QList<qsizetype> blocos;
        int larguraForma;
    };
    // The standard model and the composition hold four payments in their first block and the stub
    // models hold five; the rest spill into a second block. Stub models pad the method to 20
    // characters instead of 15, and no payments means no blocks.
    const Caso casos[] = {
        {Padrao, 1, {1}, 15},    {Padrao, 4, {4}, 15},    {Padrao, 6, {4, 2}, 15},    {Composicao, 5, {4, 1}, 15},
        {Canhoto, 5, {5}, 20},   {Canhoto, 6, {5, 1}, 20}, {CanhotoLetraMaior, 7, {5, 2}, 20}, {Padrao, 0, {}, 15},
    };
    for (const Caso &c : casos) {
        VendaGravada v = vendaTeste();
        v.pagamentos.clear();
        for (int i = 1; i <= c.pagamentos; ++i)
            v.pagamentos << pagamento(QStringLiteral("FORMA %1").arg(i), EventoPagamento::Receber, i);
        const RelatorioGrafico r = relatorio(c.modelo, v);
        QList<qsizetype> tamanhos;
        for (const BlocoTexto &b : r.blocos)
            tamanhos << b.linhas.size();
        EXPECT_EQ(tamanhos, c.blocos) << int(c.modelo) << " com " << c.pagamentos;
        if (c.pagamentos > 0) {
            EXPECT_EQ(r.blocos.last().linhas.last(), QStringLiteral("FORMA %1").arg(c.pagamentos).leftJustified(c.larguraForma) +
                                                         QStringLiteral(" 13/01/2027  ") +
                                                         QStringLiteral("%1,00").arg(c.pagamentos).rightJustified(14))
                << int(c.modelo);
        }
    }
}

TEST(RelatoriosDaVenda, CabecalhoTabelaEFaixaDoCabecalho)
{
    VendaGravada v = vendaTeste();
    // Only the first identification has a value; the second, captioned "Senha", is empty and must
    // vanish with its caption.
    v.id[0] = QStringLiteral("12");
    v.entrega[0] = QStringLiteral("Rua C, 5");
    v.entrega[1] = QStringLiteral("Vila Nova");
    v.entrega[2] = QStringLiteral("Valinhos");
    OpcoesGraficas o;
    o.legendaId[0] = QStringLiteral("Mesa");
    o.legendaId[1] = QStringLiteral("Senha");

    const RelatorioGrafico a = relatorio(ComprovanteGrafico::Padrao, v, o);
    EXPECT_EQ(a.fantasia, QStringLiteral("Loja Boa"));
    // The shop's e-mail shows in its own row of the shop band.
    EXPECT_TRUE(visiveis(a.loja).contains(QStringList{QStringLiteral("E-Mail=loja@boa.com.br")}));
    // The empty identification value takes its caption with it.
    EXPECT_EQ(visiveis(a.cabecalho),
              (QList<QStringList>{
                  {QStringLiteral("Número:=000042"), QStringLiteral("Data:=13/12/2026"), QStringLiteral("Hora:=15:20:05"),
                   QStringLiteral("Página:=#")},
                  {QStringLiteral("Cliente=7 - MARIA")},
                  {QStringLiteral("Endereço:=Rua B"), QStringLiteral("Nro.:=10"), QStringLiteral("Compl.:=")},
                  {QStringLiteral("Bairro:=Centro"), QStringLiteral("Cidade:=Campinas"), QStringLiteral("UF:=SP")},
                  {QStringLiteral("Telefone:=3232-0000"), QStringLiteral("Email:=maria@mail.com")},
                  {QStringLiteral("Atendente.:=2 - BIA"), QStringLiteral("Vendedor.:=1 - ANA")},
                  {QStringLiteral("Mesa=12")},
                  {QStringLiteral("Endereço de entrega.:=Rua C, 5"), QStringLiteral("Cidade:=Valinhos"),
                   QStringLiteral("Bairro:=Vila Nova"), QStringLiteral("Obs.:=")},
              }));
    // Columns: reference, description, unit, brand, quantity, unit value, discount and net total;
    // the first line has no discount, so it shows 0,00.
    EXPECT_EQ(a.linhas, (QList<QStringList>{
                            {QStringLiteral("CB-2"), QStringLiteral("CABO"), QStringLiteral("UN"), QStringLiteral("ACME"),
                             QStringLiteral("2,000"), QStringLiteral("10,00"), QStringLiteral("0,00"), QStringLiteral("20,00")},
                            {QStringLiteral("MS-3"), QStringLiteral("MOUSE SEM FIO PRETO"), QStringLiteral("UN"),
                             QStringLiteral("ACME"), QStringLiteral("1,000"), QStringLiteral("12,00"), QStringLiteral("10,00"),
                             QStringLiteral("10,80")},
                        }));
    // The receipt with stub adds the customer's documents; its larger variant keeps five columns.
    EXPECT_TRUE(visiveis(relatorio(ComprovanteGrafico::Canhoto, v, o).cabecalho)
                    .contains(QStringList{QStringLiteral("CNPJ/CPF:=123.456.789-09"), QStringLiteral("Insc.Estadual:=4455")}));
    // The larger-print stub drops reference, unit and brand, keeping description, quantity, unit
    // value, discount and total.
    EXPECT_EQ(relatorio(ComprovanteGrafico::CanhotoLetraMaior, v, o).linhas.value(1),
              (QStringList{QStringLiteral("MOUSE SEM FIO PRETO"), QStringLiteral("1,000"), QStringLiteral("12,00"),
                           QStringLiteral("10,00"), QStringLiteral("10,80")}));

    // A long description is cut to 40 characters.
    v.linhas[0].descricao = QString(50, u'D');
    // 50 characters are cut to the first 40, with no ellipsis.
    EXPECT_EQ(relatorio(ComprovanteGrafico::Padrao, v, o).linhas.first().at(1), QString(40, u'D'));

    // The fixed header bands, in millimetres, taller when the sale has a delivery address.
    using enum ComprovanteGrafico;
    struct Caso {
        ComprovanteGrafico modelo;
        double semEntrega, comEntrega;
    };
    // Fixed band heights in millimetres; the standard model has no fixed band (0) with or without
    // a delivery.
    const Caso casos[] = {{Canhoto, 72.0, 88.4}, {Composicao, 72.0, 88.4}, {CanhotoLetraMaior, 79.4, 94.7}, {Padrao, 0, 0}};
    for (const Caso &c : casos) {
        EXPECT_NEAR(relatorio(c.modelo, v, o).alturaCabecalho, c.comEntrega, 0.05) << int(c.modelo);
        VendaGravada semEntrega = v;
        // Clearing all four delivery fields is what removes the delivery rows from the band.
        std::fill(std::begin(semEntrega.entrega), std::end(semEntrega.entrega), QString());
        EXPECT_NEAR(relatorio(c.modelo, semEntrega, o).alturaCabecalho, c.semEntrega, 0.05) << int(c.modelo);
    }
}

TEST(RelatoriosDaVenda, GuiaDeEntregaEVale)
{
    VendaGravada v = vendaTeste();
    v.entrega[0] = QStringLiteral("Rua C, 5");
    v.entrega[2] = QStringLiteral("Valinhos");
    v.entregas = {VendaGravada::Entrega{2, QStringLiteral("CB-2"), QStringLiteral("CABO"), QStringLiteral("UN"),
                                        QStringLiteral("ACME"), QDate(2026, 12, 20), QTime(14, 0)}};
    const RelatorioGrafico guia = relatorio(ComprovanteGrafico::GuiaEntrega, v);
    EXPECT_EQ(guia.titulo, QStringLiteral("G U I A   P A R A   E N T R E G A"));
    // The guide lists reference, description, unit, brand, quantity and the scheduled date and
    // time of each delivery.
    EXPECT_EQ(guia.linhas, (QList<QStringList>{{QStringLiteral("CB-2"), QStringLiteral("CABO"), QStringLiteral("UN"),
                                                 QStringLiteral("ACME"), QStringLiteral("2,000"), QStringLiteral("20/12/2026"),
                                                 QStringLiteral("14:00")}}));
    ASSERT_EQ(guia.blocos.size(), 1);
    EXPECT_EQ(guia.blocos.first().titulo, QStringLiteral("LOCAL DE ENTREGA"));
    // Only the address parts that have a value are listed; the empty district and note are
    // skipped.
    EXPECT_EQ(guia.blocos.first().linhas, (QStringList{QStringLiteral("Rua C, 5"), QStringLiteral("Valinhos")}));

    // One page per voucher, its number also as the bar code.
    v.vales = {VendaGravada::Vale{QStringLiteral("5340000000422"), 4.2}, VendaGravada::Vale{QStringLiteral("V-9"), 1}};
    // Unlike the other models, vouchers return one report per voucher, two here.
    const QList<RelatorioGrafico> vales = relatorios_graficos(ComprovanteGrafico::Vale, v, lojaTeste(), {});
    ASSERT_EQ(vales.size(), 2);
    EXPECT_EQ(vales.first().titulo, QStringLiteral("VALE COMPRAS"));
    EXPECT_EQ(vales.first().codigoBarras, QStringLiteral("5340000000422"));
    // 4.2 is printed as 4,20 under the caption "Valor R$".
    EXPECT_EQ(legendasEValores(vales.first().totais), QStringList{QStringLiteral("Valor R$=4,20")});
    EXPECT_TRUE(visiveis(vales.last().cabecalho)
                    .contains(QStringList{QStringLiteral("Data:=13/12/2026"), QStringLiteral("Vale Nro.:=V-9")}));
}

// The kits and the sale's other records read from the shop.
class DadosGraficosNoBanco : public PorMotor
{
protected:
    // A failed ASSERT inside a void helper only leaves the helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    void executa(const QString &sql, const QVariantList &valores = {})
    {
        QString erro;
        ASSERT_TRUE(banco->executa(sql, valores, &erro)) << erro.toStdString();
    }
};

TEST_P(DadosGraficosNoBanco, ComposicaoSoDeProdutoQueExiste)
{
    // 2 is a kit; 3 was a kit but is deleted; 4 is no kit; 9 no longer exists, though its rows remain.
    ASSERT_NO_FATAL_FAILURE(executa(QStringLiteral("INSERT INTO produtos (codigo, descricao, apagado) VALUES "
                                                   "(2, 'KIT', NULL), (3, 'KIT VELHO', ?), (4, 'CABO', ?)"),
                                    {true, false}));
    ASSERT_NO_FATAL_FAILURE(executa(QStringLiteral("INSERT INTO prod1 (produto, codigo, ref, descricao, un, marca, qtde) VALUES "
                                                   "(2, 21, 'PARAF', 'PARAFUSO', 'UN', 'ACME', 1.5), "
                                                   "(2, 20, 'BUCHA', 'BUCHA 6MM', 'PC', NULL, 4), "
                                                   "(3, 21, 'PARAF', 'PARAFUSO', 'UN', 'ACME', 2), "
                                                   "(9, 21, 'PARAF', 'PARAFUSO', 'UN', 'ACME', 3)")));
    VendaGravada v;
    v.numero = 42;
    // Product 2 appears twice, and 3, 4 and 9 once each.
    for (int codigo : {2, 3, 4, 9, 2})
        v.linhas << linha(codigo, "R", "D", 1, 1, 0);

    const QHash<int, QList<Componente>> kits = composicoes_da_venda(*banco, v);
    // Only 2 yields a composition: 3 is marked deleted, 4 has no rows and 9 has rows but no
    // product.
    EXPECT_EQ(kits.keys(), QList<int>{2});
    const QList<Componente> kit = kits.value(2);
    ASSERT_EQ(kit.size(), 2);
    // The wall plug is listed first although it was inserted second; its NULL brand reads as an
    // empty string.
    EXPECT_EQ((QStringList{kit.at(0).ref, kit.at(0).descricao, kit.at(0).un, kit.at(0).marca}),
              (QStringList{QStringLiteral("BUCHA"), QStringLiteral("BUCHA 6MM"), QStringLiteral("PC"), QString()}));
    EXPECT_DOUBLE_EQ(kit.at(0).qtde, 4);
    EXPECT_EQ(kit.at(1).ref, QStringLiteral("PARAF"));
    EXPECT_DOUBLE_EQ(kit.at(1).qtde, 1.5);
}

TEST_P(DadosGraficosNoBanco, EnderecoDeEntregaPorCampoENumerosDosVales)
{
    ASSERT_NO_FATAL_FAILURE(executa(QStringLiteral("INSERT INTO cupom (numero, total) VALUES (42, 12)")));
    ASSERT_NO_FATAL_FAILURE(executa(QStringLiteral("INSERT INTO cupom10 (numero, enderecoentrega, bairroentrega, cidadeentrega, "
                                                   "obsentrega) VALUES (42, 'Rua C, 5', '', 'Valinhos', 'Portão azul')")));
    // The row for sale 43 must not be read into sale 42's payments.
    ASSERT_NO_FATAL_FAILURE(executa(QStringLiteral("INSERT INTO cupom2 (numero, dup, evento, forma, valor, numero_do_vale) VALUES "
                                                   "(42, '5140000042015', 5, 'VALE', 3, '5340000000125'), "
                                                   "(42, '5140000042026', 0, 'DINHEIRO', 9, NULL), "
                                                   "(43, '5140000043011', 5, 'VALE', 1, '5340000000999')")));
    const auto v = le_venda(*banco, 42);
    ASSERT_TRUE(v);
    EXPECT_EQ((QStringList{v->entrega[0], v->entrega[1], v->entrega[2], v->entrega[3]}),
              (QStringList{QStringLiteral("Rua C, 5"), QString(), QStringLiteral("Valinhos"), QStringLiteral("Portão azul")}));
    // endereco() keeps the filled parts in order and skips the empty district.
    EXPECT_EQ(v->endereco(), (QStringList{QStringLiteral("Rua C, 5"), QStringLiteral("Valinhos"), QStringLiteral("Portão azul")}));
    ASSERT_EQ(v->pagamentos.size(), 2);
    EXPECT_EQ(v->pagamentos.at(0).numeroVale, QStringLiteral("5340000000125"));
    // A NULL voucher number is read as an empty string.
    EXPECT_TRUE(v->pagamentos.at(1).numeroVale.isEmpty());
}

ORVEX_NOS_DOIS_MOTORES(DadosGraficosNoBanco);

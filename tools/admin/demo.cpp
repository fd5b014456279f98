/*
 * Builds a demonstration installation under one folder: a shop database filled with sample data,
 * and a terminal folder whose private database is set up to work with the local services that
 * scripts/demo starts. criaDemo drives the whole run. It refuses to overwrite an existing shop,
 * creates the shop, then fills it in one transaction through preencheLoja, which ends with
 * avancaChaves. It then creates the terminal, configures it with preencheTerminal, and finally
 * calls certificadoDeHomologacao. That last step reads the shop's CNPJ back from the filled
 * database, so it must run after preencheLoja has committed. The sample data comes from a
 * generator seeded with a fixed number, so every run produces the same rows except for dates,
 * which are counted from the day of the run.
 */
#include "demo.h"

#include "cadastro.h"
#include "loja.h"

#include "data/atualizacao.h"
#include "data/funcoes.h"
#include "data/locais.h"
#include "fiscal/certificado.h"
#include "print/spooler.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTime>

namespace orvex::admin {

namespace {

// The TEF stand-in's client plug-in: next to the programs in a build folder,
// in <prefix>/lib/orvex when installed from the packages.
QString pluginTefSimulado()
{
    const QDir programas(QCoreApplication::applicationDirPath());
    const QString aoLado = programas.filePath(QStringLiteral("liborvex-tef-sim.so"));
    const QString instalado = programas.absoluteFilePath(QStringLiteral("../lib/orvex/liborvex-tef-sim.so"));
    // Prefers the copy next to the programs. The installed path wins only when that copy is
    // missing and the installed one exists, so when neither exists the side path is returned
    // anyway.
    return QFileInfo::exists(aoLado) || !QFileInfo::exists(instalado) ? aoLado : QDir::cleanPath(instalado);
}

// Appends the check digit that digito_gtin computes for the given body, so a twelve-digit body
// yields a thirteen-digit code.
QString ean13(const QString &doze)
{
    return doze + digito_gtin(doze);
}

QString cpf(int semente, bool formatado)
{
    // By precedence this is 123456000 + ((semente * 7919) % 876543210), padded to nine digits,
    // with the last nine kept. For example, seed 3 gives 23757 and a body of 123479757, to which
    // digitos_cpf adds the two check digits.
    const QString nove = QStringLiteral("%1").arg(123456000 + semente * 7919 % 876543210, 9, 10, QChar(u'0')).right(9);
    const QString digitos = nove + digitos_cpf(nove);
    // Customers alternate between the two forms, so lookups have to cope with both the formatted
    // and the bare digits.
    return formatado ? formata_cpf(digitos) : digitos;
}

QString cnpj(int semente)
{
    // Eight digits from the seed plus "0001" make the twelve-digit body. For example, seed 7 gives
    // 11222333 + 917 = 11223250, so the body is "112232500001". The shop uses seed 7 and company
    // customers use seeds 18 to 21, so their numbers differ.
    const QString doze = QStringLiteral("%1").arg(11222333 + semente * 131, 8, 10, QChar(u'0')) + QStringLiteral("0001");
    return formata_cnpj(doze + digitos_cnpj(doze));
}

// One product family. Every combination of tipos, marcas and medidas becomes five products, as
// detailed in preencheLoja. grupo is the 1-based position of the family's name in the grupos list
// that preencheLoja inserts.
struct Familia {
    const char *nome;
    const char *linha;
    const char *un;
    const char *ncm;
    int grupo;
    double precoBase;
    QList<const char *> tipos;
    QList<const char *> marcas;
    QList<const char *> medidas;
};

// Built once on the first call as a function-local static, and returned by reference.
const QList<Familia> &familias()
{
    static const QList<Familia> f = {
        {"Arroz", "Mercearia", "UN", "10063021", 1, 6.5, {"Tipo 1", "Parboilizado", "Integral", "Arbóreo"},
         {"Tio João", "Camil", "Prato Fino", "Namorado"}, {"1kg", "2kg", "5kg"}},
        {"Feijão", "Mercearia", "UN", "07133319", 1, 7.9, {"Carioca", "Preto", "Fradinho"},
         {"Camil", "Kicaldo", "Broto Legal"}, {"1kg", "500g"}},
        {"Café", "Mercearia", "UN", "09012100", 1, 16.9, {"Tradicional", "Extra Forte", "Gourmet", "Descafeinado"},
         {"Pilão", "Melitta", "Três Corações", "Café do Ponto"}, {"250g", "500g"}},
        {"Açúcar", "Mercearia", "UN", "17019900", 1, 4.8, {"Refinado", "Cristal", "Demerara"},
         {"União", "Guarani", "Caravelas"}, {"1kg", "5kg"}},
        {"Óleo de soja", "Mercearia", "UN", "15079011", 1, 7.2, {"Refinado"}, {"Liza", "Soya", "Concórdia"}, {"900ml"}},
        {"Sabão em pó", "Limpeza", "UN", "34022000", 2, 12.5, {"Multiação", "Coco", "Lavanda"},
         {"Omo", "Ypê", "Brilhante", "Tixan"}, {"800g", "1,6kg"}},
        {"Detergente", "Limpeza", "UN", "34022000", 2, 2.6, {"Neutro", "Limão", "Maçã"}, {"Ypê", "Limpol", "Minuano"},
         {"500ml"}},
        {"Parafuso", "Fixação", "UN", "73181500", 3, 0.35, {"Sextavado", "Philips", "Fenda", "Autobrocante"},
         {"Gerdau", "Ciser", "Belenus"}, {"3/16x1", "1/4x2", "5/16x3", "4,2x13"}},
        {"Prego", "Fixação", "KG", "73170020", 3, 18.0, {"com cabeça", "sem cabeça", "telheiro"}, {"Gerdau", "ArcelorMittal"},
         {"12x12", "17x27", "18x30"}},
        {"Tinta acrílica", "Tintas", "UN", "32091010", 4, 89.0, {"Fosca Branco", "Semibrilho Gelo", "Fosca Areia"},
         {"Suvinil", "Coral", "Sherwin-Williams"}, {"3,6L", "18L"}},
        {"Pincel", "Tintas", "UN", "96034090", 4, 9.9, {"Cerdas gris", "Trincha", "Rolo lã"}, {"Tigre", "Atlas", "Condor"},
         {"1\"", "2\"", "3\""}},
        {"Lâmpada LED", "Elétrica", "UN", "85395000", 5, 12.9, {"Bulbo", "Tubular", "Filamento"},
         {"Philips", "Osram", "Elgin", "Avant"}, {"9W", "12W", "15W"}},
        {"Cabo flexível", "Elétrica", "MT", "85444900", 5, 2.9, {"Preto", "Azul", "Vermelho", "Verde"},
         {"Sil", "Cobrecom", "Corfio"}, {"1,5mm", "2,5mm", "4mm"}},
        {"Tomada", "Elétrica", "UN", "85366990", 5, 14.5, {"2P+T 10A", "2P+T 20A", "Dupla"}, {"Pial", "Tramontina", "Fame"},
         {"Branca"}},
        {"Martelo", "Ferramentas", "UN", "82052000", 6, 39.9, {"Unha", "Borracha", "Pena"}, {"Tramontina", "Vonder", "Stanley"},
         {"23mm", "27mm"}},
        {"Alicate", "Ferramentas", "UN", "82032090", 6, 34.9, {"Universal", "Corte", "Bico meia-cana"},
         {"Tramontina", "Vonder", "Gedore"}, {"6\"", "8\""}},
        {"Caderno", "Papelaria", "UN", "48202000", 7, 15.9, {"Universitário", "Brochura", "Espiral"},
         {"Tilibra", "Foroni", "Jandaia"}, {"96 folhas", "200 folhas"}},
        {"Caneta", "Papelaria", "UN", "96081000", 7, 1.9, {"Azul", "Preta", "Vermelha"}, {"Bic", "Faber-Castell", "Pilot"},
         {"1.0mm", "0.7mm"}},
    };
    return f;
}

// Weighed goods sold by the checkout scale (codigo_balanca 1…).
const QList<QPair<const char *, double>> pesaveis = {
    {"Banana prata", 5.99}, {"Tomate", 7.49},      {"Batata", 4.99},    {"Cebola", 5.49},       {"Maçã gala", 9.9},
    {"Laranja pera", 3.99}, {"Queijo muçarela", 44.9}, {"Presunto", 32.9}, {"Carne moída", 39.9}, {"Frango", 14.9},
    {"Linguiça toscana", 24.9}, {"Pão francês", 16.9}};

// Fills the shop inside a single Transacao, so nothing becomes visible unless commit succeeds.
// Every random draw comes from one generator seeded with 42, in a fixed order. Adding, removing or
// reordering a draw shifts every value that follows it.
bool preencheLoja(const Banco &banco, const QDate &hoje, QString *erro)
{
    QRandomGenerator aleatorio(42);
    Transacao t(banco);

    const QString cnpjLoja = cnpj(7);
    // This is an update, not an insert. It writes into the existing settings row with codigo 1, so
    // the fields land only if that row is already present.
    t.atualiza(QStringLiteral("sistema"),
               {{QStringLiteral("fantasia"), QStringLiteral("Casa Boa Vista")},
                {QStringLiteral("razao"), QStringLiteral("Boa Vista Comércio de Ferragens e Alimentos Ltda")},
                {QStringLiteral("cnpj"), cnpjLoja},
                {QStringLiteral("ie"), QStringLiteral("110042490114")},
                {QStringLiteral("endereco"), QStringLiteral("Rua das Palmeiras")},
                {QStringLiteral("nro"), QStringLiteral("1200")},
                {QStringLiteral("complemento"), QStringLiteral("Loja 2")},
                {QStringLiteral("endereco_completo"), QStringLiteral("Rua das Palmeiras, 1200 - Loja 2")},
                {QStringLiteral("bairro"), QStringLiteral("Centro")},
                {QStringLiteral("cidade"), QStringLiteral("Campinas")},
                {QStringLiteral("uf"), QStringLiteral("SP")},
                {QStringLiteral("cep"), QStringLiteral("13010-100")},
                {QStringLiteral("telefone"), QStringLiteral("(19) 3232-1000")},
                {QStringLiteral("email"), QStringLiteral("contato@casaboavista.com.br")},
                {QStringLiteral("pagina"), QStringLiteral("www.casaboavista.com.br")},
                {QStringLiteral("juro"), 2.0},
                {QStringLiteral("mora"), 0.033},
                {QStringLiteral("multa"), 2.0},
                {QStringLiteral("tolerancia"), 3},
                {QStringLiteral("contacaixa"), 1},
                {QStringLiteral("nf"), 0},
                {QStringLiteral("filial"), 1},
                {QStringLiteral("contasangria"), 2},
                {QStringLiteral("ccvenda"), 1},
                {QStringLiteral("cccompra"), 2},
                {QStringLiteral("ccdespesas"), 3},
                {QStringLiteral("cccaixa"), 4},
                {QStringLiteral("ccfinanceiras"), 5},
                {QStringLiteral("desc_compl1_prod"), QStringLiteral("Cor")},
                {QStringLiteral("desc_compl2_prod"), QStringLiteral("Tamanho")},
                {QStringLiteral("balanca_mascara_leitura"), QStringLiteral("2CCCCCTTTTTTD")}},
               QStringLiteral("codigo = ?"), {1});

    // Codes 1 to 8 follow this order. Familia::grupo refers to codes 1 to 7, and the weighed goods
    // use 8.
    const QStringList grupos = {QStringLiteral("Mercearia"), QStringLiteral("Limpeza"), QStringLiteral("Fixação"),
                                QStringLiteral("Tintas"),    QStringLiteral("Elétrica"), QStringLiteral("Ferramentas"),
                                QStringLiteral("Papelaria"), QStringLiteral("Hortifrúti e frios")};
    for (int i = 0; i < grupos.size(); ++i)
        t.insere(QStringLiteral("grupos"), {{QStringLiteral("codigo"), i + 1}, {QStringLiteral("descricao"), grupos.at(i)}});

    // About 2,000 products: every combination of family, type, brand and size, then the weighed goods.
    int codigo = 0;
    // The family table yields 416 combinations, times 5 variants, giving codes 1 to 2080. The 12
    // weighed goods then take 2081 to 2092, and the 3 kits take 2093 to 2095. The offers below
    // rely on codes 2, 60 and 120 existing.
    for (const Familia &f : familias()) {
        for (const char *tipo : f.tipos)
            for (const char *marca : f.marcas)
                for (const char *medida : f.medidas)
                    for (int variante = 0; variante < 5; ++variante) {
                        ++codigo;
                        // The draw is 0 to 39, so the cost is between 0.80 and 1.19 times the
                        // base, rounded to cents. For example, Arroz with base 6.5 and a draw of
                        // 20 costs 6.50.
                        const double custo = std::round(f.precoBase * (0.8 + aleatorio.bounded(40) / 100.0) * 100) / 100;
                        // Roughly one product in ten starts with no stock. The others get 2 to
                        // 299. The second draw happens only when the first is nonzero, so the
                        // number of draws per product varies.
                        const double qtde = aleatorio.bounded(10) == 0 ? 0 : aleatorio.bounded(2, 300);
                        QString descricao = QStringLiteral("%1 %2 %3 %4")
                                                .arg(QString::fromUtf8(f.nome), QString::fromUtf8(tipo),
                                                     QString::fromUtf8(marca), QString::fromUtf8(medida));
                        // Variants 1 to 4 are boxes of 6, 12, 18 and 24 units. They are sold as
                        // CX, and their cost and price are multiplied by the box size.
                        if (variante > 0)
                            descricao += QStringLiteral(" cx c/%1").arg(variante * 6);
                        // The values in this braced list are evaluated left to right, which keeps
                        // the desconto, box and date draws in a fixed order. The ref for code 1 is
                        // "ARR00001". The barcode body for code 1 is "789" plus "004500007". Sale
                        // price is cost × multiplier × 1.5, rounded to cents: a 6.50 unit in a box
                        // of 12 costs 78.00 and sells for 117.00. One product in four has no
                        // discount; the rest get 5, 10 or 15. The last purchase date falls 1 to 89
                        // days before hoje.
                        t.insere(QStringLiteral("produtos"),
                                 {{QStringLiteral("codigo"), codigo},
                                  {QStringLiteral("ref"), QStringLiteral("%1%2").arg(QString::fromUtf8(f.nome).left(3).toUpper()).arg(codigo, 5, 10, QChar(u'0'))},
                                  {QStringLiteral("ref1"), QStringLiteral("F%1").arg(100000 + codigo)},
                                  {QStringLiteral("descricao"), descricao},
                                  {QStringLiteral("un"), variante > 0 ? QStringLiteral("CX") : QString::fromLatin1(f.un)},
                                  {QStringLiteral("barra"), ean13(QStringLiteral("789%1").arg(4500000 + codigo * 7, 9, 10, QChar(u'0')))},
                                  {QStringLiteral("marca"), QString::fromUtf8(marca)},
                                  {QStringLiteral("ncm"), QString::fromLatin1(f.ncm)},
                                  {QStringLiteral("linha"), QString::fromUtf8(f.linha)},
                                  {QStringLiteral("codigo_grupo"), f.grupo},
                                  {QStringLiteral("custo"), custo * std::max(1, variante * 6)},
                                  {QStringLiteral("venda"), std::round(custo * std::max(1, variante * 6) * 150) / 100},
                                  {QStringLiteral("desconto"), aleatorio.bounded(4) == 0 ? QVariant() : QVariant(5.0 * aleatorio.bounded(1, 4))},
                                  {QStringLiteral("qtde"), qtde},
                                  {QStringLiteral("minimo"), 5.0},
                                  {QStringLiteral("medio"), 40.0},
                                  {QStringLiteral("prateleira"), QStringLiteral("P%1").arg(f.grupo)},
                                  {QStringLiteral("box"), QStringLiteral("B%1").arg(aleatorio.bounded(1, 30))},
                                  {QStringLiteral("origem"), 0},
                                  {QStringLiteral("CST_CSOSN_ICMS"), QStringLiteral("102")},
                                  {QStringLiteral("CFOP"), QStringLiteral("5102")},
                                  {QStringLiteral("cstpis_cofins"), QStringLiteral("49")},
                                  {QStringLiteral("UN_Trib"), QString::fromLatin1(f.un)},
                                  {QStringLiteral("Qtde_Trib"), 1.0},
                                  {QStringLiteral("balanca"), false},
                                  {QStringLiteral("apagado"), false},
                                  {QStringLiteral("data_ultima_compra"), hoje.addDays(-aleatorio.bounded(1, 90))}});
                    }
    }
    // Weighed goods take scale codes 1 to 12, in list order, in group 8. They have no barcode.
    // Their cost is 60% of the price, rounded to cents: 5.99 × 60 = 359.4 rounds to 359, giving
    // 3.59.
    for (int i = 0; i < pesaveis.size(); ++i) {
        ++codigo;
        const double venda = pesaveis.at(i).second;
        t.insere(QStringLiteral("produtos"),
                 {{QStringLiteral("codigo"), codigo},
                  {QStringLiteral("ref"), QStringLiteral("BAL%1").arg(i + 1, 3, 10, QChar(u'0'))},
                  {QStringLiteral("descricao"), QString::fromUtf8(pesaveis.at(i).first) + QStringLiteral(" kg")},
                  {QStringLiteral("un"), QStringLiteral("KG")},
                  {QStringLiteral("linha"), QStringLiteral("Hortifrúti")},
                  {QStringLiteral("codigo_grupo"), 8},
                  {QStringLiteral("custo"), std::round(venda * 60) / 100},
                  {QStringLiteral("venda"), venda},
                  {QStringLiteral("qtde"), 80.0},
                  {QStringLiteral("minimo"), 10.0},
                  {QStringLiteral("medio"), 100.0},
                  {QStringLiteral("ncm"), QStringLiteral("08039000")},
                  {QStringLiteral("CST_CSOSN_ICMS"), QStringLiteral("102")},
                  {QStringLiteral("CFOP"), QStringLiteral("5102")},
                  {QStringLiteral("balanca"), true},
                  {QStringLiteral("codigo_balanca"), i + 1},
                  {QStringLiteral("apagado"), false}});
    }
    // Two deleted products keep their codes but are invisible to every search.
    t.executa(QStringLiteral("UPDATE produtos SET apagado = ? WHERE codigo IN (?, ?)"), {true, 7, 8});

    // Kits: a product made of others.
    const QList<QPair<QString, QList<QPair<QString, double>>>> kits = {
        {QStringLiteral("Kit pintura (tinta + pincel + rolo)"),
         {{QStringLiteral("Tinta acrílica Fosca Branco%"), 1}, {QStringLiteral("Pincel Trincha%"), 1}, {QStringLiteral("Pincel Rolo%"), 1}}},
        {QStringLiteral("Cesta básica pequena"),
         {{QStringLiteral("Arroz Tipo 1%"), 2}, {QStringLiteral("Feijão Carioca%"), 2}, {QStringLiteral("Café Tradicional%"), 1},
          {QStringLiteral("Açúcar Refinado%"), 2}, {QStringLiteral("Óleo de soja%"), 1}}},
        {QStringLiteral("Kit elétrico tomada + cabo 10m"),
         {{QStringLiteral("Tomada 2P+T 10A%"), 1}, {QStringLiteral("Cabo flexível Preto%"), 10}}},
    };
    // Each kit takes the next product code and a barcode body built from 9900000 plus that code.
    // Its components are written into prod1 afterwards.
    for (const auto &[nome, componentes] : kits) {
        ++codigo;
        t.insere(QStringLiteral("produtos"),
                 {{QStringLiteral("codigo"), codigo}, {QStringLiteral("ref"), QStringLiteral("KIT%1").arg(codigo)},
                  {QStringLiteral("descricao"), nome}, {QStringLiteral("un"), QStringLiteral("KT")},
                  {QStringLiteral("barra"), ean13(QStringLiteral("789%1").arg(9900000 + codigo, 9, 10, QChar(u'0')))},
                  {QStringLiteral("venda"), 99.9}, {QStringLiteral("custo"), 60.0}, {QStringLiteral("qtde"), 0.0},
                  {QStringLiteral("apagado"), false}});
        // Each component copies the lowest-coded product whose description matches the LIKE
        // pattern. Within a combination the unit variant comes first, so this picks a unit item
        // rather than a box. A pattern that matches nothing makes the inner MIN NULL, and then no
        // row is inserted for that component.
        for (const auto &[componente, qtde] : componentes)
            t.executa(QStringLiteral("INSERT INTO prod1 (produto, codigo, ref, descricao, un, marca, qtde, custo, venda) "
                                     "SELECT ?, codigo, ref, descricao, un, marca, ?, custo, venda FROM produtos "
                                     "WHERE codigo = (SELECT MIN(codigo) FROM produtos WHERE descricao LIKE ?)"),
                      {codigo, qtde, componente});
    }

    // Offers: one running now, one that starts next week, one that ended last month.
    const QTime abre(8, 0), fecha(22, 0);
    // All three offers are marked ativo. Only their date ranges, set relative to hoje, separate
    // the current one from the future one and the ended one.
    t.insere(QStringLiteral("ofertas"), {{QStringLiteral("codigo"), 2}, {QStringLiteral("venda"), 5.49},
                                         {QStringLiteral("dti"), hoje.addDays(-3)}, {QStringLiteral("hi"), abre},
                                         {QStringLiteral("dtf"), hoje.addDays(30)}, {QStringLiteral("hf"), fecha},
                                         {QStringLiteral("ativo"), true}});
    t.insere(QStringLiteral("ofertas"), {{QStringLiteral("codigo"), 60}, {QStringLiteral("venda"), 12.9},
                                         {QStringLiteral("dti"), hoje.addDays(7)}, {QStringLiteral("hi"), abre},
                                         {QStringLiteral("dtf"), hoje.addDays(14)}, {QStringLiteral("hf"), fecha},
                                         {QStringLiteral("ativo"), true}});
    t.insere(QStringLiteral("ofertas"), {{QStringLiteral("codigo"), 120}, {QStringLiteral("venda"), 3.99},
                                         {QStringLiteral("dti"), hoje.addDays(-40)}, {QStringLiteral("hi"), abre},
                                         {QStringLiteral("dtf"), hoje.addDays(-30)}, {QStringLiteral("hf"), fecha},
                                         {QStringLiteral("ativo"), true}});
    // Runs after the three inserts and copies each product's ref onto its offer through a
    // correlated subquery.
    t.executa(QStringLiteral("UPDATE ofertas SET ref = (SELECT ref FROM produtos WHERE produtos.codigo = ofertas.codigo)"));

    const QList<QPair<QString, double>> servicos = {
        {QStringLiteral("Corte de chave simples"), 8.0},  {QStringLiteral("Mistura de tinta (tintométrico)"), 15.0},
        {QStringLiteral("Corte de vidro"), 20.0},         {QStringLiteral("Entrega em domicílio"), 12.0},
        {QStringLiteral("Montagem de kit elétrico"), 35.0}, {QStringLiteral("Afiação de ferramentas"), 18.0}};
    // Services are coded 1 to 6. The first three go in subgroup Balcão and the rest in Externo.
    for (int i = 0; i < servicos.size(); ++i)
        t.insere(QStringLiteral("servicos"), {{QStringLiteral("codigo"), i + 1}, {QStringLiteral("descricao"), servicos.at(i).first},
                                              {QStringLiteral("valor"), servicos.at(i).second},
                                              {QStringLiteral("grupo"), QStringLiteral("Serviços da loja")},
                                              {QStringLiteral("subgrupo"), i < 3 ? QStringLiteral("Balcão") : QStringLiteral("Externo")}});

    // Customers: the shop's starting consumer is the first; the others follow.
    t.executa(QStringLiteral("UPDATE cliente SET datacadastro = ? WHERE codigo = 1"), {hoje.addYears(-2)});
    // The customer list is ordered so that indexes 0 to 17 are people and 18 to 21 are companies;
    // the loop's `i >= 18` test depends on that order.
    const QStringList nomes = {
        QStringLiteral("Maria Aparecida da Silva"), QStringLiteral("José Carlos Pereira"), QStringLiteral("Ana Paula Souza"),
        QStringLiteral("João Batista Oliveira"),    QStringLiteral("Francisca Lima"),      QStringLiteral("Antônio Ferreira"),
        QStringLiteral("Luiz Henrique Costa"),      QStringLiteral("Juliana Rodrigues"),   QStringLiteral("Paulo Roberto Alves"),
        QStringLiteral("Fernanda Gomes"),           QStringLiteral("Carlos Eduardo Ribeiro"), QStringLiteral("Patrícia Martins"),
        QStringLiteral("Ricardo Barbosa"),          QStringLiteral("Sandra Regina Araújo"), QStringLiteral("Marcos Vinícius Rocha"),
        QStringLiteral("Luciana Carvalho"),         QStringLiteral("Rafael Almeida"),      QStringLiteral("Camila Nascimento"),
        QStringLiteral("Construtora Horizonte Ltda"), QStringLiteral("Padaria Pão Quente ME"),
        QStringLiteral("Condomínio Jardim das Flores"), QStringLiteral("Mercadinho São Jorge Ltda")};
    // Customers take codes 2 to 23, because code 1 is the customer already in the shop.
    for (int i = 0; i < nomes.size(); ++i) {
        const bool empresa = i >= 18;
        const int c = i + 2;
        // Index 3 gets a birth date exactly forty years before hoje, so one birthday falls on the
        // day the demo is built. The other people get the 1st to 18th day of some month, which is
        // valid in every month. Credit limits grow by 100 per index. Limits are enforced except
        // for every fourth index. Index 5 is blocked, index 7 carries an alert, and only index 18
        // is also a supplier.
        t.insere(QStringLiteral("cliente"),
                 {{QStringLiteral("codigo"), c},
                  {QStringLiteral("id"), ean13(QStringLiteral("54%1").arg(c, 10, 10, QChar(u'0')))},
                  {QStringLiteral("nome"), nomes.at(i)},
                  {QStringLiteral("endereco"), QStringLiteral("Rua %1").arg(QStringList{QStringLiteral("Barão de Jaguara"), QStringLiteral("José Paulino"), QStringLiteral("Moraes Sales")}.at(i % 3))},
                  {QStringLiteral("numero"), QString::number(100 + i * 37)},
                  {QStringLiteral("bairro"), i % 2 ? QStringLiteral("Cambuí") : QStringLiteral("Taquaral")},
                  {QStringLiteral("cep"), QStringLiteral("13025-%1").arg(100 + i)},
                  {QStringLiteral("cidade"), QStringLiteral("Campinas")},
                  {QStringLiteral("uf"), QStringLiteral("SP")},
                  {QStringLiteral("fone"), QStringLiteral("(19) 9%1").arg(81000000 + i * 12345)},
                  {QStringLiteral("email"), QStringLiteral("cliente%1@exemplo.com.br").arg(c)},
                  // Documents stored both ways, as shops do.
                  {QStringLiteral("cnpj"), empresa ? cnpj(i) : cpf(i, i % 2 == 0)},
                  {QStringLiteral("ie"), empresa ? QStringLiteral("2440%1").arg(10000 + i) : QString()},
                  {QStringLiteral("dtnascim"), empresa ? QDate() : (i == 3 ? hoje.addYears(-40) : QDate(1970 + i, 1 + i % 12, 1 + i))},
                  {QStringLiteral("limite"), empresa ? 5000.0 : 300.0 + 100 * i},
                  {QStringLiteral("limitar"), i % 4 != 0},
                  {QStringLiteral("bloqueio"), i == 5},
                  {QStringLiteral("alerta"), i == 7},
                  {QStringLiteral("cliente"), true},
                  {QStringLiteral("fornecedor"), empresa && i == 18},
                  {QStringLiteral("datacadastro"), hoje.addDays(-30 * i)}});
    }

    // The shop starts with the permission names; the operator gets the
    // everyday ones, the supervisor all.
    struct Funcionario {
        // perfil names a permission profile that perfilDeAcessos resolves. An unknown name yields
        // no acessos rows, because of value_or on an empty list.
        int codigo;
        QString nome, codenome, senha, perfil;
    };
    const QList<Funcionario> equipe = {
        {1, QStringLiteral("Operador de Caixa"), usuarioDemo, senhaDemo, QStringLiteral("caixa")},
        {2, QStringLiteral("Supervisora Marta"), QStringLiteral("GERENTE"), QStringLiteral("9999"), QStringLiteral("gerente")},
        {3, QStringLiteral("Vendedor Bruno"), QStringLiteral("BRUNO"), QStringLiteral("2222"), QStringLiteral("vendedor")},
        {4, QStringLiteral("Vendedora Carla"), QStringLiteral("CARLA"), QStringLiteral("3333"), QStringLiteral("vendedor")},
    };
    // Commission is 2.0 for codes 3 and 4, the two sellers. The operator and the supervisor get 0.
    for (const Funcionario &f : equipe) {
        t.insere(QStringLiteral("funcion"),
                 {{QStringLiteral("codigo"), f.codigo}, {QStringLiteral("nome"), f.nome}, {QStringLiteral("codenome"), f.codenome},
                  {QStringLiteral("senha"), f.senha}, {QStringLiteral("comissao"), f.codigo > 2 ? 2.0 : 0.0},
                  {QStringLiteral("id"), ean13(QStringLiteral("56%1").arg(f.codigo, 10, 10, QChar(u'0')))}});
        // Writes one acessos row per permission number the profile returns. A duplicate number in
        // that list would be inserted twice.
        for (int acesso : perfilDeAcessos(f.perfil).value_or(QList<int>{}))
            t.insere(QStringLiteral("acessos"), {{QStringLiteral("codigo"), f.codigo}, {QStringLiteral("acesso"), acesso}});
    }

    // One payment method for each kind of `evento`: the shop started with a few.
    for (const FormaPagamento &f : formasDaLoja())
        if (!f.inicial)
            insereForma(t, f);
    // The Payer Checkout card (letter Y) goes as a credit card paid at once.
    t.executa(QStringLiteral("UPDATE formas SET TEF_PAYER_paymentMethod = 1, TEF_PAYER_paymentType = 2, "
                             "TEF_PAYER_paymentMethodSubType = 1 WHERE evento = 8"));
    // The acquirers the card stand-in names, for the NFC-e's card group.
    t.insere(QStringLiteral("adquirentes"), {{QStringLiteral("descricao"), QStringLiteral("REDECARD")},
                                             {QStringLiteral("rede_2"), QStringLiteral("REDE")},
                                             {QStringLiteral("cnpj"), QStringLiteral("01425787000104")}});
    t.insere(QStringLiteral("adquirentes"), {{QStringLiteral("descricao"), QStringLiteral("CIELO")},
                                             {QStringLiteral("cnpj"), QStringLiteral("01027058000191")}});

    // Instalment plans: monthly ones (the quick buttons), one with a down
    // payment, one that asks for the first due date (day 32), and a plan by terms.
    struct Plano {
        QString descricao;
        int parcelas, periodo, partida, tipo, dia, mesAtual;
        bool juro, entrada;
    };
    const QList<Plano> planos = {
        {QStringLiteral("1x 30 dias"), 1, 30, 30, 1, 0, 0, false, false},
        {QStringLiteral("2x mensal"), 2, 30, 30, 1, 0, 0, false, false},
        {QStringLiteral("3x mensal"), 3, 30, 30, 1, 0, 0, false, false},
        {QStringLiteral("1+2x mensal (entrada)"), 3, 30, 0, 1, 0, 1, false, true},
        {QStringLiteral("6x mensal com juro"), 6, 30, 30, 1, 0, 0, true, false},
        {QStringLiteral("3x vencimento a escolher"), 3, 30, 30, 1, 32, 0, false, false},
        {QStringLiteral("3x dia 10"), 3, 30, 30, 1, 10, 0, false, false},
        {QStringLiteral("30/60/90 dias"), 3, 30, 30, 2, 0, 0, false, false},
    };
    // Plans are coded by position, starting at 1, and all of them use the CREDIARIO form. tipo 2
    // marks the last plan, the one by terms, while the others use 1.
    for (int i = 0; i < planos.size(); ++i) {
        const Plano &p = planos.at(i);
        t.insere(QStringLiteral("desdobra"),
                 {{QStringLiteral("codigo"), i + 1}, {QStringLiteral("descricao"), p.descricao},
                  {QStringLiteral("parcelas"), p.parcelas}, {QStringLiteral("periodo"), p.periodo},
                  {QStringLiteral("partida"), p.partida}, {QStringLiteral("forma"), QStringLiteral("CREDIARIO")},
                  {QStringLiteral("tipo"), p.tipo}, {QStringLiteral("vencimento_dia"), p.dia},
                  {QStringLiteral("inicio_parcelamento_mes_atual"), p.mesAtual},
                  {QStringLiteral("aplicar_juro"), p.juro}, {QStringLiteral("com_entrada"), p.entrada}});
    }

    // Defines the four extra fields a sale can be labelled with, under record 1.
    t.insere(QStringLiteral("id"), {{QStringLiteral("codigo"), 1}, {QStringLiteral("descricao"), QStringLiteral("Identificação da venda")},
                                    {QStringLiteral("id1"), QStringLiteral("Pedido")}, {QStringLiteral("id2"), QStringLiteral("Obra")},
                                    {QStringLiteral("id3"), QStringLiteral("Placa")}, {QStringLiteral("id4"), QStringLiteral("Observação")}});
    // Homologation out of the box: a Simples Nacional shop whose products
    // carry their NCM, CFOP and CSOSN, and a test CSC.
    t.executa(QStringLiteral("UPDATE produtos SET ncm = '95030099' WHERE ncm IS NULL OR ncm = ''"));
    // Runs after every product insert. It therefore replaces the 5102 CFOP each product was given
    // with '102' across the whole table. The update above gives the kits, which were inserted
    // without an NCM, the fill-in code.
    t.executa(QStringLiteral("UPDATE produtos SET CFOP = '102', CST_CSOSN_ICMS = '102', origem = 0"));
    t.insere(QStringLiteral("confignf"),
             {{QStringLiteral("operacao"), 0},
              {QStringLiteral("crt"), 0},
              {QStringLiteral("NFCE_sem_ST_Cfop"), QStringLiteral("102")},
              {QStringLiteral("NFCE_sem_ST_Cst"), QStringLiteral("102")},
              {QStringLiteral("NFCE_ST_Cfop"), QStringLiteral("405")},
              {QStringLiteral("NFCE_ST_Cst"), QStringLiteral("500")},
              {QStringLiteral("tributos_nacionais"), 13.45},
              {QStringLiteral("NFCE_token"), QStringLiteral("DEMO0CSC0HOMOLOGACAO0000000000000000")},
              {QStringLiteral("NFCE_id_token"), QStringLiteral("000001")},
              {QStringLiteral("NFCE_Serie"), 1},
              // The Payer Checkout account (scripts/demo starts its stand-in on 127.0.0.1:6060).
              {QStringLiteral("PAYER_login"), QStringLiteral("caixa@loja-demo.example")},
              {QStringLiteral("PAYER_Senha"), QStringLiteral("demo-payer")},
              {QStringLiteral("NFCE_Emitir_Contingencia"), true},
              {QStringLiteral("NFCe_Servicos_forma"), 0},
              {QStringLiteral("NFCe_Despesas_forma"), 0},
              {QStringLiteral("NFCe_NCM_Servicos"), QStringLiteral("00000000")},
              {QStringLiteral("NFCe_NCM_Despesas"), QStringLiteral("00000000")},
              {QStringLiteral("obs1"), QStringLiteral("Obrigado pela preferência!")},
              // Mail through the stand-in scripts/demo starts (orvex-sim-smtp on
              // its default port, with its own test account).
              {QStringLiteral("smtp_host"), QStringLiteral("127.0.0.1")},
              {QStringLiteral("smtp_porta"), 19587},
              {QStringLiteral("smtp_user"), QStringLiteral("loja@exemplo.com.br")},
              {QStringLiteral("smtp_senha"), QStringLiteral("senha-do-email")},
              {QStringLiteral("smtp_tls"), true},
              {QStringLiteral("smtp_cc"), QStringLiteral("contador@exemplo.com.br")}});
    const QList<QStringList> cidades = {
        {QStringLiteral("3509502"), QStringLiteral("35"), QStringLiteral("SP"), QStringLiteral("Campinas")},
        {QStringLiteral("3550308"), QStringLiteral("35"), QStringLiteral("SP"), QStringLiteral("São Paulo")},
        {QStringLiteral("3552403"), QStringLiteral("35"), QStringLiteral("SP"), QStringLiteral("Sumaré")},
        {QStringLiteral("3304557"), QStringLiteral("33"), QStringLiteral("RJ"), QStringLiteral("Rio de Janeiro")},
        {QStringLiteral("3106200"), QStringLiteral("31"), QStringLiteral("MG"), QStringLiteral("Belo Horizonte")}};
    // Cities are coded 1 to 5 in list order. Each row carries its seven-digit id, its state code
    // and its state.
    for (int i = 0; i < cidades.size(); ++i)
        t.insere(QStringLiteral("cidades"), {{QStringLiteral("id"), cidades.at(i).at(0)}, {QStringLiteral("codigouf"), cidades.at(i).at(1)},
                                             {QStringLiteral("uf"), cidades.at(i).at(2)}, {QStringLiteral("codigo"), i + 1},
                                             {QStringLiteral("cidade"), cidades.at(i).at(3)}});

    // The error message keeps the transaction's own error text. avancaChaves runs only after a
    // successful commit, so it sees the complete data.
    if (!t.commit()) {
        if (erro)
            *erro = QStringLiteral("Falha ao gravar a loja de demonstração: %1").arg(t.erro());
        return false;
    }
    return avancaChaves(banco, erro);
}

// Both statements have no WHERE, so they set every row of path. The values bind by position, so a
// new column must be added to the statement and to the value list at the same place; the first
// statement has 21 of each.
bool preencheTerminal(const Banco &local, QString *erro)
{
    Transacao t(local);
    // Settings that make sense together: change and exchange credit name real
    // payment methods, the receipt and DANFCe printers are the capture folder
    // ("captura" in the terminal's folder), the receipt printer's model is 1,
    // graphic documents are shown on screen (a demo machine has no page printer),
    // each sale's NFC-e is emitted as it closes, and the sale screen takes the
    // whole screen, as on a counter machine without a window manager.
    t.executa(QStringLiteral("UPDATE path SET id = ?, idpdv1 = ?, OX_formatroco = ?, OX_formatroca = ?, "
                             "OX_Nome_Impressora_80mm = ?, OX_Impressora_modelo = ?, OS_Nome_Impressora_80mm = ?, "
                             "OS_Impressora_modelo = ?, OX_formaoperacao = ?, OX_Habilitar_Range_Codigo_de_Barras = ?, "
                             "OX_Mostrar_Mensagem_Estoque_baixo = ?, OX_Imprimir_Cupom_Automatico = ?, "
                             "OX_Solicitar_Vendedor = ?, OX_Solicitar_Cliente = ?, alerta_aniver = ?, preview = ?, "
                             "OX_termo_cupom80mm_1 = ?, OX_termo_cupom80mm_2 = ?, NFCE_Nome_impressora_padrao = ?, "
                             "OX_Emitir_NFCe_Automatico = ?, OX_Tela_Cheia = ?"),
              {QStringLiteral("CAIXA 01"), QStringLiteral("01"), QStringLiteral("DINHEIRO"), QStringLiteral("VALE TROCA"),
               impressoraCaptura, 1, impressoraCaptura, 1, 0, true, true, false, false, false, 1, true,
               QStringLiteral("Trocas em até 30 dias com este cupom."), QStringLiteral("Obrigado pela preferência!"),
               impressoraCaptura, true, true});
    // Card payments through the TEF stand-in (scripts/demo starts orvex-sim-tef
    // on this port), reached by its client plug-in.
    t.executa(QStringLiteral("UPDATE path SET paygotef = ?, paygo_biblioteca = ?, paygo_enderecoServidor = ?, "
                             "reserva_nfce_ptef = ?"),
              {true, pluginTefSimulado(),
               QStringLiteral("127.0.0.1:19070"), true});
    // Either both updates are kept or neither is, since they share one transaction.
    if (!t.commit()) {
        if (erro)
            *erro = QStringLiteral("Falha ao configurar o terminal de demonstração: %1").arg(t.erro());
        return false;
    }
    return true;
}

// A test certificate for the shop's CNPJ, made here with OpenSSL, and the
// terminal pointed at it: the demo signs its NFC-e out of the box. The PFX's
// password is drawn here and kept only in the terminal's private settings.
bool certificadoDeHomologacao(const Conexao &conexaoLoja, const QString &terminal, const Banco &local, QString *erro)
{
    // Opens its own connection to the shop, separate from the one criaDemo used to fill it. That
    // earlier connection has already been closed by then.
    Banco loja(esquemaLoja());
    if (!loja.abre(conexaoLoja, false, erro))
        return false;
    // Reads the first row of sistema. It returns false if the query fails or the table has no row;
    // in the second case erro gets no message from this function.
    auto q = loja.consulta(QStringLiteral("SELECT cnpj, razao, cidade FROM sistema"), {}, erro);
    if (!q || !q->next())
        return false;
    DadosCertificadoTeste d;
    d.cnpj = so_digitos(q->value(0).toString());
    d.razaoSocial = q->value(1).toString();
    d.pasta = QDir(terminal).absoluteFilePath(QStringLiteral("certificado"));
    // The password comes from the system generator, not the seeded one, so it differs on every
    // run. It is a 64-bit number written in base 36, at most 13 characters.
    d.senha = QString::fromLatin1(QByteArray::number(QRandomGenerator::system()->generate64(), 36));
    // mkpath also succeeds when the folder already exists. The certificate is written only after
    // the folder is in place.
    if (!QDir().mkpath(d.pasta) || !gera_certificado_teste(d, erro))
        return false;
    // The authoriser is the local stand-in scripts/demo starts (orvex-sim-sefaz
    // on its default port, its CA written to the demo's "sefaz" folder).
    const QString sefaz = QDir(terminal).absoluteFilePath(QStringLiteral("../sefaz"));
    // The three updates are chained with &&, so the first failure stops the rest and leaves erro
    // set. They run outside any transaction, so updates that already succeeded stay applied. The
    // PIX update reuses the same PFX file and password as the NFC-e signing, plus the CNPJ and
    // company name read from sistema.
    return local.executa(QStringLiteral("UPDATE path SET tipo_certificado = 1, Pasta_arquivo_PFX = ?, Senha_Certificado_PFX = ?, "
                                        "NFCe_URL_Base = ?, NFCe_CA_Autorizador = ?"),
                         {QDir(d.pasta).absoluteFilePath(QStringLiteral("certificado.pfx")), d.senha,
                          QStringLiteral("https://127.0.0.1:19443"),
                          QDir::cleanPath(QDir(sefaz).absoluteFilePath(QStringLiteral("ac-sefaz.pem")))},
                         erro) &&
           // The mail stand-in's CA, written to the demo's "smtp" folder, and
           // the federal CNPJ query's stand-in (orvex-sim-receita).
           local.executa(QStringLiteral("UPDATE path SET SMTP_CA_Servidor = ?, Receita_URL_Consulta = ?"),
                         {QDir::cleanPath(QDir(terminal).absoluteFilePath(QStringLiteral("../smtp/ac-smtp.pem"))),
                          QStringLiteral("http://127.0.0.1:19480")},
                         erro) &&
           // PIX through the provider's stand-in (orvex-sim-pix on its default
           // port, its CA written to the demo's "pix" folder), with the same
           // certificate for mutual TLS.
           local.executa(QStringLiteral("UPDATE path SET pix_psp_atual = 1, pix_URL_Base = ?, pix_URL_Token = ?, "
                                        "pix_CA_PSP = ?, Pix_PSPBB_Chave = ?, pix_PSPBB_ClienteID = ?, "
                                        "pix_PSPBB_ClientSecret = ?, pix_PSPBB_arq_PFX = ?, pix_PSPBB_Senha = ?, "
                                        "pix_nomerecebedor = ?, pix_cidade = ?, pix_timeout_cobranca = ?, "
                                        "pix_QRCode = ?, pix_TimeOut = ?"),
                         {QStringLiteral("https://127.0.0.1:19453/api/v2"), QStringLiteral("https://127.0.0.1:19453/oauth/token"),
                          QDir::cleanPath(QDir(terminal).absoluteFilePath(QStringLiteral("../pix/ac-pix.pem"))), d.cnpj,
                          QStringLiteral("orvex"), QStringLiteral("segredo"),
                          QDir(d.pasta).absoluteFilePath(QStringLiteral("certificado.pfx")), d.senha, d.razaoSocial,
                          q->value(2).toString(), 300, 0, 30},
                         erro);
}

} // namespace

// Returns false as soon as any step fails, with erro describing it. Steps already taken, such as a
// created shop file, are left in place.
bool criaDemo(const QString &pasta, QString *erro)
{
    const QDir raiz(pasta);
    Conexao loja;
    // Only the file path is set, so the shop is the SQLite file dados/<bancoLoja> inside the demo
    // folder. An existing file there stops the whole run before anything is written.
    loja.arquivo = raiz.absoluteFilePath(QStringLiteral("dados/") + locais::bancoLoja);
    if (QFileInfo::exists(loja.arquivo)) {
        if (erro)
            *erro = QStringLiteral("Já existe uma loja em %1.").arg(loja.arquivo);
        return false;
    }
    if (!criaLoja(loja, erro))
        return false;
    {
        // The inner block ends this Banco's lifetime, closing its connection, before the terminal
        // is created.
        Banco banco(esquemaLoja());
        if (!banco.abre(loja, false, erro) || !preencheLoja(banco, QDate::currentDate(), erro))
            return false;
    }
    const QString terminal = raiz.absoluteFilePath(QStringLiteral("terminal"));
    if (!criaTerminal(terminal, loja, erro))
        return false;
    Banco local(esquemaTerminal());
    Conexao c;
    c.arquivo = QDir(terminal).absoluteFilePath(locais::bancoTerminal);
    // preencheTerminal commits its settings first. The certificate step then adds more path
    // settings in separate statements, so a failure there leaves the terminal configured but
    // without a certificate.
    return local.abre(c, false, erro) && preencheTerminal(local, erro) && certificadoDeHomologacao(loja, terminal, local, erro);
}

} // namespace orvex::admin

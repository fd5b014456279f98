/*
 * Builds the printable graphic receipts of a recorded sale as report descriptions that a graphic
 * document then draws. relatorios_graficos picks one model and returns its reports, and
 * comprovante_grafico wraps them in one DocumentoRelatorio. The full models share a base from
 * completo (the shop's header plus the sale's number, customer, staff, identification and delivery
 * lines) and then add their own table or text, totals, payment blocks and stub. The composition
 * model reads each product's components from OpcoesGraficas::composicoes, a map of the same shape
 * that composicoes_da_venda reads from the shop's database. The helpers in the anonymous namespace
 * format dates, values, customer fields and payment lines for all the models.
 */
#include "relatorios_venda.h"

#include "pagamentos.h"

#include "data/banco.h"
#include "data/funcoes.h"

#include <QSet>

namespace orvex {

// Runs one query per distinct product code of the sale and keys the result by that code, with
// components in component code and reference order.
QHash<int, QList<Componente>> composicoes_da_venda(const Banco &loja, const VendaGravada &venda)
{
    QHash<int, QList<Componente>> composicoes;
    // Guards against a product that appears on several lines; product 12 on three lines is queried
    // only once.
    QSet<int> vistos;
    for (const VendaGravada::Linha &linha : venda.linhas) {
        if (vistos.contains(linha.codigo))
            continue;
        vistos.insert(linha.codigo);
        // A deleted product keeps its rows in `prod1`, but its kit is no longer shown.
        const auto registros = loja.registros(
            QStringLiteral("SELECT c.qtde, c.ref, c.descricao, c.un, c.marca FROM prod1 c "
                           "JOIN produtos p ON p.codigo = c.produto "
                           "WHERE c.produto = ? AND p.apagado IS NOT TRUE ORDER BY c.codigo, c.ref"),
            {linha.codigo});
        QList<Componente> componentes;
        // A failed query gives an empty optional, which is read as no components rather than as an
        // error.
        for (const QSqlRecord &r : registros.value_or(QList<QSqlRecord>()))
            componentes << Componente{r.value(0).toDouble(), r.value(1).toString(), r.value(2).toString(),
                                      r.value(3).toString(), r.value(4).toString()};
        // Only products with components get an entry, so a lookup with value() gives an empty list
        // for plain or deleted products.
        if (!componentes.isEmpty())
            composicoes.insert(linha.codigo, componentes);
    }
    return composicoes;
}

namespace {

QString data(const QDate &d)
{
    return d.toString(formatoData);
}

QString valor(double v)
{
    return formata_valor(v).trimmed();
}

QString qtde(double q)
{
    return formata_qtde(q).trimmed();
}

// Compares after rounding to two places with arredonda_abnt, so a residue such as 0.004 counts as
// zero and its line is left out.
bool zero(double v)
{
    return arredonda_abnt(v, 2) == 0;
}

// Reads the customer's field by name and trims its padding.
QString doCliente(const VendaGravada &v, const char *campo)
{
    return v.cliente.value(QString::fromLatin1(campo)).toString().trimmed();
}

// An empty code leaves the name alone; code "15" and a name give "15 - " followed by the name.
QString codigoENome(const QString &codigo, const QString &nome)
{
    return codigo.isEmpty() ? nome : codigo + QStringLiteral(" - ") + nome;
}

QString cliente(const VendaGravada &v)
{
    return codigoENome(doCliente(v, "codigo"), doCliente(v, "nome"));
}

// A code of zero or less means no employee, so the field stays empty even when a name is set.
QString funcionario(int codigo, const QString &nome)
{
    return codigo > 0 ? codigoENome(QString::number(codigo), nome) : QString();
}

// The customer's address on one line, with only the parts that are known.
QString enderecoCliente(const VendaGravada &v)
{
    // simplified() collapses the spaces left by empty parts, so a missing number leaves no double
    // space, and an all-empty part is dropped before the join.
    QStringList partes;
    const QString rua = (doCliente(v, "endereco") + u' ' + doCliente(v, "numero") + u' ' + doCliente(v, "complemento"))
                            .simplified();
    const QString cidade = (doCliente(v, "cidade") + u' ' + doCliente(v, "uf")).simplified();
    for (const QString &parte : {rua, doCliente(v, "bairro"), cidade})
        if (!parte.isEmpty())
            partes << parte;
    return partes.join(QStringLiteral(" - "));
}

ColunaRelatorio coluna(const QString &titulo, double largura, bool direita = false)
{
    return ColunaRelatorio{titulo, largura, direita};
}

// The number is padded to 6 places by zeros_esquerda; the last field takes the page number when
// drawn.
LinhaCampos linhaNumero(const VendaGravada &v)
{
    return {campo(QStringLiteral("Número:"), zeros_esquerda(v.numero, 6)), campo(QStringLiteral("Data:"), data(v.data)),
            campo(QStringLiteral("Hora:"), v.hora.toString(QStringLiteral("hh:mm:ss"))),
            campoPagina(QStringLiteral("Página:"))};
}

// Four lines of customer fields; with documentos a fifth line adds the CNPJ/CPF and the state
// registration.
QList<LinhaCampos> camposCliente(const VendaGravada &v, bool documentos)
{
    QList<LinhaCampos> l{
        {campo(QStringLiteral("Cliente"), cliente(v))},
        {campo(QStringLiteral("Endereço:"), doCliente(v, "endereco"), 4), campo(QStringLiteral("Nro.:"), doCliente(v, "numero"), 1.2),
         campo(QStringLiteral("Compl.:"), doCliente(v, "complemento"), 1.8)},
        {campo(QStringLiteral("Bairro:"), doCliente(v, "bairro"), 3), campo(QStringLiteral("Cidade:"), doCliente(v, "cidade"), 3),
         campo(QStringLiteral("UF:"), doCliente(v, "uf"), 1)},
        {campo(QStringLiteral("Telefone:"), doCliente(v, "fone")), campo(QStringLiteral("Email:"), doCliente(v, "email"))},
    };
    if (documentos)
        l << LinhaCampos{campo(QStringLiteral("CNPJ/CPF:"), doCliente(v, "cnpj")),
                         campo(QStringLiteral("Insc.Estadual:"), doCliente(v, "ie"))};
    return l;
}

// The header of the full receipts: number, customer, staff, identification and delivery address.
QList<LinhaCampos> cabecalhoVenda(const VendaGravada &v, const OpcoesGraficas &o, bool documentos)
{
    QList<LinhaCampos> l{linhaNumero(v)};
    l << camposCliente(v, documentos);
    l << LinhaCampos{campo(QStringLiteral("Atendente.:"), funcionario(v.atendente, v.nomeAtendente)),
                     campo(QStringLiteral("Vendedor.:"), funcionario(v.vendedor, v.nomeVendedor))};
    // One line for the four identification slots, each with its legend from the options and the
    // sale's value.
    LinhaCampos ids;
    for (int i = 0; i < 4; ++i)
        ids << campoOpcional(o.legendaId[i], v.id[i]);
    l << ids;
    // The entrega array is read as address [0], neighbourhood [1], city [2] and notes [3], but
    // printed with the city before the neighbourhood.
    if (!v.endereco().isEmpty())
        l << LinhaCampos{campo(QStringLiteral("Endereço de entrega.:"), v.entrega[0].trimmed(), 3.5),
                         campo(QStringLiteral("Cidade:"), v.entrega[2].trimmed(), 2),
                         campo(QStringLiteral("Bairro:"), v.entrega[1].trimmed(), 2),
                         campo(QStringLiteral("Obs.:"), v.entrega[3].trimmed(), 2.5)};
    return l;
}

// The summary lines of the full receipts. Services, expenses, charges and the
// discount are printed only when they are not zero; the gross value goes with
// them, as the base they adjust, and is left out when none is printed.
QList<CampoRelatorio> totais(const VendaGravada &v, double total)
{
    const CabecaVenda &k = v.cabeca;
    QList<CampoRelatorio> ajustes;
    // The order of this array is the order the adjustments are printed.
    const std::pair<const char16_t *, double> linhas[] = {{u"Desconto R$", k.vl_descontos_geral()},
                                                          {u"Encargos R$", k.encargos},
                                                          {u"Serviços R$", k.servicos},
                                                          {u"Despesas R$", k.despesas}};
    for (const auto &[legenda, quanto] : linhas)
        if (!zero(quanto))
            ajustes << campo(QString::fromUtf16(legenda), valor(quanto));
    QList<CampoRelatorio> t;
    // With only a discount of 5.00 the totals read gross, discount, freight and total; with every
    // adjustment zero they read just freight and total. Freight and total are always printed.
    if (!ajustes.isEmpty())
        t << campo(QStringLiteral("Valor bruto R$"), valor(k.produtos));
    t << ajustes << campo(QStringLiteral("Frete R$"), valor(v.frete)) << campo(QStringLiteral("Total R$"), valor(total));
    return t;
}

// The payments as fixed-width lines, the first `noPrimeiro` in the first block and the rest in the second.
QList<BlocoTexto> blocosPagamento(const VendaGravada &v, int larguraForma, int noPrimeiro)
{
    QStringList linhas;
    for (const PagamentoGravado &p : v.pagamentos)
        linhas << alinha_esquerda(p.forma, larguraForma) + u' ' + alinha_esquerda(data(p.venc), 10) + QStringLiteral("  ") +
                      formata_valor(p.valor);
    QList<BlocoTexto> blocos;
    // With 6 payments and noPrimeiro 4 the first block has 4 lines and the second 2; with 3
    // payments only one block; with none, no block.
    if (!linhas.isEmpty())
        blocos << BlocoTexto{{}, linhas.mid(0, noPrimeiro)};
    if (linhas.size() > noPrimeiro)
        blocos << BlocoTexto{{}, linhas.mid(noPrimeiro)};
    return blocos;
}

// The stub the customer signs and the shop keeps.
QList<LinhaCampos> canhoto(const VendaGravada &v, const QString &recebi)
{
    // Five lines: the received-from text with the number, blanks for the date, signature and
    // phone, the customer's name and one-line address, then the documents and phone.
    return {
        {campo({}, recebi, 3), campo(QStringLiteral("Número:"), zeros_esquerda(v.numero, 6))},
        {campo({}, QStringLiteral("Data:_____/_____/_______")),
         campo({}, QStringLiteral("Ass.:___________________________________________________"), 2)},
        {campo({}, QStringLiteral("Telefone :___________________________"))},
        {campo({}, doCliente(v, "nome")), campo({}, enderecoCliente(v), 2)},
        {campo(QStringLiteral("CNPJ/CPF:"), doCliente(v, "cnpj")), campo(QStringLiteral("Insc.Estadual:"), doCliente(v, "ie")),
         campo(QStringLiteral("Telefone:"), doCliente(v, "fone"))},
    };
}

QString recebiDe(const DadosLoja &loja)
{
    return QStringLiteral("Recebi(emos) de ") + loja.fantasia + QStringLiteral(" os produtos constantes no pedido.");
}

// The base of the full receipts; callers add the item table or text, the totals, the payment
// blocks and any stub.
RelatorioGrafico completo(const QString &nome, const VendaGravada &v, const DadosLoja &loja, const OpcoesGraficas &o,
                          bool documentos)
{
    RelatorioGrafico r;
    r.nome = nome;
    cabecalho_loja(r, loja, o.logo);
    r.cabecalho = cabecalhoVenda(v, o, documentos);
    return r;
}

void tabelaDeImpressao(RelatorioGrafico &r, const VendaGravada &v)
{
    // Eight columns; the description cell is cut to its first 40 characters, and the total is the
    // line's net total under the sale's head.
    r.colunas = {coluna(QStringLiteral("Referência"), 20),    coluna(QStringLiteral("Descrição do Produto"), 64),
                 coluna(QStringLiteral("UN"), 7),             coluna(QStringLiteral("Marca / Fabricante"), 30),
                 coluna(QStringLiteral("Qtde"), 15, true),    coluna(QStringLiteral("Preço"), 16, true),
                 coluna(QStringLiteral("Desc. %"), 14, true), coluna(QStringLiteral("Total"), 18, true)};
    for (const VendaGravada::Linha &l : v.linhas)
        r.linhas << QStringList{l.ref,
                                l.descricao.left(40),
                                l.un,
                                l.marca,
                                qtde(l.item.qtde),
                                valor(l.item.valor),
                                valor(l.item.desconto),
                                valor(l.item.total_liquido(v.cabeca))};
}

RelatorioGrafico padrao(const VendaGravada &v, const DadosLoja &loja, const OpcoesGraficas &o)
{
    // The plain receipt leaves out the customer's document line and has no stub.
    RelatorioGrafico r = completo(QStringLiteral("Comprovante gráfico padrão"), v, loja, o, false);
    tabelaDeImpressao(r, v);
    r.totais = totais(v, v.total);
    r.blocos = blocosPagamento(v, 15, 4);
    return r;
}

RelatorioGrafico comCanhoto(const VendaGravada &v, const DadosLoja &loja, const OpcoesGraficas &o, bool letraMaior)
{
    // The stub receipts pass true, so the header carries the customer's CNPJ/CPF and state
    // registration.
    RelatorioGrafico r = completo(letraMaior ? QStringLiteral("Comprovante gráfico com canhoto letra maior")
                                             : QStringLiteral("Comprovante gráfico com canhoto"),
                                  v, loja, o, true);
    // The delivery address adds a line to the header, so its height grows with it.
    const bool entrega = !v.endereco().isEmpty();
    if (letraMaior) {
        // The larger-letter model scales the drawing by 1.25 and keeps only five columns so the
        // wider text fits.
        r.escala = 1.25;
        // Header heights are given in pixels and converted to millimetres.
        r.alturaCabecalho = mm_de_pixels(entrega ? 358 : 300);
        r.colunas = {coluna(QStringLiteral("Descrição do Produto"), 100), coluna(QStringLiteral("Qtde"), 22, true),
                     coluna(QStringLiteral("Preço"), 24, true), coluna(QStringLiteral("Desc. %"), 20, true),
                     coluna(QStringLiteral("Total"), 28, true)};
        for (const VendaGravada::Linha &l : v.linhas)
            r.linhas << QStringList{l.descricao.left(40), qtde(l.item.qtde), valor(l.item.valor), valor(l.item.desconto),
                                    valor(l.item.total_liquido(v.cabeca))};
    } else {
        r.alturaCabecalho = mm_de_pixels(entrega ? 334 : 272);
        tabelaDeImpressao(r, v);
    }
    r.totais = totais(v, v.total);
    // The stub models give the payment method 20 characters and put 5 payments in the first block.
    r.blocos = blocosPagamento(v, 20, 5);
    r.canhoto = canhoto(v, recebiDe(loja));
    return r;
}

// The simplified receipt takes only the logo and the trade name from the shop, not the full shop
// header, and prints its items as fixed-width text lines.
RelatorioGrafico simplificado(const VendaGravada &v, const DadosLoja &loja, const OpcoesGraficas &o)
{
    RelatorioGrafico r;
    r.nome = QStringLiteral("Comprovante gráfico simplificado");
    r.logo = o.logo;
    r.fantasia = loja.fantasia;
    r.cabecalho = {{campo(QStringLiteral("Pedido Nro.:"), zeros_esquerda(v.numero, 6)), campo(QStringLiteral("Data:"), data(v.data)),
                    campo(QStringLiteral("Hora:"), v.hora.toString(QStringLiteral("hh:mm:ss")))},
                   {campo(QStringLiteral("Cliente.:"), cliente(v)),
                    campo(QStringLiteral("Vendedor.:"), funcionario(v.vendedor, v.nomeVendedor))}};
    const CabecaVenda &k = v.cabeca;
    for (const VendaGravada::Linha &l : v.linhas)
        r.texto << alinha_esquerda(QString::number(l.codigo), 5) + u' ' + alinha_esquerda(l.ref, 10) + u' ' +
                       alinha_esquerda(l.descricao, 40) + u' ' + formata_qtde(l.item.qtde) + QStringLiteral(" x ") +
                       formata_valor(l.item.valor_liquido_unitario(k)) + QStringLiteral(" => ") +
                       formata_valor(l.item.total_liquido(k));
    // The dashed line separates the items, the services and the payments.
    const QString traco(117, u'-');
    // Service rows are listed only when the head's service total is positive; with zero the sale's
    // service rows are skipped.
    if (k.servicos > 0) {
        r.texto << traco;
        for (const VendaGravada::Servico &s : v.servicos)
            r.texto << QStringLiteral(" Serviço  ") + alinha_esquerda(QString::number(s.codigo), 3) + u' ' +
                           alinha_esquerda(s.descricao, 40) + QString(37, u' ') + formata_valor(s.vlliquido);
    }
    r.texto << traco;
    for (const PagamentoGravado &p : v.pagamentos) {
        const QString forma = alinha_esquerda(p.forma, 35), vl = formata_valor(p.valor);
        // Builds a payment line as label, padded method, a run of spaces and the value.
        const auto simples = [&](const char *rotulo, int espacos) {
            return QString::fromLatin1(rotulo) + forma + QString(espacos, u' ') + vl;
        };
        // Each payment event picks a label and layout; an event not listed adds an empty line, so
        // there is still one line per payment.
        switch (p.evento) {
        case EventoPagamento::Caixa:
            r.texto << simples(" Pagamento     ", 35);
            break;
        case EventoPagamento::Receber:
            // A receivable line adds the due date and the duplicate number between the method and
            // the value.
            r.texto << QStringLiteral(" Ct.Receber    ") + forma + u' ' + alinha_esquerda(data(p.venc), 10) + QString(5, u' ') +
                           alinha_esquerda(p.dup, 13) + QString(6, u' ') + vl;
            break;
        case EventoPagamento::Tef:
            r.texto << simples(" TEF PAYGO     ", 35);
            break;
        case EventoPagamento::CartaoEncargo:
        case EventoPagamento::Digitavel:
            r.texto << simples(" Sem efeito    ", 37);
            break;
        case EventoPagamento::Vale:
            r.texto << QStringLiteral(" VALE COMPRAS  ") + forma + u' ' + alinha_esquerda(p.numeroVale, 13) +
                           QString(21, u' ') + vl;
            break;
        case EventoPagamento::Convenio:
            r.texto << simples(" CONVENIO      ", 35);
            break;
        case EventoPagamento::Payer:
            r.texto << simples(" TEF PAYER     ", 35);
            break;
        default:
            r.texto << QString();
            break;
        }
    }
    // Unlike totais(), this model always prints all five figures, zeros included.
    r.totais = {campo(QStringLiteral("Valor bruto R$"), valor(k.produtos)),
                campo(QStringLiteral("Desconto R$"), valor(k.vl_descontos_geral())),
                campo(QStringLiteral("Serviços R$"), valor(k.servicos)), campo(QStringLiteral("Frete R$"), valor(v.frete)),
                campo(QStringLiteral("Valor líquido R$"), valor(v.total))};
    return r;
}

// Lists each line with its unit net value, and under a kit its components scaled by the quantity
// sold, boxed by two dashed lines.
RelatorioGrafico composicao(const VendaGravada &v, const DadosLoja &loja, const OpcoesGraficas &o)
{
    RelatorioGrafico r = completo(QStringLiteral("Comprovante com composição"), v, loja, o, false);
    // Same header height rule as the smaller-letter stub model.
    r.alturaCabecalho = mm_de_pixels(v.endereco().isEmpty() ? 272 : 334);
    // The dashes line up under the quantity, reference, description, unit and brand of the components.
    const QString separador = QString(20, u' ') + QString(12, u'-') + QString(3, u' ') + QString(15, u'-') + u' ' +
                              QString(45, u'-') + u' ' + QString(2, u'-') + u' ' + QString(25, u'-');
    for (const VendaGravada::Linha &l : v.linhas) {
        // The line total is printed as q × unitario, the net unit value times the quantity.
        const double q = l.item.qtde, unitario = l.item.valor_liquido_unitario(v.cabeca);
        r.texto << formata_valor_curto(q) + QStringLiteral(" x ") + alinha_esquerda(l.ref, 15) + u' ' +
                       alinha_esquerda(l.descricao, 45) + u' ' + alinha_esquerda(l.un, 2) + u' ' + QStringLiteral(" R$ ") +
                       formata_valor(unitario) + QStringLiteral(" = ") + formata_valor(q * unitario);
        // A product with no components yields an empty list here and gets no dashed box.
        const QList<Componente> componentes = o.composicoes.value(l.codigo);
        if (componentes.isEmpty())
            continue;
        r.texto << separador;
        for (const Componente &c : componentes)
            r.texto << QString(21, u' ') + u'*' + formata_valor_curto(c.qtde * q) + QStringLiteral(" x ") +
                           alinha_esquerda(c.ref, 15) + u' ' + alinha_esquerda(c.descricao, 45) + u' ' +
                           alinha_esquerda(c.un, 2) + u' ' + alinha_esquerda(c.marca, 25);
        r.texto << separador;
    }
    // This model's total is the head's overall total, while the other full models use v.total.
    r.totais = totais(v, v.cabeca.vl_total_geral());
    r.blocos = blocosPagamento(v, 15, 4);
    // The stub carries only the short received-from text, without the shop's name.
    r.canhoto = canhoto(v, QStringLiteral("Recebi(emos) de"));
    return r;
}

// The shop, the title, the sale's number and the customer.
RelatorioGrafico comCliente(const QString &nome, const QString &titulo, const VendaGravada &v, const DadosLoja &loja,
                            const OpcoesGraficas &o)
{
    RelatorioGrafico r;
    r.nome = nome;
    cabecalho_loja(r, loja, o.logo);
    r.titulo = titulo;
    // The number line followed by the customer's lines with the document line included.
    r.cabecalho = QList<LinhaCampos>{linhaNumero(v)} + camposCliente(v, true);
    return r;
}

RelatorioGrafico devolucao(const VendaGravada &v, const DadosLoja &loja, const OpcoesGraficas &o)
{
    RelatorioGrafico r = comCliente(QStringLiteral("Recibo de devolução"),
                                    QStringLiteral("R E C I B O   D E    D E V O L U Ç Ã O"), v, loja, o);
    // Widths in characters, over the text below.
    r.colunas = {coluna(QStringLiteral("Referência"), 21), coluna(QStringLiteral("Descrição do Produto"), 60),
                 coluna(QStringLiteral("Marca / Fabricante"), 20), coluna(QStringLiteral("Qtde"), 11),
                 coluna(QStringLiteral("Valor R$"), 21), coluna(QStringLiteral("Total R$"), 12)};
    // One fixed-width line per returned item; the total column is quantity times value formatted
    // by valor_sql.
    for (const VendaGravada::Devolucao &d : v.devolucoes)
        r.texto << alinha_esquerda(d.ref, 20) + u' ' + alinha_esquerda(d.descricao, 60) + alinha_esquerda(d.marca, 20) +
                       alinha_esquerda(qtde(d.qtde), 10) + u' ' + alinha_esquerda(valor(d.valor), 20) + u' ' +
                       valor_sql(d.qtde * d.valor);
    return r;
}

RelatorioGrafico guiaEntrega(const VendaGravada &v, const DadosLoja &loja, const OpcoesGraficas &o)
{
    RelatorioGrafico r =
        comCliente(QStringLiteral("Guia de entrega"), QStringLiteral("G U I A   P A R A   E N T R E G A"), v, loja, o);
    r.colunas = {coluna(QStringLiteral("Referência"), 22),      coluna(QStringLiteral("Descrição do Produto"), 60),
                 coluna(QStringLiteral("UN"), 7),               coluna(QStringLiteral("Marca / Fabricante"), 30),
                 coluna(QStringLiteral("Qtde"), 15, true),      coluna(QStringLiteral("Dt.Entrega"), 20),
                 coluna(QStringLiteral("Hr.Entrega"), 18)};
    // One row per delivery entry with its scheduled date and time to the minute.
    for (const VendaGravada::Entrega &e : v.entregas)
        r.linhas << QStringList{e.ref, e.descricao, e.un, e.marca, qtde(e.qtde), data(e.data),
                                e.hora.toString(QStringLiteral("hh:mm"))};
    // The delivery place block appears only when the sale has a delivery address.
    if (!v.endereco().isEmpty())
        r.blocos = {BlocoTexto{QStringLiteral("LOCAL DE ENTREGA"), v.endereco()}};
    return r;
}

// One report per change voucher; a sale without vouchers gives an empty list.
QList<RelatorioGrafico> vales(const VendaGravada &v, const DadosLoja &loja, const OpcoesGraficas &o)
{
    QList<RelatorioGrafico> l;
    for (const VendaGravada::Vale &vale : v.vales) {
        RelatorioGrafico r;
        r.nome = QStringLiteral("Vale compras");
        cabecalho_loja(r, loja, o.logo);
        r.titulo = QStringLiteral("VALE COMPRAS");
        r.cabecalho = {{campo(QStringLiteral("Cliente:"), cliente(v))},
                       {campo(QStringLiteral("CPF/CNPJ:"), doCliente(v, "cnpj")),
                        campo(QStringLiteral("RG/Insc.Estadual:"), doCliente(v, "ie"))},
                       {campo(QStringLiteral("Data:"), data(v.data)), campo(QStringLiteral("Vale Nro.:"), vale.documento)}};
        r.totais = {campo(QStringLiteral("Valor R$"), valor(vale.valor))};
        // The barcode carries the voucher's document number, the same one printed in the header.
        r.codigoBarras = vale.documento;
        l << r;
    }
    return l;
}

} // namespace

// Only the voucher model can return zero or several reports; every other model returns exactly
// one, and a value not listed returns an empty list.
QList<RelatorioGrafico> relatorios_graficos(ComprovanteGrafico modelo, const VendaGravada &venda, const DadosLoja &loja,
                                            const OpcoesGraficas &opcoes)
{
    switch (modelo) {
    case ComprovanteGrafico::Padrao:
        return {padrao(venda, loja, opcoes)};
    case ComprovanteGrafico::Simplificado:
        return {simplificado(venda, loja, opcoes)};
    case ComprovanteGrafico::Canhoto:
        return {comCanhoto(venda, loja, opcoes, false)};
    case ComprovanteGrafico::CanhotoLetraMaior:
        return {comCanhoto(venda, loja, opcoes, true)};
    case ComprovanteGrafico::Composicao:
        return {composicao(venda, loja, opcoes)};
    case ComprovanteGrafico::Devolucao:
        return {devolucao(venda, loja, opcoes)};
    case ComprovanteGrafico::Vale:
        return vales(venda, loja, opcoes);
    case ComprovanteGrafico::GuiaEntrega:
        return {guiaEntrega(venda, loja, opcoes)};
    }
    return {};
}

std::unique_ptr<DocumentoGrafico> comprovante_grafico(ComprovanteGrafico modelo, const VendaGravada &venda,
                                                      const DadosLoja &loja, const OpcoesGraficas &opcoes)
{
    // All the reports of the model go into one document, so several vouchers print together.
    return std::make_unique<DocumentoRelatorio>(relatorios_graficos(modelo, venda, loja, opcoes));
}

} // namespace orvex

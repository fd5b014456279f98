/*
 * Reads one stored sale and lays out the fixed-width text receipts printed from it. le_venda
 * gathers the sale's head, customer, lines, returns, services, payments, deliveries, receivables,
 * vouchers, delivery address and ids into one VendaGravada, using separate queries. Each builder
 * then turns that value, plus the terminal's options and mostly a printer model's control codes,
 * into a list of text lines. The builders cover the sale receipt with or without discounts,
 * delivery guide, payment booklet, vouchers, pickup ticket, return receipt and receivable payment
 * receipts. Several of them return an empty list when the sale has nothing of their kind.
 */
#include "comprovantes_venda.h"

#include "pagamentos.h"

#include "data/catalogo.h"
#include "data/banco.h"
#include "data/funcoes.h"

namespace orvex {

// Returns nothing only when the cupom query fails or finds no row. Every later query that fails
// just leaves its list empty, through value_or, or leaves its fields at their defaults.
std::optional<VendaGravada> le_venda(const Banco &loja, qlonglong numero)
{
    auto q = loja.consulta(QStringLiteral("SELECT * FROM cupom WHERE numero = ?"), {numero});
    if (!q || !q->next())
        return std::nullopt;
    const QSqlRecord c = q->record();
    // Reads a named column of the cupom row as a number. A missing or null column gives 0.
    auto d = [&c](const char *campo) { return c.value(QString::fromLatin1(campo)).toDouble(); };
    VendaGravada v;
    v.numero = numero;
    v.data = c.value(QStringLiteral("data")).toDate();
    v.hora = c.value(QStringLiteral("hora")).toTime();
    v.cabeca = {d("produtos"), d("servicos"), d("despesas"), d("encargos"), d("desconto"), d("arredondamento"),
                c.value(QStringLiteral("taxa_desc_total")), c.value(QStringLiteral("estornado")).toBool()};
    v.total = d("total");
    v.frete = d("vl_frete");
    v.vendedor = c.value(QStringLiteral("vendedor")).toInt();
    v.atendente = c.value(QStringLiteral("atendente")).toInt();
    // One loop fills both names. A code with no employee leaves the name empty.
    for (auto [codigo, nome] : {std::pair{v.vendedor, &v.nomeVendedor}, std::pair{v.atendente, &v.nomeAtendente}})
        *nome = nome_funcionario(loja, codigo).value_or(QString());
    // When the sale's customer code matches no row, the record stays empty. campoCliente then
    // reads every customer field as an empty string.
    if (auto r = loja.consulta(QStringLiteral("SELECT * FROM cliente WHERE codigo = ?"), {c.value(QStringLiteral("codigo"))});
        r && r->next())
        v.cliente = r->record();

    // The columns are read below by position. Column 9 is the item's total returned quantity,
    // which is null and reads as 0 when nothing was returned. Column 10 is the item number and 11
    // the brand. The left joins keep a sold line even when its product or alternative description
    // is missing.
    const auto linhas = loja.registros(
        QStringLiteral("SELECT i.codigo, i.qtde, i.valor, i.desconto, p.ref, p.barra, p.descricao, p.un, "
                       "a.descricao_alternativa, "
                       "(SELECT SUM(d.qtde_devolvida) FROM cupom14 d WHERE d.numero = i.numero AND d.item = i.item), "
                       "i.item, p.marca FROM cupom1 i "
                       "LEFT JOIN produtos p ON p.codigo = i.codigo "
                       "LEFT JOIN cupom13 a ON a.item = i.item AND a.numero = i.numero "
                       "WHERE i.numero = ? ORDER BY i.item"),
        {numero});
    // Lines keep the item order of the query. A failed query gives a sale with no lines.
    for (const QSqlRecord &r : linhas.value_or(QList<QSqlRecord>())) {
        VendaGravada::Linha l;
        l.codigo = r.value(0).toInt();
        l.item = {r.value(1).toDouble(), r.value(2).toDouble(), r.value(3).toDouble(), r.value(9).toDouble()};
        l.ref = r.value(4).toString();
        l.barra = r.value(5).toString();
        const QString alternativa = r.value(8).toString();
        // An alternative description recorded for the item takes the place of the product's own.
        l.descricao = alternativa.isEmpty() ? r.value(6).toString() : alternativa;
        l.un = r.value(7).toString();
        l.numeroItem = r.value(10).toLongLong();
        l.marca = r.value(11).toString();
        v.linhas << l;
    }
    // Each return row with the sold line of its item.
    const auto devolucoes = loja.registros(QStringLiteral("SELECT item, qtde_devolvida FROM cupom14 WHERE numero = ? "
                                                          "ORDER BY item"),
                                           {numero});
    // Returns are matched to sold lines by item number within this sale. A return whose item has
    // no sold line keeps only its quantity, with empty text and a default value.
    for (const QSqlRecord &r : devolucoes.value_or(QList<QSqlRecord>())) {
        const qlonglong item = r.value(0).toLongLong();
        const auto linha = std::find_if(v.linhas.cbegin(), v.linhas.cend(),
                                        [item](const VendaGravada::Linha &l) { return l.numeroItem == item; });
        VendaGravada::Devolucao devolvido;
        devolvido.qtde = r.value(1).toDouble();
        if (linha != v.linhas.cend()) {
            devolvido.ref = linha->ref;
            devolvido.descricao = linha->descricao;
            devolvido.marca = linha->marca;
            devolvido.valor = linha->item.valor;
        }
        v.devolucoes << devolvido;
    }
    const auto servicos = loja.registros(QStringLiteral("SELECT codigo, descricao, vlliquido FROM cupom3 WHERE numero = ?"),
                                         {numero});
    for (const QSqlRecord &r : servicos.value_or(QList<QSqlRecord>()))
        v.servicos << VendaGravada::Servico{r.value(0).toInt(), r.value(1).toString(), r.value(2).toDouble()};
    const auto pagamentos = loja.registros(
        // Method names are not unique: the term is asked for when any method of that name asks for it.
        QStringLiteral("SELECT p.forma, p.evento, p.venc, p.valor, p.imprimiradicional, "
                       "EXISTS (SELECT 1 FROM formas f WHERE f.descricao = p.forma AND f.imprimirtermo = ?), p.dup, "
                       "p.numero_do_vale FROM cupom2 p WHERE p.numero = ? ORDER BY p.dup"),
        {true, numero});
    for (const QSqlRecord &r : pagamentos.value_or(QList<QSqlRecord>()))
        v.pagamentos << PagamentoGravado{r.value(0).toString(), EventoPagamento(r.value(1).toInt()), r.value(2).toDate(),
                                         r.value(3).toDouble(),  r.value(5).toBool(), r.value(4).toBool(),
                                         r.value(6).toString(),  r.value(7).toString()};
    const auto entregas = loja.registros(QStringLiteral("SELECT qtde, ref, descricao, un, marca, data_para_entregar, "
                                                        "hora_para_entrega FROM cupom11 WHERE numero = ? ORDER BY item"),
                                         {numero});
    for (const QSqlRecord &r : entregas.value_or(QList<QSqlRecord>()))
        v.entregas << VendaGravada::Entrega{r.value(0).toDouble(), r.value(1).toString(), r.value(2).toString(),
                                            r.value(3).toString(),  r.value(4).toString(), r.value(5).toDate(),
                                            r.value(6).toTime()};
    const auto titulos = loja.registros(
        QStringLiteral("SELECT t.data, t.vencimento, t.dtbaixa, t.documento, t.nome, c.cnpj, c.ie, t.valor, t.juro, "
                       "t.jurop, t.multa, t.multap, t.vlpgto, t.baixado FROM cupom16 p JOIN cr t ON t.nro = p.cr_nro "
                       "LEFT JOIN cliente c ON c.codigo = t.codigo WHERE p.numero = ? ORDER BY t.nro"),
        {numero});
    for (const QSqlRecord &r : titulos.value_or(QList<QSqlRecord>())) {
        VendaGravada::Titulo t;
        t.data = r.value(0).toDate();
        t.vencimento = r.value(1).toDate();
        t.dtbaixa = r.value(2).toDate();
        t.documento = r.value(3).toString();
        t.nome = r.value(4).toString();
        t.cnpj = r.value(5).toString();
        t.ie = r.value(6).toString();
        // The six money fields are columns 7 to 12, in this order. A column added to the SELECT
        // has to shift both this list and the index 13 of baixado.
        double *valores[] = {&t.valor, &t.juro, &t.jurop, &t.multa, &t.multap, &t.vlpgto};
        int coluna = 7;
        for (double *campo : valores)
            *campo = r.value(coluna++).toDouble();
        t.baixado = r.value(13).toBool();
        v.titulos << t;
    }
    const auto vales = loja.registros(QStringLiteral("SELECT documento, valor FROM cupom6 WHERE numero = ?"), {numero});
    for (const QSqlRecord &r : vales.value_or(QList<QSqlRecord>()))
        v.vales << VendaGravada::Vale{r.value(0).toString(), r.value(1).toDouble()};
    // Only the first delivery-address row counts, filling the four strings in column order. With
    // no row they stay at their defaults.
    if (auto e = loja.consulta(QStringLiteral("SELECT enderecoentrega, bairroentrega, cidadeentrega, obsentrega FROM cupom10 "
                                              "WHERE numero = ?"),
                               {numero});
        e && e->next())
        for (int i = 0; i < 4; ++i)
            v.entrega[i] = e->value(i).toString();
    if (auto ids = loja.consulta(QStringLiteral("SELECT id1, id2, id3, id4 FROM cupom9 WHERE numero = ?"), {numero});
        ids && ids->next())
        for (int i = 0; i < 4; ++i)
            v.id[i] = ids->value(i).toString();
    return v;
}

// Keeps, in order, the address parts that are not blank, without trimming them. An empty list
// means the sale has no delivery address.
QStringList VendaGravada::endereco() const
{
    QStringList preenchidas;
    for (const QString &campo : entrega)
        if (!campo.trimmed().isEmpty())
            preenchidas << campo;
    return preenchidas;
}

namespace {

QString valor(double v)
{
    return formata_valor(v);
}

// The signature block of a commitment term.
void assinatura(QStringList &l, const VendaGravada &v)
{
    // A spacer line, the signature rule, then the customer's code and name under it.
    l << QStringLiteral("   ") << QStringLiteral("Ass.:___________________________________")
      << QStringLiteral("     ") + v.cliente.value(QStringLiteral("codigo")).toString() + u' ' +
             v.cliente.value(QStringLiteral("nome")).toString();
}

QString campoCliente(const VendaGravada &v, const char *campo)
{
    return v.cliente.value(QString::fromLatin1(campo)).toString().trimmed();
}

// The text is centred in half the width, between the model's expanded-on and expanded-off codes.
// On a 40-column model it is centred within 20 columns.
QString titulo(const ModeloImpressora &m, const QString &texto, int largura)
{
    return m.ativa_expandido + centraliza(texto, largura / 2) + m.desativa_expandido;
}

// A model with a zero or negative width falls back to 40 columns.
int largura(const ModeloImpressora &m)
{
    return m.largura > 0 ? m.largura : 40;
}

// The commitment term, when a payment's method asks for it and the shop has one.
void termo(QStringList &l, const VendaGravada &v, const OpcoesComprovante &o)
{
    // The term is printed once, however many payments ask for it, and only when the options carry
    // the term's text.
    const bool pede = std::any_of(v.pagamentos.begin(), v.pagamentos.end(),
                                  [](const PagamentoGravado &p) { return p.imprimeTermo; });
    if (!pede || o.termo.isEmpty())
        return;
    l << QStringLiteral("   ") << QStringLiteral("   ") << QStringLiteral("    T E R M O   D E   C O M P R O M I S S O     ")
      << QStringLiteral("   ") << o.termo;
    assinatura(l, v);
}

// The head every sale receipt starts with: title, terminal, number, date,
// seller, the customer with whatever of their address is known.
QStringList cabecalhoVenda(const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o)
{
    const int w = largura(m);
    const QString igual(w, u'=');
    QStringList l{titulo(m, QStringLiteral("COMPROVANTE DE VENDA"), w), igual};
    l << QStringLiteral("Terminal..:") + o.terminal;
    l << QStringLiteral("Nro.......:") + zeros_esquerda(v.numero, 6);
    l << QStringLiteral("Emitido em:") + v.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("    Hora ") +
             v.hora.toString(QStringLiteral("hh:mm:ss"));
    l << QStringLiteral("Vendedor..:") + QString::number(v.vendedor) + QStringLiteral(" - ") + v.nomeVendedor;
    l << QStringLiteral("Cliente...:") + campoCliente(v, "codigo") + u' ' + campoCliente(v, "nome");
    // The street line appears only when the customer has a street. Number and complement follow it
    // even when they are empty.
    if (!campoCliente(v, "endereco").isEmpty())
        l << campoCliente(v, "endereco") + u' ' + campoCliente(v, "numero") + u' ' + campoCliente(v, "complemento");
    // Neighbourhood, city with state, and phone each get a line only when they are not blank. A
    // missing state leaves the city alone, trimmed.
    for (const QString &campo : {campoCliente(v, "bairro"), (campoCliente(v, "cidade") + u' ' + campoCliente(v, "uf")).trimmed(),
                                 campoCliente(v, "fone")})
        if (!campo.isEmpty())
            l << campo;
    if (!campoCliente(v, "cnpj").isEmpty())
        l << QStringLiteral("CNPJ / CPF ") + campoCliente(v, "cnpj");
    if (!campoCliente(v, "ie").isEmpty())
        l << QStringLiteral("Insc.Estadual / RG ") + campoCliente(v, "ie");
    l << igual;
    return l;
}

// The delivery address, when the sale has one.
void enderecoEntrega(QStringList &l, const VendaGravada &v, const QString &traco)
{
    if (const QStringList endereco = v.endereco(); !endereco.isEmpty())
        l << traco << QStringLiteral("       * * * > ENDERECO DE ENTREGA < * * *  ") << traco << endereco;
}

// The terminal's own lines at the foot of a receipt, signed.
void termosCupom(QStringList &l, const VendaGravada &v, const OpcoesComprovante &o)
{
    if (o.termosCupom.isEmpty())
        return;
    l << o.termosCupom;
    assinatura(l, v);
}

} // namespace

QStringList comprovante_venda(const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o)
{
    const int w = largura(m);
    const QString traco(w, u'-');
    QStringList l = cabecalhoVenda(v, m, o);
    // Each sold line gives two condensed lines. The first has quantity, description and unit. The
    // second has the code (barcode or reference, by option) with the price and the line's net.
    for (const VendaGravada::Linha &linha : v.linhas) {
        const ItemVendido &i = linha.item;
        const QString codigo = alinha_direita(o.codigoDeBarras ? linha.barra : linha.ref, 15);
        // With w = 40, the description gets 26 columns after the 7-column quantity and " x ",
        // leaving a space and the unit inside the width.
        l << m.ativa_comprimido + alinha_esquerda(formata_qtde(i.qtde).trimmed(), 7) + QStringLiteral(" x ") +
                 alinha_esquerda(linha.descricao, w - 14) + u' ' + linha.un + m.desativa_comprimido;
        const double total = liquido_linha(i.qtde, i.valor, i.desconto);
        // A discounted line shows the price, the discount followed by "%", and the net. An
        // undiscounted line shows the price and the net, right-aligned in 12 columns.
        if (i.desconto > 0)
            l << m.ativa_comprimido + codigo + QStringLiteral(" R$ ") + valor(i.valor) + QStringLiteral(" -") +
                     formata_valor(i.desconto).trimmed() + QStringLiteral("% = ") + valor(total) + m.desativa_comprimido;
        else
            l << m.ativa_comprimido + codigo + QStringLiteral(" R$") + formata_qtde(i.valor) + QStringLiteral(" = ") +
                     alinha_direita(formata_valor(total).trimmed(), 12) + m.desativa_comprimido;
    }

    const CabecaVenda &k = v.cabeca;
    l << traco << QStringLiteral(" Total           ---> ") + valor(k.produtos);
    const bool desconto = k.desconto > 0;
    if (k.servicos > 0)
        l << QStringLiteral(" Serviços        ---> ") + valor(k.servicos);
    if (desconto)
        l << QStringLiteral(" Desconto        ---> ") + valor(k.desconto);
    if (k.encargos > 0)
        l << QStringLiteral(" Encargos        ---> ") + valor(k.encargos);
    if (v.frete > 0)
        l << QStringLiteral(" Frete           ---> ") + valor(v.frete);
    if (k.arredondamento > 0)
        l << QStringLiteral(" Arredondamento  ---> ") + valor(k.arredondamento);
    // What the customer pays, whenever it is not the total shown above.
    if (desconto || arredonda_abnt(v.total, 2) != arredonda_abnt(k.produtos, 2))
        l << QStringLiteral(" Valor liquido   ---> ") + valor(v.total);

    l << traco << QStringLiteral("  F O R M A   D E   P A G A M E N T O  ") << QString(39, u'=');
    double pagos = 0;
    // Every payment adds to pagos whatever its kind, including kinds that print no line, so the
    // change below counts all of them.
    for (const PagamentoGravado &p : v.pagamentos) {
        pagos += p.valor;
        const QString forma = alinha_esquerda(p.forma, 15);
        switch (p.evento) {
        case EventoPagamento::Caixa:
            l << forma + QStringLiteral(" *>PAGO<*  ") + valor(p.valor);
            break;
        case EventoPagamento::Receber:
            l << forma + QStringLiteral("  ") + p.venc.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  ") +
                     valor(p.valor);
            break;
        case EventoPagamento::Tef:
        case EventoPagamento::CartaoEncargo:
        case EventoPagamento::Digitavel:
            l << forma + QStringLiteral("*>CARTAO<* ") + valor(p.valor);
            break;
        case EventoPagamento::Vale:
            l << forma + QStringLiteral(" *>VALE<*  ") + valor(p.valor);
            break;
        case EventoPagamento::NenhumaAcao:
            l << forma + QStringLiteral(" *>TROCA<*  ") + valor(p.valor);
            break;
        case EventoPagamento::Convenio:
            l << forma + QStringLiteral(" >CONVENIO<") + valor(p.valor);
            break;
        case EventoPagamento::Troca:
            l << forma + QStringLiteral(">DEVOLUCAO<") + valor(p.valor);
            break;
        default: // Payer and PIX print no line; their value still counts
            break;
        }
    }
    l << traco;
    // Both sides are rounded to cents before comparing. Paying 50.00 on a 37.40 total prints
    // Pagamentos 50.00 and Troco 12.60. Paying the exact total or less prints neither line.
    const double pagamentos = arredonda_abnt(pagos, 2), total = arredonda_abnt(v.total, 2);
    if (pagamentos > total)
        l << QStringLiteral(" Pagamentos -> R$ ") + valor(pagamentos)
          << QStringLiteral(" Troco ------> R$ ") + valor(pagamentos - total);

    enderecoEntrega(l, v, traco);
    // The id block appears when any of the four ids is set. Each set id is printed under the
    // caption at the same position in legendaId.
    if (!(v.id[0] + v.id[1] + v.id[2] + v.id[3]).isEmpty()) {
        l << traco;
        for (int i = 0; i < 4; ++i)
            if (!v.id[i].isEmpty())
                l << o.legendaId[i] + u' ' + v.id[i];
        l << traco;
    }
    // At the foot come the delivery address, then the ids, then the commitment term, then the
    // terminal's own terms. The two last blocks each end with the customer's signature.
    termo(l, v, o);
    termosCupom(l, v, o);
    return l;
}

// Prints each line at its net after total_liquido applies the sale head, so no discount line
// appears. The unit price is derived as net over quantity: 3 units with a net of 29.97 show 9.99.
// A zero quantity shows 0.
QStringList comprovante_sem_desconto(const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o)
{
    const int w = largura(m);
    const QString traco(w, u'-');
    QStringList l = cabecalhoVenda(v, m, o);
    double liquido = 0;
    for (const VendaGravada::Linha &linha : v.linhas) {
        const ItemVendido &i = linha.item;
        const double total = i.total_liquido(v.cabeca);
        const double unitario = i.qtde != 0 ? total / i.qtde : 0.0;
        liquido += total;
        l << m.ativa_comprimido + alinha_esquerda(formata_qtde(i.qtde).trimmed(), 7) + QStringLiteral(" x ") +
                 alinha_esquerda(linha.descricao, w - 14) + u' ' + linha.un + m.desativa_comprimido;
        l << m.ativa_comprimido + alinha_direita(o.codigoDeBarras ? linha.barra : linha.ref, 15) + QStringLiteral("   R$ ") +
                 formata_valor(unitario) + QStringLiteral(" ==> ") + formata_valor(total) + m.desativa_comprimido;
    }
    const CabecaVenda &k = v.cabeca;
    // Total here is the sum of the lines' nets, not the stored products value. Valor Total below
    // is the stored sale total.
    l << traco << QStringLiteral(" Total           ---> ") + formata_valor(liquido);
    if (k.servicos > 0)
        l << QStringLiteral(" Serviços        ---> ") + formata_valor(k.servicos);
    if (k.encargos > 0)
        l << QStringLiteral(" Encargos        ---> ") + formata_valor(k.encargos);
    if (v.frete > 0)
        l << QStringLiteral(" Frete           ---> ") + formata_valor(v.frete);
    l << QStringLiteral(" Valor Total     ---> ") + formata_valor(v.total);
    enderecoEntrega(l, v, traco);
    termo(l, v, o);
    termosCupom(l, v, o);
    return l;
}

QStringList guia_entrega(const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o)
{
    // With no delivery items there is no guide. The empty list tells the caller there is nothing
    // to print.
    if (v.entregas.isEmpty())
        return {};
    QStringList l{titulo(m, QStringLiteral("GUIA DE ENTREGA"), largura(m))};
    // Unlike the receipt head, every customer field gets its line here even when blank, so the
    // guide always has the same rows.
    l << QStringLiteral("Terminal.:") + o.terminal
      << QStringLiteral("Venda Nr.:") + zeros_esquerda(v.numero, 6) + QStringLiteral("  Em:") +
             v.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" T ") + v.hora.toString(QStringLiteral("hh:mm"))
      << QStringLiteral("Cliente:") + campoCliente(v, "codigo") + u' ' + campoCliente(v, "nome")
      << QStringLiteral("CPF / CNPJ:") + campoCliente(v, "cnpj") + QStringLiteral("  RG/IE:") + campoCliente(v, "ie")
      << QStringLiteral("Endereco:") +
             (campoCliente(v, "endereco") + u' ' + campoCliente(v, "numero") + u' ' + campoCliente(v, "complemento")).trimmed()
      << QStringLiteral("Bairro:") + campoCliente(v, "bairro")
      << QStringLiteral("Cidade:") + (campoCliente(v, "cidade") + u' ' + campoCliente(v, "uf")).trimmed()
      << QStringLiteral("Telefone:") + campoCliente(v, "fone") << QStringLiteral("Email:") + campoCliente(v, "email");
    if (const QStringList endereco = v.endereco(); !endereco.isEmpty())
        l << QStringLiteral("   ==================================   ")
          << QStringLiteral("   * * * > ENDERECO DE ENTREGA < * * *  ") << endereco;
    l << QStringLiteral(" Qtde     Ref.           Descricao             ")
      << QStringLiteral("====== ========== =============================");
    // Rows use the 6, 10 and 29 column widths of the rule above, separated by single spaces.
    for (const VendaGravada::Entrega &e : v.entregas)
        l << alinha_esquerda(formata_qtde(e.qtde).trimmed(), 6) + u' ' + alinha_esquerda(e.ref, 10) + u' ' +
                 alinha_esquerda(e.descricao, 29);
    l << QString() << QStringLiteral("Recebi o(s) produto(s) acima descritos")
      << QStringLiteral("em perfeitas condições conforme combinado") << QString()
      << QStringLiteral("Ass.:___________________________________");
    return l;
}

QStringList carne_pagamento(const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o)
{
    const int w = largura(m);
    const QString igual(w, u'=');
    // The booklet starts with a blank line, then the title framed by two rules of the model's
    // width.
    QStringList l{QString(), igual, titulo(m, QStringLiteral("CARNE DE PAGAMENTO"), w), igual};
    l << QStringLiteral("Terminal..:") + o.terminal
      << QStringLiteral("Venda Nro.:") + zeros_esquerda(v.numero, 6) + QStringLiteral(" Em:") +
             v.data.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + v.hora.toString(QStringLiteral("hh:mm"))
      << QStringLiteral("Valor tot.:") + formata_valor(v.total)
      << campoCliente(v, "codigo") + u' ' + campoCliente(v, "nome")
      << campoCliente(v, "endereco") + QStringLiteral(", ") + campoCliente(v, "numero") + u' ' + campoCliente(v, "complemento")
      << campoCliente(v, "bairro")
      << campoCliente(v, "cidade") + u' ' + campoCliente(v, "uf") + u' ' + campoCliente(v, "cep")
      << QStringLiteral("CPF/CNPJ:") + campoCliente(v, "cnpj") << QStringLiteral("RG/Insc.Estadual:") + campoCliente(v, "ie");
    // Only receivable payments become slips. The parcel number is the payment's position among all
    // payments, so a sale paid first in cash and then by two receivables numbers its slips 002 and
    // 003.
    for (int i = 0; i < v.pagamentos.size(); ++i) {
        const PagamentoGravado &p = v.pagamentos.at(i);
        if (p.evento != EventoPagamento::Receber)
            continue;
        l << igual << QString() << QStringLiteral("Parcela Nr. ") + zeros_esquerda(i + 1, 3)
          << QStringLiteral("Documento..: ") + m.ativa_negrito + p.dup.left(12) + m.desativa_negrito
          << QStringLiteral("Vencimento.: ") + p.venc.toString(QStringLiteral("dd/MM/yyyy"))
          << QStringLiteral("Valor R$...: ") + formata_valor(p.valor) << m.comando_barras(p.dup);
    }
    l << igual;
    termo(l, v, o);
    return l;
}

QStringList vale_compras(const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o)
{
    QStringList l;
    // One slip per voucher, each repeating the customer and the sale date. A sale with no vouchers
    // gives an empty list.
    for (const VendaGravada::Vale &vale : v.vales)
        l << titulo(m, QStringLiteral("VALE COMPRAS"), largura(m)) << QStringLiteral("Terminal..:") + o.terminal
          << campoCliente(v, "codigo") + u' ' + campoCliente(v, "nome") << QStringLiteral("CPF/CNPJ:") + campoCliente(v, "cnpj")
          << QStringLiteral("RG/Insc.Estadual:") + campoCliente(v, "ie")
          << QStringLiteral("Data.....:") + v.data.toString(QStringLiteral("dd/MM/yyyy"))
          << QStringLiteral("Vale Nro.:") + vale.documento << QStringLiteral("Valor R$.:") + formata_valor(vale.valor)
          << m.comando_barras(vale.documento);
    return l;
}

std::pair<QStringList, QStringList> ticket_retirada(const VendaGravada &v, const ModeloImpressora &m,
                                                    const OpcoesComprovante &o)
{
    const int w = largura(m);
    // Only the last three digits of the zero-padded number, in expanded print: sale 12345 shows
    // 345.
    const QString numero = QStringLiteral("Nro........: ") + m.ativa_expandido + zeros_esquerda(v.numero, 6).right(3) +
                           m.desativa_expandido;
    const QString emitido = QStringLiteral("Emitido em.: ") + v.data.toString(QStringLiteral("dd/MM/yyyy")) +
                            QStringLiteral("        Hora.:") + v.hora.toString(QStringLiteral("hh:mm:ss"));
    const QString cabeca = titulo(m, QStringLiteral("TIKET RETIRADA"), w);
    // Two slips share the title, number and date. The first adds the terminal. The second adds the
    // customer and ids and ends with a rule and a blank line.
    QStringList primeiro{cabeca, QString(), QStringLiteral("Terminal...:") + o.terminal, numero, emitido};
    QStringList segundo{cabeca, QString(), numero, emitido};
    // Customer details are left out for customer code 1 and for a sale with no customer record.
    if (campoCliente(v, "codigo") != u"1" && !v.cliente.isEmpty()) {
        segundo << QStringLiteral("Cliente....: ") + campoCliente(v, "codigo") + u' ' + campoCliente(v, "nome");
        const QString endereco =
            (campoCliente(v, "endereco") + u' ' + campoCliente(v, "numero") + u' ' + campoCliente(v, "complemento")).trimmed();
        for (const QString &linha : {endereco, campoCliente(v, "bairro"),
                                     (campoCliente(v, "cidade") + u' ' + campoCliente(v, "uf")).trimmed(),
                                     campoCliente(v, "fone")})
            if (!linha.isEmpty())
                segundo << linha;
    }
    // The second slip lists ids 1 to 3 that are set, each under its caption from legendaId.
    for (int i = 0; i < 3; ++i)
        if (!v.id[i].isEmpty())
            segundo << o.legendaId[i] + u' ' + v.id[i];
    segundo << QString(w, u'=') << QString();
    return {primeiro, segundo};
}

QStringList recibo_devolucao(const VendaGravada &v, const ModeloImpressora &m, const OpcoesComprovante &o)
{
    if (v.devolucoes.isEmpty())
        return {};
    const int w = largura(m);
    QStringList l{QStringLiteral("                D E V O L U C A O               ")};
    l << QStringLiteral("Terminal..:") + o.terminal << QStringLiteral("Nro.......:") + zeros_esquerda(v.numero, 6)
      << QStringLiteral("Emitido em:") + v.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("     Hora ") +
             v.hora.toString(QStringLiteral("hh:mm:ss"))
      << QStringLiteral("Vendedor..:") + QString::number(v.vendedor) + QStringLiteral(" - ") + v.nomeVendedor
      << QStringLiteral("Cliente...:") + campoCliente(v, "codigo") + u' ' + campoCliente(v, "nome") << QString(w, u'=');
    double soma = 0;
    for (const VendaGravada::Devolucao &d : v.devolucoes) {
        // A return's total is the returned quantity times the sold line's unit value: 2 returned
        // at 15.00 give 30.00, which also adds to the final Total.
        const double total = d.qtde * d.valor;
        soma += total;
        l << alinha_esquerda(d.ref + u' ' + d.descricao, w);
        if (!d.marca.trimmed().isEmpty())
            l << alinha_esquerda(d.marca, w);
        // The fixed condensed codes, as every receipt printer of the shop understands them.
        l << QStringLiteral("\017") + formata_qtde(d.qtde).trimmed() + QStringLiteral(" x ") + QStringLiteral("    R$ ") +
                 formata_valor(d.valor) + QStringLiteral(" ==> ") + formata_valor(total) + QStringLiteral("\022");
    }
    l << QString(w, u'-') << QStringLiteral("        Total          ---> ") + formata_valor(soma);
    return l;
}

QStringList comprovante_pagamento(const VendaGravada &v, const OpcoesComprovante &o)
{
    const auto data = [](const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
    QStringList l;
    // One receipt per receivable tied to this sale, consecutive receipts separated by two blank
    // lines. No receivables give an empty list.
    for (const VendaGravada::Titulo &t : v.titulos) {
        if (!l.isEmpty())
            l << QString() << QString();
        // The charges add the interest and fine amounts. A value of 100.00 with 2.00 interest and
        // 1.50 fine shows charges of 3.50 and a corrected value of 103.50. The rates jurop and
        // multap are only printed beside the amounts.
        const double encargos = t.juro + t.multa;
        l << QStringLiteral("        COMPROVANTE DE PAGAMENTO        ") << QString(40, u'-')
          << QStringLiteral("Terminal.........:") + o.terminal << QStringLiteral("Data do documento:") + data(t.data)
          << QStringLiteral("Documento.......:") + t.documento << QStringLiteral("Valor........R$.:") + formata_valor(t.valor)
          << QStringLiteral("Encargos ....R$.:") + formata_valor(encargos)
          << QStringLiteral("Vl.Corrigido R$.:") + formata_valor(t.valor + encargos)
          << QStringLiteral("Vencimento :") + data(t.vencimento) << QStringLiteral("Nominal a ") + t.nome
          << QStringLiteral("CPF / CNPJ :") + t.cnpj + QStringLiteral(" RG/IE:") + t.ie
          << QStringLiteral("Juro......:") + formata_valor(t.juro) + QStringLiteral(" (") +
                 formata_valor(t.jurop).trimmed() + QStringLiteral("% ao Mes)")
          << QStringLiteral("Multa.....:") + formata_valor(t.multa) + QStringLiteral(" (") +
                 formata_valor(t.multap).trimmed() + QStringLiteral(" %)")
          << QStringLiteral("Data Pgto.:") + data(t.dtbaixa) << QStringLiteral("Vl. Pgto..:") + formata_valor(t.vlpgto);
        // A receivable that is not settled gets the partial-payment line.
        if (!t.baixado)
            l << QStringLiteral("* * * > Pagamento parcial < * * *");
    }
    return l;
}

int copias_comprovante(const VendaGravada &venda)
{
    // Two copies when any payment asks for an additional print, otherwise one.
    return std::any_of(venda.pagamentos.begin(), venda.pagamentos.end(),
                       [](const PagamentoGravado &p) { return p.imprimeAdicional; })
               ? 2
               : 1;
}

} // namespace orvex

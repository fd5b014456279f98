/*
 * Reads an NFC-e (a signed NFe or an nfeProc) into DadosDanfce and words the receipt lines shared
 * by every printed variant. le_danfce runs a streaming reader that keeps a stack of open element
 * names and the text of the current element. When an element closes, guarda stores that text in
 * the field chosen by the element and its parent. Items and payments are appended when det and
 * detPag open, so their child values land on the last entry. After parsing, le_danfce rejects
 * documents without infNFe, model 65, a 44-digit key or items. The LinhasDanfce functions then
 * format the parsed data for printing.
 */
#include "danfce.h"

#include "data/funcoes.h"

#include <QStringList>
#include <QXmlStreamReader>

namespace orvex {

QString EnderecoDanfce::linha() const
{
    QStringList partes;
    // Each part is trimmed and blank parts are dropped, so a missing complement leaves no empty ",
    // ," gap.
    for (const QString &p : {xLgr, nro, xCpl, xBairro})
        if (!p.trimmed().isEmpty())
            partes << p.trimmed();
    QString cidade = xMun.trimmed();
    // The " - " separator appears only when both city and UF are present; a lone UF is printed on
    // its own.
    if (!UF.trimmed().isEmpty())
        cidade += (cidade.isEmpty() ? QString() : QStringLiteral(" - ")) + UF.trimmed();
    if (!cidade.isEmpty())
        partes << cidade;
    return partes.join(QStringLiteral(", "));
}

namespace {

double numero(const QString &texto)
{
    // The XML always writes a decimal point, whatever the machine's locale.
    return texto.trimmed().toDouble();
}

QDateTime momento(const QString &texto)
{
    // ISO date-times keep their UTC offset; an empty or malformed text gives an invalid QDateTime.
    return QDateTime::fromString(texto.trimmed(), Qt::ISODate);
}

void enderecoCampo(EnderecoDanfce &e, const QString &nome, const QString &valor)
{
    // Names outside this list, such as cMun or cPais, match no entry and are ignored.
    const std::pair<const char *, QString *> campos[] = {{"xLgr", &e.xLgr}, {"nro", &e.nro}, {"xCpl", &e.xCpl},
                                                         {"xBairro", &e.xBairro}, {"xMun", &e.xMun}, {"UF", &e.UF},
                                                         {"CEP", &e.CEP}, {"fone", &e.fone}};
    for (const auto &[campo, destino] : campos)
        if (nome == QLatin1StringView(campo))
            *destino = valor;
}

// One element's text, placed by the element that holds it: the same names
// (CNPJ, vDesc, xNome…) mean different things under different parents.
void guarda(DadosDanfce &d, const QString &pai, const QString &nome, const QString &valor)
{
    if (pai == u"ide") {
        if (nome == u"mod")
            d.mod = valor.toInt();
        else if (nome == u"serie")
            d.serie = valor;
        else if (nome == u"nNF")
            d.nNF = valor;
        else if (nome == u"dhEmi")
            d.dhEmi = momento(valor);
        else if (nome == u"tpAmb")
            d.tpAmb = valor.toInt();
        else if (nome == u"tpEmis")
            d.tpEmis = valor.toInt();
        else if (nome == u"dhCont")
            d.dhCont = momento(valor);
        else if (nome == u"xJust")
            d.xJust = valor;
    } else if (pai == u"emit") {
        if (nome == u"CNPJ")
            d.emitCnpj = valor;
        else if (nome == u"CPF")
            d.emitCpf = valor;
        else if (nome == u"xNome")
            d.emitNome = valor;
        else if (nome == u"xFant")
            d.emitFantasia = valor;
        else if (nome == u"IE")
            d.emitIe = valor;
    } else if (pai == u"enderEmit") {
        enderecoCampo(d.emitEndereco, nome, valor);
    } else if (pai == u"dest") {
        if (nome == u"CNPJ")
            d.destCnpj = valor;
        else if (nome == u"CPF")
            d.destCpf = valor;
        else if (nome == u"idEstrangeiro")
            d.destIdEstrangeiro = valor;
        else if (nome == u"xNome")
            d.destNome = valor;
    } else if (pai == u"enderDest") {
        enderecoCampo(d.destEndereco, nome, valor);
    } else if (pai == u"prod" && !d.itens.isEmpty()) {
        ItemDanfce &i = d.itens.last();
        const std::pair<const char *, QString *> textos[] = {
            {"cProd", &i.cProd}, {"xProd", &i.xProd}, {"uCom", &i.uCom}};
        // These are the item's own values; the same names under ICMSTot go to the document totals
        // below.
        const std::pair<const char *, double *> valores[] = {{"qCom", &i.qCom},   {"vUnCom", &i.vUnCom},
                                                             {"vProd", &i.vProd}, {"vDesc", &i.vDesc},
                                                             {"vOutro", &i.vOutro}, {"vFrete", &i.vFrete},
                                                             {"vSeg", &i.vSeg}};
        for (const auto &[campo, destino] : textos)
            if (nome == QLatin1StringView(campo))
                *destino = valor;
        for (const auto &[campo, destino] : valores)
            if (nome == QLatin1StringView(campo))
                *destino = numero(valor);
    } else if (pai == u"ICMSTot") {
        const std::pair<const char *, double *> valores[] = {{"vProd", &d.vProd},   {"vDesc", &d.vDesc},
                                                             {"vOutro", &d.vOutro}, {"vFrete", &d.vFrete},
                                                             {"vSeg", &d.vSeg},     {"vNF", &d.vNF},
                                                             {"vTotTrib", &d.vTotTrib}};
        for (const auto &[campo, destino] : valores)
            if (nome == QLatin1StringView(campo))
                *destino = numero(valor);
    } else if (pai == u"detPag" && !d.pagamentos.isEmpty()) {
        PagamentoDanfce &p = d.pagamentos.last();
        if (nome == u"tPag")
            p.tPag = valor;
        else if (nome == u"xPag")
            p.xPag = valor;
        else if (nome == u"vPag")
            p.vPag = numero(valor);
    } else if (pai == u"pag") {
        if (nome == u"vTroco")
            d.vTroco = numero(valor);
    } else if (pai == u"infAdic") {
        if (nome == u"infAdFisco")
            d.infAdFisco = valor;
        else if (nome == u"infCpl")
            d.infCpl = valor;
    } else if (pai == u"infNFeSupl") {
        // qrCode and urlChave are trimmed because the surrounding whitespace would end up in the
        // printed URL and the QR symbol.
        if (nome == u"qrCode")
            d.qrCode = valor.trimmed();
        else if (nome == u"urlChave")
            d.urlChave = valor.trimmed();
    } else if (pai == u"infProt") {
        if (nome == u"nProt")
            d.nProt = valor;
        else if (nome == u"dhRecbto")
            d.dhRecbto = momento(valor);
        else if (nome == u"cStat")
            d.cStat = valor;
        else if (nome == u"xMsg")
            d.xMsg = valor;
    }
}

} // namespace

std::optional<DadosDanfce> le_danfce(const QByteArray &xml, QString *erro)
{
    // Stores the reason when erro is given and returns std::nullopt, which converts to the
    // function's optional result.
    const auto falha = [erro](const QString &motivo) {
        if (erro)
            *erro = motivo;
        return std::nullopt;
    };
    DadosDanfce d;
    bool temInfNFe = false;
    // The open element names from the root down; the parent of the element being closed is the
    // next-to-last entry.
    QStringList pilha;
    // The text is accumulated across Characters events because the reader can deliver one
    // element's text in several pieces.
    QString texto;
    QXmlStreamReader leitor(xml);
    while (!leitor.atEnd()) {
        switch (leitor.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString nome = leitor.name().toString();
            // Only one document: an nfeProc holds exactly one NFe.
            if (nome == u"infNFe" && !temInfNFe) {
                temInfNFe = true;
                const QString id = leitor.attributes().value(QStringLiteral("Id")).toString();
                // An Id of "NFe" followed by 44 digits leaves the 44 digits; an Id without that
                // prefix is kept whole and checked later.
                d.chave = id.startsWith(u"NFe") ? id.mid(3) : id;
            } else if (nome == u"det" && pilha.value(pilha.size() - 1) == u"infNFe") {
                ItemDanfce item;
                item.nItem = leitor.attributes().value(QStringLiteral("nItem")).toInt();
                d.itens << item;
            } else if (nome == u"detPag") {
                d.pagamentos << PagamentoDanfce{};
            }
            // The name is pushed after the checks above, so those checks still see the parent as
            // the stack top.
            pilha << nome;
            texto.clear();
            break;
        }
        case QXmlStreamReader::Characters:
            texto += leitor.text();
            break;
        case QXmlStreamReader::EndElement:
            // The root has no parent and is not stored; a container's closing also reaches guarda,
            // but container names match no field.
            if (pilha.size() >= 2)
                guarda(d, pilha.at(pilha.size() - 2), pilha.last(), texto);
            pilha.removeLast();
            texto.clear();
            break;
        default:
            break;
        }
    }
    if (leitor.hasError())
        return falha(QStringLiteral("XML da NFC-e inválido: %1 (linha %2)")
                         .arg(leitor.errorString())
                         .arg(leitor.lineNumber()));
    if (!temInfNFe)
        return falha(QStringLiteral("O arquivo não contém uma NFC-e (falta infNFe)."));
    // mod defaults to 65, so only a document whose ide states another model is rejected here.
    if (d.mod != 65)
        return falha(QStringLiteral("O documento não é uma NFC-e (modelo %1).").arg(d.mod));
    // so_numeros is applied to the stripped key, and its size must be exactly 44.
    if (d.chave.size() != 44 || !so_numeros(d.chave))
        return falha(QStringLiteral("A chave de acesso da NFC-e é inválida: %1").arg(d.chave));
    if (d.itens.isEmpty())
        return falha(QStringLiteral("A NFC-e não tem itens."));
    return d;
}

QString descricao_pagamento(const QString &tPag, const QString &xPag)
{
    static const std::pair<const char *, const char *> tabela[] = {
        {"01", "Dinheiro"},
        {"02", "Cheque"},
        {"03", "Cartão de Crédito"},
        {"04", "Cartão de Débito"},
        {"05", "Crédito Loja"},
        {"10", "Vale Alimentação"},
        {"11", "Vale Refeição"},
        {"12", "Vale Presente"},
        {"13", "Vale Combustível"},
        {"15", "Boleto Bancário"},
        {"16", "Depósito Bancário"},
        {"17", "Pagamento Instantâneo (PIX) - Dinâmico"},
        {"18", "Transferência bancária, Carteira Digital"},
        {"19", "Programa de fidelidade, Cashback, Crédito Virtual"},
        {"20", "Pagamento Instantâneo (PIX) - Estático"},
        {"90", "Sem pagamento"},
    };
    const QString codigo = tPag.trimmed();
    // Code 99 skips the table, and a code missing from the table also falls through. For example
    // "03" gives "Cartão de Crédito", while "99" with an empty xPag gives "Outros".
    if (codigo != u"99")
        for (const auto &[c, descricao] : tabela)
            if (codigo == QLatin1StringView(c))
                return QString::fromUtf8(descricao);
    return xPag.trimmed().isEmpty() ? QStringLiteral("Outros") : xPag.trimmed();
}

QString chave_em_grupos(const QString &chave)
{
    QStringList grupos;
    // A 44-digit key yields 11 groups; a length that is not a multiple of 4 leaves a shorter last
    // group, and an empty key gives an empty string.
    for (qsizetype i = 0; i < chave.size(); i += 4)
        grupos << chave.mid(i, 4);
    return grupos.join(u' ');
}

namespace LinhasDanfce {

QString dataHora(const QDateTime &momento)
{
    // The document's own offset is the shop's local time: printed as written.
    return momento.isValid() ? momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")) : QString();
}

QString dinheiro(double valor)
{
    return valor_na_tela(valor, 2);
}

QString cnpjEmitente(const DadosDanfce &d)
{
    // CNPJ takes precedence; without one the line says "CPF:" even when emitCpf is also empty.
    QString linha = !d.emitCnpj.isEmpty() ? QStringLiteral("CNPJ: ") + formata_cnpj(d.emitCnpj)
                                          : QStringLiteral("CPF: ") + formata_cpf(d.emitCpf);
    if (!d.emitIe.isEmpty())
        linha += QStringLiteral(" IE: ") + d.emitIe;
    return linha;
}

QString consumidor(const DadosDanfce &d)
{
    QString linha;
    // The first identification present wins in this order: CNPJ, CPF, foreign id. With none, the
    // fixed text is returned without the name.
    if (!d.destCnpj.isEmpty())
        linha = QStringLiteral("CONSUMIDOR CNPJ: ") + formata_cnpj(d.destCnpj);
    else if (!d.destCpf.isEmpty())
        linha = QStringLiteral("CONSUMIDOR CPF: ") + formata_cpf(d.destCpf);
    else if (!d.destIdEstrangeiro.isEmpty())
        linha = QStringLiteral("CONSUMIDOR Id. Estrangeiro: ") + d.destIdEstrangeiro;
    else
        return TextosDanfce::consumidorNaoIdentificado;
    if (!d.destNome.isEmpty())
        linha += u' ' + d.destNome;
    return linha;
}

QString identificacao(const DadosDanfce &d)
{
    return QStringLiteral("NFC-e nº %1 Série %2 %3").arg(d.nNF, d.serie, dataHora(d.dhEmi));
}

QList<std::pair<QString, QString>> totais(const DadosDanfce &d)
{
    QList<std::pair<QString, QString>> linhas{{TextosDanfce::qtdeItens, QString::number(d.itens.size())},
                                              {TextosDanfce::valorTotal, dinheiro(d.vProd)}};
    // The discount is negated so it prints as a subtraction. For example, vDesc 1.5 gives
    // "Desconto R$" with dinheiro(-1.5), and the additions keep their sign.
    const std::pair<QString, double> ajustes[] = {{QStringLiteral("Desconto R$"), -d.vDesc},
                                                  {QStringLiteral("Frete R$"), d.vFrete},
                                                  {QStringLiteral("Seguro R$"), d.vSeg},
                                                  {QStringLiteral("Outras despesas R$"), d.vOutro}};
    for (const auto &[legenda, valor] : ajustes)
        if (arredonda_abnt(valor, 2) != 0)
            linhas.append({legenda, dinheiro(valor)});
    // The count, the gross total and the amount to pay always appear; only the adjustments are
    // optional.
    linhas.append({TextosDanfce::valorPagar, dinheiro(d.vNF)});
    return linhas;
}

QString tributos(const DadosDanfce &d)
{
    // Empty when the value rounds to zero, so the receipt can skip the line entirely.
    if (arredonda_abnt(d.vTotTrib, 2) == 0)
        return {};
    return QStringLiteral("Tributos Totais Incidentes (Lei Federal 12.741/2012): R$ ") + dinheiro(d.vTotTrib);
}

} // namespace LinhasDanfce

} // namespace orvex

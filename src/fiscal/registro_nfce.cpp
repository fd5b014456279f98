/*
 * Keeps NFC-e records: the XML files in the data folder and the `nfce` rows with their items
 * (`nfce1`), payments (`nfce2`) and web-service log (`nfce4`). `GravarNFCe` first checks with
 * `numero_ocupado` that the number is free. It then writes the file, parses the signed XML with
 * the streaming `le` into a `Leitura`, and writes or rewrites all rows of that number in one
 * transaction. `nfce_emitida` answers which row issued a number, and `registra_retorno_nfce`
 * appends one logged answer of the authoriser. The row's `numero` returned here is the key that
 * the item, payment and log tables share.
 */
#include "registro_nfce.h"

#include "danfce.h"
#include "emissao_nfce.h"

#include "data/banco.h"
#include "data/contadores.h"
#include "net/arquivos.h"

#include <QHash>
#include <QXmlStreamReader>

namespace orvex {

namespace {

// The figures of a document the rows keep, read back from its XML.
struct Leitura {
    QDateTime dhEmi;
    QString xNomeDest;
    QHash<QString, double> totais; // ICMSTot
    struct Item {
        // Keyed by local name; when a name appears twice inside one `det`, only its first text is
        // kept.
        QHash<QString, QString> campos; // prod and the taxes' rates
        QString cstIcms, cstPis, cstCofins;
    };
    QList<Item> itens;
    // One (tPag, vPag) pair per `detPag`, in document order; a missing child leaves an empty code
    // or 0.
    QList<std::pair<QString, double>> pagamentos;
};

// Walks the XML once and keeps a stack of open element names. A text node is sorted by its
// innermost element and by whether certain ancestors are on the stack at any depth.
Leitura le(const QByteArray &xml)
{
    Leitura l;
    QXmlStreamReader r(xml);
    QStringList pilha;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const QString nome = r.name().toString();
            pilha << nome;
            // A new item or payment is opened at its start tag, so the texts that follow are
            // written into `last()`.
            if (nome == u"det")
                l.itens << Leitura::Item{};
            else if (nome == u"detPag")
                l.pagamentos << std::pair{QString(), 0.0};
            continue;
        }
        if (r.isEndElement()) {
            pilha.removeLast();
            continue;
        }
        // Whitespace between tags and text outside every element are ignored.
        if (!r.isCharacters() || r.isWhitespace() || pilha.isEmpty())
            continue;
        const QString nome = pilha.last();
        const QString texto = r.text().toString();
        if (pilha.contains(u"ide"_qs) && nome == u"dhEmi")
            l.dhEmi = QDateTime::fromString(texto, Qt::ISODate);
        else if (pilha.contains(u"dest"_qs) && nome == u"xNome")
            l.xNomeDest = texto;
        else if (pilha.contains(u"ICMSTot"_qs))
            l.totais.insert(nome, texto.toDouble());
        else if (pilha.contains(u"detPag"_qs) && !l.pagamentos.isEmpty() && nome == u"tPag")
            l.pagamentos.last().first = texto;
        else if (pilha.contains(u"detPag"_qs) && !l.pagamentos.isEmpty() && nome == u"vPag")
            l.pagamentos.last().second = texto.toDouble();
        else if (pilha.contains(u"det"_qs) && !l.itens.isEmpty()) {
            Leitura::Item &i = l.itens.last();
            // The ICMS code is read from either CST or CSOSN. PIS and COFINS each have their own
            // CST, so the three codes do not collide under one name in `campos`.
            if (pilha.contains(u"ICMS"_qs) && (nome == u"CST" || nome == u"CSOSN"))
                i.cstIcms = texto;
            else if (pilha.contains(u"PIS"_qs) && nome == u"CST")
                i.cstPis = texto;
            else if (pilha.contains(u"COFINS"_qs) && nome == u"CST")
                i.cstCofins = texto;
            else if (!i.campos.contains(nome))
                i.campos.insert(nome, texto);
        }
    }
    return l;
}

} // namespace

QString pasta_xml_nfce(const QString &pastaDados)
{
    // Joined with a backslash and no check of its own: "C:\dados" gives "C:\dados\xml\nfce", and a
    // trailing backslash in `pastaDados` would be doubled.
    return pastaDados + QStringLiteral("\\xml\\nfce");
}

QByteArray nfe_proc(const QByteArray &nfe, const QByteArray &protNFe)
{
    // The signed document and the protocol are joined byte for byte inside a fixed nfeProc root,
    // without re-parsing either one.
    return QByteArrayLiteral("<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">") + nfe + protNFe +
           "</nfeProc>";
}

// Several rows may share a number; the highest `numero` that is still issued is returned. A number
// below 1 returns nothing without a query, and so does a failed query.
std::optional<int> nfce_emitida(const Banco &loja, int nNF)
{
    if (nNF < 1)
        return std::nullopt;
    auto q = loja.consulta(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero = ? "
                                          "AND (NFCe_Transmitida IS TRUE OR NFCE_Emitida_em_Contingencia IS TRUE) "
                                          "AND NFCE_Numero_Inutilizado IS NOT TRUE AND NFCe_Denegada IS NOT TRUE "
                                          "ORDER BY numero DESC"),
                           {nNF});
    if (q && q->next())
        return q->value(0).toInt();
    return std::nullopt;
}

// Each row of the number is examined in turn. A row with the same key is the document itself and
// is skipped, so building the same key again is never blocked. An unissued row of the same sale
// under another key does not occupy the number either, and is overwritten later. A row that was
// issued in any way, or that belongs to another sale, occupies it.
std::optional<QString> numero_ocupado(const Banco &loja, int nNF, const QString &chave, qlonglong venda)
{
    auto q = loja.consulta(QStringLiteral("SELECT nfce_chave, NFCE_Numero_da_Venda, NFCe_Transmitida, "
                                          "NFCE_Emitida_em_Contingencia, nfce_cancelada, NFCE_Numero_Inutilizado "
                                          "FROM nfce WHERE nfce_numero = ?"),
                           {nNF});
    while (q && q->next()) {
        const QString outra = q->value(0).toString();
        if (outra == chave)
            continue;
        const bool emitida = q->value(2).toBool() || q->value(3).toBool() || q->value(4).toBool() || q->value(5).toBool();
        if (emitida || q->value(1).toLongLong() != venda)
            return outra.isEmpty() ? QStringLiteral("(sem chave)") : outra;
    }
    return std::nullopt;
}

std::optional<int> GravarNFCe(const Banco &loja, ArquivosDados &arquivos, const QString &pastaDados, const NfceAssinada &nfce,
                              qlonglong venda, int cliente, const std::optional<ProtocoloNfce> &protocolo, QString *erro)
{
    // Always returns an empty optional. The message goes to `erro` only when the caller passed
    // one.
    auto falha = [erro](const QString &mensagem) {
        if (erro)
            *erro = mensagem;
        return std::nullopt;
    };
    // Another document's number is never taken over, nor its files.
    if (const auto outra = numero_ocupado(loja, nfce.nNF, nfce.chave, venda))
        return falha(QStringLiteral("O número %1 já pertence à NFC-e de chave %2.").arg(nfce.nNF).arg(*outra));
    // The row records both names. With a protocol, nNF 123 records "nfce-123.xml" as not sent and
    // "<chave>.xml" as sent, but only the second file is written by this call. Without a protocol
    // both columns hold "nfce-123.xml".
    const QString naoEnviado = QStringLiteral("nfce-%1.xml").arg(nfce.nNF);
    const QString enviado = protocolo ? nfce.chave + QStringLiteral(".xml") : naoEnviado;
    const QByteArray conteudo = protocolo ? nfe_proc(nfce.xml, protocolo->protNFe) : nfce.xml;
    // The file is written before any row. A failure here returns before the database is touched.
    if (!arquivos.envia_texto(QString::fromUtf8(conteudo), pasta_xml_nfce(pastaDados), enviado))
        return falha(QStringLiteral("Não foi possível gravar o XML da NFC-e %1 na pasta de dados.").arg(nfce.nNF));

    // The rows' figures come from the signed document, not from the nfeProc that was just written.
    const Leitura l = le(nfce.xml);
    // Uses the number, not the key, so a number built again under a new key reuses and rewrites
    // the same row.
    auto existente = loja.consulta(QStringLiteral("SELECT numero FROM nfce WHERE nfce_numero = ?"), {nfce.nNF}, erro);
    if (!existente)
        return std::nullopt;
    // The same number built again rewrites its row.
    const bool reescrita = existente->next();
    std::optional<int> numero;
    if (reescrita)
        numero = existente->value(0).toInt();
    else if (!(numero = proximo_sequencial(loja, Contador::NFCe, erro)))
        return std::nullopt;

    // A total missing from ICMSTot reads as 0.0, the default of `QHash::value`.
    auto total = [&l](const char *nome) { return l.totais.value(QString::fromLatin1(nome)); };
    const Valores linha = {
        {QStringLiteral("nfce_numero"), nfce.nNF},
        {QStringLiteral("nfce_data_emissao"), l.dhEmi.date()},
        {QStringLiteral("nfce_hora_emissao"), l.dhEmi.time()},
        {QStringLiteral("destinatario_codigo"), cliente > 0 ? cliente : 1},
        {QStringLiteral("destinatario_nome"), l.xNomeDest},
        {QStringLiteral("total_vl_prod"), total("vProd")},
        {QStringLiteral("total_vl_desconto"), total("vDesc")},
        {QStringLiteral("total_base_icms"), total("vBC")},
        {QStringLiteral("total_vl_icms"), total("vICMS")},
        {QStringLiteral("total_base_st"), total("vBCST")},
        {QStringLiteral("total_vl_st"), total("vST")},
        {QStringLiteral("total_vl_seguro"), total("vSeg")},
        {QStringLiteral("total_vl_despesas"), total("vOutro")},
        {QStringLiteral("total_base_pis"), total("vBC")},
        {QStringLiteral("total_vl_pis"), total("vPIS")},
        {QStringLiteral("total_base_cofins"), total("vBC")},
        {QStringLiteral("total_vl_cofins"), total("vCOFINS")},
        {QStringLiteral("NFCe_Transmitida"), protocolo.has_value()},
        {QStringLiteral("NFCE_Emitida_em_Contingencia"), nfce.tpEmis == 9},
        {QStringLiteral("NFCE_Numero_da_Venda"), venda},
        {QStringLiteral("NFCE_protocolo"), protocolo ? protocolo->nProt : QString()},
        {QStringLiteral("nfce_chave"), nfce.chave},
        {QStringLiteral("arquivo_XML_Enviado"), enviado},
        {QStringLiteral("arquivo_XML_nao_Enviado"), naoEnviado},
    };
    // Everything from here to the commit is one transaction: the header, the items and the
    // payments are all written, or none of them.
    Transacao t(loja);
    if (reescrita) {
        // When a row is rewritten, its old items and payments are removed first, so the new XML's
        // lists replace them rather than being added to them.
        t.executa(QStringLiteral("DELETE FROM nfce1 WHERE numero = ?"), {*numero});
        t.executa(QStringLiteral("DELETE FROM nfce2 WHERE numero = ?"), {*numero});
        t.atualiza(QStringLiteral("nfce"), linha, QStringLiteral("numero = ?"), {*numero});
    } else {
        Valores nova = linha;
        // A new row gets the sequential key in front of the other columns.
        nova.prepend(qMakePair(QStringLiteral("numero"), QVariant(*numero)));
        t.insere(QStringLiteral("nfce"), nova);
    }
    for (const Leitura::Item &i : l.itens) {
        auto campo = [&i](const char *nome) { return i.campos.value(QString::fromLatin1(nome)); };
        auto valor = [&campo](const char *nome) { return campo(nome).toDouble(); };
        // The item is matched to a product through `ref` = cProd, taking the lowest `codigo`. With
        // no match the column is stored as null.
        auto produto = loja.consulta(QStringLiteral("SELECT codigo FROM produtos WHERE ref = ? ORDER BY codigo"), {campo("cProd")});
        const QVariant codigo = produto && produto->next() ? produto->value(0) : QVariant();
        const double vUnCom = valor("vUnCom");
        t.insere(QStringLiteral("nfce1"),
                 {{QStringLiteral("numero"), *numero},
                  {QStringLiteral("cfop"), campo("CFOP")},
                  {QStringLiteral("codigo"), codigo},
                  {QStringLiteral("ref"), campo("cProd")},
                  {QStringLiteral("descricao"), campo("xProd")},
                  {QStringLiteral("un"), campo("uCom")},
                  {QStringLiteral("barra"), campo("cEAN")},
                  {QStringLiteral("cst_csosn"), i.cstIcms},
                  {QStringLiteral("ncm"), campo("NCM")},
                  {QStringLiteral("cst_pis"), i.cstPis},
                  {QStringLiteral("cst_cofins"), i.cstCofins},
                  {QStringLiteral("qtde"), valor("qCom")},
                  {QStringLiteral("valor_bruto_unitario"), vUnCom},
                  {QStringLiteral("desconto_percentual"), vUnCom != 0 ? valor("vDesc") / vUnCom * 100.0 : 0.0},
                  {QStringLiteral("desconto_valor"), valor("vDesc")},
                  {QStringLiteral("valor_liquido_unitario"), valor("qCom") != 0 ? valor("vProd") / valor("qCom") : 0.0},
                  {QStringLiteral("aliquota_icms"), valor("pICMS")},
                  {QStringLiteral("aliquota_pis"), valor("pPIS")},
                  {QStringLiteral("aliquota_cofins"), valor("pCOFINS")},
                  {QStringLiteral("vBCSTRet"), valor("vBCSTRet")},
                  {QStringLiteral("vICMSSTRet"), valor("vICMSSTRet")},
                  {QStringLiteral("pST"), valor("pST")}});
    }
    // Each payment's tPag code is stored as the text `descricao_pagamento` gives for it.
    for (const auto &[tPag, vPag] : l.pagamentos)
        t.insere(QStringLiteral("nfce2"), {{QStringLiteral("numero"), *numero},
                                           {QStringLiteral("forma"), descricao_pagamento(tPag)},
                                           {QStringLiteral("valor"), vPag}});
    // On a failed commit the transaction's own message is returned and no row change stays. The
    // XML file written earlier remains.
    if (!t.commit())
        return falha(t.erro());
    return numero;
}

bool registra_retorno_nfce(const Banco &loja, int numero, const QDateTime &momento, int cStat, const QString &xMotivo,
                           const QString &operacao, const QString &protocolo, QString *erro)
{
    // The texts are cut to 200, 100 and 50 characters before the insert.
    return loja.insere(QStringLiteral("nfce4"),
                       {{QStringLiteral("numero"), numero},
                        {QStringLiteral("data"), momento.date()},
                        {QStringLiteral("hora"), momento.time()},
                        {QStringLiteral("cStat"), cStat},
                        {QStringLiteral("cMotivo"), xMotivo.left(200)},
                        {QStringLiteral("obs"), operacao.left(100)},
                        {QStringLiteral("protocolo"), protocolo.left(50)}},
                       erro);
}

} // namespace orvex

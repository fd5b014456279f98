/*
 * Builds the XML of an NFC-e (model 65, layout 4.00) for one sale in the shop's database. It
 * returns the XML with its access key, environment, state, total and issue time, or nothing with a
 * message in `erro`. gera_nfce reads the sale header and the shop and fiscal configuration, then
 * turns each product line into an Item with its tax profile. It spreads the sale's rounding as
 * discount, derives approximate taxes and PIS/COFINS, may append services and expenses as further
 * items, and reads the payments into Pagamento records balanced against the total. It then writes
 * every group in order through Escritor. The escreve* helpers each write one tax group of an item,
 * and preencheReforma fills the reform values only once the discounts and PIS/COFINS are final,
 * because its base depends on them.
 */
#include "gerador_nfce.h"

#include "chave_acesso.h"
#include "perfil_tributario.h"

#include "data/banco.h"
#include "data/catalogo.h"
#include "data/funcoes.h"
#include "sale/valores_venda.h"

#include <QHash>
#include <QSqlRecord>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace orvex {

namespace {

// Replaces the first item's description when tpAmb is 2, the test environment.
const QString homologacao = QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// Money rounding used throughout: two places by arredonda_abnt, so every total is built from
// already-rounded parts.
double dois(double v)
{
    return arredonda_abnt(v, 2);
}

// Always two decimals in the text, e.g. 3.5 becomes "3.50"; every money field of the document is
// written this way.
QString dinheiro(double v)
{
    return QString::number(dois(v), 'f', 2);
}

// Rounds to `casas` places and always writes that many, so 1.5 with 4 becomes "1.5000"; used for
// rates, quantities and unit prices.
QString decimais(double v, int casas)
{
    return QString::number(arredonda_abnt(v, casas), 'f', casas);
}

// Free text as the layout takes it: no control characters, no spaces at the
// ends, within the element's size.
QString texto(const QString &s, int maximo)
{
    QString t = s;
    // Control characters below 0x20, such as tab and newline, become spaces first so simplified()
    // collapses them with the other whitespace.
    for (QChar &c : t)
        if (c.unicode() < 0x20)
            c = u' ';
    // Trimmed again after the cut because the cut can end on a space: "ab  cd" with maximo 3
    // simplifies to "ab cd", is cut to "ab " and ends as "ab".
    return t.simplified().left(maximo).trimmed();
}

// A CFOP of the profile is its three-digit suffix; a full one is kept.
QString cfopDaVenda(const QString &cfop)
{
    const QString c = so_digitos(cfop);
    // A profile value "102" becomes "5102"; a full "5.102" reduces to the digits "5102" and is
    // kept as it is.
    return c.size() == 4 ? c : QStringLiteral("5") + c;
}

// One det of the document. It holds the fields written under prod, then the figures each tax group
// needs; vDesc ends up as the line's own discount plus its share of the sale's rounding.
struct Item {
    QString cProd, cEAN, xProd, NCM, CEST, CFOP, cBenef, uCom, uTrib, infAdProd;
    // vFrete and vOutro stay zero except on the first item, which gets the sale's freight and
    // charges.
    double qCom = 0, vUnCom = 0, qTrib = 0, vUnTrib = 0, vProd = 0, vDesc = 0, vFrete = 0, vOutro = 0;
    double vTotTrib = 0;
    // ICMS
    QString icms;    // the code as the profile has it
    // Set for items made from the sale's services; outside crt 0 it makes escreveIcms write CST 00
    // whatever the profile says.
    bool servico = false;
    // Origin digit copied into every ICMS group.
    int orig = 0;
    // Retained-ST and effective figures, filled only for profile codes 500, 60 and 060; zero for
    // every other item.
    double vBCSTRet = 0, pST = 0, vICMSSTRet = 0, pRedBCEfet = 0, vBCEfet = 0, pICMSEfet = 0, vICMSEfet = 0;
    // PIS and COFINS
    QString cstPisCofins = QStringLiteral("07");
    // The CST above starts as "07", which product items replace with the profile's and which
    // service and expense items keep, so they fall into the not-taxed group. These values are
    // filled only for CST 01 and 99, from the line's net after all discounts.
    double vBCPisCofins = 0, pPIS = 0, vPIS = 0, pCOFINS = 0, vCOFINS = 0;
    // fuel
    QString cProdANP, descANP, UFCons;
    // the 2026 tax reform: IS, and IBS (state and city) with CBS
    struct Parcela {
        // One IBS or CBS share: its rate, deferral, returned tax, reduction and the value over
        // vBCIBSCBS.
        double aliquota = 0, pDif = 0, vDif = 0, vDevTrib = 0, pRedAliq = 0, pAliqEfet = 0, valor = 0;
    };
    // Empty codes mean the IS or IBS/CBS group is left out of the item.
    QString CSTIS, cClassTribIS, CSTIBSCBS, cClassTrib;
    double vBCIS = 0, pIS = 0, pISEspec = 0, vIS = 0, vBCIBSCBS = 0;
    Parcela ibsUf, ibsMun, cbs;
};

// One detPag. tpIntegra 1 or 2 makes the card group appear, 0 leaves it out.
struct Pagamento {
    QString tPag, xPag, cnpj, tBand, cAut;
    int tpIntegra = 0;
    double vPag = 0;
};

// Thin wrapper over QXmlStreamWriter that writes in open/element/close form. Every abre must be
// matched by one fecha, and the tax helpers below close both their inner group and the enclosing
// tax element.
class Escritor
{
public:
    // Writes into the caller's byte array as it goes, so the array must outlive the writer.
    explicit Escritor(QByteArray *saida) : m_xml(saida) {}
    void abre(const QString &nome) { m_xml.writeStartElement(nome); }
    void fecha() { m_xml.writeEndElement(); }
    void atributo(const QString &nome, const QString &valor) { m_xml.writeAttribute(nome, valor); }
    void e(const QString &nome, const QString &valor) { m_xml.writeTextElement(nome, valor); }
    // Optional elements: written only with a value.
    void opcional(const QString &nome, const QString &valor)
    {
        // For elements the layout lets be absent: an empty value writes nothing rather than an
        // empty tag.
        if (!valor.isEmpty())
            e(nome, valor);
    }
    QXmlStreamWriter &xml() { return m_xml; }

private:
    QXmlStreamWriter m_xml;
};

void escreveIcms(Escritor &w, const Item &i, int crt)
{
    const QString codigo = i.icms.trimmed();
    // Codes 500, 60 and 060 all mean tax retained by substitution and are recognised under either
    // regime. A profile "060" becomes CSOSN 500 when crt is 0 and CST 60 otherwise.
    const bool retido = codigo == u"500" || codigo == u"60" || codigo == u"060";
    const QString orig = QString::number(i.orig);
    // Writes the retained-ST figures taken from the item, the only ICMS values here that are not
    // fixed zeros.
    auto st = [&] {
        w.e(QStringLiteral("vBCSTRet"), dinheiro(i.vBCSTRet));
        w.e(QStringLiteral("pST"), decimais(i.pST, 4));
        w.e(QStringLiteral("vICMSSTRet"), dinheiro(i.vICMSSTRet));
        w.e(QStringLiteral("pRedBCEfet"), decimais(i.pRedBCEfet, 4));
        w.e(QStringLiteral("vBCEfet"), dinheiro(i.vBCEfet));
        w.e(QStringLiteral("pICMSEfet"), decimais(i.pICMSEfet, 4));
        w.e(QStringLiteral("vICMSEfet"), dinheiro(i.vICMSEfet));
    };
    // Own-ICMS fields as zeros with modBC 3; `reducao` adds pRedBC for the two groups whose layout
    // has it, 20 and 70.
    auto base = [&](bool reducao) {
        w.e(QStringLiteral("modBC"), QStringLiteral("3"));
        if (reducao)
            w.e(QStringLiteral("pRedBC"), QStringLiteral("0.00"));
        w.e(QStringLiteral("vBC"), QStringLiteral("0.00"));
        w.e(QStringLiteral("pICMS"), QStringLiteral("0.00"));
        w.e(QStringLiteral("vICMS"), QStringLiteral("0.00"));
    };
    // Substitution base fields, all zero with modBCST 3.
    auto baseSt = [&] {
        w.e(QStringLiteral("modBCST"), QStringLiteral("3"));
        w.e(QStringLiteral("vBCST"), QStringLiteral("0.00"));
        w.e(QStringLiteral("pICMSST"), QStringLiteral("0.00"));
        w.e(QStringLiteral("vICMSST"), QStringLiteral("0.00"));
    };
    // Opens the outer ICMS element; each branch below opens one inner group, and the two fecha
    // calls at each exit close both.
    w.abre(QStringLiteral("ICMS"));
    // crt 0 is written as CRT 1 in emit, the Simples Nacional regime, which reports a CSOSN
    // instead of a CST.
    if (crt == 0) {
        const QString csosn = retido ? QStringLiteral("500") : codigo;
        auto grupo = [&](const QString &nome) {
            w.abre(nome);
            w.e(QStringLiteral("orig"), orig);
            w.e(QStringLiteral("CSOSN"), csosn);
        };
        if (csosn == u"101") {
            grupo(QStringLiteral("ICMSSN101"));
            w.e(QStringLiteral("pCredSN"), QStringLiteral("0.00"));
            w.e(QStringLiteral("vCredICMSSN"), QStringLiteral("0.00"));
        } else if (csosn == u"102" || csosn == u"103" || csosn == u"300" || csosn == u"400") {
            // These four codes share ICMSSN102, which carries only orig and CSOSN.
            grupo(QStringLiteral("ICMSSN102"));
        } else if (csosn == u"201") {
            grupo(QStringLiteral("ICMSSN201"));
            baseSt();
            w.e(QStringLiteral("pCredSN"), QStringLiteral("0.00"));
            w.e(QStringLiteral("vCredICMSSN"), QStringLiteral("0.00"));
        } else if (csosn == u"202" || csosn == u"203") {
            grupo(QStringLiteral("ICMSSN202"));
            baseSt();
        } else if (csosn == u"500") {
            grupo(QStringLiteral("ICMSSN500"));
            st();
        } else {
            // 900 and any code the layout does not know: "others", values zero.
            w.abre(QStringLiteral("ICMSSN900"));
            // The CSOSN written is forced to 900, so an unknown code still fits this group.
            w.e(QStringLiteral("orig"), orig);
            w.e(QStringLiteral("CSOSN"), QStringLiteral("900"));
            base(false);
        }
        // Closes the inner group and ICMS; the return keeps the CST path below from running.
        w.fecha();
        w.fecha();
        return;
    }
    // The profile's code carries the origin in front of the CST.
    QString cst = retido ? QStringLiteral("60") : (codigo.size() == 3 ? codigo.mid(1) : codigo);
    // Before this, a three-digit profile code such as "040" has lost its leading origin digit and
    // become "40", while a two-digit "41" stays "41".
    if (i.servico)
        cst = QStringLiteral("00");
    auto grupo = [&](const QString &nome) {
        w.abre(nome);
        w.e(QStringLiteral("orig"), orig);
        w.e(QStringLiteral("CST"), cst);
    };
    if (cst == u"00") {
        grupo(QStringLiteral("ICMS00"));
        base(false);
    } else if (cst == u"10") {
        grupo(QStringLiteral("ICMS10"));
        base(false);
        baseSt();
    } else if (cst == u"20") {
        grupo(QStringLiteral("ICMS20"));
        base(true);
    } else if (cst == u"30") {
        grupo(QStringLiteral("ICMS30"));
        baseSt();
    } else if (cst == u"40" || cst == u"41" || cst == u"50") {
        // All three codes share ICMS40, which has no value fields.
        grupo(QStringLiteral("ICMS40"));
    } else if (cst == u"51") {
        grupo(QStringLiteral("ICMS51"));
    } else if (cst == u"60") {
        grupo(QStringLiteral("ICMS60"));
        st();
    } else if (cst == u"70") {
        grupo(QStringLiteral("ICMS70"));
        base(true);
        baseSt();
    } else {
        // Any code not matched above, 90 itself included, becomes ICMS90 with its CST rewritten to
        // 90 and zero values.
        cst = QStringLiteral("90");
        grupo(QStringLiteral("ICMS90"));
        base(false);
    }
    // Closes the inner group, then ICMS.
    w.fecha();
    w.fecha();
}

// PIS or COFINS by its CST: with rate (01, 02), by quantity (03), not taxed
// (04 to 09) or others (49 to 99). Only 01 and 99 carry values.
void escrevePisCofins(Escritor &w, const QString &tributo, const Item &i)
{
    const bool pis = tributo == u"PIS";
    // Normalises the CST to two digits: "7" and "07" both give "07", and text that is not a number
    // gives "00".
    const QString cst = QStringLiteral("%1").arg(i.cstPisCofins.toInt(), 2, 10, QChar(u'0'));
    const int n = cst.toInt();
    const double aliquota = pis ? i.pPIS : i.pCOFINS;
    const double valor = pis ? i.vPIS : i.vCOFINS;
    // Only CST 01 and 99 write the item's base, rate and value; 02 and the other codes that go to
    // the Outr group write zeros in the same fields.
    const bool comValores = n == 1 || n == 99;
    w.abre(tributo);
    auto valores = [&] {
        w.e(QStringLiteral("vBC"), dinheiro(comValores ? i.vBCPisCofins : 0));
        w.e(QStringLiteral("p") + tributo, decimais(comValores ? aliquota : 0, 4));
        w.e(QStringLiteral("v") + tributo, dinheiro(comValores ? valor : 0));
    };
    // The group name is built from the tax name, e.g. PISAliq or COFINSAliq, and the value element
    // likewise becomes vPIS or vCOFINS.
    if (n == 1 || n == 2) {
        w.abre(tributo + QStringLiteral("Aliq"));
        w.e(QStringLiteral("CST"), cst);
        valores();
    } else if (n == 3) {
        w.abre(tributo + QStringLiteral("Qtde"));
        w.e(QStringLiteral("CST"), cst);
        // The quantity-based CST 03 is written with zero base and zero rate.
        w.e(QStringLiteral("qBCProd"), QStringLiteral("0.0000"));
        w.e(QStringLiteral("vAliqProd"), QStringLiteral("0.0000"));
        w.e(QStringLiteral("v") + tributo, QStringLiteral("0.00"));
    } else if (n >= 4 && n <= 9) {
        w.abre(tributo + QStringLiteral("NT"));
        w.e(QStringLiteral("CST"), cst);
    } else {
        w.abre(tributo + QStringLiteral("Outr"));
        // Codes from 10 to 48, and 0 from an unreadable CST, are written as 99. Values go in only
        // when the code read was 01 or 99.
        w.e(QStringLiteral("CST"), n >= 49 ? cst : QStringLiteral("99"));
        valores();
    }
    // Closes the inner group and the PIS or COFINS element.
    w.fecha();
    w.fecha();
}

// The reform groups of an item: IS, then IBS and CBS, from the product's
// rates; each goes only when its codes are set.
void escreveReforma(Escritor &w, const Item &i)
{
    // IS goes only when preencheReforma kept both its CST and its class code; otherwise CSTIS has
    // been cleared.
    if (!i.CSTIS.isEmpty()) {
        w.abre(QStringLiteral("IS"));
        w.e(QStringLiteral("CSTIS"), i.CSTIS);
        w.e(QStringLiteral("cClassTribIS"), i.cClassTribIS);
        w.e(QStringLiteral("vBCIS"), dinheiro(i.vBCIS));
        w.e(QStringLiteral("pIS"), decimais(i.pIS, 4));
        // The specific rate is optional in the group and is written only when positive.
        if (i.pISEspec > 0)
            w.e(QStringLiteral("pISEspec"), decimais(i.pISEspec, 4));
        // Quantity is the item's taxable quantity, under a fixed unit text.
        w.e(QStringLiteral("uTrib"), QStringLiteral("UNIDAD"));
        w.e(QStringLiteral("qTrib"), decimais(i.qTrib, 4));
        w.e(QStringLiteral("vIS"), dinheiro(i.vIS));
        w.fecha();
    }
    // Without IBS/CBS codes nothing more is written, although IS may already have been.
    if (i.CSTIBSCBS.isEmpty())
        return;
    // Writes one share: the rate first, then the deferral, returned-tax and reduction subgroups,
    // each only when its figure is positive, and the value last.
    auto parcela = [&](const QString &grupo, const QString &aliquota, const QString &valor, const Item::Parcela &p) {
        w.abre(grupo);
        w.e(aliquota, decimais(p.aliquota, 4));
        if (p.pDif > 0) {
            w.abre(QStringLiteral("gDif"));
            w.e(QStringLiteral("pDif"), decimais(p.pDif, 4));
            w.e(QStringLiteral("vDif"), dinheiro(p.vDif));
            w.fecha();
        }
        if (p.vDevTrib > 0) {
            w.abre(QStringLiteral("gDevTrib"));
            w.e(QStringLiteral("vDevTrib"), dinheiro(p.vDevTrib));
            w.fecha();
        }
        if (p.pRedAliq > 0 || p.pAliqEfet > 0) {
            w.abre(QStringLiteral("gRed"));
            w.e(QStringLiteral("pRedAliq"), decimais(p.pRedAliq, 4));
            w.e(QStringLiteral("pAliqEfet"), decimais(p.pAliqEfet, 4));
            w.fecha();
        }
        w.e(valor, dinheiro(p.valor));
        w.fecha();
    };
    w.abre(QStringLiteral("IBSCBS"));
    w.e(QStringLiteral("CST"), i.CSTIBSCBS);
    w.e(QStringLiteral("cClassTrib"), i.cClassTrib);
    w.abre(QStringLiteral("gIBSCBS"));
    w.e(QStringLiteral("vBC"), dinheiro(i.vBCIBSCBS));
    parcela(QStringLiteral("gIBSUF"), QStringLiteral("pIBSUF"), QStringLiteral("vIBSUF"), i.ibsUf);
    parcela(QStringLiteral("gIBSMun"), QStringLiteral("pIBSMun"), QStringLiteral("vIBSMun"), i.ibsMun);
    // vIBS adds the two shares after rounding each one, e.g. 0.09 + 0.00 = 0.09, the same way the
    // document totals add them.
    w.e(QStringLiteral("vIBS"), dinheiro(dois(i.ibsUf.valor) + dois(i.ibsMun.valor)));
    parcela(QStringLiteral("gCBS"), QStringLiteral("pCBS"), QStringLiteral("vCBS"), i.cbs);
    // Closes gIBSCBS, then IBSCBS.
    w.fecha();
    w.fecha();
}

// The city's IBGE code from the shop's city table, by name and state.
QString codigoCidade(const Banco &loja, const QString &cidade, const QString &uf)
{
    // Reads every city of the state and compares in code, with both names passed through
    // tira_acentos, trimming and upper case. The first match wins; no match or a failed query
    // gives an empty string, which callers reject because it does not have 7 characters.
    auto q = loja.consulta(QStringLiteral("SELECT id, cidade FROM cidades WHERE UPPER(uf) = ?"), {uf.trimmed().toUpper()});
    const QString procurada = tira_acentos(cidade).trimmed().toUpper();
    while (q && q->next())
        if (tira_acentos(q->value(1).toString()).trimmed().toUpper() == procurada)
            return q->value(0).toString();
    return {};
}

QString cep(const QString &s)
{
    const QString d = so_digitos(s);
    // Eight digits or nothing: "12345-678" gives "12345678", and a shorter value gives an empty
    // string.
    return d.size() == 8 ? d : QString();
}

// The item's reform values from the product's rates (`prod9`): IS over the
// line's total, IBS and CBS over its net less the other taxes plus IS.
void preencheReforma(const Banco &loja, int produto, Item &i)
{
    // With no row for the product, every reform field stays zero or empty, so escreveReforma
    // writes nothing for the item.
    auto q = loja.consulta(QStringLiteral("SELECT * FROM prod9 WHERE codigo = ?"), {produto});
    if (!q || !q->next())
        return;
    const QSqlRecord r = q->record();
    // A code is kept only with exactly the given number of digits, e.g. "000001" for a six-digit
    // class; anything else counts as unset.
    auto texto3 = [&r](const char *campo, int digitos) {
        const QString v = so_digitos(r.value(QString::fromLatin1(campo)).toString());
        return v.size() == digitos ? v : QString();
    };
    auto valor = [&r](const char *campo) { return r.value(QString::fromLatin1(campo)).toDouble(); };
    auto vazio = [&r](const char *campo) { return r.value(QString::fromLatin1(campo)).isNull(); };
    // A CST without its class code is cleared, so the group is never written half-filled.
    i.CSTIS = texto3("cstis", 3);
    i.cClassTribIS = texto3("cclasstribis", 6);
    if (i.cClassTribIS.isEmpty())
        i.CSTIS.clear();
    if (!i.CSTIS.isEmpty()) {
        // The IS base is the line's gross value before discounts.
        i.vBCIS = i.vProd;
        i.pIS = valor("aliqis");
        i.pISEspec = valor("aliqisespec");
        // E.g. pIS 2 on vProd 50.00 gives vIS 1.00.
        i.vIS = dois(i.pIS / 100.0 * i.vBCIS);
    }
    i.CSTIBSCBS = texto3("cstcbs", 3);
    i.cClassTrib = texto3("cclasstribcbs", 6);
    if (i.cClassTrib.isEmpty())
        i.CSTIBSCBS.clear();
    if (i.CSTIBSCBS.isEmpty())
        return;
    // The IBS/CBS base is the net of discounts, less the PIS and COFINS already computed, plus IS,
    // which is why gera_nfce calls this function last. E.g. 100.00 − 10.00 − 0.65 − 3.00 + 0 =
    // 86.35.
    i.vBCIBSCBS = dois(i.vProd - i.vDesc - dois(i.vPIS) - dois(i.vCOFINS) + i.vIS);
    auto parcela = [&](const char *aliquota, double padrao, const char *dif, const char *dev, const char *red,
                       const char *efet) {
        Item::Parcela p;
        // Only a NULL rate falls back to `padrao`; the other columns are read as numbers, with
        // NULL giving 0.
        p.aliquota = vazio(aliquota) ? padrao : valor(aliquota);
        p.pDif = valor(dif);
        // The deferred value is computed on the same base as the share, e.g. pDif 10 on 86.35
        // gives 8.64.
        p.vDif = dois(p.pDif / 100.0 * i.vBCIBSCBS);
        p.vDevTrib = valor(dev);
        p.pRedAliq = valor(red);
        p.pAliqEfet = valor(efet);
        p.valor = dois(p.aliquota / 100.0 * i.vBCIBSCBS);
        return p;
    };
    // The fallbacks are 0.1 for the state IBS, 0 for the city IBS and 0.9 for CBS. With all three
    // rates NULL on a base of 86.35, vIBSUF is 0.09, vIBSMun 0.00 and vCBS 0.78.
    i.ibsUf = parcela("aliqibsuf", 0.1, "aliqdifibsuf", "vldevtribibsuf", "aliqredibsuf", "aliqefetibsuf");
    i.ibsMun = parcela("aliqibsmun", 0, "aliqdifibsmun", "vldevtribibsmun", "aliqredibsmun", "aliqefetibsmun");
    i.cbs = parcela("aliqcbs", 0.9, "aliqdifcbs", "vldevtribcbs", "aliqredcbs", "aliqefetcbs");
}

} // namespace

QString data_hora_xml(const QDateTime &momento)
{
    // Offset in minutes. Sign, hours and minutes are formatted separately, so −180 gives "-03:00"
    // and 330 gives "+05:30".
    const int offset = momento.offsetFromUtc() / 60;
    // Time to the second with no fraction, then the offset with its colon.
    return momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(QChar(offset < 0 ? u'-' : u'+'))
               .arg(std::abs(offset) / 60, 2, 10, QChar(u'0'))
               .arg(std::abs(offset) % 60, 2, 10, QChar(u'0'));
}

int codigo_uf(const QString &uf)
{
    // Maps a two-letter state to its numeric code, used in cUF and the access key.
    static const QHash<QString, int> codigos = {
        {QStringLiteral("RO"), 11}, {QStringLiteral("AC"), 12}, {QStringLiteral("AM"), 13}, {QStringLiteral("RR"), 14},
        {QStringLiteral("PA"), 15}, {QStringLiteral("AP"), 16}, {QStringLiteral("TO"), 17}, {QStringLiteral("MA"), 21},
        {QStringLiteral("PI"), 22}, {QStringLiteral("CE"), 23}, {QStringLiteral("RN"), 24}, {QStringLiteral("PB"), 25},
        {QStringLiteral("PE"), 26}, {QStringLiteral("AL"), 27}, {QStringLiteral("SE"), 28}, {QStringLiteral("BA"), 29},
        {QStringLiteral("MG"), 31}, {QStringLiteral("ES"), 32}, {QStringLiteral("RJ"), 33}, {QStringLiteral("SP"), 35},
        {QStringLiteral("PR"), 41}, {QStringLiteral("SC"), 42}, {QStringLiteral("RS"), 43}, {QStringLiteral("MS"), 50},
        {QStringLiteral("MT"), 51}, {QStringLiteral("GO"), 52}, {QStringLiteral("DF"), 53}};
    // Input is trimmed and upper-cased, so " sp" matches; anything unknown gives 0, which
    // gera_nfce rejects.
    return codigos.value(uf.trimmed().toUpper(), 0);
}

QString tpag_da_forma(int formaNfe)
{
    // Indexed by the form's forma_nfe_nfce number: index 0 gives "01", 4 gives "21" and 10 gives
    // "99".
    static const char *codigos[] = {"01", "02", "03", "04", "21", "10", "11", "12", "13", "14", "99",
                                    "17", "05", "15", "16", "18", "19", "90", "98", "20", "22", "91"};
    // Any index outside 0 to 21 also gives "99".
    if (formaNfe < 0 || formaNfe >= int(std::size(codigos)))
        return QStringLiteral("99");
    return QString::fromLatin1(codigos[formaNfe]);
}

// Returns nothing on any failure. `erro`, when given, receives either a message built here or
// whatever the database and configuration readers put there. cNF, nNF, tpEmis, the times and the
// program version all come from `dados`.
std::optional<NfceGerada> gera_nfce(const Banco &loja, qlonglong venda, const DadosEmissao &dados, QString *erro)
{
    // Sets the message when asked and yields nullopt, so each check can return it directly.
    auto falha = [erro](const QString &mensagem) {
        if (erro)
            *erro = mensagem;
        return std::nullopt;
    };
    // A failed query returns without calling falha; the message is left to consulta, which
    // receives `erro`.
    auto cabeca = loja.consulta(QStringLiteral("SELECT * FROM cupom WHERE numero = ?"), {venda}, erro);
    if (!cabeca)
        return std::nullopt;
    if (!cabeca->next())
        return falha(QStringLiteral("A venda %1 não foi encontrada.").arg(venda));
    const QSqlRecord c = cabeca->record();
    const auto configLoja = ConfigLoja::le(loja, erro);
    const auto config = ConfigFiscal::le(loja, erro);
    if (!configLoja || !config)
        return std::nullopt;
    const DadosLoja &emitente = configLoja->dados;
    // State code, CNPJ and city are checked in this order, and the first one that fails stops the
    // document with a message naming the shop's value.
    const int cUF = codigo_uf(emitente.uf);
    const QString cnpjEmitente = so_digitos(emitente.cnpj);
    if (cUF == 0)
        return falha(QStringLiteral("A UF da loja (%1) não é válida: confira o cadastro da empresa.").arg(emitente.uf));
    if (cnpjEmitente.size() != 14)
        return falha(QStringLiteral("O CNPJ da loja (%1) não é válido: confira o cadastro da empresa.").arg(emitente.cnpj));
    // The city must resolve to a 7-digit code, because cMunFG and cMun are written from it.
    const QString cMunFG = codigoCidade(loja, emitente.cidade, emitente.uf);
    if (cMunFG.size() != 7)
        return falha(QStringLiteral("A cidade da loja (%1/%2) não está na tabela de cidades.").arg(emitente.cidade, emitente.uf));
    const int tpAmb = config->tpAmb();
    // Reform groups are written only when the configuration turns them on and the issue day is
    // past the cutoff in the code. The same flag decides cMunFGIBS, the call to preencheReforma
    // and the reform totals.
    const bool reforma = config->aliqfixasreformatrib2026 && dados.dhEmi.date() > QDate(2026, 1, 4);
    // A row in cupom12 marks the sale as a delivery. That sets indPres 4, and later modFrete 4
    // with a transporta group; otherwise indPres is 1.
    const bool entrega = [&] {
        auto q = loja.consulta(QStringLiteral("SELECT 1 FROM cupom12 WHERE numero = ?"), {venda});
        return q && q->next();
    }();
    const int indPres = entrega ? 4 : 1;

    CamposChave campos;
    campos.cUF = cUF;
    campos.emissao = dados.dhEmi.date();
    campos.cnpj = cnpjEmitente;
    campos.serie = config->serieNfce();
    campos.nNF = dados.nNF;
    campos.tpEmis = dados.tpEmis;
    campos.cNF = dados.cNF;
    // The key is built from the same fields written in ide, so cDV is later taken from its last
    // character; an empty key stops the document.
    const QString chave = chave_acesso(campos);
    if (chave.isEmpty())
        return falha(QStringLiteral("Não foi possível montar a chave de acesso (número %1, série %2).")
                         .arg(dados.nNF)
                         .arg(campos.serie));

    // --- the items --------------------------------------------------------------
    QList<Item> itens;
    // Read once from the header: frete and encargos are put on the first item once all product
    // items exist.
    const double encargos = c.value(QStringLiteral("encargos")).toDouble();
    const double frete = c.value(QStringLiteral("vl_frete")).toDouble();
    const double arredondamento = c.value(QStringLiteral("arredondamento")).toDouble();
    // Products that were later marked deleted still belong to the sale.
    const auto linhas = loja.registros(
        QStringLiteral("SELECT i.codigo, i.qtde, i.valor, i.desconto, p.ref, p.barra, "
                       "COALESCE(a.descricao_alternativa, p.descricao, i.descricao), p.un, COALESCE(a.serie, i.serie), "
                       "p.codigo_anp, p.origem, p.vBCSTRet, p.vICMSSTRet, p.pST, p.cBenef FROM cupom1 i "
                       "LEFT JOIN produtos p ON p.codigo = i.codigo "
                       "LEFT JOIN cupom13 a ON a.item = i.item AND a.numero = i.numero "
                       "WHERE i.numero = ? ORDER BY i.item"),
        {venda}, erro);
    if (!linhas)
        return std::nullopt;
    double tribAprox = 0;
    // One Item per sale line in item order, each with the tax profile looked up by the product's
    // code.
    for (const QSqlRecord &r : *linhas) {
        Item i;
        const QString codigo = r.value(0).toString();
        const PerfilTributario p = ObterPerfilTributario(loja, *config, codigo);
        const QString ref = r.value(4).toString().trimmed();
        // The product code written is the reference when it is set, else the internal code.
        i.cProd = texto(ref.isEmpty() ? codigo : ref, 60);
        const QString barra = r.value(5).toString().trimmed();
        // A barcode that fails gtin_valido is replaced by the layout's "SEM GTIN".
        i.cEAN = gtin_valido(barra) ? barra : QStringLiteral("SEM GTIN");
        i.xProd = texto(r.value(6).toString(), 120);
        i.NCM = p.NCM;
        // CEST is kept only with exactly 7 digits.
        i.CEST = so_digitos(p.CEST).size() == 7 ? so_digitos(p.CEST) : QString();
        i.CFOP = cfopDaVenda(p.CFOP);
        // cBenef is read only when crt is above 0.
        if (config->crt > 0)
            i.cBenef = r.value(14).toString().trimmed();
        i.uCom = texto(r.value(7).toString(), 6);
        if (i.uCom.isEmpty())
            i.uCom = QStringLiteral("UN");
        // The tax unit falls back to the commercial unit when the profile has none.
        i.uTrib = p.UN_Trib.isEmpty() ? i.uCom : texto(p.UN_Trib, 6);
        i.qCom = r.value(1).toDouble();
        i.vUnCom = r.value(2).toDouble();
        // The profile's factor converts to the taxable unit: 2 units with factor 12 become qTrib
        // 24 at a twelfth of vUnCom, so qTrib × vUnTrib still equals qCom × vUnCom.
        if (p.Qtde_trib > 0) {
            i.qTrib = i.qCom * p.Qtde_trib;
            i.vUnTrib = i.vUnCom / p.Qtde_trib;
        } else {
            i.qTrib = i.qCom;
            i.vUnTrib = i.vUnCom;
        }
        // vProd is the rounded gross. The discount below is the gross less liquido_linha's net for
        // the line's discount field, kept between 0 and vProd.
        i.vProd = dois(i.qCom * i.vUnCom);
        // The line's own discount; the sale's rounding is shared below.
        i.vDesc = std::clamp(dois(i.vProd - liquido_linha(i.qCom, i.vUnCom, r.value(3).toDouble())), 0.0, i.vProd);
        if (const QString serie = r.value(8).toString().trimmed(); !serie.isEmpty())
            i.infAdProd = texto(QStringLiteral("Nro.Série ") + serie, 500);
        // Fuel products take their description from the anp table, or GENERICO when no row exists,
        // and the shop's state as the consumption state.
        if (const QString anp = r.value(9).toString().trimmed(); !anp.isEmpty()) {
            i.cProdANP = so_digitos(anp);
            auto q = loja.consulta(QStringLiteral("SELECT descricao FROM anp WHERE codigo = ?"), {anp});
            i.descANP = q && q->next() ? texto(q->value(0).toString(), 95) : QStringLiteral("GENERICO");
            i.UFCons = emitente.uf.trimmed().toUpper();
        }
        i.icms = p.ICMS_CST_CSOSN;
        i.orig = r.value(10).toInt();
        const QString codigoIcms = p.ICMS_CST_CSOSN.trimmed();
        // Retained-ST figures in the product row are per unit, so they are multiplied by the
        // quantity. Effective ICMS is computed only for a non-zero rate, e.g. 18 on 3 × 10.00
        // gives vICMSEfet 5.40.
        if (codigoIcms == u"500" || codigoIcms == u"60" || codigoIcms == u"060") {
            i.vBCSTRet = r.value(11).toDouble() * i.qCom;
            i.vICMSSTRet = r.value(12).toDouble() * i.qCom;
            i.pST = r.value(13).toDouble();
            i.pRedBCEfet = p.reducao_ICMS;
            i.pICMSEfet = p.aliquota_ICMS;
            if (i.pICMSEfet != 0) {
                i.vBCEfet = i.vUnCom * i.qCom;
                i.vICMSEfet = dois(i.pICMSEfet / 100.0 * i.vBCEfet);
            }
        }
        i.cstPisCofins = p.CST_PIS_COFINS;
        // Rates are kept to three places; the PIS and COFINS values wait until the rounding has
        // been shared.
        i.pPIS = arredonda_abnt(p.aliquota_PIS, 3);
        i.pCOFINS = arredonda_abnt(p.aliquota_COFINS, 3);
        i.vTotTrib = p.IBPT_Total_tributos; // a rate until the discounts are known
        itens << i;
    }
    // A sale without product lines stops here even if it has services or expenses, which are added
    // only later.
    if (itens.isEmpty())
        return falha(QStringLiteral("A venda %1 não tem produtos para a NFC-e.").arg(venda));

    // The sale's rounding (a discount on the total) is shared over the
    // products by their net, so the items add up to what the customer pays;
    // the cents left over go to the largest line.
    if (arredondamento > 0) {
        double base = 0;
        for (const Item &i : std::as_const(itens))
            base += i.vProd - i.vDesc;
        // The share is never more than the products' total net, so no line's total discount can
        // exceed that net.
        const double total = std::min(dois(arredondamento), dois(base));
        double repartido = 0;
        qsizetype maior = 0;
        for (qsizetype k = 0; k < itens.size(); ++k) {
            Item &i = itens[k];
            const double liquido = i.vProd - i.vDesc;
            // Each share is proportional to the line's net: a total of 0.10 over nets of 60.00 and
            // 40.00 gives 0.06 and 0.04.
            const double parte = base > 0 ? dois(total * liquido / base) : 0.0;
            i.vDesc = dois(i.vDesc + parte);
            repartido += parte;
            // The small tolerance keeps the first of equal lines as the largest.
            if (liquido > itens.at(maior).vProd - itens.at(maior).vDesc + 1e-9)
                maior = k;
        }
        // The residue goes to the largest line: 0.10 over three nets of 10.00 gives 0.03 each,
        // repartido 0.09, and the first line gets 0.01 more.
        itens[maior].vDesc = dois(itens[maior].vDesc + total - repartido);
    }
    // Second pass, on the final discounts. vTotTrib turns from a rate into an amount on the net,
    // and tribAprox keeps the unrounded sum for the infCpl text.
    for (Item &i : itens) {
        const double liquido = i.vProd - i.vDesc;
        const double taxa = i.vTotTrib;
        tribAprox += liquido * taxa / 100.0;
        i.vTotTrib = dois(liquido * taxa / 100.0);
        // PIS and COFINS are computed only for CST 1 and 99, to three places and on the net, e.g.
        // 0.65% of 100.00 gives vPIS 0.650.
        if (i.cstPisCofins.toInt() == 1 || i.cstPisCofins.toInt() == 99) {
            i.vBCPisCofins = arredonda_abnt(liquido, 3);
            i.vPIS = arredonda_abnt(i.pPIS / 100.0 * i.vBCPisCofins, 3);
            i.vCOFINS = arredonda_abnt(i.pCOFINS / 100.0 * i.vBCPisCofins, 3);
        }
    }
    // Must run after the loop above, because preencheReforma reads vDesc, vPIS and vCOFINS. linhas
    // and itens still share indexes here because services and expenses are appended only
    // afterwards.
    if (reforma)
        for (qsizetype k = 0; k < itens.size(); ++k)
            preencheReforma(loja, linhas->at(k).value(0).toInt(), itens[k]);
    // Freight and charges go whole on the first item. A charge that is not positive becomes 0, and
    // the item writes vFrete only when it is positive.
    itens.first().vFrete = dois(frete);
    itens.first().vOutro = encargos > 0 ? dois(encargos) : 0.0;

    // Gross and discount of the products, used for the single-payment case. itemAvulso adds each
    // service and expense item's vProd to totalBruto as it is built.
    double totalBruto = 0, totalDesconto = 0;
    for (const Item &i : std::as_const(itens)) {
        totalBruto += i.vProd;
        totalDesconto += i.vDesc;
    }
    // Services and expenses become items when the shop says so.
    auto itemAvulso = [&](const QString &ncm, double qtde, double valor) {
        const PerfilTributario p = ObterPerfilTributario(loja, *config, ncm);
        const double taxa = p.IBPT_Total_tributos > 0 ? p.IBPT_Total_tributos : config->tributos_nacionais;
        Item i;
        i.NCM = p.NCM;
        i.CEST = so_digitos(p.CEST).size() == 7 ? so_digitos(p.CEST) : QString();
        i.vProd = dois(qtde * valor);
        i.vTotTrib = dois(i.vProd * taxa / 100.0);
        tribAprox += i.vProd * taxa / 100.0;
        totalBruto += i.vProd;
        i.icms = p.ICMS_CST_CSOSN;
        return std::pair{i, p};
    };
    // Form 0 in the configuration turns each cupom3 row into one item; a quantity of 0 or less
    // counts as 1.
    if (config->NFCe_Servicos_forma == 0) {
        const auto servicos = loja.registros(QStringLiteral("SELECT qtde, valor FROM cupom3 WHERE numero = ?"), {venda});
        for (const QSqlRecord &r : servicos.value_or(QList<QSqlRecord>())) {
            const double qtde = r.value(0).toDouble() > 0 ? r.value(0).toDouble() : 1.0;
            auto [i, p] = itemAvulso(config->NFCe_NCM_Servicos, qtde, r.value(1).toDouble());
            i.cProd = QStringLiteral("CFOP5949");
            i.cEAN = QStringLiteral("SEM GTIN");
            i.xProd = QStringLiteral("Outros Serviços Não Tributados pelo ICMS");
            i.CFOP = QStringLiteral("5949");
            i.cBenef = QStringLiteral("RS052999");
            i.uCom = i.uTrib = QStringLiteral("UN");
            // The quantity is folded into the unit value: 3 × 5.00 is written as 1 × 15.00.
            i.qCom = i.qTrib = 1;
            i.vUnCom = i.vUnTrib = i.vProd;
            i.icms = QStringLiteral("900");
            i.servico = true;
            itens << i;
        }
    }
    // Form 0 likewise turns each cupom4 expense into an item with its own code, description, unit,
    // quantity and value; an empty code becomes "D1".
    if (config->NFCe_Despesas_forma == 0) {
        const auto despesas =
            loja.registros(QStringLiteral("SELECT codigo, descricao, un, qtde, valor FROM cupom4 WHERE numero = ?"), {venda});
        for (const QSqlRecord &r : despesas.value_or(QList<QSqlRecord>())) {
            auto [i, p] = itemAvulso(config->NFCe_NCM_Despesas, r.value(3).toDouble(), r.value(4).toDouble());
            const QString codigo = r.value(0).toString().trimmed();
            i.cProd = codigo.isEmpty() ? QStringLiteral("D1") : texto(codigo, 60);
            i.cEAN = QStringLiteral("SEM GTIN");
            i.xProd = texto(r.value(1).toString(), 120);
            i.CFOP = cfopDaVenda(p.CFOP);
            i.uCom = i.uTrib = r.value(2).toString().trimmed().isEmpty() ? QStringLiteral("UN") : texto(r.value(2).toString(), 6);
            i.qCom = i.qTrib = r.value(3).toDouble();
            i.vUnCom = i.vUnTrib = r.value(4).toDouble();
            itens << i;
        }
    }
    // In the test environment the first item's description is replaced by the notice, after
    // services and expenses so the product list is final.
    if (tpAmb == 2)
        itens.first().xProd = homologacao;

    // --- the payments -----------------------------------------------------------
    QList<Pagamento> pagamentos;
    QStringList nsuPix;
    bool pixNaoIntegrado = false;
    // The two subqueries find the NFC-e form number and the event of the payment's form by its
    // description, with MIN choosing one when descriptions repeat. A form missing from the table
    // gives NULL.
    const auto linhasPagamento = loja.registros(
        QStringLiteral("SELECT p.forma, p.valor, p.tpIntegra, p.CNPJ, p.tBand, p.cAut, p.NSU, "
                       "(SELECT MIN(f.forma_nfe_nfce) FROM formas f WHERE f.descricao = p.forma), "
                       "(SELECT MIN(f.evento) FROM formas f WHERE f.descricao = p.forma) "
                       "FROM cupom2 p WHERE p.numero = ? ORDER BY p.dup"),
        {venda}, erro);
    if (!linhasPagamento)
        return std::nullopt;
    for (const QSqlRecord &r : *linhasPagamento) {
        Pagamento p;
        // A missing form number gives tPag 99, and only 99 carries the form's description in xPag.
        p.tPag = r.value(7).isNull() ? QStringLiteral("99") : tpag_da_forma(r.value(7).toInt());
        if (p.tPag == u"99")
            p.xPag = texto(r.value(0).toString(), 60);
        p.vPag = dois(r.value(1).toDouble());
        p.tpIntegra = r.value(2).toInt();
        p.cAut = texto(r.value(5).toString(), 128);
        // The acquirer's CNPJ is kept only for integrated payments.
        if (p.tpIntegra == 1)
            p.cnpj = so_digitos(r.value(3).toString());
        // For an integrated PIX, the NSU fills cAut when no authorisation was stored, and an empty
        // CNPJ falls back by the form's event (a fixed value for event 7, else dados.pixCnpjPsp).
        // Up to 5 non-empty NSUs are kept for obsCont entries.
        if (p.tPag == u"17" && p.tpIntegra == 1) {
            if (p.cAut.isEmpty())
                p.cAut = texto(r.value(6).toString(), 128);
            if (p.cnpj.isEmpty())
                p.cnpj = r.value(8).toInt() == 7 ? QStringLiteral("31872495000172") : so_digitos(dados.pixCnpjPsp);
            if (nsuPix.size() < 5 && !r.value(6).toString().isEmpty())
                nsuPix << texto(r.value(6).toString(), 60);
        } else if (p.tPag == u"17") {
            // A PIX without integration only sets this flag, written later as obsCont tPix 1.
            pixNaoIntegrado = true;
        }
        // For card payments, brand index 0 to 8 becomes a two-digit code one higher (3 gives
        // "04"); any other index gives 99.
        if ((p.tPag == u"03" || p.tPag == u"04") && !r.value(4).isNull()) {
            const int bandeira = r.value(4).toInt();
            p.tBand = bandeira >= 0 && bandeira <= 8 ? QStringLiteral("0%1").arg(bandeira + 1) : QStringLiteral("99");
        }
        // The authoriser asks for the card group of every electronic payment:
        // one the terminal did not integrate is reported as such.
        if (p.tpIntegra == 0 && (p.tPag == u"03" || p.tPag == u"04" || p.tPag == u"17"))
            p.tpIntegra = 2;
        pagamentos << p;
    }
    // When the sale has services and the configuration asks for it, only the first payment stays.
    // Its value becomes totalBruto less totalDesconto, which includes any service and expense
    // items.
    if (c.value(QStringLiteral("servicos")).toDouble() > 0 && config->NFCe_pag_igual_prod_os && !pagamentos.isEmpty()) {
        Pagamento unico = pagamentos.first();
        unico.vPag = dois(totalBruto - totalDesconto);
        pagamentos = {unico};
    }

    // --- the totals ---------------------------------------------------------------
    double vProd = 0, vDesc = 0, vFrete = 0, vOutro = 0, vTotTrib = 0, vPIS = 0, vCOFINS = 0;
    // Each item value is rounded before summing, so each total equals the sum of the values
    // written in det.
    for (const Item &i : std::as_const(itens)) {
        vProd += dois(i.vProd);
        vDesc += dois(i.vDesc);
        vFrete += dois(i.vFrete);
        vOutro += dois(i.vOutro);
        vTotTrib += dois(i.vTotTrib);
        vPIS += dois(i.vPIS);
        vCOFINS += dois(i.vCOFINS);
    }
    // vNF is products + freight + other − discounts, e.g. 100.00 + 5.00 + 0 − 10.00 = 95.00.
    const double vNF = dois(vProd + vFrete + vOutro - vDesc);
    // With no payment rows, one tPag 90 with zero value is written, and it is left out of the
    // adjustment below.
    if (pagamentos.isEmpty()) {
        Pagamento semPagamento;
        semPagamento.tPag = QStringLiteral("90");
        pagamentos << semPagamento;
    }
    double pago = 0;
    for (const Pagamento &p : std::as_const(pagamentos))
        pago += p.vPag;
    pago = dois(pago);
    double vTroco = 0;
    // Overpayment becomes vTroco, and underpayment is added to the first payment. Paying 100.00 on
    // 95.00 gives change 5.00; paying 90.00 raises the first payment by 5.00.
    if (pago > vNF)
        vTroco = dois(pago - vNF);
    else if (pago < vNF && pagamentos.first().tPag != u"90")
        pagamentos.first().vPag = dois(pagamentos.first().vPag + vNF - pago);

    // --- the consumer ---------------------------------------------------------------
    std::optional<QSqlRecord> cliente;
    // The customer comes from the header's codigo. The document is the customer's cnpj field, else
    // the CPF/CNPJ typed at the sale, and it is kept only with 11 or 14 digits.
    if (auto q = loja.consulta(QStringLiteral("SELECT * FROM cliente WHERE codigo = ?"), {c.value(QStringLiteral("codigo"))});
        q && q->next())
        cliente = q->record();
    QString documento;
    if (cliente)
        documento = so_digitos(cliente->value(QStringLiteral("cnpj")).toString());
    if (documento.isEmpty())
        documento = so_digitos(c.value(QStringLiteral("nfce_cpf_cnpj")).toString());
    if (documento.size() != 11 && documento.size() != 14)
        documento.clear();

    // --- the document ---------------------------------------------------------------
    QByteArray xml;
    // Writing starts only after every check has passed, so no failure can leave a half-written
    // document.
    Escritor w(&xml);
    // Default namespace on the root, inherited by every element below.
    w.xml().writeDefaultNamespace(QStringLiteral("http://www.portalfiscal.inf.br/nfe"));
    w.abre(QStringLiteral("NFe"));
    w.abre(QStringLiteral("infNFe"));
    // Id is "NFe" followed by the access key.
    w.atributo(QStringLiteral("Id"), QStringLiteral("NFe") + chave);
    w.atributo(QStringLiteral("versao"), QStringLiteral("4.00"));

    w.abre(QStringLiteral("ide"));
    w.e(QStringLiteral("cUF"), QString::number(cUF));
    w.e(QStringLiteral("cNF"), dados.cNF);
    w.e(QStringLiteral("natOp"), QStringLiteral("VENDA"));
    w.e(QStringLiteral("mod"), QStringLiteral("65"));
    w.e(QStringLiteral("serie"), QString::number(campos.serie));
    w.e(QStringLiteral("nNF"), QString::number(dados.nNF));
    w.e(QStringLiteral("dhEmi"), data_hora_xml(dados.dhEmi));
    w.e(QStringLiteral("tpNF"), QStringLiteral("1"));
    w.e(QStringLiteral("idDest"), QStringLiteral("1"));
    w.e(QStringLiteral("cMunFG"), cMunFG);
    if (reforma)
        w.e(QStringLiteral("cMunFGIBS"), cMunFG);
    w.e(QStringLiteral("tpImp"), QStringLiteral("4"));
    w.e(QStringLiteral("tpEmis"), QString::number(dados.tpEmis));
    // The check digit is the key's last character.
    w.e(QStringLiteral("cDV"), chave.right(1));
    w.e(QStringLiteral("tpAmb"), QString::number(tpAmb));
    w.e(QStringLiteral("finNFe"), QStringLiteral("1"));
    w.e(QStringLiteral("indFinal"), QStringLiteral("1"));
    w.e(QStringLiteral("indPres"), QString::number(indPres));
    w.e(QStringLiteral("indIntermed"), QStringLiteral("0"));
    w.e(QStringLiteral("procEmi"), QStringLiteral("0"));
    w.e(QStringLiteral("verProc"), texto(dados.verProc, 20));
    // Contingency, any tpEmis other than 1, also writes its start time and justification.
    if (dados.tpEmis != 1) {
        w.e(QStringLiteral("dhCont"), data_hora_xml(dados.dhCont));
        w.e(QStringLiteral("xJust"), texto(dados.xJust, 256));
    }
    w.fecha();

    w.abre(QStringLiteral("emit"));
    w.e(QStringLiteral("CNPJ"), cnpjEmitente);
    w.e(QStringLiteral("xNome"), texto(emitente.razao, 60));
    w.opcional(QStringLiteral("xFant"), texto(emitente.fantasia, 60));
    w.abre(QStringLiteral("enderEmit"));
    w.e(QStringLiteral("xLgr"), texto(emitente.endereco, 60));
    w.e(QStringLiteral("nro"), texto(emitente.nro.isEmpty() ? QStringLiteral("S/N") : emitente.nro, 60));
    w.opcional(QStringLiteral("xCpl"), texto(emitente.complemento, 60));
    w.e(QStringLiteral("xBairro"), texto(emitente.bairro, 60));
    w.e(QStringLiteral("cMun"), cMunFG);
    w.e(QStringLiteral("xMun"), texto(emitente.cidade, 60));
    w.e(QStringLiteral("UF"), emitente.uf.trimmed().toUpper());
    // The emitter's CEP element is always written; an invalid CEP becomes eight zeros.
    w.e(QStringLiteral("CEP"), cep(emitente.cep).isEmpty() ? QStringLiteral("00000000") : cep(emitente.cep));
    w.e(QStringLiteral("cPais"), QStringLiteral("1058"));
    w.e(QStringLiteral("xPais"), QStringLiteral("BRASIL"));
    // A phone is written only with 6 to 14 digits.
    if (const QString fone = so_digitos(emitente.telefone); fone.size() >= 6 && fone.size() <= 14)
        w.e(QStringLiteral("fone"), fone);
    w.fecha();
    // An IE with no digits is written as ISENTO.
    w.e(QStringLiteral("IE"), so_digitos(emitente.ie).isEmpty() ? QStringLiteral("ISENTO") : so_digitos(emitente.ie));
    // crt 0, 1 and 2 are written as CRT 1, 2 and 3, clamped first, so 5 becomes 3.
    w.e(QStringLiteral("CRT"), QString::number(std::clamp(config->crt, 0, 2) + 1));
    w.fecha();

    // A consumer without a document is not identified: no dest group. A
    // document issued offline carries the consumer in its additional
    // information instead.
    const bool identificado = cliente && !documento.isEmpty();
    if (identificado && dados.tpEmis != 9) {
        const QSqlRecord &k = *cliente;
        auto campo = [&k](const char *nome) { return k.value(QString::fromLatin1(nome)).toString(); };
        w.abre(QStringLiteral("dest"));
        w.e(documento.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), documento);
        w.opcional(QStringLiteral("xNome"), texto(campo("nome"), 60));
        // A city code is looked up only when the customer has a city, and the address below needs
        // it to have 7 digits.
        const QString cMun = campo("cidade").trimmed().isEmpty() ? QString() : codigoCidade(loja, campo("cidade"), campo("uf"));
        // The address goes whole or not at all: the layout requires its main parts.
        if (!texto(campo("endereco"), 60).isEmpty() && !texto(campo("numero"), 60).isEmpty() &&
            !texto(campo("bairro"), 60).isEmpty() && cMun.size() == 7) {
            w.abre(QStringLiteral("enderDest"));
            w.e(QStringLiteral("xLgr"), texto(campo("endereco"), 60));
            w.e(QStringLiteral("nro"), texto(campo("numero"), 60));
            w.opcional(QStringLiteral("xCpl"), texto(campo("complemento"), 60));
            w.e(QStringLiteral("xBairro"), texto(campo("bairro"), 60));
            w.e(QStringLiteral("cMun"), cMun);
            w.e(QStringLiteral("xMun"), texto(campo("cidade"), 60));
            w.e(QStringLiteral("UF"), campo("uf").trimmed().toUpper());
            w.opcional(QStringLiteral("CEP"), cep(campo("cep")));
            w.e(QStringLiteral("cPais"), QStringLiteral("1058"));
            w.e(QStringLiteral("xPais"), QStringLiteral("BRASIL"));
            if (const QString fone = so_digitos(campo("fone")); fone.size() >= 6 && fone.size() <= 14)
                w.e(QStringLiteral("fone"), fone);
            w.fecha();
        }
        // indIEDest 9 (non-contributor) is the only value written.
        w.e(QStringLiteral("indIEDest"), QStringLiteral("9"));
        // The NFC-e email takes priority over the general one, and it is written only when it
        // contains @.
        if (const QString email = texto(campo("emailnfe").isEmpty() ? campo("email") : campo("emailnfe"), 60);
            email.contains(u'@'))
            w.e(QStringLiteral("email"), email);
        w.fecha();
    }

    // A technical responsible's CNPJ or CPF, valid by its length, is listed as authorised to
    // obtain the XML.
    if (const QString tecnico = so_digitos(emitente.cnpj_resp_tecnico); tecnico.size() == 14 || tecnico.size() == 11) {
        w.abre(QStringLiteral("autXML"));
        w.e(tecnico.size() == 14 ? QStringLiteral("CNPJ") : QStringLiteral("CPF"), tecnico);
        w.fecha();
    }

    // nItem counts from 1 in list order: products, then services, then expenses.
    for (qsizetype k = 0; k < itens.size(); ++k) {
        const Item &i = itens.at(k);
        w.abre(QStringLiteral("det"));
        w.atributo(QStringLiteral("nItem"), QString::number(k + 1));
        w.abre(QStringLiteral("prod"));
        w.e(QStringLiteral("cProd"), i.cProd);
        w.e(QStringLiteral("cEAN"), i.cEAN);
        // An empty description becomes PRODUTO.
        w.e(QStringLiteral("xProd"), i.xProd.isEmpty() ? QStringLiteral("PRODUTO") : i.xProd);
        w.e(QStringLiteral("NCM"), i.NCM);
        w.opcional(QStringLiteral("CEST"), i.CEST);
        w.opcional(QStringLiteral("cBenef"), i.cBenef);
        w.e(QStringLiteral("CFOP"), i.CFOP);
        w.e(QStringLiteral("uCom"), i.uCom);
        w.e(QStringLiteral("qCom"), decimais(i.qCom, 4));
        // Unit values carry 10 decimals, so a value divided by Qtde_trib keeps its precision.
        w.e(QStringLiteral("vUnCom"), decimais(i.vUnCom, 10));
        w.e(QStringLiteral("vProd"), dinheiro(i.vProd));
        // cEANTrib repeats cEAN.
        w.e(QStringLiteral("cEANTrib"), i.cEAN);
        w.e(QStringLiteral("uTrib"), i.uTrib);
        w.e(QStringLiteral("qTrib"), decimais(i.qTrib, 4));
        w.e(QStringLiteral("vUnTrib"), decimais(i.vUnTrib, 10));
        // Freight, discount and other values go in only when positive.
        if (i.vFrete > 0)
            w.e(QStringLiteral("vFrete"), dinheiro(i.vFrete));
        if (i.vDesc > 0)
            w.e(QStringLiteral("vDesc"), dinheiro(i.vDesc));
        if (i.vOutro > 0)
            w.e(QStringLiteral("vOutro"), dinheiro(i.vOutro));
        w.e(QStringLiteral("indTot"), QStringLiteral("1"));
        if (!i.cProdANP.isEmpty()) {
            w.abre(QStringLiteral("comb"));
            w.e(QStringLiteral("cProdANP"), i.cProdANP);
            w.e(QStringLiteral("descANP"), i.descANP);
            w.e(QStringLiteral("UFCons"), i.UFCons);
            w.fecha();
        }
        w.fecha();
        // Taxes in the layout's order: approximate total, ICMS, PIS, COFINS, then the reform
        // groups.
        w.abre(QStringLiteral("imposto"));
        w.e(QStringLiteral("vTotTrib"), dinheiro(i.vTotTrib));
        escreveIcms(w, i, config->crt);
        escrevePisCofins(w, QStringLiteral("PIS"), i);
        escrevePisCofins(w, QStringLiteral("COFINS"), i);
        escreveReforma(w, i);
        w.fecha();
        // infAdProd follows imposto inside det.
        w.opcional(QStringLiteral("infAdProd"), i.infAdProd);
        w.fecha();
    }

    w.abre(QStringLiteral("total"));
    w.abre(QStringLiteral("ICMSTot"));
    // The ICMS and other tax totals are fixed zeros, like the base values written in each ICMS
    // group.
    for (const char *zero : {"vBC", "vICMS", "vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet"})
        w.e(QString::fromLatin1(zero), QStringLiteral("0.00"));
    w.e(QStringLiteral("vProd"), dinheiro(vProd));
    w.e(QStringLiteral("vFrete"), dinheiro(vFrete));
    w.e(QStringLiteral("vSeg"), QStringLiteral("0.00"));
    w.e(QStringLiteral("vDesc"), dinheiro(vDesc));
    for (const char *zero : {"vII", "vIPI", "vIPIDevol"})
        w.e(QString::fromLatin1(zero), QStringLiteral("0.00"));
    w.e(QStringLiteral("vPIS"), dinheiro(vPIS));
    w.e(QStringLiteral("vCOFINS"), dinheiro(vCOFINS));
    w.e(QStringLiteral("vOutro"), dinheiro(vOutro));
    w.e(QStringLiteral("vNF"), dinheiro(vNF));
    w.e(QStringLiteral("vTotTrib"), dinheiro(vTotTrib));
    w.fecha();
    // Reform totals are summed from rounded item values; each total group appears only when some
    // item had its codes.
    if (reforma) {
        double vIS = 0, vBCIBSCBS = 0;
        Item::Parcela uf, mun, cbs;
        bool comIs = false, comIbsCbs = false;
        for (const Item &i : std::as_const(itens)) {
            comIs = comIs || !i.CSTIS.isEmpty();
            comIbsCbs = comIbsCbs || !i.CSTIBSCBS.isEmpty();
            vIS += dois(i.vIS);
            vBCIBSCBS += dois(i.vBCIBSCBS);
            // Adds each item's three shares into the matching total.
            for (auto [total, parte] : {std::pair{&uf, &i.ibsUf}, std::pair{&mun, &i.ibsMun}, std::pair{&cbs, &i.cbs}}) {
                total->vDif += dois(parte->vDif);
                total->vDevTrib += dois(parte->vDevTrib);
                total->valor += dois(parte->valor);
            }
        }
        if (comIs) {
            w.abre(QStringLiteral("ISTot"));
            w.e(QStringLiteral("vIS"), dinheiro(vIS));
            w.fecha();
        }
        if (comIbsCbs) {
            // Writes one total group; only gCBS carries the presumed-credit fields, while gIBS
            // writes its own after its two IBS groups.
            auto totais = [&](const QString &grupo, const QString &valor, const Item::Parcela &p, bool creditos) {
                w.abre(grupo);
                w.e(QStringLiteral("vDif"), dinheiro(p.vDif));
                w.e(QStringLiteral("vDevTrib"), dinheiro(p.vDevTrib));
                w.e(valor, dinheiro(p.valor));
                if (creditos) {
                    w.e(QStringLiteral("vCredPres"), QStringLiteral("0.00"));
                    w.e(QStringLiteral("vCredPresCondSus"), QStringLiteral("0.00"));
                }
                w.fecha();
            };
            w.abre(QStringLiteral("IBSCBSTot"));
            w.e(QStringLiteral("vBCIBSCBS"), dinheiro(vBCIBSCBS));
            w.abre(QStringLiteral("gIBS"));
            totais(QStringLiteral("gIBSUF"), QStringLiteral("vIBSUF"), uf, false);
            totais(QStringLiteral("gIBSMun"), QStringLiteral("vIBSMun"), mun, false);
            w.e(QStringLiteral("vIBS"), dinheiro(uf.valor + mun.valor));
            w.e(QStringLiteral("vCredPres"), QStringLiteral("0.00"));
            w.e(QStringLiteral("vCredPresCondSus"), QStringLiteral("0.00"));
            w.fecha();
            totais(QStringLiteral("gCBS"), QStringLiteral("vCBS"), cbs, true);
            w.fecha();
        }
        // vNFTot is vNF plus the reform taxes, e.g. 95.00 + 0.09 + 0 + 0.78 + 0 = 95.87.
        if (comIs || comIbsCbs)
            w.e(QStringLiteral("vNFTot"), dinheiro(vNF + uf.valor + mun.valor + cbs.valor + vIS));
    }
    w.fecha();

    w.abre(QStringLiteral("transp"));
    // modFrete 9 (no transport) for a sale at the counter; a delivery writes 4 with the shop's own
    // data in transporta.
    w.e(QStringLiteral("modFrete"), indPres == 1 ? QStringLiteral("9") : QStringLiteral("4"));
    if (indPres != 1) {
        w.abre(QStringLiteral("transporta"));
        w.e(QStringLiteral("CNPJ"), cnpjEmitente);
        w.opcional(QStringLiteral("xNome"), texto(emitente.razao, 60));
        w.opcional(QStringLiteral("IE"), so_digitos(emitente.ie));
        w.opcional(QStringLiteral("xEnder"), texto(emitente.endereco, 60));
        w.opcional(QStringLiteral("xMun"), texto(emitente.cidade, 60));
        w.opcional(QStringLiteral("UF"), emitente.uf.trimmed().toUpper());
        w.fecha();
    }
    w.fecha();

    w.abre(QStringLiteral("pag"));
    for (const Pagamento &p : std::as_const(pagamentos)) {
        w.abre(QStringLiteral("detPag"));
        w.e(QStringLiteral("tPag"), p.tPag);
        w.opcional(QStringLiteral("xPag"), p.xPag);
        w.e(QStringLiteral("vPag"), dinheiro(p.vPag));
        // The card group goes for tpIntegra 1 or 2, with the CNPJ only when it has 14 digits.
        if (p.tpIntegra == 1 || p.tpIntegra == 2) {
            w.abre(QStringLiteral("card"));
            w.e(QStringLiteral("tpIntegra"), QString::number(p.tpIntegra));
            if (p.cnpj.size() == 14)
                w.e(QStringLiteral("CNPJ"), p.cnpj);
            w.opcional(QStringLiteral("tBand"), p.tBand);
            w.opcional(QStringLiteral("cAut"), p.cAut);
            w.fecha();
        }
        w.fecha();
    }
    // Change is written only when positive.
    if (vTroco > 0)
        w.e(QStringLiteral("vTroco"), dinheiro(vTroco));
    w.fecha();

    // Additional information: the approximate taxes, the shop's lines, the
    // delivery, the sale's identifications and the seller.
    QString infCpl;
    // Trims each part and joins the parts with a space, skipping blank ones.
    auto junta = [&infCpl](const QString &parte) {
        if (!parte.trimmed().isEmpty())
            infCpl += parte.trimmed() + u' ';
    };
    // Approximate taxes use the unrounded sum, formatted by formata_valor.
    if (dois(tribAprox) > 0)
        junta(QStringLiteral("Vl.Aproximado tributos R$ ") + formata_valor(tribAprox).trimmed() + QStringLiteral(" Fonte : IBPT"));
    for (const QString &obs : config->obs)
        junta(obs);
    // Delivery address, district, city and note from cupom10, each only when not blank.
    if (auto e = loja.consulta(QStringLiteral("SELECT enderecoentrega, bairroentrega, cidadeentrega, obsentrega FROM cupom10 "
                                              "WHERE numero = ?"),
                               {venda});
        e && e->next()) {
        if (!e->value(0).toString().trimmed().isEmpty())
            junta(QStringLiteral("Entrega ") + e->value(0).toString());
        for (int k = 1; k < 4; ++k)
            junta(e->value(k).toString());
    }
    // Up to three label/value identifications, each written only when its value is not blank.
    if (auto ids = loja.consulta(QStringLiteral("SELECT descricao_id1, id1, descricao_id2, id2, descricao_id3, id3 FROM cupom9 "
                                                "WHERE numero = ?"),
                                 {venda});
        ids && ids->next())
        for (int k = 0; k < 3; ++k)
            if (!ids->value(2 * k + 1).toString().trimmed().isEmpty())
                junta(ids->value(2 * k).toString().trimmed() + u' ' + ids->value(2 * k + 1).toString().trimmed());
    const int vendedor = c.value(QStringLiteral("vendedor")).toInt();
    // The seller is named only when different from the attendant.
    if (vendedor != c.value(QStringLiteral("atendente")).toInt())
        junta(QStringLiteral("Vendedor %1 %2").arg(vendedor).arg(nome_funcionario(loja, vendedor).value_or(QString())));
    // Offline issue puts the identified consumer between semicolons at the end, because dest was
    // left out.
    if (identificado && dados.tpEmis == 9)
        infCpl += u';' + documento + u' ' + texto(cliente->value(QStringLiteral("nome")).toString(), 60) + u';';
    // The whole text is cleaned and limited to 5000 characters.
    infCpl = texto(infCpl, 5000);
    // infAdic goes only when there is text or PIX data. Each integrated NSU writes a tPix 0 and an
    // idPix obsCont, and a non-integrated PIX writes one tPix 1.
    if (!infCpl.isEmpty() || !nsuPix.isEmpty() || pixNaoIntegrado) {
        w.abre(QStringLiteral("infAdic"));
        w.opcional(QStringLiteral("infCpl"), infCpl);
        auto obsCont = [&](const QString &campo, const QString &valor) {
            w.abre(QStringLiteral("obsCont"));
            w.atributo(QStringLiteral("xCampo"), campo);
            w.e(QStringLiteral("xTexto"), valor);
            w.fecha();
        };
        for (const QString &nsu : std::as_const(nsuPix)) {
            obsCont(QStringLiteral("tPix"), QStringLiteral("0"));
            obsCont(QStringLiteral("idPix"), nsu);
        }
        if (pixNaoIntegrado)
            obsCont(QStringLiteral("tPix"), QStringLiteral("1"));
        w.fecha();
    }

    w.fecha(); // infNFe
    w.fecha(); // NFe

    // Returns the key, the XML bytes and the figures callers need without parsing the XML.
    NfceGerada gerada;
    gerada.chave = chave;
    gerada.xml = xml;
    gerada.tpAmb = tpAmb;
    gerada.uf = emitente.uf.trimmed().toUpper();
    gerada.vNF = vNF;
    gerada.dhEmi = dados.dhEmi;
    return gerada;
}

} // namespace orvex

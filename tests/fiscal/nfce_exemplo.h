/*
 * Builds two stored forms of the same sale from shared pieces in exemplo: emitente, item, total
 * (which also appends transp) and assinatura. nfeProcExemplo places the online NFe, its QR block
 * and its signature inside nfeProc, next to an authorising protNFe. contingenciaExemplo is a bare
 * NFe with tpEmis 9, contingency fields, a CPF consumer, a discounted item and a split payment.
 * Because both reuse the pieces, they differ only where their own text does, and the keys, QR
 * codes and URL at the top are the values embedded in them.
 */
#pragma once

// The worked NFC-e of the reference (2 × 30,45 paid with 100,00 in cash, in
// homologação) as the terminal stores it: authorised inside an nfeProc, and
// its offline twin as a signed NFe, with a consumer, a discount and two payments.
#include <QByteArray>
#include <QString>

namespace orvex::teste {

// Each QR code carries its note's key right after p=, equal to chaveOnline or chaveOffline below,
// so they must change together.
inline const QString qrCodeOnline = QStringLiteral(
    "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35250611222333000181650010000012341482139674|2|2|1|"
    "ED338E22CA5E1BA9AF0E4107B8505312BC43526E");
inline const QString qrCodeOffline = QStringLiteral(
    "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35250611222333000181650010000012349482139670|2|2|10|"
    "60.90|5552654e5a30686a735671766b4c4c644d74787143573943664d413d|1|EC85E84C0F3B0C2CA737A5AFEB8BFE8B8BE6A034");
// Used as urlChave in both documents.
inline const QString urlChaveSp = QStringLiteral("https://www.homologacao.nfce.fazenda.sp.gov.br/NFCeConsultaPublica");
// The keys are the infNFe Id values without the NFe prefix; they differ only in tpEmis (1 or 9)
// and in the final cDV digit (4 or 0).
inline const QString chaveOnline = QStringLiteral("35250611222333000181650010000012341482139674");
inline const QString chaveOffline = QStringLiteral("35250611222333000181650010000012349482139670");

namespace exemplo {

inline QByteArray emitente()
{
    // Unlike the emitter in amostra_nfce.h, this one has xFant; its CNPJ digits match cnpjTeste
    // and the shop seeded by prepara_loja_fiscal.
    return "<emit><CNPJ>11222333000181</CNPJ><xNome>EMPRESA EXEMPLO LTDA</xNome><xFant>LOJA EXEMPLO</xFant>"
           "<enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun>"
           "<xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderEmit>"
           "<IE>111111111119</IE><CRT>1</CRT></emit>";
}

inline QByteArray item(const QByteArray &desconto = {})
{
    // desconto goes between vUnTrib and indTot, which is where prod takes vDesc. The empty default
    // leaves the item undiscounted, and vProd stays 60.90 either way.
    return "<det nItem=\"1\"><prod><cProd>000123</cProd><cEAN>SEM GTIN</cEAN>"
           "<xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd><NCM>21069090</NCM>"
           "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>30.4500000000</vUnCom><vProd>60.90</vProd>"
           "<cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>2.0000</qTrib><vUnTrib>30.4500000000</vUnTrib>" +
           desconto +
           "<indTot>1</indTot></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"
           "<PIS><PISOutr><CST>49</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS><COFINS>"
           "<COFINSOutr><CST>49</CST><vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSOutr>"
           "</COFINS></imposto></det>";
}

inline QByteArray total(const char *vDesc, const char *vNF)
{
    // vProd is fixed at 60.90, so callers pass vNF = 60.90 − vDesc: total("0.90", "60.00") for the
    // contingency and total("0.00", "60.90") online. The arguments go in as unformatted text, and
    // vTotTrib is always 8.35.
    return QByteArray("<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
                      "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>"
                      "<vProd>60.90</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>") +
           vDesc +
           "</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS>"
           "<vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>" +
           vNF + "</vNF><vTotTrib>8.35</vTotTrib></ICMSTot></total><transp><modFrete>9</modFrete></transp>";
}

inline QByteArray assinatura()
{
    // Holds only Reference, DigestValue and SignatureValue, shared by both examples; its
    // DigestValue is the same text as digVal in nfeProcExemplo's protNFe.
    return "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#NFe\">"
           "<DigestValue>UReNZ0hjsVqvkLLdMtxqCW9CfMA=</DigestValue></Reference></SignedInfo>"
           "<SignatureValue>AAAA</SignatureValue></Signature>";
}

} // namespace exemplo

// The authorised document: nfeProc with the protocol of the answer.
inline QByteArray nfeProcExemplo()
{
    using namespace exemplo;
    // Inside nfeProc the NFe (infNFe, infNFeSupl, Signature) comes first, then protNFe with chNFe
    // equal to chaveOnline and cStat 100; the change is 100.00 − 60.90 = 39.10.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><NFe>"
           "<infNFe Id=\"NFe35250611222333000181650010000012341482139674\" versao=\"4.00\"><ide><cUF>35</cUF>"
           "<cNF>48213967</cNF><natOp>VENDA AO CONSUMIDOR</natOp><mod>65</mod><serie>1</serie><nNF>1234</nNF>"
           "<dhEmi>2025-06-10T14:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG>"
           "<tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>4</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
           "<indPres>1</indPres><procEmi>0</procEmi><verProc>PDV 1.0</verProc></ide>" +
           emitente() + item() + total("0.00", "60.90") +
           "<pag><detPag><tPag>01</tPag><vPag>100.00</vPag></detPag><vTroco>39.10</vTroco></pag></infNFe>"
           "<infNFeSupl><qrCode>" + qrCodeOnline.toUtf8() + "</qrCode><urlChave>" + urlChaveSp.toUtf8() +
           "</urlChave></infNFeSupl>" + assinatura() +
           "</NFe><protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP_NFCE_PL_009_V400</verAplic>"
           "<chNFe>35250611222333000181650010000012341482139674</chNFe>"
           "<dhRecbto>2025-06-10T14:00:03-03:00</dhRecbto><nProt>135250000123456</nProt>"
           "<digVal>UReNZ0hjsVqvkLLdMtxqCW9CfMA=</digVal><cStat>100</cStat>"
           "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
}

// The offline twin (tpEmis 9), still unauthorised: a consumer identified by
// CPF, 0,90 off the item, paid in cash and by PIX, the QR code in CDATA.
inline QByteArray contingenciaExemplo()
{
    using namespace exemplo;
    // Has no XML declaration and no protNFe. Payments of 50.00 with tPag 01 and 50.00 with tPag 17
    // and a card group sum to 100.00, so vTroco is 100.00 − 60.00 = 40.00. QXmlStreamReader
    // reports the CDATA QR code as characters, so valores() returns it without the CDATA markers.
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">"
           "<infNFe Id=\"NFe35250611222333000181650010000012349482139670\" versao=\"4.00\"><ide><cUF>35</cUF>"
           "<cNF>48213967</cNF><natOp>VENDA AO CONSUMIDOR</natOp><mod>65</mod><serie>1</serie><nNF>1234</nNF>"
           "<dhEmi>2025-06-10T14:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG>"
           "<tpImp>4</tpImp><tpEmis>9</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
           "<indPres>1</indPres><procEmi>0</procEmi><verProc>PDV 1.0</verProc>"
           "<dhCont>2025-06-10T13:55:00-03:00</dhCont><xJust>Sem comunicacao com a SEFAZ autorizadora</xJust></ide>" +
           emitente() +
           "<dest><CPF>12345678909</CPF><xNome>MARIA DA SILVA</xNome><indIEDest>9</indIEDest></dest>" +
           item("<vDesc>0.90</vDesc>") + total("0.90", "60.00") +
           "<pag><detPag><tPag>01</tPag><vPag>50.00</vPag></detPag><detPag><tPag>17</tPag><vPag>50.00</vPag>"
           "<card><tpIntegra>2</tpIntegra><CNPJ>99888777000166</CNPJ></card></detPag><vTroco>40.00</vTroco></pag>"
           "<infAdic><infCpl>Obrigado pela preferência</infCpl></infAdic></infNFe>"
           "<infNFeSupl><qrCode><![CDATA[" + qrCodeOffline.toUtf8() + "]]></qrCode><urlChave>" + urlChaveSp.toUtf8() +
           "</urlChave></infNFeSupl>" + assinatura() + "</NFe>";
}

} // namespace orvex::teste

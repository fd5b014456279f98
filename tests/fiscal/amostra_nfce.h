/*
 * Holds one fixed NFC-e body as bytes, plus builders that wrap content the way it travels. nfe()
 * encloses content in the namespaced NFe element, infNFeSupl() builds the QR code block, and
 * enviNFe() builds a batch holding one document. infNFeAmostraOffline() derives the contingency
 * twin by replacing text in the online body, so the two differ only in the key, tpEmis, cDV and
 * the two contingency elements.
 */
#pragma once

// A worked NFC-e (homologação, sale of 2 × 30.45 paid with 100.00 in cash,
// schema-valid) and the wrappers the authoriser expects around it.
#include <QByteArray>
#include <QString>

namespace orvex::teste {

// tpEmis 1; canonicalized, its digest is xmwq5pVV61EAqTauIUzj+fUHoN4=.
inline const QByteArray infNFeAmostra = QByteArray(
    R"(<infNFe Id="NFe35250611222333000181650010000012341482139674" versao="4.00"><ide><cUF>35</cUF><cNF>48213967</cNF><natOp>VENDA AO CONSUMIDOR</natOp><mod>65</mod><serie>1</serie><nNF>1234</nNF><dhEmi>2025-06-10T14:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG><tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>4</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal><indPres>1</indPres><procEmi>0</procEmi><verProc>PDV 1.0</verProc></ide><emit><CNPJ>11222333000181</CNPJ><xNome>EMPRESA EXEMPLO LTDA</xNome><enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais></enderEmit><IE>111111111119</IE><CRT>1</CRT></emit><det nItem="1"><prod><cProd>000123</cProd><cEAN>SEM GTIN</cEAN><xProd>NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL</xProd><NCM>21069090</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>30.4500000000</vUnCom><vProd>60.90</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>2.0000</qTrib><vUnTrib>30.4500000000</vUnTrib><indTot>1</indTot></prod><imposto><ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISOutr><CST>49</CST><vBC>0.00</vBC><pPIS>0.0000</pPIS><vPIS>0.00</vPIS></PISOutr></PIS><COFINS><COFINSOutr><CST>49</CST><vBC>0.00</vBC><pCOFINS>0.0000</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSOutr></COFINS></imposto></det><total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP><vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>60.90</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>60.90</vNF></ICMSTot></total><transp><modFrete>9</modFrete></transp><pag><detPag><tPag>01</tPag><vPag>100.00</vPag></detPag><vTroco>39.10</vTroco></pag></infNFe>)");

// The same sale issued offline (tpEmis 9): another key, and the contingency fields closing ide.
inline QByteArray infNFeAmostraOffline()
{
    // Copies the shared constant first because QByteArray::replace edits in place. Each replace
    // silently does nothing when its pattern is absent, so editing the key, the tpEmis/cDV pair or
    // the end of ide in infNFeAmostra can leave the twin partly online. The key holds tpEmis just
    // before cNF 48213967 and cDV as its last digit, which is why both change (1 to 9, 4 to 0).
    return QByteArray(infNFeAmostra)
        .replace("NFe35250611222333000181650010000012341482139674", "NFe35250611222333000181650010000012349482139670")
        .replace("<tpEmis>1</tpEmis><cDV>4</cDV>", "<tpEmis>9</tpEmis><cDV>0</cDV>")
        .replace("</verProc></ide>", "</verProc><dhCont>2025-06-10T13:55:00-03:00</dhCont>"
                                     "<xJust>Sem comunicacao com a SEFAZ autorizadora</xJust></ide>");
}

inline QByteArray nfe(const QByteArray &conteudo)
{
    // Only adds the namespaced NFe element; content goes in as given, so callers pass infNFe
    // followed, where needed, by infNFeSupl and a Signature in that order.
    return "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + conteudo + "</NFe>";
}

inline QByteArray infNFeSupl(const QString &qrCode, const QString &urlChave)
{
    // Both texts are inserted as UTF-8 without XML escaping, so they must not contain markup
    // characters.
    return "<infNFeSupl><qrCode>" + qrCode.toUtf8() + "</qrCode><urlChave>" + urlChave.toUtf8() +
           "</urlChave></infNFeSupl>";
}

// The batch of one NFC-e with a synchronous answer.
inline QByteArray enviNFe(const QByteArray &nfeAssinada)
{
    // idLote is fixed at 1 and indSinc at 1. The argument is spliced in whole right after indSinc,
    // so it should be a bare NFe element with no XML declaration.
    return "<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
           "versao=\"4.00\"><idLote>1</idLote><indSinc>1</indSinc>" +
           nfeAssinada + "</enviNFe>";
}

} // namespace orvex::teste

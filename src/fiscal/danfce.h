#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orvex {

// An address as the NF-e writes it (enderEmit, enderDest).
struct EnderecoDanfce {
    QString xLgr, nro, xCpl, xBairro, xMun, UF, CEP, fone;

    // "RUA, NRO, COMPLEMENTO, BAIRRO, MUNICÍPIO - UF": the parts present, without the country.
    QString linha() const;
};

// One item line (det/prod) as the receipt shows it.
struct ItemDanfce {
    int nItem = 0;
    QString cProd, xProd, uCom;
    double qCom = 0, vUnCom = 0, vProd = 0;
    double vDesc = 0, vOutro = 0, vFrete = 0, vSeg = 0; // this line's discount and additions
};

// One payment (pag/detPag).
struct PagamentoDanfce {
    QString tPag, xPag;
    double vPag = 0;
};

// What the printed NFC-e (DANFCe) shows, read from the document's XML:
// a signed NFe, or an nfeProc whose protNFe carries the authorisation.
struct DadosDanfce {
    QString chave; // the 44 digits of infNFe's Id
    // ide
    int mod = 65;
    QString serie, nNF;
    QDateTime dhEmi;
    int tpAmb = 1;  // 1 production, 2 test (homologação)
    int tpEmis = 1; // 1 normal, 9 offline contingency
    QDateTime dhCont;
    QString xJust;
    // emit
    QString emitCnpj, emitCpf, emitNome, emitFantasia, emitIe;
    EnderecoDanfce emitEndereco;
    // dest: at most one of the three documents
    QString destCnpj, destCpf, destIdEstrangeiro, destNome;
    EnderecoDanfce destEndereco;
    QList<ItemDanfce> itens;
    // total/ICMSTot
    double vProd = 0, vDesc = 0, vOutro = 0, vFrete = 0, vSeg = 0, vNF = 0, vTotTrib = 0;
    // pag
    QList<PagamentoDanfce> pagamentos;
    std::optional<double> vTroco;
    // infAdic
    QString infAdFisco, infCpl;
    // infNFeSupl
    QString qrCode, urlChave;
    // protNFe/infProt, when the document is authorised
    QString nProt, cStat, xMsg;
    QDateTime dhRecbto;

    bool homologacao() const { return tpAmb == 2; }
    bool contingencia() const { return tpEmis != 1; }
    bool autorizada() const { return !nProt.isEmpty(); }
};

// Reads the receipt's data from an NFe or nfeProc document. Nothing when the
// XML is malformed or holds no NFC-e; *erro says why, in words for the operator.
std::optional<DadosDanfce> le_danfce(const QByteArray &xml, QString *erro);

// The description of a payment kind (tPag) in the national table; code 99
// (and any code the table lacks) shows the document's own xPag when it has one.
QString descricao_pagamento(const QString &tPag, const QString &xPag = {});

// The access key as printed: 11 groups of 4 digits separated by spaces.
QString chave_em_grupos(const QString &chave);

// The texts every variant of the receipt prints.
namespace TextosDanfce {
inline const QString titulo = QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica");
inline const QString consulteChave = QStringLiteral("Consulte pela Chave de Acesso em");
inline const QString consumidorNaoIdentificado = QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO");
inline const QString homologacao = QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL");
inline const QString contingencia = QStringLiteral("EMITIDA EM CONTINGÊNCIA");
inline const QString pendente = QStringLiteral("Pendente de autorização");
inline const QString qtdeItens = QStringLiteral("Qtde. total de itens");
inline const QString valorTotal = QStringLiteral("Valor total R$");
inline const QString valorPagar = QStringLiteral("Valor a Pagar R$");
inline const QString formaPagamento = QStringLiteral("FORMA PAGAMENTO");
inline const QString valorPago = QStringLiteral("VALOR PAGO R$");
inline const QString troco = QStringLiteral("Troco R$");
inline const QString protocolo = QStringLiteral("Protocolo de autorização:");
inline const QString dataAutorizacao = QStringLiteral("Data de autorização:");
} // namespace TextosDanfce

// The lines of the receipt that are the same in every variant, already worded
// and formatted (money with a decimal comma, local date-times).
namespace LinhasDanfce {
QString cnpjEmitente(const DadosDanfce &d);         // "CNPJ: 99.999.999/9999-99 IE: ..."
QString consumidor(const DadosDanfce &d);           // the consumer line of block VI
QString identificacao(const DadosDanfce &d);        // "NFC-e nº 1234 Série 1 10/06/2025 14:00:00"
QString dataHora(const QDateTime &momento);         // "dd/MM/yyyy hh:mm:ss" as the document wrote it
QString dinheiro(double valor);                     // "1.050,00"
// The totals (label, value) of block III before the payments: item count,
// gross total, the discount and additions present, the amount to pay.
QList<std::pair<QString, QString>> totais(const DadosDanfce &d);
// Block IX's approximate taxes line; empty when the document has no vTotTrib.
QString tributos(const DadosDanfce &d);
} // namespace LinhasDanfce

} // namespace orvex

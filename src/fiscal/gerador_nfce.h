#pragma once

#include "config_fiscal.h"

#include "data/config_loja.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace orvex {

class Banco;

// What the document of a sale takes beyond the sale itself.
struct DadosEmissao {
    int nNF = 0;
    QString cNF;       // 8 digits, kept with the sale for this number
    QDateTime dhEmi;   // the terminal's clock
    int tpEmis = 1;    // 1 normal, 9 offline contingency
    QDateTime dhCont;  // contingency only: when it began, and why
    QString xJust;
    QString verProc;   // "O.X. v." and the program's version
    QString pixCnpjPsp; // the PIX provider in use, for integrated PIX payments without their own CNPJ
};

// An NFC-e built from a stored sale: `NFe` with its `infNFe`, not yet signed.
struct NfceGerada {
    QString chave;
    QByteArray xml;
    int tpAmb = 2;
    QString uf;
    double vNF = 0;
    QDateTime dhEmi;
};

// GerarNFCe's mapping: the sale `venda` of the shop's tables as one NFC-e
// (model 65, layout 4.00). Reads the stored sale only (its customer and the
// consumer's document answered at the counter), so a document can be built
// again later, and without the sale screen. Nothing is written.
std::optional<NfceGerada> gera_nfce(const Banco &loja, qlonglong venda, const DadosEmissao &dados, QString *erro);

// "AAAA-MM-DDThh:mm:ss-03:00": local time with its offset, no fractions.
QString data_hora_xml(const QDateTime &momento);

// The IBGE code of a state (35 for SP); 0 for an unknown abbreviation.
int codigo_uf(const QString &uf);

// tPag of a payment method's `forma_nfe_nfce` (99 for an unlisted value).
QString tpag_da_forma(int formaNfe);

} // namespace orvex

#pragma once

#include <QString>

namespace orvex {

class Banco;
struct ConfigFiscal;

// The taxes of one item of an NFC-e (`TDados_NCM`): the shop's defaults, then
// the fiscal class of the NCM (`cf`), then the product's own columns.
struct PerfilTributario {
    QString NCM, CEST;
    QString CFOP; // without the leading "5" of an operation inside the state
    QString descricao;
    double IBPT_ibpt_aliq_est = 0, IBPT_ibpt_aliq_fed = 0, IBPT_ibpt_aliq_mun = 0, IBPT_Total_tributos = 0;
    QString ICMS_CST_CSOSN;
    double aliquota_ICMS = 0, reducao_ICMS = 0;
    QString CST_PIS_COFINS;
    double aliquota_COFINS = 0, aliquota_PIS = 0;
    double mva = 0, Aliq_ICMS_Destino = 0;
    double Qtde_trib = 0; // how many taxable units one sold unit is
    QString UN_Trib;
};

// ObterPerfilTributario: the profile of a product code, or of an NCM when no
// product has that code.
PerfilTributario ObterPerfilTributario(const Banco &loja, const ConfigFiscal &config, const QString &codigo);

} // namespace orvex

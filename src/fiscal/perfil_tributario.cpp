/*
 * Builds the tax profile of one NFC-e item in three layers, each able to replace what the one
 * before set. It starts from the shop's fiscal defaults. When the code is a number that names a
 * product, the product's NCM and CEST come next, and a CEST switches the defaults to their ST
 * pair. The `cf` row of the NCM follows, and the product's own rates and codes come last. When no
 * product matches, the code itself is taken as the NCM and only the defaults and the class apply.
 */
#include "perfil_tributario.h"

#include "config_fiscal.h"

#include "data/banco.h"

#include <QSqlRecord>

namespace orvex {

namespace {

QString ncmValido(const QString &ncm)
{
    // Only the trimmed length is checked, not the characters: " 22030000 " becomes "22030000",
    // while "2203" or an empty text becomes eight zeros.
    return ncm.trimmed().size() == 8 ? ncm.trimmed() : QStringLiteral("00000000");
}

// The fiscal class of the NCM, when the shop has one.
void aplicaClasse(const Banco &loja, PerfilTributario &p)
{
    // The class is keyed by the NCM already placed in `p`, so callers must set `p.NCM` before
    // calling.
    auto q = loja.consulta(QStringLiteral("SELECT CFOP, ICMS_CST_CSOSN, PIS_COFINS_CST, descricao, IBPT_Trib_Total, "
                                          "IBPT_Trib_Fed, IBPT_Trib_Est, IBPT_Trib_Mun, IRS, RRS, COFINS_Aliq, PIS_Aliq "
                                          "FROM cf WHERE cf = ?"),
                           {p.NCM});
    // With no class row, or a failed query, every field keeps what the earlier layers gave it.
    if (!q || !q->next())
        return;
    // The class's CFOP and CST codes replace the earlier ones only when non-empty, so a blank
    // class column leaves the shop default or the ST pair in place.
    for (auto [coluna, campo] : {std::pair{0, &p.CFOP}, std::pair{1, &p.ICMS_CST_CSOSN}, std::pair{2, &p.CST_PIS_COFINS}})
        if (const QString v = q->value(coluna).toString().trimmed(); !v.isEmpty())
            *campo = v;
    p.descricao = q->value(3).toString();
    // From here on the class's figures are taken even when they are zero, so a matched class
    // replaces the `tributos_nacionais` value that the defaults put into the total and state
    // rates.
    p.IBPT_Total_tributos = q->value(4).toDouble();
    p.IBPT_ibpt_aliq_fed = q->value(5).toDouble();
    p.IBPT_ibpt_aliq_est = q->value(6).toDouble();
    p.IBPT_ibpt_aliq_mun = q->value(7).toDouble();
    p.aliquota_ICMS = q->value(8).toDouble();
    p.reducao_ICMS = q->value(9).toDouble();
    p.aliquota_COFINS = q->value(10).toDouble();
    p.aliquota_PIS = q->value(11).toDouble();
}

} // namespace

PerfilTributario ObterPerfilTributario(const Banco &loja, const ConfigFiscal &config, const QString &codigo)
{
    PerfilTributario p;
    p.CFOP = config.NFCE_sem_ST_Cfop;
    p.ICMS_CST_CSOSN = config.NFCE_sem_ST_Cst;
    // The shop's single rate goes into both the total and the state share. The federal and
    // municipal shares stay 0 unless a class row sets them.
    p.IBPT_Total_tributos = p.IBPT_ibpt_aliq_est = config.tributos_nacionais;
    p.CST_PIS_COFINS = QStringLiteral("07");

    bool numero = false;
    // A numeric NCM such as "22030000" is also tried as a product code first, and falls back to
    // being read as an NCM only when no product has that code. A code like "ABC" skips the product
    // query and ends as the NCM "00000000".
    const int produto = codigo.toInt(&numero);
    std::optional<QSqlRecord> linha;
    if (numero)
        if (auto q = loja.consulta(QStringLiteral("SELECT ncm, Qtde_Trib, UN_Trib, CEST, pis, cofins, cstpis_cofins, "
                                                  "CST_CSOSN_ICMS, CFOP FROM produtos WHERE codigo = ?"),
                                   {produto});
            q && q->next())
            linha = q->record();
    if (!linha) {
        p.NCM = ncmValido(codigo);
        aplicaClasse(loja, p);
        return p;
    }
    const QSqlRecord &r = *linha;
    p.NCM = ncmValido(r.value(0).toString());
    p.Qtde_trib = r.value(1).toDouble();
    p.UN_Trib = r.value(2).toString().trimmed();
    // The CEST check runs before the class, so a class with non-empty codes still overrides the ST
    // CFOP and CST.
    if (const QString cest = r.value(3).toString().trimmed(); !cest.isEmpty()) {
        p.CEST = cest;
        p.CFOP = config.NFCE_ST_Cfop;
        p.ICMS_CST_CSOSN = config.NFCE_ST_Cst;
    }
    aplicaClasse(loja, p);
    // The product's PIS and COFINS rates win over the class's only when positive. A zero or empty
    // column keeps the class rate.
    if (r.value(4).toDouble() > 0)
        p.aliquota_PIS = r.value(4).toDouble();
    if (r.value(5).toDouble() > 0)
        p.aliquota_COFINS = r.value(5).toDouble();
    // The product's own CST and CFOP columns are the last layer, and each one counts only when
    // non-empty after trimming.
    for (auto [coluna, campo] : {std::pair{6, &p.CST_PIS_COFINS}, std::pair{7, &p.ICMS_CST_CSOSN}, std::pair{8, &p.CFOP}})
        if (const QString v = r.value(coluna).toString().trimmed(); !v.isEmpty())
            *campo = v;
    return p;
}

} // namespace orvex

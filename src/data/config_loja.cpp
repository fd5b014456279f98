/*
 * Reads the shop's settings from the first row of sistema, ordered by codigo, into a ConfigLoja. A
 * failed query gives nothing; a missing row gives default settings.
 */
#include "config_loja.h"

#include "banco.h"

namespace orvex {

std::optional<ConfigLoja> ConfigLoja::le(const Banco &loja, QString *erro)
{
    auto q = loja.consulta(QStringLiteral("SELECT fantasia, razao, endereco_completo, bairro, cidade, uf, telefone, "
                                          "cnpj, ie, email, filial, contacaixa, contasangria, cccaixa, ccdespesas, "
                                          "ccvenda, juro, mora, multa, tolerancia, balanca_mascara_leitura, "
                                          "desc_compl1_prod, desc_compl2_prod, endereco, nro, complemento, cep, "
                                          "cnpj_resp_tecnico FROM sistema ORDER BY codigo LIMIT 1"),
                           {}, erro);
    if (!q)
        return std::nullopt;
    ConfigLoja c;
    if (!q->next())
        return c;
    // Values are read by position, so the SELECT list must keep the order filled here. That order
    // is the ten texts of dados at 0 to 9, the single fields at 10 to 22, and the five address
    // texts from 23 on.
    int coluna = 0;
    for (QString *texto : {&c.dados.fantasia, &c.dados.razao, &c.dados.endereco_completo, &c.dados.bairro,
                           &c.dados.cidade, &c.dados.uf, &c.dados.telefone, &c.dados.cnpj, &c.dados.ie,
                           &c.dados.email})
        *texto = q->value(coluna++).toString();
    // Only the two accounts keep NULL as "not set". The other numbers read NULL as 0.
    auto inteiro = [&q](int i) { return q->value(i).isNull() ? std::nullopt : std::optional(q->value(i).toInt()); };
    c.filial = q->value(10).toInt();
    c.contacaixa = inteiro(11);
    c.contasangria = inteiro(12);
    c.cccaixa = q->value(13).toInt();
    c.ccdespesas = q->value(14).toInt();
    c.ccvenda = q->value(15).toInt();
    c.juro = q->value(16).toDouble();
    c.mora = q->value(17).toDouble();
    c.multa = q->value(18).toDouble();
    c.tolerancia = q->value(19).toInt();
    c.balanca_mascara_leitura = q->value(20).toString();
    c.desc_compl1_prod = q->value(21).toString();
    c.desc_compl2_prod = q->value(22).toString();
    coluna = 23;
    for (QString *texto : {&c.dados.endereco, &c.dados.nro, &c.dados.complemento, &c.dados.cep, &c.dados.cnpj_resp_tecnico})
        *texto = q->value(coluna++).toString();
    return c;
}

} // namespace orvex

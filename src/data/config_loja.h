#pragma once

#include <QString>

#include <optional>

namespace orvex {

class Banco;

// The shop's data that heads the printed documents.
struct DadosLoja {
    QString fantasia, razao, endereco_completo, bairro, cidade, uf, telefone, cnpj, ie, email;
    // The address in parts, as fiscal documents carry it.
    QString endereco, nro, complemento, cep;
    QString cnpj_resp_tecnico; // the technical contact allowed to fetch the shop's XML
};

// The shop's settings: the one row of `sistema`, typed. The counters kept in
// the same row are not here; they move only through the counter routines.
struct ConfigLoja {
    DadosLoja dados;
    int filial = 0;
    // Accounts and cost centres of the postings; an account not set is NULL in the row.
    std::optional<int> contacaixa, contasangria;
    int cccaixa = 0, ccdespesas = 0, ccvenda = 0;
    // Receivable titles: the monthly interest of instalments, the late
    // interest, the fine and the days of tolerance.
    double juro = 0, mora = 0, multa = 0;
    int tolerancia = 0;
    QString balanca_mascara_leitura; // the weighed label's reading mask
    QString desc_compl1_prod, desc_compl2_prod; // the shop's names for the products' two free fields

    // The row as it stands now; a shop without the row reads as empty settings.
    static std::optional<ConfigLoja> le(const Banco &loja, QString *erro = nullptr);
};

} // namespace orvex

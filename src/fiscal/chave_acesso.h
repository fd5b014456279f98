#pragma once

#include <QDate>
#include <QRandomGenerator>
#include <QString>

namespace orvex {

// What the 44-digit access key of an NFC-e is made of.
struct CamposChave {
    int cUF = 0;
    QDate emissao;  // its year and month
    QString cnpj;   // 14 characters
    int modelo = 65;
    int serie = 1;
    int nNF = 0;
    int tpEmis = 1;
    QString cNF;    // 8 digits
};

// The check digit of the first 43 characters: modulus 11 with weights 2..9
// from the right; a remainder of 0 or 1 gives 0. A character counts as its
// code less 48, so letters of an alphanumeric CNPJ weigh in too.
int digito_chave(QStringView chave43);

// The whole key, check digit included; empty when a field does not fit.
QString chave_acesso(const CamposChave &c);

// A random numeric code of 8 digits for the key: never the document's number
// nor one of the sequences the authoriser refuses.
QString cnf_aleatorio(int nNF, QRandomGenerator &gerador);
bool cnf_aceito(const QString &cNF, int nNF);

} // namespace orvex

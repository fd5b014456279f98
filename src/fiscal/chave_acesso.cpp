/*
 * Builds the 44-character NFC-e access key: chave_acesso checks the fields, lays them out as 43
 * fixed-width characters and appends digito_chave's digit, while cnf_aleatorio draws 8-digit codes
 * until cnf_aceito passes one.
 */
#include "chave_acesso.h"

#include <QStringList>

namespace orvex {

int digito_chave(QStringView chave43)
{
    int soma = 0;
    int peso = 2;
    // Weights run 2, 3, …, 9 from the last character, then restart at 2; for "123" the sum is 3·2
    // + 2·3 + 1·4 = 16, remainder 5, digit 6.
    for (qsizetype i = chave43.size() - 1; i >= 0; --i) {
        soma += (chave43.at(i).unicode() - u'0') * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

QString chave_acesso(const CamposChave &c)
{
    // The ranges keep each number within its padded width (cUF two digits, serie three, nNF nine),
    // so the layout stays 43 characters.
    if (c.cnpj.size() != 14 || c.cNF.size() != 8 || !c.emissao.isValid() || c.cUF < 11 || c.cUF > 53 || c.serie < 0 ||
        c.serie > 999 || c.nNF < 1 || c.nNF > 999999999)
        return {};
    // Each arg fills the lowest remaining placeholder; the two-argument call fills %2 with the
    // yyMM month and %3 with the CNPJ.
    const QString chave43 = QStringLiteral("%1%2%3%4%5%6%7%8")
                                .arg(c.cUF, 2, 10, QChar(u'0'))
                                .arg(c.emissao.toString(QStringLiteral("yyMM")), c.cnpj)
                                .arg(c.modelo, 2, 10, QChar(u'0'))
                                .arg(c.serie, 3, 10, QChar(u'0'))
                                .arg(c.nNF, 9, 10, QChar(u'0'))
                                .arg(c.tpEmis)
                                .arg(c.cNF);
    return chave43 + QString::number(digito_chave(chave43));
}

bool cnf_aceito(const QString &cNF, int nNF)
{
    static const QStringList recusados = {
        QStringLiteral("00000000"), QStringLiteral("11111111"), QStringLiteral("22222222"), QStringLiteral("33333333"),
        QStringLiteral("44444444"), QStringLiteral("55555555"), QStringLiteral("66666666"), QStringLiteral("77777777"),
        QStringLiteral("88888888"), QStringLiteral("99999999"), QStringLiteral("12345678"), QStringLiteral("23456789"),
        QStringLiteral("34567890"), QStringLiteral("45678901"), QStringLiteral("56789012"), QStringLiteral("67890123"),
        QStringLiteral("78901234"), QStringLiteral("89012345"), QStringLiteral("90123456"), QStringLiteral("01234567")};
    bool ok = false;
    const int numero = cNF.toInt(&ok);
    // The comparison with nNF is numeric, so "00000042" is refused for document 42.
    return cNF.size() == 8 && ok && numero != nNF && !recusados.contains(cNF);
}

QString cnf_aleatorio(int nNF, QRandomGenerator &gerador)
{
    for (;;) {
        const QString cNF = QStringLiteral("%1").arg(gerador.bounded(100000000), 8, 10, QChar(u'0'));
        if (cnf_aceito(cNF, nNF))
            return cNF;
    }
}

} // namespace orvex

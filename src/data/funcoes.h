#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

namespace orvex {

class Relogio;

// Text and number helpers shared by every subsystem. Money text follows the
// Brazilian conventions: decimal comma, point as thousands separator.

// ABNT NBR 5891 rounding to `casas` decimals: below half down, above half up,
// exactly half (within 0.00001 of a unit of the last place) to the even digit.
double arredonda_abnt(double valor, int casas);

QString formata_valor(double valor);       // ABNT 2 decimals, "###,###,##0.00", right-aligned in 14
QString formata_qtde(double valor);        // "##,###,##0.000", right-aligned in 14
// A figure as a window shows it: money with two decimals (ABNT), quantities
// and unit prices with three, every digit kept (the printed layouts keep
// the 14-character width of the two above).
QString valor_na_tela(double valor, int casas = 2);
QString formata_valor4(double valor);      // "#,###,##0.0000", right-aligned in 14
QString formata_valor5(double valor);      // ABNT 5 decimals, right-aligned in 14
QString formata_valor_curto(double valor); // cut after the third decimal, "###,##0.00", right-aligned in 10
// The value as an SQL literal with a point and five decimals; never cut.
QString valor_sql(double valor);
// Digits, "," and "-" of the text read as a decimal-comma number; empty is 0.
double texto_para_valor(const QString &texto, bool *ok = nullptr);
QString reformata_valor(const QString &texto);
QString reformata_qtde(const QString &texto);

// True only for "TRUE" in any letter case; empty or anything else is false.
bool texto_para_booleano(const QString &texto);
// A stored Boolean read back: engine Booleans and 0/1 as such, texts by the rule above.
bool booleano(const QVariant &valor);

QString so_digitos(const QString &texto);
bool so_numeros(const QString &texto);
QString zeros_esquerda(qlonglong numero, int largura);
QString alinha_esquerda(const QString &texto, int largura);
QString alinha_direita(const QString &texto, int largura);
QString centraliza(const QString &texto, int largura);
QString tira_acentos(const QString &texto);

// GS1 check digit of 12 digits: odd places weigh 1, even places 3.
QString digito_gtin(const QString &doze);
bool gtin_valido(const QString &texto);
bool hora_valida(const QString &texto);

// "01/mm/yyyy" and "<last day>/mm/yyyy" of the clock's current month.
QString primeiro_dia_mes(const Relogio &relogio);
QString ultimo_dia_mes(const Relogio &relogio);
// A typed period "dd/mm/yyyy": a date that is not valid becomes the first
// (start) or the last (end) day of the current month.
void normaliza_periodo(QString &inicio, QString &fim, const Relogio &relogio);

// Whole text files in UTF-8; reading a missing file gives an empty text.
bool grava_arquivo_texto(const QString &arquivo, const QString &texto);
QString le_arquivo_texto(const QString &arquivo);

// CPF "000.000.000-00" and CNPJ "00.000.000/0000-00" from their bare digits.
QString formata_cpf(const QString &digitos);
QString formata_cnpj(const QString &digitos);
// The two check digits of a CPF (9 digits in) or a CNPJ (12 digits in).
QString digitos_cpf(const QString &nove);
QString digitos_cnpj(const QString &doze);

// Short dates are "dd/MM/yyyy" on screen; SQL dates 'yyyy-MM-dd', times 'HH:mm:ss'.
inline const QString formatoData = QStringLiteral("dd/MM/yyyy");

} // namespace orvex

#pragma once

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>

#include <optional>

namespace orvex {

class Banco;
class Relogio;

// The filter fields of the closed-shifts browser, as typed.
struct FiltroTurnos {
    QString inicio;   // "dd/mm/yyyy"; invalid or empty: first day of this month
    QString fim;      // invalid or empty: last day of this month
    QString operador; // staff code, digits
    QString terminal; // the terminal name begins with it
    QString loja;
    QString caixa;
};

// The dates the filter really uses, written back into the fields.
void normaliza_datas(FiltroTurnos &filtro, const Relogio &relogio);

// Closed shifts (`dtf` set) that match the filter, newest first, with the
// opener's name as `nome`. Nothing when the database refused.
std::optional<QList<QSqlRecord>> turnos_fechados(const Banco &banco, FiltroTurnos &filtro, const Relogio &relogio,
                                                 QString *erro = nullptr);


} // namespace orvex

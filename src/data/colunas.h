#pragma once

#include "banco.h"
#include "funcoes.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <optional>
#include <type_traits>

namespace orvex {

// How a field is written to its column: as it is, without accents, or as
// NULL when it is empty (an empty text, a zero code).
enum class Gravacao { Normal, SemAcentos, VazioNulo, SemAcentosVazioNulo };

// A row type lists its columns once, in a static member
//
//     template <class L, class F> static void colunas(L &linha, F &&f)
//     {
//         f("codigo", linha.codigo);
//         f("descricao", linha.descricao, Gravacao::SemAcentos);
//     }
//
// and reading, writing and the SELECT list all go through that list, so a
// new column is added in one place.
namespace camposdb {

template <class T>
void le(const QVariant &v, T &campo)
{
    if constexpr (std::is_same_v<T, bool>)
        campo = booleano(v);
    else if constexpr (std::is_enum_v<T>)
        campo = T(v.toInt());
    else if constexpr (std::is_same_v<T, std::optional<int>>)
        campo = v.isNull() ? std::nullopt : std::optional(v.toInt());
    else
        campo = v.value<T>();
}

template <class T>
QVariant valor(const T &campo, Gravacao g)
{
    const bool vazioNulo = g == Gravacao::VazioNulo || g == Gravacao::SemAcentosVazioNulo;
    if constexpr (std::is_same_v<T, QString>) {
        if (vazioNulo && campo.isEmpty())
            return {};
        const bool semAcentos = g == Gravacao::SemAcentos || g == Gravacao::SemAcentosVazioNulo;
        return semAcentos ? tira_acentos(campo) : campo;
    } else if constexpr (std::is_same_v<T, QDate> || std::is_same_v<T, QTime>) {
        return campo.isValid() ? QVariant(campo) : QVariant();
    } else if constexpr (std::is_enum_v<T>) {
        return int(campo);
    } else if constexpr (std::is_same_v<T, std::optional<int>>) {
        return campo ? QVariant(*campo) : QVariant();
    } else if constexpr (std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) {
        return vazioNulo && campo == 0 ? QVariant() : QVariant(campo);
    } else {
        return QVariant(campo);
    }
}

} // namespace camposdb

// The row read from a record holding its columns (absent ones stay as the type starts them).
template <class Linha>
Linha linha_de_registro(const QSqlRecord &r)
{
    Linha l;
    Linha::colunas(l, [&r](const char *coluna, auto &campo, Gravacao = Gravacao::Normal) {
        const int i = r.indexOf(QLatin1String(coluna));
        if (i >= 0)
            camposdb::le(r.value(i), campo);
    });
    return l;
}

// Every column of the row with its value, in the order of the list.
template <class Linha>
Valores valores_da_linha(const Linha &l)
{
    Valores v;
    Linha::colunas(l, [&v](const char *coluna, const auto &campo, Gravacao g = Gravacao::Normal) {
        v.append({QString::fromLatin1(coluna), camposdb::valor(campo, g)});
    });
    return v;
}

// The column names, for a SELECT.
template <class Linha>
QString lista_de_colunas()
{
    QStringList nomes;
    Linha l;
    Linha::colunas(l, [&nomes](const char *coluna, auto &, Gravacao = Gravacao::Normal) {
        nomes << QString::fromLatin1(coluna);
    });
    return nomes.join(QStringLiteral(", "));
}

} // namespace orvex

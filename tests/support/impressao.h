#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable Qt texts in test failure messages.
inline void PrintTo(const QString &texto, std::ostream *os)
{
    *os << '"' << texto.toStdString() << '"';
}

inline void PrintTo(const QStringList &lista, std::ostream *os)
{
    *os << '[' << lista.join(QStringLiteral(" | ")).toStdString() << ']';
}

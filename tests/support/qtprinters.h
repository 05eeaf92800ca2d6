/*
 * gtest finds these PrintTo overloads by argument-dependent lookup and prints Qt values in failure
 * messages with them; each writes the value in a constructor-like form.
 */
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable gtest output for Qt values (found by argument-dependent lookup).
inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

// Items are joined with quote-comma-quote and wrapped in quotes: {"a", "b"} prints ["a", "b"],
// while an empty list prints [""].
inline void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '[' << value.join(QStringLiteral("\", \"")).prepend(QLatin1Char('"')).append(QLatin1Char('"')).toStdString()
        << ']';
}

inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}

inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "QRectF(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ')';
}

inline void PrintTo(const QPoint &p, std::ostream *os)
{
    *os << "QPoint(" << p.x() << ", " << p.y() << ')';
}

inline void PrintTo(const QSize &s, std::ostream *os)
{
    *os << "QSize(" << s.width() << ", " << s.height() << ')';
}

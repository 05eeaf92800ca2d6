#pragma once

#include <QChar>
#include <QString>
#include <QVariant>

// The text readings that reply handlers build on: whether a reply value counts as present, the
// lenient comparison of reply codes and the leading integer of a text. The utilities' presence,
// comparison and number operations (OperatorCenter) are these rules; they live here so that the
// reply envelope and the reply readers can use them.

// Spaces in the Unicode sense (space separators) and the tab.
bool isSpaceOrTab(QChar c);

// Yes only for a text that is not empty once spaces and tabs are trimmed from both ends. Line
// breaks are not trimmed: a text of one line break counts as present. Nothing, a number, a list
// or a JSON null never do.
bool isPresentText(const QVariant &value);

// Both present texts (above), the same length in UTF-16 units, and equal ignoring case with runs
// of digits compared by value. So "0000" equals "0000", "abc" equals "ABC", "0000" does not equal
// "000", and a blank value never equals anything, not even another blank one.
bool isLenientlyEqual(const QVariant &a, const QVariant &b);

// The integer the text begins with, as strtoll reads it: blanks, a sign, ASCII digits; 0 when
// there are none; saturated at the 64-bit limits.
qint64 leadingInteger(const QString &text);

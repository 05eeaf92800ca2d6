/*
 * Implements the text rules that reply handlers share. isLenientlyEqual requires two present texts
 * of equal length, then walks both with equalIgnoringCaseNumerically, which compares case-folded
 * characters and hands each pair of digit runs to digitRun to compare by value.
 */
#include "foundation/service/lenienttext.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace {

// A run of digits from position i, as its value's digits without leading zeros ("0" for zero).
QString digitRun(const QString &text, qsizetype &i)
{
    QString run;
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        const int digit = text.at(i).digitValue();
        if (!run.isEmpty() || digit != 0)
            run += QChar(u'0' + digit);
    }
    return run.isEmpty() ? QStringLiteral("0") : run;
}

// Case-insensitive comparison in which runs of digits compare by their value.
bool equalIgnoringCaseNumerically(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            // digitRun moves i and j past their runs, so the loop continues without its own
            // increments; "007" and "7" match here, and only the caller's length check separates
            // them.
            if (digitRun(a, i) != digitRun(b, j))
                return false;
            continue;
        }
        if (a.at(i).toCaseFolded() != b.at(j).toCaseFolded())
            return false;
        ++i;
        ++j;
    }
    // Both texts must be used up, so "ab" never equals "abc".
    return i == a.size() && j == b.size();
}

} // namespace

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool isPresentText(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !isSpaceOrTab(c); });
}

bool isLenientlyEqual(const QVariant &a, const QVariant &b)
{
    if (!isPresentText(a) || !isPresentText(b))
        return false;
    const QString left = a.toString();
    const QString right = b.toString();
    return left.size() == right.size() && equalIgnoringCaseNumerically(left, right);
}

qint64 leadingInteger(const QString &text)
{
    qsizetype i = 0;
    // QChar::isSpace also skips line breaks, unlike isSpaceOrTab.
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    for (; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        // Only ASCII digits count, whereas isDigit would accept digits of other scripts.
        if (u < u'0' || u > u'9')
            break;
        const int digit = u - u'0';
        // This is checked before multiplying, so value never overflows; an overflowing negative
        // text gives the minimum, not the negated maximum.
        if (value > (max - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : max;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

/*
 * Turns the month and day records of the details replies into the texts and colours of one table
 * row, and formats the totals and ranking texts. Month rows sum their days' amounts, while day
 * rows format a single day. Keys and dates that do not match the expected digit shapes are passed
 * through unchanged rather than reformatted.
 */
#include "earnings/detailtexts.h"

#include "foundation/screenkit/palette.h"
#include "foundation/service/lenienttext.h"
#include "foundation/service/replyvalues.h"
#include "foundation/util/stringadditions.h"

#include <QStringList>

#include <algorithm>

namespace {

const QColor kDetailGreen(0, 255, 0);

// An empty text is not counted as digits, so an empty key or an empty date part falls back to
// being shown as it is.
bool isAsciiDigits(QStringView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// "05" shows as "5"; "10" to "12" (and anything above 9) as they are.
QString withoutLeadingZero(const QString &twoDigits)
{
    // Only a two-character text is shortened: "05" becomes "5", while "10" or a single "5" come
    // back unchanged.
    return twoDigits.size() == 2 && twoDigits.toInt() <= 9 ? twoDigits.mid(1) : twoDigits;
}

// Amounts are read as the phone read them (single precision) and added in double precision, so
// a month of many days does not drift.
double detailAmount(const std::optional<QString> &text)
{
    // A missing amount counts as zero, so a day without an income or a cost adds nothing to its
    // month.
    return text ? replyFloatAsDouble(*text) : 0.0;
}

// Nothing earned or spent is written without a sign: an expense of nothing is no "-0.00".
QString signedAmount(const char *sign, double amount)
{
    const QString text = amountText(amount);
    // Only the minus sign is dropped for a zero amount; an income of nothing still reads "+0.00".
    if (text == QLatin1String("0.00") && sign == QLatin1String("-"))
        return text;
    return QLatin1String(sign) + text;
}

} // namespace

namespace DetailTexts {

QString monthTitle(const QString &monthKey, bool withoutDashes)
{
    QString key = monthKey;
    if (withoutDashes)
        key.remove(QLatin1Char('-'));
    // The check runs on the key after dash removal, but a failing key is returned as the caller
    // gave it, dashes included.
    if (key.size() < 6 || !isAsciiDigits(QStringView(key).left(6)))
        return monthKey;
    // A dashed whole date has already lost its dashes, so its first six digits are the year and
    // month and the day digits are ignored.
    return key.left(4) + QStringLiteral("年") + withoutLeadingZero(key.mid(4, 2)) + QStringLiteral("月");
}

QString dayTitle(const QString &date)
{
    const QStringList parts = date.split(QLatin1Char('-'));
    // All three parts must be non-empty digit runs; the year is checked but not shown.
    if (parts.size() != 3
        || !std::all_of(parts.begin(), parts.end(), [](const QString &p) { return isAsciiDigits(p); }))
        return date;
    return withoutLeadingZero(parts.at(1)) + QStringLiteral("月") + parts.at(2) + QStringLiteral("日");
}

Row incomeMonthRow(const QString &monthKey, const QList<detailInfo> &days)
{
    double income = 0;
    double expense = 0;
    for (const detailInfo &day : days) {
        income += detailAmount(day.incom);
        expense += detailAmount(day.cost);
    }
    return {monthTitle(monthKey, false), signedAmount("+", income), kDetailGreen,
            signedAmount("-", expense),  Palette::Warning,          true};
}

Row incomeDayRow(const detailInfo &day)
{
    return {dayTitle(day.date), signedAmount("+", detailAmount(day.incom)),
            kDetailGreen,       signedAmount("-", detailAmount(day.cost)),
            Palette::Warning,   false};
}

Row apprenticeMonthRow(const QString &monthKey, const QList<apprenticeDetailInfo> &days)
{
    // 64 bits: a month of large counts must not wrap around.
    qint64 apprentices = 0;
    double reward = 0;
    for (const apprenticeDetailInfo &day : days) {
        // A day without a count adds whatever replyInt makes of the empty text.
        apprentices += replyInt(day.invite_num.value_or(QString()));
        reward += detailAmount(day.total_reward);
    }
    return {monthTitle(monthKey, true),
            QString::number(apprentices),
            Palette::DarkText,
            signedAmount("+", reward),
            kDetailGreen,
            true};
}

Row apprenticeDayRow(const apprenticeDetailInfo &day)
{
    // The day's count is shown as its raw reply text, not re-read as a number.
    return {dayTitle(day.date_time.value_or(QString())),
            day.invite_num.value_or(QString()),
            Palette::DarkText,
            signedAmount("+", detailAmount(day.total_reward)),
            kDetailGreen,
            false};
}

QString amountTotal(const std::optional<QString> &total)
{
    // A total that is present but blank counts the same as a missing one.
    const bool present = total && isPresentText(*total);
    return amountText(present ? detailAmount(total) : 0.0);
}

QString rankTitle(int row)
{
    // Rows are counted from zero, so row 0 reads as first place.
    return QStringLiteral("第%1名").arg(row + 1);
}

QString rankCount(const ApprenticeMdel &member)
{
    return member.invite_num.value_or(QString()) + QStringLiteral("个");
}

QString rankReward(const ApprenticeMdel &member)
{
    return member.invite_reward.value_or(QString()) + QStringLiteral("金币");
}

} // namespace DetailTexts

#pragma once

#include "earnings/detailreplies.h"

#include <QColor>
#include <QList>
#include <QString>

// What the rows of the details list and the ranking say, apart from the widgets.
namespace DetailTexts {

// "2026年5月" from a month key whose first six characters are the year and the month (a month
// of 9 or less without its leading zero); in the apprentice rewards the key is a whole date, its
// dashes removed first (withoutDashes). A key of another form is shown as it is.
QString monthTitle(const QString &monthKey, bool withoutDashes);

// "5月03日" from "2026-05-03": the month without a leading zero, the day as it comes. A date of
// another form is shown as it is.
QString dayTitle(const QString &date);

// One row's three texts with their colours; the arrow shows on month rows only.
struct Row
{
    QString date;
    QString income;
    QColor incomeColor;
    QString expense;
    QColor expenseColor;
    bool arrow = false;

    bool operator==(const Row &) const = default;
};

// Income and expense: the month's sums ("+%.2f" green, "-%.2f" red) and each day's amounts.
Row incomeMonthRow(const QString &monthKey, const QList<detailInfo> &days);
Row incomeDayRow(const detailInfo &day);
// Apprentice rewards: the month's apprentices ("%i", grey) and reward ("+%.2f", green), and each
// day's as they come.
Row apprenticeMonthRow(const QString &monthKey, const QList<apprenticeDetailInfo> &days);
Row apprenticeDayRow(const apprenticeDetailInfo &day);

// A total of the panel over the list: blank or missing counts as "0", shown as "%.2f".
QString amountTotal(const std::optional<QString> &total);

// The ranking row's texts: "第1名", "12个", "3.50金币".
QString rankTitle(int row);
QString rankCount(const ApprenticeMdel &member);
QString rankReward(const ApprenticeMdel &member);

} // namespace DetailTexts

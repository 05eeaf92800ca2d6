#pragma once

#include "foundation/service/recordmapping.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <span>

class ServiceEnvelope;

// One day of the income and expense details: the day ("2026-05-03"), its income and its
// expense, as the service sends them. Both amounts read "0" until a reply says otherwise.
struct detailInfo
{
    QString date;
    QString incom = QStringLiteral("0");
    QString cost = QStringLiteral("0");

    // From one day object of "/finance/show_detail": td_date, td_income, td_expend.
    static std::optional<detailInfo> fromReply(const QVariant &day);
    bool operator==(const detailInfo &) const = default;
};

// One day of the apprentice rewards: the day, the apprentices recruited that day and the reward
// they brought (coins).
struct apprenticeDetailInfo : MappedRecord<apprenticeDetailInfo>
{
    std::optional<QString> date_time;
    std::optional<QString> invite_num;
    std::optional<QString> total_reward;

    static std::span<const RecordField<apprenticeDetailInfo>> fields();
    bool operator==(const apprenticeDetailInfo &) const = default;
};

// One member of the apprentice ranking: how many apprentices and how much commission.
struct ApprenticeMdel : MappedRecord<ApprenticeMdel>
{
    std::optional<QString> invite_num;
    std::optional<QString> invite_reward;
    std::optional<QString> parent_id;

    static std::span<const RecordField<ApprenticeMdel>> fields();
    bool operator==(const ApprenticeMdel &) const = default;
};

// One movement of coins as the service describes it. Kept with the finance records although no
// screen lists them yet.
struct DetailModel
{
    std::optional<qint64> dealid;
    std::optional<QString> account;
    std::optional<double> money;
    std::optional<QString> notes;
    std::optional<QString> time;
    std::optional<qint64> type;

    static std::optional<DetailModel> fromReply(const QVariant &reply);
    bool operator==(const DetailModel &) const = default;
};

// The details screen's readers: each takes a reply as it comes and leaves out what cannot be
// used, so a wrong type yields fewer months, never a failure.
namespace DetailReplies {

// Months as the details list shows them: one key per month, newest first, each with its days
// newest first.
template<typename Day>
struct Months
{
    QStringList aryMonth;
    QList<QList<Day>> aryDetails;
};

// "data" of "/finance/show_detail": an object whose keys are months ("202605"). The keys in
// descending numeric order; each month's day list taken from its last element to its first.
Months<detailInfo> incomeMonths(const QVariant &data);

// "data"."list" of "/invite/invite_reward_detail": the days ordered by their date read as a
// number ("2016-05-02" is 20160502), newest first, then grouped by year and month in that order.
// A group's key is the whole date of its newest day.
Months<apprenticeDetailInfo> apprenticeMonths(const QList<apprenticeDetailInfo> &days);
QList<apprenticeDetailInfo> apprenticeDays(const QVariant &data);

// The two totals of the apprentice rewards: the text of "data"'s value, "0" when it is missing.
QString apprenticeTotal(const QVariant &data, const QString &key);

// The top-level totals of "/finance/show_detail" (they come beside "data"), unset when missing.
std::optional<QString> incomeTotal(const ServiceEnvelope &reply, const QString &key);

// "data"."invite_order" of "/invite/invite_order_list", in reply order.
QList<ApprenticeMdel> ranking(const ServiceEnvelope &reply);

} // namespace DetailReplies

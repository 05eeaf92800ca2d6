/*
 * Turns decoded service replies into the earnings detail records and the month groups that the
 * details screen lists. Each record reader first checks the reply with replyObject and gives
 * nothing when it is not an object. It then keeps only the fields whose values it can read. The
 * DetailReplies functions build on these readers: they sort month keys or days newest first and
 * fill the parallel aryMonth and aryDetails lists, keeping them the same length. Two local helpers
 * turn dates and ids into numbers for that sorting and for DetailModel.
 */
#include "earnings/detailreplies.h"

#include "foundation/service/serviceenvelope.h"
#include "foundation/util/stringadditions.h"

#include <QHash>
#include <QPair>

#include <algorithm>
#include <array>

namespace {

// A date or month key read as one number once its dashes are gone: "2016-05-02" is 20160502.
qint64 detailDateNumber(const QString &date)
{
    // Only the dashes are removed, so a key that never had any, such as a month key, is read as it
    // stands.
    QString digits = date;
    digits.remove(QLatin1Char('-'));
    return leadingInteger(digits);
}

std::optional<qint64> detailWholeNumber(const QVariant &value)
{
    // An id may arrive as text, as a floating number or as an integer; a bool counts as 1 or 0,
    // and null, lists and objects give no id.
    switch (value.typeId()) {
    case QMetaType::QString:
        return leadingInteger(value.toString());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // Out of range (or not a number) is no id.
        if (!(number > -9.2e18 && number < 9.2e18))
            return std::nullopt;
        // The cast drops the fraction, so 12.9 becomes 12.
        return qint64(number);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return value.toLongLong();
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<detailInfo> detailInfo::fromReply(const QVariant &day)
{
    const std::optional<QVariantMap> object = replyObject(day);
    if (!object)
        return std::nullopt;
    detailInfo info;
    // A missing or unreadable date leaves an empty string, while the two amounts keep their "0"
    // defaults unless text is found.
    info.date = replyText(object->value(QStringLiteral("td_date"))).value_or(QString());
    if (const std::optional<QString> income = replyText(object->value(QStringLiteral("td_income"))))
        info.incom = *income;
    if (const std::optional<QString> expense = replyText(object->value(QStringLiteral("td_expend"))))
        info.cost = *expense;
    return info;
}

std::span<const RecordField<apprenticeDetailInfo>> apprenticeDetailInfo::fields()
{
    using M = apprenticeDetailInfo;
    // Built once, on the first call; each entry pairs a reply key with the member it fills.
    static const std::array<RecordField<M>, 3> list{{
        {"date_time", &M::date_time},
        {"invite_num", &M::invite_num},
        {"total_reward", &M::total_reward},
    }};
    return list;
}

std::span<const RecordField<ApprenticeMdel>> ApprenticeMdel::fields()
{
    using M = ApprenticeMdel;
    static const std::array<RecordField<M>, 3> list{{
        {"invite_num", &M::invite_num},
        {"invite_reward", &M::invite_reward},
        {"parent_id", &M::parent_id},
    }};
    return list;
}

std::optional<DetailModel> DetailModel::fromReply(const QVariant &reply)
{
    const std::optional<QVariantMap> object = replyObject(reply);
    if (!object)
        return std::nullopt;
    DetailModel model;
    // Both text and numbers reach the same id here, so "17" and 17.0 both give 17.
    model.dealid = detailWholeNumber(object->value(QStringLiteral("dealid")));
    model.account = replyText(object->value(QStringLiteral("account")));
    const QVariant money = object->value(QStringLiteral("money"));
    // Money is kept only when replyText accepts the value; otherwise it stays unset.
    if (replyText(money))
        model.money = replyFloatAsDouble(money);
    model.notes = replyText(object->value(QStringLiteral("notes")));
    model.time = replyText(object->value(QStringLiteral("time")));
    model.type = detailWholeNumber(object->value(QStringLiteral("type")));
    return model;
}

namespace DetailReplies {

Months<detailInfo> incomeMonths(const QVariant &data)
{
    Months<detailInfo> months;
    const std::optional<QVariantMap> byMonth = replyObject(data);
    if (!byMonth)
        return months;
    QStringList keys = byMonth->keys();
    // Keys compare by number, largest first, so "202605" comes before "202604"; the stable sort
    // keeps the map's order among keys that read as the same number.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const QString &a, const QString &b) { return leadingInteger(a) > leadingInteger(b); });
    for (const QString &key : std::as_const(keys)) {
        const QVariant value = byMonth->value(key);
        // A month whose value is not a list still keeps its key, with no days, so the two lists
        // stay in step.
        const QVariantList days = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
        QList<detailInfo> records;
        // Walking backwards reverses the reply's day order, and days that are not objects are
        // dropped.
        for (auto it = days.crbegin(); it != days.crend(); ++it) {
            if (std::optional<detailInfo> record = detailInfo::fromReply(*it))
                records.append(std::move(*record));
        }
        months.aryMonth.append(key);
        months.aryDetails.append(records);
    }
    return months;
}

QList<apprenticeDetailInfo> apprenticeDays(const QVariant &data)
{
    const std::optional<QVariantMap> object = replyObject(data);
    if (!object)
        return {};
    return apprenticeDetailInfo::listFromReply(object->value(QStringLiteral("list")));
}

Months<apprenticeDetailInfo> apprenticeMonths(const QList<apprenticeDetailInfo> &days)
{
    // The stable sort keeps reply order among days with the same date number.
    QList<apprenticeDetailInfo> sorted = days;
    std::stable_sort(sorted.begin(), sorted.end(), [](const apprenticeDetailInfo &a, const apprenticeDetailInfo &b) {
        return detailDateNumber(a.date_time.value_or(QString())) > detailDateNumber(b.date_time.value_or(QString()));
    });
    Months<apprenticeDetailInfo> months;
    // groupOf maps each year and month to the index of its group, so "2016-05-02" and "2016-05-01"
    // both land under the key "2016-05-02".
    QHash<QPair<QString, QString>, qsizetype> groupOf;
    for (const apprenticeDetailInfo &day : std::as_const(sorted)) {
        const QString date = day.date_time.value_or(QString());
        const QStringList parts = date.split(QLatin1Char('-'));
        // When parts are missing, value() returns empty text, so a date without dashes forms a
        // group of its own.
        const QPair<QString, QString> yearMonth(parts.value(0), parts.value(1));
        const auto found = groupOf.constFind(yearMonth);
        if (found != groupOf.cend()) {
            months.aryDetails[*found].append(day);
            continue;
        }
        groupOf.insert(yearMonth, months.aryMonth.size());
        months.aryMonth.append(date);
        months.aryDetails.append({day});
    }
    return months;
}

QString apprenticeTotal(const QVariant &data, const QString &key)
{
    const std::optional<QVariantMap> object = replyObject(data);
    if (!object)
        return QStringLiteral("0");
    return replyText(object->value(key)).value_or(QStringLiteral("0"));
}

std::optional<QString> incomeTotal(const ServiceEnvelope &reply, const QString &key)
{
    // These totals are read from the whole decoded reply, not from its data.
    const std::optional<QVariantMap> object = replyObject(reply.decoded());
    if (!object)
        return std::nullopt;
    return replyText(object->value(key));
}

QList<ApprenticeMdel> ranking(const ServiceEnvelope &reply)
{
    // A reply without a data object is read as an empty map.
    const QVariantMap data = reply.dataObject().value_or(QVariantMap());
    return ApprenticeMdel::listFromReply(data.value(QStringLiteral("invite_order")));
}

} // namespace DetailReplies

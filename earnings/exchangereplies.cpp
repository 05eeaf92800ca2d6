/*
 * Reads the withdrawal service replies into plain values: the recharge quota and amount lists, and
 * the exchange records with their review steps folded in. Each record is first built from its
 * request object through the field table. Its money is then reduced by the fee, and its step log
 * is replayed over it in order, so later steps overwrite earlier values.
 */
#include "earnings/exchangereplies.h"

#include "foundation/service/serviceenvelope.h"

#include <array>

namespace {

// How the records and the form read an amount list: text as it is, a number as its text.
std::optional<QStringList> amountList(const QVariant &value)
{
    // A missing key or a non-list value leaves the list unset rather than empty, and callers can
    // tell the two apart.
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList amounts;
    const QVariantList elements = value.toList();
    for (const QVariant &element : elements) {
        // Elements that replyText cannot turn into a text are skipped, so the list may be shorter
        // than the reply's.
        if (const std::optional<QString> text = replyText(element))
            amounts.append(*text);
    }
    return amounts;
}

void takeStep(exChangeModel &record, const QVariantMap &step)
{
    // Every key of the step is copied over the record first, so the step's state replaces the
    // request's.
    for (auto it = step.cbegin(); it != step.cend(); ++it)
        record.setValue(it.key(), it.value());
    const std::optional<QString> time = replyText(step.value(QStringLiteral("operate_time")));
    // The state picks which of the three time fields receives this step's operate_time; an unknown
    // state keeps the copied keys but sets no time.
    switch (replyInt(step.value(QStringLiteral("state")))) {
    case 0:
        record.commit_time = time;
        break;
    case 1:
    case 2:
        record.check_time = time;
        break;
    case 3:
    case 4:
        record.finsh_time = time;
        break;
    default:
        break;
    }
}

} // namespace

std::span<const RecordField<exChangeModel>> exChangeModel::fields()
{
    using M = exChangeModel;
    // Static so that the span handed back stays valid after the call; each entry pairs a reply key
    // with the member it fills.
    static const std::array<RecordField<M>, 14> list{{
        {"userid", &M::userid},
        {"type", &M::type},
        {"state", &M::state},
        {"reason", &M::reason},
        {"realname", &M::realname},
        {"bank_name", &M::bank_name},
        {"ordersn", &M::ordersn},
        {"account", &M::account},
        {"money", &M::money},
        {"content", &M::content},
        {"check_time", &M::check_time},
        {"commit_time", &M::commit_time},
        {"create_time", &M::create_time},
        {"finsh_time", &M::finsh_time},
    }};
    return list;
}

namespace ExchangeReplies {

RechargeInfo rechargeInfo(const ServiceEnvelope &reply)
{
    RechargeInfo info;
    // A reply without a data object yields all zero counts and unset lists.
    const QVariantMap data = reply.dataObject().value_or(QVariantMap());
    info.latter_mobile_num = replyInt(data.value(QStringLiteral("latter_mobile_num")));
    info.used_mobile_num = replyInt(data.value(QStringLiteral("used_mobile_num")));
    info.latter_bank_num = replyInt(data.value(QStringLiteral("latter_bank_num")));
    info.used_bank_num = replyInt(data.value(QStringLiteral("used_bank_num")));
    info.recharge_bank_money = amountList(data.value(QStringLiteral("recharge_bank_money")));
    info.recharge_mobile_money = amountList(data.value(QStringLiteral("recharge_mobile_money")));
    return info;
}

QList<exChangeModel> records(const ServiceEnvelope &reply)
{
    QList<exChangeModel> list;
    const QVariantMap data = reply.dataObject().value_or(QVariantMap());
    const QVariant requests = data.value(QStringLiteral("expend_result"));
    // Without an expend_result list the result is empty rather than an error.
    if (requests.typeId() != QMetaType::QVariantList)
        return list;
    const QVariantList elements = requests.toList();
    for (const QVariant &element : elements) {
        std::optional<exChangeModel> record = exChangeModel::fromReply(element);
        // A request that cannot be read as a record is skipped, not kept as an empty one.
        if (!record)
            continue;
        const QVariantMap request = element.toMap();
        const double sent = replyFloatAsDouble(request.value(QStringLiteral("money")));
        // Dividing by 1.05 strips the fee, and "%.0f" rounds to a whole number, so a sent 52.5
        // gives "50" even if the division lands just below 50.
        record->money = QString::asprintf("%.0f", sent / 1.05);
        const QVariant steps = request.value(QStringLiteral("expend_log"));
        if (steps.typeId() == QMetaType::QVariantList) {
            const QVariantList stepList = steps.toList();
            for (const QVariant &step : stepList) {
                if (const std::optional<QVariantMap> object = replyObject(step))
                    takeStep(*record, *object);
            }
        }
        list.append(std::move(*record));
    }
    return list;
}

} // namespace ExchangeReplies

#pragma once

#include "foundation/service/recordmapping.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <span>

class ServiceEnvelope;

// One withdrawal (type "1", to the bank card) or phone top-up (type "2") with its review
// progress. Every field is optional text named as its reply key. `state`: "0" waiting for
// review, "1" and "2" under review, "3" done, "4" rejected. After a records load `money` is the
// amount asked for, without the fee, in whole yuan; the three times are those of the steps.
struct exChangeModel : MappedRecord<exChangeModel>
{
    std::optional<QString> userid;
    std::optional<QString> type;
    std::optional<QString> state;
    std::optional<QString> reason;
    std::optional<QString> realname;
    std::optional<QString> bank_name;
    std::optional<QString> ordersn;
    std::optional<QString> account;
    std::optional<QString> money;
    std::optional<QString> content;
    std::optional<QString> check_time;
    std::optional<QString> commit_time;
    std::optional<QString> create_time;
    std::optional<QString> finsh_time;

    static std::span<const RecordField<exChangeModel>> fields();
    bool operator==(const exChangeModel &) const = default;
};

// What the withdrawal screens take from the service's replies. The code is the caller's
// business; each reader takes "data" as it comes and leaves out what cannot be used.
namespace ExchangeReplies {

// "data" of "/finance/get_recharge_info": the month's quota and the amounts on offer. An amount
// list is unset when its key is missing or holds no list; its amounts are texts (a number as its
// decimal text), and an element that is neither is left out.
struct RechargeInfo
{
    qint64 latter_mobile_num = 0;
    qint64 used_mobile_num = 0;
    qint64 latter_bank_num = 0;
    qint64 used_bank_num = 0;
    std::optional<QStringList> recharge_bank_money;
    std::optional<QStringList> recharge_mobile_money;
};
RechargeInfo rechargeInfo(const ServiceEnvelope &reply);

// "data.expend_result" of "finance/finance_operate_list", one record per request in reply
// order. Each record takes the request's keys, then `money` without the fee ("%.0f" of the sent
// amount / 1.05), then the keys of every step of its "expend_log" in order (so it ends with the
// last step's state), each step's "operate_time" going to the time of its state: 0 the
// application, 1 and 2 the review, 3 and 4 the end.
QList<exChangeModel> records(const ServiceEnvelope &reply);

} // namespace ExchangeReplies

#pragma once

#include "foundation/service/recordmapping.h"

#include <QList>
#include <QVariant>

#include <optional>
#include <span>

// A shop task as the service lists it for a buyer account. Every field is optional text named as
// its reply key; the task's id arrives as "id", and the member's earning (`money`) is the task's
// `user_price`.
struct TaobaoTaskModel : MappedRecord<TaobaoTaskModel>
{
    std::optional<QString> task_id;
    std::optional<QString> money;
    std::optional<QString> order_num;
    std::optional<QString> receive_num;
    std::optional<QString> shop_name;
    std::optional<QString> shop_pic;
    std::optional<QString> shop_type;
    std::optional<QString> task_state;
    std::optional<QString> task_type;
    std::optional<QString> goods_address;
    std::optional<QString> goods_name;
    std::optional<QString> goods_pic;
    std::optional<QString> goods_type;
    std::optional<QString> key_words;
    std::optional<QString> price_range;
    std::optional<QString> unit_price;
    std::optional<QString> user_price;

    // The mapping, then `money` from `user_price` (a reply's own "money" does not count).
    static std::optional<TaobaoTaskModel> fromReply(const QVariant &reply);

    static std::span<const RecordField<TaobaoTaskModel>> fields();
    static std::span<const RecordRename> renames();
    bool operator==(const TaobaoTaskModel &) const = default;
};

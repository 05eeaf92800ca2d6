/*
 * Builds a TaobaoTaskModel from a service reply through the shared record mapping, which reads
 * each listed field by its reply key and applies the rename table, then overwrites money with
 * user_price. The field and rename tables are function-local statics, built once and handed out as
 * spans.
 */
#include "tasks/taobaotaskmodel.h"

// clang-format off
#define TWK_TASK_FIELD(name) RecordField<TaobaoTaskModel>{#name, &TaobaoTaskModel::name}
// clang-format on

std::optional<TaobaoTaskModel> TaobaoTaskModel::fromReply(const QVariant &reply)
{
    std::optional<TaobaoTaskModel> task = MappedRecord<TaobaoTaskModel>::fromReply(reply);
    // When user_price is absent, money ends up empty as well, because this copy replaces whatever
    // the mapping set.
    if (task)
        task->money = task->user_price;
    return task;
}

std::span<const RecordField<TaobaoTaskModel>> TaobaoTaskModel::fields()
{
    static const RecordField<TaobaoTaskModel> table[] = {
        TWK_TASK_FIELD(task_id),       TWK_TASK_FIELD(money),      TWK_TASK_FIELD(order_num),
        TWK_TASK_FIELD(receive_num),   TWK_TASK_FIELD(shop_name),  TWK_TASK_FIELD(shop_pic),
        TWK_TASK_FIELD(shop_type),     TWK_TASK_FIELD(task_state), TWK_TASK_FIELD(task_type),
        TWK_TASK_FIELD(goods_address), TWK_TASK_FIELD(goods_name), TWK_TASK_FIELD(goods_pic),
        TWK_TASK_FIELD(goods_type),    TWK_TASK_FIELD(key_words),  TWK_TASK_FIELD(price_range),
        TWK_TASK_FIELD(unit_price),    TWK_TASK_FIELD(user_price),
    };
    return table;
}

std::span<const RecordRename> TaobaoTaskModel::renames()
{
    static const RecordRename table[] = {{"id", "task_id"}};
    return table;
}

/*
 * Supplies the reply-key tables for the member records. Each fields() returns a static array that
 * pairs a key with a member pointer, built by TWK_RECORD_FIELD from the member's own name. Where a
 * record has one, renames() maps a reply key that differs from the member's name. The arrays are
 * function-local statics, initialised once on the first call, so the returned spans stay valid for
 * the program's life. getAryReasons is the only method here that reads a field's value.
 */
#include "account/memberrecords.h"

// Each field is listed by its own name, which is also its reply key.
// clang-format off
#define TWK_RECORD_FIELD(name) RecordField<Record>{#name, &Record::name}
// clang-format on

std::optional<QStringList> TaobaoInfoModel::getAryReasons() const
{
    // An absent `reasons` stays absent instead of becoming an empty list.
    if (!reasons)
        return std::nullopt;
    // QString::split keeps empty parts by default, so "a;;b" gives "a", "", "b".
    return reasons->split(QLatin1Char(';'));
}

std::span<const RecordField<TaobaoInfoModel>> TaobaoInfoModel::fields()
{
    using Record = TaobaoInfoModel;
    // Lists each of the 15 members once, taobao_id included, even though the reply sends it as
    // "id".
    static const RecordField<Record> table[] = {
        TWK_RECORD_FIELD(address),
        TWK_RECORD_FIELD(auth_pic),
        TWK_RECORD_FIELD(bind_time),
        TWK_RECORD_FIELD(can_recevice_num),
        TWK_RECORD_FIELD(check_time),
        TWK_RECORD_FIELD(city),
        TWK_RECORD_FIELD(last_received_time),
        TWK_RECORD_FIELD(lev_pic),
        TWK_RECORD_FIELD(phone_num),
        TWK_RECORD_FIELD(realname),
        TWK_RECORD_FIELD(reasons),
        TWK_RECORD_FIELD(state),
        TWK_RECORD_FIELD(use_flag),
        TWK_RECORD_FIELD(taobao_account),
        TWK_RECORD_FIELD(taobao_id),
    };
    return table;
}

std::span<const RecordRename> TaobaoInfoModel::renames()
{
    // The reply key "id" fills taobao_id.
    static const RecordRename table[] = {{"id", "taobao_id"}};
    return table;
}

std::span<const RecordField<taskInfo>> taskInfo::fields()
{
    using Record = taskInfo;
    // Eleven members, each keyed by its own name; taskInfo declares no renames.
    static const RecordField<Record> table[] = {
        TWK_RECORD_FIELD(task_id),        TWK_RECORD_FIELD(money),          TWK_RECORD_FIELD(order_id),
        TWK_RECORD_FIELD(taobao_account), TWK_RECORD_FIELD(taobao_bind_id), TWK_RECORD_FIELD(user_price),
        TWK_RECORD_FIELD(userid),         TWK_RECORD_FIELD(task_classify),  TWK_RECORD_FIELD(task_type),
        TWK_RECORD_FIELD(state),          TWK_RECORD_FIELD(create_time),
    };
    return table;
}

std::span<const RecordField<qqInfoModel>> qqInfoModel::fields()
{
    using Record = qqInfoModel;
    // Five members, all keyed by their own names.
    static const RecordField<Record> table[] = {
        TWK_RECORD_FIELD(bind_time), TWK_RECORD_FIELD(check_time), TWK_RECORD_FIELD(qq),
        TWK_RECORD_FIELD(reasons),   TWK_RECORD_FIELD(state),
    };
    return table;
}

std::span<const RecordField<idCardInfoModel>> idCardInfoModel::fields()
{
    using Record = idCardInfoModel;
    static const RecordField<Record> table[] = {
        TWK_RECORD_FIELD(bind_time), TWK_RECORD_FIELD(check_time), TWK_RECORD_FIELD(idc_pic1),
        TWK_RECORD_FIELD(idc_pic2),  TWK_RECORD_FIELD(idcard_num), TWK_RECORD_FIELD(realname),
        TWK_RECORD_FIELD(reasons),   TWK_RECORD_FIELD(state),
    };
    return table;
}

std::span<const RecordField<alipayInfoModel>> alipayInfoModel::fields()
{
    using Record = alipayInfoModel;
    static const RecordField<Record> table[] = {
        TWK_RECORD_FIELD(alipay_account), TWK_RECORD_FIELD(bind_time), TWK_RECORD_FIELD(check_time),
        TWK_RECORD_FIELD(realname),       TWK_RECORD_FIELD(reasons),   TWK_RECORD_FIELD(state),
    };
    return table;
}

std::span<const RecordField<bankCardModel>> bankCardModel::fields()
{
    using Record = bankCardModel;
    // Lists all 14 members. bind_id is listed under its own name here and takes "id" through
    // renames().
    static const RecordField<Record> table[] = {
        TWK_RECORD_FIELD(bind_id),    TWK_RECORD_FIELD(bank_id),   TWK_RECORD_FIELD(bank_name),
        TWK_RECORD_FIELD(bank_num),   TWK_RECORD_FIELD(bind_time), TWK_RECORD_FIELD(card_id),
        TWK_RECORD_FIELD(check_time), TWK_RECORD_FIELD(city),      TWK_RECORD_FIELD(kid_bank_name),
        TWK_RECORD_FIELD(province),   TWK_RECORD_FIELD(realname),  TWK_RECORD_FIELD(state),
        TWK_RECORD_FIELD(reasons),    TWK_RECORD_FIELD(county),
    };
    return table;
}

std::span<const RecordRename> bankCardModel::renames()
{
    static const RecordRename table[] = {{"id", "bind_id"}};
    return table;
}

std::span<const RecordField<messageModel>> messageModel::fields()
{
    using Record = messageModel;
    static const RecordField<Record> table[] = {
        TWK_RECORD_FIELD(messageId), TWK_RECORD_FIELD(isshow),       TWK_RECORD_FIELD(operatorType),
        TWK_RECORD_FIELD(title),     TWK_RECORD_FIELD(type),         TWK_RECORD_FIELD(userid),
        TWK_RECORD_FIELD(content),   TWK_RECORD_FIELD(publish_time),
    };
    return table;
}

std::span<const RecordRename> messageModel::renames()
{
    // "id" fills messageId and "operator" fills operatorType; "operator" is a C++ keyword and
    // cannot name a member.
    static const RecordRename table[] = {{"id", "messageId"}, {"operator", "operatorType"}};
    return table;
}

#undef TWK_RECORD_FIELD

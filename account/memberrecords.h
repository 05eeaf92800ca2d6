#pragma once

#include "foundation/service/recordmapping.h"

#include <QStringList>

#include <optional>
#include <span>

// The member's bound accounts and accepted tasks as the service sends them. Every field is
// optional text named as its reply key; integers such as `state` are read with replyInt().

// A bound Taobao buyer account. `state`: 0 under review, 1 approved, 2 rejected, 3 frozen.
// Under review, `use_flag` other than 0 lets the account take tasks meanwhile.
struct TaobaoInfoModel : MappedRecord<TaobaoInfoModel>
{
    std::optional<QString> address;
    std::optional<QString> auth_pic;
    std::optional<QString> bind_time;
    std::optional<QString> can_recevice_num;
    std::optional<QString> check_time;
    std::optional<QString> city;
    std::optional<QString> last_received_time;
    std::optional<QString> lev_pic;
    std::optional<QString> phone_num;
    std::optional<QString> realname;
    std::optional<QString> reasons;
    std::optional<QString> state;
    std::optional<QString> use_flag;
    std::optional<QString> taobao_account;
    // The service's id of the binding, from the reply key "id".
    std::optional<QString> taobao_id;

    // The grounds of a rejection or freeze: `reasons` split at every ";", empty pieces kept.
    std::optional<QStringList> getAryReasons() const;

    static std::span<const RecordField<TaobaoInfoModel>> fields();
    static std::span<const RecordRename> renames();
    bool operator==(const TaobaoInfoModel &) const = default;
};

// A task the member has accepted. `state` 0: still to be done. `create_time`: epoch seconds.
struct taskInfo : MappedRecord<taskInfo>
{
    std::optional<QString> task_id;
    std::optional<QString> money;
    std::optional<QString> order_id;
    std::optional<QString> taobao_account;
    std::optional<QString> taobao_bind_id;
    std::optional<QString> user_price;
    std::optional<QString> userid;
    std::optional<QString> task_classify;
    std::optional<QString> task_type;
    std::optional<QString> state;
    std::optional<QString> create_time;

    static std::span<const RecordField<taskInfo>> fields();
    bool operator==(const taskInfo &) const = default;
};

// The bound QQ number. `state` 2: the binding was rejected; anything else: bound.
struct qqInfoModel : MappedRecord<qqInfoModel>
{
    std::optional<QString> bind_time;
    std::optional<QString> check_time;
    std::optional<QString> qq;
    std::optional<QString> reasons;
    std::optional<QString> state;

    static std::span<const RecordField<qqInfoModel>> fields();
    bool operator==(const qqInfoModel &) const = default;
};

// The identity-card binding.
struct idCardInfoModel : MappedRecord<idCardInfoModel>
{
    std::optional<QString> bind_time;
    std::optional<QString> check_time;
    std::optional<QString> idc_pic1;
    std::optional<QString> idc_pic2;
    std::optional<QString> idcard_num;
    std::optional<QString> realname;
    std::optional<QString> reasons;
    std::optional<QString> state;

    static std::span<const RecordField<idCardInfoModel>> fields();
    bool operator==(const idCardInfoModel &) const = default;
};

// A bound Alipay account.
struct alipayInfoModel : MappedRecord<alipayInfoModel>
{
    std::optional<QString> alipay_account;
    std::optional<QString> bind_time;
    std::optional<QString> check_time;
    std::optional<QString> realname;
    std::optional<QString> reasons;
    std::optional<QString> state;

    static std::span<const RecordField<alipayInfoModel>> fields();
    bool operator==(const alipayInfoModel &) const = default;
};

// The bound bank card, or one bank branch in the branch search (`bank_id`, `kid_bank_name`).
// `state` 2: the binding was rejected; anything else: bound.
struct bankCardModel : MappedRecord<bankCardModel>
{
    // The binding's id, from the reply key "id".
    std::optional<QString> bind_id;
    std::optional<QString> bank_id;
    std::optional<QString> bank_name;
    std::optional<QString> bank_num;
    std::optional<QString> bind_time;
    std::optional<QString> card_id;
    std::optional<QString> check_time;
    std::optional<QString> city;
    std::optional<QString> kid_bank_name;
    std::optional<QString> province;
    std::optional<QString> realname;
    std::optional<QString> state;
    std::optional<QString> reasons;
    std::optional<QString> county;

    static std::span<const RecordField<bankCardModel>> fields();
    static std::span<const RecordRename> renames();
    bool operator==(const bankCardModel &) const = default;
};

// A message (the messages themselves are shown as a web page).
struct messageModel : MappedRecord<messageModel>
{
    // From the reply key "id".
    std::optional<QString> messageId;
    std::optional<QString> isshow;
    // From the reply key "operator".
    std::optional<QString> operatorType;
    std::optional<QString> title;
    std::optional<QString> type;
    std::optional<QString> userid;
    std::optional<QString> content;
    std::optional<QString> publish_time;

    static std::span<const RecordField<messageModel>> fields();
    static std::span<const RecordRename> renames();
    bool operator==(const messageModel &) const = default;
};

/*
 * Checks how decoded service replies become member records. replyText, replyInt and replyFloat
 * each reduce one reply value. Each record type's fromReply fills its optional text fields from a
 * reply object by key, while a few fields read another key such as "id" or "operator". Values are
 * built with decodeLenientJson so they arrive typed as they would from the service. The tests also
 * cover reading and writing fields by name, list parsing that drops unusable elements, and
 * splitting the reasons text.
 */
#include "account/memberrecords.h"
#include "foundation/service/lenientjson.h"

#include <gtest/gtest.h>

namespace {

// Reply objects are parsed the way the client parses replies, so numbers, booleans and nulls
// arrive as they do from the service.
QVariant reply(const char *json)
{
    // Only the value member of the decode result is returned; nothing else the decoder reports is
    // checked by these tests.
    return decodeLenientJson(QByteArray(json)).value;
}

// Always yields an engaged optional, so text("") means present but empty, which is distinct from
// std::nullopt.
std::optional<QString> text(const char *value)
{
    return QString::fromUtf8(value);
}

} // namespace

// Scalars become text. Integers stay verbatim, doubles take their shortest form ("12.0" gives
// "12", 1e21 gives "1e+21") and booleans give "1" or "0". 9007199254740993 is 2^53 + 1, which a
// double cannot hold, so it survives only if the decoder keeps it as an integer. Null, objects and
// lists give no text.
TEST(ReplyText, EachKindOfValue)
{
    struct Case
    {
        const char *json; // the value of "v"
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {R"("abc")", text("abc")},   {R"("")", text("")},
        {R"(" 12 ")", text(" 12 ")}, {"17", text("17")},
        {"-3", text("-3")},          {"12.5", text("12.5")},
        {"0.1", text("0.1")},        {"12.0", text("12")},
        {"1e21", text("1e+21")},     {"9007199254740993", text("9007199254740993")},
        {"true", text("1")},         {"false", text("0")},
        {"null", std::nullopt},      {R"({"a":1})", std::nullopt},
        {"[1,2]", std::nullopt},
    };
    for (const Case &c : cases) {
        // Each snippet is decoded as the value of "v", the same position a field of a reply object
        // has.
        const QByteArray document = QByteArray(R"({"v":)") + c.json + "}";
        const QVariant value = decodeLenientJson(document).value.toMap().value(QStringLiteral("v"));
        EXPECT_EQ(replyText(value), c.expected) << c.json;
    }
    // An invalid QVariant, which no JSON text produces, is also no text.
    EXPECT_EQ(replyText(QVariant()), std::nullopt);
}

// replyInt skips leading blanks, takes an optional sign and stops at the first non-digit: "
// 42abc" gives 42, "1e3" gives 1, ".5" gives 0. It clamps at INT_MAX or INT_MIN. replyFloat parses
// full float syntax ("1e3" gives 1000) and saturates at FLT_MAX ("1e999"). Numeric variants
// truncate toward zero (-2.75 gives -2). Null, invalid values and maps give 0.
TEST(ReplyNumbers, IntegerAndSinglePrecisionReadings)
{
    struct Case
    {
        QVariant value;
        int integer;
        float single;
    };
    const Case cases[] = {
        {QStringLiteral("12"), 12, 12.0f},
        {QStringLiteral("  42abc"), 42, 42.0f},
        {QStringLiteral("-7"), -7, -7.0f},
        {QStringLiteral("+8"), 8, 8.0f},
        {QStringLiteral("12.9"), 12, 12.9f},
        {QStringLiteral("15.5"), 15, 15.5f},
        {QStringLiteral(".5"), 0, 0.5f},
        {QStringLiteral("1e3"), 1, 1000.0f},
        {QStringLiteral("abc"), 0, 0.0f},
        {QStringLiteral(""), 0, 0.0f},
        {QStringLiteral("99999999999"), INT_MAX, 99999999999.0f},
        {QStringLiteral("-99999999999"), INT_MIN, -99999999999.0f},
        {QStringLiteral("1e999"), 1, FLT_MAX},
        {QVariant(qlonglong(3)), 3, 3.0f},
        {QVariant(qlonglong(1) << 40), INT_MAX, float(qlonglong(1) << 40)},
        {QVariant(2.75), 2, 2.75f},
        {QVariant(-2.75), -2, -2.75f},
        {QVariant(1e300), INT_MAX, FLT_MAX},
        {QVariant(true), 1, 1.0f},
        {QVariant(), 0, 0.0f},
        {QVariant::fromValue(nullptr), 0, 0.0f},
        {QVariantMap{{"a", 1}}, 0, 0.0f},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(replyInt(c.value), c.integer) << c.value.toString().toStdString();
        // Float expectations compare exactly, so replyFloat must produce the same float as the
        // literal in each case.
        EXPECT_EQ(replyFloat(c.value), c.single) << c.value.toString().toStdString();
    }
    // Amounts keep single precision when widened.
    EXPECT_EQ(replyFloatAsDouble(QStringLiteral("12.34")), 12.340000152587891);
}

TEST(MemberRecords, TaobaoAccountFromReply)
{
    // "id" 17 fills taobao_id as "17" and the reply's own "taobao_id" key is ignored. Numbers and
    // booleans become text. Null, objects, lists and absent keys leave the field empty. Keys with
    // no field, like "extra", are not kept and value() returns nothing for them.
    const auto record = TaobaoInfoModel::fromReply(reply(R"({
        "id": 17, "state": 2, "use_flag": true, "taobao_account": "买家", "reasons": "a;b",
        "auth_pic": null, "extra": "ignored", "city": {"name": "杭州"}, "lev_pic": ["x"],
        "taobao_id": "not used"
    })"));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->taobao_id, text("17"));
    EXPECT_EQ(record->state, text("2"));
    EXPECT_EQ(record->use_flag, text("1"));
    EXPECT_EQ(record->taobao_account, text("买家"));
    EXPECT_EQ(record->auth_pic, std::nullopt);
    EXPECT_EQ(record->city, std::nullopt);    // an object in a text field is skipped
    EXPECT_EQ(record->lev_pic, std::nullopt); // and so is a list
    EXPECT_EQ(record->address, std::nullopt);
    EXPECT_EQ(record->value(u"taobao_account"), text("买家"));
    EXPECT_EQ(record->value(u"extra"), std::nullopt);
}

TEST(MemberRecords, RenamedIdIsTakenOnlyFromId)
{
    // The renamed field follows "id" alone: a key carrying the field's own name does not count.
    const auto taobao = TaobaoInfoModel::fromReply(reply(R"({"taobao_id": "9", "state": "1"})"));
    ASSERT_TRUE(taobao);
    EXPECT_EQ(taobao->taobao_id, std::nullopt);
    const auto bank = bankCardModel::fromReply(reply(R"({"bind_id": "9", "card_id": "6222"})"));
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->bind_id, std::nullopt);
    EXPECT_EQ(bank->card_id, text("6222"));
    // When "id" is present it supplies the renamed field ("501"), and the "bind_id" key's "9" is
    // still ignored.
    const auto bankWithId = bankCardModel::fromReply(reply(R"({"id": "501", "bind_id": "9"})"));
    EXPECT_EQ(bankWithId->bind_id, text("501"));

    // messageModel renames two fields: messageId reads "id" and operatorType reads "operator".
    // Keys spelled "messageId" and "operatorType" are ignored, while title reads its own key.
    const auto message = messageModel::fromReply(
        reply(R"({"id": 4, "operator": "system", "messageId": "x", "operatorType": "y", "title": "t"})"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->messageId, text("4"));
    EXPECT_EQ(message->operatorType, text("system"));
    EXPECT_EQ(message->title, text("t"));
}

// Anything but an object yields no record: a list, string, number, null, boolean or invalid
// QVariant. An empty map still yields a record, equal to a default-constructed one.
TEST(MemberRecords, OnlyObjectsYieldRecords)
{
    for (const char *json : {"[1]", R"("text")", "12", "null", "true"}) {
        const QVariant value = decodeLenientJson(QByteArray(R"({"v":)") + json + "}").value.toMap().value("v");
        EXPECT_FALSE(TaobaoInfoModel::fromReply(value)) << json;
        EXPECT_FALSE(bankCardModel::fromReply(value)) << json;
        EXPECT_FALSE(qqInfoModel::fromReply(value)) << json;
    }
    EXPECT_FALSE(taskInfo::fromReply(QVariant()));
    const auto empty = idCardInfoModel::fromReply(QVariantMap());
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, idCardInfoModel());
}

TEST(MemberRecords, ListsSkipElementsThatYieldNoRecord)
{
    // Only elements fromReply accepts are kept, in their original order, so "junk", null, 5 and []
    // are dropped. Numbers inside kept objects become text (2 gives "2", 0 gives "0").
    const QList<taskInfo> tasks =
        taskInfo::listFromReply(reply(R"([{"task_id": "1"}, "junk", null, 5, [], {"task_id": 2, "state": 0}])"));
    ASSERT_EQ(tasks.size(), 2);
    EXPECT_EQ(tasks[0].task_id, text("1"));
    EXPECT_EQ(tasks[1].task_id, text("2"));
    EXPECT_EQ(tasks[1].state, text("0"));
    // A single object rather than a list gives an empty list, not a one-element list.
    EXPECT_TRUE(taskInfo::listFromReply(reply(R"({"task_id": "1"})")).isEmpty());
}

TEST(MemberRecords, EveryFieldFilledByItsOwnName)
{
    // Each record type's fields, each filled from the key of its name (renamed ones excepted).
    const auto check = [](auto tag, std::initializer_list<const char *> names, const char *renamed) {
        using Record = decltype(tag);
        QVariantMap object;
        for (const char *name : names)
            object.insert(QString::fromLatin1(name), QString(QStringLiteral("v_") + QString::fromLatin1(name)));
        // Gives the renamed field its source; the renamed field's own key is also present and must
        // lose to it.
        object.insert(QStringLiteral("id"), QStringLiteral("v_id"));
        const auto record = Record::fromReply(object);
        ASSERT_TRUE(record);
        // Ties the list of names to the record's field count, so a field added to a type without
        // updating this list fails here.
        ASSERT_EQ(Record::fields().size(), names.size());
        for (const char *name : names) {
            const QString expected = QString::fromLatin1(name) == QLatin1String(renamed)
                                         ? QStringLiteral("v_id")
                                         : QStringLiteral("v_") + QString::fromLatin1(name);
            EXPECT_EQ(record->value(QString::fromLatin1(name)), expected) << name;
        }
    };
    check(TaobaoInfoModel(),
          {"address", "auth_pic", "bind_time", "can_recevice_num", "check_time", "city", "last_received_time",
           "lev_pic", "phone_num", "realname", "reasons", "state", "use_flag", "taobao_account", "taobao_id"},
          "taobao_id");
    check(taskInfo(),
          {"task_id", "money", "order_id", "taobao_account", "taobao_bind_id", "user_price", "userid", "task_classify",
           "task_type", "state", "create_time"},
          "");
    check(qqInfoModel(), {"bind_time", "check_time", "qq", "reasons", "state"}, "");
    check(idCardInfoModel(),
          {"bind_time", "check_time", "idc_pic1", "idc_pic2", "idcard_num", "realname", "reasons", "state"}, "");
    check(alipayInfoModel(), {"alipay_account", "bind_time", "check_time", "realname", "reasons", "state"}, "");
    check(bankCardModel(),
          {"bind_id", "bank_id", "bank_name", "bank_num", "bind_time", "card_id", "check_time", "city", "kid_bank_name",
           "province", "realname", "state", "reasons", "county"},
          "bind_id");
}

// setValue goes by field name. An unknown name changes nothing, a number is stored as its text
// ("2"), and an invalid QVariant empties the field.
TEST(MemberRecords, FieldsWrittenByName)
{
    bankCardModel card;
    card.setValue(u"card_id", QStringLiteral("6222"));
    card.setValue(u"unknown_key", QStringLiteral("x")); // ignored, no field for it
    card.setValue(u"state", qlonglong(2));
    EXPECT_EQ(card.card_id, text("6222"));
    EXPECT_EQ(card.state, text("2"));
    card.setValue(u"card_id", QVariant());
    EXPECT_EQ(card.card_id, std::nullopt);
}

// getAryReasons splits at every ';' and keeps empty parts. ";;" leaves an empty middle part, a
// trailing ';' adds a trailing "", and an empty text gives one empty element. Absent reasons give
// no list.
TEST(MemberRecords, ReasonsSplitAtEverySemicolon)
{
    struct Case
    {
        std::optional<QString> reasons;
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        {QStringLiteral("图片模糊;等级不够"), QStringList{"图片模糊", "等级不够"}},
        {QStringLiteral("图片模糊;;等级不够"), QStringList{"图片模糊", "", "等级不够"}},
        {QStringLiteral("一条"), QStringList{"一条"}},
        {QStringLiteral("末尾;"), QStringList{"末尾", ""}},
        {QStringLiteral(""), QStringList{""}},
        {std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        TaobaoInfoModel account;
        account.reasons = c.reasons;
        EXPECT_EQ(account.getAryReasons(), c.expected) << c.reasons.value_or("(none)").toStdString();
    }
}

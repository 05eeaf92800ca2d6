/*
 * Checks the rules behind the exchange screens without any UI. ExchangeTexts turns amounts,
 * accounts and records into display strings, and ExchangeReplies turns decoded service replies
 * into records and quota info. Replies are built from raw JSON through
 * NetServiceEngine::decodeReplyBody and wrapped in a ServiceEnvelope before either parser sees
 * them. Each test is table-driven with one SCOPED_TRACE per case, so a failure names the case that
 * broke.
 */
#include "earnings/exchangereplies.h"
#include "earnings/exchangetexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/serviceenvelope.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

// Keeps only the decoded value of the body. It is also used for an empty body, whose records must
// come out empty.
ServiceEnvelope replyOf(const QByteArray &json)
{
    return ServiceEnvelope(NetServiceEngine::decodeReplyBody(json, QStringLiteral("application/json")).value);
}

// Money defaults to 50, which the texts below show unchanged, so titles read 50.
exChangeModel requestRecord(const char *type, const char *state, const char *money = "50")
{
    exChangeModel record;
    record.type = QString::fromLatin1(type);
    record.state = QString::fromLatin1(state);
    record.money = QString::fromLatin1(money);
    return record;
}

// One reply as the service sends it: a withdrawal paid out (steps 0, 1, 3), one rejected
// without a reason (its last step 4), a top-up under review, and what a reply should not hold.
const QByteArray kRecordsReply = R"({"code":"0000","message":"","data":{"expend_result":[
 {"userid":"10086","type":"1","state":"0","money":"105.00","ordersn":"TX1","account":"6222020200112233445",
  "bank_name":"中国工商银行","expend_log":[
   {"state":"0","operate_time":"2026-11-01 10:00:00"},
   {"state":"1","operate_time":"2026-11-01 12:00:00"},
   {"state":"3","operate_time":"2026-11-02 09:30:00"}]},
 {"userid":"10086","type":1,"state":"0","money":52.5,"ordersn":"TX2","expend_log":[
   {"state":"0","operate_time":"2026-11-10 08:00:00"},
   {"state":"4","operate_time":"2026-11-11 08:00:00","reason":""}]},
 {"type":"2","money":"52.50","account":"13800138000","expend_log":[{"state":2,"operate_time":"t2","ordersn":"HF3"}]},
 {"type":"1","money":"10.5","expend_log":"none"},
 "not a request",
 {"type":"1","money":"21","expend_log":[{"state":"9","operate_time":"t9"},7,{"operate_time":"t0"}]}
]}})";

} // namespace

TEST(ExchangeRulesTest, ACardNumberIsMaskedWhenItHasSevenCharacters)
{
    struct Case
    {
        const char *name;
        QString number;
        QString shown;
    };
    // Masking keeps the first four and last three characters around four stars, whatever the
    // length: 6222020200112233445 becomes 6222****445. Below seven characters the number is shown
    // whole, empty included.
    const Case cases[] = {
        {"19 digits", "6222020200112233445", "6222****445"},
        {"16 digits", "6222020200112233", "6222****233"},
        {"seven characters", "1234567", "1234****567"},
        {"six characters shown whole", "123456", "123456"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ExchangeTexts::maskedAccount(c.number), c.shown);
    }
}

TEST(ExchangeRulesTest, TheFeeLineTheSentAmountAndTheBalanceTest)
{
    struct Case
    {
        const char *name;
        QString amount;
        QString fee;
        QString sent;
    };
    // The fee line is the amount times 1.05 at one decimal: 12.5 gives 13.125, shown as 13.1. The
    // sent money is the same product at six decimals, and text that is no number counts as 0.
    const Case cases[] = {
        {"50", "50", "52.5", "52.500000"},           {"100", "100", "105.0", "105.000000"},
        {"300", "300", "315.0", "315.000000"},       {"500", "500", "525.0", "525.000000"},
        {"a fraction", "12.5", "13.1", "13.125000"}, {"no number", "abc", "0.0", "0.000000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // feeAmount is given the button title with its 元 suffix, so it must read the leading
        // number off that text.
        EXPECT_EQ(ExchangeTexts::feeAmount(c.amount + QStringLiteral("元")), c.fee) << "read from the button's title";
        EXPECT_EQ(ExchangeTexts::sentMoney(c.amount), c.sent);
    }

    struct Balance
    {
        const char *name;
        double balance;
        QString amount;
        bool covers;
    };
    // The balance covers a request when it is at least the whole-number amount times 1.05. 100.9
    // is read as 100, so 105 is enough, while 104.99 for 100 is not.
    const Balance balances[] = {
        {"104.99 for 100", 104.99, "100", false},
        {"105 for 100", 105, "100", true},
        {"52.5 for 50", 52.5, "50", true},
        {"52.49 for 50", 52.49, "50", false},
        {"the amount read as a whole number", 105, "100.9", true},
        {"nothing for nothing", 0, "0", true},
    };
    for (const Balance &b : balances) {
        SCOPED_TRACE(b.name);
        EXPECT_EQ(ExchangeTexts::balanceCovers(b.balance, b.amount), b.covers);
    }
}

TEST(ExchangeRulesTest, TheRulesTextNamesTheKindAndTheMonthsCounts)
{
    // The first count is this month's uses and the second what remains. The kind picks the verb
    // and the closing action.
    EXPECT_EQ(ExchangeTexts::rulesText(ExchangeTexts::BankCard, 1, 3),
              "转账操作平台将收取5%的手续费,本月已转账1次，还可转账3次;申请后,平台会在2个工作日内提现");
    EXPECT_EQ(ExchangeTexts::rulesText(ExchangeTexts::PhoneTopUp, 0, 2),
              "充值操作平台将收取5%的手续费,本月已充值0次，还可充值2次;申请后,平台会在2个工作日内充值");
    EXPECT_EQ(ExchangeTexts::rulesText(ExchangeTexts::BankCard, 0, 0),
              "转账操作平台将收取5%的手续费,本月已转账0次，还可转账0次;申请后,平台会在2个工作日内提现");
}

TEST(ExchangeRulesTest, RecordsTakeTheirStepsInOrder)
{
    // The reply holds six elements, and the bare string is not taken as a record.
    const QList<exChangeModel> records = ExchangeReplies::records(replyOf(kRecordsReply));
    ASSERT_EQ(records.size(), 5) << "the text element is left out";

    struct Case
    {
        const char *name;
        QString state;
        QString money;
        std::optional<QString> commit;
        std::optional<QString> check;
        std::optional<QString> finish;
        std::optional<QString> ordersn;
    };
    // Each step's keys are copied onto the record, so a step's state and ordersn replace the
    // request's. Its operate_time goes to commit for state 0, check for 1 or 2, and finish for 3
    // or 4. Money is divided by 1.05 and shown without decimals: 105.00 gives 100, 52.5 gives 50,
    // 10.5 gives 10 and 21 gives 20. A step with no state files its time as state 0 yet leaves the
    // earlier 9 in place, and the bare 7 adds nothing.
    const Case cases[] = {
        {"paid out", "3", "100", "2026-11-01 10:00:00", "2026-11-01 12:00:00", "2026-11-02 09:30:00", "TX1"},
        {"rejected, money sent as a number", "4", "50", "2026-11-10 08:00:00", std::nullopt, "2026-11-11 08:00:00",
         "TX2"},
        {"a step's other keys overwrite the request's", "2", "50", std::nullopt, "t2", std::nullopt, "HF3"},
        {"a log that is no list", "", "10", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"an unknown state copies no time, a step without one counts as 0", "9", "20", "t0", std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (qsizetype i = 0; i < records.size(); ++i) {
        const Case &c = cases[i];
        const exChangeModel &record = records.at(i);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record.state.value_or(QString()), c.state);
        EXPECT_EQ(record.money, c.money);
        EXPECT_EQ(record.commit_time, c.commit);
        EXPECT_EQ(record.check_time, c.check);
        EXPECT_EQ(record.finsh_time, c.finish);
        EXPECT_EQ(record.ordersn, c.ordersn);
    }
    EXPECT_EQ(records.at(1).reason, QString()) << "the empty reason is taken";
    EXPECT_EQ(records.at(0).bank_name, "中国工商银行");
}

TEST(ExchangeRulesTest, RepliesWithoutRecordsGiveNone)
{
    // An empty result list, a result that is an object, data that is a list, a top-level list and
    // an empty body all yield no records.
    for (const QByteArray &body : {QByteArray(R"({"code":"0000","data":{"expend_result":[]}})"),
                                   QByteArray(R"({"code":"0000","data":{"expend_result":{"0":{}}}})"),
                                   QByteArray(R"({"code":"0000","data":[1,2]})"), QByteArray("[]"), QByteArray()}) {
        SCOPED_TRACE(body.constData());
        EXPECT_TRUE(ExchangeReplies::records(replyOf(body)).isEmpty());
    }
}

TEST(ExchangeRulesTest, TheQuotaReplyKeepsListsAndCounts)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        qint64 left;
        qint64 used;
        std::optional<QStringList> bank;
        std::optional<QStringList> phone;
    };
    // Counts accept text or numbers and default to 0. List items are kept as text from strings or
    // numbers, so 50.5 stays 50.5, while null and object items are dropped. An empty list stays
    // set and empty, but a value that is not a list leaves the field unset, as does a reply
    // without data.
    const Case cases[] = {
        {"texts",
         R"({"code":"0000","data":{"latter_bank_num":"2","used_bank_num":"1","recharge_bank_money":["100","300"],
             "recharge_mobile_money":["50"]}})",
         2, 1, QStringList{"100", "300"}, QStringList{"50"}},
        {"numbers", R"({"code":"0000","data":{"latter_bank_num":5,"recharge_bank_money":[200,50.5,null,{}]}})", 5, 0,
         QStringList{"200", "50.5"}, std::nullopt},
        {"an empty list stays empty", R"({"code":"0000","data":{"recharge_bank_money":[]}})", 0, 0, QStringList{},
         std::nullopt},
        {"a list that is none is unset", R"({"code":"0000","data":{"recharge_bank_money":"50,100"}})", 0, 0,
         std::nullopt, std::nullopt},
        {"no data", R"({"code":"0000"})", 0, 0, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ExchangeReplies::RechargeInfo info = ExchangeReplies::rechargeInfo(replyOf(c.body));
        EXPECT_EQ(info.latter_bank_num, c.left);
        EXPECT_EQ(info.used_bank_num, c.used);
        EXPECT_EQ(info.recharge_bank_money, c.bank);
        EXPECT_EQ(info.recharge_mobile_money, c.phone);
    }
}

TEST(ExchangeRulesTest, TheListAndDetailTextsFollowTypeAndState)
{
    struct Case
    {
        const char *name;
        const char *type;
        const char *state;
        QString title;
        QString stateText;
        QString endTitle;
        QString image;
        QString outcome;
        bool warning;
    };
    // State texts: 0 waiting, 2 under review, 3 done with a word for each type, and 4 rejected for
    // any type. The other states checked give empty text. Only state 4 switches the end step to
    // the failure title and sets the warning. A done withdrawal quotes its ordersn, a top-up at 3
    // or beyond shows its done text, and a withdrawal at 5 shows none.
    const Case cases[] = {
        {"withdrawal waiting", "1", "0", "提现到银行卡50元", "待审核", "提现完成", "ready",
         "提现到银行卡预计在审核通过后1-2个工作日到账，请耐心等待", false},
        {"withdrawal under review", "1", "2", "提现到银行卡50元", "审核中", "提现完成", "wait",
         "提现到银行卡预计在审核通过后1-2个工作日到账，请耐心等待", false},
        {"withdrawal done", "1", "3", "提现到银行卡50元", "提现成功", "提现完成", "pass",
         "提现到银行卡已完成，交易流水号TX9，预计1-2工作日内到账，请耐心等待", false},
        {"withdrawal rejected", "1", "4", "提现到银行卡50元", "不通过", "提现失败", "pass", "原因:暂无数据", true},
        {"withdrawal past the states", "1", "5", "提现到银行卡50元", "", "提现完成", "pass", "", false},
        {"top-up waiting", "2", "0", "充值话费50元", "待审核", "提现完成", "ready",
         "充值手机话费预计在审核通过后2小时内到账，请耐心等待", false},
        {"top-up done", "2", "3", "充值话费50元", "充值成功", "提现完成", "pass",
         "充值手机话费已完成，预计2小时内到账，请耐心等待", false},
        {"top-up past the states", "2", "6", "充值话费50元", "", "提现完成", "pass",
         "充值手机话费已完成，预计2小时内到账，请耐心等待", false},
        {"another type", "3", "3", "", "", "提现完成", "pass", "", false},
        {"another type rejected", "3", "4", "", "不通过", "提现失败", "pass", "原因:暂无数据", true},
        {"a negative state", "1", "-1", "提现到银行卡50元", "", "提现完成", "wait", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exChangeModel record = requestRecord(c.type, c.state);
        record.ordersn = QStringLiteral("TX9");
        EXPECT_EQ(ExchangeTexts::recordTitle(record), c.title);
        EXPECT_EQ(ExchangeTexts::recordStateText(record), c.stateText);
        EXPECT_EQ(ExchangeTexts::endStepTitle(record), c.endTitle);
        EXPECT_EQ(ExchangeTexts::progressImageName(record), c.image);
        // The flag starts opposite to the expected value, so the check fails unless outcomeText
        // writes it.
        bool warning = !c.warning;
        EXPECT_EQ(ExchangeTexts::outcomeText(record, &warning), c.outcome);
        EXPECT_EQ(warning, c.warning);
    }

    // Called without the flag, a rejection returns its reason as sent, markup included, instead of
    // the fallback text.
    exChangeModel rejected = requestRecord("1", "4");
    rejected.reason = QStringLiteral("<b>卡号有误</b>");
    EXPECT_EQ(ExchangeTexts::outcomeText(rejected), "<b>卡号有误</b>") << "the reason as sent";
}

TEST(ExchangeRulesTest, TheApplicationStepShowsTheAccountsTail)
{
    struct Case
    {
        const char *name;
        const char *type;
        QString account;
        QString detail;
        QString title;
    };
    // Phone accounts show their last four digits. Card accounts show the bank name with the last
    // twelve characters, or the whole number when shorter. An unknown type gives empty texts, and
    // the top-up detail title uses longer wording than its list title.
    const Case cases[] = {
        {"an 11-digit phone number", "2", "13800138000", "充值到手机(尾号8000)", "充值手机话费50元"},
        {"a card number", "1", "6222020200112233445", "中国工商银行(尾号200112233445)", "提现到银行卡50元"},
        {"a short account shown whole", "1", "1234567", "中国工商银行(尾号1234567)", "提现到银行卡50元"},
        {"no account", "2", "", "充值到手机(尾号)", "充值手机话费50元"},
        {"another type", "0", "13800138000", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exChangeModel record = requestRecord(c.type, "0");
        record.account = c.account;
        record.bank_name = QStringLiteral("中国工商银行");
        EXPECT_EQ(ExchangeTexts::applicationStepDetail(record), c.detail);
        EXPECT_EQ(ExchangeTexts::detailTitle(record), c.title);
    }
}

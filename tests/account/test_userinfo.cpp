/*
 * Tests the shared member state, UserInfo, with no window: its loads of home data, task progress,
 * the unread message count and the auth key, each answered by a local stub that a case shapes. An
 * Answer names one way a request is answered, arrange turns it into a stub fault or a config
 * override toward a closed port, and settle waits until the reply and its handler are done.
 * Outcomes are read from the member's fields, the notifications posted and the calls
 * RecordingShell records. Further tests cover the refresh timers, the forced logout on the text
 * code "5000" and what it erases, and the member shortcut functions.
 */
#include "accounttestsupport.h"

#include "account/forcedlogout.h"
#include "account/loginrecord.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "foundation/service/serviceuseragent.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "platform/credentialstore.h"
#include "platform/settingsfile.h"
#include "platform/userdefaults.h"
#include "support/screenfixture.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

// Request paths as the stub records them; lookups and faults use the same strings.
const QString kHome = QStringLiteral("user/load_home");
const QString kTasks = QStringLiteral("task/task_manage");
const QString kMessages = QStringLiteral("message/query_noread_message");
const QString kAuth = QStringLiteral("userreg/get_auth_code");

// A loopback port nothing listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Builds the compact reply envelope. data is left out only for an undefined value; an empty brace
// argument makes a null QJsonValue, so those replies carry data as null rather than having no data
// key.
QString envelope(const QJsonValue &code, const QJsonValue &message, const QJsonValue &data)
{
    QJsonObject object{{"code", code}, {"message", message}};
    if (!data.isUndefined())
        object.insert("data", data);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// How a request of the member state is answered in a case.
struct Answer
{
    // Route leaves the stub's usual answer; Body and Status500 become stub faults on the path;
    // Unreachable points the service base at a closed port, so nothing reaches the stub; NoNetwork
    // points only the network probe there, leaving the service itself reachable.
    enum class Kind { Route, Body, Status500, Unreachable, NoNetwork };
    Kind kind = Kind::Route;
    QString body;

    static Answer route() { return {}; }
    static Answer withBody(const QString &body) { return {Kind::Body, body}; }
    static Answer serverError() { return {Kind::Status500, {}}; }
    static Answer unreachable() { return {Kind::Unreachable, {}}; }
    static Answer noNetwork() { return {Kind::NoNetwork, {}}; }
};

// The member state itself under test: no window, the demo member logged in with the password in
// the keychain.
class UserInfoTest : public ScreenFixtureTest
{
protected:
    // ScreenWindow::None builds the fixture without a window.
    UserInfoTest() : ScreenFixtureTest({.window = ScreenWindow::None}) {}
    void SetUp() override
    {
        ScreenFixtureTest::SetUp();
        // After a fatal failure in the base setup, the rest would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        freshCase();
        // An hour-long interval keeps the refresh timers from firing inside a test that does not
        // shorten it.
        user()->setRefreshInterval(1h);
        UserDefaults::standard().setObject(QStringLiteral("13800138000"), QStringLiteral("account"));
        CredentialStore::shared().setPassword(LoginRecord::PasswordKey, QStringLiteral("secret-pw"));
    }

    void TearDown() override
    {
        // UserInfo outlives each test, so its timers stop and its interval returns to an hour
        // before the next test.
        user()->stopEngines();
        user()->setRefreshInterval(1h);
        QTest::qWait(50); // replies still on their way land before the next test
        ScreenFixtureTest::TearDown();
    }

    // The same instance serves every case, so fields set in one case stay for the next unless a
    // case resets them.
    static UserInfo *user() { return UserInfo::shareInstance(); }

    // A clean stub that the client and the network probe point at, nothing recorded yet.
    void freshCase()
    {
        useCleanStub();
        // Shell calls and notification names are cleared too, so each case counts only its own.
        shell.calls.clear();
        notifications.names.clear();
    }

    // Sets up one answer for the path, and Route changes nothing. A failing ASSERT here returns
    // from arrange only, and the case goes on.
    void arrange(const QString &path, const Answer &answer)
    {
        switch (answer.kind) {
        case Answer::Kind::Route:
            break;
        case Answer::Kind::Body:
            ASSERT_TRUE(stub().setFault(path, {{"body", answer.body}}));
            break;
        case Answer::Kind::Status500:
            ASSERT_TRUE(stub().setFault(path, {{"status", 500}}));
            break;
        case Answer::Kind::Unreachable:
            // The path plays no part in these two overrides: they change the address for every
            // request that follows.
            Config::instance().setOverride(QLatin1String(Config::ApiBase),
                                           QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
            break;
        case Answer::Kind::NoNetwork:
            Config::instance().setOverride(QLatin1String(Config::ProbeHost),
                                           QStringLiteral("127.0.0.1:%1").arg(closedPort()));
            break;
        }
    }

    // Waits until the request was answered and its handler ran (the shell or a notification
    // shows it, or nothing does: then the reply's arrival, however slow, plus a short grace).
    static void settle(const std::function<bool()> &done, int graceMs = 300)
    {
        // An empty done skips the first wait. Each wait gives up after 10 s, and the grace lets
        // handlers queued behind the reply run.
        if (done)
            waitUntil(done, 10000);
        waitForNoRequestRunning(10000);
        QTest::qWait(graceMs);
    }

    // True while the credential store still holds a non-empty password under the login key.
    static bool passwordStored() { return !CredentialStore::shared().password(LoginRecord::PasswordKey).isEmpty(); }

    RecordingShell shell;
    NotificationRecorder notifications;
};

TEST_F(UserInfoTest, HomeDataFillsEveryField)
{
    user()->getData();
    ASSERT_TRUE(notifications.waitFor(kUserinfoRefreshNotification));

    // The request carries the member id, the device id from OperatorCenter and a sign_pwd key
    // whose value is not checked.
    const QJsonObject request = stub().lastRequest(kHome);
    const QJsonObject params = request.value("params").toObject();
    EXPECT_EQ(params.value("userid").toString(), "10086");
    EXPECT_EQ(params.value("phone_id").toString(), OperatorCenter::shareInstance()->udid());
    EXPECT_TRUE(params.contains("sign_pwd"));

    EXPECT_EQ(user()->money(), double(128.5f));
    EXPECT_EQ(user()->cur_day_income(), double(3.5f));
    EXPECT_EQ(user()->cur_day_invite(), double(1.0f));
    EXPECT_EQ(user()->cur_day_reward(), double(0.5f));
    EXPECT_EQ(user()->cur_month_income(), double(56.8f));
    EXPECT_EQ(user()->cur_month_invite(), double(12.0f));
    EXPECT_EQ(user()->cur_month_reward(), double(6.4f));
    EXPECT_EQ(user()->cur_month_income(), 56.799999237060547); // single precision, widened
    EXPECT_TRUE(user()->taobaoCanAdd());
    EXPECT_EQ(user()->canBindNum(), 2);
    EXPECT_EQ(user()->canReciveNum(), 5);

    // The stub's default home data has three bound accounts; the third carries its list of refusal
    // reasons.
    const QList<TaobaoInfoModel> &accounts = user()->aryTaobaoInfo();
    ASSERT_EQ(accounts.size(), 3);
    EXPECT_EQ(accounts[0].taobao_id, QStringLiteral("301"));
    EXPECT_EQ(accounts[0].taobao_account, QStringLiteral("演示买家一号"));
    EXPECT_EQ(accounts[1].state, QStringLiteral("0"));
    EXPECT_EQ(accounts[2].getAryReasons(), (QStringList{"截图不清晰", "信誉等级不符"}));

    ASSERT_TRUE(user()->alipayInfo());
    EXPECT_EQ(user()->alipayInfo()->alipay_account, QStringLiteral("demo@alipay.example"));
    ASSERT_TRUE(user()->idCardInfo());
    EXPECT_EQ(user()->idCardInfo()->idcard_num, QStringLiteral("330106199001011234"));
    ASSERT_TRUE(user()->qqInfo());
    EXPECT_EQ(user()->qqInfo()->qq, QStringLiteral("12345678"));
    ASSERT_TRUE(user()->bankCardInfo());
    EXPECT_EQ(user()->bankCardInfo()->bind_id, QStringLiteral("501"));
    EXPECT_EQ(user()->bankCardInfo()->card_id, QStringLiteral("6222020200112233445"));

    EXPECT_TRUE(user()->head_pic().endsWith("images/head_10086.png"));
    EXPECT_EQ(user()->sex(), QStringLiteral("男"));
    EXPECT_EQ(user()->address(), QStringLiteral("浙江省 杭州市"));

    EXPECT_EQ(notifications.names, QStringList{kUserinfoRefreshNotification});
    EXPECT_TRUE(shell.calls.isEmpty()); // a success leaves the overlay as it is
}

// A success replaces whatever it covers; a missing key clears a record or empties a list.
TEST_F(UserInfoTest, HomeDataVariants)
{
    struct Case
    {
        const char *name;
        QJsonObject data;
        std::function<void()> check;
    };
    // Mixed forms on purpose: "12.34" widens to 12.340000152587891 from float; the "x" and null
    // counters read as 0; the "junk" list entry is dropped, leaving two accounts; numeric ids, qq
    // and sex turn into text; and a null address stays a null string.
    const QJsonObject full = QJsonDocument::fromJson(R"({
        "balance": "9.75", "bind_taobao_flag": "1", "can_bind_num": "4", "can_receive_num": "6",
        "account_data": {"cur_day_income": "1.5", "cur_day_invite": 2, "cur_day_reward": "0.25",
                         "cur_month_income": "12.34", "cur_month_invite": "x", "cur_month_reward": null},
        "bind_taobao_data": [{"id": 1}, "junk", {"id": 2, "state": 3}],
        "bind_bank_info": {"id": 8}, "bind_qq_info": {"qq": 12345}, "alipay_data": {"state": "1"},
        "idcard_data": {"state": "1"}, "user_info": {"head_pic": "h", "sex": 2, "address": null}
    })")
                                 .object();
    // without and with copy full and then remove or replace keys, so each case changes only what
    // it names.
    const auto without = [&](std::initializer_list<const char *> keys) {
        QJsonObject data = full;
        for (const char *key : keys)
            data.remove(QString::fromLatin1(key));
        return data;
    };
    const auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject data = full;
        data.insert(QString::fromLatin1(key), value);
        return data;
    };
    // Only a non-blank text balance replaces the money: a numeric, empty or blank balance leaves
    // the 7.0 set before the load. can_receive_num is read from the top level only, so one placed
    // under user_info gives 0.
    const Case cases[] = {
        {"full", full,
         [] {
             EXPECT_EQ(user()->money(), 9.75);
             EXPECT_EQ(user()->cur_day_income(), 1.5);
             EXPECT_EQ(user()->cur_day_invite(), 2.0);
             EXPECT_EQ(user()->cur_month_income(), 12.340000152587891);
             // The text "x" and the null reward both read as 0, overwriting the 1.0 set before the
             // load.
             EXPECT_EQ(user()->cur_month_invite(), 0.0);
             EXPECT_EQ(user()->cur_month_reward(), 0.0);
             EXPECT_EQ(user()->canBindNum(), 4);
             EXPECT_EQ(user()->canReciveNum(), 6);
             // The "junk" string among the accounts is skipped, leaving the two objects.
             ASSERT_EQ(user()->aryTaobaoInfo().size(), 2);
             EXPECT_EQ(user()->aryTaobaoInfo()[1].state, QStringLiteral("3"));
             EXPECT_EQ(user()->bankCardInfo()->bind_id, QStringLiteral("8"));
             EXPECT_EQ(user()->qqInfo()->qq, QStringLiteral("12345"));
             EXPECT_EQ(user()->head_pic(), "h");
             EXPECT_EQ(user()->sex(), "2");
             // A null address stays a null string instead of keeping an old value.
             EXPECT_TRUE(user()->address().isNull());
         }},
        {"balance as text 15.5", with("balance", "15.5"), [] { EXPECT_EQ(user()->money(), 15.5); }},
        {"balance as a number", with("balance", 15.5), [] { EXPECT_EQ(user()->money(), 7.0); }},
        {"balance empty", with("balance", ""), [] { EXPECT_EQ(user()->money(), 7.0); }},
        {"balance blank", with("balance", "  "), [] { EXPECT_EQ(user()->money(), 7.0); }},
        {"no account_data", without({"account_data"}),
         [] {
             // A missing account_data zeroes every counter, even those set to 1.0 before the load.
             for (double counter : {user()->cur_day_income(), user()->cur_day_invite(), user()->cur_day_reward(),
                                    user()->cur_month_income(), user()->cur_month_invite(), user()->cur_month_reward()})
                 EXPECT_EQ(counter, 0.0);
         }},
        {"no bind_taobao_data", without({"bind_taobao_data"}), [] { EXPECT_TRUE(user()->aryTaobaoInfo().isEmpty()); }},
        {"bind_taobao_data not a list", with("bind_taobao_data", QJsonObject{{"id", 1}}),
         [] { EXPECT_TRUE(user()->aryTaobaoInfo().isEmpty()); }},
        {"no records", without({"bind_bank_info", "bind_qq_info", "alipay_data", "idcard_data"}),
         [] {
             // A missing record key clears the record set before the load.
             EXPECT_FALSE(user()->bankCardInfo());
             EXPECT_FALSE(user()->qqInfo());
             EXPECT_FALSE(user()->alipayInfo());
             EXPECT_FALSE(user()->idCardInfo());
         }},
        {"records not objects", with("bind_bank_info", QJsonArray{1}), [] { EXPECT_FALSE(user()->bankCardInfo()); }},
        {"can_receive_num only in user_info",
         [&] {
             // The key moves under user_info, where it is not read.
             QJsonObject data = without({"can_receive_num"});
             data.insert("user_info", QJsonObject{{"can_receive_num", "9"}});
             return data;
         }(),
         [] { EXPECT_EQ(user()->canReciveNum(), 0); }},
        {"bind_taobao_flag 0", with("bind_taobao_flag", "0"), [] { EXPECT_FALSE(user()->taobaoCanAdd()); }},
        {"bind_taobao_flag missing", without({"bind_taobao_flag"}), [] { EXPECT_FALSE(user()->taobaoCanAdd()); }},
        {"no user_info", without({"user_info"}),
         [] {
             // Without user_info, the old head picture is cleared to a null string.
             EXPECT_TRUE(user()->head_pic().isNull());
             EXPECT_TRUE(user()->sex().isNull());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Values a success must replace or clear, set before every case so the check can tell a
        // kept value from a new one.
        user()->setMoney(7.0);
        user()->setCur_day_income(1.0);
        user()->setCur_month_reward(1.0);
        user()->setTaobaoCanAdd(true);
        user()->setBankCardInfo(bankCardModel());
        user()->setQqInfo(qqInfoModel());
        user()->setAryTaobaoInfo({TaobaoInfoModel()});
        user()->setHead_pic("old");
        notifications.names.clear();
        // The stub serves this case's object as the member's home data.
        stub().setState({{"member", QJsonObject{{"load_home", c.data}}}});
        user()->getData();
        ASSERT_TRUE(notifications.waitFor(kUserinfoRefreshNotification));
        c.check();
    }
}

// Everything but a success leaves the member's fields as they were.
TEST_F(UserInfoTest, HomeDataRefusalsAndFailures)
{
    struct Case
    {
        const char *name;
        Answer answer;
        QStringList shellCalls;
        bool failedPosted;
    };
    // The shell calls of a forced logout, in this order.
    const QStringList logout{"dismiss", "showAnOtherLoginView"};
    // In this table a non-blank message gives only dismiss; no message, a blank one or no message
    // key gives the failure text with its trailing exclamation marks, as do an empty body and a
    // list. A malformed body, a 500 and an unreachable stub give the text without the marks, and
    // no network gives its own text. The code must be the exact text "0000": the number 0 or "0000
    // " fails.
    const Case cases[] = {
        {"5000", Answer::withBody(envelope("5000", "", QJsonObject())), logout, false},
        {"other code with message", Answer::withBody(envelope("1002", "参数错误", {})), {"dismiss"}, true},
        {"other code without message",
         Answer::withBody(envelope("1002", "", {})),
         {"error:主页数据加载失败！！"},
         true},
        {"other code, blank message",
         Answer::withBody(envelope("1002", " \t", {})),
         {"error:主页数据加载失败！！"},
         true},
        {"other code, no message key", Answer::withBody(R"({"code":"3000"})"), {"error:主页数据加载失败！！"}, true},
        {"success without an object",
         Answer::withBody(envelope("0000", "", QJsonArray{})),
         {"error:主页数据加载失败！！"},
         true},
        {"success without data", Answer::withBody(envelope("0000", "ok", {})), {"dismiss"}, true},
        {"code as a number",
         Answer::withBody(R"({"code":0,"message":"","data":{"balance":"1"}})"),
         {"error:主页数据加载失败！！"},
         true},
        {"success code with a blank after it",
         Answer::withBody(envelope("0000 ", "", QJsonObject{{"balance", "1"}})),
         {"error:主页数据加载失败！！"},
         true},
        {"empty body", Answer::withBody(""), {"error:主页数据加载失败！！"}, true},
        {"a list", Answer::withBody("[1,2]"), {"error:主页数据加载失败！！"}, true},
        {"malformed body", Answer::withBody(R"({"code":"0000","data":{)"), {"error:主页数据加载失败"}, true},
        {"server error", Answer::serverError(), {"error:主页数据加载失败"}, true},
        {"stub unreachable", Answer::unreachable(), {"error:主页数据加载失败"}, true},
        {"no network", Answer::noNetwork(), {"error:网络不佳"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        // A logout case erases the password, so each case stores it again.
        CredentialStore::shared().setPassword(LoginRecord::PasswordKey, QStringLiteral("secret-pw"));
        user()->setMoney(7.0);
        user()->setAryTaobaoInfo({TaobaoInfoModel()});
        user()->setBankCardInfo(bankCardModel());
        arrange(kHome, c.answer);

        user()->getData();
        settle(c.shellCalls.isEmpty() ? std::function<bool()>()
                                      : [&] { return shell.calls.size() >= c.shellCalls.size(); });

        EXPECT_EQ(shell.calls, c.shellCalls);
        EXPECT_EQ(notifications.names.contains(kUserinfoRefreshFailedNotification), c.failedPosted);
        EXPECT_FALSE(notifications.names.contains(kUserinfoRefreshNotification));
        EXPECT_EQ(user()->money(), 7.0);
        EXPECT_EQ(user()->aryTaobaoInfo().size(), 1);
        EXPECT_TRUE(user()->bankCardInfo());
        // Only the forced logout erases the stored password.
        EXPECT_EQ(passwordStored(), c.shellCalls != logout);
        // With the probe failing or the base unreachable, no request reaches the stub.
        const bool reachesStub = c.answer.kind != Answer::Kind::NoNetwork && c.answer.kind != Answer::Kind::Unreachable;
        EXPECT_EQ(stub().requests(kHome).size(), reachesStub ? 1 : 0);
    }
}

TEST_F(UserInfoTest, HomeDataNeedsAMember)
{
    struct Case
    {
        QString userId;
        bool sent;
    };
    // Only a null id and the text "0" keep the request from being sent; the failed notification is
    // posted in every case.
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("0"), false},
        {QStringLiteral("00"), true}, // a different length: not the same as "0"
        {QStringLiteral(""), true},   // blank is sent (and refused by the service)
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.userId.isNull() ? "none" : c.userId.toStdString());
        freshCase();
        user()->setUserId(c.userId);
        user()->getData();
        ASSERT_TRUE(notifications.waitFor(kUserinfoRefreshFailedNotification));
        // 100 ms more lets a late request show up in the count.
        QTest::qWait(100);
        EXPECT_EQ(stub().requests(kHome).size(), c.sent ? 1 : 0);
        // Refused by the service with its message, or not sent: no overlay text either way.
        EXPECT_EQ(shell.calls, c.sent ? QStringList{"dismiss"} : QStringList());
    }
}

TEST_F(UserInfoTest, TaskProgressFillsEveryField)
{
    user()->getTastData();
    ASSERT_TRUE(notifications.waitFor(kTaskinfoRefreshNotification));

    EXPECT_EQ(user()->is_doing_task_count(), 1);
    EXPECT_EQ(user()->is_doing_task_money(), 12.340000152587891);
    EXPECT_EQ(user()->is_checking_count(), 2);
    EXPECT_EQ(user()->is_checking_money(), 20.0);
    EXPECT_EQ(user()->is_pay_count(), 3);
    EXPECT_EQ(user()->is_pay_money(), 30.5);
    EXPECT_TRUE(user()->wait_check_url().endsWith("web/wait_check"));
    EXPECT_TRUE(user()->wait_pay_url().endsWith("web/wait_pay"));
    EXPECT_TRUE(user()->no_pass_url().endsWith("web/no_pass"));
    EXPECT_EQ(user()->no_pass_count(), 1);
    EXPECT_EQ(user()->no_pass_money(), 5.0);
    EXPECT_EQ(user()->is_doing_task_height(), 120.0);
    EXPECT_EQ(user()->do_task_time(), 2.0f);
    EXPECT_EQ(user()->punish_money(), 0.5f);
    EXPECT_EQ(user()->pre_check_time(), 48); // two days, held in hours
    EXPECT_EQ(user()->pre_pay_time(), 3);
    ASSERT_EQ(user()->aryTaskInfo().size(), 1);
    EXPECT_EQ(user()->aryTaskInfo()[0].task_id, QStringLiteral("9001"));
    EXPECT_EQ(user()->aryTaskInfo()[0].taobao_bind_id, QStringLiteral("301"));
    EXPECT_EQ(user()->aryTaskInfo()[0].state, QStringLiteral("0"));
    // A success leaves the shell untouched, as for home data.
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(UserInfoTest, TaskProgressVariants)
{
    struct Case
    {
        const char *name;
        QJsonObject data;
        std::function<void()> check;
    };
    // Numbers are accepted as JSON numbers here too: 12.34 widens from float, pre_check_time 3
    // becomes 72 hours, 1.5 stays 1.5 and a numeric url turns into the text "5". 999999999 days
    // would come to 23999999976 hours, past INT_MAX, so the value stops at INT_MAX.
    const Case cases[] = {
        {"numbers as numbers",
         QJsonObject{{"is_doing_task_money", 12.34}, {"pre_check_time", 3}, {"do_task_time", 1.5}, {"no_pass_url", 5}},
         [] {
             EXPECT_EQ(user()->is_doing_task_money(), 12.340000152587891);
             EXPECT_EQ(user()->pre_check_time(), 72);
             EXPECT_EQ(user()->do_task_time(), 1.5f);
             EXPECT_EQ(user()->no_pass_url(), "5");
         }},
        {"everything missing", QJsonObject(),
         [] {
             EXPECT_EQ(user()->is_doing_task_count(), 0);
             EXPECT_EQ(user()->pre_check_time(), 0);
             EXPECT_TRUE(user()->wait_check_url().isNull());
             EXPECT_TRUE(user()->aryTaskInfo().isEmpty());
         }},
        {"pre_check_time beyond range", QJsonObject{{"pre_check_time", "999999999"}},
         [] { EXPECT_EQ(user()->pre_check_time(), INT_MAX); }},
        {"tasks with junk", QJsonObject{{"task_manage_info", QJsonArray{1, QJsonObject{{"task_id", 5}}, "x"}}},
         [] {
             // The 1 and "x" entries are skipped, and the numeric task_id becomes text.
             ASSERT_EQ(user()->aryTaskInfo().size(), 1);
             EXPECT_EQ(user()->aryTaskInfo()[0].task_id, QStringLiteral("5"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Old values a success must replace, set before every case.
        user()->setWait_check_url("old");
        user()->setAryTaskInfo({taskInfo()});
        notifications.names.clear();
        stub().setState({{"member", QJsonObject{{"task_manage", c.data}}}});
        user()->getTastData();
        ASSERT_TRUE(notifications.waitFor(kTaskinfoRefreshNotification));
        c.check();
    }
}

// A load answered `result` "1000", which the client hands to no handler, ends as a load that
// failed: its done says so and the failed notification goes out, the member state untouched.
TEST_F(UserInfoTest, ALoadWhoseAnswerIsSwallowedEndsAsFailed)
{
    struct Case
    {
        const char *name;
        QString path;
        // The load to run, which takes a done callback with the outcome.
        void (UserInfo::*load)(std::function<void(bool)>);
        QLatin1String failed;
    };
    const Case cases[] = {
        {"home data", kHome, &UserInfo::getData, kUserinfoRefreshFailedNotification},
        {"task progress", kTasks, &UserInfo::getTastData, kTaskinfoRefreshFailedNotification},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        user()->setMoney(7.0);
        user()->setIs_doing_task_count(4);
        arrange(c.path, Answer::withBody(R"({"result":"1000"})"));
        // optional tells a done that was never called from one called with false; doneRuns shows
        // it ran exactly once.
        std::optional<bool> answered;
        int doneRuns = 0;
        (user()->*c.load)([&](bool reply) {
            answered = reply;
            ++doneRuns;
        });
        ASSERT_TRUE(waitUntil([&] { return answered.has_value(); })) << "the load never ended";
        EXPECT_FALSE(*answered);
        EXPECT_TRUE(notifications.names.contains(c.failed));
        EXPECT_FALSE(notifications.names.contains(kUserinfoRefreshNotification));
        EXPECT_FALSE(notifications.names.contains(kTaskinfoRefreshNotification));
        EXPECT_EQ(user()->money(), 7.0);
        EXPECT_EQ(user()->is_doing_task_count(), 4);
        // One request went out, so the failure lies in the reply, not in sending.
        EXPECT_EQ(stub().requests(c.path).size(), 1);
        EXPECT_EQ(doneRuns, 1);
    }
}

TEST_F(UserInfoTest, TaskProgressRefusalsAndFailures)
{
    struct Case
    {
        const char *name;
        Answer answer;
        QStringList shellCalls;
        bool failedPosted;
    };
    // Unlike home data, task failures show no text: only the forced logout and no network touch
    // the shell, and every failure but the logout posts the failed notification.
    const Case cases[] = {
        {"5000", Answer::withBody(envelope("5000", "", {})), {"dismiss", "showAnOtherLoginView"}, false},
        {"other code with message", Answer::withBody(envelope("1002", "出错", {})), {}, true},
        {"other code without message", Answer::withBody(envelope("1002", "", {})), {}, true},
        {"success without an object", Answer::withBody(envelope("0000", "", "x")), {}, true},
        {"empty body", Answer::withBody(""), {}, true},
        {"malformed body", Answer::withBody("{\"code\":"), {}, true},
        {"stub unreachable", Answer::unreachable(), {}, true},
        {"no network", Answer::noNetwork(), {"error:网络不佳"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        user()->setIs_doing_task_count(4);
        user()->setAryTaskInfo({taskInfo()});
        arrange(kTasks, c.answer);

        user()->getTastData();
        // Waits for whichever event ends the case, the failed notification or the logout.
        settle([&] {
            return notifications.names.contains(kTaskinfoRefreshFailedNotification)
                   || shell.calls.contains("showAnOtherLoginView");
        });

        EXPECT_EQ(shell.calls, c.shellCalls);
        EXPECT_EQ(notifications.names.contains(kTaskinfoRefreshFailedNotification), c.failedPosted);
        EXPECT_FALSE(notifications.names.contains(kTaskinfoRefreshNotification));
        // The preset count and list survive every failure.
        EXPECT_EQ(user()->is_doing_task_count(), 4);
        EXPECT_EQ(user()->aryTaskInfo().size(), 1);
    }
}

// The id travels only when it is non-blank text; the signature covers what is sent.
TEST_F(UserInfoTest, MemberIdSentOnlyWhenPresent)
{
    struct Case
    {
        std::function<void()> load;
        QString path;
        bool sendsPhoneId;
    };
    // Task and message loads also send the device id as phone_id; the auth-key load does not.
    const Case cases[] = {
        {[] { user()->getTastData(); }, kTasks, true},
        {[] { user()->getMessageCount(); }, kMessages, true},
        {[] { user()->getUserAgent(); }, kAuth, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A real id, a blank one and a null one: only the first is sent, as userid.
        for (const QString &userId : {QStringLiteral("10086"), QStringLiteral(" "), QString()}) {
            // Resetting the stub for each run makes a count of 1 mean this run's request.
            ASSERT_TRUE(stub().reset());
            user()->setUserId(userId);
            c.load();
            ASSERT_TRUE(waitUntil([&] { return stub().requests(c.path).size() == 1; }));
            const QJsonObject params = stub().lastRequest(c.path).value("params").toObject();
            QStringList expected{"sign_pwd"};
            if (!userId.trimmed().isEmpty())
                expected.append("userid");
            if (c.sendsPhoneId)
                expected.append("phone_id");
            // Both lists are sorted, so the order of keys in the request does not matter.
            expected.sort();
            QStringList keys = params.keys();
            keys.sort();
            EXPECT_EQ(keys, expected);
        }
    }
    // Lets the last replies land before TearDown.
    QTest::qWait(200);
}

TEST_F(UserInfoTest, MessageCountDrivesTheBadge)
{
    struct Case
    {
        QJsonValue unread;
        int count;
    };
    // The count comes from text or a number; text with trailing characters gives its leading
    // number, 12, while empty text and null give 0.
    const Case cases[] = {{"3", 3}, {"0", 0}, {1, 1}, {"", 0}, {QJsonValue::Null, 0}, {"12条", 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        // −1 is never an expected count, so every case must overwrite it.
        user()->setMessageCount(-1);
        shell.calls.clear();
        notifications.names.clear();
        stub().setState({{"member", QJsonObject{{"isnoread_num", c.unread}}}});
        user()->getMessageCount();
        ASSERT_TRUE(notifications.waitFor(kMessageCountRefreshNotification));
        EXPECT_EQ(user()->messageCount(), c.count);
        // The shell badge gets the same count each time, 0 included.
        EXPECT_EQ(shell.calls, QStringList{QStringLiteral("badge:%1").arg(c.count)});
    }
}

TEST_F(UserInfoTest, MessageCountRefusalsChangeNothing)
{
    struct Case
    {
        const char *name;
        Answer answer;
        QStringList shellCalls;
    };
    // Refusals and failures of the count post no notification and keep 5; only the forced logout
    // touches the shell.
    const Case cases[] = {
        {"5000", Answer::withBody(envelope("5000", "", {})), {"dismiss", "showAnOtherLoginView"}},
        {"other code with message", Answer::withBody(envelope("1002", "出错", {})), {}},
        {"other code without message", Answer::withBody(envelope("1002", "", {})), {}},
        {"success without an object", Answer::withBody(envelope("0000", "", QJsonArray{3})), {}},
        {"empty body", Answer::withBody(""), {}},
        {"malformed body", Answer::withBody("not json"), {}},
        {"stub unreachable", Answer::unreachable(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshCase();
        user()->setMessageCount(5);
        arrange(kMessages, c.answer);
        user()->getMessageCount();
        settle(
            c.shellCalls.isEmpty() ? std::function<bool()>() : [&] { return shell.calls.size() == 2; }, 300);
        EXPECT_EQ(shell.calls, c.shellCalls);
        EXPECT_TRUE(notifications.names.isEmpty());
        EXPECT_EQ(user()->messageCount(), 5);
    }
}

// Without the network probe's consent the two background loaders send anyway.
TEST_F(UserInfoTest, BackgroundLoadersIgnoreTheNetworkProbe)
{
    // NoNetwork only redirects the probe, so the path given here plays no part, and both loads
    // still reach the stub.
    arrange(kMessages, Answer::noNetwork());
    user()->getMessageCount();
    user()->getUserAgent();
    EXPECT_TRUE(waitUntil([] { return stub().requests(kMessages).size() == 1 && stub().requests(kAuth).size() == 1; }));
    EXPECT_TRUE(notifications.waitFor(kMessageCountRefreshNotification));
}

TEST_F(UserInfoTest, AuthKeyBecomesTheUserAgentInMemoryOnly)
{
    // The stub's first auth key becomes the user agent.
    stub().setState({{"member", QJsonObject{{"auth_key", "first-key"}}}});
    user()->getUserAgent();
    ASSERT_TRUE(waitUntil([] { return user()->userAgent() == "first-key"; }));
    // It is readable through UserDefaults, yet the check at the end shows it never reaches the
    // settings file.
    EXPECT_EQ(UserDefaults::standard().stringForKey(kUserAgentDefaultsKey), "first-key");
    EXPECT_EQ(serviceUserAgent(), "first-key") << "web views send it to the service";

    struct Case
    {
        const char *name;
        Answer answer;
    };
    // Each reply here must leave the first key in place: an empty or non-text key, no data, a
    // non-success code, a malformed body or no answer at all.
    const Case keeps[] = {
        {"empty key", Answer::withBody(envelope("0000", "", QJsonObject{{"auth_key", ""}}))},
        {"key not text", Answer::withBody(envelope("0000", "", QJsonObject{{"auth_key", 5}}))},
        {"no data", Answer::withBody(envelope("0000", "", {}))},
        {"other code", Answer::withBody(envelope("1002", "x", QJsonObject{{"auth_key", "other"}}))},
        {"malformed", Answer::withBody("{")},
        {"unreachable", Answer::unreachable()},
    };
    for (const Case &c : keeps) {
        SCOPED_TRACE(c.name);
        freshCase();
        arrange(kAuth, c.answer);
        user()->getUserAgent();
        // No shell call or notification marks these replies, so settle waits for the request to
        // end and then 400 ms more.
        settle({}, 400);
        EXPECT_EQ(user()->userAgent(), "first-key");
        EXPECT_EQ(serviceUserAgent(), "first-key");
    }
    EXPECT_TRUE(shell.calls.isEmpty());

    // Nothing of it reaches the settings file.
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_FALSE(SettingsFile::instance().contains(kUserAgentDefaultsKey));
    QFile file(SettingsFile::instance().path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("first-key"));
}

TEST_F(UserInfoTest, AuthKeyForcedLogout)
{
    // A forced logout on the auth-key load gives the same two shell calls as on the other loads.
    arrange(kAuth, Answer::withBody(envelope("5000", "", {})));
    user()->getUserAgent();
    ASSERT_TRUE(waitUntil([&] { return shell.calls.contains("showAnOtherLoginView"); }));
    EXPECT_EQ(shell.calls, (QStringList{"dismiss", "showAnOtherLoginView"}));
}

// Starting a refresh again restarts it instead of adding another timer.
TEST_F(UserInfoTest, RefreshesDoNotPileUp)
{
    struct Case
    {
        std::function<void()> start;
        QString path;
    };
    const Case cases[] = {
        {[] { user()->startMessageEngine(); }, kMessages},
        {[] { user()->startUserAgentEngine(); }, kAuth},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ASSERT_TRUE(stub().reset());
        // At 1500 ms the first tick lands near 1.5 s, and a single timer's second tick near 3 s.
        user()->setRefreshInterval(1500ms);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 3; ++i)
            c.start(); // three logins in one run
        // Each start loads at once.
        ASSERT_TRUE(waitUntil([&] { return stub().requests(c.path).size() == 3; }));
        // One timer: the first tick adds one request, not three.
        ASSERT_TRUE(waitUntil([&] { return stub().requests(c.path).size() >= 4; }));
        QTest::qWait(300);
        // One timer's second tick cannot come before twice the interval (less the 5 % a coarse
        // timer may fire early); three timers would have brought two more with the first. A
        // look that a busy machine brought later than that counts no more.
        const qsizetype afterTheFirstTick = stub().requests(c.path).size();
        // Example: at the first tick, three timers would add three requests, six in all, while one
        // timer adds one, four in all. Its second tick comes no earlier than 2 × 1500 × 0.95 =
        // 2850 ms, so a look before 2800 ms must still see 4.
        if (clock.elapsed() < 2800) {
            EXPECT_EQ(afterTheFirstTick, 4);
        }
        ASSERT_TRUE(waitUntil([&] { return stub().requests(c.path).size() >= 5; }));
        user()->stopEngines();
        // A tick that a slow machine let through just before the stop still reaches the stub;
        // after it, nothing more.
        waitForNoRequestRunning(10000);
        const qsizetype stopped = stub().requests(c.path).size();
        // Five requests, plus at most one tick let through just before the stop.
        EXPECT_LE(stopped, 6);
        // Two seconds, longer than an interval, with no new request proves the timer stopped.
        QTest::qWait(2000);
        EXPECT_EQ(stub().requests(c.path).size(), stopped);
    }
}

TEST_F(UserInfoTest, ForcedLogoutStopsTheRefreshes)
{
    struct Case
    {
        const char *name;
        int replyDelayMs;
    };
    // With slow replies several counts are under way when the first "5000" arrives: the later
    // ones belong to the ended session and log out nobody a second time.
    const Case cases[] = {{"prompt replies", 0}, {"replies slower than the interval", 700}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shell.calls.clear();
        // A 300 ms interval against replies delayed 700 ms puts several message requests in flight
        // before the first 5000 answer.
        user()->setRefreshInterval(300ms);
        stub().setFault(kMessages, {{"body", envelope("5000", "", {})}, {"delayMs", c.replyDelayMs}});
        // Both engines start, and one 5000 on the message count must stop both.
        user()->startUserAgentEngine();
        user()->startMessageEngine();
        EXPECT_TRUE(user()->isMessageEngineActive());
        EXPECT_TRUE(user()->isUserAgentEngineActive());
        ASSERT_TRUE(waitUntil([&] { return shell.calls.contains("showAnOtherLoginView"); }));
        EXPECT_FALSE(user()->isMessageEngineActive());
        EXPECT_FALSE(user()->isUserAgentEngineActive());
        // Requests sent before the logout reach the stub however slowly the machine runs.
        waitForNoRequestRunning(10000);
        const qsizetype sent = stub().requests(kMessages).size() + stub().requests(kAuth).size();
        // Longer than two intervals plus a reply delay: a timer still running would add requests
        // in that time.
        QTest::qWait(800 + c.replyDelayMs);
        EXPECT_EQ(stub().requests(kMessages).size() + stub().requests(kAuth).size(), sent);
        // The later 5000 answers log out nobody a second time.
        EXPECT_EQ(shell.calls.count("showAnOtherLoginView"), 1);
    }
}

// What the forced logout keeps and what it drops.
TEST_F(UserInfoTest, ForcedLogoutErasesOnlyThePassword)
{
    // Values the forced logout must keep, set beforehand.
    UserDefaults::standard().setObject(12345.0, QStringLiteral("lastTime"));
    UserDefaults::standard().setBool(true, QStringLiteral("MVClientWethearCanAutoLogin"));
    user()->setMoney(42.0);

    // A value an older settings file may still hold goes too.
    UserDefaults::standard().setObject(QStringLiteral("old-pw"), LoginRecord::PasswordKey);

    // Leave keeps the overlay, so no dismiss call comes before the other-login view.
    runForcedLogout(ForcedLogoutOverlay::Leave);
    EXPECT_TRUE(shell.calls.isEmpty()); // the rest happens on the next turn of the event loop
    EXPECT_TRUE(passwordStored());
    ASSERT_TRUE(waitUntil([&] { return !shell.calls.isEmpty(); }));
    EXPECT_EQ(shell.calls, QStringList{"showAnOtherLoginView"});
    EXPECT_FALSE(passwordStored());
    // The password goes from the credential store, its keychain and the old defaults key alike.
    EXPECT_FALSE(keychain->contains(LoginRecord::PasswordKey));
    EXPECT_FALSE(UserDefaults::standard().objectForKey(LoginRecord::PasswordKey).isValid());
    // The account, last login date, auto-login flag, money and member id all stay.
    EXPECT_EQ(UserDefaults::standard().stringForKey("account"), "13800138000");
    EXPECT_TRUE(UserDefaults::standard().objectForKey("lastTime").isValid());
    EXPECT_TRUE(UserDefaults::standard().boolForKey("MVClientWethearCanAutoLogin"));
    EXPECT_EQ(user()->money(), 42.0);
    EXPECT_EQ(user()->userId(), "10086");
}

TEST(ForcedLogoutCode, OnlyTheTextCode5000)
{
    struct Case
    {
        QVariant reply;
        bool forced;
    };
    // Only the text "5000" under code counts: extra keys are fine, but a leading zero, a trailing
    // blank, the number 5000, another key, a list or no reply at all do not mean a logout.
    const Case cases[] = {
        {QVariantMap{{"code", "5000"}}, true},
        {QVariantMap{{"code", "5000"}, {"message", "x"}, {"data", QVariantMap()}}, true},
        {QVariantMap{{"code", "05000"}}, false},
        {QVariantMap{{"code", "5000 "}}, false},
        {QVariantMap{{"code", qlonglong(5000)}}, false},
        {QVariantMap{{"code", "0000"}}, false},
        {QVariantMap{{"result", "5000"}}, false},
        {QVariantList{QVariantMap{{"code", "5000"}}}, false},
        {QVariant(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServiceEnvelope(c.reply).isForcedLogout(), c.forced) << c.reply.toString().toStdString();
}

// Without a registered shell the forced logout still erases the password.
TEST(ForcedLogoutWithoutShell, StillErasesThePassword)
{
    // No shell is registered, and a fresh store holding one password stands alone.
    AccountShell::setCurrent(nullptr);
    CredentialStore::setShared(std::make_unique<MemoryCredentialStore>());
    CredentialStore::shared().setPassword(LoginRecord::PasswordKey, QStringLiteral("pw"));
    runForcedLogout();
    // Waits, since the erase happens on a later turn of the event loop.
    EXPECT_TRUE(waitUntil([] { return CredentialStore::shared().password(LoginRecord::PasswordKey).isEmpty(); }));
}

TEST(MemberShortcuts, ReadTheMemberState)
{
    UserInfo *info = UserInfo::shareInstance();
    info->setUserId(QStringLiteral("10086"));
    info->setPhoneNum(QStringLiteral("13800138000"));
    info->setMoney(12.5);
    // The shortcuts read the shared instance, so its setters show through them at once.
    EXPECT_EQ(userInfo(), info);
    EXPECT_EQ(userID(), QStringLiteral("10086"));
    EXPECT_EQ(phoneNum(), QStringLiteral("13800138000"));
    EXPECT_DOUBLE_EQ(money(), 12.5);
}

} // namespace

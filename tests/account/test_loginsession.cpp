/*
 * Tests LoginSession against the stub service: the login post, reading the member id from a reply,
 * the single-device check and the adoption of a login. Fixture tests install an in-memory
 * credential store for each test. Callbacks are observed through flags captured by reference and
 * polled with waitUntil. A RecordingShell collects the names of the shell calls the session makes,
 * so their order can be compared as a list.
 */
#include "accounttestsupport.h"

#include "account/loginrecord.h"
#include "account/loginsession.h"
#include "account/userinfo.h"
#include "foundation/util/operatorcenter.h"
#include "platform/credentialstore.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QTest>

#include <optional>

namespace {

class LoginSessionTest : public StubServiceTest
{
protected:
    void SetUp() override
    {
        StubServiceTest::SetUp();
        // The store is installed after the base setup and removed before the base teardown, the
        // reverse order.
        CredentialStore::setShared(std::make_unique<MemoryCredentialStore>());
    }
    void TearDown() override
    {
        CredentialStore::setShared(nullptr);
        StubServiceTest::TearDown();
    }
};

TEST_F(LoginSessionTest, TheLoginCarriesTheNumberAndPasswordSignedAndCallsBackOnTheMainThread)
{
    QObject context;
    // optional tells a callback that never ran apart from one that received a reply.
    std::optional<ServiceEnvelope> reply;
    bool onMain = false;
    LoginSession::postLogin(
        &context, "13800138000", "demo1234",
        [&](const ServiceEnvelope &r) {
            reply = r;
            // The thread is recorded inside the callback, the only place where it is known.
            onMain = QThread::currentThread() == qApp->thread();
        },
        [](const ServiceError &) {});
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    EXPECT_TRUE(onMain);
    EXPECT_EQ(reply->code(), "0000");
    EXPECT_EQ(LoginSession::userIdFromReply(*reply), "10086");
    const QJsonObject sent = sharedStub().lastRequest("userreg/login").value("params").toObject();
    EXPECT_EQ(sent.value("phone_num").toString(), "13800138000");
    EXPECT_EQ(sent.value("password").toString(), "demo1234");
    // The signature travels in the sign_pwd parameter.
    EXPECT_FALSE(sent.value("sign_pwd").toString().isEmpty());
}

TEST_F(LoginSessionTest, NoCallbackOnceTheScreenIsGone)
{
    bool called = false;
    // Heap-allocated so it can be deleted while the request is in flight; after that, neither
    // callback may run.
    auto *context = new QObject;
    LoginSession::postLogin(
        context, "13800138000", "demo1234", [&](const ServiceEnvelope &) { called = true; },
        [&](const ServiceError &) { called = true; });
    delete context;
    // Waits until the stub has received the login, then 200 ms more so a reply would have time to
    // arrive.
    ASSERT_TRUE(waitUntil([&] { return sharedStub().requests("userreg/login").size() == 1; }));
    QTest::qWait(200);
    EXPECT_FALSE(called);
}

TEST(LoginSessionReply, TheMemberIdIsReadAsText)
{
    struct Case
    {
        QVariant userId;
        QString expected;
    };
    // Text, integer and whole-valued double all give the same id. A fractional double, no value, a
    // map and null all give empty text.
    const Case cases[] = {
        {QVariant("10086"), "10086"},
        {QVariant(qlonglong(10086)), "10086"},
        {QVariant(10086.0), "10086"},
        {QVariant(10.5), ""},
        {QVariant(), ""},
        {QVariant(QVariantMap{{"id", 1}}), ""},
        {QVariant::fromValue(nullptr), ""},
    };
    for (const Case &c : cases) {
        QVariantMap data;
        // The invalid case leaves user_id out of the data entirely.
        if (c.userId.isValid())
            data.insert("user_id", c.userId);
        const QVariant reply = QVariantMap{{"code", "0000"}, {"data", data}};
        EXPECT_EQ(LoginSession::userIdFromReply(ServiceEnvelope(reply)), c.expected)
            << c.userId.toString().toStdString();
    }
    // A reply that is not a map also gives empty text.
    EXPECT_EQ(LoginSession::userIdFromReply(ServiceEnvelope(QVariant("not a map"))), "");
}

// The single-device check: any answer but "0000" is a forced logout; no answer (nor a reply
// that is no envelope) is not.
TEST_F(LoginSessionTest, TheSingleDeviceCheckLogsOutOnAnyOtherAnswer)
{
    struct Case
    {
        const char *name;
        QJsonObject state;
        QJsonObject fault;
        bool logout;
        bool transportFailure;
    };
    // A parsed object with code 0000 keeps the member; an object with another code or no code logs
    // out. An empty body, a list, a reset connection or a 500 count as no answer: they call the
    // failure callback and do not log out.
    const Case cases[] = {
        {"accepted", {}, {}, false, false},
        {"accepted, lower case", {}, {{"body", R"({"code":"0000"})"}}, false, false},
        {"taken over", {{"loginTakenOver", true}}, {}, true, false},
        {"another code", {}, {{"body", R"({"code":"0001","message":"x"})"}}, true, false},
        {"no code", {}, {{"body", R"({"message":"x"})"}}, true, false},
        {"an empty body is no answer", {}, {{"body", ""}}, false, true},
        {"a list is no answer", {}, {{"body", R"([{"code":"0001"}])"}}, false, true},
        {"connection reset", {}, {{"action", "reset"}}, false, true},
        {"server error", {}, {{"status", 500}}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sharedStub().reset());
        if (!c.state.isEmpty())
            sharedStub().setState(c.state);
        if (!c.fault.isEmpty())
            sharedStub().setFault("/userreg/check_login_log", c.fault);
        // A login is saved each round so the password's removal, or its survival, can be seen.
        LoginRecord::saveLogin("13800138000", "demo1234");
        // Created each round so shell calls from an earlier case are not counted.
        RecordingShell shell;
        bool failed = false;
        LoginSession::checkLogin("10086", [&] { failed = true; });
        ASSERT_TRUE(waitUntil([&] { return sharedStub().requests("userreg/check_login_log").size() >= 1; }));
        if (c.logout) {
            ASSERT_TRUE(waitUntil([&] { return shell.calls.contains("showAnOtherLoginView"); }));
            EXPECT_FALSE(shell.calls.contains("dismiss")) << "the check leaves the overlay alone";
            EXPECT_TRUE(LoginRecord::password().isEmpty());
            EXPECT_EQ(LoginRecord::account(), "13800138000");
        } else {
            if (c.transportFailure) {
                EXPECT_TRUE(waitUntil([&] { return failed; }));
            }
            // Waits a little so a late logout would still show up before the checks.
            QTest::qWait(150);
            EXPECT_TRUE(shell.calls.isEmpty());
            EXPECT_EQ(LoginRecord::password(), "demo1234");
        }
        EXPECT_EQ(failed, c.transportFailure);
    }
    // Taken from the last case's request: the check sends the member id, this device's id,
    // platform ios and the application version.
    const QJsonObject sent = sharedStub().lastRequest("userreg/check_login_log").value("params").toObject();
    EXPECT_EQ(sent.value("userid").toString(), "10086");
    EXPECT_EQ(sent.value("phone_id").toString(), OperatorCenter::shareInstance()->udid());
    EXPECT_EQ(sent.value("platform").toString(), "ios");
    EXPECT_EQ(sent.value("app_version").toString(), QCoreApplication::applicationVersion());
}

// Every login path takes the member in by the same steps; what differs is how it saves, when the
// main interface follows and what it shows for a check without answer.
TEST_F(LoginSessionTest, AdoptingALoginTakesTheMemberIn)
{
    struct Case
    {
        const char *name;
        std::optional<double> mainViewDelay;
        QJsonObject checkFault;
        QStringList shellCalls;
        bool unanswered;
    };
    // A delay of 1.0 gives mainViewAfter:1 and 0.1 gives mainViewAfter:0.1, while no delay makes
    // no main-view call. In every case saving comes first and extendOperation last.
    const Case cases[] = {
        {"the form", 1.0, {}, {"saved", "mainViewAfter:1", "extendOperation"}, false},
        {"the start screen", 0.1, {}, {"saved", "mainViewAfter:0.1", "extendOperation"}, false},
        {"a path that switches itself", std::nullopt, {}, {"saved", "extendOperation"}, false},
        {"a check without answer", 1.0, {{"action", "reset"}}, {"saved", "mainViewAfter:1", "extendOperation"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sharedStub().reset());
        if (!c.checkFault.isEmpty())
            sharedStub().setFault("/userreg/check_login_log", c.checkFault);
        UserInfo *member = UserInfo::shareInstance();
        // Stops the previous round's engines and sets a different member, so the adoption visibly
        // replaces both id and number.
        member->stopEngines();
        member->setUserId("10010");
        member->setPhoneNum("13900139000");
        RecordingShell shell;
        bool unanswered = false;
        LoginSession::adoptLogin({
            .userId = "10086",
            .phoneNumber = "13800138000",
            .saveLoginInfo = [&] { shell.calls.append("saved"); },
            .checkUnanswered = [&] { unanswered = true; },
            .mainViewDelay = c.mainViewDelay,
        });
        EXPECT_EQ(member->userId(), "10086");
        EXPECT_EQ(member->phoneNum(), "13800138000");
        EXPECT_EQ(shell.calls, c.shellCalls);
        EXPECT_TRUE(member->isUserAgentEngineActive());
        // The web key is fetched twice (once directly, once by the hourly refresh's start) and
        // the device checked (a reset connection may be tried twice), all for the new member.
        ASSERT_TRUE(waitUntil([] {
            return sharedStub().requests("userreg/get_auth_code").size() == 2
                   && !sharedStub().requests("userreg/check_login_log").isEmpty();
        }));
        for (const QJsonValue &request : sharedStub().requests("userreg/get_auth_code"))
            EXPECT_EQ(request.toObject().value("params").toObject().value("userid").toString(), "10086");
        EXPECT_EQ(
            sharedStub().lastRequest("userreg/check_login_log").value("params").toObject().value("userid").toString(),
            "10086");
        // Waits up to 15 s when the check should go unanswered, which leaves room for a retried
        // reset. Otherwise it waits 300 ms to show the callback stays silent.
        EXPECT_EQ(waitUntil([&] { return unanswered; }, c.unanswered ? 15000 : 300), c.unanswered);
        EXPECT_FALSE(shell.calls.contains("showAnOtherLoginView"));
        // Engines are stopped so the next round starts from a stopped state.
        member->stopEngines();
    }
}

} // namespace

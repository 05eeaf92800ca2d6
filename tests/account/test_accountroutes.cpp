/*
 * Posts signed requests straight to the stub service and checks its reply codes for sending SMS
 * codes, registering, logging in, recovering and changing a password, and for fetching the
 * agreement page. Within a test the steps run in order on the stub's shared state, so a step's
 * outcome depends on the steps before it. For example, registration accepts a code only after one
 * was sent. The static helpers build the parameter map that each route takes.
 */
#include "foundation/service/requestsigner.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

// The stub's registration, recovery and password-change routes as the application's client
// meets them: each step is signed and posted in order, on the state the steps before it left.
class AccountRoutes : public StubServiceTest
{
protected:
    // name labels the step's failures, and code is the expected reply code as a string.
    struct Step
    {
        const char *name;
        QString path;
        QVariantMap parameters;
        QString code;
    };

    static void run(const std::vector<Step> &steps)
    {
        for (const Step &step : steps) {
            SCOPED_TRACE(step.name);
            QVariantMap parameters = step.parameters;
            // md5 receives a local copy, never the step's own map.
            const QVariantMap reply = postAndWait(step.path, md5(parameters));
            EXPECT_EQ(reply.value("code").toString(), step.code);
            // Any code other than "0000" is a refusal, and it must come with a non-empty message.
            if (step.code != QLatin1String("0000")) {
                EXPECT_FALSE(reply.value("message").toString().isEmpty()) << "a refusal says why";
            }
        }
    }

    static QVariantMap code(const QString &mobile, const QString &operateType)
    {
        return {{"mobile", mobile}, {"operate_type", operateType}};
    }
    static QVariantMap registration(const QString &phone, const QString &checkCode,
                                    const QString &password = QStringLiteral("Abc123"),
                                    const QString &qq = QStringLiteral("12345678"))
    {
        // A 40-character phone id and fixed device fields go with every registration. Only phone,
        // code, password and QQ vary, and the defaults are a password and a QQ number the stub
        // accepts.
        return {{"phone_id", QString(40, QLatin1Char('a'))},
                {"platform", "ios"},
                {"phonemodel", "iPhone 6"},
                {"phone_num", phone},
                {"qq", qq},
                {"password", password},
                {"invite_id", "0"},
                {"check_code", checkCode}};
    }
    static QVariantMap login(const QString &phone, const QString &password)
    {
        return {{"phone_num", phone}, {"password", password}};
    }
    static QVariantMap change(const QString &userId, const QString &oldPassword, const QString &newPassword,
                              const QString &confirmation)
    {
        return {{"userid", userId},
                {"phone_id", QString(40, QLatin1Char('a'))},
                {"old_pwd", oldPassword},
                {"new_pwd", newPassword},
                {"confirm_pwd", confirmation}};
    }
};

const QString kSend = QStringLiteral("/message/sendMessage");
const QString kRegister = QStringLiteral("/userreg/register");
const QString kLogin = QStringLiteral("userreg/login");
const QString kFind = QStringLiteral("/user/find_passwd");
const QString kChange = QStringLiteral("user/reset_passwd");

TEST_F(AccountRoutes, CodesGoOnlyWhereTheyMayBeUsed)
{
    run({
        {"a new number, to register", kSend, code("13912345678", "1"), "0000"},
        {"the member's number, to register", kSend, code("13800138000", "1"), "2004"},
        {"a new number, to recover", kSend, code("13912345678", "2"), "2002"},
        {"the member's number, to recover", kSend, code("13800138000", "2"), "0000"},
        {"no mobile number", kSend, code("12345", "1"), "2001"},
        {"no purpose", kSend, code("13912345678", "3"), "2001"},
    });
    // The same new number is sent a code again. The reply message must contain 123456, the code
    // the registration steps below use.
    QVariantMap again = code("13912345678", "1");
    const QVariantMap reply = postAndWait(kSend, md5(again));
    EXPECT_TRUE(reply.value("message").toString().contains("123456")) << "the test code is told";
}

TEST_F(AccountRoutes, ARegisteredMemberLogsInAndIsAMemberEverywhere)
{
    const QString phone = QStringLiteral("13700000001");
    // Each of these is refused before any code for this phone works. The first has no code sent
    // yet, and the last uses a number that was never sent one, so both get 2005, as a wrong code
    // does.
    run({
        {"no code was sent", kRegister, registration(phone, "123456"), "2005"},
        {"the code", kSend, code(phone, "1"), "0000"},
        {"a wrong code", kRegister, registration(phone, "654321"), "2005"},
        {"a short password", kRegister, registration(phone, "123456", "12345"), "2006"},
        {"a short QQ number", kRegister, registration(phone, "123456", "Abc123", "123"), "2007"},
        {"a number no code went to", kRegister, registration("13700000002", "123456"), "2005"},
    });
    QVariantMap parameters = registration(phone, "123456");
    const QVariantMap registered = postAndWait(kRegister, md5(parameters));
    ASSERT_EQ(registered.value("code").toString(), "0000");
    const QVariant userId = registered.value("data").toMap().value("user_id");
    // The id must arrive as a JSON number and equal 20001, which the later steps pass as "20001".
    EXPECT_NE(userId.typeId(), QMetaType::QString) << "the id comes as a number";
    EXPECT_EQ(userId.toLongLong(), 20001);

    // Registration used up code 123456, so another number cannot register with it, and the phone
    // now counts as a member when a code is sent.
    run({
        {"the code is used up", kRegister, registration("13700000003", "123456"), "2005"},
        {"the number is taken", kSend, code(phone, "1"), "2004"},
        {"a wrong password", kLogin, login(phone, "abc123"), "2003"},
        {"the single-device check knows the member", "/userreg/check_login_log",
         QVariantMap{{"userid", "20001"},
                     {"phone_id", QString(40, QLatin1Char('a'))},
                     {"platform", "ios"},
                     {"app_version", "1.0.0"}},
         "0000"},
    });
    QVariantMap credentials = login(phone, "Abc123");
    const QVariantMap loggedIn = postAndWait(kLogin, md5(credentials));
    EXPECT_EQ(loggedIn.value("data").toMap().value("user_id").toString(), "20001");
    QVariantMap home{{"userid", "20001"}, {"phone_id", QString(40, QLatin1Char('a'))}};
    // load_home with the new id must also succeed, so the member is known outside the registration
    // route.
    EXPECT_EQ(postAndWait("user/load_home", md5(home)).value("code").toString(), "0000");
}

TEST_F(AccountRoutes, ARecoveredOrChangedPasswordReplacesTheOldOne)
{
    const QString phone = QStringLiteral("13800138000");
    // These steps use member 13800138000 with id 10086. Its password goes from demo1234 to
    // Newpass1 by recovery, then to Newpass2 by change. The old password is refused after recovery
    // and each new one logs in.
    run({
        {"an unknown number",
         kFind,
         {{"phone_num", "13912345678"}, {"check_code", "123456"}, {"new_pwd", "Newpass1"}},
         "2002"},
        {"no code was sent", kFind, {{"phone_num", phone}, {"check_code", "123456"}, {"new_pwd", "Newpass1"}}, "2005"},
        {"the code", kSend, code(phone, "2"), "0000"},
        {"a short password", kFind, {{"phone_num", phone}, {"check_code", "123456"}, {"new_pwd", "New12"}}, "2006"},
        {"recovered", kFind, {{"phone_num", phone}, {"check_code", "123456"}, {"new_pwd", "Newpass1"}}, "0000"},
        {"the old password is gone", kLogin, login(phone, "demo1234"), "2003"},
        {"the new one logs in", kLogin, login(phone, "Newpass1"), "0000"},
        {"an unknown member", kChange, change("424242", "Newpass1", "Newpass2", "Newpass2"), "2001"},
        {"a wrong old password", kChange, change("10086", "demo1234", "Newpass2", "Newpass2"), "2008"},
        {"a different confirmation", kChange, change("10086", "Newpass1", "Newpass2", "newpass2"), "2009"},
        {"a short new password", kChange, change("10086", "Newpass1", "New12", "New12"), "2006"},
        {"changed", kChange, change("10086", "Newpass1", "Newpass2", "Newpass2"), "0000"},
        {"the changed one logs in", kLogin, login(phone, "Newpass2"), "0000"},
    });
    // With the stub's loginTakenOver state set, even a change that is otherwise valid from the
    // current Newpass2 gets 5000.
    sharedStub().setState({{"loginTakenOver", true}});
    run({{"taken over", kChange, change("10086", "Newpass2", "Newpass3", "Newpass3"), "5000"}});
}

TEST_F(AccountRoutes, TheAgreementIsAPlainPage)
{
    // The page is fetched raw rather than through postAndWait because it is HTML, not a JSON
    // reply. The test checks its status, its content type and a text in its body.
    const StubServer::RawReply page = sharedStub().rawRequest("GET", "static/html/protocol.html");
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.contentType.startsWith("text/html"));
    EXPECT_TRUE(QString::fromUtf8(page.body).contains("Tarnwick注册协议"));
}

} // namespace

/*
 * Checks the stub service's login and device-check routes through the application's own client.
 * The post helper signs the parameters with md5 unless told not to, then waits for the reply map.
 * Each case can then read the reply code and data directly.
 */
#include "foundation/service/requestsigner.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QJsonObject>

namespace {

// The service's login routes as the application's own client meets them.
class LoginRoutes : public StubServiceTest
{
protected:
    // parameters is taken by value, so whatever md5 does to the map stays inside this call.
    static QVariantMap post(const QString &path, QVariantMap parameters, bool sign = true)
    {
        if (sign)
            md5(parameters);
        return postAndWait(path, parameters);
    }
};

TEST_F(LoginRoutes, LoginAnswersByAccountAndPassword)
{
    struct Case
    {
        const char *phone;
        const char *password;
        const char *code;
        const char *userId;
    };
    // Cases: the right password answers 0000 with the member id; a wrong one gives 2003; an empty
    // number or password gives 2001; an unregistered number gives 2002.
    const Case cases[] = {
        {"13800138000", "demo1234", "0000", "10086"}, // the demo member
        {"13800138000", "demo12345", "2003", nullptr},
        {"13800138000", "", "2001", nullptr},
        {"", "demo1234", "2001", nullptr},
        {"13700000000", "demo1234", "2002", nullptr}, // not registered
    };
    for (const Case &c : cases) {
        const QVariantMap reply = post("userreg/login", {{"phone_num", c.phone}, {"password", c.password}});
        EXPECT_EQ(reply.value("code").toString(), c.code) << c.phone << " " << c.password;
        if (c.userId) {
            EXPECT_EQ(reply.value("data").toMap().value("user_id").toString(), c.userId);
        } else {
            // Refusals carry a non-empty message instead of data.
            EXPECT_FALSE(reply.value("message").toString().isEmpty());
        }
    }

    // A member a test sets up logs in with its own number and password.
    sharedStub().setState(
        {{"member", QJsonObject{{"phone", "13900000001"}, {"password", "abcdef"}, {"user_id", "77"}}}});
    const QVariantMap reply = post("userreg/login", {{"phone_num", "13900000001"}, {"password", "abcdef"}});
    EXPECT_EQ(reply.value("data").toMap().value("user_id").toString(), "77");
}

TEST_F(LoginRoutes, UnsignedOrTamperedLoginIsRefused)
{
    // An unsigned login is refused with 1001, even with correct credentials.
    EXPECT_EQ(
        post("userreg/login", {{"phone_num", "13800138000"}, {"password", "demo1234"}}, false).value("code").toString(),
        "1001");
    // Signing with one password and then swapping in the right one breaks the signature, which
    // also gives 1001.
    QVariantMap parameters{{"phone_num", "13800138000"}, {"password", "wrong"}};
    md5(parameters);
    parameters.insert("password", "demo1234");
    EXPECT_EQ(post("userreg/login", parameters, false).value("code").toString(), "1001");
}

TEST_F(LoginRoutes, TheSingleDeviceCheckAnswersFiveThousandOnceTheLoginIsTakenOver)
{
    const QVariantMap check{{"userid", "10086"},
                            {"phone_id", QString(40, QLatin1Char('a'))},
                            {"platform", "ios"},
                            {"app_version", "1.0.0"}};
    EXPECT_EQ(post("/userreg/check_login_log", check).value("code").toString(), "0000");

    // From this point the stub treats the member's login as taken over, so the same check now
    // answers 5000.
    sharedStub().setState({{"loginTakenOver", true}});
    const QVariantMap reply = post("/userreg/check_login_log", check);
    EXPECT_EQ(reply.value("code").toString(), "5000");
    EXPECT_FALSE(reply.value("message").toString().isEmpty());

    // A userid that is not the member's, or an empty one, gets 2001.
    QVariantMap other = check;
    other.insert("userid", "424242"); // not the member
    EXPECT_EQ(post("/userreg/check_login_log", other).value("code").toString(), "2001");
    other.insert("userid", "");
    EXPECT_EQ(post("/userreg/check_login_log", other).value("code").toString(), "2001");

    // Every key is covered by the signature.
    QVariantMap tampered = check;
    md5(tampered);
    tampered.insert("app_version", "9.9.9");
    EXPECT_EQ(post("/userreg/check_login_log", tampered, false).value("code").toString(), "1001");

    // The check route must be called with POST.
    const QJsonObject sent = sharedStub().lastRequest("/userreg/check_login_log");
    EXPECT_EQ(sent.value("method").toString(), "POST");
}

} // namespace

/*
 * Drives the stub service through the client's NetServiceEngine to check which member requests the
 * routes answer. post sends one request, waits until a callback fires or 10 s pass, and returns
 * the decoded map. Before each test the fixture resets the shared stub and points the client at
 * it; after each test it clears the Config overrides.
 */
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "platform/config.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

namespace {

// Shared by post and both of its callbacks. The shared_ptr keeps it alive for a callback that
// fires after post has returned.
struct Reply
{
    bool done = false;
    QVariantMap body;
};

QVariantMap post(const QString &path, QVariantMap parameters)
{
    auto reply = std::make_shared<Reply>();
    NetServiceEngine::sharedInstance()->postPath(
        path, parameters,
        [reply](const ServiceOperation &, const QVariant &decoded) {
            reply->done = true;
            reply->body = decoded.toMap();
        },
        [reply](const ServiceOperation &, const ServiceError &) { reply->done = true; });
    // EXPECT rather than ASSERT lets one timed-out path fail without ending the loop over the
    // cases.
    EXPECT_TRUE(waitUntil([&] { return reply->done; }, 10000)) << path.toStdString();
    return reply->body;
}

class MemberRoutesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sharedStub().isRunning());
        ASSERT_TRUE(sharedStub().reset());
        sharedStub().pointClientHere();
    }
    void TearDown() override { Config::instance().clearOverrides(); }
};

} // namespace

// The demo member's routes answer a signed request of the member and refuse anything else.
TEST_F(MemberRoutesTest, AnswerTheMemberOnly)
{
    struct Case
    {
        QString path;
        QString dataKey; // a key the answer's data carries
    };
    const Case cases[] = {
        {"user/load_home", "bind_taobao_data"},
        {"/task/task_manage", "task_manage_info"},
        {"/message/query_noread_message", "isnoread_num"},
        {"/userreg/get_auth_code", "auth_key"},
    };
    // For each path: userid 10086 expects code 0000, userid 999 with the same phone_id expects
    // 2001, and the member map given a key after md5 expects 1001.
    for (const Case &c : cases) {
        QVariantMap member{{"userid", "10086"}, {"phone_id", "ab12"}};
        QVariantMap answer = post(c.path, md5(member));
        EXPECT_EQ(answer.value("code").toString(), "0000") << c.path.toStdString();
        EXPECT_TRUE(answer.value("data").toMap().contains(c.dataKey)) << c.path.toStdString();

        QVariantMap stranger{{"userid", "999"}, {"phone_id", "ab12"}};
        answer = post(c.path, md5(stranger));
        EXPECT_EQ(answer.value("code").toString(), "2001") << c.path.toStdString();

        QVariantMap unsignedMember{{"userid", "10086"}, {"phone_id", "ab12"}};
        md5(unsignedMember);
        unsignedMember.insert("late", "x"); // added after signing: the signature no longer holds
        answer = post(c.path, unsignedMember);
        EXPECT_EQ(answer.value("code").toString(), "1001") << c.path.toStdString();
    }
}

TEST_F(MemberRoutesTest, StateReplacesPartsOfTheMember)
{
    // The state's member object gives user_id 77 an isnoread_num of 0, so the query for userid 77
    // expects 0 in data.isnoread_num.
    sharedStub().setState({{"member", QJsonObject{{"isnoread_num", "0"}, {"user_id", "77"}}}});
    QVariantMap parameters{{"userid", "77"}};
    const QVariantMap answer = post("/message/query_noread_message", md5(parameters));
    EXPECT_EQ(answer.value("code").toString(), "0000");
    EXPECT_EQ(answer.value("data").toMap().value("isnoread_num").toString(), "0");
}

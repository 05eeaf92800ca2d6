/*
 * Exercises the stub service's demo member routes through postAndWait. A request for the demo
 * member, signed by md5, is answered "0000" with a route-specific key in its data. Another member
 * is refused with "2001", and a parameter added after signing is refused with "1001". A second
 * test shows stub state replacing parts of the member, so a different user id is then answered.
 */
#include "foundation/service/requestsigner.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

namespace {

using MemberRoutesTest = StubServiceTest;

} // namespace

// The demo member's routes answer a signed request of the member and refuse anything else.
TEST_F(MemberRoutesTest, AnswerTheMemberOnly)
{
    struct Case
    {
        QString path;
        QString dataKey; // a key the answer's data carries
    };
    // Paths are given both with and without a leading slash, so either form must reach the route.
    const Case cases[] = {
        {"user/load_home", "bind_taobao_data"},
        {"/task/task_manage", "task_manage_info"},
        {"/message/query_noread_message", "isnoread_num"},
        {"/userreg/get_auth_code", "auth_key"},
    };
    for (const Case &c : cases) {
        QVariantMap member{{"userid", "10086"}, {"phone_id", "ab12"}};
        QVariantMap answer = postAndWait(c.path, md5(member));
        EXPECT_EQ(answer.value("code").toString(), "0000") << c.path.toStdString();
        EXPECT_TRUE(answer.value("data").toMap().contains(c.dataKey)) << c.path.toStdString();

        QVariantMap stranger{{"userid", "999"}, {"phone_id", "ab12"}};
        answer = postAndWait(c.path, md5(stranger));
        EXPECT_EQ(answer.value("code").toString(), "2001") << c.path.toStdString();

        QVariantMap unsignedMember{{"userid", "10086"}, {"phone_id", "ab12"}};
        // md5 signs the map in place, so the map carries its signature and the later insert makes
        // that signature stale.
        md5(unsignedMember);
        unsignedMember.insert("late", "x"); // added after signing: the signature no longer holds
        answer = postAndWait(c.path, unsignedMember);
        EXPECT_EQ(answer.value("code").toString(), "1001") << c.path.toStdString();
    }
}

TEST_F(MemberRoutesTest, StateReplacesPartsOfTheMember)
{
    // Setting user_id to "77" makes userid 77 the member, and isnoread_num "0" comes back as the
    // unread count.
    sharedStub().setState({{"member", QJsonObject{{"isnoread_num", "0"}, {"user_id", "77"}}}});
    QVariantMap parameters{{"userid", "77"}};
    const QVariantMap answer = postAndWait("/message/query_noread_message", md5(parameters));
    EXPECT_EQ(answer.value("code").toString(), "0000");
    EXPECT_EQ(answer.value("data").toMap().value("isnoread_num").toString(), "0");
}

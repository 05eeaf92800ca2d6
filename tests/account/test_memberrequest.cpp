#include "account/memberrequest.h"
#include "foundation/service/requestsigner.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <memory>

namespace {

using MemberRequestTest = StubServiceTest;

// What the handlers of one member-bound request saw.
struct Seen
{
    int replies = 0;
    int failures = 0;
    bool onMainThread = false;
    bool hadScreen = false;
    QString code;
};

// The screen's part runs only while the screen is alive; the member's part runs whatever became
// of it, on the reply's and on the failure's path alike.
TEST_F(MemberRequestTest, TheMembersPartRunsAlwaysTheScreensOnlyWhileItIsAlive)
{
    const QString path = QStringLiteral("/user/user_feedback");
    struct Case
    {
        const char *name;
        bool fails;
        bool screenLeaves;
    };
    const Case cases[] = {
        {"reply, screen alive", false, false},
        {"reply, screen gone", false, true},
        {"failure, screen alive", true, false},
        {"failure, screen gone", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject answer =
            c.fails ? QJsonObject{{"status", 500}, {"delayMs", 600}}
                    : QJsonObject{{"body", R"({"code": "0000", "message": "ok"})"}, {"delayMs", 600}};
        ASSERT_TRUE(stub().setFault(path, answer));
        auto *screen = new QObject;
        const QPointer<QObject> alive(screen);
        auto seen = std::make_shared<Seen>();
        QVariantMap parameters{{QStringLiteral("userid"), QStringLiteral("10086")}};
        postPathForMember(
            screen, path, md5(parameters),
            [seen, screen](QObject *handed, const ServiceEnvelope &reply) {
                ++seen->replies;
                seen->onMainThread = QThread::currentThread() == qApp->thread();
                seen->hadScreen = handed != nullptr;
                if (handed) {
                    EXPECT_EQ(handed, screen);
                }
                seen->code = reply.code();
            },
            [seen, screen](QObject *handed, const ServiceError &) {
                ++seen->failures;
                seen->onMainThread = QThread::currentThread() == qApp->thread();
                seen->hadScreen = handed != nullptr;
                if (handed) {
                    EXPECT_EQ(handed, screen);
                }
            });
        if (c.screenLeaves)
            delete screen;
        ASSERT_TRUE(waitUntil([&] { return seen->replies + seen->failures > 0; }));
        EXPECT_EQ(seen->replies, c.fails ? 0 : 1);
        EXPECT_EQ(seen->failures, c.fails ? 1 : 0);
        EXPECT_TRUE(seen->onMainThread);
        EXPECT_EQ(seen->hadScreen, !c.screenLeaves);
        if (!c.fails) {
            EXPECT_EQ(seen->code, "0000");
        }
        delete alive.data();
        ASSERT_TRUE(stub().clearFault(path));
    }
}

} // namespace

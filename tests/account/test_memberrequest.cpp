#include "account/memberrequest.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/requestsigner.h"
#include "platform/config.h"
#include "platform/notificationcenter.h"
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

// A write is held while its request runs. A refusal (in the envelope, or a 4xx status), or a
// failure where nothing was sent, releases it while the text still shows. A success holds it
// until the reload of what it changed has answered, the text aside. A failure whose outcome is
// unknown, or an answer with no readable envelope, holds it until that text has gone and the
// reload has answered.
TEST_F(MemberRequestTest, AWriteIsHeldUntilAnUnknownOutcomeIsSettled)
{
    const QString path = QStringLiteral("/user/bind_qq");
    const QString reloadPath = QStringLiteral("user/load_home");
    enum class Hold { Released, UntilReloaded, UntilTextGoneAndReloaded };
    struct Case
    {
        const char *name;
        QJsonObject fault;
        bool noConnection;
        Hold hold;
    };
    const Case cases[] = {
        {"a success", {{"body", R"({"code": "0000", "message": "ok"})"}}, false, Hold::UntilReloaded},
        {"a refusal", {{"body", R"({"code": "1001", "message": "no"})"}}, false, Hold::Released},
        {"no connection", {}, true, Hold::Released},
        {"a refusal by status (400)", {{"status", 400}}, false, Hold::Released},
        {"a refusal by status (404)", {{"status", 404}}, false, Hold::Released},
        {"a server error (500)", {{"status", 500}}, false, Hold::UntilTextGoneAndReloaded},
        {"a dropped connection", {{"action", "reset"}}, false, Hold::UntilTextGoneAndReloaded},
        {"an empty 200", {{"body", ""}}, false, Hold::UntilTextGoneAndReloaded},
        {"a list", {{"body", "[]"}}, false, Hold::UntilTextGoneAndReloaded},
    };
    UserInfo *member = UserInfo::shareInstance();
    const QString userIdBefore = member->userId();
    member->setUserId(QStringLiteral("10086"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useCleanStub();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(stub().setFault(path, c.fault));
        // The reload is answered when the test says so, after the text has gone.
        ASSERT_TRUE(stub().setFault(reloadPath, {{"action", "hold"}}));
        if (c.noConnection)
            Config::instance().setOverride(QLatin1String(Config::ApiBase), "http://127.0.0.1:1/");
        QObject screen;
        bool reloaded = false;
        for (const QString &name : {QString(kUserinfoRefreshNotification), QString(kUserinfoRefreshFailedNotification)})
            NotificationCenter::defaultCenter().addObserver(&screen, name,
                                                            [&](const Notification &) { reloaded = true; });
        WriteGuard write(path, WriteGuard::Reload::MemberHome);
        int handled = 0;
        // Each outcome shows a text that stays until the test ends it.
        const auto send = [&] {
            QVariantMap parameters{{QStringLiteral("userid"), QStringLiteral("10086")}};
            return postPathForMember(
                &screen, write, path, md5(parameters),
                [&](QObject *, const ServiceEnvelope &) {
                    ++handled;
                    StatusOverlay::showErrorWithStatus(QStringLiteral("answered"), 60);
                },
                [&](QObject *, const ServiceError &) {
                    ++handled;
                    StatusOverlay::showErrorWithStatus(QStringLiteral("failed"), 60);
                });
        };
        // Later reloads are answered at once, and the held ones now.
        const auto answerReload = [&] {
            ASSERT_TRUE(stub().clearFault(reloadPath));
            ASSERT_TRUE(stub().answerHeld());
        };
        ASSERT_TRUE(send());
        EXPECT_TRUE(write.isRunning());
        EXPECT_FALSE(send()) << "a second tap while the request runs sends nothing";
        ASSERT_TRUE(waitUntil([&] { return handled > 0; }));
        switch (c.hold) {
        case Hold::UntilTextGoneAndReloaded:
            EXPECT_TRUE(write.isHeld()) << "held while the failure text shows";
            StatusOverlay::dismiss();
            EXPECT_FALSE(reloaded);
            EXPECT_TRUE(write.isHeld()) << "held until the reload has answered";
            answerReload();
            EXPECT_TRUE(waitUntil([&] { return !write.isHeld(); })) << "the hold ends";
            EXPECT_TRUE(reloaded);
            break;
        case Hold::UntilReloaded:
            EXPECT_FALSE(reloaded);
            EXPECT_TRUE(write.isHeld()) << "held until the reload has answered";
            answerReload();
            EXPECT_TRUE(waitUntil([&] { return !write.isHeld(); })) << "the hold ends";
            EXPECT_TRUE(reloaded);
            EXPECT_TRUE(StatusOverlay::isShowing()) << "released while the text still shows";
            break;
        case Hold::Released:
            EXPECT_TRUE(waitUntil([&] { return !write.isHeld(); }));
            EXPECT_TRUE(StatusOverlay::isShowing()) << "released while the text still shows";
            EXPECT_EQ(stub().requests(reloadPath).size(), 0) << "nothing to reload";
            break;
        }
        EXPECT_EQ(WriteGuard::heldCount(), 0);
        EXPECT_EQ(handled, 1);
        EXPECT_EQ(stub().requests(path).size(), c.noConnection ? 0 : 1) << "never sent twice";
        StatusOverlay::dismiss();
        ASSERT_TRUE(waitForNoRequestRunning());
    }
    member->setUserId(userIdBefore);
}

// The hold is the write's, not its guard's: a guard of the same write (the screen opened again,
// perhaps after another login) is held while the request runs and told when the hold ends,
// whatever became of the guard that sent it; a guard of another target, another path or another
// member is not held.
TEST_F(MemberRequestTest, TheHoldBelongsToTheWriteNotToTheGuard)
{
    const QString path = QStringLiteral("/user/bind_qq");
    struct Case
    {
        const char *name;
        QString path;
        QString target;
        QString member;
        bool held;
    };
    const Case cases[] = {
        {"the same write", QStringLiteral("user/bind_qq"), QString(), QStringLiteral("10086"), true},
        {"another target", path, QStringLiteral("2"), QStringLiteral("10086"), false},
        {"another path", QStringLiteral("user/bind_bank"), QString(), QStringLiteral("10086"), false},
        {"another member", path, QString(), QStringLiteral("10087"), false},
    };
    UserInfo *member = UserInfo::shareInstance();
    const QString userIdBefore = member->userId();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useCleanStub();
        ASSERT_FALSE(HasFatalFailure());
        member->setUserId(QStringLiteral("10086"));
        ASSERT_TRUE(stub().setFault(path, {{"action", "hang"}, {"times", 1}}));
        auto sender = std::make_unique<WriteGuard>(path);
        int handled = 0;
        QVariantMap parameters{{QStringLiteral("userid"), QStringLiteral("10086")}};
        ASSERT_TRUE(postPathForMember(
            *sender, path, md5(parameters), [&](const ServiceEnvelope &) { ++handled; },
            [&](const ServiceError &) { ++handled; }));
        // The screen that sent it goes, and another opens.
        sender.reset();
        member->setUserId(c.member);
        WriteGuard other(c.path, WriteGuard::Reload::None, c.target);
        QList<bool> told;
        QObject::connect(&other, &WriteGuard::heldChanged, [&](bool held) { told.append(held); });
        EXPECT_EQ(other.isHeld(), c.held);
        ASSERT_TRUE(waitUntil([] { return stub().requests(QStringLiteral("user/bind_qq")).size() == 1; }));
        // The outcome reaches the hold, with no screen left to hand it to.
        ASSERT_TRUE(stub().releaseHung());
        EXPECT_TRUE(waitForNoWriteHeld()) << "the hold ends";
        EXPECT_EQ(handled, 1);
        EXPECT_FALSE(other.isHeld());
        EXPECT_EQ(told, c.held ? QList<bool>({false}) : QList<bool>()) << "the other guard is told";
        ASSERT_TRUE(waitForNoRequestRunning());
    }
    member->setUserId(userIdBefore);
}

} // namespace

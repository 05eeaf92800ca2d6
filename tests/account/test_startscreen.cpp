/*
 * Checks the start screen launched through the app shell fixture: which bundled launch image suits
 * each screen size and pixel ratio, that the launch image stays about two seconds before the login
 * form, that a keychain read begun before launch delays a stored login but not the window, and
 * which stored logins the start screen sends by itself. Stub faults then shape the login reply to
 * check the order of the success steps, the fallback to a pre-filled form and the forced logout.
 * Table-driven tests call TearDown and SetUp by hand at the top of each case, so stored logins,
 * stub requests and faults from one case never reach the next.
 */
#include "support/appshellfixture.h"

#include "account/anotherloginviewcontroller.h"
#include "account/loginrecord.h"
#include "account/twkloginviewcontroller.h"
#include "account/twkstartviewcontoller.h"
#include "account/userinfo.h"
#include "foundation/screenkit/activityindicatorview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/imageview.h"
#include "foundation/screenkit/statebutton.h"
#include "platform/config.h"
#include "platform/credentialstore.h"
#include "platform/platformrecorder.h"
#include "support/testenvironment.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

TEST(StartScreenImage, TheLaunchImageFollowsTheScreenSize)
{
    struct Case
    {
        QSize size;
        qreal pixelRatio;
        const char *name;
        qreal imageScale;
    };
    // Expected name and scale for each size: a 414×736 screen at ratio 2 still gets the @3x image,
    // which loads with device pixel ratio 3, and the 768×1024 screen falls back to the 414×736
    // image at either ratio.
    const Case cases[] = {
        {{320, 480}, 2, "Default@2x", 2},
        {{320, 568}, 2, "Default-568h@2x", 2},
        {{375, 667}, 2, "Default-375w-667h@2x", 2},
        {{414, 736}, 3, "Default-414w-736h@3x", 3},
        {{414, 736}, 2, "Default-414w-736h@3x", 3},
        {{768, 1024}, 2, "Default-414w-736h@3x", 3},
        // A screen of one pixel per point (most desktops) gets the image drawn for it.
        {{320, 480}, 1, "Default", 1},
        {{320, 568}, 1, "Default-568h", 1},
        {{375, 667}, 1, "Default-375w-667h", 1},
        {{414, 736}, 1, "Default-414w-736h", 1},
        {{768, 1024}, 1, "Default-414w-736h", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TWKStartViewContoller::launchImageName(c.size, c.pixelRatio), c.name);
        const QPixmap image = bundleImage(c.name);
        // ASSERT ends the test on a missing image, since its pixel ratio could not be read.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.devicePixelRatio(), c.imageScale);
    }
}

class StartScreenTest : public AppShellTest
{
protected:
    // Waits until a login form is on top and returns it; if the wait runs out, the second lookup
    // gives null, which callers assert on.
    TWKLoginViewController *waitForLoginForm()
    {
        waitForRoot([&] { return top<TWKLoginViewController>() != nullptr; });
        return top<TWKLoginViewController>();
    }
    QString prefilledAccount()
    {
        auto *form = top<TWKLoginViewController>();
        auto *field = form ? form->findChild<FormTextField *>("userAccTextField") : nullptr;
        // An absent form gives a marker text, so a failed comparison never mistakes it for an
        // empty field.
        return field ? field->text() : QString("<no form>");
    }
};

TEST_F(StartScreenTest, TheLaunchImageShowsForTwoSecondsThenTheForm)
{
    QElapsedTimer timer;
    timer.start();
    launch();
    auto *start = qobject_cast<TWKStartViewContoller *>(root());
    ASSERT_TRUE(start);
    ASSERT_TRUE(start->splashADView());
    // The launch image fills the whole 375×667 window.
    EXPECT_EQ(start->splashADView()->geometry(), QRect(0, 0, 375, 667));
    saveGallery(delegate->window(), "start_screen");
    ASSERT_TRUE(waitForLoginForm());
    // About two seconds of launch image, with 100 ms allowed for timer slack; with no stored
    // login, no login request goes out.
    EXPECT_GE(timer.elapsed(), 1900);
    EXPECT_TRUE(sharedStub().requests("userreg/login").isEmpty());
}

// The keychain is read while the launch image shows (from its first frame, as main asks): one
// that answers within it changes nothing, a slower one holds the stored login back until it
// answers, and never the window.
TEST_F(StartScreenTest, TheStoredPasswordIsReadBehindTheLaunchImage)
{
    struct Case
    {
        const char *name;
        int keychainMs;
        qint64 earliestLoginMs;
    };
    // earliestLoginMs is the least time from just before the read starts to the login request: a
    // 500 ms read ends inside the launch image, so the login still waits for the image (1900 ms);
    // a 3000 ms read holds it back to at least 2950 ms, 50 ms short of the read delay.
    const Case cases[] = {
        {"answers within the launch image", 500, 1900},
        {"answers after it", 3000, 2950},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh fixture, because the stored login and the shared credential
        // store must be set before launch.
        TearDown();
        SetUp();
        storeLogin("13800138000", "demo1234", 3600);
        auto store = std::make_unique<MemoryCredentialStore>(keychain);
        store->setReadDelay(c.keychainMs);
        CredentialStore::setShared(std::move(store));
        QElapsedTimer timer;
        timer.start();
        // The read starts before launch; just after launch it must still be running while the
        // start screen is already the root, which shows launch did not block on it.
        CredentialStore::shared().loadAfterFirstExposure({LoginRecord::PasswordKey});
        launch();
        EXPECT_TRUE(CredentialStore::shared().isLoading());
        ASSERT_TRUE(qobject_cast<TWKStartViewContoller *>(root())) << "the window waited for the keychain";
        ASSERT_TRUE(waitUntil([&] { return !sharedStub().requests("userreg/login").isEmpty(); }));
        EXPECT_GE(timer.elapsed(), c.earliestLoginMs);
        ASSERT_TRUE(waitForRoot([&] { return mainInterfaceShows(); }));
        EXPECT_EQ(LoginRecord::password(), "demo1234");
    }
}

// Which stored logins the start screen uses by itself.
TEST_F(StartScreenTest, TheStoredLoginIsUsedOnlyWhenFlaggedRecentAndComplete)
{
    struct Case
    {
        const char *name;
        bool autoLogin;
        qint64 age;
        const char *account;
        const char *password;
        bool requests;
        bool tabs;
    };
    // Ages are seconds since the last login: 604799 is one second under seven days (7 × 86400 =
    // 604800), so exactly seven days is already too old. The blank account trims to empty, and the
    // refused password is sent but turned down, so no tabs show.
    const Case cases[] = {
        {"recent enough", true, 604799, "13800138000", "demo1234", true, true},
        {"seven days old", true, 604800, "13800138000", "demo1234", false, false},
        {"flag off", false, 10, "13800138000", "demo1234", false, false},
        {"password gone", true, 10, "13800138000", "", false, false},
        {"blank account", true, 10, " ", "demo1234", false, false},
        {"refused password", true, 10, "13800138000", "changed99", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        storeLogin(QString::fromUtf8(c.account), QString::fromUtf8(c.password), c.age, c.autoLogin);
        launch();
        // Waits for either outcome, the main interface or a login form, so the case can then tell
        // them apart.
        ASSERT_TRUE(waitForRoot([&] { return mainInterfaceShows() || top<TWKLoginViewController>(); }));
        EXPECT_EQ(mainInterfaceShows(), c.tabs);
        EXPECT_EQ(!sharedStub().requests("userreg/login").isEmpty(), c.requests);
        if (!c.tabs) {
            // A blank stored account leaves the field empty; any other account shows as stored.
            EXPECT_EQ(prefilledAccount(), QString::fromUtf8(c.account).trimmed().isEmpty() ? QString() : c.account);
            EXPECT_EQ(LoginRecord::password(), QString::fromUtf8(c.password)) << "a refused password stays stored";
        }
    }
}

TEST_F(StartScreenTest, AStoredLoginRunsTheSuccessStepsInOrder)
{
    storeLogin("13800138000", "demo1234", 3600);
    const QDateTime launchTime = clock.now();
    // The spinner sits on the launch image while the login is out: its answer comes once the
    // spinner has been looked at and the clock moved on.
    ASSERT_TRUE(sharedStub().setFault("userreg/login", {{"action", "hold"}, {"times", 1}}));
    launch();
    ASSERT_TRUE(waitUntil([&] { return root()->findChild<ActivityIndicatorView *>("progress") != nullptr; }));
    auto *progress = root()->findChild<ActivityIndicatorView *>("progress");
    EXPECT_TRUE(progress->isAnimating());
    // The spinner is 37 points square; its x of 169 centres it across the 375-point width, (375 −
    // 37) / 2.
    EXPECT_EQ(progress->geometry(), QRect(169, 252, 37, 37));
    saveGallery(delegate->window(), "start_screen_auto_login");

    // The fake clock moves 5 s before the reply is released, so a stored login date of launchTime
    // plus 5 s shows the date is taken when the answer arrives, not at launch.
    clock.advance(5);
    ASSERT_TRUE(waitUntil([] { return !sharedStub().requests("userreg/login").isEmpty(); }));
    ASSERT_TRUE(sharedStub().answerHeld());
    ASSERT_TRUE(waitForRoot([&] { return mainInterfaceShows(); }));
    EXPECT_EQ(UserInfo::shareInstance()->userId(), "10086");
    EXPECT_EQ(UserInfo::shareInstance()->phoneNum(), "13800138000");
    EXPECT_EQ(LoginRecord::lastTime(), launchTime.addSecs(5)) << "the date of this login";
    EXPECT_EQ(LoginRecord::password(), "demo1234");

    // The requests the success steps send.
    ASSERT_TRUE(waitUntil([&] { return !sharedStub().requests("/userreg/check_login_log").isEmpty(); }));
    QStringList paths;
    for (const QJsonValue &request : sharedStub().requests())
        paths.append(request.toObject().value("path").toString());
    // indexOf gives −1 for a missing path, so login ≥ 0 with both others after it also proves all
    // three were sent.
    const qsizetype login = paths.indexOf("userreg/login");
    const qsizetype authCode = paths.indexOf("userreg/get_auth_code");
    const qsizetype check = paths.indexOf("userreg/check_login_log");
    // Both follow the login; they leave from worker threads, so either may arrive first.
    EXPECT_TRUE(login >= 0 && login < authCode && login < check) << qPrintable(paths.join(", "));
    EXPECT_TRUE(waitUntil([&] {
        // Waits for the last analytics call to be the login event before its userid attribute is
        // read.
        const auto calls = PlatformRecorder::shared().calls("UsageAnalyticsClient");
        return !calls.isEmpty() && calls.last().arguments.value("event") == "login";
    }));
    EXPECT_EQ(PlatformRecorder::shared()
                  .calls("UsageAnalyticsClient")
                  .last()
                  .arguments.value("attributes")
                  .toMap()
                  .value("userid")
                  .toString(),
              "10086");
}

// No answer, a broken answer or a success without a member id: the form, pre-filled.
TEST_F(StartScreenTest, AnUnusableAnswerShowsTheForm)
{
    // A connection reset, an HTML page, and a success code whose data holds no member id. The
    // reset fault has no body, so its trace text is empty.
    const QJsonObject faults[] = {
        {{"action", "reset"}},
        {{"body", "<html>busy</html>"}, {"contentType", "text/html"}},
        {{"body", R"({"code":"0000","data":{}})"}},
    };
    for (const QJsonObject &fault : faults) {
        SCOPED_TRACE(fault.value("body").toString().toStdString());
        TearDown();
        SetUp();
        storeLogin("13800138000", "demo1234", 60);
        sharedStub().setFault("userreg/login", fault);
        launch();
        ASSERT_TRUE(waitForLoginForm());
        EXPECT_EQ(prefilledAccount(), "13800138000");
        EXPECT_EQ(LoginRecord::password(), "demo1234");
        // No success step ran, so the check-login request never left.
        EXPECT_TRUE(sharedStub().requests("/userreg/check_login_log").isEmpty());
    }
}

TEST_F(StartScreenTest, AForcedLogoutAfterTheStoredLoginLeavesTheAccountAndDate)
{
    storeLogin("13800138000", "demo1234", 60);
    // The stub reports the login as taken over, which the app answers with the forced-logout
    // screen.
    sharedStub().setState({{"loginTakenOver", true}});
    launch();
    ASSERT_TRUE(waitForRoot([&] { return qobject_cast<AnOtherLoginViewController *>(root()) != nullptr; }));
    // 300 ms lets anything queued after the logout arrive, to show the screen is not replaced.
    QTest::qWait(300);
    EXPECT_TRUE(qobject_cast<AnOtherLoginViewController *>(root())) << "the forced logout stays";
    // The logout erases the password from the record and the keychain but keeps the account and
    // the last login date.
    EXPECT_TRUE(LoginRecord::password().isEmpty());
    EXPECT_TRUE(keychain->isEmpty());
    EXPECT_EQ(LoginRecord::account(), "13800138000");
    EXPECT_TRUE(LoginRecord::lastTime().isValid());
    saveGallery(delegate->window(), "forced_logout");

    // Its button leads to an empty login form.
    auto *button = root()->findChild<StateButton *>("anotherLoginButton");
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitForLoginForm());
    EXPECT_EQ(prefilledAccount(), "");

    // The next start finds no password and shows the form, pre-filled.
    delegate.reset();
    QTest::qWait(20);
    sharedStub().reset();
    CredentialStore::setShared(std::make_unique<MemoryCredentialStore>(keychain));
    CredentialStore::shared().load({LoginRecord::PasswordKey});
    launch();
    ASSERT_TRUE(waitForLoginForm());
    EXPECT_EQ(prefilledAccount(), "13800138000");
    // With no password, the start screen sends no login.
    EXPECT_TRUE(sharedStub().requests("userreg/login").isEmpty());
}

} // namespace

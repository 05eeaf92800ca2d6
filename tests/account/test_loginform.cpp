/*
 * Drives the login form through the app shell against the stub service. Each test types into the
 * account and password fields, taps the login button, and then checks the form, the status
 * overlay, modal alerts, the stored login record and the stub's request log. The fixture launches
 * the shell with no stored login and waits for the login controller to be the top screen. It then
 * finds the two fields and the button by object name, so every test starts from the same untouched
 * form. A subclass hooks in before launch to point the client at a second stub served under a path
 * prefix, and reuses every later fixture step.
 */
#include "support/appshellfixture.h"

#include "account/anotherloginviewcontroller.h"
#include "account/loginrecord.h"
#include "account/twkloginviewcontroller.h"
#include "account/twkregisterviewcontoller.h"
#include "account/twkresetpwdstep1viewcontroller.h"
#include "account/userinfo.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "platform/notificationcenter.h"
#include "platform/platformrecorder.h"
#include "platform/settingsfile.h"
#include "platform/userdefaults.h"
#include "support/logcapture.h"
#include "support/modaltesting.h"
#include "support/testenvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// Background colours the login button must show: the accent when it is enabled, the grey when it
// is not.
const QColor kAccent(234, 39, 96);
const QColor kGrey = QColor::fromRgbF(0.8, 0.8, 0.8);

// The login form as the start screen leaves it (no stored login: straight to the form).
class LoginFormTest : public AppShellTest
{
protected:
    // The order is base setup, then the beforeLaunch hook, then launch. Each HasFatalFailure check
    // stops setup once an ASSERT in an earlier step has failed, because an ASSERT only returns
    // from the function it is written in.
    void SetUp() override
    {
        AppShellTest::SetUp();
        if (HasFatalFailure())
            return;
        beforeLaunch();
        if (HasFatalFailure())
            return;
        launch();
        // The form must be on top before its children are looked up. findChild by object name
        // returns null if a child is renamed, and the final ASSERT turns that into a setup
        // failure.
        ASSERT_TRUE(waitForRoot([&] { return top<TWKLoginViewController>() != nullptr; }));
        form = top<TWKLoginViewController>();
        account = form->findChild<FormTextField *>("userAccTextField");
        password = form->findChild<FormTextField *>("userPWDTextField");
        button = form->findChild<StateButton *>("loginBtn");
        ASSERT_TRUE(account && password && button);
    }

    // Runs after the base setup and before launch. It is empty here; the prefix fixture overrides
    // it.
    virtual void beforeLaunch() {}
    // Sends real key events, so the field's own length limits and character filters apply as they
    // would for a user.
    void type(FormTextField *field, const QString &text) { QTest::keyClicks(field, text); }
    // Empties a field with focus, select-all and one Backspace, all through key events, so the
    // button state is recomputed the same way it is after typing.
    void clear(FormTextField *field)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
    }

    // Children of the launched form, found in SetUp. The fixture does not delete them.
    TWKLoginViewController *form = nullptr;
    FormTextField *account = nullptr;
    FormTextField *password = nullptr;
    StateButton *button = nullptr;
};

// The empty form shows a grey, disabled button. The account field keeps at most eleven digits and
// refuses letters.
TEST_F(LoginFormTest, TypingLimitsAndTheButtonFollowTheTwoFields)
{
    saveGallery(delegate->window(), "login_form_empty");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->currentBackgroundColor(), kGrey);

    // Twelve digits are typed and only the first eleven are kept.
    type(account, "138001380001");
    EXPECT_EQ(account->text(), "13800138000") << "a 12th digit is refused";
    type(account, "ab");
    EXPECT_EQ(account->text(), "13800138000") << "digits only";

    struct Case
    {
        int length;
        bool enabled;
    };
    // Boundary lengths around 6 to 20. Lengths 5 and 21 leave the button disabled, while 6 and 20
    // enable it. The field itself still accepts the 21st character, so the button rule is checked
    // separately from the field's own cap.
    const Case cases[] = {{5, false}, {6, true}, {20, true}, {21, false}};
    for (const Case &c : cases) {
        clear(password);
        type(password, QString(c.length, QLatin1Char('p')));
        EXPECT_EQ(password->text().size(), c.length);
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.length;
        EXPECT_EQ(button->currentBackgroundColor(), c.enabled ? kAccent : kGrey) << c.length;
    }
    // After the 21-character case the field is full, so one more key leaves the length at 21.
    type(password, "q");
    EXPECT_EQ(password->text().size(), 21) << "a 22nd character at the end is refused";

    clear(password);
    type(password, "demo1234");
    EXPECT_TRUE(button->isEnabled());
    // The account goes from 13800138000 to the ten-digit 1380013800, which disables the button.
    // The first typed 0 restores the eleven digits; the second 0 is refused, so the number stays
    // valid.
    QTest::keyClick(account, Qt::Key_Backspace);
    EXPECT_FALSE(button->isEnabled()) << "ten digits are no mobile number";
    type(account, "0");
    type(account, "0");
    EXPECT_TRUE(button->isEnabled()) << "the 12th digit was refused, the number stays whole";
    saveGallery(delegate->window(), "login_form_filled");
}

// A successful login does several things in turn. It updates the shared UserInfo, posts exactly
// one success notification, and saves the account, the password (also under the keychain key) and
// the time. The main interface follows only about a second later, followed by the device check,
// the web key request and an analytics login event.
TEST_F(LoginFormTest, ASuccessfulLoginStoresTheRecordAndShowsTheTabsOneSecondLater)
{
    int notifications = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, "LoginSucceedNotification",
                                                    [&](const Notification &) { ++notifications; });
    type(account, "13800138000");
    type(password, "demo1234");
    // The timer starts right after the click, so the elapsed time when the tabs appear measures
    // the delayed switch. The test uses 900 ms as its lower bound.
    QElapsedTimer timer;
    QTest::mouseClick(button, Qt::LeftButton);
    timer.start();
    ASSERT_TRUE(waitUntil([&] { return UserInfo::shareInstance()->userId() == "10086"; }));
    EXPECT_EQ(UserInfo::shareInstance()->phoneNum(), "13800138000");
    ASSERT_TRUE(waitUntil([&] { return notifications == 1; }));
    EXPECT_EQ(LoginRecord::account(), "13800138000");
    EXPECT_EQ(LoginRecord::password(), "demo1234");
    EXPECT_EQ(keychain->value(LoginRecord::PasswordKey), "demo1234");
    EXPECT_TRUE(LoginRecord::canAutoLogin());
    // Zero, because the record was saved within the same second.
    EXPECT_EQ(LoginRecord::secondsSinceLastLogin(), 0);
    // Not yet shown, because the switch to the tabs is delayed.
    EXPECT_FALSE(mainInterfaceShows());

    ASSERT_TRUE(waitUntil([&] { return mainInterfaceShows(); }));
    EXPECT_GE(timer.elapsed(), 900);
    EXPECT_TRUE(waitUntil([&] { return !sharedStub().requests("/userreg/check_login_log").isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return !sharedStub().requests("/userreg/get_auth_code").isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] {
        // The contains check runs first, so last() is only called once the recorder holds at least
        // one call for that client.
        return PlatformRecorder::shared().callNames("UsageAnalyticsClient").contains("UsageAnalyticsClient.logEvent")
               && PlatformRecorder::shared().calls("UsageAnalyticsClient").last().arguments.value("event") == "login";
    }));
    // The login event's attributes carry the member id and the channel.
    const PlatformCall login = PlatformRecorder::shared().calls("UsageAnalyticsClient").last();
    EXPECT_EQ(login.arguments.value("attributes").toMap().value("userid").toString(), "10086");
    EXPECT_EQ(login.arguments.value("attributes").toMap().value("Channel").toString(), "tarnwick");
}

// The stub member is given a password with punctuation and non-ASCII characters. After logging in
// with it, neither the captured log nor the settings file may contain it raw, percent-encoded or
// as UTF-8, and the file may not hold the key name passWord either.
TEST_F(LoginFormTest, NeitherTheSettingsFileNorTheLogHoldsThePassword)
{
    QString log;
    const QString secret = QStringLiteral("Secr3t密码!");
    sharedStub().setState({{"member", QJsonObject{{"password", secret}}}});
    bool shown = false;
    {
        LogCapture capture;
        type(account, "13800138000");
        password->setFocus();
        password->requestEdit({0, 0}, secret);
        QTest::mouseClick(button, Qt::LeftButton);
        shown = waitUntil([&] { return mainInterfaceShows(); });
        log = capture.text();
    }
    ASSERT_TRUE(shown);

    EXPECT_EQ(LoginRecord::password(), secret);
    EXPECT_FALSE(log.contains(secret)) << qPrintable(log);
    EXPECT_FALSE(log.contains(QUrl::toPercentEncoding(secret)));
    // sync writes pending settings to disk, so the file read below reflects the login just saved.
    SettingsFile::instance().sync();
    QFile settings(SettingsFile::instance().path());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_FALSE(text.contains(secret.toUtf8()));
    EXPECT_FALSE(text.contains("passWord"));
}

// A refused login. Each case resets the stub and may inject a login fault. It then expects a
// one-button alert showing the service text unescaped, the overlay gone, the same form on top with
// its typed text, and no stored password or auto-login.
TEST_F(LoginFormTest, TheServiceRefusalIsShownAndNothingIsStored)
{
    struct Case
    {
        const char *name;
        QJsonObject fault;
        QString alert;
    };
    const Case cases[] = {
        {"wrong password", {}, "手机号或密码错误"},
        {"forced-logout code", {{"body", R"({"code":"5000","message":"<b>账号异常</b>"})"}}, "<b>账号异常</b>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sharedStub().reset());
        if (!c.fault.isEmpty())
            sharedStub().setFault("userreg/login", c.fault);
        // Both fields are cleared each round because the previous case left its text in them.
        clear(account);
        clear(password);
        type(account, "13800138000");
        type(password, "wrong123");
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return showingModal() != nullptr; }));
        EXPECT_EQ(showingModalText(), c.alert) << "shown as plain text";
        EXPECT_EQ(showingModalButtons(), QStringList({"确定"}));
        EXPECT_TRUE(waitUntil([&] { return !StatusOverlay::isShowing(); }));
        EXPECT_TRUE(tapModalButton("确定"));
        // A short pause lets any reaction to closing the alert happen before the checks.
        QTest::qWait(100);
        EXPECT_EQ(top<TWKLoginViewController>(), form) << "no forced logout from the login form";
        EXPECT_EQ(account->text(), "13800138000");
        EXPECT_EQ(password->text(), "wrong123");
        EXPECT_TRUE(LoginRecord::password().isEmpty());
        EXPECT_FALSE(LoginRecord::canAutoLogin());
    }
}

// No answer, a reply that is no envelope, or a success that names no member: the overlay says
// so and nothing is stored.
TEST_F(LoginFormTest, AnUnusableAnswerShowsTheOverlaysErrorText)
{
    // Five unusable answers: a reset connection, a success whose data is an empty object, a
    // success whose data is a plain string, an empty body, and a JSON array instead of an object.
    const QJsonObject faults[] = {
        {{"action", "reset"}},
        {{"body", R"({"code":"0000","message":"","data":{}})"}},
        {{"body", R"({"code":"0000","data":"10086"})"}},
        {{"body", ""}},
        {{"body", R"([{"code":"2003","message":"手机号或密码错误"}])"}},
    };
    for (const QJsonObject &fault : faults) {
        // The trace shows the injected body; it is empty for the reset case, which has no body.
        SCOPED_TRACE(fault.value("body").toString().toStdString());
        ASSERT_TRUE(sharedStub().reset());
        sharedStub().setFault("userreg/login", fault);
        clear(account);
        clear(password);
        type(account, "13800138000");
        type(password, "demo1234");
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return StatusOverlay::mode() == StatusOverlay::Mode::Error; }));
        EXPECT_EQ(StatusOverlay::status(), "网络环境不佳，请稍候重试！");
        ASSERT_TRUE(waitUntil([&] { return !StatusOverlay::isShowing(); }));
        // Waits past the one-second delay a successful login uses, so a wrongly scheduled switch
        // to the tabs would already have happened.
        QTest::qWait(1100);
        // A check asked meanwhile has been answered, so the stub has seen it.
        ASSERT_TRUE(waitForNoRequestRunning());
        EXPECT_EQ(top<TWKLoginViewController>(), form);
        EXPECT_FALSE(mainInterfaceShows());
        EXPECT_TRUE(LoginRecord::password().isEmpty());
        // No device check may follow an unusable login answer.
        EXPECT_TRUE(sharedStub().requests("/userreg/check_login_log").isEmpty());
    }
}

// The login succeeds but the device check's connection is reset. The overlay reports the error,
// and the tabs and the saved password still come.
TEST_F(LoginFormTest, ACheckWithoutAnswerIsReportedAndTheTabsStillCome)
{
    sharedStub().setFault("/userreg/check_login_log", {{"action", "reset"}});
    type(account, "13800138000");
    type(password, "demo1234");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return StatusOverlay::status() == "网络不给力，请稍后再试.."; }));
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Error);
    ASSERT_TRUE(waitUntil([&] { return mainInterfaceShows(); }));
    EXPECT_EQ(LoginRecord::password(), "demo1234");
}

// The number check runs only when the button is tapped. A pre-filled five-digit account is
// accepted by the field and enables the button, but tapping shows an alert and sends no login.
TEST_F(LoginFormTest, AnIllFormedNumberNeverReachesTheService)
{
    // A pre-filled account is taken as it is; the check comes when the button is tapped.
    auto *prefilled = new TWKLoginViewController;
    prefilled->setLastLoginedAccount("12345");
    // Makes a fresh navigation stack with the pre-filled form the current screen, so the fixture's
    // own form is no longer used here.
    delegate->setCurrentViewController(new NavigationController(prefilled));
    auto *field = prefilled->findChild<FormTextField *>("userAccTextField");
    auto *pwd = prefilled->findChild<FormTextField *>("userPWDTextField");
    auto *login = prefilled->findChild<StateButton *>("loginBtn");
    ASSERT_TRUE(field && pwd && login);
    EXPECT_EQ(field->text(), "12345");
    EXPECT_TRUE(prefilled->accIsEnd());
    type(pwd, "demo1234");
    EXPECT_TRUE(login->isEnabled()) << "a pre-filled account and a valid password enable the button";
    QTest::mouseClick(login, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return showingModal() != nullptr; }));
    EXPECT_EQ(showingModalText(), "请输入正确的手机号码!");
    EXPECT_TRUE(tapModalButton("确定"));

    // A password out of range adds a second alert (reachable when the action runs by itself).
    pwd->setText("abc");
    prefilled->loginAction();
    ASSERT_TRUE(waitUntil([&] { return showingModal() != nullptr; }));
    EXPECT_EQ(showingModalText(), "请输入正确的手机号码!");
    EXPECT_TRUE(tapModalButton("确定"));
    ASSERT_TRUE(waitUntil([&] { return showingModal() != nullptr; }));
    EXPECT_EQ(showingModalText(), "密码格式为6-20位！");
    EXPECT_TRUE(tapModalButton("确定"));
    QTest::qWait(50);
    // A request asked meanwhile has been answered, so the stub has seen it.
    ASSERT_TRUE(waitForNoRequestRunning());
    // Neither attempt reached the login route.
    EXPECT_TRUE(sharedStub().requests("userreg/login").isEmpty());
}

// The bar's right button pushes registration and the forgotten-password button pushes the reset
// screen. Each back button returns to the very same form object.
TEST_F(LoginFormTest, TheBarAndTheForgottenPasswordButtonPushTheirScreens)
{
    auto *bar = form->findChild<QVNavigationBar *>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->title(), "登录");
    QTest::mouseClick(bar->rightButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return top<TWKRegisterViewContoller>() != nullptr; }));
    EXPECT_EQ(topScreen()->title(), "注册");
    auto *back = top<TWKRegisterViewContoller>()->findChild<QVNavigationBar *>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title(), "注册");
    // Waits for the push to settle before tapping back, so the tap is not lost in a running
    // transition.
    ASSERT_TRUE(waitForStackAtRest());
    QTest::mouseClick(back->leftButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return top<TWKLoginViewController>() == form; }));
    ASSERT_TRUE(waitForStackAtRest());

    QTest::mouseClick(form->findChild<StateButton *>("forgetPWD"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return top<TWKResetPwdStep1ViewController>() != nullptr; }));
    EXPECT_EQ(topScreen()->title(), "找回密码");
    back = top<TWKResetPwdStep1ViewController>()->findChild<QVNavigationBar *>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title(), "找回密码");
    ASSERT_TRUE(waitForStackAtRest());
    QTest::mouseClick(back->leftButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return top<TWKLoginViewController>() == form; }));
}

// With the stub reporting the login as taken over, the device check makes the another-login screen
// the root. The delayed switch to the tabs must not replace it. Only the password is removed; the
// account, the time and auto-login stay.
TEST_F(LoginFormTest, ACheckThatRefusesTheDeviceWinsOverTheDelayedTabs)
{
    sharedStub().setState({{"loginTakenOver", true}});
    type(account, "13800138000");
    type(password, "demo1234");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<AnOtherLoginViewController *>(root()) != nullptr; }));
    QTest::qWait(1500); // past the 1.0 s switch
    EXPECT_TRUE(qobject_cast<AnOtherLoginViewController *>(root()));
    EXPECT_FALSE(mainInterfaceShows());
    EXPECT_TRUE(LoginRecord::password().isEmpty());
    EXPECT_EQ(LoginRecord::account(), "13800138000");
    EXPECT_TRUE(LoginRecord::lastTime().isValid());
    EXPECT_TRUE(LoginRecord::canAutoLogin());
}

// The service behind a proxy that passes on only what is under "/api/": the client's base
// carries that prefix.
class LoginUnderAPathPrefixTest : public LoginFormTest
{
protected:
    // Starts a second stub under /api and points the client at it before launch, so every request
    // from launch on goes to it. A failed ASSERT here ends SetUp through the fixture's
    // HasFatalFailure check.
    void beforeLaunch() override
    {
        ASSERT_TRUE(prefixed.start(QStringLiteral("/api")));
        ASSERT_TRUE(prefixed.baseUrl().path() == QLatin1String("/api/"));
        prefixed.pointClientHere();
    }

    // Owned by the fixture, so it serves requests for the whole test.
    StubServer prefixed;
};

TEST_F(LoginUnderAPathPrefixTest, TheMemberLogsInAndNoRequestLeavesThePrefix)
{
    type(account, "13800138000");
    type(password, "demo1234");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return mainInterfaceShows(); }));
    // The login's own requests and the main interface's first loads, paths written both ways.
    const QStringList expected{"userreg/login",  "userreg/check_login_log", "userreg/get_auth_code",
                               "user/load_home", "task/task_manage",        "message/query_noread_message"};
    // Each expected path must reach the prefixed stub at least once.
    for (const QString &path : expected)
        EXPECT_TRUE(waitUntil([&] { return !prefixed.requests(path).isEmpty(); })) << path.toStdString();
    // All requests are finished before the log is inspected, so no late request escapes the check.
    ASSERT_TRUE(waitForNoRequestRunning());
    // The stub flags any request that arrived outside the prefix.
    for (const QJsonValue &request : prefixed.requests()) {
        const QJsonObject entry = request.toObject();
        EXPECT_FALSE(entry.value("outsidePrefix").toBool()) << entry.value("path").toString().toStdString();
    }
    EXPECT_TRUE(mainInterfaceShows()) << "the device check answered and kept the member";
    EXPECT_NE(StatusOverlay::mode(), StatusOverlay::Mode::Error) << StatusOverlay::status().toStdString();
    EXPECT_EQ(UserInfo::shareInstance()->userId(), "10086");
}

} // namespace

// The application's login paths, launched for real: the login form's button, the start screen's
// stored-credential login and the single-device check that follows a login. The platform's
// outside pieces are the recording twins and the keychain lives in memory.
#include "support/malformedreplies.h"

#include "loginstate.h"

#include "account/anotherloginviewcontroller.h"
#include "account/loginrecord.h"
#include "account/twkloginviewcontroller.h"
#include "account/userinfo.h"
#include "app/appdelegate.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/statebutton.h"
#include "platform/launcher.h"
#include "platform/localnotifications.h"
#include "platform/userdefaults.h"
#include "support/qtprinters.h"
#include "support/screenfixture.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTest>

#include <memory>

namespace {

const QString kLoginPath = QStringLiteral("userreg/login");
const QString kCheckPath = QStringLiteral("/userreg/check_login_log");
const QString kMemberPhone = QStringLiteral("13800138000");
const QString kMemberPassword = QStringLiteral("demo1234");
const QString kForcedLogoutText = QStringLiteral("您的帐号已在其他手机登录，为保证安全，请重新登录");

// One launched application per row, with an earlier member still held by the member state (its
// fields outlive a logout), so a login that takes an empty or wrong member id shows.
class LaunchedApp : public ScreenFixture
{
public:
    LaunchedApp()
    {
        openScreens({.member = ScreenMember::LoggedOut, .window = ScreenWindow::None});
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        LocalNotifications::setShared(std::make_unique<RecordingLocalNotifications>());
        UserInfo *member = UserInfo::shareInstance();
        member->setUserId(QStringLiteral("10010"));
        member->setPhoneNum(QStringLiteral("13900139000"));
    }

    ~LaunchedApp()
    {
        delegate.reset();
        closeScreens();
        LocalNotifications::setShared(nullptr);
        Launcher::setShared(nullptr);
    }

    // The login an earlier run left for the start screen.
    void storeLogin()
    {
        LoginRecord::saveLogin(kMemberPhone, kMemberPassword);
        UserDefaults::standard().setObject(LoginRecord::dateText(QDateTime::currentDateTime().addSecs(-60)),
                                           LoginRecord::LastTimeKey);
    }

    void launch()
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
    }

    ViewController *root() const { return delegate ? delegate->currentViewController() : nullptr; }

    TWKLoginViewController *loginForm() const
    {
        auto *navigation = qobject_cast<NavigationController *>(root());
        return navigation ? qobject_cast<TWKLoginViewController *>(navigation->topViewController()) : nullptr;
    }

    bool mainInterfaceShows() const
    {
        return delegate && delegate->tabBarController() && root() == delegate->tabBarController();
    }

    bool forcedLogoutShows() const { return qobject_cast<AnOtherLoginViewController *>(root()) != nullptr; }

    // The login form after the launch image, filled in as the member would.
    void openFilledForm()
    {
        launch();
        ASSERT_TRUE(waitUntil([&] { return loginForm() != nullptr; }, 20000));
        TWKLoginViewController *form = loginForm();
        auto *account = form->findChild<FormTextField *>(QStringLiteral("userAccTextField"));
        auto *password = form->findChild<FormTextField *>(QStringLiteral("userPWDTextField"));
        ASSERT_TRUE(account && password);
        QTest::keyClicks(account, kMemberPhone);
        QTest::keyClicks(password, kMemberPassword);
    }

    void clickLogin()
    {
        TWKLoginViewController *form = loginForm();
        auto *button = form ? form->findChild<StateButton *>(QStringLiteral("loginBtn")) : nullptr;
        ASSERT_TRUE(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QString formText(const char *field) const
    {
        TWKLoginViewController *form = loginForm();
        auto *edit = form ? form->findChild<FormTextField *>(QLatin1String(field)) : nullptr;
        return edit ? edit->text() : QStringLiteral("<no login form>");
    }

    std::unique_ptr<AppDelegate> delegate;
};

QVariant loginState(const LaunchedApp &app)
{
    return loginStateWithKeychain(app.keychain);
}

} // namespace

// The login button: a refusal in an envelope shows its message in an alert; anything the form
// cannot use (no envelope, no member id, no answer) closes the overlay with the network text.
// The form keeps its fields, and nothing is stored or logged in.
TWK_REPLY_HANDLER(LoginFormButton)
{
    auto app = std::make_shared<std::unique_ptr<LaunchedApp>>();
    ReplyHandlerCase handler;
    handler.path = kLoginPath;
    handler.setUp = [app] {
        *app = std::make_unique<LaunchedApp>();
        (*app)->openFilledForm();
    };
    handler.trigger = [app] { (*app)->clickLogin(); };
    handler.expect = [](MalformedReply row) {
        using M = ExpectedOutcome;
        switch (row) {
        case MalformedReply::CodeAsNumber:
        case MalformedReply::CodeNull:
        case MalformedReply::CodeMissing:
            return M::message(malformedReplyMessage());
        case MalformedReply::EmptyBody:
        case MalformedReply::SingleSpace:
        case MalformedReply::TopLevelArray:
        case MalformedReply::DataWrongType:
        case MalformedReply::LargeBody:
        case MalformedReply::NotJson:
        case MalformedReply::Http500:
        case MalformedReply::WrongContentType:
        case MalformedReply::ConnectionReset:
        case MalformedReply::NoAnswer:
            return M::message(QStringLiteral("网络环境不佳，请稍候重试！"));
        }
        return M::silence();
    };
    handler.memberState = [app] { return loginState(**app); };
    handler.verify = [app](MalformedReply row) {
        if (row == MalformedReply::CodeMissing)
            saveGallery((*app)->delegate->window(), QStringLiteral("login_form_refusal_without_code"));
        QTest::qWait(1100); // a switch to the main interface would have come by now
        const LaunchedApp &a = **app;
        EXPECT_TRUE(a.loginForm()) << "the form stays";
        EXPECT_EQ(a.formText("userAccTextField"), kMemberPhone);
        EXPECT_EQ(a.formText("userPWDTextField"), kMemberPassword);
        EXPECT_FALSE(a.mainInterfaceShows());
        EXPECT_TRUE(sharedStub().requests(kCheckPath).isEmpty());
    };
    handler.tearDown = [app] { app->reset(); };
    return handler;
}

// The stored-credential login at start: whatever comes back that is no usable success, the
// login form follows silently, pre-filled, and the stored password stays for the next start.
TWK_REPLY_HANDLER(StartScreenStoredLogin)
{
    auto app = std::make_shared<std::unique_ptr<LaunchedApp>>();
    ReplyHandlerCase handler;
    handler.path = kLoginPath;
    handler.setUp = [app] {
        *app = std::make_unique<LaunchedApp>();
        (*app)->storeLogin();
    };
    handler.trigger = [app] { (*app)->launch(); };
    handler.finished = [app] { return replyRequestsSettled(kLoginPath) && (*app)->loginForm(); };
    handler.expect = silentForEveryRow;
    handler.memberState = [app] { return loginState(**app); };
    handler.verify = [app](MalformedReply) {
        QTest::qWait(300); // a switch to the main interface would have come by now
        // A check asked meanwhile has been answered, so the stub has seen it.
        EXPECT_TRUE(waitForNoRequestRunning());
        const LaunchedApp &a = **app;
        EXPECT_TRUE(a.loginForm());
        EXPECT_EQ(a.formText("userAccTextField"), kMemberPhone) << "pre-filled with the stored account";
        EXPECT_FALSE(a.mainInterfaceShows());
        EXPECT_TRUE(sharedStub().requests(kCheckPath).isEmpty());
    };
    handler.tearDown = [app] { app->reset(); };
    return handler;
}

namespace {

// The single-device check after a login, on the form or at start. An envelope with any code but
// "0000" (a number, null or none) is the forced logout: its screen, the password gone. A reply
// that is no envelope, or no reply, leaves the member logged in; the form reports it on the
// overlay, the start screen says nothing. The main interface follows either login.
enum class LoginPath { Form, StoredAtStart };

ReplyHandlerCase deviceCheckCase(LoginPath path)
{
    struct Run
    {
        std::unique_ptr<LaunchedApp> app;
        std::unique_ptr<ShownTextRecorder> shown;
    };
    auto run = std::make_shared<Run>();
    const auto logsOut = [](MalformedReply row) {
        return row == MalformedReply::CodeAsNumber || row == MalformedReply::CodeNull
               || row == MalformedReply::CodeMissing;
    };
    ReplyHandlerCase handler;
    handler.path = kCheckPath;
    // The main interface that follows the login loads the member's data and the home tab's
    // advertisements at once; on a busy machine those may run out of the row's short timeout.
    handler.othersTexts = {QStringLiteral("主页数据加载失败"), QStringLiteral("主页数据加载失败！！"),
                           QStringLiteral("网络不佳"), QStringLiteral("网络不稳定呀～！")};
    handler.setUp = [run, path] {
        run->app = std::make_unique<LaunchedApp>();
        if (path == LoginPath::Form)
            run->app->openFilledForm();
        else
            run->app->storeLogin();
    };
    handler.trigger = [run, path] {
        run->shown = std::make_unique<ShownTextRecorder>();
        if (path == LoginPath::Form)
            run->app->clickLogin();
        else
            run->app->launch();
    };
    handler.expect = [path](MalformedReply row) {
        using M = ExpectedOutcome;
        const M unanswered =
            path == LoginPath::Form ? M::message(QStringLiteral("网络不给力，请稍后再试..")) : M::silence();
        switch (row) {
        case MalformedReply::CodeAsNumber:
        case MalformedReply::CodeNull:
        case MalformedReply::CodeMissing:
            return M::message(kForcedLogoutText);
        case MalformedReply::DataWrongType:
        case MalformedReply::LargeBody:
            return M::silence();
        case MalformedReply::EmptyBody:
        case MalformedReply::SingleSpace:
        case MalformedReply::TopLevelArray:
        case MalformedReply::NotJson:
        case MalformedReply::Http500:
        case MalformedReply::WrongContentType:
        case MalformedReply::ConnectionReset:
        case MalformedReply::NoAnswer:
            return unanswered;
        }
        return M::silence();
    };
    // The login's own success text is not the check's outcome; the forced-logout screen is.
    handler.messages = [run] {
        QStringList texts = run->shown ? run->shown->texts() : QStringList();
        texts.removeAll(QStringLiteral("登录成功"));
        if (run->app->forcedLogoutShows())
            texts.append(kForcedLogoutText);
        return texts;
    };
    handler.memberState = [run] { return loginState(*run->app); };
    // The login itself sets the member and keeps the record; only a forced logout takes the
    // password again.
    handler.memberStateAfter = [logsOut](MalformedReply row, const QVariant &before) {
        QVariantMap state = before.toMap();
        const QString password = logsOut(row) ? QString() : kMemberPassword;
        state.insert(QStringLiteral("userId"), QStringLiteral("10086"));
        state.insert(QStringLiteral("phoneNum"), kMemberPhone);
        state.insert(QStringLiteral("account"), kMemberPhone);
        state.insert(QStringLiteral("passWord"), password);
        state.insert(QStringLiteral("keychain"), password);
        state.insert(QStringLiteral("lastTime"), true);
        state.insert(QStringLiteral("canAutoLogin"), true);
        return QVariant(state);
    };
    handler.verify = [run, logsOut](MalformedReply row) {
        const LaunchedApp &a = *run->app;
        if (logsOut(row)) {
            // The main interface, due a moment after the login, must not come back over it.
            EXPECT_TRUE(waitUntil([&] { return a.forcedLogoutShows(); }, 15000));
            QTest::qWait(1200);
            EXPECT_TRUE(a.forcedLogoutShows());
        } else {
            EXPECT_TRUE(waitUntil([&] { return a.mainInterfaceShows(); }, 15000));
        }
    };
    handler.tearDown = [run] {
        run->shown.reset();
        run->app.reset();
    };
    return handler;
}

} // namespace

TWK_REPLY_HANDLER(DeviceCheckAfterFormLogin)
{
    return deviceCheckCase(LoginPath::Form);
}

TWK_REPLY_HANDLER(DeviceCheckAfterStoredLogin)
{
    return deviceCheckCase(LoginPath::StoredAtStart);
}

/*
 * Tests the registration form through the CodeFormTest fixture. It covers each field's edit rule
 * and how both buttons follow it, and a full registration: the parameters sent, masking in the
 * request log, the member's details, the stored login, analytics events, and a later login with
 * the new credentials. It also checks that refused registrations store nothing, that passwords are
 * compared before anything is sent, the device check that runs after registration, scrolling on
 * small screens, and the agreement page. The requestCode and fillAfterCode helpers bring the form
 * into a sendable state, and the stub's faults and state pick each path.
 */
#include "codeformfixture.h"
#include "formedits.h"

#include "account/anotherloginviewcontroller.h"
#include "account/loginrecord.h"
#include "account/twkloginviewcontroller.h"
#include "account/twkregisterviewcontoller.h"
#include "account/userinfo.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "platform/notificationcenter.h"
#include "platform/platformrecorder.h"
#include "support/logcapture.h"
#include "support/modaltesting.h"
#include "support/testenvironment.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

// A number the stub has no member for, so a registration code can be sent for it.
const QString kNewPhone = QStringLiteral("13912345678");
// The code the stub sends, which it also reports in the success overlay.
const QString kSmsCode = QStringLiteral("123456");

// The registration form, reached by "快速注册" on the login form.
class RegisterFormTest : public CodeFormTest
{
protected:
    // Hides the base openForm(Which) behind a no-argument version for this form.
    void openForm() { CodeFormTest::openForm(Which::Registration); }
    // qobject_cast gives null if the form is not the registration controller; the
    // register-specific methods are reached through it.
    TWKRegisterViewContoller *registration() const { return qobject_cast<TWKRegisterViewContoller *>(form); }

    // Asks for a code for the number and waits for the countdown.
    void requestCode(const QString &phone)
    {
        // The code button stays disabled while a countdown runs, so an earlier one must end first;
        // the tests that call this repeatedly shorten the interval.
        ASSERT_TRUE(waitUntil([&] { return !form->isDescCount(); })) << "an earlier countdown ends";
        field("accountTextFD")->setText(QString());
        typeInto(field("accountTextFD"), phone);
        ASSERT_TRUE(verifyButton->isEnabled());
        QTest::mouseClick(verifyButton, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return form->isDescCount(); }));
    }

    // The rest of the form after the code came, as typed.
    void fillAfterCode(const QString &code, const QString &password = QStringLiteral("Abc123"))
    {
        typeInto(field("verifyTextFD"), code);
        // A code request empties the code and both password fields, so only the qqTextFD field
        // needs clearing before typing.
        field("qqTextFD")->setText(QString());
        typeInto(field("qqTextFD"), QStringLiteral("12345678"));
        typeInto(field("pwdTextFD"), password);
        typeInto(field("repeatPwdFD"), password);
    }

    // The whole recorded request; callers read its "params" object.
    QJsonObject lastRegistration() { return sharedStub().lastRequest("/userreg/register"); }
};

// The rows use the same layout as the recovery form's table, with a sixth, qqTextFD flag and the
// invitationFD field.
TEST_F(RegisterFormTest, EveryEditRunsItsFieldsRuleAndTheButtonsFollow)
{
    ASSERT_NO_FATAL_FAILURE(openForm());
    saveGallery(delegate->window(), "register_form_empty");
    EXPECT_TRUE(mainButton->isEnabled()) << "enabled, and grey, until the first edit";
    EXPECT_EQ(mainButton->currentBackgroundColor(), kDisabledGrey);
    EXPECT_FALSE(verifyButton->isEnabled());

    using A = FieldAction;
    const QString all = QStringLiteral("account verify qq pwd repeat");
    // Overflowing pastes are refused whole. Ten digits plus "12" would be twelve, so the number
    // stays at ten; "1234" plus "12345678" would be twelve qqTextFD digits. "Abc123" plus the 14
    // pasted characters gives exactly 20 password characters, which is accepted. The confirmation
    // "abc123" enables the button while differing from the password, because the rules look only
    // at lengths and the comparison happens on submission. invitationFD sets no flag.
    const std::vector<FormEdit> edits = {
        {"ten digits are no number", "accountTextFD", A::Type, "1391234567", "1391234567", "", false, false},
        {"the eleventh makes one", "accountTextFD", A::Type, "8", "13912345678", "account", false, true},
        {"a twelfth digit is refused", "accountTextFD", A::Type, "9", "13912345678", "account", false, true},
        {"the number pad has no letters", "accountTextFD", A::Type, "ab", "13912345678", "account", false, true},
        {"one digit less is no number", "accountTextFD", A::Backspace, "", "1391234567", "", false, false},
        {"a paste past eleven is refused whole", "accountTextFD", A::Paste, "12", "1391234567", "", false, false},
        {"a paste that fits", "accountTextFD", A::Paste, "8", "13912345678", "account", false, true},
        {"five code characters", "verifyTextFD", A::Type, "12345", "12345", "account", false, true},
        {"the sixth", "verifyTextFD", A::Type, "6", "123456", "account verify", false, true},
        {"a seventh is refused", "verifyTextFD", A::Type, "7", "123456", "account verify", false, true},
        {"three QQ digits", "qqTextFD", A::Type, "123", "123", "account verify", false},
        {"the fourth", "qqTextFD", A::Type, "4", "1234", "account verify qq", false},
        {"a QQ paste past eleven is refused whole", "qqTextFD", A::Paste, "12345678", "1234", "account verify qq",
         false},
        {"eleven QQ digits", "qqTextFD", A::Paste, "5678901", "12345678901", "account verify qq", false},
        {"a twelfth QQ digit is refused", "qqTextFD", A::Type, "2", "12345678901", "account verify qq", false},
        {"five password characters", "pwdTextFD", A::Type, "Abc12", "Abc12", "account verify qq", false},
        {"the sixth", "pwdTextFD", A::Type, "3", "Abc123", "account verify qq pwd", false},
        {"twenty", "pwdTextFD", A::Paste, "45678901234567", "Abc12345678901234567", "account verify qq pwd", false},
        {"a twenty-first is refused", "pwdTextFD", A::Type, "x", "Abc12345678901234567", "account verify qq pwd",
         false},
        {"the confirmation's sixth enables", "repeatPwdFD", A::Type, "abc123", "abc123", all, true},
        {"a paste past twenty is refused whole", "repeatPwdFD", A::Paste, "123456789012345", "abc123", all, true},
        {"the invitation has no rule", "invitationFD", A::Paste, "1234567890123456789", "1234567890123456789", all,
         true},
        {"clearing the invitation leaves the button", "invitationFD", A::Clear, "", "", all, true},
        {"clearing the QQ greys the button", "qqTextFD", A::Clear, "", "", all, false},
        {"the flags stayed: the next edit enables", "invitationFD", A::Type, "8", "8", all, true},
        {"clearing the number greys both buttons", "accountTextFD", A::Clear, "", "", all, false, false},
        {"a short confirmation", "repeatPwdFD", A::Backspace, "", "abc12", "account verify qq pwd", false, false},
    };
    // The lambda reads the fixture's flags afresh after each row.
    runFormEdits(
        form, edits, [&] { return flags(); }, mainButton, verifyButton);
    saveGallery(delegate->window(), "register_form_edited");
}

TEST_F(RegisterFormTest, ANewMemberIsRegisteredLoggedInAndCanLogInAgain)
{
    ASSERT_NO_FATAL_FAILURE(openForm());
    // Counts login-success notifications to check that the registration posts exactly one.
    int notifications = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, "LoginSucceedNotification",
                                                    [&](const Notification &) { ++notifications; });
    QString log;
    {
        // Only the code request and the registration are captured; the capture ends with the
        // block, before the checks read the text.
        LogCapture capture;
        ASSERT_NO_FATAL_FAILURE(requestCode(kNewPhone));
        EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Success);
        EXPECT_EQ(StatusOverlay::status(), "验证码已发送（测试验证码：123456）");
        const QJsonObject sent = sharedStub().lastRequest("/message/sendMessage").value("params").toObject();
        EXPECT_EQ(sent.value("mobile").toString(), kNewPhone);
        EXPECT_EQ(sent.value("operate_type").toString(), "1");
        EXPECT_EQ(sent.keys(), QStringList({"mobile", "operate_type", "sign_pwd"}));

        fillAfterCode(kSmsCode);
        saveGallery(delegate->window(), "register_form_filled");
        ASSERT_TRUE(mainButton->isEnabled());
        QTest::mouseClick(mainButton, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return showingModal() != nullptr; }));
        // The device-check request follows the registration on its own, so it is awaited after the
        // alert appears.
        EXPECT_TRUE(waitUntil([&] { return !sharedStub().requests("/userreg/check_login_log").isEmpty(); }));
        log = capture.text();
    }
    EXPECT_EQ(showingModalText(), "恭喜\n注册成功！");
    EXPECT_EQ(showingModalButtons(), QStringList({"确定"}));

    // What went out: the eight keys, signed (the stub refuses a wrong signature), nothing more.
    const QJsonObject params = lastRegistration().value("params").toObject();
    // QJsonObject::keys is sorted, so the comparison pins the exact parameter set with nothing
    // extra.
    EXPECT_EQ(params.keys(), QStringList({"check_code", "invite_id", "password", "phone_id", "phone_num", "phonemodel",
                                          "platform", "qq", "sign_pwd"}));
    EXPECT_EQ(params.value("phone_num").toString(), kNewPhone);
    EXPECT_EQ(params.value("password").toString(), "Abc123");
    EXPECT_EQ(params.value("qq").toString(), "12345678");
    EXPECT_EQ(params.value("check_code").toString(), kSmsCode);
    // An empty invitation is sent as "0".
    EXPECT_EQ(params.value("invite_id").toString(), "0") << "an empty invitation";
    EXPECT_EQ(params.value("platform").toString(), "ios");
    EXPECT_EQ(params.value("phonemodel").toString(), OperatorCenter::shareInstance()->platformType());
    EXPECT_EQ(params.value("phone_id").toString(), OperatorCenter::shareInstance()->udid());
    // Neither the password nor the code may appear in plain text in the request log; the code
    // appears masked instead.
    for (const char *secret : {"password=Abc123", "check_code=123456"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret << " in the request log";
    EXPECT_TRUE(log.contains("check_code=***")) << qPrintable(log);

    // The member, as after a login: the number answered with a numeric id.
    EXPECT_EQ(registration()->user_id(), "20001");
    EXPECT_EQ(UserInfo::shareInstance()->userId(), "20001");
    EXPECT_EQ(UserInfo::shareInstance()->phoneNum(), kNewPhone);
    // The device check is made for the new member's id.
    EXPECT_EQ(
        sharedStub().lastRequest("/userreg/check_login_log").value("params").toObject().value("userid").toString(),
        "20001");
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(LoginRecord::account(), kNewPhone);
    // The password is in the keychain, auto-login is allowed and the login is counted as just now.
    EXPECT_EQ(keychain->value(LoginRecord::PasswordKey), "Abc123") << "the password goes to the keychain";
    EXPECT_TRUE(LoginRecord::canAutoLogin());
    EXPECT_EQ(LoginRecord::secondsSinceLastLogin(), 0);

    // Keeps only the register and login analytics calls, in the order they were recorded.
    const auto memberEvents = [] {
        QList<PlatformCall> events;
        for (const PlatformCall &call : PlatformRecorder::shared().calls("UsageAnalyticsClient")) {
            const QString event = call.arguments.value("event").toString();
            if (event == "register" || event == "login")
                events.append(call);
        }
        return events;
    };
    // The events may be recorded after the alert appears, so the test waits until both are
    // present.
    ASSERT_TRUE(waitUntil([&] { return memberEvents().size() == 2; }));
    QStringList events;
    for (const PlatformCall &call : memberEvents()) {
        const QString event = call.arguments.value("event").toString();
        events.append(event);
        EXPECT_EQ(call.arguments.value("attributes").toMap(),
                  QVariantMap({{"Channel", "tarnwick"}, {"userid", "20001"}}))
            << qPrintable(event);
    }
    // Register comes before login, each with the same channel and member id.
    EXPECT_EQ(events, QStringList({"register", "login"}));

    // Over a second passes without the main interface appearing while the alert is still up.
    QTest::qWait(1200);
    EXPECT_FALSE(mainInterfaceShows()) << "the tabs wait for the alert";
    saveGallery(delegate->window(), "register_form_registered");
    ASSERT_TRUE(tapModalButton("确定"));
    ASSERT_TRUE(waitUntil([&] { return mainInterfaceShows(); }));

    // Later, on the login form, as the new member.
    delegate->backToLoginView();
    ASSERT_TRUE(waitUntil([&] { return top<TWKLoginViewController>() != nullptr; }));
    auto *login = top<TWKLoginViewController>();
    typeInto(login->findChild<FormTextField *>("userAccTextField"), kNewPhone);
    typeInto(login->findChild<FormTextField *>("userPWDTextField"), "Abc123");
    QTest::mouseClick(login->findChild<StateButton *>("loginBtn"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return mainInterfaceShows(); }));
    EXPECT_EQ(UserInfo::shareInstance()->userId(), "20001");
}

// Each refusal leaves the form on top with its text and stores no login, password, member id or
// device check.
TEST_F(RegisterFormTest, ARegistrationTheServiceDoesNotTakeLeavesTheFormAndStoresNothing)
{
    struct Case
    {
        const char *name;
        QString code;
        QJsonObject fault;
        Shown shown;
        QString text;
    };
    const QString poorNetwork = QStringLiteral("网络环境不佳，请稍候重试！");
    // A success code whose data holds no member id is treated like an unreadable answer, with the
    // network overlay.
    const Case cases[] = {
        {"a wrong code", "654321", {}, Shown::Alert, "验证码错误"},
        {"the number is taken",
         kSmsCode,
         {{"body", R"({"code":"2004","message":"该手机号已注册"})"}},
         Shown::Alert,
         "该手机号已注册"},
        {"the forced-logout code is only a refusal here",
         kSmsCode,
         {{"body", R"({"code":"5000","message":"<b>账号异常</b>"})"}},
         Shown::Alert,
         "<b>账号异常</b>"},
        {"an empty body", kSmsCode, {{"body", ""}}, Shown::OverlayError, poorNetwork},
        {"a success that names no member",
         kSmsCode,
         {{"body", R"({"code":"0000","message":"注册成功","data":{}})"}},
         Shown::OverlayError,
         poorNetwork},
        {"a dead network", kSmsCode, {{"action", "reset"}}, Shown::OverlayError, poorNetwork},
    };
    ASSERT_NO_FATAL_FAILURE(openForm());
    // A 1 ms tick lets each case's requestCode see the previous countdown end almost at once.
    form->setCountdownInterval(1);
    UserInfo::shareInstance()->setUserId("10010"); // an earlier member the form must not replace
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sharedStub().reset());
        if (!c.fault.isEmpty())
            sharedStub().setFault("/userreg/register", c.fault);
        // After the stub reset, each case asks for a fresh code before submitting.
        ASSERT_NO_FATAL_FAILURE(requestCode(kNewPhone));
        fillAfterCode(c.code);
        QTest::mouseClick(mainButton, Qt::LeftButton);
        expectShown(c.shown, c.text);
        // The short wait gives any navigation after the refusal time to happen before the checks.
        QTest::qWait(200);
        EXPECT_EQ(top<TWKRegisterViewContoller>(), form);
        EXPECT_EQ(field("accountTextFD")->text(), kNewPhone);
        EXPECT_EQ(field("pwdTextFD")->text(), "Abc123");
        EXPECT_TRUE(LoginRecord::account().isEmpty());
        EXPECT_TRUE(keychain->isEmpty());
        EXPECT_EQ(UserInfo::shareInstance()->userId(), "10010");
        EXPECT_TRUE(sharedStub().requests("/userreg/check_login_log").isEmpty());
        EXPECT_FALSE(mainInterfaceShows());
    }
}

// Each case ends in the mismatch alert with no registration request sent.
TEST_F(RegisterFormTest, PasswordsAreComparedExactlyBeforeAnythingIsSent)
{
    struct Case
    {
        const char *name;
        QString password;
        QString confirmation;
        bool requestCodeFirst; // a code request empties both password fields
        bool alert;
    };
    const Case cases[] = {
        {"different case", "Abc123", "abc123", false, true},
        {"a digit more", "Abc1234", "Abc123", false, true},
        {"both emptied by a code request", "Abc123", "Abc123", true, true},
    };
    ASSERT_NO_FATAL_FAILURE(openForm());
    form->setCountdownInterval(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sharedStub().reset());
        // The code button only works again once the previous case's countdown has ended.
        ASSERT_TRUE(waitUntil([&] { return !form->isDescCount(); }));
        // setText clears the fields without typing, so each case types into empty fields.
        for (const char *name : {"accountTextFD", "verifyTextFD", "qqTextFD", "pwdTextFD", "repeatPwdFD"})
            field(name)->setText(QString());
        typeInto(field("accountTextFD"), kNewPhone);
        typeInto(field("verifyTextFD"), kSmsCode);
        typeInto(field("qqTextFD"), "12345678");
        typeInto(field("pwdTextFD"), c.password);
        typeInto(field("repeatPwdFD"), c.confirmation);
        if (c.requestCodeFirst) {
            QTest::mouseClick(verifyButton, Qt::LeftButton);
            ASSERT_TRUE(waitUntil([&] { return form->isDescCount(); }));
            EXPECT_TRUE(field("pwdTextFD")->text().isEmpty());
            EXPECT_TRUE(field("repeatPwdFD")->text().isEmpty());
            EXPECT_TRUE(field("verifyTextFD")->text().isEmpty());
        }
        EXPECT_TRUE(mainButton->isEnabled()) << "the flags of the emptied fields stay";
        QTest::mouseClick(mainButton, Qt::LeftButton);
        // The alert is asserted before its text is read, so a missing alert stops the case.
        ASSERT_EQ(waitUntil([] { return showingModal() != nullptr; }), c.alert);
        EXPECT_EQ(showingModalText(), "两次输入的密码不一致，请重新输入！");
        EXPECT_TRUE(tapModalButton("确定"));
        QTest::qWait(100);
        // A request asked meanwhile has been answered, so the stub has seen it.
        ASSERT_TRUE(waitForNoRequestRunning());
        // Even after the alert, the register endpoint was never called.
        EXPECT_TRUE(sharedStub().requests("/userreg/register").isEmpty());
    }

    // With the number's rule unmet, a mismatch says nothing.
    field("accountTextFD")->setText(QString());
    typeInto(field("accountTextFD"), "1391234567");
    registration()->registerBtCliced();
    QTest::qWait(200);
    // A request asked meanwhile has been answered, so the stub has seen it.
    ASSERT_TRUE(waitForNoRequestRunning());
    EXPECT_FALSE(showingModal());
    EXPECT_TRUE(sharedStub().requests("/userreg/register").isEmpty());
}

// The single-device check that follows the registration, and what "确定" shows then.
TEST_F(RegisterFormTest, TheDeviceCheckDecidesWhatTheAlertLeadsTo)
{
    // Where tapping the alert's button leads: the tabs, the forced-logout screen, or the login
    // form.
    enum class After { Tabs, ForcedLogout, LoginForm };
    struct Case
    {
        const char *name;
        // Runs before the form opens, to set up the stub for the device check.
        std::function<void()> prepare;
        // Runs while the "恭喜" alert shows.
        std::function<void(AppDelegate &)> beforeOk;
        After after;
        // Whether the registered password is still stored at the end.
        bool passwordKept;
        // The overlay text expected when the check goes unanswered; empty when no overlay is
        // expected.
        QString overlayError;
    };
    const Case cases[] = {
        {"accepted", [] {}, {}, After::Tabs, true, {}},
        {"refused",
         [] {
             // This stub state makes the device check report that the login was taken over.
             sharedStub().setState({{"loginTakenOver", true}});
         },
         {},
         After::ForcedLogout,
         false,
         {}},
        {"refused, then back to the login form",
         [] {
             sharedStub().setState({{"loginTakenOver", true}});
         },
         [](AppDelegate &app) { app.backToLoginView(); },
         After::LoginForm,
         false,
         {}},
        {"unanswered",
         [] {
             // A reset connection on the check leaves the member logged in but shows an error
             // overlay.
             sharedStub().setFault("/userreg/check_login_log", {{"action", "reset"}});
         },
         {},
         After::Tabs,
         true,
         "服务器挂了吗？"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The stub, keychain and credential store are reset so that no case inherits the previous
        // case's password.
        ASSERT_TRUE(sharedStub().reset());
        keychain->clear();
        CredentialStore::shared().load({LoginRecord::PasswordKey});
        c.prepare();
        // The form is reopened each time because the previous case left the app on another screen.
        ASSERT_NO_FATAL_FAILURE(openForm());
        ASSERT_NO_FATAL_FAILURE(requestCode(kNewPhone));
        fillAfterCode(kSmsCode);
        QTest::mouseClick(mainButton, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return !sharedStub().requests("/userreg/check_login_log").isEmpty(); }));
        if (!c.overlayError.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] {
                return StatusOverlay::mode() == StatusOverlay::Mode::Error && StatusOverlay::status() == c.overlayError;
            }));
        }
        // A refused check puts the forced-logout controller at the root while the alert still
        // shows.
        if (c.after != After::Tabs) {
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<AnOtherLoginViewController *>(root()) != nullptr; }));
        }
        if (c.beforeOk) {
            // Returning to the login form before the alert is answered must still leave the alert
            // available to tap.
            c.beforeOk(*delegate);
            ASSERT_TRUE(waitUntil([&] { return top<TWKLoginViewController>() != nullptr; }));
        }
        ASSERT_TRUE(waitUntil([] { return showingModalButtons().contains(QStringLiteral("确定")); }));
        ASSERT_TRUE(tapModalButton("确定"));
        QTest::qWait(300);
        switch (c.after) {
        case After::Tabs:
            EXPECT_TRUE(waitUntil([&] { return mainInterfaceShows(); }));
            break;
        case After::ForcedLogout:
            EXPECT_TRUE(qobject_cast<AnOtherLoginViewController *>(root()));
            break;
        case After::LoginForm:
            EXPECT_TRUE(top<TWKLoginViewController>());
            break;
        }
        if (c.after != After::Tabs) {
            EXPECT_FALSE(mainInterfaceShows());
        }
        // A refused check removes the password but keeps the account number.
        EXPECT_EQ(LoginRecord::password(), c.passwordKept ? "Abc123" : "");
        EXPECT_EQ(LoginRecord::account(), kNewPhone);
    }
}

// Focusing a lower field raises the scroll view by setting both its offset and its content height;
// endEditing restores the 504 px height and zero offset.
TEST_F(RegisterFormTest, SmallPhonesScrollTheLowerFieldsIntoView)
{
    struct Case
    {
        const char *name;
        const char *machine;
        const char *field;
        qreal offset;
        qreal contentHeight;
        bool shifted;
    };
    // On a 320 × 568 screen: 353 - (568 - 256) = 41.
    const Case cases[] = {
        {"iPhone 5s, confirmation", "iPhone6,1", "repeatPwdFD", 41, 608, true},
        {"iPhone 5s, invitation", "iPhone6,1", "invitationFD", 91, 658, true},
        {"iPhone 5s, another field", "iPhone6,1", "qqTextFD", 0, 504, false},
        {"iPhone 4, confirmation", "iPhone3,1", "repeatPwdFD", 41, 608, true},
        {"iPhone 6, confirmation", "iPhone7,2", "repeatPwdFD", 0, 504, false},
        {"iPhone 6, invitation", "iPhone7,2", "invitationFD", 0, 504, false},
    };
    // The screen size is overridden before the form opens so its layout uses 320 × 568.
    Config::instance().setOverride(QLatin1String(Config::ScreenSize), "320x568");
    ASSERT_NO_FATAL_FAILURE(openForm());
    QVTouchScrollview *scroll = form->findChild<QVTouchScrollview *>("mainScrol");
    ASSERT_TRUE(scroll);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The machine override changes per case without reopening, so the form reads it when the
        // field gains focus.
        Config::instance().setOverride(QLatin1String(Config::DeviceMachine), QLatin1String(c.machine));
        ASSERT_TRUE(field(c.field)->becomeFirstResponder());
        EXPECT_EQ(scroll->contentOffset(), QPointF(0, c.offset));
        EXPECT_EQ(scroll->contentSize(), QSizeF(0, c.contentHeight));
        EXPECT_EQ(registration()->isChange_y(), c.shifted);
        if (c.shifted && QLatin1String(c.field) == QLatin1String("invitationFD"))
            saveGallery(delegate->window(), "register_form_small_phone_shifted");
        // Ending editing must undo the shift.
        registration()->endEditing();
        EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
        EXPECT_EQ(scroll->contentSize(), QSizeF(0, 504));
        EXPECT_FALSE(registration()->isChange_y());
    }
}

TEST_F(RegisterFormTest, TheAgreementPageAndTheReturnToTheLoginFormAreThereForLaterScreens)
{
    // The agreement host points at the stub, so the page's address can be compared with it.
    const QString host = sharedStub().baseUrl().toString();
    Config::instance().setOverride(QLatin1String(Config::AgreementHost), host);
    ASSERT_NO_FATAL_FAILURE(openForm());
    ASSERT_NO_FATAL_FAILURE(requestCode(kNewPhone));
    // A minute-long tick keeps the countdown running when the agreement page covers the form.
    form->setCountdownInterval(60000);

    // A null label and an unrelated link still open the fixed agreement address.
    registration()->rtLabel(nullptr, QUrl("http://elsewhere.example/any"));
    ASSERT_TRUE(waitUntil([&] { return top<TWKCustemWebViewController>() != nullptr; }));
    auto *agreement = top<TWKCustemWebViewController>();
    EXPECT_EQ(agreement->navTitle(), "Tarnwick注册协议");
    EXPECT_EQ(agreement->urlStr(), host + "static/html/protocol.html") << "whatever link was tapped";
    EXPECT_EQ(agreement->leftButtonType(), 1);
    EXPECT_TRUE(agreement->scrollEnabled());
    EXPECT_FALSE(agreement->needToolBar());
    EXPECT_TRUE(agreement->hidesBottomBarWhenPushed());
    EXPECT_TRUE(waitUntil([&] { return !form->isDescCount(); })) << "leaving the form stops the countdown";

    int notifications = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, "LoginSucceedNotification",
                                                    [&](const Notification &) { ++notifications; });
    // Calling this directly returns to the login form and posts one login-success notification.
    registration()->registerAndCheckSucceess();
    ASSERT_TRUE(waitUntil([&] { return top<TWKLoginViewController>() != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return notifications == 1; }));
}

} // namespace

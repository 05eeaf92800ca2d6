/*
 * UI tests of the change-password screen running on the app shell against the stub service. Every
 * test first calls openScreen. It waits for the login form, sets the demo member's id and phone,
 * stores a login with the old password, then pushes the screen and finds its three fields and save
 * button by object name. The tests cover the 20-character limit and the order of the six checks
 * with the field that takes the keyboard after each alert. They also check the request and the
 * password stored only once the success alert closes, refusals and lost requests leaving
 * everything unchanged, an answer that arrives after the screen closed, and moving the form up on
 * short screens.
 */
#include "formedits.h"
#include "support/appshellfixture.h"

#include "account/anotherloginviewcontroller.h"
#include "account/loginrecord.h"
#include "account/twkloginviewcontroller.h"
#include "account/twkresetpasswordviewcontroller.h"
#include "account/userinfo.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/requestsigner.h"
#include "platform/config.h"
#include "support/logcapture.h"
#include "support/modaltesting.h"
#include "support/servicetesting.h"
#include "support/testenvironment.h"

#include <QJsonObject>
#include <QTest>

namespace {

const QString kMemberPhone = QStringLiteral("13800138000");
const QString kOldPassword = QStringLiteral("demo1234");

// The demo member logged in, with the change screen pushed over the login form as the
// settings screen will push it.
class PasswordChangeTest : public AppShellTest
{
protected:
    // Uses ASSERT internally, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test when
    // the screen cannot be opened.
    void openScreen()
    {
        launch();
        ASSERT_TRUE(waitForRoot([&] { return top<TWKLoginViewController>() != nullptr; }));
        UserInfo::shareInstance()->setUserId(QStringLiteral("10086"));
        UserInfo::shareInstance()->setPhoneNum(kMemberPhone);
        // The saved login gives LoginRecord::password() the old password, so the tests can tell
        // whether a change was stored.
        ASSERT_TRUE(LoginRecord::saveLogin(kMemberPhone, kOldPassword));
        screen = new TWKResetPassWordViewController;
        top<TWKLoginViewController>()->navigationController()->pushViewController(screen, false);
        // Lets the event loop run the push before the screen's children are looked up.
        QTest::qWait(50);
        oldField = screen->findChild<FormTextField *>("oldPwdFD");
        newField = screen->findChild<FormTextField *>("nowPwdFD");
        confirmField = screen->findChild<FormTextField *>("repeatPwdFD");
        saveButton = screen->findChild<StateButton *>("sendBt");
        ASSERT_TRUE(oldField && newField && confirmField && saveButton);
    }

    // Clears each field first because typeInto appends to the existing text, as typing does, and
    // obeys the 20-character limit.
    void fill(const QString &oldPassword, const QString &newPassword, const QString &confirmation)
    {
        for (FormTextField *f : {oldField, newField, confirmField})
            f->setText(QString());
        typeInto(oldField, oldPassword);
        typeInto(newField, newPassword);
        typeInto(confirmField, confirmation);
    }

    // A QPointer, so the tests can see the screen destroyed after backToPreView. The raw field
    // pointers are only valid while the screen lives.
    QPointer<TWKResetPassWordViewController> screen;
    FormTextField *oldField = nullptr;
    FormTextField *newField = nullptr;
    FormTextField *confirmField = nullptr;
    StateButton *saveButton = nullptr;
};

TEST_F(PasswordChangeTest, TheFormTakesTheKeyboardAndRefusesATwentyFirstCharacter)
{
    ASSERT_NO_FATAL_FAILURE(openScreen());
    EXPECT_EQ(screen->title(), "修改密码");
    EXPECT_TRUE(oldField->isEditing()) << "the old password has the keyboard from the start";
    EXPECT_TRUE(saveButton->isEnabled());
    EXPECT_EQ(saveButton->currentBackgroundColor(), kAccentColour);
    saveGallery(delegate->window(), "password_change_empty");
    for (FormTextField *f : {oldField, newField, confirmField}) {
        SCOPED_TRACE(f->objectName().toStdString());
        EXPECT_TRUE(f->isSecureTextEntry());
        // 19 characters plus "qr" keeps only the 'q', because the limit is 20.
        typeInto(f, QString(19, QLatin1Char('p')));
        typeInto(f, "qr");
        EXPECT_EQ(f->text(), QString(19, QLatin1Char('p')) + "q") << "the 21st is refused";
        f->setText("short");
        // "short" is 5 characters, so 16 more would make 21 and the whole paste is refused, while
        // 15 more fills exactly 20.
        pasteInto(f, QString(16, QLatin1Char('x')));
        EXPECT_EQ(f->text(), "short") << "a paste past 20 is refused whole";
        pasteInto(f, QString(15, QLatin1Char('x')));
        EXPECT_EQ(f->text().size(), 20);
        EXPECT_TRUE(saveButton->isEnabled()) << "the button never follows the fields";
    }
}

// Eight inputs, each failing one check in order. An old password of only blanks counts as empty,
// and the confirmation is compared case-sensitively. Each alert has only one button, and editing
// stops while it shows. Closing it gives the keyboard to the field behind the failed check, and to
// none when the two passwords differ. No request is sent and no overlay shows.
TEST_F(PasswordChangeTest, TheSixChecksRunInOrderAndTheFirstThatFailsIsShown)
{
    struct Case
    {
        const char *name;
        QString oldPassword;
        QString newPassword;
        QString confirmation;
        QString alert;
        const char *focusAfter; // the field that edits once the alert closes, if any
    };
    const Case cases[] = {
        {"no old password", "", "Newpass9", "Newpass9", "请输入旧密码", "oldPwdFD"},
        {"only blanks", "   ", "Newpass9", "Newpass9", "请输入旧密码", "oldPwdFD"},
        {"an old password of five", "demo1", "Newpass9", "Newpass9", "请输入正确的旧密码", "oldPwdFD"},
        {"no new password", kOldPassword, "", "", "请输入新密码", "nowPwdFD"},
        {"a new password of five", kOldPassword, "Newp9", "Newp9", "请输入正确的新密码", "nowPwdFD"},
        {"no confirmation", kOldPassword, "Newpass9", "", "请确认密码", "repeatPwdFD"},
        {"a different confirmation", kOldPassword, "Newpass9", "Newpass8", "两次密码输入不一致", nullptr},
        {"a confirmation in another case", kOldPassword, "Newpass9", "newpass9", "两次密码输入不一致", nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(openScreen());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.oldPassword, c.newPassword, c.confirmation);
        QTest::mouseClick(saveButton, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
        EXPECT_EQ(showingModalText(), c.alert);
        EXPECT_EQ(showingModalButtons(), QStringList({"确定"}));
        for (FormTextField *f : {oldField, newField, confirmField})
            EXPECT_FALSE(f->isEditing()) << "editing ended";
        EXPECT_TRUE(tapModalButton("确定"));
        ASSERT_TRUE(waitUntil([] { return showingModal() == nullptr; }));
        if (c.focusAfter) {
            EXPECT_TRUE(waitUntil([&] {
                return screen->findChild<FormTextField *>(QLatin1String(c.focusAfter))->isEditing();
            })) << "closing the alert gives the field the keyboard";
        } else {
            QTest::qWait(50); // a field that took the keyboard would have it by now
        }
        for (FormTextField *f : {oldField, newField, confirmField})
            EXPECT_EQ(f->isEditing(), c.focusAfter && f->objectName() == QLatin1String(c.focusAfter))
                << f->objectName().toStdString();
        // Ends the keyboard left by the last case so the next case's editing checks start from no
        // focused field.
        screen->endEditing();
    }
    EXPECT_FALSE(StatusOverlay::isShowing());
    EXPECT_TRUE(sharedStub().requests("user/reset_passwd").isEmpty());
}

TEST_F(PasswordChangeTest, AnAcceptedChangeEmptiesTheFormAndIsStoredWhenTheAlertCloses)
{
    ASSERT_NO_FATAL_FAILURE(openScreen());
    fill(kOldPassword, "Newpass9", "Newpass9");
    saveGallery(delegate->window(), "password_change_filled");
    QString log;
    {
        // Scoped so the capture holds only what the save click logged, up to the alert.
        LogCapture capture;
        QTest::mouseClick(saveButton, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
        log = capture.text();
    }
    EXPECT_EQ(showingModalText(), "密码修改成功");
    EXPECT_FALSE(StatusOverlay::isShowing());
    const QJsonObject params = sharedStub().lastRequest("user/reset_passwd").value("params").toObject();
    // QJsonObject returns its keys sorted, so this is the exact set of parameters sent, signature
    // included.
    EXPECT_EQ(params.keys(), QStringList({"confirm_pwd", "new_pwd", "old_pwd", "phone_id", "sign_pwd", "userid"}));
    EXPECT_EQ(params.value("userid").toString(), "10086");
    for (const char *secret : {"demo1234", "Newpass9"})
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret << " in the log";
    EXPECT_TRUE(log.contains("old_pwd=***")) << qPrintable(log);

    for (FormTextField *f : {oldField, newField, confirmField})
        EXPECT_TRUE(f->text().isEmpty());
    // The fields are emptied as soon as the answer arrives, but the stored password changes only
    // after the alert is closed.
    EXPECT_EQ(LoginRecord::password(), kOldPassword) << "until the alert closes";
    saveGallery(delegate->window(), "password_change_done");
    ASSERT_TRUE(tapModalButton("确定"));
    ASSERT_TRUE(waitUntil([] { return LoginRecord::password() == "Newpass9"; }));
    EXPECT_EQ(keychain->value(LoginRecord::PasswordKey), "Newpass9");
    EXPECT_EQ(LoginRecord::account(), kMemberPhone);
    EXPECT_TRUE(LoginRecord::canAutoLogin());
    EXPECT_EQ(topScreen(), screen.data()) << "the screen stays open";

    QVariantMap credentials{{"phone_num", kMemberPhone}, {"password", "Newpass9"}};
    // Logging in with the new password shows the stub service itself took the change.
    const QVariantMap login = postAndWait("userreg/login", md5(credentials));
    EXPECT_EQ(login.value("code").toString(), "0000") << "the service took the new password";
}

// Covers a wrong old password (refused by the stub with no fault set) and code 5000, which is only
// shown and does not switch to the other-login screen. It also covers an empty body and a reset
// connection, which show the overlay error instead. In every case the form, the stored password
// and the open screen stay as they were.
TEST_F(PasswordChangeTest, ARefusedOrLostChangeKeepsTheFormAndTheStoredPassword)
{
    struct Case
    {
        const char *name;
        QString oldPassword;
        QJsonObject fault;
        Shown shown;
        QString text;
    };
    const QString serverDown = QStringLiteral("服务器挂了吗？");
    const Case cases[] = {
        {"a wrong old password", "wrong123", {}, Shown::Alert, "旧密码错误"},
        {"the forced-logout code is only shown",
         kOldPassword,
         {{"body", R"({"code":"5000","message":"您的帐号已在其他手机登录"})"}},
         Shown::Alert,
         "您的帐号已在其他手机登录"},
        {"an empty body", kOldPassword, {{"body", " "}}, Shown::OverlayError, serverDown},
        {"a dead network", kOldPassword, {{"action", "reset"}}, Shown::OverlayError, serverDown},
    };
    ASSERT_NO_FATAL_FAILURE(openScreen());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the stub and hides the overlay so a fault or text from the previous case cannot
        // carry over.
        ASSERT_TRUE(sharedStub().reset());
        StatusOverlay::dismiss();
        if (!c.fault.isEmpty())
            sharedStub().setFault("user/reset_passwd", c.fault);
        fill(c.oldPassword, "Newpass9", "Newpass9");
        QTest::mouseClick(saveButton, Qt::LeftButton);
        expectShown(c.shown, c.text);
        // Gives any late handling time to alter the form before it is checked.
        QTest::qWait(100);
        EXPECT_EQ(oldField->text(), c.oldPassword);
        EXPECT_EQ(confirmField->text(), "Newpass9");
        EXPECT_EQ(LoginRecord::password(), kOldPassword);
        EXPECT_EQ(topScreen(), screen.data());
        EXPECT_FALSE(qobject_cast<AnOtherLoginViewController *>(root()));
    }
}

// The request is held until the screen has closed; the answer must still show the success alert
// and store the new password once that alert is closed.
TEST_F(PasswordChangeTest, AChangeTheServiceTookIsStoredEvenWhenTheScreenWentMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(openScreen());
    // The change is answered once the screen has gone.
    ASSERT_TRUE(sharedStub().setFault("user/reset_passwd", {{"action", "hold"}, {"times", 1}}));
    fill(kOldPassword, "Newpass9", "Newpass9");
    QTest::mouseClick(saveButton, Qt::LeftButton);
    // Leaving the screen only after the stub has the request makes sure the change was actually
    // sent.
    ASSERT_TRUE(waitUntil([] { return !sharedStub().requests("user/reset_passwd").isEmpty(); }));
    screen->backToPreView();
    ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
    ASSERT_TRUE(sharedStub().answerHeld());
    ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
    EXPECT_EQ(showingModalText(), "密码修改成功");
    EXPECT_TRUE(tapModalButton("确定"));
    EXPECT_TRUE(waitUntil([] { return LoginRecord::password() == "Newpass9"; }));
}

// The form moves only when the focused field's bottom plus 280 exceeds the screen height, and then
// by that excess plus 44. For example, 320x380 with the second field gives 380 - 386 - 44 = -50,
// while 320x400 leaves 14 points to spare and does not move.
TEST_F(PasswordChangeTest, OnAShortScreenTheFormMovesUpForTheKeyboard)
{
    struct Case
    {
        const char *name;
        const char *screenSize;
        const char *field;
        int y;
    };
    // The field's bottom plus 280 points of keyboard and bar: 335, 386 and 437.
    const Case cases[] = {
        {"a tall screen", "375x667", "repeatPwdFD", 0},
        {"a short screen, first field", "320x400", "oldPwdFD", 0},
        {"a short screen, second field", "320x400", "nowPwdFD", 0},
        {"a shorter screen, second field", "320x380", "nowPwdFD", 380 - 386 - 44},
        {"a short screen, third field", "320x400", "repeatPwdFD", 400 - 437 - 44},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Config::instance().setOverride(QLatin1String(Config::ScreenSize), QLatin1String(c.screenSize));
        // Restarting the shell makes the new screen size apply to the next launch.
        delegate.reset();
        LoginRecord::clearForLogout(); // the next start shows the login form again
        ASSERT_NO_FATAL_FAILURE(openScreen());
        screen->endEditing();
        // Waits for the form to be back at 0 before focusing, so the measured move comes only from
        // the chosen field.
        ASSERT_TRUE(waitUntil([&] { return screen->y() == 0; }));
        ASSERT_TRUE(screen->findChild<FormTextField *>(QLatin1String(c.field))->becomeFirstResponder());
        EXPECT_EQ(screen->isChange_y(), c.y != 0);
        EXPECT_TRUE(waitUntil([&] { return screen->y() == c.y; })) << screen->y();
        // Only the third-field case on the short screen (-81) moves further than 60 points, so
        // only it saves an image.
        if (c.y < -60)
            saveGallery(delegate->window(), "password_change_short_screen");
        screen->endEditing();
        EXPECT_TRUE(waitUntil([&] { return screen->y() == 0; })) << screen->y();
        EXPECT_FALSE(screen->isChange_y());
    }
}

} // namespace

/*
 * Tests the password-recovery form through the CodeFormTest fixture. It covers per-field edit
 * rules, the 60-second wait of the code button compared with the registration form, the checks and
 * service answers of a code request, and the recovery submission with its refusals. Each test
 * opens the form with openForm, drives the fields with typeInto, setText and clicks, and reads
 * requests and injected faults on the fixture's sharedStub. SetUp stores an earlier login so tests
 * can check that a recovery leaves that record as it was. Some cases call the controller's actions
 * directly, reaching paths a disabled button would block.
 */
#include "codeformfixture.h"
#include "formedits.h"

#include "account/loginrecord.h"
#include "account/twkloginviewcontroller.h"
#include "account/twkregisterviewcontoller.h"
#include "account/twkresetpwdstep1viewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "support/modaltesting.h"
#include "support/testenvironment.h"

#include <QJsonObject>
#include <QTest>

namespace {

// Number of the stored earlier login. The stub answers it as a known member, so a code request for
// it succeeds where 13912345678 gets the not-registered error.
const QString kDemoPhone = QStringLiteral("13800138000");

// Adds the stored login and a refill helper to the shared code-form fixture.
class RecoveryFormTest : public CodeFormTest
{
protected:
    // The base SetUp runs before the record is stored, so the record is written into the
    // environment that the base prepares.
    void SetUp() override
    {
        CodeFormTest::SetUp();
        // An earlier login with the flag off: the login form shows, the record stays.
        storeLogin(kDemoPhone, "demo1234", 60, false);
    }

    // Puts the four recovery fields into a known state so one case's leftovers cannot merge into
    // the next case's text.
    void fill(const QString &phone, const QString &code, const QString &password, const QString &confirmation)
    {
        // setText clears without going through the typing rules; the typeInto calls after it then
        // apply each field's rules as a user's keystrokes would.
        for (const char *name : {"accountTextFD", "verifyTextFD", "pwdTextFD", "repeatPwdFD"})
            field(name)->setText(QString());
        typeInto(field("accountTextFD"), phone);
        typeInto(field("verifyTextFD"), code);
        typeInto(field("pwdTextFD"), password);
        typeInto(field("repeatPwdFD"), confirmation);
    }
};

// The form opens with the number field focused and the main button enabled but grey; the edit
// table then checks each field's rule, the flags it sets and both buttons after every step.
TEST_F(RecoveryFormTest, TheRecoveryFormTakesTheKeyboardAndRunsEveryEditsRule)
{
    ASSERT_NO_FATAL_FAILURE(openForm(Which::Recovery));
    EXPECT_EQ(form->title(), "找回密码");
    EXPECT_TRUE(field("accountTextFD")->isEditing()) << "the number field has the keyboard from the start";
    saveGallery(delegate->window(), "recovery_form_empty");
    EXPECT_TRUE(mainButton->isEnabled()) << "enabled, and grey, until the first edit";
    EXPECT_EQ(mainButton->currentBackgroundColor(), kDisabledGrey);

    using A = FieldAction;
    // Each row gives a description, the field, the action, the input, the text expected
    // afterwards, the flags expected from flags(), whether the main button is enabled, and, where
    // given, whether the code button is.
    const QString all = QStringLiteral("account verify pwd repeat");
    // Pasting "138 0013 8000" leaves "13800138000": the spaces are dropped and the account flag is
    // set. A paste that would overflow is refused whole, e.g. 15 characters onto the 6-character
    // "newpas" gives 21, past 20, so the field keeps "newpas". A Clear keeps the field's flag but
    // greys the button; the next typed or backspaced edit re-evaluates it.
    const std::vector<FormEdit> edits = {
        {"an eleven-digit paste", "accountTextFD", A::Paste, "138 0013 8000", "13800138000", "account", false, true},
        {"a twelfth digit is refused", "accountTextFD", A::Type, "1", "13800138000", "account", false, true},
        {"one digit less", "accountTextFD", A::Backspace, "", "1380013800", "", false, false},
        {"a number again", "accountTextFD", A::Type, "0", "13800138000", "account", false, true},
        {"clearing greys the code button", "accountTextFD", A::Clear, "", "", "account", false, false},
        {"12 is no mobile prefix", "accountTextFD", A::Type, "12800138000", "12800138000", "", false, false},
        {"cleared again", "accountTextFD", A::Clear, "", "", "", false, false},
        {"retyped", "accountTextFD", A::Type, "13800138000", "13800138000", "account", false, true},
        {"a code paste past six is refused whole", "verifyTextFD", A::Paste, "1234567", "", "account", false},
        {"six code characters", "verifyTextFD", A::Type, "a1b2c3", "a1b2c3", "account verify", false},
        {"five password characters", "pwdTextFD", A::Type, "newpa", "newpa", "account verify", false},
        {"the sixth", "pwdTextFD", A::Type, "s", "newpas", "account verify pwd", false},
        {"the confirmation's sixth enables", "repeatPwdFD", A::Type, "newpas", "newpas", all, true},
        {"a twenty-first is refused", "repeatPwdFD", A::Paste, "123456789012345", "newpas", all, true},
        {"clearing the confirmation greys the button", "repeatPwdFD", A::Clear, "", "", all, false},
        {"the flags stayed: the next edit enables", "pwdTextFD", A::Type, "s", "newpass", all, true},
        {"a short code disables", "verifyTextFD", A::Backspace, "", "a1b2c", "account pwd repeat", false},
    };
    // The lambda is passed rather than a value so the fixture's flags are read afresh after each
    // row.
    runFormEdits(
        form, edits, [&] { return flags(); }, mainButton, verifyButton);
}

// The 60-second wait after a code went out, stepped one tick at a time, on both forms: the
// registration greys its button and sets the small font at once, the recovery keeps its colour
// and shows the large font for the first second.
TEST_F(RecoveryFormTest, TheCodeButtonWaitsSixtySecondsInEachFormsLook)
{
    // Colour and title pixel size of the code button at one moment of the countdown.
    struct Look
    {
        QColor colour;
        int font;
    };
    struct Case
    {
        const char *name;
        Which which;
        Look atStart;
        Look afterFirstTick;
        // Whether pushing another screen over the form ends its countdown.
        bool stopsWhenLeft;
    };
    // Registration greys the button and uses 12 px throughout; recovery keeps the accent colour,
    // shows 16 px at the start and 12 px after the first tick; only registration stops when left.
    const Case cases[] = {
        {"registration", Which::Registration, {kDisabledGrey, 12}, {kDisabledGrey, 12}, true},
        {"recovery", Which::Recovery, {kAccentColour, 16}, {kAccentColour, 12}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both forms send codes, so the stub is reset between the two cases.
        ASSERT_TRUE(sharedStub().reset());
        ASSERT_NO_FATAL_FAILURE(openForm(c.which));
        // An hour-long interval keeps the real timer from firing, so each refreshDescCount call
        // below is exactly one tick.
        form->setCountdownInterval(3600 * 1000); // the test ticks it
        FormTextField *phone = field("accountTextFD");
        // Recovery needs the known member and registration a number the stub does not have,
        // otherwise the request is refused and no countdown starts.
        typeInto(phone, c.which == Which::Recovery ? kDemoPhone : QStringLiteral("13912345678"));
        QTest::mouseClick(verifyButton, Qt::LeftButton);
        // The countdown starts only once the service has answered, hence the wait.
        ASSERT_TRUE(waitUntil([&] { return form->isDescCount(); }));
        EXPECT_EQ(form->currentCount(), 60);
        EXPECT_FALSE(verifyButton->isEnabled());
        EXPECT_EQ(verifyButton->currentTitle(), "60秒后重新获取");
        EXPECT_EQ(verifyButton->currentBackgroundColor(), c.atStart.colour);
        EXPECT_EQ(verifyButton->titleFont().pixelSize(), c.atStart.font);
        saveGallery(delegate->window(),
                    c.which == Which::Recovery ? "recovery_form_counting" : "register_form_counting");

        // The number stays while the code is valid: no focus, no clearing.
        EXPECT_TRUE(phone->isEditing()) << "it was being edited when the code was asked for";
        // The tap itself goes through, so tapClearButton reports true, yet the eleven digits
        // remain.
        EXPECT_TRUE(tapClearButton(phone));
        EXPECT_EQ(phone->text().size(), 11) << "its clear button does nothing";
        phone->resignFirstResponder();
        // While the countdown runs the number field refuses focus.
        EXPECT_FALSE(phone->becomeFirstResponder());
        EXPECT_FALSE(verifyButton->isEnabled()) << "a tap on the number changes nothing";

        // First tick: 60 becomes 59.
        form->refreshDescCount();
        EXPECT_EQ(verifyButton->currentTitle(), "59秒后重新获取");
        EXPECT_EQ(verifyButton->currentBackgroundColor(), c.afterFirstTick.colour);
        EXPECT_EQ(verifyButton->titleFont().pixelSize(), c.afterFirstTick.font);
        // Ticks 2 to 59 bring the count from 59 down to 1.
        for (int tick = 2; tick <= 59; ++tick)
            form->refreshDescCount();
        EXPECT_EQ(verifyButton->currentTitle(), "1秒后重新获取");
        EXPECT_TRUE(form->isDescCount());
        EXPECT_FALSE(verifyButton->isEnabled());

        // The sixtieth tick ends the countdown; both forms then return to the enabled accent look
        // at 16 px.
        form->refreshDescCount();
        EXPECT_FALSE(form->isDescCount());
        EXPECT_TRUE(verifyButton->isEnabled());
        EXPECT_EQ(verifyButton->currentBackgroundColor(), kAccentColour);
        EXPECT_EQ(verifyButton->titleFont().pixelSize(), 16);
        EXPECT_TRUE(phone->becomeFirstResponder());
        // The last digit is kept so it can be retyped: the backspace leaves ten digits, which
        // disables the button.
        const QString lastDigit = phone->text().right(1);
        QTest::keyClick(phone, Qt::Key_Backspace);
        EXPECT_FALSE(verifyButton->isEnabled());
        EXPECT_EQ(verifyButton->currentTitle(), "获取验证码") << "also when disabled later";

        // The same wait on a real timer with a short tick, then the screen is left mid-way.
        typeInto(phone, lastDigit);
        // With a 5 ms tick the 60 ticks take about 300 ms, so waitUntil sees both the start and
        // the end.
        form->setCountdownInterval(5);
        QTest::mouseClick(verifyButton, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return form->isDescCount(); }));
        EXPECT_TRUE(waitUntil([&] { return !form->isDescCount(); }));
        EXPECT_EQ(verifyButton->currentTitle(), "获取验证码");
        EXPECT_TRUE(verifyButton->isEnabled());

        // Back to a long interval so the countdown is still running when the form is covered.
        form->setCountdownInterval(3600 * 1000);
        QTest::mouseClick(verifyButton, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return form->isDescCount(); }));
        // A plain controller pushed without animation covers the form.
        form->navigationController()->pushViewController(new CustomViewController, false);
        EXPECT_EQ(form->appearance(), ViewController::Appearance::Disappeared);
        // The registration's countdown stops here; the recovery's keeps running.
        EXPECT_EQ(!form->isDescCount(), c.stopsWhenLeft) << "leaving the form";
    }
}

// phoneAfter is the number field's text afterwards: a number that fails the rule is cleared, an
// unknown member's number stays.
TEST_F(RecoveryFormTest, TheCodeButtonChecksTheNumberAndShowsTheServicesAnswer)
{
    struct Case
    {
        const char *name;
        QString phone;
        QJsonObject fault;
        StatusOverlay::Mode mode;
        QString text;
        bool counting;
        QString phoneAfter;
    };
    const QString poorNetwork = QStringLiteral("网络环境不佳，请稍候重试！");
    // An empty body and a connection reset both end in the same network message and no countdown.
    const Case cases[] = {
        {"no number", "", {}, StatusOverlay::Mode::Error, "请先填写手机号!", false, ""},
        {"no mobile number", "12800138000", {}, StatusOverlay::Mode::Error, "请填写正确的手机号!", false, ""},
        {"an unknown member", "13912345678", {}, StatusOverlay::Mode::Error, "该手机号尚未注册", false, "13912345678"},
        {"sent", kDemoPhone, {}, StatusOverlay::Mode::Success, "验证码已发送（测试验证码：123456）", true, kDemoPhone},
        {"an empty body", kDemoPhone, {{"body", ""}}, StatusOverlay::Mode::Error, poorNetwork, false, kDemoPhone},
        {"a dead network",
         kDemoPhone,
         {{"action", "reset"}},
         StatusOverlay::Mode::Error,
         poorNetwork,
         false,
         kDemoPhone},
    };
    ASSERT_NO_FATAL_FAILURE(openForm(Which::Recovery));
    // The password is typed once so every case can check that the code request leaves it alone.
    typeInto(field("pwdTextFD"), "newpass");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sharedStub().reset());
        if (!c.fault.isEmpty())
            sharedStub().setFault("/message/sendMessage", c.fault);
        // Ending the previous countdown and dismissing the previous overlay keeps the "sent" case
        // from leaking into the next wait.
        form->stopTimer();
        StatusOverlay::dismiss();
        // setText bypasses the typing rules, so an empty or non-mobile number reaches the action
        // unchanged.
        field("accountTextFD")->setText(c.phone);
        // The action itself: with such a number the button would be disabled.
        qobject_cast<TWKResetPwdStep1ViewController *>(form)->getVerifyCodeBtnTouchAction();
        ASSERT_TRUE(waitUntil([&] { return StatusOverlay::isShowing() && StatusOverlay::mode() == c.mode; }));
        EXPECT_EQ(StatusOverlay::status(), c.text);
        EXPECT_EQ(form->isDescCount(), c.counting);
        EXPECT_EQ(field("accountTextFD")->text(), c.phoneAfter);
        EXPECT_EQ(field("pwdTextFD")->text(), "newpass") << "the recovery keeps the password fields";
        // When the number is missing or cleared, the form refocuses the number field and never
        // calls the service.
        if (c.phone.isEmpty() || c.phoneAfter.isEmpty()) {
            EXPECT_TRUE(field("accountTextFD")->isEditing());
            EXPECT_TRUE(sharedStub().requests("/message/sendMessage").isEmpty());
        } else {
            const QJsonObject sent = sharedStub().lastRequest("/message/sendMessage").value("params").toObject();
            // Recovery sends operate_type "2"; registration sends "1".
            EXPECT_EQ(sent.value("operate_type").toString(), "2");
            EXPECT_EQ(sent.value("mobile").toString(), c.phone);
        }
    }
}

// The code is asked for after both passwords are typed, checking that the request keeps them.
TEST_F(RecoveryFormTest, ARecoveredPasswordLogsInAndTheStoredRecordStaysUntouched)
{
    ASSERT_NO_FATAL_FAILURE(openForm(Which::Recovery));
    typeInto(field("accountTextFD"), kDemoPhone);
    typeInto(field("pwdTextFD"), "Newpass1");
    typeInto(field("repeatPwdFD"), "Newpass1");
    QTest::mouseClick(verifyButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return form->isDescCount(); }));
    EXPECT_EQ(field("repeatPwdFD")->text(), "Newpass1") << "the code request leaves the passwords";
    typeInto(field("verifyTextFD"), "123456");
    saveGallery(delegate->window(), "recovery_form_filled");
    // Waiting for the "sent" overlay to go first means the later overlay check sees only what the
    // submission shows.
    ASSERT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }));
    ASSERT_TRUE(mainButton->isEnabled());
    QTest::mouseClick(mainButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
    EXPECT_FALSE(StatusOverlay::isShowing()) << "no overlay while the recovery runs";
    EXPECT_EQ(showingModalText(), "密码已重置，请用新密码登录");
    const QJsonObject params = sharedStub().lastRequest("/user/find_passwd").value("params").toObject();
    // QJsonObject::keys is sorted, so this is the exact set of four parameters in alphabetical
    // order.
    EXPECT_EQ(params.keys(), QStringList({"check_code", "new_pwd", "phone_num", "sign_pwd"}));
    EXPECT_EQ(params.value("new_pwd").toString(), "Newpass1");
    // The form stays on top while the success alert shows; the pop to the login form follows the
    // alert's button.
    EXPECT_EQ(top<SmsCodeFormViewController>(), form) << "the form stays until the alert closes";
    ASSERT_TRUE(tapModalButton("确定"));
    ASSERT_TRUE(waitUntil([&] { return top<TWKLoginViewController>() == login; }));

    // The record stored by SetUp is unchanged: the old password, 60 seconds, and no auto-login, so
    // the recovery writes nothing to it.
    EXPECT_EQ(LoginRecord::account(), kDemoPhone);
    EXPECT_EQ(LoginRecord::password(), "demo1234");
    EXPECT_EQ(LoginRecord::secondsSinceLastLogin(), 60);
    EXPECT_FALSE(LoginRecord::canAutoLogin());

    // The login form is used only once the navigation stack has stopped moving.
    ASSERT_TRUE(waitForStackAtRest());
    FormTextField *password = login->findChild<FormTextField *>("userPWDTextField");
    typeInto(login->findChild<FormTextField *>("userAccTextField"), kDemoPhone);
    typeInto(password, "Newpass1");
    // Logging in with the new password reaches the main interface, so the stub took the recovered
    // password.
    QTest::mouseClick(login->findChild<StateButton *>("loginBtn"), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return mainInterfaceShows(); }));
}

// Each case ends with the form still on top, the password field as typed and the stored password
// untouched.
TEST_F(RecoveryFormTest, ARecoveryTheServiceDoesNotTakeLeavesTheForm)
{
    struct Case
    {
        const char *name;
        QString phone;
        QString password;
        QString confirmation;
        QJsonObject fault;
        Shown shown;
        QString text;
    };
    const QString mismatch = QStringLiteral("两次输入的密码不一致，请重新输入！");
    const QString poorNetwork = QStringLiteral("网络环境不佳，请稍候重试！");
    // The comparison is case-sensitive. With a ten-digit number the mismatch shows nothing. After
    // the stub reset no code was sent, so "123456" is refused. The 5000 answer appears only as an
    // alert here. A list body or a reset connection shows the network overlay.
    const Case cases[] = {
        {"different case", kDemoPhone, "Newpass1", "newpass1", {}, Shown::Alert, mismatch},
        {"different, with no number", "1380013800", "Newpass1", "newpass1", {}, Shown::Nothing, {}},
        {"a code never sent", kDemoPhone, "Newpass1", "Newpass1", {}, Shown::Alert, "验证码错误"},
        {"the forced-logout code is only a refusal here",
         kDemoPhone,
         "Newpass1",
         "Newpass1",
         {{"body", R"({"code":"5000","message":"账号异常"})"}},
         Shown::Alert,
         "账号异常"},
        {"a list", kDemoPhone, "Newpass1", "Newpass1", {{"body", "[]"}}, Shown::OverlayError, poorNetwork},
        {"a dead network", kDemoPhone, "Newpass1", "Newpass1", {{"action", "reset"}}, Shown::OverlayError, poorNetwork},
    };
    ASSERT_NO_FATAL_FAILURE(openForm(Which::Recovery));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sharedStub().reset());
        StatusOverlay::dismiss();
        if (!c.fault.isEmpty())
            sharedStub().setFault("/user/find_passwd", c.fault);
        // The code is typed without being requested; only the stub decides whether it is accepted.
        fill(c.phone, "123456", c.password, c.confirmation);
        // A row whose fields fail their rules leaves the button disabled; the action is then
        // called directly.
        if (mainButton->isEnabled())
            QTest::mouseClick(mainButton, Qt::LeftButton);
        else // reachable by itself: the button is enabled until the first edit
            qobject_cast<TWKResetPwdStep1ViewController *>(form)->doneAction();
        expectShown(c.shown, c.text);
        // Waiting past one transition gives a pop time to show before the top controller is
        // checked.
        QTest::qWait(ViewController::kTransitionMs + 50);
        EXPECT_EQ(top<SmsCodeFormViewController>(), form);
        EXPECT_EQ(field("pwdTextFD")->text(), c.password);
        // The service is called in every case except the mismatch and the silent case, so both
        // checks run before anything is sent.
        EXPECT_EQ(sharedStub().requests("/user/find_passwd").isEmpty(), c.text == mismatch || c.text.isEmpty());
    }
    // None of the refusals reached the stored record.
    EXPECT_EQ(LoginRecord::password(), "demo1234");
}

} // namespace

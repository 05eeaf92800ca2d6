// The account forms' requests: the SMS code on the registration and the recovery form, the
// registration, the password recovery and the password change. Each form is shown in a window
// of its own, filled in as a member would, and its button tapped.
#include "support/malformedreplies.h"

#include "loginstate.h"
#include "support/screenfixture.h"

#include "account/loginrecord.h"
#include "account/twkregisterviewcontoller.h"
#include "account/twkresetpasswordviewcontroller.h"
#include "account/twkresetpwdstep1viewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/service/failuretexts.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <memory>

namespace {

const QString kFormMemberPhone = QStringLiteral("13800138000");
const QString kFormMemberPassword = QStringLiteral("demo1234");
const QString kServerDown = QStringLiteral("服务器挂了吗？");

// One form in a window of its own, with the member's password in a keychain that lives in
// memory; the member known to the member state is the demo member.
class FormWindow : public ScreenFixture
{
public:
    explicit FormWindow(ViewController *screen) : form(screen)
    {
        openScreens({.window = ScreenWindow::WindowOnly});
        LoginRecord::saveLogin(kFormMemberPhone, kFormMemberPassword);
        showStack(screen);
        QTest::qWait(20);
    }

    FormTextField *field(const char *name) const
    {
        return form ? form->findChild<FormTextField *>(QLatin1String(name)) : nullptr;
    }
    void type(const char *name, const QString &text) const
    {
        FormTextField *f = field(name);
        ASSERT_TRUE(f) << name;
        QTest::keyClicks(f, text);
    }
    void tap(const char *name) const
    {
        auto *button = form ? form->findChild<StateButton *>(QLatin1String(name)) : nullptr;
        ASSERT_TRUE(button && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    QPointer<ViewController> form;
};

// The stub's record of an SMS code sent to the number for the purpose ("1" registration, "2"
// recovery), as its code request leaves it.
QJsonObject smsCodeSent(const QString &purpose, const QString &phone)
{
    return {{QStringLiteral("smsCodes"), QJsonObject{{purpose + QLatin1Char(':') + phone, QStringLiteral("123456")}}}};
}

bool answeredWithSuccess(MalformedReply row)
{
    return row == MalformedReply::DataWrongType || row == MalformedReply::LargeBody;
}

// A form's button: its fields typed in, the button tapped. What it shows: a refusal's message
// in an envelope whose code is no text, the success rows (a "0000" without the data a form
// reads) as the form treats them, and the form's text for anything that is no envelope or no
// answer. The login state stays; verify checks what the form shows afterwards.
struct FormButton
{
    QString path;
    std::function<ViewController *()> make;
    QList<std::pair<const char *, QString>> typed;
    const char *button;
    QString unusable;
    ExpectedOutcome success;
    std::function<void(const FormWindow &, MalformedReply)> verify;
};

ReplyHandlerCase formButtonCase(const FormButton &form)
{
    auto app = std::make_shared<std::unique_ptr<FormWindow>>();
    ReplyHandlerCase handler;
    handler.path = form.path;
    handler.setUp = [app, form] {
        *app = std::make_unique<FormWindow>(form.make());
        for (const auto &[field, text] : form.typed)
            (*app)->type(field, text);
    };
    handler.trigger = [app, button = form.button] { (*app)->tap(button); };
    handler.expect = [form](MalformedReply row) {
        const ExpectedOutcome unusable = ExpectedOutcome::message(form.unusable);
        return outcomeByKind(row, form.success, unusable, unusable);
    };
    handler.memberState = [app] { return loginStateWithKeychain((*app)->keychain); };
    handler.verify = [app, verify = form.verify](MalformedReply row) {
        ASSERT_TRUE((*app)->form) << "the form stays";
        verify(**app, row);
    };
    handler.tearDown = [app] { app->reset(); };
    return handler;
}

// The code button: an error text for whatever is no "0000"; the success rows start the
// countdown with an empty success text.
template<class Form>
ReplyHandlerCase smsCodeCase(const QString &phone)
{
    ReplyHandlerCase handler = formButtonCase({
        .path = QStringLiteral("/message/sendMessage"),
        .make = [] { return new Form; },
        .typed = {{"accountTextFD", phone}},
        .button = "getVerifyBtn",
        .unusable = FailureTexts::PoorNetwork,
        .success = ExpectedOutcome::silence(),
        .verify =
            [phone](const FormWindow &app, MalformedReply row) {
                auto *form = qobject_cast<SmsCodeFormViewController *>(app.form.data());
                ASSERT_TRUE(form);
                EXPECT_EQ(form->isDescCount(), answeredWithSuccess(row));
                EXPECT_EQ(app.field("accountTextFD")->text(), phone);
            },
    });
    // The service's own message says the code went out.
    handler.written = [](const QStringList &shown) {
        return std::any_of(shown.cbegin(), shown.cend(),
                           [](const QString &text) { return text.startsWith(QStringLiteral("验证码已发送")); });
    };
    return handler;
}

} // namespace

TWK_WRITE_HANDLER(RegistrationSmsCode)
{
    return smsCodeCase<TWKRegisterViewContoller>(QStringLiteral("13912345678"));
}

TWK_WRITE_HANDLER(RecoverySmsCode)
{
    return smsCodeCase<TWKResetPwdStep1ViewController>(kFormMemberPhone);
}

// The register button: nobody is logged in and nothing is stored, also for a success that names
// no member.
TWK_WRITE_HANDLER(RegisterButton)
{
    ReplyHandlerCase handler = formButtonCase({
        .path = QStringLiteral("/userreg/register"),
        .make = [] { return new TWKRegisterViewContoller; },
        .typed = {{"accountTextFD", QStringLiteral("13912345678")},
                  {"verifyTextFD", QStringLiteral("123456")},
                  {"qqTextFD", QStringLiteral("12345678")},
                  {"pwdTextFD", QStringLiteral("Abc123")},
                  {"repeatPwdFD", QStringLiteral("Abc123")}},
        .button = "registerBtn",
        .unusable = FailureTexts::PoorNetwork,
        .success = ExpectedOutcome::message(FailureTexts::PoorNetwork),
        .verify =
            [](const FormWindow &app, MalformedReply) {
                QTest::qWait(200);
                // A check asked meanwhile has been answered, so the stub has seen it.
                EXPECT_TRUE(waitForNoRequestRunning());
                EXPECT_TRUE(sharedStub().requests(QStringLiteral("/userreg/check_login_log")).isEmpty());
                EXPECT_EQ(app.field("pwdTextFD")->text(), QStringLiteral("Abc123")) << "the form keeps its fields";
            },
    });
    handler.written = [](const QStringList &shown) { return shown.contains(QStringLiteral("注册成功！")); };
    handler.serviceState = smsCodeSent(QStringLiteral("1"), QStringLiteral("13912345678"));
    return handler;
}

// The recovery's "完成": the answer's message in an alert (empty for the success rows).
TWK_WRITE_HANDLER(RecoveryDoneButton)
{
    ReplyHandlerCase handler = formButtonCase({
        .path = QStringLiteral("/user/find_passwd"),
        .make = [] { return new TWKResetPwdStep1ViewController; },
        .typed = {{"accountTextFD", kFormMemberPhone},
                  {"verifyTextFD", QStringLiteral("123456")},
                  {"pwdTextFD", QStringLiteral("Newpass1")},
                  {"repeatPwdFD", QStringLiteral("Newpass1")}},
        .button = "nextBtn",
        .unusable = FailureTexts::PoorNetwork,
        .success = ExpectedOutcome::silence(),
        .verify = [](const FormWindow &app,
                     MalformedReply) { EXPECT_EQ(app.field("pwdTextFD")->text(), QStringLiteral("Newpass1")); },
    });
    handler.written = [](const QStringList &shown) {
        return shown.contains(QStringLiteral("密码已重置，请用新密码登录"));
    };
    handler.serviceState = smsCodeSent(QStringLiteral("2"), kFormMemberPhone);
    return handler;
}

// The password change's "保存": the answer's message in an alert, "服务器挂了吗？" as an error
// for anything else. The stored password changes only when a success's alert is closed.
TWK_WRITE_HANDLER(PasswordChangeSaveButton)
{
    ReplyHandlerCase handler = formButtonCase({
        .path = QStringLiteral("user/reset_passwd"),
        .make = [] { return new TWKResetPassWordViewController; },
        .typed = {{"oldPwdFD", kFormMemberPassword},
                  {"nowPwdFD", QStringLiteral("Newpass9")},
                  {"repeatPwdFD", QStringLiteral("Newpass9")}},
        .button = "sendBt",
        .unusable = kServerDown,
        .success = ExpectedOutcome::silence(),
        .verify =
            [](const FormWindow &app, MalformedReply row) {
                const QString left = answeredWithSuccess(row) ? QString() : QStringLiteral("Newpass9");
                EXPECT_EQ(app.field("repeatPwdFD")->text(), left) << "emptied only by a success";
            },
    });
    handler.written = [](const QStringList &shown) { return shown.contains(QStringLiteral("密码修改成功")); };
    return handler;
}

/*
 * Opens the SMS-code forms the way a user does, starting from the login form, and hands the tests
 * the form, its two buttons and a text naming which validity flags are set. openForm must run
 * first, because field and flags read the form it stored.
 */
#include "codeformfixture.h"

#include "account/twkloginviewcontroller.h"
#include "account/twkregisterviewcontoller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "support/testenvironment.h"

#include <QTest>

void CodeFormTest::openForm(Which which)
{
    // With no delegate yet the application is launched; otherwise it goes back to a fresh login
    // form, and the short wait lets that happen before the login form is looked for.
    if (!delegate) {
        launch();
    } else {
        delegate->backToLoginView();
        QTest::qWait(50);
    }
    ASSERT_TRUE(waitForRoot([&] { return top<TWKLoginViewController>() != nullptr; }));
    login = top<TWKLoginViewController>();
    if (which == Which::Recovery)
        QTest::mouseClick(login->findChild<StateButton *>("forgetPWD"), Qt::LeftButton);
    else
        QTest::mouseClick(login->findChild<QVNavigationBar *>()->rightButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<SmsCodeFormViewController *>(topScreen()) != nullptr; }));
    form = qobject_cast<SmsCodeFormViewController *>(topScreen());
    ASSERT_TRUE(waitForStackAtRest());
    verifyButton = form->findChild<StateButton *>("getVerifyBtn");
    // The recovery form's main button is "nextBtn" and the registration form's is "registerBtn".
    mainButton = form->findChild<StateButton *>(which == Which::Recovery ? "nextBtn" : "registerBtn");
    ASSERT_TRUE(verifyButton && mainButton);
}

FormTextField *CodeFormTest::field(const char *name) const
{
    return form->findChild<FormTextField *>(QLatin1String(name));
}

QString CodeFormTest::flags() const
{
    auto *registration = qobject_cast<TWKRegisterViewContoller *>(form);
    QStringList set;
    // The qq flag exists only on a registration form, so on a recovery form it is always off. The
    // names set are joined with single spaces, for example "account verify pwd".
    const std::pair<const char *, bool> all[] = {
        {"account", form->accountOk()}, {"verify", form->verifyOk()},    {"qq", registration && registration->qqOk()},
        {"pwd", form->pwdOk()},         {"repeat", form->repeatPwdOk()},
    };
    for (const auto &[name, on] : all) {
        if (on)
            set.append(QLatin1String(name));
    }
    return set.join(QLatin1Char(' '));
}

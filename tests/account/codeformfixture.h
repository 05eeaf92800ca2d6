#pragma once

#include "support/appshellfixture.h"

#include <QString>

class FormTextField;
class SmsCodeFormViewController;
class StateButton;
class TWKLoginViewController;

// The forms with an SMS code, reached as a user reaches them from the login form: the password
// recovery by "忘记密码?", the registration by "快速注册".
class CodeFormTest : public AppShellTest
{
protected:
    enum class Which { Recovery, Registration };

    // Launches the application on first use, else goes back to a new login form; then opens the
    // form and waits until it has slid in.
    void openForm(Which which);

    FormTextField *field(const char *name) const;
    // The flags set now, by name: "account verify qq pwd repeat" ("qq" on the registration).
    QString flags() const;

    TWKLoginViewController *login = nullptr;
    SmsCodeFormViewController *form = nullptr;
    StateButton *verifyButton = nullptr;
    // "完成" or "立即注册".
    StateButton *mainButton = nullptr;
};

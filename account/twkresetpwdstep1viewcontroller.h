#pragma once

#include "account/smscodeformviewcontroller.h"

class ServiceEnvelope;

// Password recovery: the phone number confirmed by an SMS code and the new password typed twice.
// After the service has taken the new password the screen goes back to the login form; nothing
// is stored on the device.
//
// Object names for tests, besides those of SmsCodeFormViewController: "nextBtn".
class TWKResetPwdStep1ViewController final : public SmsCodeFormViewController
{
    Q_OBJECT

public:
    explicit TWKResetPwdStep1ViewController(QWidget *parent = nullptr);
    ~TWKResetPwdStep1ViewController() override;

    void viewDidLoad() override;

    void getVerifyCodeBtnTouchAction();
    void doneAction();

private:
    void recoveryReplied(const ServiceEnvelope &reply);
};

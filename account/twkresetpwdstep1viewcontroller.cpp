/*
 * Builds the password recovery form from SmsCodeFormViewController's phone-and-code row and
 * password fields. It posts the phone number, code and new password to /user/find_passwd.
 * doneAction drops taps while m_mainWrite is held and stops at mismatching passwords.
 * recoveryReplied shows the service's message and returns to the previous screen, but only after a
 * successful answer's alert is closed.
 */
#include "account/twkresetpwdstep1viewcontroller.h"
#include "account/logging.h"

#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"

#include <QPointer>

TWKResetPwdStep1ViewController::TWKResetPwdStep1ViewController(QWidget *parent)
    : SmsCodeFormViewController(CountdownLook::KeepsColour, QStringLiteral("2"), parent)
{
    m_mainWrite.setPath(QStringLiteral("/user/find_passwd"));
}

TWKResetPwdStep1ViewController::~TWKResetPwdStep1ViewController() = default;

void TWKResetPwdStep1ViewController::viewDidLoad()
{
    SmsCodeFormViewController::viewDidLoad();
    buildFrame(QStringLiteral("找回密码"));
    const int w = mainScreenBounds().width();
    // The code field's width has no + 5 here: on a 320-point screen it is (320 - 50) * 16 / 27 =
    // 160.
    buildVerifyCodeRow(QStringLiteral("请输入手机号"), (w - 50) * 16 / 27);
    connect(m_getVerifyBtn, &StateButton::clicked, this, &TWKResetPwdStep1ViewController::getVerifyCodeBtnTouchAction);
    addPasswordFields(120);
    StateButton *nextBtn = addMainButton(220, QStringLiteral("nextBtn"), QStringLiteral("完成"));
    connect(nextBtn, &StateButton::clicked, this, &TWKResetPwdStep1ViewController::doneAction);
    // The phone field takes focus on load.
    m_accountTextFD->becomeFirstResponder();
}

void TWKResetPwdStep1ViewController::getVerifyCodeBtnTouchAction()
{
    requestVerifyCode();
}

void TWKResetPwdStep1ViewController::doneAction()
{
    // Taps are ignored while the recovery request is held.
    if (m_mainWrite.isHeld())
        return;
    endEditing();
    if (!passwordsMatch()) {
        showPasswordMismatch();
        return;
    }
    QVariantMap parameters{
        {QStringLiteral("phone_num"), m_accountTextFD->text()},
        {QStringLiteral("check_code"), m_verifyTextFD->text()},
        {QStringLiteral("new_pwd"), m_pwdTextFD->text()},
    };
    // A network failure logs the error and shows the poor-network text for 1 s.
    m_mainWrite.postPath(
        this, QStringLiteral("/user/find_passwd"), md5(parameters),
        [this](const ServiceEnvelope &reply) { recoveryReplied(reply); },
        [](const ServiceError &error) {
            qCWarning(lcRecovery).noquote() << "find_passwd:" << error.toString();
            StatusOverlay::showErrorWithStatus(FailureTexts::PoorNetwork, 1.0);
        });
}

void TWKResetPwdStep1ViewController::recoveryReplied(const ServiceEnvelope &reply)
{
    // A reply without an object is shown like a network failure, with no alert.
    if (reply.kind() == ServiceEnvelope::Kind::NoObject) {
        StatusOverlay::showErrorWithStatus(FailureTexts::PoorNetwork, 1.0);
        return;
    }
    // "5000" too: nobody is logged in here who could be logged out.
    const bool recovered = reply.isSuccess();
    AlertView::showAlert(QString(), reply.message(), QStringLiteral("确定"), {},
                         [guard = QPointer<TWKResetPwdStep1ViewController>(this), recovered](int) {
                             // Goes back only on success, and only if the screen still exists when
                             // the alert closes.
                             if (recovered && guard)
                                 guard->backToPreView();
                         });
}

/*
 * Builds the registration form on top of SmsCodeFormViewController's phone-and-code row and
 * password fields. It adds a QQ field and an optional invitation code, and sends the form to
 * /userreg/register. The QQ length check feeds otherFlagsSet, and the invitation field is declared
 * optional. Asking for a new SMS code clears the code and both passwords. A tap on the register
 * button is dropped while m_mainWrite is held; otherwise the passwords are compared and the signed
 * form is posted. registerReplied then adopts the login and shows the success alert, whose button
 * opens the main view.
 */
#include "account/twkregisterviewcontoller.h"

#include "account/accountshell.h"
#include "account/logging.h"
#include "account/loginsession.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "platform/notificationcenter.h"
#include "platform/serviceaddress.h"
#include "platform/usageanalyticsclient.h"

TWKRegisterViewContoller::TWKRegisterViewContoller(QWidget *parent)
    : SmsCodeFormViewController(CountdownLook::Greyed, QStringLiteral("1"), parent)
{
    // The guard's path is the same one that registerBtCliced posts to.
    m_mainWrite.setPath(QStringLiteral("/userreg/register"));
}

TWKRegisterViewContoller::~TWKRegisterViewContoller() = default;

void TWKRegisterViewContoller::viewDidLoad()
{
    SmsCodeFormViewController::viewDidLoad();
    buildFrame(QStringLiteral("注册"));
    const int w = mainScreenBounds().width();
    // The code field's width on a 320-point screen is (320 - 50) * 16 / 27 + 5 = 165; the recovery
    // form uses the same formula without the + 5.
    buildVerifyCodeRow(QStringLiteral("请输入手机号码"), (w - 50) * 16 / 27 + 5);
    connect(m_getVerifyBtn, &StateButton::clicked, this, &TWKRegisterViewContoller::getVerifyCodeBtnTouchEvent);

    m_qqTextFD = addField(120, QStringLiteral("qqTextFD"), QStringLiteral("请填写常用QQ"));
    m_qqTextFD->setDigitsOnly(true);
    // The two password fields start at y 170, between the QQ field at 120 and the invitation field
    // at 270.
    addPasswordFields(170);
    m_invitationFD = addField(270, QStringLiteral("invitationFD"), QStringLiteral("邀请码，非必填"));
    m_invitationFD->setDigitsOnly(true);

    StateButton *registerBtn = addMainButton(320, QStringLiteral("registerBtn"), QStringLiteral("立即注册"));
    connect(registerBtn, &StateButton::clicked, this, &TWKRegisterViewContoller::registerBtCliced);
}

void TWKRegisterViewContoller::viewWillAppear(bool animated)
{
    SmsCodeFormViewController::viewWillAppear(animated);
    // Each appearance starts with an empty phone number and code and a disabled code button,
    // whatever was left from a previous visit.
    m_accountTextFD->setText(QString());
    m_verifyTextFD->setText(QString());
    m_getVerifyBtn->setTitle(QStringLiteral("获取验证码"), StateButton::State::Disabled);
    m_getVerifyBtn->setEnabled(false);
}

void TWKRegisterViewContoller::viewDidDisappear(bool animated)
{
    SmsCodeFormViewController::viewDidDisappear(animated);
    // Leaving the screen stops the code countdown and hides any status overlay a request still
    // shows.
    stopTimer();
    StatusOverlay::dismiss();
}

bool TWKRegisterViewContoller::changeOtherField(FormTextField *field, const QString &newText)
{
    if (field == m_qqTextFD) {
        // More than 11 characters refuses the edit. From 4 to 11 characters m_qqOk is true, and
        // otherFlagsSet reports it to the base class. Example: a fifth digit typed into "1234"
        // keeps it true; deleting back to "123" sets it false.
        if (newText.size() > 11)
            return false;
        m_qqOk = newText.size() >= 4;
    }
    // Edits of any field other than the QQ field are accepted here unchanged.
    return true;
}

void TWKRegisterViewContoller::endEditing()
{
    SmsCodeFormViewController::endEditing();
    m_qqTextFD->resignFirstResponder();
    m_invitationFD->resignFirstResponder();
}

void TWKRegisterViewContoller::didBeginEditing(FormTextField *field)
{
    // The small phones' keyboard would cover the lower fields: the form scrolls them into view.
    const QString model = OperatorCenter::shareInstance()->platformType();
    const bool small = model.contains(QLatin1String("iPhone 4")) || model.contains(QLatin1String("iPhone 5"));
    const int h = mainScreenBounds().height();
    // Example on a 480-point-high screen: the repeat field gives content height 520 and offset 353
    // - 224 = 129, and the invitation field gives 570 and 179. Every other case restores height h
    // - 64 with no offset.
    if (small && field == m_repeatPwdFD)
        setScrollRoom(h + 40, 353 - (h - 256), true);
    else if (small && field == m_invitationFD)
        setScrollRoom(h + 90, 353 - (h - 256) + 50, true);
    else
        setScrollRoom(h - 64, 0, false);
}

void TWKRegisterViewContoller::didEndEditing(FormTextField *)
{
    // Only a shifted form is reset, so ending an edit on an unshifted form leaves the offset as it
    // is.
    if (m_isChange_y)
        setScrollRoom(mainScreenBounds().height() - 64, 0, false);
}

void TWKRegisterViewContoller::setScrollRoom(qreal contentHeight, qreal offset, bool shifted)
{
    scrollView()->setContentSize(QSizeF(0, contentHeight));
    scrollView()->setContentOffset(QPointF(0, offset));
    // Recorded so that didEndEditing knows whether there is a shift to undo.
    m_isChange_y = shifted;
}

void TWKRegisterViewContoller::getVerifyCodeBtnTouchEvent()
{
    requestVerifyCode();
}

void TWKRegisterViewContoller::willRequestVerifyCode()
{
    // A new code makes the old one and the passwords typed with it void; the flags stay.
    m_verifyTextFD->setText(QString());
    m_pwdTextFD->setText(QString());
    m_repeatPwdFD->setText(QString());
}

void TWKRegisterViewContoller::registerBtCliced()
{
    // A second tap while the register request is held is ignored.
    if (m_mainWrite.isHeld())
        return;
    m_accountTextFD->resignFirstResponder();
    m_pwdTextFD->resignFirstResponder();
    const QString phone = m_accountTextFD->text();
    const QString qq = m_qqTextFD->text();
    const QString password = m_pwdTextFD->text();
    OperatorCenter *center = OperatorCenter::shareInstance();
    const QString model = center->platformType();
    // Mismatching passwords stop here, before the overlay shows or anything is sent.
    if (!passwordsMatch()) {
        showPasswordMismatch();
        return;
    }
    const QString invitation = m_invitationFD->text();
    // An empty invitation code is sent as "0", and the platform is always sent as "ios".
    QVariantMap parameters{
        {QStringLiteral("phone_id"), center->udid()},
        {QStringLiteral("platform"), QStringLiteral("ios")},
        {QStringLiteral("phonemodel"), model},
        {QStringLiteral("phone_num"), phone},
        {QStringLiteral("qq"), qq},
        {QStringLiteral("password"), password},
        {QStringLiteral("invite_id"), invitation.isEmpty() ? QStringLiteral("0") : invitation},
        {QStringLiteral("check_code"), m_verifyTextFD->text()},
    };
    StatusOverlay::show();
    // phone and password are captured by value for registerReplied. A network failure only logs
    // the error and shows the poor-network text.
    m_mainWrite.postPath(
        this, QStringLiteral("/userreg/register"), md5(parameters),
        [this, phone, password](const ServiceEnvelope &reply) { registerReplied(reply, phone, password); },
        [](const ServiceError &error) {
            qCWarning(lcRegister).noquote() << "register:" << error.toString();
            StatusOverlay::dismissWithError(FailureTexts::PoorNetwork);
        });
}

void TWKRegisterViewContoller::registerReplied(const ServiceEnvelope &reply, const QString &phone,
                                               const QString &password)
{
    // An empty id means the reply was not accepted, and nothing further happens here; otherwise
    // the id is kept for user_id().
    const QString userId = LoginSession::acceptedUserId(reply, StatusOverlay::kDefaultDelay);
    if (userId.isEmpty())
        return;
    m_user_id = userId;
    // The analytics event carries the build's channel and the new id.
    UsageAnalyticsClient::shared().logEvent(
        QStringLiteral("register"),
        {{QStringLiteral("Channel"), QLatin1String(AccountShell::Channel)}, {QStringLiteral("userid"), userId}});
    // The record keeps what was registered, even if the fields changed while the request ran.
    LoginSession::adoptLogin({
        .userId = userId,
        .phoneNumber = phone,
        .saveLoginInfo = [phone, password] { LoginSession::saveFormLogin(phone, password); },
        .checkUnanswered = [] { StatusOverlay::showErrorWithStatus(QStringLiteral("服务器挂了吗？"), 0.5); },
        .mainViewDelay = std::nullopt,
    });
    AccountShell *shell = AccountShell::current();
    // No main-view delay is passed to adoptLogin; the main view comes from the alert's button
    // instead. The callback is taken before the alert shows, and with no current shell it is
    // empty, so the button only closes the alert.
    std::function<void()> showMain = shell ? shell->pendingMainViewDisplay() : std::function<void()>();
    AlertView::showAlert(QStringLiteral("恭喜"), QStringLiteral("注册成功！"), QStringLiteral("确定"), {},
                         [showMain](int) {
                             if (showMain)
                                 showMain();
                         });
    // The overlay is dismissed once the alert is up.
    StatusOverlay::dismiss();
}

QUrl TWKRegisterViewContoller::agreementUrl()
{
    // The host is read from Config on each call.
    return QUrl(addressUnder(Config::instance().value(QLatin1String(Config::AgreementHost)),
                             QStringLiteral("static/html/protocol.html")));
}

void TWKRegisterViewContoller::rtLabel(RichTextLabel *, const QUrl &)
{
    // Without a navigation controller the link does nothing.
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *agreement =
        new TWKCustemWebViewController(QStringLiteral("Tarnwick注册协议"), 1, agreementUrl().toString(), true, false);
    // The agreement page hides the bottom bar and is pushed with animation.
    agreement->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(agreement, true);
}

void TWKRegisterViewContoller::registerAndCheckSucceess()
{
    // The notification is posted even when there is no navigation controller to pop.
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewControllerAnimated(true);
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("LoginSucceedNotification"));
}

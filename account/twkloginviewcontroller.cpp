/*
 * Builds the phone-and-password login form and drives it. Edits in the two fields set two flags,
 * and these flags alone enable the login button. loginAction posts through LoginSession with this
 * screen as context and hands an accepted reply to LoginSession::adoptLogin, together with
 * callbacks. viewDidLoad builds the bar and the form before it runs checkLastLogin, so
 * setLastLoginedAccount must be called before the view loads for the number to be prefilled. The
 * bar's buttons and the forget button move between screens through the navigation controller.
 */
#include "account/twkloginviewcontroller.h"

#include "account/accountform.h"
#include "account/loginsession.h"
#include "account/twkregisterviewcontoller.h"
#include "account/twkresetpwdstep1viewcontroller.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/failuretexts.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "platform/dispatch.h"

#include <QPointer>

TWKLoginViewController::TWKLoginViewController(QWidget *parent) : CustomViewController(parent) {}

TWKLoginViewController::~TWKLoginViewController() = default;

void TWKLoginViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    initializedNavigationBar();
    initMainScroll();
    checkLastLogin();
}

void TWKLoginViewController::initializedNavigationBar()
{
    fillBackground(this, Palette::PageBackground);
    addTopStrip(this);
    m_navigationBar = new QVNavigationBar(QRectF(), QStringLiteral("登录"), QPixmap(), QString(), QPixmap(),
                                          QStringLiteral("快速注册"), this);
    // The screen is captured weakly; if it is destroyed before the deferred call runs, the tap is
    // dropped.
    QPointer<TWKLoginViewController> guard(this);
    m_navigationBar->handleOperationBlock([guard](QVNavigationBar *, unsigned index) {
        // The action is posted to the main thread instead of running inside the bar's callback.
        dispatchMain([guard, index] {
            if (!guard)
                return;
            // Index 1 opens the registration and index 0 goes back; any other index does nothing.
            if (index == 1)
                guard->goToRegister();
            else if (index == 0)
                guard->backToPreView();
        });
    });
}

void TWKLoginViewController::initMainScroll()
{
    const QRect screen = mainScreenBounds();
    const int w = screen.width();
    m_scrollView = AccountForm::addFormScrollView(this, this, QStringLiteral("scrollView"));
    QWidget *content = m_scrollView->contentView();

    m_userAccTextField = new FormTextField(content);
    m_userAccTextField->setObjectName(QStringLiteral("userAccTextField"));
    m_userAccTextField->setGeometry(25, 20, w - 50, 40);
    AccountForm::styleField(m_userAccTextField, QStringLiteral("手机号码"));
    m_userAccTextField->setFont(systemFontOfSize(15));
    m_userAccTextField->setDigitsOnly(true);
    m_userAccTextField->setDelegate(this);

    m_userPWDTextField = new FormTextField(content);
    m_userPWDTextField->setObjectName(QStringLiteral("userPWDTextField"));
    m_userPWDTextField->setGeometry(25, 70, w - 50, 40);
    AccountForm::styleField(m_userPWDTextField, QStringLiteral("密码"));
    m_userPWDTextField->setSecureTextEntry(true);
    m_userPWDTextField->setDelegate(this);

    m_loginBtn = new StateButton(QStringLiteral("登录"), content);
    m_loginBtn->setObjectName(QStringLiteral("loginBtn"));
    m_loginBtn->setGeometry(25, 122, w - 50, 40);
    m_loginBtn->setCornerRadius(4);
    m_loginBtn->setTitleColor(Qt::white);
    connect(m_loginBtn, &StateButton::clicked, this, &TWKLoginViewController::loginAction);
    // This runs once the button exists, so that the button starts disabled and grey.
    updateLoginButton();

    const QString forgetTitle = QStringLiteral("忘记密码?");
    // The width is the title measured at size 13 in a 30-high box, plus 5, and the button is
    // right-aligned 25 from the edge. A 60-wide title on a 375-wide screen gives width 65 at x
    // 285.
    const int width = qRound(OperatorCenter::shareInstance()->textWidthForHeight(30, 13, forgetTitle)) + 5;
    m_forgetPWD = new StateButton(forgetTitle, content);
    m_forgetPWD->setObjectName(QStringLiteral("forgetPWD"));
    m_forgetPWD->setGeometry(w - 25 - width, 160, width, 30);
    m_forgetPWD->setTitleFont(systemFontOfSize(15));
    m_forgetPWD->setTitleColor(Palette::DarkText);
    connect(m_forgetPWD, &StateButton::clicked, this, &TWKLoginViewController::forgetAction);
}

void TWKLoginViewController::checkLastLogin()
{
    // A stored account counts as done when isCurrentStringAvailable accepts it, without the mobile
    // check used on edits. The password flag stays false, so the button stays disabled until a
    // password is typed.
    if (OperatorCenter::shareInstance()->isCurrentStringAvailable(m_lastLoginedAccount)) {
        m_userAccTextField->setText(m_lastLoginedAccount);
        m_accIsEnd = true;
    }
    updateLoginButton();
}

bool TWKLoginViewController::shouldChangeCharactersInRange(FormTextField *field, TextRange range,
                                                           const QString &replacement)
{
    const QString newText = field->text().replace(range.location, range.length, replacement);
    if (field == m_userAccTextField && newText.size() > 11)
        return false;
    // A password edit is refused by where it starts (position 21 or later), not by the length of
    // the resulting text.
    if (field == m_userPWDTextField && range.location >= 21)
        return false;
    if (field == m_userAccTextField)
        m_accIsEnd = OperatorCenter::shareInstance()->isCurrentMobileNumAvailable(newText);
    // The password counts as done only between 6 and 20 characters.
    if (field == m_userPWDTextField)
        m_pwdIsEnd = newText.size() >= 6 && newText.size() <= 20;
    updateLoginButton();
    return true;
}

void TWKLoginViewController::updateLoginButton()
{
    // Only edits and checkLastLogin change the two flags; the button depends on nothing else.
    const bool enabled = m_accIsEnd && m_pwdIsEnd;
    m_loginBtn->setEnabled(enabled);
    m_loginBtn->setBackgroundColor(enabled ? Palette::Accent : Palette::DisabledButton);
}

void TWKLoginViewController::scrollViewTouchesBegan(QVTouchScrollview *, const QPointF &, QMouseEvent *)
{
    endEditing();
}

void TWKLoginViewController::endEditing()
{
    m_userAccTextField->resignFirstResponder();
    m_userPWDTextField->resignFirstResponder();
}

void TWKLoginViewController::loginAction()
{
    // Editing ends first, so no field keeps focus while an alert or the overlay is shown.
    endEditing();
    const QString phoneNumber = m_userAccTextField->text();
    const QString password = m_userPWDTextField->text();
    // With a bad number nothing is sent. The password-length alert follows only when the password
    // is also out of range.
    if (!OperatorCenter::shareInstance()->isCurrentMobileNumAvailable(phoneNumber)) {
        AlertView::showAlert(QString(), QStringLiteral("请输入正确的手机号码!"));
        if (password.size() < 6 || password.size() > 20)
            AlertView::showAlert(QString(), QStringLiteral("密码格式为6-20位！"));
        return;
    }
    StatusOverlay::show();
    LoginSession::postLogin(
        this, phoneNumber, password,
        [this, phoneNumber](const ServiceEnvelope &reply) { loginReplied(reply, phoneNumber); },
        [](const ServiceError &) { StatusOverlay::dismissWithError(FailureTexts::PoorNetwork, 1.0); });
}

void TWKLoginViewController::loginReplied(const ServiceEnvelope &reply, const QString &phoneNumber)
{
    // An empty id means the reply was not accepted, and this screen does nothing more.
    const QString userId = LoginSession::acceptedUserId(reply, 1.0);
    if (userId.isEmpty())
        return;
    StatusOverlay::dismissWithSuccess(QStringLiteral("登录成功"), 0.5);
    // adoptLogin gets the callbacks that store the login record and report an unanswered check,
    // along with the delay before the main interface.
    LoginSession::adoptLogin({
        .userId = userId,
        .phoneNumber = phoneNumber,
        .saveLoginInfo = [this] { saveLoginInfo(); },
        .checkUnanswered = [] { StatusOverlay::showErrorWithStatus(QStringLiteral("网络不给力，请稍后再试.."), 0.5); },
        .mainViewDelay = 1.0,
    });
    // The success text is seen only while the overlay fades out.
    StatusOverlay::dismiss();
}

void TWKLoginViewController::saveLoginInfo()
{
    // The texts are read from the fields at the moment adoptLogin calls this, not taken from what
    // loginAction sent.
    LoginSession::saveFormLogin(m_userAccTextField->text(), m_userPWDTextField->text());
}

void TWKLoginViewController::forgetAction()
{
    // Without a navigation controller, the tap does nothing.
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(new TWKResetPwdStep1ViewController, true);
}

void TWKLoginViewController::goToRegister()
{
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(new TWKRegisterViewContoller, true);
}

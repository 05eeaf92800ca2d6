/*
 * Implements the shared SMS-code form. The builders lay out the fields and buttons with this
 * object as their delegate, and each proposed edit runs shouldChangeCharactersInRange, which
 * updates that field's flag and then the main button. The code button's action is
 * requestVerifyCode, which posts through m_codeWrite and, on a successful reply, starts a
 * countdown on a QTimer that the screen owns. While m_isDescCount is set, the phone field can be
 * neither edited nor cleared. refreshDescCount ends the countdown and restores the button. The
 * builders must run before any edit or touch, because the handlers use the fields and buttons
 * without checking them.
 */
#include "account/smscodeformviewcontroller.h"

#include "account/accountform.h"
#include "account/logging.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"

#include <QPointer>
#include <QTimer>

namespace {

const QString kGetVerifyTitle = QStringLiteral("获取验证码");

// This title is set only for the Disabled state, because the button stays disabled for the whole
// countdown.
QString countdownTitle(qint64 seconds)
{
    return QStringLiteral("%1秒后重新获取").arg(seconds);
}

} // namespace

// The code guard is built with the send-message path and the operate type; m_mainWrite starts with
// an empty path, which the subclass gives.
SmsCodeFormViewController::SmsCodeFormViewController(CountdownLook look, const QString &operateType, QWidget *parent)
    : CustomViewController(parent),
      m_codeWrite(QStringLiteral("/message/sendMessage"), WriteGuard::Reload::None, operateType), m_look(look),
      m_operateType(operateType)
{}

SmsCodeFormViewController::~SmsCodeFormViewController() = default;

void SmsCodeFormViewController::buildFrame(const QString &title)
{
    setTitle(title);
    fillBackground(this, Qt::white);
    m_navigationBar = addBackNavigationBar(this, title);
    m_mainScrol = AccountForm::addFormScrollView(this, this, QStringLiteral("mainScrol"));
}

FormTextField *SmsCodeFormViewController::addField(int y, const QString &objectName, const QString &placeholder)
{
    auto *field = new FormTextField(m_mainScrol->contentView());
    field->setObjectName(objectName);
    field->setGeometry(25, y, mainScreenBounds().width() - 50, 40);
    AccountForm::styleField(field, placeholder);
    field->setFont(systemFontOfSize(15));
    // Every field reports to this screen, so its edits, clears and focus requests run the rules
    // below.
    field->setDelegate(this);
    return field;
}

void SmsCodeFormViewController::buildVerifyCodeRow(const QString &phonePlaceholder, int codeWidth)
{
    const int w = mainScreenBounds().width();
    m_accountTextFD = addField(20, QStringLiteral("accountTextFD"), phonePlaceholder);
    m_accountTextFD->setDigitsOnly(true);

    m_verifyTextFD = addField(70, QStringLiteral("verifyTextFD"), QStringLiteral("请填写验证码"));
    // Only the width changes; the field keeps the x 25 and y 70 that addField gave it.
    m_verifyTextFD->resize(codeWidth, 40);
    m_verifyTextFD->setClearButtonMode(FormTextField::ClearButtonMode::Never);

    // The button fills the rest of the row, from 15 past the code field to 25 from the right edge.
    // On a 375-wide screen with codeWidth 200 it sits at x 215 and is 135 wide.
    const int buttonX = codeWidth + 15;
    m_getVerifyBtn = new StateButton(kGetVerifyTitle, m_mainScrol->contentView());
    m_getVerifyBtn->setObjectName(QStringLiteral("getVerifyBtn"));
    m_getVerifyBtn->setGeometry(buttonX, 70, w - buttonX - 25, 40);
    m_getVerifyBtn->setTitleFont(systemFontOfSize(16));
    m_getVerifyBtn->setTitleColor(Qt::white);
    m_getVerifyBtn->setCornerRadius(4);
    // The code button starts disabled; only a phone number that passes the mobile check enables
    // it.
    setVerifyButtonEnabled(false);
    m_codeWrite.showHeldOn(m_getVerifyBtn);

    AccountForm::addSeam(m_mainScrol->contentView(), buttonX, 70);
}

void SmsCodeFormViewController::addPasswordFields(int y)
{
    m_pwdTextFD = addField(y, QStringLiteral("pwdTextFD"), QStringLiteral("请输入密码，6-20位字符"));
    m_pwdTextFD->setSecureTextEntry(true);
    m_repeatPwdFD = addField(y + 50, QStringLiteral("repeatPwdFD"), QStringLiteral("确认密码"));
    m_repeatPwdFD->setSecureTextEntry(true);
}

StateButton *SmsCodeFormViewController::addMainButton(int y, const QString &objectName, const QString &title)
{
    m_mainButton = new StateButton(title, m_mainScrol->contentView());
    m_mainButton->setObjectName(objectName);
    m_mainButton->setGeometry(25, y, mainScreenBounds().width() - 50, 40);
    m_mainButton->setTitleColor(Qt::white);
    m_mainButton->setCornerRadius(4);
    // The button is grey but still enabled: it stays clickable until the first accepted edit runs
    // updateMainButton.
    m_mainButton->setBackgroundColor(Palette::DisabledButton);
    m_mainWrite.showHeldOn(m_mainButton);
    return m_mainButton;
}

bool SmsCodeFormViewController::shouldBeginEditing(FormTextField *field)
{
    // The number the code went to stays while the code is valid.
    return !(field == m_accountTextFD && m_isDescCount);
}

bool SmsCodeFormViewController::shouldChangeCharactersInRange(FormTextField *field, TextRange range,
                                                              const QString &replacement)
{
    // The rules see the text as it would be after the edit. For example, replacing location 3,
    // length 2 of "1381234" with "9" gives "138934".
    const QString newText = field->text().replace(range.location, range.length, replacement);
    if (field == m_accountTextFD) {
        // A phone number longer than 11 characters is refused outright, and every flag and button
        // stays as it was.
        if (newText.size() > 11)
            return false;
        m_accountOk = OperatorCenter::shareInstance()->isCurrentMobileNumAvailable(newText);
        // An invalid number always disables the code button; a valid one enables it only when no
        // countdown is running.
        if (!m_accountOk)
            setVerifyButtonEnabled(false);
        else if (!m_isDescCount)
            setVerifyButtonEnabled(true);
    } else if (field == m_verifyTextFD) {
        if (newText.size() > 6)
            return false;
        // The code counts as done at exactly six characters; five or fewer clears the flag.
        m_verifyOk = newText.size() == 6;
    } else if (field == m_pwdTextFD || field == m_repeatPwdFD) {
        // Each password entry is capped at 20 characters and passes from 6 on. The two entries are
        // not compared here.
        if (newText.size() > 20)
            return false;
        (field == m_pwdTextFD ? m_pwdOk : m_repeatPwdOk) = newText.size() >= 6;
    } else if (!changeOtherField(field, newText)) {
        // When the subclass refuses the change, this returns before updateMainButton, so the main
        // button keeps its state.
        return false;
    }
    // Every accepted change recomputes the main button from all the flags, including
    // otherFlagsSet.
    updateMainButton();
    return true;
}

bool SmsCodeFormViewController::changeOtherField(FormTextField *, const QString &)
{
    return true;
}

bool SmsCodeFormViewController::isOptionalField(FormTextField *) const
{
    return false;
}

bool SmsCodeFormViewController::shouldClear(FormTextField *field)
{
    // During the countdown the phone number cannot be cleared, which matches shouldBeginEditing.
    if (field == m_accountTextFD && m_isDescCount)
        return false;
    // Clearing disables the main button but leaves the field's flag at its last value, so the next
    // accepted edit computes the button from that value.
    if (!isOptionalField(field))
        setMainButtonEnabled(false);
    // Clearing the phone field disables the code button. This is reached only when no countdown is
    // running.
    if (field == m_accountTextFD)
        setVerifyButtonEnabled(false);
    return true;
}

void SmsCodeFormViewController::updateMainButton()
{
    setMainButtonEnabled(m_accountOk && m_verifyOk && m_pwdOk && m_repeatPwdOk && otherFlagsSet());
}

void SmsCodeFormViewController::setMainButtonEnabled(bool enabled)
{
    m_mainButton->setEnabled(enabled);
    m_mainButton->setBackgroundColor(enabled ? Palette::Accent : Palette::DisabledButton);
}

void SmsCodeFormViewController::setVerifyButtonEnabled(bool enabled)
{
    m_getVerifyBtn->setEnabled(enabled);
    m_getVerifyBtn->setBackgroundColor(enabled ? Palette::Accent : Palette::DisabledButton);
}

void SmsCodeFormViewController::scrollViewTouchesBegan(QVTouchScrollview *, const QPointF &, QMouseEvent *)
{
    endEditing();
}

void SmsCodeFormViewController::mousePressEvent(QMouseEvent *event)
{
    endEditing();
    CustomViewController::mousePressEvent(event);
}

void SmsCodeFormViewController::endEditing()
{
    for (FormTextField *field : {m_accountTextFD, m_verifyTextFD, m_pwdTextFD, m_repeatPwdFD})
        field->resignFirstResponder();
}

bool SmsCodeFormViewController::passwordsMatch() const
{
    // Exactly: the service's code comparison ignores case, which a password must not.
    const QString password = m_pwdTextFD->text();
    const OperatorCenter *center = OperatorCenter::shareInstance();
    return center->isCurrentStringAvailable(password) && center->isCurrentStringAvailable(m_repeatPwdFD->text())
           && password == m_repeatPwdFD->text();
}

void SmsCodeFormViewController::showPasswordMismatch() const
{
    if (m_accountOk && m_pwdOk)
        AlertView::showAlert(QString(), QStringLiteral("两次输入的密码不一致，请重新输入！"));
}

void SmsCodeFormViewController::requestVerifyCode()
{
    // While the code write is held, a tap does nothing, and no overlay is shown.
    if (m_codeWrite.isHeld())
        return;
    const QString phone = m_accountTextFD->text();
    const OperatorCenter *center = OperatorCenter::shareInstance();
    // An empty number only moves focus back to the field; a malformed number is also cleared so it
    // is typed again.
    if (!center->isCurrentStringAvailable(phone)) {
        StatusOverlay::showErrorWithStatus(QStringLiteral("请先填写手机号!"), 1.0);
        m_accountTextFD->becomeFirstResponder();
        return;
    }
    if (!center->isCurrentMobileNumAvailable(phone)) {
        StatusOverlay::showErrorWithStatus(QStringLiteral("请填写正确的手机号!"), 1.0);
        m_accountTextFD->setText(QString());
        m_accountTextFD->becomeFirstResponder();
        return;
    }
    // The subclass hook runs before the overlay appears and before the parameters are built.
    willRequestVerifyCode();
    StatusOverlay::show();
    QVariantMap parameters{{QStringLiteral("mobile"), phone}, {QStringLiteral("operate_type"), m_operateType}};
    m_codeWrite.postPath(
        this, QStringLiteral("/message/sendMessage"), md5(parameters),
        [this](const ServiceEnvelope &reply) {
            // Nothing or a list: no message to show, the same as no answer.
            if (reply.kind() == ServiceEnvelope::Kind::NoObject) {
                StatusOverlay::dismissWithError(FailureTexts::PoorNetwork, 1.0);
                return;
            }
            // An object reply that is not a success shows the service's own message and starts no
            // countdown.
            if (!reply.isSuccess()) {
                StatusOverlay::dismissWithError(reply.message(), 1.0);
                return;
            }
            StatusOverlay::dismissWithSuccess(reply.message(), 1.0);
            // The countdown starts only after a successful reply, so a failed request leaves the
            // code button as it was.
            startDescCountForWaitingVerifyCode();
        },
        [](const ServiceError &error) {
            // The failure is logged in detail, but the user sees only the generic poor-network
            // text.
            qCWarning(lcSmsCode).noquote() << "sendMessage:" << error.toString();
            StatusOverlay::dismissWithError(FailureTexts::PoorNetwork, 1.0);
        });
}

void SmsCodeFormViewController::startDescCountForWaitingVerifyCode()
{
    // A running countdown is stopped first, so a restart always begins again from
    // kCountdownSeconds.
    if (m_timer)
        m_timer->stop();
    m_currentCount = kCountdownSeconds;
    // The button is disabled without setVerifyButtonEnabled, so the KeepsColour look can keep its
    // accent background.
    m_getVerifyBtn->setEnabled(false);
    if (m_look == CountdownLook::Greyed) {
        m_getVerifyBtn->setBackgroundColor(Palette::DisabledButton);
        m_getVerifyBtn->setTitleFont(systemFontOfSize(12));
    }
    m_getVerifyBtn->setTitle(countdownTitle(m_currentCount), StateButton::State::Disabled);
    // The timer is created once, owned by the screen, and reused by later countdowns.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &SmsCodeFormViewController::refreshDescCount);
    }
    // The interval is read at each start, so setCountdownInterval affects only countdowns started
    // after the call.
    m_timer->start(m_countdownInterval);
    // From here on, the phone field is locked and edits cannot re-enable the code button.
    m_isDescCount = true;
}

void SmsCodeFormViewController::refreshDescCount()
{
    // previous holds the count before this tick. Starting from 60, the first tick shows 59. When
    // previous is 1 the count reaches 0, the title is left alone and the button is restored below.
    // The titles shown are therefore 60 down to 1.
    const qint64 previous = m_currentCount--;
    if (previous > 1) {
        m_getVerifyBtn->setTitle(countdownTitle(m_currentCount), StateButton::State::Disabled);
        // KeepsColour sets the small font on every tick, so its large font lasts only the first
        // second.
        if (m_look == CountdownLook::KeepsColour)
            m_getVerifyBtn->setTitleFont(systemFontOfSize(12));
    }
    // Ticks with seconds left stop here; the reset below runs once the count reaches 0 or less.
    if (m_currentCount > 0)
        return;
    stopTimer();
    m_getVerifyBtn->setEnabled(true);
    // Only the Greyed look changed the background, so only it restores the accent colour.
    if (m_look == CountdownLook::Greyed)
        m_getVerifyBtn->setBackgroundColor(Palette::Accent);
    // The title is reset in all four states because the countdown wrote its title into the
    // Disabled state only.
    for (StateButton::State state : {StateButton::State::Normal, StateButton::State::Highlighted,
                                     StateButton::State::Disabled, StateButton::State::Selected})
        m_getVerifyBtn->setTitle(kGetVerifyTitle, state);
    m_getVerifyBtn->setTitleFont(systemFontOfSize(16));
}

void SmsCodeFormViewController::stopTimer()
{
    // The flag is cleared first, so the phone field becomes editable even when no timer has been
    // created yet.
    m_isDescCount = false;
    if (m_timer)
        m_timer->stop();
}

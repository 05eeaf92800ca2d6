/*
 * Builds the logged-in member's password change form: three secure fields in a scroll view and a
 * save button. Editing a field low on the screen animates the whole screen up with moveTo, and
 * back when editing ends; m_isChange_y tracks whether it moved. doneAction checks the fields in a
 * fixed order and alerts on the first failure. sendChange posts the signed change through
 * postPathForMember with m_changeWrite. The reply handler gets the screen as a possibly null
 * pointer, and the new password is stored only after a successful answer's alert is closed.
 */
#include "account/twkresetpasswordviewcontroller.h"

#include "account/accountform.h"
#include "account/logging.h"
#include "account/loginrecord.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"

#include <QPropertyAnimation>

namespace {

// Shown both for a reply without an object and for a network failure.
const QString kServerDownText = QStringLiteral("服务器挂了吗？");

} // namespace

TWKResetPassWordViewController::TWKResetPassWordViewController(QWidget *parent) : CustomViewController(parent) {}

TWKResetPassWordViewController::~TWKResetPassWordViewController() = default;

void TWKResetPassWordViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    setTitle(QStringLiteral("修改密码"));
    fillBackground(this, Qt::white);
    m_navigationBar = addBackNavigationBar(this, title());
    m_scrollView = AccountForm::addFormScrollView(this, this, QStringLiteral("scrollView"));
    const int w = mainScreenBounds().width();

    // The fields are 50 high at y 5, 56 and 107, one point apart; the save button follows at 177.
    m_oldPwdFD = addField(5, QStringLiteral("oldPwdFD"), QStringLiteral("输入旧密码"));
    m_nowPwdFD = addField(56, QStringLiteral("nowPwdFD"), QStringLiteral("输入新密码"));
    m_repeatPwdFD = addField(107, QStringLiteral("repeatPwdFD"), QStringLiteral("确认密码"));

    m_sendBt = addAccentButton(QStringLiteral("保存"), m_scrollView->contentView(), QRect(10, 177, w - 20, 50));
    m_sendBt->setObjectName(QStringLiteral("sendBt"));
    connect(m_sendBt, &StateButton::clicked, this, &TWKResetPassWordViewController::doneAction);
    // m_changeWrite is the same guard that doneAction checks and sendChange posts with.
    m_changeWrite.showHeldOn(m_sendBt);

    // The old-password field takes focus as soon as the view has loaded.
    m_oldPwdFD->becomeFirstResponder();
}

FormTextField *TWKResetPassWordViewController::addField(int y, const QString &objectName, const QString &placeholder)
{
    auto *field = new FormTextField(m_scrollView->contentView());
    field->setObjectName(objectName);
    field->setGeometry(0, y, mainScreenBounds().width(), 50);
    field->setBorder(0, Qt::white, 0, Qt::white);
    field->setTextMargins(10, 0, 0, 0);
    field->setFont(systemFontOfSize(15));
    field->setPlaceholderText(placeholder);
    field->setClearButtonMode(FormTextField::ClearButtonMode::WhileEditing);
    // Every field is a password field, with this screen as its delegate.
    field->setSecureTextEntry(true);
    field->setDelegate(this);
    return field;
}

bool TWKResetPassWordViewController::shouldBeginEditing(FormTextField *field)
{
    // Room for the 216-point keyboard under the field.
    const int bottom = field->y() + field->height() + 216 + 10 + 54;
    const int viewHeight = mainScreenBounds().height();
    // Example: a computed bottom of 500 on a 480-point screen moves the screen to 480 - 500 - 44 =
    // -64. A bottom within the height leaves both the screen and m_isChange_y unchanged. Editing
    // always begins.
    if (bottom > viewHeight) {
        moveTo(viewHeight - bottom - 44);
        m_isChange_y = true;
    }
    return true;
}

void TWKResetPassWordViewController::didEndEditing(FormTextField *)
{
    // Only a screen that was moved is moved back to 0.
    if (!m_isChange_y)
        return;
    moveTo(0);
    m_isChange_y = false;
}

void TWKResetPassWordViewController::moveTo(int y)
{
    // Moving from one field to the next ends one move and starts another: the last one counts.
    if (m_move)
        m_move->stop();
    // The animation is parented to this screen and deleted when stopped, so m_move becomes null by
    // itself once an animation ends or is stopped.
    m_move = new QPropertyAnimation(this, "pos", this);
    m_move->setDuration(300);
    m_move->setEndValue(QPoint(0, y));
    m_move->start(QAbstractAnimation::DeleteWhenStopped);
}

bool TWKResetPassWordViewController::shouldChangeCharactersInRange(FormTextField *field, TextRange range,
                                                                   const QString &replacement)
{
    // text() returns a copy, so the field itself is untouched. The edit is refused if the result
    // would exceed 20 characters; for example, 19 characters plus a 2-character paste gives 21 and
    // is refused.
    return field->text().replace(range.location, range.length, replacement).size() <= 20;
}

void TWKResetPassWordViewController::scrollViewTouchesBegan(QVTouchScrollview *, const QPointF &, QMouseEvent *)
{
    // A touch on the form takes the keyboard away from whichever field has it.
    endEditing();
}

void TWKResetPassWordViewController::endEditing()
{
    for (FormTextField *field : {m_oldPwdFD, m_nowPwdFD, m_repeatPwdFD})
        field->resignFirstResponder();
}

void TWKResetPassWordViewController::doneAction()
{
    // Ignored while m_changeWrite is held.
    if (m_changeWrite.isHeld())
        return;
    endEditing();
    const QString oldPassword = m_oldPwdFD->text();
    const QString newPassword = m_nowPwdFD->text();
    const QString confirmation = m_repeatPwdFD->text();
    const OperatorCenter *center = OperatorCenter::shareInstance();
    struct Check
    {
        bool passed;
        QString alert;
        FormTextField *focus;
    };
    // In this order; the first that fails is shown. The confirmation is compared exactly: the
    // service's code comparison ignores case, which a password must not.
    const Check checks[] = {
        {center->isCurrentStringAvailable(oldPassword), QStringLiteral("请输入旧密码"), m_oldPwdFD},
        {oldPassword.size() >= 6, QStringLiteral("请输入正确的旧密码"), m_oldPwdFD},
        {center->isCurrentStringAvailable(newPassword), QStringLiteral("请输入新密码"), m_nowPwdFD},
        {newPassword.size() >= 6, QStringLiteral("请输入正确的新密码"), m_nowPwdFD},
        {center->isCurrentStringAvailable(confirmation), QStringLiteral("请确认密码"), m_repeatPwdFD},
        {newPassword == confirmation, QStringLiteral("两次密码输入不一致"), nullptr},
    };
    // Example: an old password "abc" passes the first check and fails the second, so "请输入正确的旧密码"
    // shows, and closing it focuses the old field again.
    for (const Check &check : checks) {
        if (check.passed)
            continue;
        AlertView::showAlert(QString(), check.alert, QStringLiteral("确定"), {},
                             [focus = QPointer<FormTextField>(check.focus)](int) {
                                 if (focus)
                                     focus->becomeFirstResponder();
                             });
        return;
    }
    // Reached only when all six checks pass.
    sendChange(oldPassword, newPassword, confirmation);
}

void TWKResetPassWordViewController::sendChange(const QString &oldPassword, const QString &newPassword,
                                                const QString &confirmation)
{
    // The user id comes from userID() and the device id from OperatorCenter; they are sent with
    // the three passwords.
    QVariantMap parameters{
        {QStringLiteral("userid"), userID()},
        {QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid()},
        {QStringLiteral("old_pwd"), oldPassword},
        {QStringLiteral("new_pwd"), newPassword},
        {QStringLiteral("confirm_pwd"), confirmation},
    };
    StatusOverlay::show();
    // Bound to the member state: a password the service has taken is kept even when this screen
    // has gone meanwhile, or the next start would log in with the old one.
    postPathForMember(
        this, m_changeWrite, QStringLiteral("user/reset_passwd"), md5(parameters),
        [confirmation](TWKResetPassWordViewController *screen, const ServiceEnvelope &reply) {
            // A reply without an object gets the server-down text for 0.5 s and no alert.
            if (reply.kind() == ServiceEnvelope::Kind::NoObject) {
                StatusOverlay::dismissWithError(kServerDownText, 0.5);
                return;
            }
            // A "5000" is shown like any other refusal.
            const bool changed = reply.isSuccess();
            // The new password is stored only when the change succeeded, and only once the alert
            // is closed.
            AlertView::showAlert(QString(), reply.message(), QStringLiteral("确定"), {}, [changed, confirmation](int) {
                if (changed)
                    LoginRecord::setPassword(confirmation);
            });
            // The fields are cleared on success only when the screen still exists.
            if (changed && screen) {
                for (FormTextField *field : {screen->m_oldPwdFD, screen->m_nowPwdFD, screen->m_repeatPwdFD})
                    field->setText(QString());
            }
            StatusOverlay::dismiss();
        },
        [](TWKResetPassWordViewController *, const ServiceError &error) {
            // A network failure is logged and shown as the server-down text; nothing is stored.
            qCWarning(lcPasswordChange).noquote() << "reset_passwd:" << error.toString();
            StatusOverlay::dismissWithError(kServerDownText, 0.5);
        });
}

#pragma once

#include "account/writeguard.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvtouchscrollview.h"

#include <QPointer>
#include <QPropertyAnimation>

class QVNavigationBar;
class ServiceEnvelope;
class StateButton;

// The logged-in member's password change: the old password once, the new one twice. When the
// service has taken it, the new password becomes the stored one that the next start logs in
// with (once the member has closed the service's answer).
//
// Object names for tests: "oldPwdFD", "nowPwdFD", "repeatPwdFD", "sendBt", "scrollView".
class TWKResetPassWordViewController final : public CustomViewController,
                                             public FormTextFieldDelegate,
                                             public QVTouchScrollViewDelegate
{
    Q_OBJECT

public:
    explicit TWKResetPassWordViewController(QWidget *parent = nullptr);
    ~TWKResetPassWordViewController() override;

    bool isChange_y() const { return m_isChange_y; }

    void viewDidLoad() override;

    bool shouldBeginEditing(FormTextField *field) override;
    void didEndEditing(FormTextField *field) override;
    bool shouldChangeCharactersInRange(FormTextField *field, TextRange range, const QString &replacement) override;
    void scrollViewTouchesBegan(QVTouchScrollview *scrollView, const QPointF &touch, QMouseEvent *event) override;
    void endEditing();

    void doneAction();

private:
    FormTextField *addField(int y, const QString &objectName, const QString &placeholder);
    // Moves the whole screen to y in 0.3 s (the keyboard's room).
    void moveTo(int y);
    void sendChange(const QString &oldPassword, const QString &newPassword, const QString &confirmation);

    QVNavigationBar *m_navigationBar = nullptr;
    QVTouchScrollview *m_scrollView = nullptr;
    FormTextField *m_oldPwdFD = nullptr;
    FormTextField *m_nowPwdFD = nullptr;
    FormTextField *m_repeatPwdFD = nullptr;
    StateButton *m_sendBt = nullptr;
    WriteGuard m_changeWrite{QStringLiteral("user/reset_passwd")};
    bool m_isChange_y = false;
    QPointer<QPropertyAnimation> m_move;
};

#pragma once

#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvtouchscrollview.h"

class QVNavigationBar;
class ServiceEnvelope;
class StateButton;

// The phone-number-and-password login form. A successful login sets the member state, stores
// the login record, runs the single-device check and shows the main interface 1.0 s later.
//
// Object names for tests: "userAccTextField", "userPWDTextField", "loginBtn", "forgetPWD".
class TWKLoginViewController final : public CustomViewController,
                                     public FormTextFieldDelegate,
                                     public QVTouchScrollViewDelegate
{
    Q_OBJECT

public:
    explicit TWKLoginViewController(QWidget *parent = nullptr);
    ~TWKLoginViewController() override;

    QString lastLoginedAccount() const { return m_lastLoginedAccount; }
    void setLastLoginedAccount(const QString &account) { m_lastLoginedAccount = account; }

    void viewDidLoad() override;

    bool shouldChangeCharactersInRange(FormTextField *field, TextRange range, const QString &replacement) override;
    // A touch on the form outside its fields and buttons ends editing in both fields.
    void scrollViewTouchesBegan(QVTouchScrollview *scrollView, const QPointF &touch, QMouseEvent *event) override;
    void endEditing();

    void loginAction();
    void forgetAction();
    void goToRegister();
    void saveLoginInfo();

    bool accIsEnd() const { return m_accIsEnd; }
    bool pwdIsEnd() const { return m_pwdIsEnd; }

private:
    void initializedNavigationBar();
    void initMainScroll();
    void checkLastLogin();
    void updateLoginButton();
    void loginReplied(const ServiceEnvelope &reply, const QString &phoneNumber);

    bool m_accIsEnd = false;
    bool m_pwdIsEnd = false;
    QString m_lastLoginedAccount;
    QVNavigationBar *m_navigationBar = nullptr;
    QVTouchScrollview *m_scrollView = nullptr;
    FormTextField *m_userAccTextField = nullptr;
    FormTextField *m_userPWDTextField = nullptr;
    StateButton *m_loginBtn = nullptr;
    StateButton *m_forgetPWD = nullptr;
};

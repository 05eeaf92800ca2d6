#pragma once

#include "foundation/screenkit/customviewcontroller.h"

class QLabel;
class QVNavigationBar;
class StateButton;

// The forced-logout screen: the account was logged in on another phone; its one button leads
// back to the login form.
//
// Object names for tests: "anotherLoginMessage", "anotherLoginButton".
class AnOtherLoginViewController final : public CustomViewController
{
    Q_OBJECT

public:
    explicit AnOtherLoginViewController(QWidget *parent = nullptr);

    void viewDidLoad() override;
    void initializedNavigationBar();
    void goLoginAction();

    QVNavigationBar *navigationBar() const { return m_navigationBar; }

private:
    QVNavigationBar *m_navigationBar = nullptr;
};

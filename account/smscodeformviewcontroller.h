#pragma once

#include "account/writeguard.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvtouchscrollview.h"

#include <QString>

class QTimer;
class QVNavigationBar;
class StateButton;

// What the registration and the password recovery have in common: a phone number confirmed by
// an SMS code and a password typed twice. The code button asks the service to send a code and
// then waits 60 s before it can ask again. Every proposed change runs its field's rule on the
// text as it would be afterwards; the screen's main button is enabled only while every field
// passed its rule at its last change (clearing a field does not count as a change).
//
// Object names for tests: "accountTextFD", "verifyTextFD", "pwdTextFD", "repeatPwdFD",
// "getVerifyBtn", "mainScrol".
class SmsCodeFormViewController : public CustomViewController,
                                  public FormTextFieldDelegate,
                                  public QVTouchScrollViewDelegate
{
    Q_OBJECT

public:
    ~SmsCodeFormViewController() override;

    static constexpr qint64 kCountdownSeconds = 60;

    // The field's text passed its rule at its last change.
    bool accountOk() const { return m_accountOk; }
    bool verifyOk() const { return m_verifyOk; }
    bool pwdOk() const { return m_pwdOk; }
    bool repeatPwdOk() const { return m_repeatPwdOk; }

    // The countdown: running, and the seconds left.
    bool isDescCount() const { return m_isDescCount; }
    qint64 currentCount() const { return m_currentCount; }
    // The countdown's tick, 1000 ms; tests shorten it.
    void setCountdownInterval(int milliseconds) { m_countdownInterval = milliseconds; }
    int countdownInterval() const { return m_countdownInterval; }

    bool shouldBeginEditing(FormTextField *field) override;
    bool shouldChangeCharactersInRange(FormTextField *field, TextRange range, const QString &replacement) override;
    bool shouldClear(FormTextField *field) override;
    // A touch on the form outside its fields and buttons ends editing.
    void scrollViewTouchesBegan(QVTouchScrollview *scrollView, const QPointF &touch, QMouseEvent *event) override;
    virtual void endEditing();

    void startDescCountForWaitingVerifyCode();
    void refreshDescCount();
    // Stops the countdown; the button stays as it is.
    void stopTimer();

protected:
    // How the code button looks while it waits: the registration greys it and sets the small
    // font at once; the recovery keeps its colour and the large font for the first second.
    enum class CountdownLook { Greyed, KeepsColour };

    // operateType tells the service which code to send: "1" registration, "2" recovery.
    SmsCodeFormViewController(CountdownLook look, const QString &operateType, QWidget *parent = nullptr);

    // Building, in this order: the page with its top bar and scroll view, then the phone field
    // at y 20 with the code field (codeWidth wide) and the code button at y 70, then the rest.
    void buildFrame(const QString &title);
    void buildVerifyCodeRow(const QString &phonePlaceholder, int codeWidth);
    // A bordered field at x 25, 40 high, as wide as the form (w - 50).
    FormTextField *addField(int y, const QString &objectName, const QString &placeholder);
    // The password field and its confirmation at y and y + 50.
    void addPasswordFields(int y);
    // The main button at x 25, enabled and grey until the first change.
    StateButton *addMainButton(int y, const QString &objectName, const QString &title);

    QVTouchScrollview *scrollView() const { return m_mainScrol; }
    StateButton *mainButton() const { return m_mainButton; }

    // The code button's action: the phone number is checked, then the code is asked for.
    void requestVerifyCode();
    // Runs just before the code request goes out.
    virtual void willRequestVerifyCode() {}

    // The rule of a field that this class does not know: answers whether the change is allowed
    // and keeps the subclass's flag.
    virtual bool changeOtherField(FormTextField *field, const QString &newText);
    // The subclass's own flags.
    virtual bool otherFlagsSet() const { return true; }
    // Whether clearing the field leaves the main button as it is (an optional field).
    virtual bool isOptionalField(FormTextField *field) const;

    void updateMainButton();
    // Both entries present and exactly the same text.
    bool passwordsMatch() const;
    // The mismatch alert, shown only when the number and the password passed their rules.
    void showPasswordMismatch() const;

    void mousePressEvent(QMouseEvent *event) override;

    // The code request and the screen's main request (the registration, the recovery), whose
    // path the subclass gives.
    WriteGuard m_codeWrite;
    WriteGuard m_mainWrite{QString()};

    FormTextField *m_accountTextFD = nullptr;
    FormTextField *m_verifyTextFD = nullptr;
    FormTextField *m_pwdTextFD = nullptr;
    FormTextField *m_repeatPwdFD = nullptr;
    StateButton *m_getVerifyBtn = nullptr;

private:
    void setVerifyButtonEnabled(bool enabled);
    void setMainButtonEnabled(bool enabled);

    const CountdownLook m_look;
    const QString m_operateType;
    QVNavigationBar *m_navigationBar = nullptr;
    QVTouchScrollview *m_mainScrol = nullptr;
    StateButton *m_mainButton = nullptr;
    QTimer *m_timer = nullptr;
    int m_countdownInterval = 1000;
    qint64 m_currentCount = 0;
    bool m_isDescCount = false;
    bool m_accountOk = false;
    bool m_verifyOk = false;
    bool m_pwdOk = false;
    bool m_repeatPwdOk = false;
};

#pragma once

#include "account/smscodeformviewcontroller.h"

#include <QString>
#include <QUrl>

class RichTextLabel;
class ServiceEnvelope;

// The form on which a new member creates an account: a mobile number confirmed by an SMS code,
// a QQ number, a password typed twice and an optional invitation code. A successful
// registration logs the member in as a login does, then the "恭喜" alert leads to the main
// interface.
//
// Object names for tests, besides those of SmsCodeFormViewController: "qqTextFD",
// "invitationFD", "registerBtn".
class TWKRegisterViewContoller final : public SmsCodeFormViewController
{
    Q_OBJECT

public:
    explicit TWKRegisterViewContoller(QWidget *parent = nullptr);
    ~TWKRegisterViewContoller() override;

    bool qqOk() const { return m_qqOk; }
    bool isChange_y() const { return m_isChange_y; }
    // The new member's id, once the service has answered.
    QString user_id() const { return m_user_id; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void didBeginEditing(FormTextField *field) override;
    void didEndEditing(FormTextField *field) override;
    void endEditing() override;

    void getVerifyCodeBtnTouchEvent();
    void registerBtCliced();

    // The rich-text label's link callback: opens the registration agreement, whatever the link.
    // No label on this form carries a link.
    void rtLabel(RichTextLabel *label, const QUrl &didSelectLinkWithURL);
    // Back to the login form's root with "LoginSucceedNotification" posted; nothing calls it.
    void registerAndCheckSucceess();

    // Where the agreement lives: "static/html/protocol.html" on the agreement host.
    static QUrl agreementUrl();

protected:
    void willRequestVerifyCode() override;
    bool changeOtherField(FormTextField *field, const QString &newText) override;
    bool otherFlagsSet() const override { return m_qqOk; }
    bool isOptionalField(FormTextField *field) const override { return field == m_invitationFD; }

private:
    void registerReplied(const ServiceEnvelope &reply, const QString &phone, const QString &password);
    void setScrollRoom(qreal contentHeight, qreal offset, bool shifted);

    FormTextField *m_qqTextFD = nullptr;
    FormTextField *m_invitationFD = nullptr;
    bool m_qqOk = false;
    bool m_isChange_y = false;
    QString m_user_id;
};

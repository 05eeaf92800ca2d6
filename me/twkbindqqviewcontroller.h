#pragma once

#include "account/memberrecords.h"
#include "account/writeguard.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/statebutton.h"

#include <QPointer>
#include <QString>

#include <optional>

class QLabel;
class QVNavigationBar;
class RichTextLabel;
class ServiceEnvelope;
struct ServiceError;

// The QQ number by which the service may contact the member, with the review state of the one
// already given. A rejected number gets a view of its own with the service's reasons; any other
// record shows read-only with its state. "重新输入" and "重新绑定" both lead to an empty form whose
// binding replaces the old one. After a binding whose answer was lost, the member's home data
// loaded again tells whether the number was bound: the screen then shows its record, else the
// form keeps what was typed.
//
// Object names for tests: "scrollView", "qqNumberFD", "sendBt", "stateLabel" (form view with a
// record), "noPassQQ", "noPassState", "reasonsLabel" (rejected view).
class TWKBindQQViewController final : public CustomViewController,
                                      public FormTextFieldDelegate,
                                      public QVTouchScrollViewDelegate
{
    Q_OBJECT

public:
    enum class View { Form, Rejected };
    static constexpr qsizetype kMaximumLength = 11;

    explicit TWKBindQQViewController(QWidget *parent = nullptr);
    ~TWKBindQQViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // The view a record gets: the rejected view for state 2, the form for anything else.
    static View viewFor(const std::optional<qqInfoModel> &record);
    // The form view's state text as the phone's markup: the heading, then the state's own run.
    static QString stateMarkup(const qqInfoModel &record);
    // The rejected view's text: the heading, then each reason on a line of its own, numbered
    // from 0.
    static QString reasonsText(const std::optional<QString> &reasons);

    View currentView() const { return m_view; }
    const std::optional<qqInfoModel> &record() const { return m_qqInfoModel; }
    bool resetFlag() const { return m_resetFlag; }
    FormTextField *qqNumberFD() const { return m_qqNumberFD.data(); }
    StateButton *sendBt() const { return m_sendBt.data(); }
    QVTouchScrollview *scrollView() const { return m_scrollView.data(); }
    // True from a sent binding until its reply has been handled.
    bool isSending() const { return m_bindWrite.isRunning(); }

    void doneAction();

    // FormTextFieldDelegate, QVTouchScrollViewDelegate
    bool shouldBeginEditing(FormTextField *field) override;
    bool shouldChangeCharactersInRange(FormTextField *field, TextRange range, const QString &replacement) override;
    void scrollViewTouchesBegan(QVTouchScrollview *scrollView, const QPointF &touch, QMouseEvent *event) override;

private:
    void newScrollView();
    void initMainScrol();
    void initNoPassScrol();
    StateButton *addButton(const QString &title, int y);
    void sendBinding(const QString &qq);
    void memberRefreshed();

    QVNavigationBar *m_navigationBar = nullptr;
    // The scroll view is rebuilt whole on every change of view; the pointers follow it.
    QPointer<QVTouchScrollview> m_scrollView;
    QPointer<FormTextField> m_qqNumberFD;
    QPointer<StateButton> m_sendBt;
    std::optional<qqInfoModel> m_qqInfoModel;
    View m_view = View::Form;
    bool m_resetFlag = false;
    // The member's binding as the screen opened (none: no record).
    std::optional<qqInfoModel> m_openedWith;
    // The binding; once taken or its outcome unknown the member state is loaded again, the number
    // perhaps bound.
    WriteGuard m_bindWrite{QStringLiteral("/user/bind_qq"), WriteGuard::Reload::MemberHome};
};

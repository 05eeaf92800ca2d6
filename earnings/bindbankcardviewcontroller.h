#pragma once

#include "account/memberrecords.h"
#include "account/writeguard.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvtouchscrollview.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AreaViewController;
class BankNameViewController;
class NavigationController;
class QLabel;
class QVNavigationBar;
class ServiceEnvelope;
class StateButton;
struct ServiceError;

// The screen on which the member binds the bank card withdrawals are paid to. Its face is chosen
// when the view loads: a rejected card record shows the rejection with "重新绑定"; otherwise the
// binding form, read-only and filled from the card record when the presenter said the member
// has one (setStateResult). Bank, city and branch come from the pickers; "保存" checks the form
// and sends the binding; a success refreshes the member state, calls the presenter's callback
// and leaves the screen. After a binding whose answer was lost, the member's home data loaded
// again tells: a card record with the number sent counts as that success, anything else keeps
// the form as it was filled in. While the binding is held the pickers open nothing.
//
// Object names for tests: "bankName", "bankCity", "sonBank", "nameTfd", "cardNumber",
// "saveButton", the row controls "bankRow", "cityRow", "branchRow", "scrollView"; on the
// rejected face "noPassTitle", "noPassState", "noPassReasons", "rebindButton".
class BindBankCardViewController final : public CustomViewController,
                                         public FormTextFieldDelegate,
                                         public QVTouchScrollViewDelegate
{
    Q_OBJECT

public:
    using StateBlock = std::function<void()>;

    // The tags of the three picker rows.
    static constexpr int kBankTag = 2000;
    static constexpr int kCityTag = 2001;
    static constexpr int kBranchTag = 2002;

    explicit BindBankCardViewController(QWidget *parent = nullptr);
    ~BindBankCardViewController() override;

    // Set by the presenter before the view loads: true when the member has a card record,
    // which the form then shows read-only.
    bool stateResult() const { return m_stateResult; }
    void setStateResult(bool stateResult) { m_stateResult = stateResult; }
    // The callback run after a successful binding; an empty one is ignored.
    void changeBankCardState(StateBlock block);

    // The choices made so far (unset until a picker hands them back).
    QString bankNum() const { return m_bankNum; }
    QString province() const { return m_province; }
    QString city() const { return m_city; }
    QString bank_id() const { return m_bank_id; }
    // The bank or branch picker opened last, and the city picker kept for the screen's life.
    BankNameViewController *bank() const;
    AreaViewController *area() const;
    // True from a sent binding until its reply has been handled.
    bool isSaving() const { return m_bindWrite.isRunning(); }
    // A reload while the binding settled showed a card this screen did not have: it goes on as
    // after a success, and sends nothing more.
    bool wentOn() const { return m_wentOn; }

    void viewDidLoad() override;

    void getBankInfo(int tag);
    void saveAction();
    void rebind();

    // What the pickers hand back.
    void bankChosen(const QString &name, const QString &number);
    void cityChosen(const QString &province, const QString &city);
    void branchChosen(const QString &name, const QString &branchId);

    void didBeginEditing(FormTextField *field) override;
    void didEndEditing(FormTextField *field) override;
    // The card number: a blank after every four digits typed, 23 characters at most.
    bool shouldChangeCharactersInRange(FormTextField *field, TextRange range, const QString &replacement) override;
    bool shouldReturn(FormTextField *field) override;
    void scrollViewTouchesBegan(QVTouchScrollview *scrollView, const QPointF &touch, QMouseEvent *event) override;

private:
    void initializedNavigationBar();
    void creatSubviews();
    void creatNoPassSubviews();
    void fillReadOnly();
    FormTextField *addField(QWidget *row, const QRect &geometry, const char *name);
    void pushPicker(CustomViewController *picker);
    void keepAreaPicker();
    void takeBackAreaPicker(NavigationController *navigation);
    // The checks of saveAction: the first that fails shows its alert and answers false.
    bool formPassesChecks();
    void showCheckAlert(const QString &message, FormTextField *focusAfter = nullptr);
    void resetScrollView();
    bool isSmallDevice() const;
    void leave();
    void memberRefreshed();

    bool m_stateResult = false;
    StateBlock m_stateBlock;
    // The binding; once taken or its outcome unknown the member state is loaded again, the card
    // perhaps bound.
    WriteGuard m_bindWrite{QStringLiteral("user/bind_bank"), WriteGuard::Reload::MemberHome};
    // The member's card as the screen opened (none: no record), and whether a reload showed a
    // binding the screen did not have then.
    std::optional<bankCardModel> m_openedWith;
    bool m_wentOn = false;
    QVNavigationBar *m_navigationBar = nullptr;
    QPointer<QVTouchScrollview> m_scrollView;
    QPointer<QLabel> m_bankName;
    QPointer<QLabel> m_bankCity;
    QPointer<QLabel> m_sonBank;
    QPointer<FormTextField> m_nameTfd;
    QPointer<FormTextField> m_cardNumber;
    QPointer<StateButton> m_saveButton;
    QString m_bankNum;
    QString m_province;
    QString m_city;
    QString m_bank_id;
    QPointer<BankNameViewController> m_bank;
    QPointer<AreaViewController> m_area;
};

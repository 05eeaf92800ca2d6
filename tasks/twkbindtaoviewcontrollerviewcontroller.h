#pragma once

#include "account/writeguard.h"
#include "foundation/screenkit/customviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/statebutton.h"
#include "platform/photolibrary.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class MVAlbumPickerController;
class QVNavigationBar;
class ServiceEnvelope;
struct ServiceError;

// The form that submits one more Taobao buyer account for review: the account's member name and
// one screenshot of its "我的淘宝" page showing the credit level. A success updates the member's
// binding figures and account list and, a second later, puts the account list (in its
// fresh-binding mode) in this screen's place on the stack.
//
// Opened with a plain constructor and a push; an opener that wants to hear of the binding hands
// a callback over with handleAUsuaBlock (called before the screen is replaced). After a binding
// whose answer was lost, the member's home data loaded again tells: an account of the name sent
// counts as that success, anything else keeps the form as it was filled in.
//
// Object names for tests: "accountTFD", "RZImageV1", "upBtn", "exampleButton", "scrollView",
// "hintLabel".
class TWKBindTaoViewControllerViewController final : public CustomViewController,
                                                     public FormTextFieldDelegate,
                                                     public QVTouchScrollViewDelegate
{
    Q_OBJECT

public:
    // The longest member name, in 16-bit units.
    static constexpr qsizetype kMaxAccountLength = 25;
    // The member name the example screenshot page shows.
    static QString exampleMemberName();

    explicit TWKBindTaoViewControllerViewController(QWidget *parent = nullptr);
    ~TWKBindTaoViewControllerViewController() override;

    FormTextField *accountTFD() const { return m_accountTFD; }
    RZImageView *RZImageV1() const { return m_RZImageV1; }
    StateButton *upBtn() const { return m_upBtn; }
    QVTouchScrollview *scrollView() const { return m_scrollView; }
    bool img1() const { return m_img1; }
    int touchLogo() const { return m_touchLogo; }
    // True from a sent binding until its reply has been handled.
    bool isSending() const { return m_bindWrite.isRunning(); }
    // The binding was taken (its success, or a reload while it settled that showed an account
    // this screen did not have): the screen goes on to the list.
    bool wentOn() const { return m_wentOn; }

    void viewDidLoad() override;
    void initializedNavigationBar();
    void initMainScroll();

    // Text field delegate.
    bool shouldBeginEditing(FormTextField *field) override;
    void didEndEditing(FormTextField *field) override;
    bool shouldChangeCharactersInRange(FormTextField *field, TextRange range, const QString &replacement) override;
    bool shouldReturn(FormTextField *field) override;
    void scrollViewTouchesBegan(QVTouchScrollview *scrollView, const QPointF &touch, QMouseEvent *event) override;

    // The screenshot slot.
    void imageDidTouchA(const QVariantMap &info);
    void reStartAlbumPhotoPickerView();
    void dealWithAlbumSelectAssets(const QList<PhotoAsset> &assets);

    void showImg();
    void updateWithData();
    void goingToMission();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setSubmitEnabled(bool enabled);
    void showCheckAlert(const QString &message);
    void memberRefreshed();
    // The names of the accounts the member has bound, trimmed.
    static QStringList boundAccountNames();

    QPointer<QVNavigationBar> m_navigationBar;
    QPointer<QVTouchScrollview> m_scrollView;
    QPointer<FormTextField> m_accountTFD;
    QPointer<RZImageView> m_RZImageV1;
    QPointer<StateButton> m_upBtn;
    QPointer<MVAlbumPickerController> m_albumPhotoPicker;
    bool m_img1 = false;
    int m_touchLogo = 0;
    bool m_isChange_y = false;
    // The binding; once taken or its outcome unknown the member state is loaded again, the
    // account perhaps bound. The path also deletes an account: the operation is the target.
    WriteGuard m_bindWrite{QStringLiteral("/user/bind_taobao"), WriteGuard::Reload::MemberHome, QStringLiteral("1")};
    // The accounts the member had bound when the screen opened, and whether the screen has gone
    // on as after a binding (its own success, or a reload that holds an account not among them).
    QStringList m_openedWith;
    bool m_wentOn = false;
};

/*
 * Collects an account name and one screenshot, checks them, and posts the binding through
 * m_bindWrite. A success updates the member's binding figures and account list, and a second later
 * replaces this screen on the stack with the account list. viewDidLoad must build the navigation
 * bar before the scroll view, because initMainScroll places the scroll under the bar's bottom. It
 * also records the accounts already bound so that memberRefreshed can spot a binding whose answer
 * was lost: any name it sees that was not there at open counts as the success. m_wentOn makes
 * going on happen at most once and blocks further taps and slot touches.
 */
#include "tasks/twkbindtaoviewcontrollerviewcontroller.h"

#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/imagepreviewviewcontroller.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/photoaccess.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"
#include "platform/serviceaddress.h"
#include "tasks/logging.h"
#include "tasks/taobaoaccountreply.h"
#include "tasks/twktaobaoaccountlistviewcontroller.h"

#include <QLabel>
#include <QMouseEvent>
#include <QtMath>

#include <algorithm>

namespace {

// The shared OperatorCenter, used here for text measuring, input checks, image conversion and the
// device id.
OperatorCenter &bindingCenter()
{
    return *OperatorCenter::shareInstance();
}

const QString kBindFailed = QStringLiteral("通信失败请稍候再试。");
const QColor kExampleBlue(123, 164, 254);
// The tag of the only screenshot slot; imageDidTouchA and dealWithAlbumSelectAssets act only when
// m_touchLogo equals it.
constexpr int kSlotTag = 1;
constexpr int kSlotSize = 80;
// Seconds between a success and goingToMission, so the success text is seen before the screen is
// replaced.
constexpr double kReplaceDelay = 1.0;

// A white child panel at the given geometry; the strip and the screenshot area are built on it.
QWidget *whitePanel(QWidget *parent, const QRect &geometry)
{
    auto *panel = new QWidget(parent);
    panel->setGeometry(geometry);
    fillBackground(panel, Qt::white);
    return panel;
}

} // namespace

QString TWKBindTaoViewControllerViewController::exampleMemberName()
{
    return QStringLiteral("小淘示例2015");
}

TWKBindTaoViewControllerViewController::TWKBindTaoViewControllerViewController(QWidget *parent)
    : CustomViewController(parent)
{
    setObjectName(QStringLiteral("bindTaobao"));
}

TWKBindTaoViewControllerViewController::~TWKBindTaoViewControllerViewController() = default;

void TWKBindTaoViewControllerViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    initializedNavigationBar();
    fillBackground(this, Qt::white);
    initMainScroll();
    // Taken once at open, before any binding can be sent: memberRefreshed compares each later
    // reload against this list.
    m_openedWith = boundAccountNames();
    NotificationCenter::defaultCenter().addObserver(this, kUserinfoRefreshNotification,
                                                    [this](const Notification &) { memberRefreshed(); });
}

void TWKBindTaoViewControllerViewController::memberRefreshed()
{
    // Only the reload that settles a binding (taken, or its outcome unknown) says anything about
    // it, whether this screen sent it or one the member left meanwhile: an account the screen did
    // not have when it opened was bound.
    if (m_bindWrite.state() != WriteGuard::State::Settling || m_wentOn)
        return;
    // Example: opened with ["a"], a reload brings ["a", "b"]; "b" is not among the opened names,
    // so the binding counts as taken. A reload that still holds only "a" leaves the form as it was
    // filled in.
    const QStringList accounts = boundAccountNames();
    const bool bound = std::any_of(accounts.cbegin(), accounts.cend(),
                                   [&](const QString &account) { return !m_openedWith.contains(account); });
    if (!bound)
        return;
    m_wentOn = true;
    qCInfo(lcTaobaoAccounts) << "a binding whose outcome this screen did not see was taken";
    // As after the success, once the failure text has gone.
    const QPointer<TWKBindTaoViewControllerViewController> self(this);
    // Waits until the overlay's text has gone. The QPointer is checked twice because the
    // completion may close this screen before goingToMission runs.
    StatusOverlay::whenTextGone(this, [self] {
        if (self && self->usuaBlock())
            self->usuaBlock()();
        if (self)
            self->goingToMission();
    });
}

// An account without a name adds an empty string, so such an entry still keeps its place in the
// comparison.
QStringList TWKBindTaoViewControllerViewController::boundAccountNames()
{
    QStringList names;
    for (const TaobaoInfoModel &account : UserInfo::shareInstance()->aryTaobaoInfo())
        names.append(account.taobao_account.value_or(QString()).trimmed());
    return names;
}

void TWKBindTaoViewControllerViewController::initializedNavigationBar()
{
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, QStringLiteral("绑定淘宝账号"));
}

void TWKBindTaoViewControllerViewController::initMainScroll()
{
    // Calling this again rebuilds the whole form: the old scroll view is deleted later and every
    // member pointer is replaced.
    if (m_scrollView)
        m_scrollView->deleteLater();
    const QRect screen = mainScreenBounds();
    const int width = screen.width();
    // bottom() is inclusive, so +1 gives the first row under the bar; 64 is used when no bar has
    // been made yet.
    const int barBottom = m_navigationBar ? m_navigationBar->geometry().bottom() + 1 : 64;
    auto *scroll = new QVTouchScrollview(this);
    scroll->setObjectName(QStringLiteral("scrollView"));
    scroll->setGeometry(0, barBottom, width, screen.height() - barBottom);
    scroll->setBackgroundColor(Palette::PageBackground);
    scroll->setTouchDelegate(this);
    m_scrollView = scroll;
    QWidget *content = scroll->contentView();

    // The account strip.
    QWidget *strip = whitePanel(content, QRect(0, 5, width, 44));
    const QString accountTitle = QStringLiteral("淘宝账号");
    // The title's width is rounded up so it is not clipped. The field gets the rest of the row: a
    // 10 margin, the title, a 10 gap and a 10 right margin. Example: width 375 and title 60 give a
    // field at x 80 that is 285 wide.
    const int titleWidth = qCeil(bindingCenter().textWidthForHeight(20, 15, accountTitle));
    addPlainLabel(strip, QRect(10, 10, titleWidth, 20), accountTitle, systemFontOfSize(15));
    auto *field = new FormTextField(strip);
    field->setObjectName(QStringLiteral("accountTFD"));
    field->setGeometry(titleWidth + 20, 10, width - titleWidth - 30, 20);
    field->setFont(systemFontOfSize(14));
    field->setPlaceholderText(QStringLiteral("请输入淘宝账号"));
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    field->setDelegate(this);
    m_accountTFD = field;

    // The screenshot area.
    QWidget *area = whitePanel(content, QRect(0, 50, width, 0));
    const QString hint = QStringLiteral("填写的淘宝账户请与 [我的淘宝] 截图上显示的会员名保持一致\n如：截图示例中的 ")
                         + exampleMemberName();
    const int hintHeight = qCeil(bindingCenter().textHeightForWidth(width - 20, 13, hint));
    QLabel *hintLabel = addPlainLabel(area, QRect(10, 10, width - 20, hintHeight), hint, systemFontOfSize(13));
    hintLabel->setObjectName(QStringLiteral("hintLabel"));
    hintLabel->setWordWrap(true);
    hintLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::Warning.name()));

    // Example: a hint 32 high gives y2 = 52, y3 = 82 and an area 202 high.
    const int y2 = 10 + hintHeight + 10;
    const QString uploadTitle = QStringLiteral("上传［我的淘宝］截图");
    addPlainLabel(area, QRect(10, y2, qCeil(bindingCenter().textWidthForHeight(20, 15, uploadTitle)), 20), uploadTitle,
                  systemFontOfSize(15));
    const QString exampleTitle = QStringLiteral("查看示例截图");
    const int exampleWidth = qCeil(bindingCenter().textWidthForHeight(20, 15, exampleTitle));
    auto *example = new StateButton(exampleTitle, area);
    example->setObjectName(QStringLiteral("exampleButton"));
    example->setGeometry(width - exampleWidth - 10, y2, exampleWidth, 20);
    example->setTitleFont(systemFontOfSize(13));
    example->setTitleColor(kExampleBlue);
    connect(example, &StateButton::clicked, this, &TWKBindTaoViewControllerViewController::showImg);

    const int y3 = y2 + 30;
    auto *slot = new RZImageView(QRect(20, y3, kSlotSize, kSlotSize), area);
    slot->setObjectName(QStringLiteral("RZImageV1"));
    slot->setImage(bundleImage(QStringLiteral("addPict")));
    slot->setCornerRadius(0);
    slot->setTag(kSlotTag);
    slot->addRZImageViewTouchUpinsideSelector(&TWKBindTaoViewControllerViewController::imageDidTouchA, this);
    m_RZImageV1 = slot;
    const QString caption = QStringLiteral("我的淘宝截图");
    const int captionWidth = qCeil(bindingCenter().textWidthForHeight(30, 15, caption));
    QLabel *captionLabel = addPlainLabel(area, QRect(0, 0, captionWidth, 30), caption, systemFontOfSize(15));
    const QPoint slotCentre = slot->geometry().center();
    // Centres the caption under the slot, 5 to the right. Example: a slot at (20, 82) of 80 has
    // its centre at (59, 121), so the caption's top is 166, just below the slot.
    captionLabel->move(slotCentre.x() + 5 - captionWidth / 2, slotCentre.y() + 60 - 15);
    area->resize(width, y3 + 120);

    // The conditions and the submit button.
    const int y4 = area->geometry().bottom() + 1 + 10;
    auto *warn = new Label(content);
    warn->setGeometry(10, y4 + 7, 15, 15);
    warn->setPixmap(bundleImage(QStringLiteral("warn")));
    warn->setScaledContents(true);
    QLabel *notice = addPlainLabel(
        content, QRect(30, y4, width - 40, 60),
        QStringLiteral("您绑定的淘宝账号，需满足注册时间超一月，完成支付宝实名认证，信誉等级两星以上等条件；\n"
                       "提交后平台将在1个工作日内完成审核"),
        systemFontOfSize(14));
    notice->setWordWrap(true);
    notice->setStyleSheet(QStringLiteral("color: %1;").arg(Palette::SecondaryText.name()));

    auto *button = new StateButton(QStringLiteral("提交审核"), content);
    button->setObjectName(QStringLiteral("upBtn"));
    button->setGeometry(10, y4 + 60, width - 20, 44);
    button->setCornerRadius(4);
    button->setTitleColor(Qt::white);
    button->setTitleColor(Qt::white, StateButton::State::Disabled);
    connect(button, &StateButton::clicked, this, &TWKBindTaoViewControllerViewController::updateWithData);
    m_bindWrite.showHeldOn(button);
    m_upBtn = button;
    // Submit starts disabled and is enabled only when a picture and a name are both present.
    setSubmitEnabled(false);

    // The content ends half a button's height below the button.
    scroll->setContentSize(QSizeF(width, button->y() + 1.5 * button->height()));
    scroll->show();
    field->becomeFirstResponder();
}

void TWKBindTaoViewControllerViewController::setSubmitEnabled(bool enabled)
{
    setAccentButtonEnabled(m_upBtn, enabled);
}

bool TWKBindTaoViewControllerViewController::shouldBeginEditing(FormTextField *field)
{
    // A phone's keyboard (216 points) would cover a field this low: the whole screen moves up.
    const int fieldBottom = field->geometry().bottom() + 1;
    // Example: a field ending at 40 needs 320. The screen moves only when that exceeds its height,
    // and then by the excess plus 44; m_isChange_y tells didEndEditing to move it back to 0.
    const int needed = fieldBottom + 216 + 10 + 54;
    if (needed > height()) {
        move(x(), height() - needed - 44);
        m_isChange_y = true;
    }
    return true;
}

void TWKBindTaoViewControllerViewController::didEndEditing(FormTextField *field)
{
    if (m_isChange_y)
        move(x(), 0);
    m_isChange_y = false;
    // Whitespace and line breaks are stripped once editing ends. This only ever enables submit;
    // disabling happens in shouldChangeCharactersInRange and after the picture is removed.
    field->setText(bindingCenter().replaceWhiteSpaceAndNewLine(field->text()));
    if (m_img1 && !field->text().isEmpty())
        setSubmitEnabled(true);
}

bool TWKBindTaoViewControllerViewController::shouldChangeCharactersInRange(FormTextField *field, TextRange range,
                                                                           const QString &replacement)
{
    const QString current = field->text();
    // The range is clamped to the current text, so a bad range cannot fail the replace. Example:
    // "abc" with location 5 and length 2 becomes start 3 and length 0, an append.
    const qsizetype start = std::clamp<qsizetype>(range.location, 0, current.size());
    const qsizetype length = std::clamp<qsizetype>(range.length, 0, current.size() - start);
    const QString result = QString(current).replace(start, length, replacement);
    // A paste arrives as one edit: one that would go past the limit is refused whole.
    if (result.size() > kMaxAccountLength)
        return false;
    // Decided on the text the edit would produce, because the field has not changed yet.
    setSubmitEnabled(m_img1 && !result.isEmpty());
    return true;
}

bool TWKBindTaoViewControllerViewController::shouldReturn(FormTextField *)
{
    return true;
}

// A touch on the scroll view or the screen closes the keyboard.
void TWKBindTaoViewControllerViewController::scrollViewTouchesBegan(QVTouchScrollview *, const QPointF &, QMouseEvent *)
{
    if (m_accountTFD)
        m_accountTFD->resignFirstResponder();
}

void TWKBindTaoViewControllerViewController::mousePressEvent(QMouseEvent *event)
{
    if (m_accountTFD)
        m_accountTFD->resignFirstResponder();
    CustomViewController::mousePressEvent(event);
}

void TWKBindTaoViewControllerViewController::imageDidTouchA(const QVariantMap &info)
{
    // The screenshot is the one on its way while the binding is held.
    if (m_bindWrite.isHeld() || m_wentOn)
        return;
    if (m_accountTFD)
        m_accountTFD->resignFirstResponder();
    // The touched slot's tag. Only a filled slot with kSlotTag opens the preview; anything else
    // asks for album access.
    m_touchLogo = info.value(RZImageViewExternKeyIndexTag).toInt();
    if (m_touchLogo == kSlotTag && m_img1 && m_RZImageV1) {
        auto *preview = new ImagePreviewViewController(m_RZImageV1->image());
        preview->setHidesBottomBarWhenPushed(true);
        QPointer<TWKBindTaoViewControllerViewController> self(this);
        // The preview's callback removes the picture: it puts back the empty-slot image, clears
        // m_img1 and disables submit.
        preview->handleAUsuaBlock([self] {
            if (!self)
                return;
            self->m_img1 = false;
            if (self->m_RZImageV1)
                self->m_RZImageV1->setImage(bundleImage(QStringLiteral("addPict")));
            self->setSubmitEnabled(false);
        });
        if (NavigationController *navigation = navigationController())
            navigation->pushViewController(preview, true);
        else
            preview->deleteLater();
        return;
    }
    QPointer<TWKBindTaoViewControllerViewController> self(this);
    // The picker opens only once album access has been granted.
    preQueryUserAllowedAccessAlbum(this, [self] {
        if (self)
            self->reStartAlbumPhotoPickerView();
    });
}

void TWKBindTaoViewControllerViewController::reStartAlbumPhotoPickerView()
{
    QPointer<TWKBindTaoViewControllerViewController> self(this);
    MVAlbumPickerController::pushForOnePhoto(this, m_albumPhotoPicker, [self](const QList<PhotoAsset> &assets) {
        if (self)
            self->dealWithAlbumSelectAssets(assets);
    });
}

void TWKBindTaoViewControllerViewController::dealWithAlbumSelectAssets(const QList<PhotoAsset> &assets)
{
    if (assets.isEmpty())
        return;
    // Only the last picked asset is used, with its orientation corrected. An unreadable photo is
    // logged and the slot stays as it was.
    const QImage image = bindingCenter().fixOrientation(assets.constLast().fullScreenImage());
    if (image.isNull()) {
        qCInfo(lcTaskPhotos) << "the picked photo could not be read";
        return;
    }
    if (m_touchLogo == kSlotTag && m_RZImageV1) {
        m_RZImageV1->setImage(QPixmap::fromImage(image));
        m_img1 = true;
    }
    // Enabling here uses isCurrentStringAvailable on the name, not the plain emptiness test used
    // while typing.
    if (m_accountTFD && bindingCenter().isCurrentStringAvailable(m_accountTFD->text()) && m_img1)
        setSubmitEnabled(true);
}

void TWKBindTaoViewControllerViewController::showImg()
{
    // Pushes the example screenshot page; without a navigation controller the page is deleted
    // instead.
    auto *page = new TWKCustemWebViewController(QStringLiteral("绑定淘宝账号"), 1,
                                                apiAddress(QStringLiteral("web/show_bind_taobao_cutpic")), true, false);
    page->setHidesBottomBarWhenPushed(true);
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(page, true);
    else
        page->deleteLater();
}

void TWKBindTaoViewControllerViewController::showCheckAlert(const QString &message)
{
    QPointer<FormTextField> field(m_accountTFD);
    // When the alert closes, focus returns to the field if it still exists, so the member can
    // correct the name.
    AlertView::showAlert(QString(), message, QStringLiteral("确定"), {}, [field](int) {
        if (field)
            field->becomeFirstResponder();
    });
}

void TWKBindTaoViewControllerViewController::updateWithData()
{
    // One binding at a time: a second tap while the first is on its way, or while a lost answer
    // is being settled, sends nothing.
    if (m_wentOn)
        return;
    if (m_bindWrite.isHeld() || !m_accountTFD)
        return;
    m_accountTFD->resignFirstResponder();
    // Checks run in order (network, empty name, e-mail, phone number, picture), and the first
    // failure stops the send.
    if (!bindingCenter().isCurrentNetWorkAvailable()) {
        StatusOverlay::showErrorWithStatus(QStringLiteral("您尚未连接互联网，请检查您的网络连接"), 1.5);
        return;
    }
    const QString account = m_accountTFD->text();
    if (account.isEmpty()) {
        showCheckAlert(QStringLiteral("淘宝账号必须填写！"));
        return;
    }
    if (bindingCenter().isCurrentEmailAddressAvailable(account)) {
        showCheckAlert(QStringLiteral("淘宝账号不能为邮箱地址！"));
        return;
    }
    if (bindingCenter().isCurrentMobileNumAvailable(account)) {
        showCheckAlert(QStringLiteral("淘宝账号不能为手机号！"));
        return;
    }
    if (!m_img1 || !m_RZImageV1) {
        AlertView::showAlert(QString(), QStringLiteral("请提交“信誉等级”的截图！"));
        return;
    }

    QVariantMap parameters{
        {QStringLiteral("phone_id"), bindingCenter().udid()},
        {QStringLiteral("userid"), userID()},
        {QStringLiteral("platform"), QStringLiteral("ios")},
        {QStringLiteral("operate_type"), QStringLiteral("1")},
    };
    // Only these four entries are signed; the values added afterwards are left out of the
    // signature.
    md5(parameters);
    // The name and the picture travel outside the signature.
    parameters.insert(QStringLiteral("taobao_account"), account);
    // The slot's pixmap is converted to an image and encoded for the request.
    parameters.insert(QStringLiteral("lev_pic"), bindingCenter().image2String(m_RZImageV1->image().toImage(), false));
    // Every branch below dismisses this overlay, with a success or an error text.
    StatusOverlay::show();
    // Bound to the member state: the binding's effects on it and a forced logout happen even
    // when the member has left this screen meanwhile.
    postPathForMember(
        this, m_bindWrite, QStringLiteral("/user/bind_taobao"), parameters,
        [](TWKBindTaoViewControllerViewController *screen, const ServiceEnvelope &reply) {
            if (reply.isSuccess()) {
                if (reply.hasMessage())
                    StatusOverlay::dismissWithSuccess(reply.message(), 0.5);
                else
                    StatusOverlay::dismiss();
                UserInfo *member = UserInfo::shareInstance();
                const TaobaoAccountsReply read = readTaobaoAccountsReply(reply, TaobaoAccountsChange::Binding);
                if (read.usable) {
                    member->setTaobaoCanAdd(read.canAddMore);
                    // A count of 0 is left at 0 rather than lowered.
                    if (member->canBindNum() != 0)
                        member->setCanBindNum(member->canBindNum() - 1);
                    member->setAryTaobaoInfo(read.accounts);
                } else {
                    // The account was bound, but the reply says nothing usable about the member's
                    // accounts: they are kept until the hold's reload brings them.
                    qCWarning(lcTaobaoAccounts) << "a binding's success came without its data";
                }
                // screen may be null when the member has left meanwhile; the member state is still
                // updated above. Setting m_wentOn makes the reload announced below return early in
                // memberRefreshed.
                if (screen)
                    screen->m_wentOn = true;
                // The completion may close the form.
                const QPointer<TWKBindTaoViewControllerViewController> alive(screen);
                if (screen && screen->usuaBlock())
                    screen->usuaBlock()();
                // Posted on the main thread; observers, this screen included, reload the member
                // data.
                dispatchMain(
                    [] { NotificationCenter::defaultCenter().postNotificationName(kUserinfoRefreshNotification); });
                if (alive) {
                    // Guarded again inside, because the screen may close during the delay.
                    dispatchAfter(kReplaceDelay, alive, [alive] {
                        if (alive)
                            alive->goingToMission();
                    });
                }
                return;
            }
            // A forced logout is left to its handler, and nothing more is shown.
            if (runForcedLogoutIfNeeded(reply))
                return;
            qCInfo(lcTaobaoAccounts).noquote() << "the binding was refused:" << reply.code();
            // A refusal keeps the form filled, showing the service's message, or kBindFailed when
            // there is none, for 2 seconds.
            StatusOverlay::dismissWithError(reply.hasMessage() ? reply.message() : kBindFailed, 2.0);
        },
        [](TWKBindTaoViewControllerViewController *, const ServiceError &error) {
            // A transport failure is logged and kBindFailed is shown for 0.9 seconds; the hold
            // then settles the outcome through a reload.
            qCWarning(lcTaobaoAccounts).noquote() << "bind_taobao:" << error.toString();
            StatusOverlay::dismissWithError(kBindFailed, 0.9);
        });
}

void TWKBindTaoViewControllerViewController::goingToMission()
{
    NavigationController *navigation = navigationController();
    // Once the member has left the form there is no place to put the list in.
    if (!navigation || !navigation->viewControllers().contains(this))
        return;
    auto *list = new TWKTaobaoAccountListViewController;
    list->setIsGoingToMisson(true);
    list->setAccountName(m_accountTFD ? m_accountTFD->text() : QString());
    list->setHidesBottomBarWhenPushed(true);
    // The screens below this one stay. This screen is removed and the list appended, so going back
    // skips the form. The list gets the field's name and its fresh-binding mode.
    QList<ViewController *> stack = navigation->viewControllers();
    stack.removeAll(this);
    stack.append(list);
    navigation->setViewControllers(stack, true);
}

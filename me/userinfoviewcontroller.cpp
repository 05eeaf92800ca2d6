/*
 * Builds the grouped "我" table: five sections of titled rows, each drawn from the member state in
 * UserInfo, and each opening its own screen when tapped. Titles and icon names live in two
 * parallel nested lists. A row is identified by its title, so building cells and handling taps
 * both look the title up and branch on it. The table reloads when the screen is about to appear,
 * when the member-refresh or message-count notification fires, and when a pushed screen asked to
 * reload calls back on completion. m_stateResult lets the bank card row read bound after a
 * binding, until the member state reports the card.
 */
#include "me/userinfoviewcontroller.h"

#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "earnings/apprenticerankingviewcontroller.h"
#include "earnings/bindbankcardviewcontroller.h"
#include "earnings/mydetailsviewcontroller.h"
#include "earnings/twkexchangecentreviewcontroller.h"
#include "foundation/screenkit/badgeview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/screenkit/web/webview.h"
#include "foundation/service/replyvalues.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "foundation/util/stringadditions.h"
#include "me/logging.h"
#include "me/mymessageviewcontroller.h"
#include "me/option_store.h"
#include "me/twkbindqqviewcontroller.h"
#include "me/userimageviewcontroller.h"
#include "me/userinfotableviewcell.h"
#include "platform/notificationcenter.h"
#include "platform/serviceaddress.h"
#include "tasks/twktaobaoaccountlistviewcontroller.h"

#include <QLabel>

namespace {

// Row titles double as row keys: every branch in cell building and selection compares against
// these constants, so changing one changes both what shows and what it opens.
const QString kUserName = QStringLiteral("用户名");
const QString kBalance = QStringLiteral("可提现金额");
const QString kRanking = QStringLiteral("收徒排名");
const QString kDetails = QStringLiteral("收徒明细");
const QString kMessages = QStringLiteral("我的消息");
const QString kTutorial = QStringLiteral("新手教程");
const QString kHelp = QStringLiteral("帮助中心");
const QString kQQ = QStringLiteral("QQ号");
const QString kTaobao = QStringLiteral("淘宝账号");
const QString kBankCard = QStringLiteral("银行卡");
const QString kSettings = QStringLiteral("设置");

// Returns a new widget on each call rather than a shared one, filled with the page background so
// section gaps read as grey bands.
QWidget *greySpacer()
{
    auto *spacer = new QWidget;
    fillBackground(spacer, Palette::PageBackground);
    return spacer;
}

} // namespace

UserInfoViewController::UserInfoViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("userInfo"));
    setTitle(QStringLiteral("我"));
    // Each inner list is one table section. m_aryImages must stay parallel to it index for index,
    // since infoCell takes its icon from the same section and row.
    m_aryTitles = {{kUserName},
                   {kBalance},
                   {kRanking, kDetails, kMessages, kTutorial, kHelp},
                   {kQQ, kTaobao, kBankCard},
                   {kSettings}};
    // The user-name row has a cell of its own, without an icon.
    m_aryImages = {{QStringLiteral("tuiguang")},
                   {QStringLiteral("balance")},
                   {QStringLiteral("charts"), QStringLiteral("promote"), QStringLiteral("message"),
                    QStringLiteral("xinshou"), QStringLiteral("helpcenter")},
                   {QStringLiteral("QQ"), QStringLiteral("taobaoaccount"), QStringLiteral("bank_Card")},
                   {QStringLiteral("settings")}};
    // Both observers are registered against this object, so the destructor can drop them in one
    // call. A member refresh also recomputes the bank card flag, while a message count change only
    // reloads.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, kUserinfoRefreshNotification, [this](const Notification &) { memberRefreshed(); });
    center.addObserver(this, kMessageCountRefreshNotification,
                       [this](const Notification &) { messageCountRefreshed(); });
}

UserInfoViewController::~UserInfoViewController()
{
    // Removing the observers here stops the center from running the lambdas, which capture this,
    // after the screen is gone.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void UserInfoViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Palette::PageBackground);
    addTopStrip(this);
    m_navigationBar =
        new QVNavigationBar(QRectF(), QStringLiteral("我"), QPixmap(), QString(), QPixmap(), QString(), this);

    const QRect screen = mainScreenBounds();
    // The table ends above the 50-point tab bar.
    m_infoTable = new TableView(TableViewStyle::Grouped, this);
    m_infoTable->setObjectName(QStringLiteral("infoTable"));
    // The table starts at y 64 and gets the screen height minus 114. A 667-point screen gives 553
    // points, ending at 617, which leaves 50 points below.
    m_infoTable->setGeometry(0, 64, screen.width(), screen.height() - 114);
    fillBackground(m_infoTable->viewport(), Palette::PageBackground);
    m_infoTable->setSeparatorStyle(TableViewCellSeparatorStyle::SingleLine);
    // An inset of 54 matches the cell's title x, so the hairlines start under the title, not the
    // icon.
    m_infoTable->setSeparatorInset(54);
    m_infoTable->setDataSource(this);
    m_infoTable->setDelegate(this);
    m_infoTable->show();
}

void UserInfoViewController::viewWillAppear(bool animated)
{
    CustomViewController::viewWillAppear(animated);
    // Every cell reads UserInfo when it is built rather than tracking it, so a reload on each
    // appearance is what brings the rows up to date.
    setViewData();
}

void UserInfoViewController::setViewData()
{
    // Before viewDidLoad there is no table, so a notification that arrives earlier only gets its
    // data shown at the next appearance.
    if (m_infoTable)
        m_infoTable->reloadData();
}

void UserInfoViewController::memberRefreshed()
{
    // A binding just made bridges only the time until the member state knows the card; from
    // then on the record alone says whether the row reads bound (a card the service no longer
    // sends must not keep reading "已绑定").
    m_stateResult = UserInfo::shareInstance()->bankCardInfo().has_value();
    setViewData();
}

void UserInfoViewController::messageCountRefreshed()
{
    setViewData();
}

// Returns the section and row of the first match, or {-1, -1} when no row has the title. Each
// title appears once in m_aryTitles.
IndexPath UserInfoViewController::indexPathOfTitle(const QString &title) const
{
    for (int section = 0; section < m_aryTitles.size(); ++section) {
        const qsizetype row = m_aryTitles.at(section).indexOf(title);
        if (row >= 0)
            return {section, int(row)};
    }
    return {-1, -1};
}

// The QQ row warns when nothing is bound, or when the record's state parses to 2, shown as a
// failed review. Any other state reads bound. A record with no state is passed to replyInt as an
// empty string.
UserInfoViewController::BindingState UserInfoViewController::qqState()
{
    const std::optional<qqInfoModel> &qq = UserInfo::shareInstance()->qqInfo();
    if (!qq)
        return {QStringLiteral("未绑定"), true};
    if (replyInt(qq->state.value_or(QString())) == 2)
        return {QStringLiteral("审核不通过"), true};
    return {QStringLiteral("已绑定"), false};
}

// Reads bound as soon as the member has any Taobao account; no per-account state is checked.
UserInfoViewController::BindingState UserInfoViewController::taobaoState()
{
    if (!UserInfo::shareInstance()->aryTaobaoInfo().isEmpty())
        return {QStringLiteral("已绑定"), false};
    return {QStringLiteral("未绑定"), true};
}

// A card in the member state sets m_stateResult. With no card, the row still reads bound while
// that flag holds, for example after the binding screen's callback, until memberRefreshed clears
// it from the record. A card whose state parses to 2 reads as a failed review and warns.
UserInfoViewController::BindingState UserInfoViewController::bankCardState()
{
    const std::optional<bankCardModel> &card = UserInfo::shareInstance()->bankCardInfo();
    if (card)
        m_stateResult = true;
    if (!card && !m_stateResult)
        return {QStringLiteral("未绑定"), true};
    if (card && replyInt(card->state.value_or(QString())) == 2)
        return {QStringLiteral("审核不通过"), true};
    return {QStringLiteral("已绑定"), false};
}

int UserInfoViewController::numberOfSectionsInTableView(TableView *)
{
    return int(m_aryTitles.size());
}

int UserInfoViewController::numberOfRowsInSection(TableView *, int section)
{
    // value() gives an empty list for an out-of-range section, so such a section reports zero
    // rows.
    return int(m_aryTitles.value(section).size());
}

TableViewCell *UserInfoViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // An out-of-range path gives an empty title, which falls through to a plain info cell with an
    // empty icon name.
    const QString title = m_aryTitles.value(indexPath.section).value(indexPath.row);
    if (title == kUserName)
        return userNameCell();
    return infoCell(title, m_aryImages.value(indexPath.section).value(indexPath.row));
}

TableViewCell *UserInfoViewController::userNameCell()
{
    // A new cell is built on every request with no reuse, so each reload makes fresh widgets.
    auto *cell = new TableViewCell(TableViewCellStyle::Default);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    auto *avatar = new RZImageView(QRect(10, 5, 50, 50), cell->contentView());
    avatar->setObjectName(QStringLiteral("avatar"));
    const QPixmap placeholder = bundleImage(QStringLiteral("userImg"));
    const QString headPic = UserInfo::shareInstance()->head_pic();
    // The avatar loads from the member's address only when OperatorCenter accepts the string;
    // otherwise the bundled placeholder is shown.
    if (OperatorCenter::shareInstance()->isCurrentStringAvailable(headPic))
        avatar->setImageWithMVURL(QUrl(headPic), placeholder);
    else
        avatar->setImage(placeholder);

    auto *name = new Label(cell->contentView());
    name->setObjectName(QStringLiteral("userNameLabel"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(systemFontOfSize(15));
    name->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Palette::DarkText.name()));
    name->setGeometry(70, 10, 200, 40);
    name->setText(QStringLiteral("用户名 : %1").arg(phoneNum()));
    return cell;
}

TableViewCell *UserInfoViewController::infoCell(const QString &title, const QString &image)
{
    auto *cell = new UserInfoTableViewCell;
    cell->myImage()->setPixmap(bundleImage(image));
    cell->titleLbl()->setText(title);
    QLabel *info = cell->infoLbl();
    // The info label stays hidden unless a branch below shows it: the balance and the three
    // binding rows do. The message row hangs a badge on its title instead.
    info->hide();
    // Warning states paint the text in the warning colour; all others use the secondary colour.
    const auto showState = [info](const BindingState &state) {
        info->setText(state.text);
        info->setStyleSheet(
            QStringLiteral("color: %1;").arg((state.warning ? Palette::Warning : Palette::SecondaryText).name()));
        info->show();
    };
    if (title == kBalance) {
        showState({amountText(money()), false});
    } else if (title == kQQ) {
        showState(qqState());
    } else if (title == kTaobao) {
        showState(taobaoState());
    } else if (title == kBankCard) {
        showState(bankCardState());
    } else if (title == kMessages) {
        const int count = UserInfo::shareInstance()->messageCount();
        // There is no badge for a count below one. The badge is offset by the title's measured
        // width plus 20 and a y of 22, half the 44-point row, so it sits just after the title
        // text.
        if (count >= 1) {
            auto *badge = new BadgeView(cell->titleLbl(), BadgeView::Alignment::TopLeft);
            badge->setObjectName(QStringLiteral("messageBadge"));
            badge->setBadgeText(QString::number(count));
            const qreal titleWidth = OperatorCenter::shareInstance()->textWidthForHeight(44, 15, title);
            badge->setPositionAdjustment(QPointF(titleWidth + 20, 22));
            badge->setBadgeHidden(false);
        }
    }
    return cell;
}

std::optional<qreal> UserInfoViewController::heightForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // The user-name section gets 60-point rows to fit the 50-point avatar placed at y 5; every
    // other row is 44.
    return indexPath.section == 0 ? 60 : 44;
}

std::optional<qreal> UserInfoViewController::heightForHeaderInSection(TableView *, int)
{
    // Headers are 1 point and footers 10, so the grey footer views do most of the separating
    // between sections.
    return 1;
}

std::optional<qreal> UserInfoViewController::heightForFooterInSection(TableView *, int)
{
    return 10;
}

QWidget *UserInfoViewController::viewForHeaderInSection(TableView *, int)
{
    return greySpacer();
}

QWidget *UserInfoViewController::viewForFooterInSection(TableView *, int)
{
    return greySpacer();
}

void UserInfoViewController::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Routing is by title, so reordering m_aryTitles moves rows without touching this chain, and a
    // title with no branch does nothing. Only the ranking screen is pushed with
    // reloadsOnCompletion false; every other branch uses push's default.
    const QString title = m_aryTitles.value(indexPath.section).value(indexPath.row);
    if (title == kRanking)
        push(new ApprenticeRankingViewController, false);
    else if (title == kMessages)
        push(messageScreen());
    else if (title == kTutorial)
        push(webScreen(kTutorial, apiAddress(QStringLiteral("web/init_xinshou_jc"))));
    else if (title == kHelp) {
        // A fixed platform parameter is merged into the help address by getUrlWithBaseUrl.
        QVariantMap parameters{{QStringLiteral("platform"), QStringLiteral("ios")}};
        push(webScreen(kHelp, OperatorCenter::shareInstance()->getUrlWithBaseUrl(
                                  apiAddress(QStringLiteral("web/load_help")), parameters)));
    } else if (title == kBankCard)
        push(bankCardScreen());
    else if (title == kUserName)
        push(new UserImageViewController);
    else if (title == kBalance)
        push(new TWKExchangeCentreViewController);
    else if (title == kDetails)
        push(MyDetailsViewController::createApprenticeDetails());
    else if (title == kQQ)
        push(new TWKBindQQViewController);
    else if (title == kTaobao)
        push(new TWKTaobaoAccountListViewController);
    else if (title == kSettings)
        push(new Option_store);
}

CustomViewController *UserInfoViewController::messageScreen() const
{
    QVariantMap parameters;
    // The user id is added only when it is non-empty, while the device id is always sent. The
    // message screen bypasses the local cache, whereas webScreen's pages return cached data when
    // present.
    if (!userID().isEmpty())
        parameters.insert(QStringLiteral("userid"), userID());
    parameters.insert(QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid());
    const QString address = OperatorCenter::shareInstance()->getUrlWithBaseUrl(
        apiAddress(QStringLiteral("message/init_message_list")), parameters);
    return new MyMessageViewController(kMessages, 1, address, true, true, WebView::ReloadIgnoringLocalCacheData);
}

CustomViewController *UserInfoViewController::webScreen(const QString &title, const QString &address)
{
    auto *screen = new TWKCustemWebViewController(title, 1, address, true, true, WebView::ReturnCacheDataElseLoad);
    screen->setTitle(title);
    return screen;
}

// The flag is reset from the member state and handed to the binding screen. The screen's callback
// sets it once a card is bound, so the bank row reads bound on return before the member state has
// the card. The QPointer keeps the callback from writing into a destroyed screen.
CustomViewController *UserInfoViewController::bankCardScreen()
{
    m_stateResult = UserInfo::shareInstance()->bankCardInfo().has_value();
    auto *screen = new BindBankCardViewController;
    screen->setStateResult(m_stateResult);
    QPointer<UserInfoViewController> guard(this);
    screen->changeBankCardState([guard] {
        if (guard)
            guard->m_stateResult = true;
    });
    if (m_stateResult)
        setViewData();
    return screen;
}

void UserInfoViewController::push(CustomViewController *screen, bool reloadsOnCompletion)
{
    NavigationController *navigation = navigationController();
    // With no navigation stack the screen can never be shown, so it is scheduled for deletion
    // here.
    if (!navigation) {
        qCWarning(lcUserPage) << "no navigation stack to push onto";
        screen->deleteLater();
        return;
    }
    // When asked, the pushed screen's completion block reloads this table, guarded by a QPointer
    // in case this screen has been destroyed first.
    if (reloadsOnCompletion) {
        QPointer<UserInfoViewController> guard(this);
        screen->handleAUsuaBlock([guard] {
            if (guard)
                guard->setViewData();
        });
    }
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

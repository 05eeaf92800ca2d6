/*
 * Shows the withdrawable coin balance and a short fixed list of ways to withdraw: one bank-card
 * row, then two promotion rows that open web pages. viewDidLoad builds the rows' texts before the
 * table exists, draws the balance, starts observing trade and member-info notifications, and asks
 * the service for the month's quota; the reply stores the quota, rebuilds the texts and reloads
 * the table. m_cellContentDic holds three parallel lists of titles, details and icons, each
 * indexed by section and row, and the table reads all three at the same index. Every pushed screen
 * hides the tab bar.
 */
#include "earnings/twkexchangecentreviewcontroller.h"

#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "earnings/bindbankcardviewcontroller.h"
#include "earnings/exchangereplies.h"
#include "earnings/exchangetexts.h"
#include "earnings/logging.h"
#include "earnings/twkexchangerecordviewviewcontroller.h"
#include "earnings/twkexchangeviewcontroller.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableviewcell.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "foundation/util/stringadditions.h"
#include "platform/notificationcenter.h"
#include "platform/serviceaddress.h"

#include <QLabel>
#include <QUrl>
#include <QtMath>

namespace {

// Name of the notification that makes this screen redraw its balance.
const QString kNewTrade = QStringLiteral("NewTradeNotification");
const QString kBalanceFace = QStringLiteral("HelveticaNeue-Light");
constexpr QRgb kBalanceGrey = 0x5b5b5b;
// Row height, which is also the icon's side; titles start at x 49, just past the icon's 5-point
// inset plus this.
constexpr int kCentreRowHeight = 44;

OperatorCenter &centreOperator()
{
    return *OperatorCenter::shareInstance();
}

} // namespace

TWKExchangeCentreViewController::TWKExchangeCentreViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("exchangeCentre"));
}

TWKExchangeCentreViewController::~TWKExchangeCentreViewController()
{
    // Removes both observers that registerNetWorkChangedNotification added, before the table is
    // detached.
    unRegisterNetWorkChangedNotification();
    // The table asks its data source while it goes; this screen is already half gone then.
    if (m_listTable) {
        m_listTable->setDataSource(nullptr);
        m_listTable->setDelegate(nullptr);
    }
}

void TWKExchangeCentreViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    // Texts first, because the table built below reads them as it loads. The quota reply builds
    // them again.
    getCellContentData();
    initializedNavigationBar();

    const QRect screen = mainScreenBounds();
    auto *strip = new QWidget(this);
    strip->setGeometry(0, 74, screen.width(), 44);
    fillBackground(strip, Qt::white);
    m_balanceLbl = new RichTextLabel(strip);
    m_balanceLbl->setObjectName(QStringLiteral("balanceLbl"));
    m_balanceLbl->setGeometry(10, 10, screen.width(), 34);
    m_balanceLbl->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    redrawBalance();
    strip->show();

    m_listTable = new TableView(TableViewStyle::Plain, this);
    m_listTable->setObjectName(QStringLiteral("listTable"));
    m_listTable->setGeometry(0, 128, screen.width(), screen.height() - 64);
    m_listTable->setBackgroundColor(Palette::PageBackground);
    m_listTable->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_listTable->setSectionHeaderHeight(0);
    auto *footer = new QWidget;
    footer->resize(screen.width(), 0);
    m_listTable->setTableFooterView(footer);
    m_listTable->setScrollEnabled(false);
    m_listTable->setDataSource(this);
    m_listTable->setDelegate(this);
    m_listTable->reloadData();
    m_listTable->show();

    // Observing starts once the balance label exists, although redrawBalance also returns early
    // without it.
    registerNetWorkChangedNotification();
    getExchangeInfo();
}

void TWKExchangeCentreViewController::initializedNavigationBar()
{
    // The guard stops the right button from calling into a destroyed screen.
    QPointer<TWKExchangeCentreViewController> guard(this);
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, QStringLiteral("提现"), QStringLiteral("提现记录"), [guard] {
        if (guard)
            guard->goToExchangeRecordView();
    });
}

void TWKExchangeCentreViewController::getCellContentData()
{
    // The amount named is the first one the form offers.
    const QStringList offered = m_bankCardBtnArr ? ExchangeTexts::offeredAmounts(*m_bankCardBtnArr) : QStringList();
    // With 2 withdrawals left this month and a first offered amount of 100, the row reads
    // 100元起充,本月可提现2次. With no amounts offered, the minimum shown is 50.
    QString bankDetail;
    if (!offered.isEmpty())
        bankDetail = QStringLiteral("%1元起充,本月可提现%2次").arg(offered.first()).arg(m_latter_bank_num);
    else
        bankDetail = QStringLiteral("50元起充,本月可提现%1次").arg(m_latter_bank_num);
    // Section 0 holds the single bank row, and section 1 holds the two promotion rows. All three
    // keys must keep the same shape, because rows are counted from kMainTitle alone.
    m_cellContentDic = {
        {kMainTitle,
         {{QStringLiteral("提现到银行卡")}, {QStringLiteral("高单价免费试用"), QStringLiteral("Orbelle招募买手")}}},
        {kDetailTitle,
         {{bankDetail},
          {QStringLiteral("成功领取赠送额外提现机会1次"), QStringLiteral("每月完成10单以上即送1次提现")}}},
        {kIcon, {{QStringLiteral("tixian")}, {QStringLiteral("miravel"), QStringLiteral("orbelle")}}},
    };
}

void TWKExchangeCentreViewController::redrawBalance()
{
    // Also called from notifications and callbacks, so it must cope with viewDidLoad not having
    // run.
    if (!m_balanceLbl)
        return;
    // Only the amount takes the warning colour; the words around it stay grey, all in one face and
    // size.
    m_balanceLbl->setMarkup(RichTextLabel::fontRun(QStringLiteral("可提现金额："), kBalanceFace, 15, kBalanceGrey)
                            + RichTextLabel::fontRun(amountText(money()), kBalanceFace, 15, Palette::Warning.rgb())
                            + RichTextLabel::fontRun(QStringLiteral("金币"), kBalanceFace, 15, kBalanceGrey));
}

void TWKExchangeCentreViewController::newTrade()
{
    redrawBalance();
}

void TWKExchangeCentreViewController::registerNetWorkChangedNotification()
{
    QPointer<TWKExchangeCentreViewController> guard(this);
    NotificationCenter::defaultCenter().addObserver(this, kNewTrade, [guard](const auto &) {
        if (guard)
            guard->newTrade();
    });
    // The balance as the service holds it, also after a withdrawal whose answer was lost.
    NotificationCenter::defaultCenter().addObserver(this, kUserinfoRefreshNotification, [guard](const auto &) {
        if (guard)
            guard->redrawBalance();
    });
}

void TWKExchangeCentreViewController::unRegisterNetWorkChangedNotification()
{
    NotificationCenter::defaultCenter().removeObserver(this, kNewTrade);
    NotificationCenter::defaultCenter().removeObserver(this, kUserinfoRefreshNotification);
}

void TWKExchangeCentreViewController::goToExchangeRecordView()
{
    pushHidingTabBar(new TWKExchangeRecordViewViewController);
}

void TWKExchangeCentreViewController::pushHidingTabBar(CustomViewController *screen)
{
    // Without a navigation stack, the new screen is scheduled for deletion instead of being left
    // unowned.
    NavigationController *navigation = navigationController();
    if (!navigation) {
        qCWarning(lcExchange) << "no navigation stack to push onto";
        screen->deleteLater();
        return;
    }
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

void TWKExchangeCentreViewController::getExchangeInfo()
{
    OperatorCenter &center = centreOperator();
    // Stops with a network message when offline, and silently when there is no member ID. Either
    // way, the rows keep their current texts.
    if (!center.isCurrentNetWorkAvailable()) {
        StatusOverlay::showErrorWithStatus(FailureTexts::PoorNetwork, 1.0);
        return;
    }
    if (!center.isCurrentStringAvailable(userID()))
        return;
    StatusOverlay::show();
    QVariantMap parameters{{QStringLiteral("userid"), userID()}, {QStringLiteral("phone_id"), center.udid()}};
    md5(parameters);
    // Bound to the member state: a forced logout happens even when the member has left.
    postPathForMember(
        this, QStringLiteral("/finance/get_recharge_info"), parameters,
        [](TWKExchangeCentreViewController *screen, const ServiceEnvelope &reply) {
            // The overlay is dismissed before the screen check, so it goes away even when the
            // screen is gone.
            if (reply.isSuccess()) {
                StatusOverlay::dismiss();
                if (!screen)
                    return;
                const ExchangeReplies::RechargeInfo info = ExchangeReplies::rechargeInfo(reply);
                screen->m_latter_mobile_num = info.latter_mobile_num;
                screen->m_used_mobile_num = info.used_mobile_num;
                screen->m_latter_bank_num = info.latter_bank_num;
                screen->m_used_bank_num = info.used_bank_num;
                screen->m_bankCardBtnArr = info.recharge_bank_money;
                screen->m_phoneBtnArr = info.recharge_mobile_money;
                // The counts and amounts are stored first, because getCellContentData reads them
                // to rebuild the bank row's text.
                screen->getCellContentData();
                if (screen->m_listTable)
                    screen->m_listTable->reloadData();
                return;
            }
            // A forced logout takes over, and this callback does nothing more.
            if (runForcedLogoutIfNeeded(reply))
                return;
            StatusOverlay::dismiss();
            qCInfo(lcExchange).noquote() << "the quota was refused:" << reply.code();
            if (reply.hasMessage()) {
                const QString message = reply.message();
                // The service's message is shown on the main thread, with no title.
                dispatchMain([message] { AlertView::showAlert(QString(), message); });
            }
        },
        [](TWKExchangeCentreViewController *, const ServiceError &error) {
            // Transport failures are only logged; the rows keep their previous texts.
            qCWarning(lcExchange).noquote() << "get_recharge_info:" << error.toString();
            StatusOverlay::dismiss();
        });
}

int TWKExchangeCentreViewController::numberOfSectionsInTableView(TableView *)
{
    // Two sections, one for each entry of the title list.
    return int(m_cellContentDic.value(kMainTitle).size());
}

int TWKExchangeCentreViewController::numberOfRowsInSection(TableView *, int section)
{
    // A section out of range counts zero rows, because value returns an empty list for it.
    return int(m_cellContentDic.value(kMainTitle).value(section).size());
}

TableViewCell *TWKExchangeCentreViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // value returns an empty string for an index out of range, so a missing detail or icon leaves
    // that piece blank.
    const QString title = m_cellContentDic.value(kMainTitle).value(indexPath.section).value(indexPath.row);
    const QString detail = m_cellContentDic.value(kDetailTitle).value(indexPath.section).value(indexPath.row);
    const QString icon = m_cellContentDic.value(kIcon).value(indexPath.section).value(indexPath.row);
    // The system font setting picks the larger sizes: 15 and 13 instead of 13 and 10.
    const bool large = centreOperator().getFontWithSystem();
    const int width = mainScreenBounds().width();

    auto *cell = new TableViewCell(TableViewCellStyle::Value1);
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    QWidget *content = cell->contentView();

    auto *iconView = new QLabel(content);
    iconView->setObjectName(QStringLiteral("icon"));
    iconView->setGeometry(5, 0, kCentreRowHeight, kCentreRowHeight);
    iconView->setPixmap(bundleImage(icon));
    iconView->setScaledContents(true);

    const qreal titleSize = large ? 15 : 13;
    QLabel *titleLabel = addPlainLabel(content, QRect(), title, systemFontOfSize(titleSize), QColor(kBalanceGrey),
                                       QStringLiteral("mainTitle"));
    // The title width is measured at 15 points, whatever size is drawn.
    titleLabel->setGeometry(49, 5, qCeil(centreOperator().textWidthForHeight(34, 15, title)), 34);

    const qreal detailSize = large ? 13 : 10;
    // On the cell itself: the content view stops short of the disclosure mark, and the detail
    // ends 30 points from the screen's edge, over the mark's margin.
    QLabel *detailLabel = addPlainLabel(cell, QRect(), detail, systemFontOfSize(detailSize), Palette::SecondaryText,
                                        QStringLiteral("detailTitle"));
    // A few points to spare: the measure and the label's own layout may round apart.
    const int detailWidth = qCeil(centreOperator().textWidthForHeight(34, detailSize, detail)) + 4;
    // On a 375-wide screen, a detail that measures 76 gets a width of 80 and spans x 265 to 345.
    detailLabel->setGeometry(width - 30 - detailWidth, 5, detailWidth, 34);
    detailLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return cell;
}

std::optional<qreal> TWKExchangeCentreViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kCentreRowHeight;
}

std::optional<qreal> TWKExchangeCentreViewController::heightForFooterInSection(TableView *, int)
{
    // Each section gets a 10-point gap below it, filled by the empty widget that
    // viewForFooterInSection returns.
    return 10;
}

QWidget *TWKExchangeCentreViewController::viewForFooterInSection(TableView *, int)
{
    return new QWidget;
}

void TWKExchangeCentreViewController::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Section 0 is the bank row; in section 1, the row picks which promotion page opens.
    if (indexPath.section == 0) {
        openBankCardForm();
        return;
    }
    if (indexPath.row == 0)
        openPromotion(QStringLiteral("加入Miravel免费试用"), QStringLiteral("activity/load_shikeactivity1110"));
    else
        openPromotion(QStringLiteral("加入Orbelle"), QStringLiteral("activity/load_activity1125"));
}

void TWKExchangeCentreViewController::openBankCardForm()
{
    const std::optional<bankCardModel> &card = UserInfo::shareInstance()->bankCardInfo();
    // A card counts as bound only when its ID is present and passes isCurrentStringAvailable.
    // Otherwise, the alert's button leads to the binding screen.
    if (!card || !centreOperator().isCurrentStringAvailable(card->card_id.value_or(QString()))) {
        QPointer<TWKExchangeCentreViewController> guard(this);
        AlertView::showAlert(QString(), QStringLiteral("您还没有绑定银行卡！"), QStringLiteral("前去绑定"), {},
                             [guard](int) {
                                 if (guard)
                                     guard->pushHidingTabBar(new BindBankCardViewController);
                             });
        return;
    }
    auto *form = new TWKExchangeViewController;
    // The form gets both amount lists and the month's remaining and used bank counts from the last
    // quota reply. Before that reply arrives, it gets whatever these members already held.
    form->setAryExchangeMoneyForAly(m_bankCardBtnArr);
    form->setAryExchangeMoneyForPhone(m_phoneBtnArr);
    form->setExchangeType(ExchangeTexts::BankCard);
    // The form opens whatever is left of the month's quota; the service has the last word.
    form->setExc_count_can(m_latter_bank_num);
    form->setExc_count_used(m_used_bank_num);
    QPointer<TWKExchangeCentreViewController> guard(this);
    // When the form reports back, the balance here is redrawn.
    form->handleAUsuaBlock([guard] {
        if (guard)
            guard->redrawBalance();
    });
    pushHidingTabBar(form);
}

void TWKExchangeCentreViewController::openPromotion(const QString &title, const QString &path)
{
    // webHostAddress turns the path into a full address; the other arguments are passed as they
    // stand.
    pushHidingTabBar(new TWKCustemWebViewController(title, 1, webHostAddress(path), true, false));
}

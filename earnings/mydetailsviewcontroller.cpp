/*
 * Shows either the income and expense details or the apprentice reward details by month, chosen
 * once by setRecordType before the view loads. viewDidLoad builds the top bar, a totals panel, the
 * column heads and the table, then starts doRefresh; the reply's totals and month lists are stored
 * on the screen and the table is reloaded. The controller is also the table's data source and
 * delegate. Each month is one section whose row 0 is the month summary, followed by its day rows
 * only while that month's flag in m_aryFlags is "1". Tapping a month row flips the flag and
 * inserts or removes the day rows.
 */
#include "earnings/mydetailsviewcontroller.h"

#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "earnings/apprenticerankingviewcontroller.h"
#include "earnings/detailtableviewcell.h"
#include "earnings/detailtexts.h"
#include "earnings/logging.h"
#include "earnings/twkexchangecentreviewcontroller.h"
#include "foundation/screenkit/badgeview.h" // the bar keeps its badges in QPointers
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/lenienttext.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "foundation/util/stringadditions.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/notificationcenter.h"

#include <QLabel>
#include <QPushButton>

namespace {

// The fixed vertical layout: the totals panel spans 65 to 125, the column heads 136 to 186, and
// the table starts at 187, leaving thin grey gaps between them.
constexpr int kDetailsPanelTop = 65;
constexpr int kDetailsPanelHeight = 60;
constexpr int kDetailsHeadsTop = 136;
constexpr int kDetailsHeadsHeight = 50;
constexpr int kDetailsTableTop = 187;
// Matches the cell's own height of 44, so its labels fill the row.
constexpr int kDetailsRowHeight = 44;
constexpr int kDetailsEmptyRowHeight = 100;
constexpr int kDetailsFooterHeight = 100;
const QString kDetailsEmptyText = QStringLiteral("暂无记录");

// The family is looked up once and reused for every totals run.
const QString &detailsFace()
{
    static const QString face = systemFontOfSize(15).family();
    return face;
}

// One column of the totals panel: its title, then the value with its smaller unit.
QString totalsMarkup(const QString &title, const QString &value, const QString &unit)
{
    // Title and value sit on two lines; the unit follows the value at a smaller size.
    return RichTextLabel::fontRun(title, detailsFace(), 15, Palette::DarkText.rgb()) + QStringLiteral("<br>")
           + RichTextLabel::fontRun(value, detailsFace(), 15, Palette::DarkText.rgb())
           + RichTextLabel::fontRun(unit, detailsFace(), 12, Palette::DarkText.rgb());
}

// Each totals column is a centred, wrapping rich-text label filling the panel's full height.
RichTextLabel *addTotalsColumn(QWidget *panel, const QString &name, int x, int width)
{
    auto *label = new RichTextLabel(panel);
    label->setObjectName(name);
    label->setGeometry(x, 0, width, kDetailsPanelHeight);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// Returns a white strip spanning the full screen width at the given height.
QWidget *whiteStrip(QWidget *parent, int y, int height)
{
    auto *strip = new QWidget(parent);
    strip->setGeometry(0, y, mainScreenBounds().width(), height);
    fillBackground(strip, Qt::white);
    return strip;
}

} // namespace

MyDetailsViewController::MyDetailsViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("myDetails"));
    setTitle(QStringLiteral("收支明细"));
}

MyDetailsViewController::~MyDetailsViewController()
{
    // The notification callback captures this, so it has to be removed before the object goes.
    NotificationCenter::defaultCenter().removeObserver(this);
    // The table is a child and is destroyed after this body runs; detaching it first keeps it from
    // calling back into a half-destroyed controller.
    if (m_detailTable) {
        m_detailTable->setDataSource(nullptr);
        m_detailTable->setDelegate(nullptr);
    }
}

MyDetailsViewController *MyDetailsViewController::createApprenticeDetails()
{
    auto *details = new MyDetailsViewController;
    details->setRecordType(ApprenticeRewards);
    return details;
}

void MyDetailsViewController::setRecordType(int recordType)
{
    // The layout is built from the type in viewDidLoad, so a change after loading is ignored.
    if (isViewLoaded())
        return;
    // Any value other than ApprenticeRewards falls back to IncomeExpense.
    m_recordType = recordType == ApprenticeRewards ? ApprenticeRewards : IncomeExpense;
    setTitle(m_recordType == ApprenticeRewards ? QStringLiteral("收徒明细") : QStringLiteral("收支明细"));
}

void MyDetailsViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    // The apprentice screen is pushed, so it gets a back button plus a ranking button on the
    // right.
    if (m_recordType == ApprenticeRewards) {
        QPointer<MyDetailsViewController> guard(this);
        fillBackground(this, Palette::PageBackground);
        // The ranking push is deferred to the main queue and guarded, so it runs outside the bar's
        // click and not after the screen is gone.
        m_navigationBar = addBackNavigationBar(this, title(), QStringLiteral("收徒排名"), [guard] {
            dispatchMain([guard] {
                if (guard)
                    guard->goToRanking();
            });
        });
    } else {
        // The root of its tab: nothing to go back to.
        fillBackground(this, Palette::PageBackground);
        addTopStrip(this);
        m_navigationBar = new QVNavigationBar(QRectF(), title(), QPixmap(), QString(), QPixmap(), QString(), this);
    }
    // The order matters: redrawTotals needs the panel labels, and doRefresh's loading state needs
    // the table and its refresh header.
    initTotalsPanel();
    initColumnHeads();
    initDetailTable();
    redrawTotals();
    doRefresh();
}

void MyDetailsViewController::viewWillAppear(bool animated)
{
    CustomViewController::viewWillAppear(animated);
    // The observer is added on the first appearance only; the destructor removes it.
    if (m_observing)
        return;
    m_observing = true;
    NotificationCenter::defaultCenter().addObserver(this, kUserinfoRefreshNotification,
                                                    [this](const Notification &) { dataRefreshed(); });
}

void MyDetailsViewController::initTotalsPanel()
{
    const int width = mainScreenBounds().width();
    QWidget *panel = whiteStrip(this, kDetailsPanelTop, kDetailsPanelHeight);
    // Apprentice totals use two halves, while income totals use three thirds, the last with a tap
    // area.
    if (m_recordType == ApprenticeRewards) {
        m_totalInviteLable = addTotalsColumn(panel, QStringLiteral("totalInviteLable"), 0, width / 2);
        m_totalRewardLable = addTotalsColumn(panel, QStringLiteral("totalRewardLable"), width / 2, width / 2);
        return;
    }
    const int column = width / 3;
    m_totalIncomLable = addTotalsColumn(panel, QStringLiteral("totalIncomLable"), 0, column);
    m_totalExchangLable = addTotalsColumn(panel, QStringLiteral("totalExchangLable"), column, column);
    m_canExchangeLable = addTotalsColumn(panel, QStringLiteral("canExchangeLable"), 2 * column, column);
    // A transparent button over the third column turns the withdrawable total into a link to the
    // exchange centre.
    auto *changeArea = new QPushButton(panel);
    changeArea->setObjectName(QStringLiteral("changeArea"));
    changeArea->setGeometry(2 * column, 0, column, kDetailsPanelHeight);
    changeArea->setFocusPolicy(Qt::NoFocus);
    changeArea->setFlat(true);
    changeArea->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; }"));
    // Raised so that it lies above the label and receives the clicks.
    changeArea->raise();
    connect(changeArea, &QPushButton::clicked, this, &MyDetailsViewController::goToChange);
}

void MyDetailsViewController::initColumnHeads()
{
    const int column = mainScreenBounds().width() / 3;
    QWidget *heads = whiteStrip(this, kDetailsHeadsTop, kDetailsHeadsHeight);
    const bool apprentices = m_recordType == ApprenticeRewards;
    // Only the second and third heads depend on the record type.
    const QStringList titles{QStringLiteral("日期"),
                             apprentices ? QStringLiteral("收徒人数") : QStringLiteral("收入(金币)"),
                             apprentices ? QStringLiteral("收徒明细(金币)") : QStringLiteral("支出(金币)")};
    for (int i = 0; i < titles.size(); ++i) {
        QLabel *head = addPlainLabel(heads, QRect(), titles.at(i), systemFontOfSize(15), Palette::DarkText,
                                     QStringLiteral("columnHead%1").arg(i));
        head->setAlignment(Qt::AlignCenter);
        // Head i takes the i-th third of the width, matching the cell's columns.
        head->setGeometry(i * column, 0, column, kDetailsHeadsHeight);
    }
}

void MyDetailsViewController::initDetailTable()
{
    const QRect screen = mainScreenBounds();
    // Mode 0 is a tab's root and stops above the tab bar.
    const int tableHeight = screen.height() - kDetailsTableTop - (m_recordType == ApprenticeRewards ? 0 : 50);
    m_detailTable = new TableView(TableViewStyle::Plain, this);
    m_detailTable->setObjectName(QStringLiteral("detailTable"));
    m_detailTable->setGeometry(0, kDetailsTableTop, screen.width(), tableHeight);
    m_detailTable->setBackgroundColor(Palette::PageBackground);
    m_detailTable->setSeparatorInset(0);
    m_detailTable->setDataSource(this);
    m_detailTable->setDelegate(this);
    // Only the apprentice list gets the rules footer.
    if (m_recordType == ApprenticeRewards)
        m_detailTable->setTableFooterView(makeInfoFooter());
    // The header sits 200 points above the table's content and shows when the list is pulled down.
    m_refreshHeaderView = new QVRefreshHeader(QRectF(0, -200, screen.width(), 200), m_detailTable, true);
    m_refreshHeaderView->setDelegate(this);
    // The table's scroll signals are forwarded so the header can track the pull and start a
    // refresh on release.
    connect(m_detailTable, &ScrollSurface::scrollViewDidScroll, this,
            [this](ScrollSurface *surface) { m_refreshHeaderView->zelRefreshScrollViewDidScroll(surface); });
    connect(m_detailTable, &ScrollSurface::scrollViewDidEndDragging, this,
            [this](ScrollSurface *surface, bool) { m_refreshHeaderView->zelRefreshScrollViewDidEndDragging(surface); });
    m_detailTable->reloadData();
    m_detailTable->show();
}

QWidget *MyDetailsViewController::makeInfoFooter()
{
    // Created without a parent; setTableFooterView receives it as the footer.
    auto *label = new Label;
    label->setObjectName(QStringLiteral("infoLbl"));
    label->resize(mainScreenBounds().width(), kDetailsFooterHeight);
    label->setAutoFillBackground(true);
    fillBackground(label, Qt::white);
    label->setWordWrap(true);
    label->setFont(systemFontOfSize(15));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Palette::SecondaryText);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Fixed texts of our own: the only markup is the two red figures and the line break.
    const QString red =
        QStringLiteral("<span style=\"color:%1\">%2</span>").arg(Palette::Warning.name(), QStringLiteral("%1"));
    label->setTextFormat(Qt::RichText);
    // red keeps its colour and a fresh "%1", so each red.arg call wraps one figure: red.arg("1")
    // gives a Warning-coloured span around 1.
    label->setText(QStringLiteral("<p style=\"margin-left:10px; margin-right:10px; line-height:130%;\">")
                   + QStringLiteral("每邀请1位徒弟成功注册Orbelle Tarnwick，徒弟完成首单后师父可获得")
                   + red.arg(QStringLiteral("1")) + QStringLiteral("金币奖励。<br>")
                   + QStringLiteral("徒弟每完成一单淘宝任务，可获得") + red.arg(QStringLiteral("5%"))
                   + QStringLiteral("佣金分成</p>"));
    m_infoLbl = label;
    return label;
}

void MyDetailsViewController::redrawTotals()
{
    if (m_recordType == ApprenticeRewards) {
        // Until viewDidLoad has built the panel there is nothing to draw.
        if (!m_totalInviteLable)
            return;
        // A blank or missing count shows as "0".
        const QString apprentices = isPresentText(m_total_invite_num) ? m_total_invite_num : QStringLiteral("0");
        m_totalInviteLable->setMarkup(totalsMarkup(QStringLiteral("累计收徒"), apprentices, QStringLiteral("人")));
        m_totalRewardLable->setMarkup(totalsMarkup(
            QStringLiteral("累计收入 "), DetailTexts::amountTotal(m_total_invite_reward), QStringLiteral("金币")));
        return;
    }
    if (!m_totalIncomLable)
        return;
    m_totalIncomLable->setMarkup(
        totalsMarkup(QStringLiteral("累计收入"), DetailTexts::amountTotal(m_total_income), QStringLiteral("金币")));
    m_totalExchangLable->setMarkup(
        totalsMarkup(QStringLiteral("累计提现"), DetailTexts::amountTotal(m_total_expend), QStringLiteral("金币")));
    // The withdrawable amount comes from money(), not from the reply.
    m_canExchangeLable->setMarkup(totalsMarkup(QStringLiteral("可提现"), amountText(money()), QStringLiteral("金币")));
}

void MyDetailsViewController::dataRefreshed()
{
    // The notification can arrive before the view loads; then there is no table to reload.
    if (!m_detailTable)
        return;
    m_detailTable->reloadData();
    redrawTotals();
}

void MyDetailsViewController::doRefresh()
{
    OperatorCenter &center = *OperatorCenter::shareInstance();
    // Without a network no request is made, and the header is told the load has ended so it does
    // not stay in its loading state.
    if (!center.isCurrentNetWorkAvailable()) {
        StatusOverlay::showErrorWithStatus(FailureTexts::PoorNetwork, 1.0);
        finishLoading();
        return;
    }
    const QString member = userID();
    // With no logged-in member, or the member id "0", the list stays as it is and no message is
    // shown.
    if (member.isEmpty() || center.isCurrentStringA(member, QStringLiteral("0"))) {
        finishLoading();
        return;
    }
    // Set before the delay, so the refresh header already sees a load in progress.
    m_reloading = true;
    // The request starts 0.3 seconds later, and the mode decides which path is posted.
    dispatchAfter(0.3, this, [this] {
        if (m_recordType == ApprenticeRewards)
            loadApprenticeData();
        else
            loadViewData();
        // The list shows its loading state as if pulled; the load has started already.
        m_refreshHeaderView->zelAutoRefreshWhenFirstStepIn();
    });
}

void MyDetailsViewController::loadViewData()
{
    loadDetails(QStringLiteral("/finance/show_detail"));
}

void MyDetailsViewController::loadApprenticeData()
{
    loadDetails(QStringLiteral("/invite/invite_reward_detail"));
}

void MyDetailsViewController::loadDetails(const QString &path)
{
    // Both paths send the same two parameters: the member id and the device id.
    QVariantMap parameters{{QStringLiteral("userid"), userID()},
                           {QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid()}};
    md5(parameters);
    // Bound to the member state, so a forced logout still happens once the screen is gone.
    postPathForMember(
        this, path, parameters,
        [](MyDetailsViewController *screen, const ServiceEnvelope &reply) {
            // The service sends the income totals beside the code, and they count whatever the code.
            if (screen && screen->m_recordType == IncomeExpense) {
                // screen is null once the controller is gone; the checks on it let the rest of the
                // reply handling still run.
                screen->m_total_income = DetailReplies::incomeTotal(reply, QStringLiteral("total_income"));
                screen->m_total_expend = DetailReplies::incomeTotal(reply, QStringLiteral("total_expend"));
            }
            // A forced logout ends the load here without an error message of its own.
            if (runForcedLogoutIfNeeded(reply)) {
                if (screen)
                    screen->finishLoading();
                return;
            }
            // A refusal is logged with its code and leaves the stored months and totals as they
            // were.
            if (!reply.isSuccess()) {
                qCInfo(lcDetails).noquote() << "the details were refused:" << reply.code();
                // A refusal without a text still says that nothing came.
                StatusOverlay::showErrorWithStatus(reply.hasMessage() ? reply.message() : FailureTexts::PoorNetwork,
                                                   1.0);
                if (screen)
                    screen->finishLoading();
                return;
            }
            // From here on everything writes to the screen, so a reply for a closed screen stops.
            if (!screen)
                return;
            if (screen->m_recordType == ApprenticeRewards) {
                screen->m_total_invite_num =
                    DetailReplies::apprenticeTotal(reply.data(), QStringLiteral("total_invite_num"));
                screen->m_total_invite_reward =
                    DetailReplies::apprenticeTotal(reply.data(), QStringLiteral("total_invite_reward"));
                // Apprentice replies come as flat days and are grouped into months here; income
                // replies arrive already grouped.
                screen->takeMonths(DetailReplies::apprenticeMonths(DetailReplies::apprenticeDays(reply.data())));
            } else {
                screen->takeMonths(DetailReplies::incomeMonths(reply.data()));
            }
            // Stored for the refresh header's last-updated line.
            screen->m_lastReFreshDate = Clock::current().now();
            // dataRefreshed reloads the table and redraws the totals from the values just stored.
            screen->dataRefreshed();
            screen->finishLoading();
        },
        [path](MyDetailsViewController *screen, const ServiceError &error) {
            // The network error goes to the log; the user sees only the generic poor-network
            // message.
            qCWarning(lcDetails).noquote() << path << error.toString();
            if (screen)
                screen->finishLoading();
            StatusOverlay::showErrorWithStatus(FailureTexts::PoorNetwork, 1.0);
        });
}

// Day is detailInfo for income details and apprenticeDetailInfo otherwise; only the matching list
// is filled and the other stays empty, which is what dayCount relies on.
template<typename Day>
void MyDetailsViewController::takeMonths(const DetailReplies::Months<Day> &months)
{
    m_aryMonth = months.aryMonth;
    m_incomeDetails.clear();
    m_apprenticeDetails.clear();
    if constexpr (std::is_same_v<Day, detailInfo>)
        m_incomeDetails = months.aryDetails;
    else
        m_apprenticeDetails = months.aryDetails;
    // Every load starts with all months closed.
    m_aryFlags = QStringList(m_aryMonth.size(), QStringLiteral("0"));
}

void MyDetailsViewController::finishLoading()
{
    // Before the table is built there is no header to notify; the loading flag is cleared either
    // way.
    if (m_refreshHeaderView)
        m_refreshHeaderView->zelRefreshScrollViewDataSourceDidFinishedLoading(m_detailTable);
    m_reloading = false;
}

void MyDetailsViewController::goToChange()
{
    NavigationController *navigation = navigationController();
    // Without a navigation stack the tap does nothing.
    if (!navigation)
        return;
    auto *centre = new TWKExchangeCentreViewController;
    // The pushed screen hides the tab bar.
    centre->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(centre, true);
}

void MyDetailsViewController::goToRanking()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    auto *ranking = new ApprenticeRankingViewController;
    ranking->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(ranking, true);
}

// A pull on the list runs the same refresh as the first load.
void MyDetailsViewController::zelRefreshViewDidTriggerRefresh(QVRefreshHeader *)
{
    doRefresh();
}

// Tells the header whether a load is running, from the flag set in doRefresh and cleared in
// finishLoading.
bool MyDetailsViewController::zelRefreshViewDataSourceIsLoading(QVRefreshHeader *)
{
    return m_reloading;
}

QDateTime MyDetailsViewController::zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *)
{
    return m_lastReFreshDate;
}

int MyDetailsViewController::dayCount(int section) const
{
    // value() gives an empty list for a section that is out of range, so such a section has no
    // days.
    return int(m_recordType == ApprenticeRewards ? m_apprenticeDetails.value(section).size()
                                                 : m_incomeDetails.value(section).size());
}

int MyDetailsViewController::numberOfSectionsInTableView(TableView *)
{
    // With no months there is still one section, holding the single empty-text row.
    return m_aryMonth.isEmpty() ? 1 : int(m_aryMonth.size());
}

int MyDetailsViewController::numberOfRowsInSection(TableView *, int section)
{
    if (m_aryMonth.isEmpty())
        return 1;
    // An open month has its summary row plus one row per day: an open month of three days gives 4
    // rows, and a closed month gives 1.
    return m_aryFlags.value(section) == QLatin1String("1") ? 1 + dayCount(section) : 1;
}

TableViewCell *MyDetailsViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // The empty cell is built fresh each time, and its label spans the full 100-point row.
    if (m_aryMonth.isEmpty()) {
        auto *cell = new TableViewCell;
        cell->setObjectName(QStringLiteral("emptyCellIdentifier"));
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Qt::white);
        cell->textLabel()->hide();
        QLabel *label = addPlainLabel(cell->contentView(), QRect(), kDetailsEmptyText, systemFontOfSize(15),
                                      Palette::SecondaryText, QStringLiteral("emptyLbl"));
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(0, 0, mainScreenBounds().width(), kDetailsEmptyRowHeight);
        return cell;
    }
    auto *cell = new DetailTableViewCell;
    const int section = indexPath.section;
    const bool open = m_aryFlags.value(section) == QLatin1String("1");
    // Row 0 gives day -1, the month summary; row n gives day n - 1.
    const int day = indexPath.row - 1;
    // The table may ask for a row of a month that is closing before it removes the row.
    if (section >= m_aryMonth.size() || day >= dayCount(section))
        return cell;
    const QString &month = m_aryMonth.at(section);
    if (m_recordType == ApprenticeRewards) {
        const QList<apprenticeDetailInfo> &days = m_apprenticeDetails.at(section);
        // open is passed to day rows too, so they take the open month's grey background.
        cell->setRow(
            day < 0 ? DetailTexts::apprenticeMonthRow(month, days) : DetailTexts::apprenticeDayRow(days.at(day)), open);
    } else {
        const QList<detailInfo> &days = m_incomeDetails.at(section);
        cell->setRow(day < 0 ? DetailTexts::incomeMonthRow(month, days) : DetailTexts::incomeDayRow(days.at(day)),
                     open);
    }
    return cell;
}

std::optional<qreal> MyDetailsViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    // Every row has the same height: 100 for the empty row, 44 otherwise.
    return m_aryMonth.isEmpty() ? kDetailsEmptyRowHeight : kDetailsRowHeight;
}

std::optional<qreal> MyDetailsViewController::heightForHeaderInSection(TableView *, int)
{
    // There are no section headers; months are marked only by their summary rows.
    return 0;
}

std::optional<qreal> MyDetailsViewController::heightForFooterInSection(TableView *, int)
{
    // A 1-point footer leaves a thin line between months.
    return 1;
}

void MyDetailsViewController::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // Only a month summary row toggles; day rows and the empty row ignore taps.
    if (m_aryMonth.isEmpty() || indexPath.row != 0 || indexPath.section >= m_aryMonth.size())
        return;
    toggleSection(indexPath.section);
}

void MyDetailsViewController::toggleSection(int section)
{
    // Any flag other than "1" counts as closed, so the tap opens it.
    const bool opening = m_aryFlags.value(section) != QLatin1String("1");
    m_aryFlags[section] = opening ? QStringLiteral("1") : QStringLiteral("0");
    QList<IndexPath> days;
    // The day rows are numbered 1 to dayCount: a month with 2 days yields rows 1 and 2.
    for (int row = 1; row <= dayCount(section); ++row)
        days.append({section, row});
    // The kit has no batch of updates: the month row takes its new look first, then the days
    // come or go around it.
    m_detailTable->reloadRowsAtIndexPaths({{section, 0}}, TableViewRowAnimation::None);
    // The row count the table asks for next already reflects the new flag, so the inserted or
    // deleted paths must match it.
    if (opening)
        m_detailTable->insertRowsAtIndexPaths(days, TableViewRowAnimation::Automatic);
    else
        m_detailTable->deleteRowsAtIndexPaths(days, TableViewRowAnimation::Automatic);
}

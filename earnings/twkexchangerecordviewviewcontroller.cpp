/*
 * Shows the member's exchange records in a table with a pull-to-refresh header. viewDidLoad builds
 * the table and the header and then calls loadData, which is also what a pull triggers. loadData
 * checks the network and the member, shows a loading overlay, sets m_reloading and posts the
 * request. A success goes to dealDataWithArry, which replaces the list, stamps the refresh time,
 * shows or removes the empty-list label and reloads the table. A refusal or a transport error goes
 * to refreshFaild, which keeps the old rows. The header asks the delegate methods whether a load
 * is running and when it last succeeded, so m_reloading has to be cleared on every path that ends
 * a load.
 */
#include "earnings/twkexchangerecordviewviewcontroller.h"

#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "earnings/exchangetexts.h"
#include "earnings/logging.h"
#include "earnings/recorddetailviewcontroller.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableviewcell.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "platform/clock.h"

#include <QLabel>
#include <QtMath>

namespace {

constexpr int kRecordRowHeight = 50;
// Shown when the request fails to reach the service at all.
const QString kNoConnection = QStringLiteral("亲，网络不给力呀！");

OperatorCenter &recordsOperator()
{
    return *OperatorCenter::shareInstance();
}

} // namespace

TWKExchangeRecordViewViewController::TWKExchangeRecordViewViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("exchangeRecords"));
}

// Child widgets are deleted only after this destructor has run, so the table is unhooked first and
// cannot call back into a half-destroyed screen.
TWKExchangeRecordViewViewController::~TWKExchangeRecordViewViewController()
{
    if (m_exchangeTable) {
        m_exchangeTable->setDataSource(nullptr);
        m_exchangeTable->setDelegate(nullptr);
    }
}

QLabel *TWKExchangeRecordViewViewController::infoLbl() const
{
    // The QPointer reads null once the label has been deleted.
    return m_infoLbl.data();
}

void TWKExchangeRecordViewViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, QStringLiteral("提现记录"));

    const QRect screen = mainScreenBounds();
    m_exchangeTable = new TableView(TableViewStyle::Plain, this);
    m_exchangeTable->setObjectName(QStringLiteral("exchangeTable"));
    // The table runs from y 69 to 45 above the bottom of the screen, since 69 + (h − 114) = h −
    // 45.
    m_exchangeTable->setGeometry(0, 69, screen.width(), screen.height() - 114);
    m_exchangeTable->setBackgroundColor(Palette::PageBackground);
    // The rows draw their own lines.
    m_exchangeTable->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_exchangeTable->setDataSource(this);
    m_exchangeTable->setDelegate(this);
    // Sits 200 high just above the content, at y −200, and is revealed by pulling the list down.
    m_refresh = new QVRefreshHeader(QRectF(0, -200, screen.width(), 200), m_exchangeTable, true);
    m_refresh->setDelegate(this);
    // The header takes no scroll input of its own; it is fed the table's scroll and end-of-drag
    // signals, and the drag's bool is dropped.
    connect(m_exchangeTable, &ScrollSurface::scrollViewDidScroll, this,
            [this](ScrollSurface *surface) { m_refresh->zelRefreshScrollViewDidScroll(surface); });
    connect(m_exchangeTable, &ScrollSurface::scrollViewDidEndDragging, this,
            [this](ScrollSurface *surface, bool) { m_refresh->zelRefreshScrollViewDidEndDragging(surface); });
    // An empty 200-high footer in the page colour.
    auto *footer = new QWidget;
    footer->resize(screen.width(), 200);
    fillBackground(footer, Palette::PageBackground);
    m_exchangeTable->setTableFooterView(footer);
    m_exchangeTable->reloadData();
    m_exchangeTable->show();

    loadData();
}

void TWKExchangeRecordViewViewController::loadData()
{
    OperatorCenter &center = recordsOperator();
    if (!center.isCurrentNetWorkAvailable()) {
        // When offline the error shows for 1 s, and refreshFaild ends a pull that may have started
        // this load.
        StatusOverlay::showErrorWithStatus(FailureTexts::PoorNetwork, 1.0);
        refreshFaild();
        return;
    }
    const QString member = userID();
    // A member id of "0" counts the same as no member.
    if (member.isEmpty() || center.isCurrentStringA(member, QStringLiteral("0"))) {
        // Nothing to load without a member, but a pull that started this load must still end.
        refreshFaild();
        return;
    }
    StatusOverlay::showWithStatus(QStringLiteral("加载中"));
    // Set before the post, so the header sees a load in progress until a callback clears it.
    m_reloading = true;
    QVariantMap parameters{{QStringLiteral("userid"), member}, {QStringLiteral("phone_id"), center.udid()}};
    md5(parameters);
    // Bound to the member state, so a forced logout still happens once the screen is gone.
    postPathForMember(
        this, QStringLiteral("finance/finance_operate_list"), parameters,
        [](TWKExchangeRecordViewViewController *screen, const ServiceEnvelope &reply) {
            // The records are parsed and the overlay is dismissed even when the screen is gone;
            // only the update needs the screen.
            if (reply.isSuccess()) {
                const QList<exChangeModel> records = ExchangeReplies::records(reply);
                StatusOverlay::dismiss();
                if (screen)
                    screen->dealDataWithArry(records);
                return;
            }
            // After a forced logout no error overlay is shown.
            if (runForcedLogoutIfNeeded(reply))
                return;
            qCInfo(lcExchangeRecords).noquote() << "the records were refused:" << reply.code();
            // A refusal without a text still says that nothing came.
            StatusOverlay::showErrorWithStatus(reply.hasMessage() ? reply.message() : FailureTexts::PoorNetwork, 1.0);
            if (screen)
                screen->refreshFaild();
        },
        [](TWKExchangeRecordViewViewController *screen, const ServiceError &error) {
            qCWarning(lcExchangeRecords).noquote() << "finance_operate_list:" << error.toString();
            // Replaces the loading overlay with the error text for 0.8 s.
            StatusOverlay::dismissWithError(kNoConnection, 0.8);
            if (screen)
                screen->refreshFaild();
        });
}

void TWKExchangeRecordViewViewController::refreshFaild()
{
    m_reloading = false;
    if (m_refresh)
        m_refresh->zelRefreshScrollViewDataSourceDidFinishedLoading(m_exchangeTable);
}

void TWKExchangeRecordViewViewController::dealDataWithArry(const QList<exChangeModel> &records)
{
    m_reloading = false;
    m_lastReFreshDate = Clock::current().now();
    m_refresh->zelRefreshScrollViewDataSourceDidFinishedLoading(m_exchangeTable);
    m_exchangeArr = records;
    // An empty list creates the "暂无记录" label once and reuses it on later empty loads. A non-empty
    // list removes it and nulls the pointer at once, because deleteLater would leave it set until
    // the event loop runs.
    if (m_exchangeArr.isEmpty()) {
        if (!m_infoLbl) {
            const int width = mainScreenBounds().width();
            m_infoLbl = addPlainLabel(this, QRect(), QStringLiteral("暂无记录"), systemFontOfSize(15),
                                      Palette::SecondaryText, QStringLiteral("infoLbl"));
            m_infoLbl->setAlignment(Qt::AlignCenter);
            // Centred vertically: for a screen 600 high the label goes at y 250 and is 100 high.
            m_infoLbl->setGeometry(0, (height() - 100) / 2, width, 100);
            m_infoLbl->show();
        }
    } else if (m_infoLbl) {
        m_infoLbl->hide();
        m_infoLbl->deleteLater();
        m_infoLbl = nullptr;
    }
    m_exchangeTable->reloadData();
}

void TWKExchangeRecordViewViewController::zelRefreshViewDidTriggerRefresh(QVRefreshHeader *)
{
    loadData();
}

bool TWKExchangeRecordViewViewController::zelRefreshViewDataSourceIsLoading(QVRefreshHeader *)
{
    // The header checks this before starting another load.
    return m_reloading;
}

QDateTime TWKExchangeRecordViewViewController::zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *)
{
    return m_lastReFreshDate;
}

int TWKExchangeRecordViewViewController::numberOfRowsInSection(TableView *, int)
{
    // The section is ignored, so every section asked for lists all records.
    return int(m_exchangeArr.size());
}

TableViewCell *TWKExchangeRecordViewViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    const exChangeModel &record = m_exchangeArr.at(indexPath.row);
    const int width = mainScreenBounds().width();
    // A fresh cell is built on every call; none is reused.
    auto *cell = new TableViewCell;
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->textLabel()->hide();
    QWidget *content = cell->contentView();

    addPlainLabel(content, QRect(10, 5, width / 2, 30), ExchangeTexts::recordTitle(record), systemFontOfSize(15),
                  Qt::black, QStringLiteral("title"));
    QLabel *time = addPlainLabel(content, QRect(), record.commit_time.value_or(QString()), systemFontOfSize(10),
                                 Palette::SecondaryText, QStringLiteral("time"));
    time->setGeometry(10, 25, width / 2, 20);
    const QString stateText = ExchangeTexts::recordStateText(record);
    // The state label is measured to fit its text and ends 30 from the right, leaving room for the
    // disclosure indicator. With a width of 375 and a state width of 60 it starts at x 285.
    const int stateWidth = qCeil(recordsOperator().textWidthForHeight(30, 15, stateText));
    addPlainLabel(content, QRect(width - 30 - stateWidth, 10, stateWidth, 30), stateText, systemFontOfSize(15),
                  Qt::black, QStringLiteral("state"));

    // The last row's line spans the full width; the others are inset 10. At y 49 it is the bottom
    // pixel of the 50-high row.
    const bool last = indexPath.row == int(m_exchangeArr.size()) - 1;
    auto *line = new QWidget(cell);
    line->setGeometry(last ? 0 : 10, 49, width, 1);
    fillBackground(line, Palette::Hairline);
    return cell;
}

std::optional<qreal> TWKExchangeRecordViewViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    return kRecordRowHeight;
}

void TWKExchangeRecordViewViewController::didSelectRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    NavigationController *navigation = navigationController();
    // The range check ignores a selection that no longer matches the list after a reload.
    if (!navigation || indexPath.row < 0 || indexPath.row >= m_exchangeArr.size())
        return;
    auto *detail = new RecordDetailViewController;
    detail->setExchangeModel(m_exchangeArr.at(indexPath.row));
    detail->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(detail, true);
}

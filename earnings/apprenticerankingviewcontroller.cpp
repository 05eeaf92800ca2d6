/*
 * Shows the apprentice ranking as a three-column table of rank, apprentice count and reward.
 * viewDidLoad draws the background, back bar and fixed heading strip, then builds the table with
 * this controller as its data source and delegate, and only then asks the service for the list.
 * The reply callback replaces m_aryTotalRankingData and reloads the table. The row count and cell
 * methods read that same vector, so an empty or failed reply leaves zero rows. m_loading is set by
 * the request and cleared by either callback while the screen still exists.
 */
#include "earnings/apprenticerankingviewcontroller.h"

#include "account/forcedlogout.h"
#include "account/memberrequest.h"
#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "earnings/detailtexts.h"
#include "earnings/logging.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/failuretexts.h"
#include "foundation/service/netserviceengine.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"

#include <QLabel>

namespace {

// The heading strip spans 66 to 106, and the table starts at 107, one pixel lower.
constexpr int kRankingHeadTop = 66;
constexpr int kRankingHeadHeight = 40;
constexpr int kRankingTableTop = 107;
constexpr int kRankingRowHeight = 54;

QLabel *addRankingLabel(QWidget *parent, const QString &name, const QString &text, int column, int height)
{
    // One third of the screen per column, placed at column * width: on a 375-wide screen the
    // columns start at 0, 125 and 250, and integer division leaves any remainder uncovered at the
    // right.
    const int width = mainScreenBounds().width() / 3;
    QLabel *label = addPlainLabel(parent, QRect(), text, systemFontOfSize(15), Palette::DarkText, name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setGeometry(column * width, 0, width, height);
    return label;
}

} // namespace

// The default text label is hidden; the three column labels fill the content view at row height.
RankingTableCell::RankingTableCell(QWidget *parent) : TableViewCell(TableViewCellStyle::Default, parent)
{
    setObjectName(QStringLiteral("RankingTableCell"));
    setSelectionStyle(TableViewCellSelectionStyle::None);
    textLabel()->hide();
    m_phoneLbl = addRankingLabel(contentView(), QStringLiteral("phoneLbl"), QString(), 0, kRankingRowHeight);
    m_ApprenticeCountLbl =
        addRankingLabel(contentView(), QStringLiteral("ApprenticeCountLbl"), QString(), 1, kRankingRowHeight);
    m_ApprenticeIncomLbl =
        addRankingLabel(contentView(), QStringLiteral("ApprenticeIncomLbl"), QString(), 2, kRankingRowHeight);
}

ApprenticeRankingViewController::ApprenticeRankingViewController(QWidget *parent) : CustomViewController(parent)
{
    setObjectName(QStringLiteral("apprenticeRanking"));
    setTitle(QStringLiteral("收徒排名"));
}

ApprenticeRankingViewController::~ApprenticeRankingViewController()
{
    // The table is a child widget and outlives this destructor body, so its data source and
    // delegate are cleared first to stop calls into a half-destroyed controller.
    if (m_rankingTable) {
        m_rankingTable->setDataSource(nullptr);
        m_rankingTable->setDelegate(nullptr);
    }
}

void ApprenticeRankingViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    m_aryTotalRankingData.clear();
    fillBackground(this, Palette::PageBackground);
    m_navigationBar = addBackNavigationBar(this, title());
    // The table must exist before getData, because the reply callback reloads it.
    initSecendArea();
    initRankingTable();
    getData();
}

void ApprenticeRankingViewController::initSecendArea()
{
    auto *strip = new QWidget(this);
    strip->setGeometry(0, kRankingHeadTop, mainScreenBounds().width(), kRankingHeadHeight);
    fillBackground(strip, Qt::white);
    const QStringList titles{QStringLiteral("名次"), QStringLiteral("收徒数"), QStringLiteral("收徒分成")};
    for (int i = 0; i < titles.size(); ++i)
        addRankingLabel(strip, QStringLiteral("rankingHead%1").arg(i), titles.at(i), i, kRankingHeadHeight);
}

void ApprenticeRankingViewController::initRankingTable()
{
    const QRect screen = mainScreenBounds();
    m_rankingTable = new TableView(TableViewStyle::Plain, this);
    m_rankingTable->setObjectName(QStringLiteral("rankingTable"));
    m_rankingTable->setGeometry(0, kRankingTableTop, screen.width(), screen.height() - kRankingTableTop);
    m_rankingTable->setBackgroundColor(Qt::white);
    m_rankingTable->setDataSource(this);
    m_rankingTable->setDelegate(this);
    // An empty footer: no lines ruled below the last member.
    auto *footer = new QWidget;
    footer->resize(screen.width(), 0);
    m_rankingTable->setTableFooterView(footer);
    m_rankingTable->reloadData();
    m_rankingTable->show();
}

void ApprenticeRankingViewController::getData()
{
    QVariantMap parameters{{QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid()},
                           {QStringLiteral("userid"), userID()}};
    md5(parameters);
    StatusOverlay::show();
    // Cleared in both callbacks, but only while the screen still exists.
    m_loading = true;
    // Bound to the member state, so a forced logout still happens once the screen is gone.
    postPathForMember(
        this, QStringLiteral("/invite/invite_order_list"), parameters,
        [](ApprenticeRankingViewController *screen, const ServiceEnvelope &reply) {
            // screen is null once the controller is gone; the flag is cleared before the logout
            // check so every path leaves it false.
            if (screen)
                screen->m_loading = false;
            if (runForcedLogoutIfNeeded(reply))
                return;
            if (!reply.isSuccess()) {
                qCInfo(lcRanking).noquote() << "the ranking was refused:" << reply.code();
                // A refusal without a text still says that nothing came.
                StatusOverlay::dismissWithError(reply.hasMessage() ? reply.message() : FailureTexts::PoorNetwork, 1.0);
                return;
            }
            // The overlay is dismissed even when the screen is gone, since it was shown
            // independently of it.
            StatusOverlay::dismiss();
            if (!screen)
                return;
            // The whole list is replaced, not appended, before the table reloads.
            screen->m_aryTotalRankingData = DetailReplies::ranking(reply);
            screen->m_rankingTable->reloadData();
        },
        [](ApprenticeRankingViewController *screen, const ServiceError &error) {
            qCWarning(lcRanking).noquote() << "invite_order_list:" << error.toString();
            // A transport failure always shows the unstable-network text, unlike a refusal, which
            // prefers the service's own message.
            StatusOverlay::dismissWithError(FailureTexts::UnstableNetwork, 1.0);
            if (screen)
                screen->m_loading = false;
        });
}

int ApprenticeRankingViewController::numberOfRowsInSection(TableView *, int)
{
    return int(m_aryTotalRankingData.size());
}

TableViewCell *ApprenticeRankingViewController::cellForRowAtIndexPath(TableView *, const IndexPath &indexPath)
{
    // A new cell for every row; an out-of-range row gets a blank cell instead of failing.
    auto *cell = new RankingTableCell;
    if (indexPath.row < 0 || indexPath.row >= m_aryTotalRankingData.size())
        return cell;
    const ApprenticeMdel &member = m_aryTotalRankingData.at(indexPath.row);
    // The rank text comes from the row index, so the list is shown in the order the reply gave.
    cell->phoneLbl()->setText(DetailTexts::rankTitle(indexPath.row));
    cell->ApprenticeCountLbl()->setText(DetailTexts::rankCount(member));
    cell->ApprenticeIncomLbl()->setText(DetailTexts::rankReward(member));
    return cell;
}

std::optional<qreal> ApprenticeRankingViewController::heightForRowAtIndexPath(TableView *, const IndexPath &)
{
    // Every row has the same height the cell's labels were laid out for.
    return kRankingRowHeight;
}

/*
 * Builds the home tab as a vertical stack of blocks inside one scroll view and keeps it in step
 * with the member's data. viewDidLoad lays out the stack once: the balance block, the task section
 * with its Taobao account grid, the apprentice header and counters, then the welfare header and
 * offers, each placed at the running height m_hight. On a user-info refresh notification,
 * setViewData writes the figures, rebuilds the account grid and animates every later block to its
 * new y, moving or adding the advertisement carousel at the bottom. Taps on cells and buttons push
 * screens through the navigation controller, and the pull header reloads member data and
 * advertisements.
 */
#include "tasks/homepageviewcontroller.h"

#include "account/membershortcuts.h"
#include "account/userinfo.h"
#include "earnings/mydetailsviewcontroller.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/palette.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/screenparts.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "foundation/util/stringadditions.h"
#include "platform/clock.h"
#include "platform/notificationcenter.h"
#include "platform/serviceaddress.h"
#include "tasks/logging.h"
#include "tasks/tabblocks.h"
#include "tasks/tasklistwebviewcontroller.h"
#include "tasks/twkbindtaoviewcontrollerviewcontroller.h"
#include "tasks/twktaobaoaccountlistviewcontroller.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

const QColor kLinkBlue(117, 168, 254);
const QColor kPalePink(255, 232, 239);
// Duration of each block move in setViewData's restack.
constexpr int kRestackMs = 300;
// Account and binding cells tag their tap areas with this base plus the cell index; doMission
// subtracts it back, so tag 1002 means the cell at index 2.
constexpr int kDoMissionTag = 1000;
// Base tag of cells that open the account list; unPass ignores the tag.
constexpr int kUnPassTag = 2000;

// Posted on every appearance and removed again in unRegisterNetWorkChangedNotification.
const QString kLoginSucceedName = QStringLiteral("LoginSucceedNotification");

// Width of the text at a font size for a fixed line height, measured by OperatorCenter; callers
// round up with ceil and often add 2.
qreal textWidth(qreal height, qreal size, const QString &text)
{
    return OperatorCenter::shareInstance()->textWidthForHeight(height, size, text);
}

qreal textHeight(qreal width, qreal size, const QString &text)
{
    return OperatorCenter::shareInstance()->textHeightForWidth(width, size, text);
}

// Returns a shown button whose title and 1-pixel border share the given colour, with corners of
// radius 4; callers set its geometry and background.
StateButton *addBorderedButton(QWidget *parent, const QString &title, qreal fontSize, const QColor &color)
{
    auto *button = new StateButton(title, parent);
    button->setTitleColor(color);
    button->setTitleFont(systemFontOfSize(fontSize));
    button->setBorder(1, color);
    button->setCornerRadius(4);
    button->show();
    return button;
}

// The whole part, as the phone's "%i" of a double cast to int did, without its undefined
// behaviour for values out of range.
QString wholeText(double value)
{
    // Examples: NaN and infinities give "0", 3.9 gives "3", -2.7 gives "-2" and 1e12 clamps to
    // "2147483647".
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(qint64(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX))));
}

} // namespace

// States 2 and 3 show their state text and open the account list. States 0 and 1 with use flag 0
// open the account list, and only state 0 shows text. With any other flag they show the quota, and
// only flag 1 opens the task list. Any other state opens the account list without text when the
// flag is 0, and otherwise shows the quota with no tap.
AccountCellLook accountCellLook(int state, int useFlag)
{
    using Tap = AccountCellLook::Tap;
    switch (state) {
    case 2:
        return {false, QStringLiteral("审核不通过"), Tap::AccountList};
    case 3:
        return {false, QStringLiteral("冻结"), Tap::AccountList};
    case 0:
    case 1:
        if (useFlag == 0)
            return {false, state == 0 ? QStringLiteral("审核中") : QString(), Tap::AccountList};
        return {true, QString(), useFlag == 1 ? Tap::TaskList : Tap::None};
    default:
        if (useFlag == 0)
            return {false, QString(), Tap::AccountList};
        return {true, QString(), Tap::None};
    }
}

HomePageViewController::HomePageViewController(QWidget *parent) : CustomViewController(parent) {}

// Unhooks the pull header and the carousel from this controller so neither calls back into it
// while it is destroyed, then drops all its notification observations.
HomePageViewController::~HomePageViewController()
{
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
    if (m_bottomImageFrame)
        m_bottomImageFrame->setDelegate(nullptr);
    NotificationCenter::defaultCenter().removeObserver(this);
    unRegisterNetWorkChangedNotification();
}

// Three runs in one face at size 14: the caption and unit in the caption colour, and the value in
// the warning colour; the value and the unit each end with a space.
QString HomePageViewController::apprenticeMarkup(const QString &caption, const QString &value, const QString &unit)
{
    const QString face = QStringLiteral("HelveticaNeue-Light");
    return RichTextLabel::fontRun(caption, face, 14, Palette::Caption.rgb())
           + RichTextLabel::fontRun(value + QLatin1Char(' '), face, 14, Palette::Warning.rgb())
           + RichTextLabel::fontRun(unit + QLatin1Char(' '), face, 14, Palette::Caption.rgb());
}

int HomePageViewController::descriptionFontSize() const
{
    // 13 when OperatorCenter reports the system font setting, otherwise 12; shared by the section
    // descriptions.
    return OperatorCenter::shareInstance()->getFontWithSystem() ? 13 : 12;
}

void HomePageViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    initializedNavigationBar();
    // Must be 0 before withApprentice runs, so that its first call builds the apprentice section.
    m_runTimes = 0;
    initWithSubviews();
    missonOfCorn();
    // The first call builds the apprentice section and raises m_runTimes; the second sees 1 and
    // builds the welfare section below it. Each section starts at the m_hight left by the one
    // before, so this order holds the layout.
    withApprentice();
    withApprentice();
    // Registered last, so setViewData, which moves m_view3 and the later blocks without null
    // checks, only runs once every block exists.
    registerNetWorkChangedNotification();
}

void HomePageViewController::viewWillAppear(bool animated)
{
    CustomViewController::viewWillAppear(animated);
    NotificationCenter::defaultCenter().postNotificationName(kLoginSucceedName);
    // Asks for fresh member data on every appearance.
    userInfo()->getData();
    // Advertisements are fetched only until a reply sets the list; an empty list counts as an
    // answer.
    if (!m_aryADData)
        getADData();
}

void HomePageViewController::initializedNavigationBar()
{
    addTopStrip(this)->show();
    auto *bar =
        new QVNavigationBar(QRectF(), QStringLiteral("Tarnwick"), QPixmap(), QString(), QPixmap(), QString(), this);
    bar->show();
    m_navigationBar = bar;
}

void HomePageViewController::initWithSubviews()
{
    const QRect screen = mainScreenBounds();
    const int width = screen.width();
    // QRect::bottom() is inclusive, hence +1: a bar at y 20 with height 44 has bottom 63, so the
    // scroll view starts at 64. Without a bar it starts at 64 as well.
    const int barBottom = m_navigationBar ? m_navigationBar->geometry().bottom() + 1 : 64;
    auto *scroll = new QVTouchScrollview(this);
    scroll->setObjectName(QStringLiteral("homeScrollView"));
    // Fills the gap between the bar and a 50-pixel bottom strip: on a 667-pixel screen starting at
    // 64, the scroll view is 553 high.
    scroll->setGeometry(0, barBottom, width, screen.height() - 50 - barBottom);
    scroll->setBackgroundColor(Palette::PageBackground);
    scroll->setAlwaysBounceVertical(true);
    scroll->show();
    m_scrollView = scroll;
    // The pull header's "last updated" time starts at build time; setViewData moves it forward.
    m_lastReFreshDate = Clock::current().now();

    m_refreshHeaderView = addPullHeader(scroll, this);

    auto *balance = new TabBlock(Palette::Accent, 0, scroll->contentView());
    balance->setObjectName(QStringLiteral("balanceBlock"));
    balance->setGeometry(0, 0, width, 95);
    balance->show();
    const QString caption = QStringLiteral("可提现金额(金币)");
    // The caption height is taken at full width, then its width at that height, plus 2 pixels of
    // room.
    const int captionHeight = int(std::ceil(textHeight(width, 15, caption)));
    addPlainLabel(balance, QRect(10, 10, int(std::ceil(textWidth(captionHeight, 15, caption))) + 2, captionHeight),
                  caption, boldSystemFontOfSize(15), Palette::PageBackground);
    // The balance figures sit 20 below the caption's height: a 10-pixel top margin plus a 10-pixel
    // gap.
    const int balanceY = captionHeight + 20;
    m_countLbl = addPlainLabel(balance, QRect(10, balanceY, width / 2, 45), QStringLiteral("..."), systemFontOfSize(38),
                               Palette::PageBackground);
    m_countLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Starts 150 wide at the right edge; setViewData later shrinks both income labels to their
    // text and aligns them to a shared column.
    m_incomeLbl = addPlainLabel(balance, QRect(width - 150, balanceY, 150, 18), QStringLiteral("今日收入：...金币"),
                                boldSystemFontOfSize(15), Palette::PageBackground);
    m_profitLbl = addPlainLabel(balance, QRect(width - 150, balanceY + 28, 150, 18),
                                QStringLiteral("本月收入：...金币"), boldSystemFontOfSize(15), Palette::PageBackground);
}

void HomePageViewController::missonOfCorn()
{
    const int width = mainScreenBounds().width();
    const int f = descriptionFontSize();
    const QString description = QStringLiteral("浏览淘宝,将商品加入收藏夹和购物车;每个任务2-3分钟,佣金 0.5-2金币");
    qreal tH = textHeight(width - 30, f, description);
    // On this one system-info value the measured height gets 14 extra pixels.
    if (OperatorCenter::shareInstance()->getSysInfo() == QLatin1String("iPhone7,1"))
        tH += 14;
    // Example: tH 30 gives m_account_y 150 and a block of 30 + 20 + 14 = 64 from y 100. The
    // account grid then starts at 150 + 15 = 165, just below the block.
    m_account_y = int(tH + 120);
    qreal blockHeight = tH + 20;
    // True when the description is taller than 14 pixels, about more than one line; it grows this
    // block by 14 and shifts the grid down by 15.
    m_text_result = tH > 14;
    if (m_text_result)
        blockHeight += 14;

    auto *block = new TabBlock(Qt::white, 0, m_scrollView->contentView());
    block->setObjectName(QStringLiteral("taskSectionBlock"));
    block->setGeometry(0, 100, width, int(blockHeight));
    block->show();
    const QString title = QStringLiteral("1.金币任务");
    addPlainLabel(block, QRect(10, 5, int(std::ceil(textWidth(20, 15, title))) + 2, 20), title, systemFontOfSize(15),
                  Qt::black);

    // The button shows while no account can take tasks; the accounts are not read yet here.
    const QString allTasks = QStringLiteral("查看所有任务> >");
    auto *button = new StateButton(allTasks, block);
    button->setObjectName(QStringLiteral("allTasksButton"));
    button->setTitleColor(kLinkBlue);
    button->setTitleFont(systemFontOfSize(13));
    // Measured at size 15 while the title is drawn at 13, so the button is wider than its text.
    const int buttonWidth = int(std::ceil(textWidth(20, 15, allTasks)));
    button->setGeometry(width - 10 - buttonWidth, 5, buttonWidth, 20);
    connect(button, &StateButton::clicked, this, [this] { lookAllMission(); });
    button->show();
    m_button_allTask = button;

    QLabel *text = addPlainLabel(block, QRect(20, 25, width - 30, int(tH + 5)), description, systemFontOfSize(f),
                                 Palette::NoteText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    getArrTaobao();
    // Builds the grid from the accounts user info holds at this moment; setViewData rebuilds it
    // when fresh data arrive.
    getAccountView(m_arrTaobao);
}

void HomePageViewController::getArrTaobao()
{
    m_arrTaobao = userInfo()->aryTaobaoInfo();
}

void HomePageViewController::getAccountView(const QList<TaobaoInfoModel> &accounts)
{
    const int width = mainScreenBounds().width();
    const UserInfo *user = userInfo();
    // One cell per account, plus one binding cell when another account may be added.
    const int count = int(m_arrTaobao.size()) + (user->taobaoCanAdd() ? 1 : 0);
    const int y = m_account_y + (m_text_result ? 15 : 0);
    // Rows of three, rounded up: 4 accounts plus the binding cell make 5 cells, (5 + 2) / 3 = 2
    // rows, so the block is 2 * 55 + 10 = 120 high. With no cells it is 10 high.
    const int lines = (count + 2) / 3;
    const int blockHeight = lines * 55 + 10;

    // The cells' tap areas are children of the block, so a rebuilt block takes its old areas
    // with it.
    auto *block = new TabBlock(Qt::white, 0, m_scrollView->contentView());
    block->setObjectName(QStringLiteral("accountBlock"));
    block->setGeometry(0, y, width, blockHeight);
    block->show();
    m_accoutView = block;

    // Three columns with 10-pixel margins and gutters: a width of 375 gives cells 111.67 wide.
    const qreal cellWidth = (width - 40) / 3.0;
    for (int i = 0; i < int(m_arrTaobao.size()); ++i)
        addAccountCell(block, i, cellWidth, m_arrTaobao.at(i));
    if (user->taobaoCanAdd())
        addBindingCell(block, int(m_arrTaobao.size()), cellWidth, accounts.isEmpty());

    // An absolute reset, not an increment: every later section is placed or moved from just below
    // the grid.
    m_hight = y + blockHeight + 1;

    // Any account in state 0 or 1 hides the all-tasks button.
    const bool anyWorking = std::any_of(m_arrTaobao.cbegin(), m_arrTaobao.cend(), [](const TaobaoInfoModel &a) {
        const qint64 state = leadingInteger(a.state.value_or(QString()));
        return state == 0 || state == 1;
    });
    if (anyWorking && m_button_allTask)
        m_button_allTask->hide();
}

namespace {

QRect cellFrame(int index, qreal cellWidth)
{
    // Example with cells 111.67 wide: index 4 is column 1, row 1, so x = 10 + 121.67 = 131.67 and
    // y = 60; toRect rounds the fractions.
    const qreal x = 10 + (cellWidth + 10) * (index % 3);
    const int y = 5 + 55 * (index / 3);
    return QRectF(x, y, cellWidth, 50).toRect();
}

} // namespace

void HomePageViewController::addAccountCell(QWidget *block, int index, qreal cellWidth, const TaobaoInfoModel &account)
{
    const QRect frame = cellFrame(index, cellWidth);
    auto *cell = new TabBlock(Qt::white, 0, block);
    cell->setObjectName(QStringLiteral("accountCell%1").arg(index));
    cell->setBorder(1, Palette::PageBackground);
    cell->setGeometry(frame);
    cell->show();
    const int w = frame.width();
    QLabel *name = addPlainLabel(cell, QRect(0, 5, w, 20), account.taobao_account.value_or(QString()),
                                 systemFontOfSize(14), Qt::black);
    name->setObjectName(QStringLiteral("accountName"));
    name->setAlignment(Qt::AlignCenter);

    // Clamped before the int cast, so a very large number in the text does not wrap into another
    // state.
    const int state = int(std::clamp<qint64>(leadingInteger(account.state.value_or(QString())), INT_MIN, INT_MAX));
    const int useFlag = int(std::clamp<qint64>(leadingInteger(account.use_flag.value_or(QString())), INT_MIN, INT_MAX));
    const AccountCellLook look = accountCellLook(state, useFlag);
    const int quotaSize = OperatorCenter::shareInstance()->getFontWithSystem() ? 11 : 9;
    if (look.quotaShown) {
        auto *quota = new Label(cell);
        quota->setObjectName(QStringLiteral("accountQuota"));
        quota->setTextFormat(Qt::RichText);
        quota->setFont(systemFontOfSize(quotaSize));
        quota->setAlignment(Qt::AlignCenter);
        quota->setGeometry(0, 30, w, 20);
        // The quota comes from the account data, so it is escaped before it goes into rich text.
        quota->setText(QStringLiteral("<span style=\"color:%1\">今日可接:</span>"
                                      "<span style=\"color:%2\">%3</span>"
                                      "<span style=\"color:%1\">单</span>")
                           .arg(Palette::DarkText.name(), Palette::Warning.name(),
                                account.can_recevice_num.value_or(QString()).toHtmlEscaped()));
        quota->show();
    }
    if (!look.stateText.isEmpty()) {
        QLabel *stateLabel =
            addPlainLabel(cell, QRect(0, 30, w, 20), look.stateText, systemFontOfSize(quotaSize), Palette::Warning);
        stateLabel->setObjectName(QStringLiteral("accountState"));
        stateLabel->setAlignment(Qt::AlignCenter);
    }
    // Tap areas go on the block, not the cell, using the cell's frame in block coordinates;
    // rebuilding the block removes them with it.
    switch (look.tap) {
    case AccountCellLook::Tap::TaskList: {
        const int tag = kDoMissionTag + index;
        addTapArea(block, frame, QStringLiteral("accountTap%1").arg(index), [this, tag] {
            doMission(tag);
        })->setTag(tag);
        break;
    }
    case AccountCellLook::Tap::AccountList: {
        const int tag = kUnPassTag + index;
        addTapArea(block, frame, QStringLiteral("accountTap%1").arg(index), [this, tag] { unPass(tag); })->setTag(tag);
        break;
    }
    case AccountCellLook::Tap::None:
        break;
    }
}

void HomePageViewController::addBindingCell(QWidget *block, int index, qreal cellWidth, bool noAccount)
{
    const QRect frame = cellFrame(index, cellWidth);
    const UserInfo *user = userInfo();
    auto *cell = new TabBlock(Qt::white, 0, block);
    cell->setObjectName(QStringLiteral("bindingCell"));
    cell->setBorder(1, Palette::PageBackground);
    cell->setGeometry(frame);
    cell->show();
    const int size = OperatorCenter::shareInstance()->getFontWithSystem() ? 11 : 10;
    // Multiplied in 64 bits so two large counts do not overflow int.
    const qint64 moreTasks = qint64(user->canReciveNum()) * user->canBindNum();
    // With no account the cell offers the first binding and the daily task count; otherwise it
    // offers more bindings and the extra tasks they bring.
    const QString first =
        noAccount ? QStringLiteral("+ 绑定淘宝账号") : QStringLiteral("+再绑定%1个淘宝账号").arg(user->canBindNum());
    const QString second = noAccount ? QStringLiteral("每日可做%1单任务").arg(user->canReciveNum())
                                     : QStringLiteral("每日可多做%1单任务").arg(moreTasks);
    QLabel *firstLabel = addPlainLabel(cell, QRect(0, 0, frame.width(), 30), first, systemFontOfSize(size), Qt::black);
    firstLabel->setObjectName(QStringLiteral("bindingOffer"));
    firstLabel->setAlignment(Qt::AlignCenter);
    QLabel *secondLabel =
        addPlainLabel(cell, QRect(0, 30, frame.width(), 20), second, systemFontOfSize(size), Palette::Warning);
    secondLabel->setObjectName(QStringLiteral("bindingQuota"));
    secondLabel->setAlignment(Qt::AlignCenter);

    // The binding cell's index equals the number of accounts, which doMission reads as a request
    // for the binding screen.
    const int tag = kDoMissionTag + index;
    addTapArea(block, frame, QStringLiteral("bindingTap"), [this, tag] { doMission(tag); })->setTag(tag);

    if (noAccount) {
        // Centred on the cell's corner, so it lives in the block beside the cell.
        auto *dot = new TabBlock(Palette::Warning, 5, block);
        dot->setObjectName(QStringLiteral("redPoint"));
        // right() is inclusive, so right() + 1 is the cell's right edge; taking 5 off both edges
        // puts the 10-pixel dot's middle on the top-right corner.
        dot->setGeometry(frame.right() + 1 - 5, frame.top() - 5, 10, 10);
        dot->show();
        m_redPoint = dot;
    }
}

void HomePageViewController::withApprentice()
{
    const int width = mainScreenBounds().width();
    const int f = descriptionFontSize();
    // Chooses the section from m_runTimes: the apprentice section when it is 0, the welfare
    // section after that.
    const bool apprentices = m_runTimes == 0;
    const QString title = apprentices ? QStringLiteral("2.收徒分成") : QStringLiteral("3.Tarnwick福利");
    const QString description = apprentices
                                    ? QStringLiteral("收徒且徒弟完成首单可获得1金币,徒弟每完成1单师父可获得5%佣金")
                                    : QStringLiteral("更多福利请电脑访问www.miravel.example注册领取");
    const int h = int(textHeight(width - 30, f, description));
    const int headerY = m_hight;

    auto *header = new TabBlock(apprentices ? kPalePink : QColor(Qt::white), 0, m_scrollView->contentView());
    header->setObjectName(apprentices ? QStringLiteral("apprenticeHeader") : QStringLiteral("welfareHeader"));
    // 30 pixels above the description for the title row and 10 below it.
    header->setGeometry(0, headerY, width, h + 40);
    header->show();
    addPlainLabel(header, QRect(10, 5, int(std::ceil(textWidth(20, 15, title))) + 2, 20), title, systemFontOfSize(15),
                  Qt::black);
    if (apprentices) {
        const QString shareTitle = QStringLiteral("分享给好友");
        StateButton *shareButton = addBorderedButton(header, shareTitle, 13, Palette::Accent);
        shareButton->setObjectName(QStringLiteral("shareButton"));
        shareButton->setBackgroundColor(Qt::white);
        const int shareWidth = int(std::ceil(textWidth(20, 13, shareTitle)));
        shareButton->setGeometry(width - 10 - shareWidth, 5, shareWidth, 20);
        connect(shareButton, &StateButton::clicked, this, [this] { shareAction(); });
    }
    QLabel *text =
        addPlainLabel(header, QRect(20, 30, width - 30, h), description, systemFontOfSize(f), Palette::NoteText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The welfare path adds the header's height to m_hight, lets createWellViews append the offers
    // below, and leaves m_runTimes unchanged.
    if (!apprentices) {
        m_wellBelingView = header;
        m_hight += h + 40;
        createWellViews();
        return;
    }

    m_view3 = header;
    // The counter strip starts 31 pixels below the description's top offset within the header.
    const int stripY = headerY + h + 31;
    auto *strip = new TabBlock(Qt::white, 0, m_scrollView->contentView());
    strip->setObjectName(QStringLiteral("apprenticeStrip"));
    strip->setGeometry(0, stripY, width, 60);
    strip->show();
    m_lastView = strip;
    // Half-width rich labels inside the strip; the numbers shown here stay until setViewData
    // writes the member's figures.
    const auto counter = [&](int x, int y, const QString &caption, const QString &value, const QString &unit) {
        auto *label = new RichTextLabel(strip);
        label->setGeometry(x, y, width / 2, 20);
        label->setMarkup(apprenticeMarkup(caption, value, unit));
        label->show();
        return label;
    };
    m_todayAdd = counter(10, 10, QStringLiteral("今日收徒："), QStringLiteral("0"), QStringLiteral("人"));
    m_todayIncom =
        counter(width / 2 - 10, 10, QStringLiteral("今日分成："), QStringLiteral("0"), QStringLiteral("金币"));
    m_profitAdd = counter(10, 35, QStringLiteral("本月收徒："), QStringLiteral("10"), QStringLiteral("人"));
    m_profitIncom =
        counter(width / 2 - 10, 35, QStringLiteral("本月分成："), QStringLiteral("100"), QStringLiteral("金币"));
    // Over the labels too: a tap on a counter opens the details as well.
    addTapArea(strip, strip->rect(), QStringLiteral("apprenticeTap"), [this] { gotoApprenticeDetail(); });

    // Leaves 5 pixels below the strip for the next section, while the content size ends at the
    // strip's bottom.
    m_hight = stripY + 65;
    updateContentSize(stripY + 60);
    // Raised so that the next call builds the welfare section.
    ++m_runTimes;
}

void HomePageViewController::createWellViews()
{
    const int width = mainScreenBounds().width();
    const int f = descriptionFontSize();
    const QString first = QStringLiteral("Tarnwick联合Miravel送福利！每日十万份均价200-500元商品免费送！");
    const QString second = QStringLiteral("Tarnwick用户首次申请，100%中奖！");
    // Measured at width - 40, the width of the labels that hold these lines.
    const int h1 = int(textHeight(width - 40, f, first));
    const int h2 = int(textHeight(width - 40, f, second));

    auto *block = new TabBlock(Qt::white, 0, m_scrollView->contentView());
    block->setObjectName(QStringLiteral("welfareBlock"));
    m_well_info_view = block;
    const QPixmap bullet = bundleImage(QStringLiteral("charge"));
    const auto line = [&](int y, int h, const QString &text, int bulletY) {
        QLabel *label = addPlainLabel(block, QRect(30, y, width - 40, h), text, systemFontOfSize(f), Qt::black);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *image = new QLabel(block);
        image->setPixmap(bullet);
        image->setScaledContents(true);
        image->setGeometry(10, bulletY, 10, 10);
        image->show();
    };
    line(5, h1, first, 7);
    // The second bullet is centred on its line: with h1 32 and h2 16, the text starts at 47 and
    // the 10-pixel bullet at 47 + 8 - 5 = 50.
    line(h1 + 15, h2, second, h1 + 15 + h2 / 2 - 5);

    const QString title = QStringLiteral("前去领取福利> >");
    StateButton *button = addBorderedButton(block, title, f, Palette::Accent);
    button->setObjectName(QStringLiteral("welfareButton"));
    // Text width plus 10 pixels, centred across the screen.
    const int buttonWidth = int(std::ceil(textWidth(20, f, title))) + 10;
    const int buttonY = h1 + h2 + 25;
    button->setGeometry((width - buttonWidth) / 2, buttonY, buttonWidth, 30);
    connect(button, &StateButton::clicked, this, [this] { getWell_bellingAction(); });

    // The block ends 5 pixels below the 30-pixel button.
    const int blockHeight = buttonY + 35;
    // Placed 1 pixel below the running height, because the block's height is only known after its
    // lines are measured.
    block->setGeometry(0, m_hight + 1, width, blockHeight);
    block->show();
    m_hight += blockHeight;
}

void HomePageViewController::registerNetWorkChangedNotification()
{
    // A refresh notification fills the page through setViewData; a failure only ends the
    // pull-to-refresh state.
    observeRefresh(
        this, kUserinfoRefreshNotification, kUserinfoRefreshFailedNotification, [this] { setViewData(); },
        [this] { dataRefreshFailed(); });
}

void HomePageViewController::unRegisterNetWorkChangedNotification()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Removes the three names one by one; the destructor removes every observation as well.
    center.removeObserver(this, kUserinfoRefreshNotification);
    center.removeObserver(this, kUserinfoRefreshFailedNotification);
    center.removeObserver(this, kLoginSucceedName);
}

void HomePageViewController::moveBlock(QWidget *block, int y)
{
    if (!block)
        return;
    // Only y changes; x, width and height stay as they are.
    const QRect target(block->x(), y, block->width(), block->height());
    if (block->geometry() == target)
        return;
    // Parented to the block and deleted when it stops, so a block deleted during a move takes its
    // animation with it.
    auto *animation = new QPropertyAnimation(block, "geometry", block);
    animation->setDuration(kRestackMs);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void HomePageViewController::updateContentSize(int bottom)
{
    if (!m_scrollView)
        return;
    const QRect screen = mainScreenBounds();
    // Never shorter than the screen less 104 pixels: on a 667-pixel screen the content is at least
    // 563 high, so short pages still scroll and bounce.
    m_scrollView->setContentSize(QSizeF(screen.width(), std::max(bottom, screen.height() - 104)));
}

void HomePageViewController::setViewData()
{
    m_reloading = false;
    m_lastReFreshDate = Clock::current().now();
    // Ends any pull-to-refresh state first, whatever follows.
    endPullLoading(m_refreshHeaderView, m_scrollView);

    const int width = mainScreenBounds().width();
    const UserInfo *user = userInfo();
    m_countLbl->setText(amountText(user->money()));
    const QString income = QStringLiteral("今日收入：%1金币").arg(amountText(user->cur_day_income()));
    const QString profit = QStringLiteral("本月收入：%1金币").arg(amountText(user->cur_month_income()));
    m_incomeLbl->setText(income);
    m_profitLbl->setText(profit);
    const int w1 = int(std::ceil(textWidth(18, 15, income)));
    const int w2 = int(std::ceil(textWidth(18, 15, profit)));
    // A shared left edge set by the wider text: at width 375 with texts 120 and 140 wide, both
    // labels start at 225.
    const int column = width - 10 - std::max(w1, w2);
    m_incomeLbl->setGeometry(column, m_incomeLbl->y(), w1, m_incomeLbl->height());
    m_profitLbl->setGeometry(column, m_profitLbl->y(), w2, m_profitLbl->height());

    // The left counter of the row keeps its room: a reward too long for the rest ends in "…".
    const auto reward = [&](RichTextLabel *label, const QWidget *leftCounter, const QString &caption, double value) {
        label->setMarkup(apprenticeMarkup(caption, amountText(value), QStringLiteral("金币")));
        const int w = int(std::ceil(textWidth(18, 15, QStringLiteral("今日分成：%1金币").arg(amountText(value)))));
        label->setGeometry(
            rightAlignedLineFrame(width - 10, w, leftCounter->geometry().right() + 1, label->y(), label->height()));
    };
    m_todayAdd->setMarkup(
        apprenticeMarkup(QStringLiteral("今日收徒："), wholeText(user->cur_day_invite()), QStringLiteral("人")));
    m_profitAdd->setMarkup(
        apprenticeMarkup(QStringLiteral("本月收徒："), wholeText(user->cur_month_invite()), QStringLiteral("人")));
    reward(m_todayIncom, m_todayAdd, QStringLiteral("今日分成："), user->cur_day_reward());
    reward(m_profitIncom, m_profitAdd, QStringLiteral("本月分成："), user->cur_month_reward());

    // Deleting the old grid also removes its tap areas and any red dot, since they are its
    // children.
    if (m_accoutView)
        delete m_accoutView.data();
    // Forced true, so the rebuilt grid always starts 15 below m_account_y whatever the
    // description's height.
    m_text_result = true;
    getArrTaobao();
    getAccountView(m_arrTaobao);

    // Restacks in creation order from the grid's new bottom: apprentice header, counter strip,
    // welfare header, welfare offers, then the carousel. Each block is animated to the running
    // height before that height grows by the block.
    m_hight += 5;
    moveBlock(m_view3, m_hight);
    m_hight += m_view3->height();
    moveBlock(m_lastView, m_hight);
    m_hight += m_lastView->height() + 5;
    moveBlock(m_wellBelingView, m_hight);
    m_hight += m_wellBelingView->height() + 1;
    moveBlock(m_well_info_view, m_hight);
    m_hight += m_well_info_view->height();
    // A carousel whose reply came before the first load is built here; otherwise the existing one
    // is moved.
    if (m_aryADData && !m_aryADData->isEmpty()) {
        if (m_bottomImageFrame) {
            moveBlock(m_bottomImageFrame, m_hight);
            m_hight += m_bottomImageFrame->height();
        } else {
            addADFrame();
        }
    }
    updateContentSize(m_hight);
    // From now on adReplied adds the carousel directly.
    m_mainIsLoaded = true;
}

void HomePageViewController::dataRefreshFailed()
{
    m_reloading = false;
    endPullLoading(m_refreshHeaderView, m_scrollView);
}

namespace {

ViewController *pushFromHome(ViewController *from, ViewController *screen)
{
    // Without a navigation controller the screen is deleted and nothing is pushed, so callers
    // receive null. Otherwise the navigation controller takes the screen, pushes it with animation
    // and hides the bottom bar.
    NavigationController *navigation = from->navigationController();
    if (!navigation) {
        delete screen;
        return nullptr;
    }
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
    return screen;
}

} // namespace

ViewController *HomePageViewController::lookAllMission()
{
    const OperatorCenter *center = OperatorCenter::shareInstance();
    QVariantMap parameters{{QStringLiteral("phone_id"), center->udid()},
                           {QStringLiteral("userid"), userID()},
                           {QStringLiteral("platform"), QStringLiteral("ios")}};
    auto *list = new TaskListWebViewController;
    // The default task list, addressed by phone id, user id and platform "ios".
    list->setUrlStr(center->getUrlWithBaseUrl(apiAddress(QStringLiteral("task/default_task_list")), parameters));
    return pushFromHome(this, list);
}

ViewController *HomePageViewController::doMission(int tag)
{
    const int k = tag - kDoMissionTag;
    // Tapping the binding cell opens the binding screen instead of a task list.
    if (k == int(m_arrTaobao.size()))
        return pushFromHome(this, new TWKBindTaoViewControllerViewController);
    // Any other tag outside the accounts is logged and pushes nothing.
    if (k < 0 || k > int(m_arrTaobao.size())) {
        qCWarning(lcHomePage) << "no account for the tapped cell" << tag;
        return nullptr;
    }
    const TaobaoInfoModel &account = m_arrTaobao.at(k);
    const OperatorCenter *center = OperatorCenter::shareInstance();
    QVariantMap parameters{{QStringLiteral("taobao_account_id"), account.taobao_id.value_or(QString())},
                           {QStringLiteral("phone_id"), center->udid()},
                           {QStringLiteral("platform"), QStringLiteral("ios")}};
    // The user id is sent only when OperatorCenter reports it as available.
    if (center->isCurrentStringAvailable(userID()))
        parameters.insert(QStringLiteral("userid"), userID());
    auto *list = new TaskListWebViewController;
    list->setTaobao(account);
    list->setUrlStr(center->getUrlWithBaseUrl(apiAddress(QStringLiteral("task/query_task_list")), parameters));
    return pushFromHome(this, list);
}

// The tag is ignored: every refused, frozen or pending cell opens the same full list.
ViewController *HomePageViewController::unPass(int)
{
    // The plain constructor gives the full list.
    return pushFromHome(this, new TWKTaobaoAccountListViewController);
}

ViewController *HomePageViewController::gotoApprenticeDetail()
{
    return pushFromHome(this, MyDetailsViewController::createApprenticeDetails());
}

ViewController *HomePageViewController::getWell_bellingAction()
{
    return pushPlainWebPage(this, QString(), webHostAddress(QStringLiteral("activity/load_shikeactivity1110")));
}

void HomePageViewController::zelRefreshViewDidTriggerRefresh(QVRefreshHeader *view)
{
    // Acts only for its own pull header.
    if (view != m_refreshHeaderView)
        return;
    qCInfo(lcHomePage) << "pulled: loading the member state and the advertisements";
    userInfo()->getData();
    // Unlike viewWillAppear, a pull always asks for advertisements again, even when a list is
    // already held.
    getADData();
}

bool HomePageViewController::zelRefreshViewDataSourceIsLoading(QVRefreshHeader *view)
{
    // Reports loading only for its own header while m_reloading is set; setViewData and
    // dataRefreshFailed clear it.
    return view == m_refreshHeaderView && m_reloading;
}

QDateTime HomePageViewController::zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *view)
{
    // Any other header gets an invalid date.
    return view == m_refreshHeaderView ? m_lastReFreshDate : QDateTime();
}

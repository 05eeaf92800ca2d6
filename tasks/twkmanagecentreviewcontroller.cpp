/*
 * Builds the task-progress screen: a navigation bar, then a pull-to-refresh scroll view holding
 * four fixed sections, each with a title, a right-aligned rich-text figures label and a wrapped
 * info label. viewDidLoad has to build the bar first, because the scroll view is placed under its
 * bottom edge, and it registers for task-info notifications last. A pull asks UserInfo for task
 * data. The success notification runs setViewData, which rewrites every figures and info label
 * from UserInfo and ends the header's loading; the failure notification only ends it. Taps on the
 * sections push the task in progress or one of the list pages.
 */
#include "tasks/twkmanagecentreviewcontroller.h"

#include "account/membershortcuts.h"
#include "account/userinfo.h"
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
#include "foundation/util/dateoperations.h"
#include "foundation/util/fonts.h"
#include "foundation/util/operatorcenter.h"
#include "foundation/util/stringadditions.h"
#include "platform/clock.h"
#include "platform/notificationcenter.h"
#include "platform/serviceaddress.h"
#include "tasks/logging.h"
#include "tasks/tabblocks.h"
#include "tasks/tasklistwebviewcontroller.h"
#include "tasks/tasknavigation.h"

#include <QLabel>

#include <cmath>

namespace {

// The point size used both in the font tag and when placeFigures measures the markup's width, so
// the two agree.
constexpr qreal kFiguresSize = 15;

// Wraps text in one font run. The colour keeps only its low 24 bits, written as six hex digits:
// 0xff00ff00 gives "00ff00".
QString figuresRun(QRgb color, const QString &text)
{
    // The size is written as the phone printed a float ("15.000000"); the values are numbers,
    // so nothing here needs escaping.
    return QStringLiteral("<font face='HelveticaNeue-Light' size=%1 color='#%2'>%3</font>")
        .arg(QString::asprintf("%f", kFiguresSize),
             QString::number(color & 0xffffff, 16).rightJustified(6, QLatin1Char('0')), text);
}

// A section's title, left of its figures.
QRect sectionTitleFrame(int screenWidth)
{
    // The title takes the left half of the screen: on a 320-wide screen this is QRect(10, 5, 160,
    // 30), whose right() is 169, so the figures can start at 170 at the earliest.
    return QRect(10, 5, screenWidth / 2, 30);
}

// A task's deadline in seconds since 1970: its creation plus the hours allowed, the fraction of
// a second dropped. 64-bit all the way, so that no date of the calendar wraps.
qint64 taskDeadline(const QString &createTime, float doTaskHours)
{
    // 2.5 hours gives 9000 seconds. A NaN or infinite hour count, or one whose seconds reach 1e15,
    // adds 0 instead, so the conversion to qint64 cannot overflow.
    const double allowed = std::trunc(double(doTaskHours) * 3600.0);
    const qint64 allowedSeconds = std::isfinite(allowed) && std::fabs(allowed) < 1e15 ? qint64(allowed) : 0;
    // The creation time's leading integer plus the allowed seconds: "1000" with 1.5 hours gives
    // 6400.
    return leadingInteger(createTime) + allowedSeconds;
}

} // namespace

TWKManageCentreViewController::TWKManageCentreViewController(QWidget *parent) : CustomViewController(parent) {}

// Clearing the header's delegate first keeps it from calling back into this controller while it is
// destroyed; then all observations are removed, followed by the two task-info ones by name.
TWKManageCentreViewController::~TWKManageCentreViewController()
{
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
    NotificationCenter::defaultCenter().removeObserver(this);
    unRegisterNotification();
}

// Three runs in a row: the count in the warning colour, the unit in dark text, and the money in
// parentheses in secondary text. The money is inserted as given, so each caller chooses its
// format.
QString TWKManageCentreViewController::figuresMarkup(int count, const QString &money)
{
    return figuresRun(Palette::Warning.rgb(), QString::number(count))
           + figuresRun(Palette::DarkText.rgb(), QStringLiteral("单"))
           + figuresRun(Palette::SecondaryText.rgb(), QStringLiteral("(%1金币)").arg(money));
}

// The order matters: initMainScroll reads the bar's geometry, and the notifications are registered
// only once the labels they update exist.
void TWKManageCentreViewController::viewDidLoad()
{
    CustomViewController::viewDidLoad();
    initializedNavigationBar();
    initMainScroll();
    registerNotification();
}

void TWKManageCentreViewController::initializedNavigationBar()
{
    addTopStrip(this)->show();
    auto *bar =
        new QVNavigationBar(QRectF(), QStringLiteral("任务进展"), QPixmap(), QString(), QPixmap(), QString(), this);
    bar->show();
    m_navigationBar = bar;
}

void TWKManageCentreViewController::initMainScroll()
{
    // A second call replaces the whole scroll view; the QPointer fields of its old children turn
    // null with it until they are reassigned below.
    if (m_scrollView)
        delete m_scrollView.data();
    const QRect screen = mainScreenBounds();
    const int width = screen.width();
    // Without a bar the content starts at 64.
    const int barBottom = m_navigationBar ? m_navigationBar->geometry().bottom() + 1 : 64;
    auto *scroll = new QVTouchScrollview(this);
    scroll->setObjectName(QStringLiteral("progressScrollView"));
    scroll->setGeometry(0, barBottom, width, screen.height() - barBottom);
    scroll->setBackgroundColor(Palette::PageBackground);
    scroll->setAlwaysBounceVertical(true);
    scroll->show();
    m_scrollView = scroll;
    // Before any data arrives, the header's last-updated time is the moment the screen was built.
    m_lastReFreshDate = Clock::current().now();

    m_refreshHeaderView = addPullHeader(scroll, this);

    // The three sections counted in whole coins start with "(0金币)"; the not-passed one starts
    // as its redraw writes it, "(0.00金币)".
    const QString zero = figuresMarkup(0, QStringLiteral("0"));
    // The sections sit at y 1, 82, 163 and 244, each 80 tall, which leaves a one-pixel gap between
    // them.
    const Section doing = addSection(1, QStringLiteral("未完成的任务"),
                                     QStringLiteral("未完成的任务请在规定时间内完成，否则将处罚一定金币"), zero);
    m_is_doing = doing.figures;
    m_wait_finish_infoLbl = doing.info;
    const Section checking =
        addSection(82, QStringLiteral("待审核的任务"), QStringLiteral("商家将在任务提交后24小时内完成审核"), zero);
    m_is_checking = checking.figures;
    m_wait_check_infoLbl = checking.info;
    const Section noPass =
        addSection(163, QStringLiteral("审核未通过的任务"), QStringLiteral("审核不通过的任务，佣金将被扣除不予发放"),
                   figuresMarkup(0, amountText(0)));
    m_is_notPass = noPass.figures;
    m_passFaild = noPass.info;
    m_noPassArea = noPass.view;
    // A pre-pay time of 0 is shown as 100 days in this first text; setViewData later writes the
    // value as UserInfo holds it.
    const int prePay = userInfo()->pre_pay_time();
    const Section paying =
        addSection(244, QStringLiteral("待发放佣金的任务"),
                   QStringLiteral("佣金将在任务审核通过后%1天内发放").arg(prePay != 0 ? prePay : 100), zero);
    m_is_pay = paying.figures;
    m_wait_pay_infoLbl = paying.info;

    auto *startTask = new StateButton(QStringLiteral("继续做任务"), doing.view);
    startTask->setObjectName(QStringLiteral("startTaskBt"));
    startTask->setTitleColor(Palette::Warning);
    startTask->setTitleFont(systemFontOfSize(13));
    startTask->setBorder(1, Palette::Warning);
    startTask->setCornerRadius(4);
    startTask->setGeometry(width - 90, 40, 80, 30);
    connect(startTask, &StateButton::clicked, this, [this] { goOnTask(); });
    // The button stays hidden until setViewData finds a task in state 0.
    startTask->hide();
    m_startTaskBt = startTask;

    // A tap anywhere on a section acts; the unfinished section's area also covers its button.
    addTapArea(scroll->contentView(), QRect(0, 0, width, 80), QStringLiteral("goOnTaskArea"), [this] { goOnTask(); });
    addTapArea(checking.view, checking.view->rect(), QStringLiteral("waitCheckArea"), [this] { showWaitCheckList(); });
    addTapArea(noPass.view, noPass.view->rect(), QStringLiteral("noPassTapArea"), [this] { showNoPassList(); });
    addTapArea(paying.view, paying.view->rect(), QStringLiteral("waitPayArea"), [this] { showWaitPayList(); });

    // The content height is the screen's height less 54, whatever the scroll view's top.
    scroll->setContentSize(QSizeF(width, screen.height() - 54));
}

// Builds one white block at y on the scroll view's content, with the title on the left, the
// figures label sized by placeFigures and the info label below it. The block parents all three,
// and m_scrollView must already exist.
TWKManageCentreViewController::Section
TWKManageCentreViewController::addSection(int y, const QString &title, const QString &infoText, const QString &figures)
{
    const int width = mainScreenBounds().width();
    auto *view = new TabBlock(Qt::white, 4, m_scrollView->contentView());
    view->setGeometry(0, y, width, 80);
    view->show();
    addPlainLabel(view, sectionTitleFrame(width), title, systemFontOfSize(15), Qt::black);

    auto *figuresLabel = new RichTextLabel(view);
    figuresLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    placeFigures(figuresLabel, figures);
    figuresLabel->show();

    QLabel *info =
        addPlainLabel(view, QRect(10, 35, width - 110, 45), infoText, systemFontOfSize(13), Palette::SecondaryText);
    info->setWordWrap(true);
    info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return {view, figuresLabel, info};
}

// The label is null-checked because it may already be gone, and the money is formatted by
// amountText.
void TWKManageCentreViewController::setFigures(RichTextLabel *label, int count, double money)
{
    if (label)
        placeFigures(label, figuresMarkup(count, amountText(money)));
}

void TWKManageCentreViewController::placeFigures(RichTextLabel *label, const QString &markup)
{
    label->setMarkup(markup);
    // The phone measured the markup itself, tags included, which leaves the label far wider
    // than its text; the text is right-aligned in it, so only its right edge shows. The label
    // starts no further left than the title's end: figures too long for the rest end in "…".
    const int width = mainScreenBounds().width();
    const int labelWidth =
        int(std::ceil(OperatorCenter::shareInstance()->textWidthForHeight(30, kFiguresSize, markup)));
    label->setGeometry(rightAlignedLineFrame(width - 10, labelWidth, sectionTitleFrame(width).right() + 1, 10, 30));
}

// Success runs setViewData and failure runs dataRefreshFailed, both bound to this controller.
void TWKManageCentreViewController::registerNotification()
{
    observeRefresh(
        this, kTaskinfoRefreshNotification, kTaskinfoRefreshFailedNotification, [this] { setViewData(); },
        [this] { dataRefreshFailed(); });
}

void TWKManageCentreViewController::unRegisterNotification()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, kTaskinfoRefreshNotification);
    center.removeObserver(this, kTaskinfoRefreshFailedNotification);
}

void TWKManageCentreViewController::setViewData()
{
    // Every data arrival clears the loading flag, stamps the header's last-updated time and ends
    // the pull before the labels are rewritten.
    m_reloading = false;
    m_lastReFreshDate = Clock::current().now();
    endPullLoading(m_refreshHeaderView, m_scrollView);

    const UserInfo *user = userInfo();
    setFigures(m_is_doing, user->is_doing_task_count(), user->is_doing_task_money());
    setFigures(m_is_checking, user->is_checking_count(), user->is_checking_money());
    setFigures(m_is_pay, user->is_pay_count(), user->is_pay_money());
    // A count back at 0 shows zero figures instead of the last non-zero ones, which would no
    // longer be true.
    if (m_noPassArea)
        m_noPassArea->show();
    setFigures(m_is_notPass, user->no_pass_count(), user->no_pass_count() != 0 ? user->no_pass_money() : 0);

    QString deadline;
    bool doing = false;
    // Each task in state 0 marks the member as doing a task, and a task with no state is skipped.
    // When several tasks match, the deadline of the last one is the one shown.
    for (const taskInfo &task : user->aryTaskInfo()) {
        if (!task.state || leadingInteger(*task.state) != 0)
            continue;
        doing = true;
        // taskDeadline gives seconds; dealTimeOfTask turns that number, as a string, into the text
        // put into the info label.
        deadline = DateOperations::dealTimeOfTask(
            QString::number(taskDeadline(task.create_time.value_or(QString()), user->do_task_time())));
    }
    if (m_startTaskBt)
        m_startTaskBt->setVisible(doing);

    // The penalty appears in both versions of the unfinished section's text.
    const QString penalty = amountText(user->punish_money());
    if (m_wait_finish_infoLbl) {
        m_wait_finish_infoLbl->setText(
            doing ? QStringLiteral("请在%1前完成任务，否则将处罚%2金币").arg(deadline, penalty)
                  : QStringLiteral("未完成的任务请在规定时间内完成，否则将处罚%1金币").arg(penalty));
    }
    if (m_wait_check_infoLbl)
        m_wait_check_infoLbl->setText(QStringLiteral("商家将在任务提交后%1小时内完成审核").arg(user->pre_check_time()));
    if (m_wait_pay_infoLbl)
        m_wait_pay_infoLbl->setText(QStringLiteral("佣金将在任务审核通过后%1天后发放").arg(user->pre_pay_time()));
}

// Every label keeps what it showed.
void TWKManageCentreViewController::dataRefreshFailed()
{
    m_reloading = false;
    endPullLoading(m_refreshHeaderView, m_scrollView);
}

// Hands off to the free function of the same name, passing this screen.
TaskStartViewController *TWKManageCentreViewController::goOnTask()
{
    return ::goOnTask(this);
}

TWKCustemWebViewController *TWKManageCentreViewController::showWaitCheckList()
{
    return pushPlainWebPage(this, QStringLiteral("待审核任务"), userInfo()->wait_check_url());
}

TWKCustemWebViewController *TWKManageCentreViewController::showWaitPayList()
{
    return pushPlainWebPage(this, QStringLiteral("待发放佣金的任务"), userInfo()->wait_pay_url());
}

// Returns nullptr and pushes nothing when this screen has no navigation controller. The user id is
// sent only when isCurrentStringAvailable accepts it; phone_id is always sent.
TaskListWebViewController *TWKManageCentreViewController::showNoPassList()
{
    NavigationController *navigation = navigationController();
    if (!navigation)
        return nullptr;
    const OperatorCenter *center = OperatorCenter::shareInstance();
    QVariantMap parameters;
    if (center->isCurrentStringAvailable(userID()))
        parameters.insert(QStringLiteral("userid"), userID());
    parameters.insert(QStringLiteral("phone_id"), center->udid());
    auto *list = new TaskListWebViewController;
    list->setUrlStr(center->getUrlWithBaseUrl(apiAddress(QStringLiteral("task/init_nopass_tasks")), parameters));
    list->setIsNopass(true);
    list->setNavTitle(QStringLiteral("审核不通过的任务"));
    list->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(list, true);
    return list;
}

// Pulls from another header are ignored. The answer comes back through the notifications
// registered in registerNotification.
void TWKManageCentreViewController::zelRefreshViewDidTriggerRefresh(QVRefreshHeader *view)
{
    if (view != m_refreshHeaderView)
        return;
    qCInfo(lcTaskProgress) << "pulled: loading the task progress";
    userInfo()->getTastData();
}

bool TWKManageCentreViewController::zelRefreshViewDataSourceIsLoading(QVRefreshHeader *view)
{
    // Only this controller's own header can ever be reported as loading.
    return view == m_refreshHeaderView && m_reloading;
}

QDateTime TWKManageCentreViewController::zelRefreshViewDataSourceLastUpdated(QVRefreshHeader *view)
{
    // Any other header gets an invalid QDateTime.
    return view == m_refreshHeaderView ? m_lastReFreshDate : QDateTime();
}

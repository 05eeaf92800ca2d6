/*
 * Drives the task list screen and the task page through a navigation stack in the fixture window,
 * and checks what they push, pop, alert, schedule, launch and copy. Each test builds its screens
 * with the fixture helpers, which push a page and wait for the navigation to settle. It then acts
 * through taps, drags, wheel events or direct shouldStartLoad calls, and waits on visible state.
 * The fixture puts a manual clock, a recording launcher and recording notifications into the
 * shared singletons and resets them, along with the refresh record, around every test. Web content
 * comes from a local stub server whose base address the generated link pages are built on.
 */
#include "account/userinfo.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/commandlink.h"
#include "foundation/util/operatorcenter.h"
#include "platform/clock.h"
#include "platform/config.h"
#include "platform/launcher.h"
#include "platform/localnotifications.h"
#include "platform/platformrecorder.h"
#include "support/gestures.h"
#include "support/modaltesting.h"
#include "support/qtprinters.h"
#include "support/screenfixture.h"
#include "support/webtesting.h"
#include "tasks/taobaolinks.h"
#include "tasks/tasklistwebviewcontroller.h"
#include "tasks/taskrefreshrecord.h"
#include "tasks/taskstartviewcontroller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QWheelEvent>

#include <memory>

namespace {

using namespace webtest;

// Builds an account whose id is the given text and whose account name is that id after a fixed
// prefix, so "55" gives "buyer_55"; every other field keeps its default.
TaobaoInfoModel account(const QString &id)
{
    TaobaoInfoModel model;
    model.taobao_id = id;
    model.taobao_account = QStringLiteral("buyer_") + id;
    return model;
}

// Fixture for both screens: it owns the manual clock and gives helpers that push a configured
// screen and wait until the navigation stack stops moving.
class TaskScreenTest : public ScreenFixtureTest
{
protected:
    void SetUp() override
    {
        ScreenFixtureTest::SetUp();
        // After a fatal failure in the base setup, stop here so no shared service is swapped over
        // a half-built fixture.
        if (HasFatalFailure())
            return;
        // With the shared clock pointed at the manual one, every now() the screens read, such as
        // reminder times and refresh dates, stays fixed until a test moves it.
        Clock::setCurrent(&clock);
        TaskRefreshRecord::shareInstance()->clearForTesting();
        // Fresh recorders, so each test starts with no opened addresses and no scheduled
        // notifications.
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        LocalNotifications::setShared(std::make_unique<RecordingLocalNotifications>());
    }
    void TearDown() override
    {
        // The screens close before the shared services are replaced, so their teardown runs
        // against the same recorders the test used.
        closeScreens();
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        LocalNotifications::setShared(std::make_unique<RecordingLocalNotifications>());
        TaskRefreshRecord::shareInstance()->clearForTesting();
        // The clock is a fixture member destroyed with the fixture, so the shared pointer is
        // cleared before that happens.
        Clock::setCurrent(nullptr);
        ScreenFixtureTest::TearDown();
    }

    QUrl base() const { return stub().baseUrl(); }
    // The root screen counts, so one pushed list gives 2 and a task page pushed from it gives 3.
    int stackSize() const { return int(navigation->viewControllers().size()); }
    ViewController *top() const { return navigation->viewControllers().constLast(); }
    // Waits keyed on settled() keep the tests from reading the stack in the middle of a push or
    // pop.
    bool settled() const { return !navigation->isTransitioning(); }

    // Pushes a list for the fixed account "55" without animation. By default it waits for the
    // page's tap target; pass false for pages that have none. Its checks are EXPECTs, so a failure
    // still returns the list.
    TaskListWebViewController *pushList(const QString &url, bool waitForBox = true)
    {
        auto *list = new TaskListWebViewController;
        list->setUrlStr(url);
        list->setTaobao(account(QStringLiteral("55")));
        navigation->pushViewController(list, false);
        EXPECT_TRUE(list->mainWeb());
        if (waitForBox && list->mainWeb()) {
            EXPECT_TRUE(waitForTapBox(list->mainWeb()));
        }
        EXPECT_TRUE(waitFor([&] { return settled(); }));
        return list;
    }

    // Pushes a task page with fixed order 9001, task 1001, type 10 and account 55; only the
    // classify varies, "1" by default.
    TaskStartViewController *pushTaskPage(const QString &classify = QStringLiteral("1"))
    {
        auto *page = new TaskStartViewController;
        page->setOrderId(QStringLiteral("9001"));
        page->setTaskId(QStringLiteral("1001"));
        page->setTaskType(QStringLiteral("10"));
        page->setTaobaoId(QStringLiteral("55"));
        page->setTask_classify(classify);
        page->setTaobao(account(QStringLiteral("55")));
        navigation->pushViewController(page, false);
        EXPECT_TRUE(waitFor([&] { return settled(); }));
        return page;
    }

    // Fixed start time for the manual clock; tests move it only when they need a later now().
    ManualClock clock{QDateTime::fromSecsSinceEpoch(1'700'000'000)};
};

// ---------------------------------------------------------------------------------------------
// The task list page.

TEST_F(TaskScreenTest, ListPageFromTheServiceLooksRight)
{
    // Query parameters for the real task list address; getUrlWithBaseUrl appends them to the list
    // path under the configured API base.
    QVariantMap parameters{{QStringLiteral("phone_id"), OperatorCenter::shareInstance()->udid()},
                           {QStringLiteral("userid"), QStringLiteral("10001")},
                           {QStringLiteral("platform"), QStringLiteral("ios")}};
    const QString url = OperatorCenter::shareInstance()->getUrlWithBaseUrl(
        Config::instance().apiBase() + QStringLiteral("task/default_task_list"), parameters);
    // No tap target is awaited here, because this page is loaded from the service rather than
    // generated.
    auto *list = pushList(url, false);
    ASSERT_TRUE(waitForLoad(list->mainWeb()));
    EXPECT_EQ(list->mainWeb()->title(), QStringLiteral("全部任务"));
    // The scroll view starts 66 pixels down and fills the rest of the 667-pixel window: 667 - 66 =
    // 601 pixels high and 375 wide.
    EXPECT_EQ(list->scrollView()->geometry(), QRect(0, 66, 375, 667 - 66));
    // The web view's own scrolling is off, so the outer scroll view does all the scrolling.
    EXPECT_FALSE(list->mainWeb()->scrollEnabled());
    ASSERT_TRUE(waitForDrawn(list->mainWeb()));
    // The screenshot is saved only after the web view has drawn, so the gallery image is not
    // blank.
    saveGallery(window.get(), QStringLiteral("task_list_page"));
}

TEST_F(TaskScreenTest, TaskTakenPushesTheTaskPageAndSchedulesTheReminder)
{
    // A six-field payload split by "--": classify 3, task 1001, type 10, order 9001, account 55,
    // then the reminder text, as the expectations below confirm field by field.
    const QString link = QStringLiteral("objc://")
                         + commandLinkArgument(QStringLiteral("3--1001--10--9001--55--您领取的任务还没有完成"));
    // Each way the generated page can follow the link; the whole check repeats for each one from a
    // fresh stack.
    for (const char *way : {"anchor", "blank", "script", "open", "frame"}) {
        // New recorder every round, so reminders scheduled in earlier rounds do not add to the
        // count.
        LocalNotifications::setShared(std::make_unique<RecordingLocalNotifications>());
        // The reminder fires a second after it was scheduled and then leaves the scheduled ones:
        // on a loaded machine the page may settle later than that.
        QList<LocalNotification> fired;
        QObject listening;
        QObject::connect(&LocalNotifications::shared(), &LocalNotifications::didReceiveLocalNotification, &listening,
                         [&fired](const LocalNotification &notification) { fired.append(notification); });
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(waitFor([&] { return settled() && stackSize() == 1; })) << way;
        auto *list = pushList(linksPage(base(), link, QString::fromLatin1(way)));
        tap(list->mainWeb());
        // Three screens means root, list and the pushed task page; the longer 15-second allowance
        // covers slow link ways such as frames.
        ASSERT_TRUE(waitFor([&] { return stackSize() == 3 && settled(); }, 15000)) << way;
        auto *page = qobject_cast<TaskStartViewController *>(top());
        ASSERT_TRUE(page) << way;
        EXPECT_EQ(page->task_classify(), QStringLiteral("3")) << way;
        EXPECT_EQ(page->taskId(), QStringLiteral("1001")) << way;
        EXPECT_EQ(page->taskType(), QStringLiteral("10")) << way;
        EXPECT_EQ(page->orderId(), QStringLiteral("9001")) << way;
        EXPECT_EQ(page->taobaoId(), QStringLiteral("55")) << way;
        ASSERT_TRUE(page->taobao()) << way;
        EXPECT_EQ(page->taobao()->taobao_id.value_or(QString()), QStringLiteral("55")) << way;
        EXPECT_TRUE(page->hidesBottomBarWhenPushed()) << way;

        // Reminders that have already fired are added back, so exactly one must exist whether or
        // not it has fired yet.
        const QList<LocalNotification> scheduled = LocalNotifications::shared().scheduledLocalNotifications() + fired;
        ASSERT_EQ(scheduled.size(), 1) << way;
        // The clock does not move, so now() equals the scheduling time and the reminder is due
        // exactly 1000 ms later.
        EXPECT_EQ(scheduled[0].fireDate, clock.now().addMSecs(1000)) << way;
        EXPECT_EQ(scheduled[0].alertBody, QStringLiteral("您领取的任务还没有完成")) << way;
        EXPECT_EQ(scheduled[0].soundName, LocalNotification::defaultSoundName()) << way;
        EXPECT_EQ(scheduled[0].applicationIconBadgeNumber, 0) << way;
        EXPECT_EQ(scheduled[0].userInfo, (QVariantMap{{QStringLiteral("name"), QStringLiteral("test")}})) << way;
        // The list flags that the link was taken.
        EXPECT_TRUE(list->locationErrer()) << way;
    }
}

// The same payload with only five fields, lacking the reminder text, is refused: no task page and
// no reminder.
TEST_F(TaskScreenTest, FiveFieldPayloadIsDropped)
{
    auto *list = pushList(
        linksPage(base(), QStringLiteral("objc://") + commandLinkArgument(QStringLiteral("3--1001--1--900--55")),
                  QStringLiteral("anchor")));
    tap(list->mainWeb());
    // The link is taken and dropped at once: once it was taken, nothing more may come of it.
    ASSERT_TRUE(waitFor([&] { return list->locationErrer(); }, webtest::kPageWaitMs)) << "the link was taken";
    // Gives any late push or notification time to appear before the stack is checked.
    spin(300);
    EXPECT_EQ(stackSize(), 2);
    EXPECT_TRUE(LocalNotifications::shared().scheduledLocalNotifications().isEmpty());
}

TEST_F(TaskScreenTest, ErrorAndAccountLinksShowTheirAlerts)
{
    // One link, the alert text it must raise, and the stack size after the alert's first button is
    // tapped.
    struct Case
    {
        const char *name;
        QString link;
        QString message;
        int stackAfterTap;
        QString topTitle; // of the pushed placeholder, when one is pushed
    };
    // Worked outcomes: showerror pops back to the root (1), receiveerror keeps the list (2),
    // noaccount pushes the binding screen on top (3).
    const QList<Case> cases = {
        {"show error goes back", QStringLiteral("showerror://") + commandLinkArgument(QStringLiteral("任务已被领完")),
         QStringLiteral("任务已被领完"), 1, QString()},
        {"receive error without a task stays",
         QStringLiteral("receiveerror://") + commandLinkArgument(QStringLiteral("还有任务")),
         QStringLiteral("还有任务"), 2, QString()},
        {"no account opens the binding", QStringLiteral("noaccount://"),
         QStringLiteral("您还没有绑定淘宝账号，请先绑定淘宝账号"), 3, QString()},
    };
    // Empties the user's task info so the receiveerror case runs with no task on hand.
    UserInfo::shareInstance()->setAryTaskInfo({});
    for (const Case &c : cases) {
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(waitFor([&] { return settled() && stackSize() == 1; })) << c.name;
        auto *list = pushList(linksPage(base(), c.link, QStringLiteral("anchor")));
        tap(list->mainWeb());
        ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; })) << c.name;
        EXPECT_EQ(showingModalText(), c.message) << c.name;
        tapModalButton(0);
        EXPECT_TRUE(waitFor([&] { return stackSize() == c.stackAfterTap && settled(); })) << c.name;
    }
}

// A plain list goes underneath first, making the stack 3 deep, so the final check shows the points
// link pops to the root and not just one level.
TEST_F(TaskScreenTest, PointsTaskReturnsToTheRoot)
{
    pushList(linksPage(base(), plainPage(base(), QStringLiteral("x")), QStringLiteral("anchor")), false);
    auto *list = pushList(linksPage(base(), QStringLiteral("dopointstask://"), QStringLiteral("script")));
    tap(list->mainWeb());
    EXPECT_TRUE(waitFor([&] { return stackSize() == 1 && settled(); }));
}

TEST_F(TaskScreenTest, PullReloadsTheListWithinTheLimit)
{
    // The noaccount link is only there to give the page a tap target; the test never taps it.
    auto *list = pushList(linksPage(base(), QStringLiteral("noaccount://"), QStringLiteral("anchor")));
    QVTouchScrollview *surface = list->scrollView();
    ASSERT_TRUE(surface && list->refreshHeaderView());
    const QDateTime firstLoad = list->lastReFreshDate();

    // Moving the clock 5 seconds makes a finished reload show as a later refresh date than the
    // first load.
    clock.setNow(clock.now().addSecs(5));
    // A 160-pixel downward drag from (200, 200) pulls the refresh header far enough to reload.
    drag(surface->viewport(), QPoint(200, 200), QPoint(0, 160));
    ASSERT_TRUE(waitFor([&] { return TaskRefreshRecord::shareInstance()->getRecordsNum() == 1; }));
    EXPECT_TRUE(waitFor([&] { return list->lastReFreshDate() > firstLoad; }, webtest::kPageWaitMs))
        << "the reload finished";
    EXPECT_FALSE(showingModal());

    // Fill the record to 20 within the minute: the next pull is refused with the alert.
    for (int i = 1; i < 20; ++i)
        TaskRefreshRecord::shareInstance()->pushARecord();
    // The header must return to Normal before the next drag, or the drag would not start a new
    // pull.
    ASSERT_TRUE(waitFor([&] { return list->refreshHeaderView()->state() == QVRefreshHeader::Normal; }));
    drag(surface->viewport(), QPoint(200, 200), QPoint(0, 160));
    ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; }));
    EXPECT_EQ(showingModalText(), TaskListWebViewController::refreshLimitMessage());
    // The refused pull adds no record, so the count stays at 20.
    EXPECT_EQ(TaskRefreshRecord::shareInstance()->getRecordsNum(), 20);
    tapModalButton(0);
}

TEST_F(TaskScreenTest, PageHeightFollowsAGrowingPage)
{
    // The stub page starts 1800 pixels tall and grows after loading. The web view's height must
    // follow it, and the outer content height must match the new height.
    auto *list = pushList(base().toString() + QStringLiteral("web/grow?height=1800&after=400"), false);
    ASSERT_TRUE(waitForLoad(list->mainWeb()));
    EXPECT_TRUE(waitFor([&] { return list->mainWeb()->height() > 1800; })) << list->mainWeb()->height();
    EXPECT_EQ(list->scrollView()->contentSize().height(), list->mainWeb()->height());
}

// ---------------------------------------------------------------------------------------------
// The task page.

TEST_F(TaskScreenTest, TaskPageLoadsTheDetailPage)
{
    auto *page = pushTaskPage();
    // The loading overlay shows as soon as the page is pushed and must be gone once the detail
    // page has loaded.
    EXPECT_TRUE(StatusOverlay::isShowing());
    EXPECT_EQ(StatusOverlay::status(), QStringLiteral("加载中..."));
    ASSERT_TRUE(waitForLoad(page->taskInfoWeb()));
    EXPECT_TRUE(page->taskInfoWeb()->title().startsWith(QStringLiteral("订单 9001")));
    EXPECT_FALSE(StatusOverlay::isShowing());
    EXPECT_TRUE(waitFor([&] { return page->taskInfoWeb()->height() > 300; })) << "the page's own height";
    // The screenshot slots and the submit button stand under the page.
    ASSERT_TRUE(waitFor([&] { return page->comitBt() != nullptr; }));
    // The screenshot area sits 10 pixels below the detail web view.
    EXPECT_EQ(page->imageArea()->y(), page->taskInfoWeb()->height() + 10);
    // QRect::bottom() is top + height - 1, so adding 1 gives the button's lower edge; the content
    // ends 20 pixels below it.
    EXPECT_EQ(page->scrollView()->contentSize().height(), page->comitBt()->geometry().bottom() + 1 + 20);
    ASSERT_TRUE(waitForDrawn(page->taskInfoWeb()));
    saveGallery(window.get(), QStringLiteral("task_page"));
}

TEST_F(TaskScreenTest, TheWheelOverTheDetailPageScrollsTheTaskPage)
{
    auto *page = pushTaskPage();
    ASSERT_TRUE(waitForLoad(page->taskInfoWeb()));
    ASSERT_TRUE(waitFor([&] { return page->comitBt() != nullptr; }));
    // A page taller than the screen, so that there is somewhere to go.
    evaluate(page->taskInfoWeb(), QStringLiteral("document.body.style.minHeight = '1500px'; true"));
    ASSERT_TRUE(waitFor([&] { return page->taskInfoWeb()->height() >= 1500; }));
    QVTouchScrollview *scroll = page->scrollView();
    ASSERT_EQ(scroll->contentOffset(), QPointF(0, 0));

    // The turn goes where the window system sends it: the widget under the pointer.
    const QPoint at(187, 300);
    // childAt gives the deepest widget under the point, which is the web view's inner widget that
    // receives a real wheel event.
    QWidget *under = window->childAt(at);
    ASSERT_TRUE(under);
    ASSERT_TRUE(page->taskInfoWeb()->isAncestorOf(under)) << "the pointer is over the web part";
    // Sends one wheel event with the given vertical angle in eighths of a degree; 120 is one
    // standard notch, so -240 is two notches down.
    const auto turn = [&](int angle) {
        QWheelEvent event(under->mapFrom(window.get(), at), window->mapToGlobal(at), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(under, &event);
    };
    turn(-240);
    EXPECT_TRUE(waitFor([&] { return scroll->contentOffset().y() > 0; })) << "the task page moved";
    const qreal down = scroll->contentOffset().y();
    turn(120);
    EXPECT_TRUE(waitFor([&] { return scroll->contentOffset().y() < down; })) << "and back up";
    // The wheel moved the outer scroll view, not the page inside the web view.
    EXPECT_EQ(evaluate(page->taskInfoWeb(), QStringLiteral("window.scrollY")).toInt(), 0)
        << "the page itself stays put";
}

TEST_F(TaskScreenTest, LeavingTheTaskPageWhileItLoadsClosesTheOverlay)
{
    // Set up by hand, with only an order and an account, so nothing in the event loop can run
    // before the pop.
    auto *page = new TaskStartViewController;
    page->setOrderId(QStringLiteral("9001"));
    page->setTaobao(account(QStringLiteral("55")));
    navigation->pushViewController(page, false);
    ASSERT_EQ(StatusOverlay::status(), QStringLiteral("加载中..."));
    // No event has run yet, so the page cannot have finished loading.
    navigation->popToRootViewControllerAnimated(false);
    EXPECT_TRUE(waitFor([&] { return settled() && stackSize() == 1; }));
    EXPECT_FALSE(StatusOverlay::isShowing());
}

// With no account, no overlay is shown and the web view exists but has never been given an
// address.
TEST_F(TaskScreenTest, TaskPageWithoutAccountDismissesTheOverlay)
{
    auto *page = new TaskStartViewController;
    navigation->pushViewController(page, false);
    EXPECT_FALSE(StatusOverlay::isShowing());
    EXPECT_TRUE(page->taskInfoWeb());
    EXPECT_TRUE(page->taskInfoWeb()->url().isEmpty());
}

TEST_F(TaskScreenTest, LoadFailureShowsItsAlertExceptRightAfterAnItemLink)
{
    // The taobao scheme counts as installed, so the item link launches instead of raising the
    // not-installed alert.
    Launcher::shared().setSchemeHandled(QStringLiteral("taobao"), true);
    auto *page = pushTaskPage();
    QPointer<TaskStartViewController> guard(page);
    ASSERT_TRUE(waitForLoad(page->taskInfoWeb()));
    const QString dead = QStringLiteral("http://127.0.0.1:1/gone");

    page->taskInfoWeb()->loadRequest(linksPage(
        base(), QStringLiteral("opengood://") + commandLinkArgument(QStringLiteral("7")), QStringLiteral("anchor")));
    ASSERT_TRUE(waitForTapBox(page->taskInfoWeb()));
    tap(page->taskInfoWeb());
    // The link opened exactly one address and left the page flagged.
    ASSERT_TRUE(waitFor([] { return Launcher::shared().openedUrls().size() == 1; }));
    EXPECT_TRUE(page->locationErrer());

    // The first failing load after the item link only clears the flag, with no alert.
    page->taskInfoWeb()->loadRequest(dead);
    ASSERT_TRUE(waitFor([&] { return !page->locationErrer(); }, webtest::kPageWaitMs));
    spin(300);
    EXPECT_FALSE(showingModal()) << "the first failure after an item link passes silently";

    // The flag is already clear, so this second failure raises the alert, and its button pops back
    // to the root.
    page->taskInfoWeb()->loadRequest(dead);
    ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; }, webtest::kPageWaitMs));
    EXPECT_EQ(showingModalText(), TaskStartViewController::loadFailedMessage());
    tapModalButton(0);
    EXPECT_TRUE(waitFor([&] { return stackSize() == 1 && settled(); }));
}

// One deep link case: the classify set on the page, the link passed to shouldStartLoad, and the
// exact address the launcher must receive.
struct DeepLinkCase
{
    const char *name;
    QString classify;
    QString link;
    QString opened; // the text handed to the Launcher, exactly
};

TEST_F(TaskScreenTest, TaobaoDeepLinks)
{
    const QList<DeepLinkCase> cases = {
        {"item by id", QStringLiteral("1"),
         QStringLiteral("opengood://") + commandLinkArgument(QStringLiteral("520013145")),
         QStringLiteral("taobao://item.taobao.com/item.htm?id=520013145")},
        {"id kept unescaped but blanks escaped", QStringLiteral("6"),
         QStringLiteral("opengood://") + commandLinkArgument(QStringLiteral("5%20 宝")),
         QStringLiteral("taobao://item.taobao.com/item.htm?id=5%2520%20%E5%AE%9D")},
        {"classify not a number counts as 0", QStringLiteral("x3"),
         QStringLiteral("opengood://") + commandLinkArgument(QStringLiteral("http://a/b")),
         QStringLiteral("taobao://item.taobao.com/item.htm?id=http://a/b")},
        {"http item address", QStringLiteral("3"),
         QStringLiteral("opengood://")
             + commandLinkArgument(QStringLiteral("http://item.taobao.com/item.htm%3Fid%3D42")),
         QStringLiteral("taobao://item.taobao.com/item.htm?id=42")},
        // What follows "taobao://" is the item's text, never read as a host: an all-digit or dotted
        // number stays as it is (no IPv4 form), and a port-like colon does not make it invalid.
        {"item address of digits", QStringLiteral("3"),
         QStringLiteral("opengood://") + commandLinkArgument(QStringLiteral("520013145")),
         QStringLiteral("taobao://520013145")},
        {"item address of a dotted number", QStringLiteral("3"),
         QStringLiteral("opengood://") + commandLinkArgument(QStringLiteral("12.5")), QStringLiteral("taobao://12.5")},
        {"item address with a port-like colon", QStringLiteral("3"),
         QStringLiteral("opengood://")
             + commandLinkArgument(QStringLiteral("http://item.taobao.com:80x/item.htm%3Fid%3D7")),
         QStringLiteral("taobao://item.taobao.com:80x/item.htm?id=7")},
        {"item by id of a dotted number", QStringLiteral("1"),
         QStringLiteral("opengood://") + commandLinkArgument(QStringLiteral("1.2")),
         QStringLiteral("taobao://item.taobao.com/item.htm?id=1.2")},
        {"https item address follows whole", QStringLiteral("3"),
         QStringLiteral("opengood://") + commandLinkArgument(QStringLiteral("https://h.example/item.htm?id=42")),
         QStringLiteral("taobao://https://h.example/item.htm?id=42")},
        {"search with its trailing blank", QStringLiteral("1"),
         QStringLiteral("opensearch://") + commandLinkArgument(QStringLiteral("ab")),
         QStringLiteral("taobao://s.m.taobao.com/?q=ab%20")},
        {"search in Chinese", QStringLiteral("1"),
         QStringLiteral("opensearch://") + commandLinkArgument(QStringLiteral("连衣裙")),
         QStringLiteral("taobao://s.m.taobao.com/?q=%E8%BF%9E%E8%A1%A3%E8%A3%99%20")},
        {"share code opens Taobao alone", QStringLiteral("1"),
         QStringLiteral("openkouling://") + commandLinkArgument(QStringLiteral("%EF%BF%A5AbC12%EF%BF%A5")),
         QStringLiteral("taobao://")},
    };
    auto *page = new TaskStartViewController;
    navigation->pushViewController(page, false);
    for (const DeepLinkCase &c : cases) {
        // A new launcher for each case, so the opened list holds only this case's address.
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        Launcher::shared().setSchemeHandled(QStringLiteral("taobao"), true);
        page->setTask_classify(c.classify);
        // A false return means the page handled the link itself instead of loading it.
        EXPECT_FALSE(page->shouldStartLoad(page->taskInfoWeb(), c.link, WebView::NavigationTypeLinkClicked, true))
            << c.name;
        EXPECT_TRUE(page->locationErrer()) << c.name;
        EXPECT_FALSE(showingModal()) << c.name;
        const QStringList opened = Launcher::shared().openedAddresses();
        ASSERT_EQ(opened.size(), 1) << c.name;
        EXPECT_EQ(opened.at(0), c.opened) << c.name;
        // The launch is also recorded as a platform call, whose url argument must be the same
        // text.
        const QList<PlatformCall> recorded = PlatformRecorder::shared().calls(QStringLiteral("Launcher"));
        ASSERT_FALSE(recorded.isEmpty()) << c.name;
        EXPECT_EQ(recorded.last().arguments.value(QStringLiteral("url")).toString(), c.opened) << c.name;
    }
    // The share code case copied its code, percent-decoded, to the clipboard; no later case writes
    // the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("￥AbC12￥"));
}

TEST_F(TaskScreenTest, TaobaoMissingShowsTheAlertAndLeavesTheClipboard)
{
    // A known clipboard text shows that no link below overwrites it when Taobao is missing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    auto *page = new TaskStartViewController;
    navigation->pushViewController(page, false);
    // Raw links without commandLinkArgument, one per scheme that needs Taobao; the recording
    // launcher here does not handle the taobao scheme.
    for (const QString &link : {QStringLiteral("opengood://MTIz"), QStringLiteral("openkouling://YQ??"),
                                QStringLiteral("opensearch://YQ??")}) {
        EXPECT_FALSE(page->shouldStartLoad(page->taskInfoWeb(), link, WebView::NavigationTypeLinkClicked, true));
        ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; })) << link.toStdString();
        EXPECT_EQ(showingModalText(), taobaoNotInstalledMessage()) << link.toStdString();
        tapModalButton(0);
        // Each alert must close before the next link, so every alert text checked belongs to its
        // own link.
        ASSERT_TRUE(waitFor([] { return showingModal() == nullptr; })) << link.toStdString();
    }
    EXPECT_TRUE(Launcher::shared().openedUrls().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // The alerts leave the task page in place: root plus page.
    EXPECT_EQ(stackSize(), 2);
}

TEST_F(TaskScreenTest, TutorialLinksLoadOnlyWebAddresses)
{
    struct Case
    {
        const char *name;
        QString scheme;
        QString address;
        bool loads;
    };
    // Both schemes push a web screen; only http addresses may load into it, while file and
    // javascript addresses leave it blank.
    const QList<Case> cases = {
        {"tutorial over http", QStringLiteral("openweb://"), plainPage(base(), QStringLiteral("tutorial")), true},
        {"example over http", QStringLiteral("opencutpic://"), plainPage(base(), QStringLiteral("example")), true},
        {"tutorial from a local file", QStringLiteral("openweb://"), QStringLiteral("file:///etc/passwd"), false},
        {"example as a script", QStringLiteral("opencutpic://"), QStringLiteral("javascript:alert(1)"), false},
    };
    // Spies on the file and javascript schemes; its opened list must still be empty at the end.
    DesktopHandlerSpy desktop({QStringLiteral("file"), QStringLiteral("javascript")});
    auto *page = new TaskStartViewController;
    navigation->pushViewController(page, false);
    for (const Case &c : cases) {
        // Back to the task page each round, so the pushed web screen makes exactly 3.
        navigation->popToViewController(page, false);
        ASSERT_TRUE(waitFor([&] { return settled() && stackSize() == 2; })) << c.name;
        EXPECT_FALSE(page->shouldStartLoad(page->taskInfoWeb(), c.scheme + commandLinkArgument(c.address),
                                           WebView::NavigationTypeLinkClicked, true))
            << c.name;
        // The web screen is pushed even for a refused address; only its content differs.
        ASSERT_TRUE(waitFor([&] { return settled() && stackSize() == 3; })) << c.name;
        auto *tutorial = qobject_cast<TWKCustemWebViewController *>(top());
        ASSERT_TRUE(tutorial && tutorial->mainWeb()) << c.name;
        if (c.loads) {
            EXPECT_TRUE(waitFor([&] { return tutorial->mainWeb()->url() == QUrl(c.address); })) << c.name;
        } else {
            spin(300);
            // A refused address leaves the web view empty or on an about: page.
            EXPECT_TRUE(tutorial->mainWeb()->url().isEmpty() || tutorial->mainWeb()->url().scheme() == "about")
                << c.name << " " << tutorial->mainWeb()->url().toString().toStdString();
        }
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
    EXPECT_TRUE(Launcher::shared().openedUrls().isEmpty());
}

TEST_F(TaskScreenTest, GiveUpAsksFirst)
{
    auto *page = new TaskStartViewController;
    navigation->pushViewController(page, false);
    // The give-up link only asks first: it raises a confirm alert with OK and Cancel.
    EXPECT_FALSE(page->shouldStartLoad(page->taskInfoWeb(), QStringLiteral("givuptask://"),
                                       WebView::NavigationTypeLinkClicked, true));
    ASSERT_TRUE(waitFor([] { return showingModal() != nullptr; }));
    EXPECT_EQ(showingModalText(), QStringLiteral("确认放弃此任务吗？"));
    EXPECT_EQ(showingModalButtons(), QStringList({QStringLiteral("确定"), QStringLiteral("取消")}));
    tapModalButton(QStringLiteral("取消"));
    // After Cancel the page keeps no taken-link flag.
    EXPECT_FALSE(page->locationErrer());
}

} // namespace

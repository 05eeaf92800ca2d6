/*
 * Drives the task-progress tab (TWKManageCentreViewController) through the shared stub service and
 * the UserInfo singleton. It checks the tab's figures, hint texts, section taps, continue action,
 * pull to refresh and layout. Each test starts from a fixture that resets the singleton's progress
 * fields, tasks and bound accounts, then shows a freshly built tab through showStack. load()
 * stores a task_manage reply in the stub, calls getTastData and blocks until the
 * refresh-notification counter passes its earlier count, so every assertion after it sees the
 * redrawn tab. progressData builds that reply from a fixed baseline that a case overrides key by
 * key.
 */
#include "account/userinfo.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "support/gestures.h"
#include "support/labeltesting.h"
#include "support/modaltesting.h"
#include "support/qtprinters.h"
#include "support/screenfixture.h"
#include "support/servicetesting.h"
#include "support/webtesting.h"
#include "tabtesting.h"
#include "tasks/tasklistwebviewcontroller.h"
#include "tasks/taskstartviewcontroller.h"
#include "tasks/twkmanagecentreviewcontroller.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QPointer>

#include <memory>

namespace {

using namespace tabtest;

// Builds one entry of task_manage_info in which only state, create_time and the bind id vary.
// Every entry therefore carries task 9001 and order 7001, so only the bind id tells entries apart
// when a test checks which task was continued.
QJsonObject progressTask(const char *state, const char *createTime, const char *bindId = "301")
{
    return QJsonObject{{"task_id", "9001"},    {"order_id", "7001"}, {"taobao_bind_id", bindId}, {"task_type", "2"},
                       {"task_classify", "1"}, {"state", state},     {"create_time", createTime}};
}

// The task progress the cases start from: one task in progress for account 301.
QJsonObject progressData(const QJsonObject &overrides = {})
{
    // Money values are strings with fewer than two decimals ("20", "30.5", "5"), so the tests can
    // see them shown to two places: "30.5" appears as 30.50 and "5" as 5.00.
    QJsonObject data{
        {"is_doing_task_count", "1"},
        {"is_doing_task_money", "12.34"},
        {"is_checking_count", "2"},
        {"is_checking_money", "20"},
        {"is_pay_count", "3"},
        {"is_pay_money", "30.5"},
        {"wait_check_url", sharedStub().baseUrl().resolved(QUrl("web/wait_check")).toString()},
        {"wait_pay_url", sharedStub().baseUrl().resolved(QUrl("web/wait_pay")).toString()},
        {"no_pass_count", "1"},
        {"no_pass_money", "5"},
        {"height", "120"},
        {"do_task_time", "2"},
        {"punish_money", "0.5"},
        {"pre_check_time", "2"},
        {"pre_pay_time", "3"},
        {"task_manage_info", QJsonArray{progressTask("0", "1450000000")}},
    };
    // QJsonObject::insert replaces an existing key, so an override wins over the baseline value,
    // and a key the baseline lacks is simply added.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        data.insert(it.key(), it.value());
    return data;
}

// Makes a bound account whose name is derived from its id, e.g. "301" gives buyer_301, with state
// 1. The continue test swaps these entries to show that the tab looks up a task's account among
// them by id.
TaobaoInfoModel boundAccount(const QString &id)
{
    TaobaoInfoModel model;
    model.taobao_id = id;
    model.taobao_account = QStringLiteral("buyer_") + id;
    model.state = QStringLiteral("1");
    return model;
}

// The tab as the first screen, built over the member's progress fields as a test starts.
class ProgressTabTest : public ScreenFixtureTest
{
protected:
    ProgressTabTest() : ScreenFixtureTest({.window = ScreenWindow::WindowOnly}) {}
    void SetUp() override
    {
        ScreenFixtureTest::SetUp();
        if (HasFatalFailure())
            return;
        UserInfo *user = UserInfo::shareInstance();
        // UserInfo is a process-wide singleton whose fields outlive a test, so each test resets
        // them. A payment delay of 0 at build time is what the first test expects to appear as 100
        // in the initial text.
        user->setPre_pay_time(0);
        user->setAryTaskInfo({});
        user->setAryTaobaoInfo({boundAccount(QStringLiteral("301"))});
        // The tab is built only after the reset, because its initial texts come from the singleton
        // at construction; a delay set later reaches only a tab built afterwards, as the first
        // test shows.
        tab = new TWKManageCentreViewController;
        showStack(tab);
        // The counters start at this point, and load() compares against the count taken just
        // before its own request rather than against zero.
        redraws = std::make_unique<NotificationCounter>(kTaskinfoRefreshNotification);
        failures = std::make_unique<NotificationCounter>(kTaskinfoRefreshFailedNotification);
    }
    void TearDown() override
    {
        // At most ten alerts are closed with their first button, which keeps the loop bounded if
        // closing one alert opens another.
        for (int guard = 0; guard < 10 && showingModal(); ++guard)
            tapModalButton(0);
        // A reply still on its way would land in the next test's member state.
        waitForNoRequestRunning(8000);
        redraws.reset();
        failures.reset();
        ScreenFixtureTest::TearDown();
    }

    // Serves the task progress and waits until the tab has redrawn from it.
    void load(const QJsonObject &data)
    {
        // The assert stops the test before any request is made if the stub refuses the new state.
        ASSERT_FALSE(stub().setState({{"member", QJsonObject{{"task_manage", data}}}}).isEmpty());
        // The count is read before getTastData, so waitPast succeeds only on a redraw that comes
        // after this request.
        const int before = redraws->count();
        UserInfo::shareInstance()->getTastData();
        ASSERT_TRUE(redraws->waitPast(before));
    }

    int stackSize() const { return int(navigation->viewControllers().size()); }
    bool settled() const { return !navigation->isTransitioning(); }
    // Looks a child widget up by object name; the result is null when no such child exists, which
    // click() would then receive.
    QWidget *area(const char *name) const { return tab->findChild<QWidget *>(QLatin1String(name)); }

    QPointer<TWKManageCentreViewController> tab;
    std::unique_ptr<NotificationCounter> redraws;
    std::unique_ptr<NotificationCounter> failures;
};

TEST_F(ProgressTabTest, BuiltWithZeroFiguresAndTheInitialTexts)
{
    // Before any data arrives, the first three sections show the zero money without decimals,
    // while the not-passed section shows 0.00.
    EXPECT_EQ(shownText(tab->is_doing()), QStringLiteral("0单(0金币)"));
    EXPECT_EQ(shownText(tab->is_checking()), QStringLiteral("0单(0金币)"));
    EXPECT_EQ(shownText(tab->is_pay()), QStringLiteral("0单(0金币)"));
    EXPECT_EQ(shownText(tab->is_notPass()), QStringLiteral("0单(0.00金币)"));
    EXPECT_EQ(tab->wait_finish_infoLbl()->text(), QStringLiteral("未完成的任务请在规定时间内完成，否则将处罚一定金币"));
    EXPECT_EQ(tab->wait_check_infoLbl()->text(), QStringLiteral("商家将在任务提交后24小时内完成审核"));
    EXPECT_EQ(tab->passFaild()->text(), QStringLiteral("审核不通过的任务，佣金将被扣除不予发放"));
    EXPECT_EQ(tab->wait_pay_infoLbl()->text(), QStringLiteral("佣金将在任务审核通过后100天内发放"));
    EXPECT_FALSE(tab->startTaskBt()->isVisible());
    EXPECT_TRUE(tab->noPassArea()->isVisible());
    // The not-passed section sits at y 163 with a height of 80, across the full width of the
    // 375-point window.
    EXPECT_EQ(tab->noPassArea()->geometry(), QRect(0, 163, 375, 80));
    // The scroll view starts below the 64-point bar and fills the rest of the 667-point window,
    // which makes it 603 points high.
    EXPECT_EQ(tab->scrollView()->geometry(), QRect(0, 64, 375, 667 - 64));
    // The figures end 10 points from the right edge.
    EXPECT_EQ(tab->is_doing()->geometry().right() + 1, 375 - 10);

    // A payment delay known when the tab is built shows in the initial text.
    UserInfo::shareInstance()->setPre_pay_time(7);
    // A second tab built after the delay is set to 7 carries 7 in its initial payment text,
    // whereas the fixture's tab, built with 0, shows 100.
    auto *later = new TWKManageCentreViewController;
    navigation->pushViewController(later, false);
    EXPECT_EQ(later->wait_pay_infoLbl()->text(), QStringLiteral("佣金将在任务审核通过后7天内发放"));
}

TEST_F(ProgressTabTest, RedrawShowsTheMemberTaskData)
{
    struct Case
    {
        const char *name;
        QJsonObject overrides;
        QString doingFigures;
        QString notPassFigures;
        QString doingInfo;
        bool buttonShown;
        QString checkInfo;
        QString payInfo;
    };
    // Templates for the hint text: %1 and %2 are filled by arg, with the deadline and the penalty
    // formatted to two places (0.5 becomes "0.50").
    const QString general = QStringLiteral("未完成的任务请在规定时间内完成，否则将处罚%1金币");
    const QString inTime = QStringLiteral("请在%1前完成任务，否则将处罚%2金币");
    // The baseline's pre_check_time of 2 shows as 48 hours (2 × 24), and 1 shows as 24. Changing
    // do_task_time alone from 2 to 2.5 moves the expected time 30 minutes later. "not passed back
    // to zero" keeps no_pass_money at 7.5 yet expects 0.00, so a zero count zeroes the shown
    // money. The last case shows that after a redraw a payment delay of 0 is printed as 0, in a
    // different wording from the initial 100.
    const Case cases[] = {
        {"two orders",
         {{"is_doing_task_count", "2"}, {"is_doing_task_money", "3.5"}},
         "2单(3.50金币)",
         "1单(5.00金币)",
         inTime.arg("12月13日 19:46", "0.50"),
         true,
         "商家将在任务提交后48小时内完成审核",
         "佣金将在任务审核通过后3天后发放"},
        {"no task in progress: the general penalty",
         {{"task_manage_info", QJsonArray{progressTask("1", "1450000000")}}, {"punish_money", "1.5"}},
         "1单(12.34金币)",
         "1单(5.00金币)",
         general.arg("1.50"),
         false,
         "商家将在任务提交后48小时内完成审核",
         "佣金将在任务审核通过后3天后发放"},
        {"deadline of two and a half hours, to the minute",
         {{"do_task_time", "2.5"}},
         "1单(12.34金币)",
         "1单(5.00金币)",
         inTime.arg("12月13日 20:16", "0.50"),
         true,
         "商家将在任务提交后48小时内完成审核",
         "佣金将在任务审核通过后3天后发放"},
        {"two tasks in progress: the last one's deadline",
         {{"task_manage_info", QJsonArray{progressTask("0", "1450000000"), progressTask("2", "1455000000"),
                                          progressTask("0", "1460000000", "302")}}},
         "1单(12.34金币)",
         "1单(5.00金币)",
         inTime.arg("04月07日 13:33", "0.50"),
         true,
         "商家将在任务提交后48小时内完成审核",
         "佣金将在任务审核通过后3天后发放"},
        {"three not passed",
         {{"no_pass_count", "3"}, {"no_pass_money", "7.5"}},
         "1单(12.34金币)",
         "3单(7.50金币)",
         inTime.arg("12月13日 19:46", "0.50"),
         true,
         "商家将在任务提交后48小时内完成审核",
         "佣金将在任务审核通过后3天后发放"},
        {"not passed back to zero",
         {{"no_pass_count", "0"}, {"no_pass_money", "7.5"}},
         "1单(12.34金币)",
         "0单(0.00金币)",
         inTime.arg("12月13日 19:46", "0.50"),
         true,
         "商家将在任务提交后48小时内完成审核",
         "佣金将在任务审核通过后3天后发放"},
        {"no payment delay after a redraw",
         {{"pre_pay_time", "0"}, {"pre_check_time", "1"}},
         "1单(12.34金币)",
         "1单(5.00金币)",
         inTime.arg("12月13日 19:46", "0.50"),
         true,
         "商家将在任务提交后24小时内完成审核",
         "佣金将在任务审核通过后0天后发放"},
    };
    // All cases run against the same tab one after another, so each load also proves that a redraw
    // replaces whatever the previous case showed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // When no entry has state 0, the continue button is hidden and the general text carries
        // punish_money. When several entries have state 0, the deadline follows the last of them,
        // and state-2 entries do not count.
        load(progressData(c.overrides));
        EXPECT_EQ(shownText(tab->is_doing()), c.doingFigures);
        EXPECT_EQ(shownText(tab->is_checking()), QStringLiteral("2单(20.00金币)"));
        EXPECT_EQ(shownText(tab->is_pay()), QStringLiteral("3单(30.50金币)"));
        EXPECT_EQ(shownText(tab->is_notPass()), c.notPassFigures);
        EXPECT_TRUE(tab->noPassArea()->isVisible());
        EXPECT_EQ(tab->wait_finish_infoLbl()->text(), c.doingInfo);
        EXPECT_EQ(tab->startTaskBt()->isVisible(), c.buttonShown);
        EXPECT_EQ(tab->wait_check_infoLbl()->text(), c.checkInfo);
        EXPECT_EQ(tab->passFaild()->text(), QStringLiteral("审核不通过的任务，佣金将被扣除不予发放"));
        EXPECT_EQ(tab->wait_pay_infoLbl()->text(), c.payInfo);
        // After each redraw the figures must still end 10 points from the right edge, whatever
        // their width.
        EXPECT_EQ(tab->is_doing()->geometry().right() + 1, 375 - 10);
    }
}

TEST_F(ProgressTabTest, SectionTapsOpenTheirPages)
{
    load(progressData());
    const QString base = stub().baseUrl().toString();
    struct Case
    {
        const char *name;
        const char *area;
        QString title;
        QString url;
    };
    // The expected addresses are the ones the baseline resolved against the stub's base URL.
    const Case cases[] = {
        {"waiting for review", "waitCheckArea", "待审核任务", base + "web/wait_check"},
        {"waiting for payment", "waitPayArea", "待发放佣金的任务", base + "web/wait_pay"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Popping to the root and waiting for one screen with no transition keeps a push still
        // animating from the previous case out of the next count.
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(webtest::waitFor([&] { return stackSize() == 1 && settled(); }));
        click(area(c.area));
        ASSERT_TRUE(webtest::waitFor([&] { return stackSize() == 2 && settled(); }));
        // qobject_cast yields null for any other screen type, so the assertion catches a wrong
        // page as well as a missing one.
        auto *page = qobject_cast<TWKCustemWebViewController *>(top());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->navTitle(), c.title);
        EXPECT_EQ(page->urlStr(), c.url) << "unsigned, as the reply gave it";
        // Both pages are expected to open with left-button type 1 and to hide the bottom bar.
        EXPECT_EQ(page->leftButtonType(), 1);
        EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    }

    navigation->popToRootViewControllerAnimated(false);
    ASSERT_TRUE(webtest::waitFor([&] { return stackSize() == 1 && settled(); }));
    click(area("noPassTapArea"));
    ASSERT_TRUE(webtest::waitFor([&] { return stackSize() == 2 && settled(); }));
    auto *list = qobject_cast<TaskListWebViewController *>(top());
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isNopass());
    EXPECT_EQ(list->navTitle(), QStringLiteral("审核不通过的任务"));
    EXPECT_TRUE(list->hidesBottomBarWhenPushed());
    // The not-passed list address is not taken from the reply. expectSignedAddress checks the API
    // path and the listed userid and phone_id parameters of the address the list received.
    expectSignedAddress(list->urlStr(), Config::instance().apiBase() + QStringLiteral("task/init_nopass_tasks"),
                        {{"userid", "10086"}, {"phone_id", OperatorCenter::shareInstance()->udid()}});
}

TEST_F(ProgressTabTest, BlankPageAddressesDoNothing)
{
    // The addresses tried are an empty one and one made only of spaces; neither may push a page.
    for (const char *blank : {"", "  "}) {
        SCOPED_TRACE(blank);
        load(progressData({{"wait_check_url", blank}, {"wait_pay_url", blank}}));
        click(area("waitCheckArea"));
        click(area("waitPayArea"));
        // Spinning the loop for 100 ms lets any push that the taps started begin before the stack
        // is counted.
        webtest::spin(100);
        EXPECT_EQ(stackSize(), 1);
    }
}

TEST_F(ProgressTabTest, ContinueOpensTheTaskInProgress)
{
    struct Case
    {
        const char *name;
        std::function<void(TWKManageCentreViewController *)> tap;
    };
    // Two routes are expected to reach the same action: the button itself, and the point (20, 60)
    // inside goOnTaskArea beside it.
    const Case cases[] = {
        {"the button", [](TWKManageCentreViewController *tab) { click(tab->startTaskBt()); }},
        {"beside the button",
         [](TWKManageCentreViewController *tab) {
             click(tab->findChild<QWidget *>(QStringLiteral("goOnTaskArea")), QPoint(20, 60));
         }},
    };
    // The first task in progress is the one continued; its account is 301.
    load(progressData({{"task_manage_info", QJsonArray{progressTask("2", "1440000000"), progressTask("0", "1450000000"),
                                                       progressTask("0", "1460000000", "302")}}}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(webtest::waitFor([&] { return stackSize() == 1 && settled(); }));
        c.tap(tab);
        ASSERT_TRUE(webtest::waitFor([&] { return stackSize() == 2 && settled(); }));
        auto *page = qobject_cast<TaskStartViewController *>(top());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->orderId(), QStringLiteral("7001"));
        EXPECT_EQ(page->taskId(), QStringLiteral("9001"));
        EXPECT_EQ(page->taskType(), QStringLiteral("2"));
        EXPECT_EQ(page->taobaoId(), QStringLiteral("301"));
        EXPECT_EQ(page->task_classify(), QStringLiteral("1"));
        ASSERT_TRUE(page->taobao());
        EXPECT_EQ(page->taobao()->taobao_id, QStringLiteral("301"));
    }

    // Without the account that does the task, nothing opens.
    navigation->popToRootViewControllerAnimated(false);
    ASSERT_TRUE(webtest::waitFor([&] { return stackSize() == 1 && settled(); }));
    // The bound accounts are replaced by 999 alone, so the continued task's bind id 301 matches no
    // account.
    UserInfo::shareInstance()->setAryTaobaoInfo({boundAccount(QStringLiteral("999"))});
    click(tab->findChild<QWidget *>(QStringLiteral("goOnTaskArea")));
    webtest::spin(100);
    EXPECT_EQ(stackSize(), 1);
}

TEST_F(ProgressTabTest, PullAsksForTaskDataAndAFailureEndsIt)
{
    load(progressData());
    QVTouchScrollview *surface = tab->scrollView();
    // The failure is answered once the header has been seen loading.
    ASSERT_TRUE(stub().setFault(QStringLiteral("task/task_manage"),
                                QJsonObject{{"action", "hold"}, {"status", 500}, {"times", 1}}));
    // The counts are taken before the drag, so the equality checked later proves that the pull
    // sent exactly one request.
    const int requestsBefore = int(stub().requests(QStringLiteral("task/task_manage")).size());
    const int failuresBefore = failures->count();
    // The drag moves 160 points down from (200, 200), far enough that the next wait expects the
    // header to enter Loading.
    drag(surface->viewport(), QPoint(200, 200), QPoint(0, 160));
    ASSERT_TRUE(webtest::waitFor([&] { return tab->refreshHeaderView()->state() == QVRefreshHeader::Loading; }));
    ASSERT_TRUE(webtest::waitFor(
        [&] { return int(stub().requests(QStringLiteral("task/task_manage")).size()) > requestsBefore; }));
    // The held 500 is released only after the header has been seen loading, so the test observes
    // the state in between.
    ASSERT_TRUE(stub().answerHeld());
    ASSERT_TRUE(failures->waitPast(failuresBefore));
    // One request in all shows that the failure is not retried by the tab.
    EXPECT_EQ(int(stub().requests(QStringLiteral("task/task_manage")).size()), requestsBefore + 1);
    EXPECT_TRUE(webtest::waitFor([&] { return tab->refreshHeaderView()->state() == QVRefreshHeader::Normal; }));
    // The figures stay as they were.
    EXPECT_EQ(shownText(tab->is_doing()), QStringLiteral("1单(12.34金币)"));
    EXPECT_TRUE(webtest::waitFor([&] { return surface->contentOffset() == QPointF(0, 0); })) << "the header closed";
}

TEST_F(ProgressTabTest, AQuickFlickDownStaysOnTheScreen)
{
    load(progressData());
    QVTouchScrollview *surface = tab->scrollView();
    // A flick covers the same 160 points but is released at speed, so the content may keep moving
    // after the finger lifts.
    const FlickTrace trace = flick(surface, QPoint(200, 200), QPoint(0, 160));
    // The content may travel down to -60, or stay where it was released if that is lower, within
    // half a point. Released at -40, furthest must be at least -60.5; released at -80, at least
    // -80.5.
    EXPECT_GE(trace.furthest, std::min(trace.releasedAt, -60.0) - 0.5)
        << "let go at " << trace.releasedAt << ", thrown on to " << trace.furthest;
    EXPECT_TRUE(trace.rested);
    EXPECT_TRUE(webtest::waitFor([&] {
        return tab->refreshHeaderView()->state() == QVRefreshHeader::Normal && !surface->isDecelerating()
               && surface->contentOffset() == QPointF(0, 0);
    }));
}

// Figures too long for the right of their section end in "…" there, clear of its title.
TEST_F(ProgressTabTest, FiguresTooLongForTheSectionEndInAnEllipsis)
{
    // A money string of 300 nines is far wider than the section can show.
    load(progressData({{"is_pay_money", QString(300, QLatin1Char('9'))}}));
    const int width = window->width();
    // The rectangle is the right half of the section beyond a 10-point gap, ending 10 points from
    // the edge. With a width of 375 that spans x 197 to 364 and y 0 to 79.
    EXPECT_TRUE(shortenedInside(tab->is_pay(), QRect(QPoint(10 + width / 2, 0), QPoint(width - 11, 79))));
    EXPECT_TRUE(drawnText(tab->is_pay()).startsWith(QStringLiteral("3单(3402823")))
        << drawnText(tab->is_pay()).toStdString();
    EXPECT_EQ(drawnText(tab->is_checking()), QStringLiteral("2单(20.00金币)")) << "figures that fit stay whole";
    // The screen gets 300 ms to settle before its picture is saved.
    webtest::spin(300);
    saveGallery(window.get(), QStringLiteral("task_progress_long_figures"));
}

TEST_F(ProgressTabTest, Gallery)
{
    // The gallery picture shows two orders in progress on top of the baseline.
    load(progressData({{"is_doing_task_count", "2"}, {"is_doing_task_money", "3.5"}}));
    webtest::spin(300);
    saveGallery(window.get(), QStringLiteral("task_progress_tab"));
}

} // namespace

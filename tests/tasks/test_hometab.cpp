/*
 * Tests the home tab's screen against a stub server whose member state and advertisement replies
 * each case sets. The fixture shows the tab inside a navigation stack and counts the refresh,
 * refresh-failure and login notifications, so a test can wait for a count to pass the value it
 * read before acting. showHome and redraw serve new home data, wait for the page to redraw from
 * it, then let every request and block animation finish before anything is checked. Later cases
 * cover taps that push screens, pull to refresh, the advertisement carousel, the invitation share
 * and the invitation code and link helpers.
 */
#include "account/userinfo.h"
#include "earnings/mydetailsviewcontroller.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/label.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "platform/launcher.h"
#include "platform/platformrecorder.h"
#include "platform/shareservice.h"
#include "support/gestures.h"
#include "support/labeltesting.h"
#include "support/modaltesting.h"
#include "support/qtprinters.h"
#include "support/screenfixture.h"
#include "support/servicetesting.h"
#include "support/webtesting.h"
#include "tabtesting.h"
#include "tasks/homepageviewcontroller.h"
#include "tasks/invitationshare.h"
#include "tasks/tasklistwebviewcontroller.h"
#include "tasks/twkbindtaoviewcontrollerviewcontroller.h"
#include "tasks/twktaobaoaccountlistviewcontroller.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>

#include <memory>

namespace {

using namespace tabtest;

// Builds one bound account as the home reply lists it; every field is text. The shown account name
// is a fixed prefix followed by the id, so "301" is shown as that prefix plus 301. quota defaults
// to "5" and is what the account's cell shows as today's quota.
QJsonObject homeAccount(const char *id, const char *state, const char *useFlag, const char *quota = "5")
{
    return QJsonObject{{"id", id},
                       {"taobao_account", QString(QStringLiteral("买家") + QString::fromLatin1(id))},
                       {"state", state},
                       {"use_flag", useFlag},
                       {"can_recevice_num", quota}};
}

// The home data the cases start from, with the accounts and limits given.
QJsonObject homeData(const QJsonArray &accounts, bool canAdd = true, int canBind = 2, int canReceive = 5)
{
    // All amounts and counts go out as strings, as the reply carries them; bind_taobao_flag is "1"
    // or "0" from canAdd, and the two limits are written as decimal text, so canBind 2 becomes
    // "2".
    return QJsonObject{
        {"balance", "128.50"},
        {"account_data", QJsonObject{{"cur_day_income", "3.50"},
                                     {"cur_day_invite", "1"},
                                     {"cur_day_reward", "0.5"},
                                     {"cur_month_income", "56.80"},
                                     {"cur_month_invite", "12"},
                                     {"cur_month_reward", "6.40"}}},
        {"bind_taobao_flag", canAdd ? "1" : "0"},
        {"can_bind_num", QString::number(canBind)},
        {"can_receive_num", QString::number(canReceive)},
        {"bind_taobao_data", accounts},
    };
}

// Lists the ids of the accounts the page holds, in order, so they can be compared with the ids
// served by the overload below.
QStringList accountIds(const QList<TaobaoInfoModel> &accounts)
{
    QStringList ids;
    // An account with no id adds an empty string, which keeps the list the same length as the
    // page's accounts.
    for (const TaobaoInfoModel &account : accounts)
        ids.append(account.taobao_id.value_or(QString()));
    return ids;
}

// Reads the ids straight from the served home data, in the order of bind_taobao_data; data without
// that array gives an empty list.
QStringList accountIds(const QJsonObject &data)
{
    QStringList ids;
    for (const QJsonValue &account : data.value(QStringLiteral("bind_taobao_data")).toArray())
        ids.append(account.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// Three accounts that cover three cell kinds: 301 passed and in use with quota 5, 302 in review
// and in use with quota 3, and 303 in state 2 and not in use with quota 0.
QJsonArray threeAccounts()
{
    return QJsonArray{homeAccount("301", "1", "1"), homeAccount("302", "0", "1", "3"),
                      homeAccount("303", "2", "0", "0")};
}

// The tab is each test's own first screen.
class HomeTabTest : public ScreenFixtureTest
{
protected:
    // The fixture is built with only a window; each test puts its own navigation stack in it.
    HomeTabTest() : ScreenFixtureTest({.window = ScreenWindow::WindowOnly}) {}
    void SetUp() override
    {
        ScreenFixtureTest::SetUp();
        // A fatal failure in the base setup means there is no window to work with, so nothing
        // below runs.
        if (HasFatalFailure())
            return;
        // A recording launcher takes the place of the shared one, so addresses the tab opens
        // outside are recorded and can be read back through Launcher::shared().
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        // The user singleton outlives each test; clearing its accounts keeps a previous test's
        // list from showing before the first reply.
        UserInfo::shareInstance()->setAryTaobaoInfo({});
        // The counters are created after the base setup, so their counts start at this test and
        // every wait compares against a count read before the action.
        redraws = std::make_unique<NotificationCounter>(kUserinfoRefreshNotification);
        failures = std::make_unique<NotificationCounter>(kUserinfoRefreshFailedNotification);
        logins = std::make_unique<NotificationCounter>(QStringLiteral("LoginSucceedNotification"));
    }
    void TearDown() override
    {
        // Dismisses any alert a test left open by tapping its first button, at most ten times, so
        // a chain of alerts cannot loop forever.
        for (int guard = 0; guard < 10 && showingModal(); ++guard)
            tapModalButton(0);
        // A reply still on its way would land in the next test's member state.
        waitForNoRequestRunning(8000);
        // Screens are closed only after the requests have ended, so no reply reaches a page that
        // is being torn down.
        closeScreens();
        redraws.reset();
        failures.reset();
        logins.reset();
        // The next test starts with a fresh recording launcher and not with one whose recorded
        // addresses or scheme settings were changed here.
        Launcher::setShared(std::make_unique<RecordingLauncher>());
        ScreenFixtureTest::TearDown();
    }

    // Shows the tab with the home data (and the stub's advertisements) and waits for its first
    // redraw and the advertisement reply.
    void showHome(const QJsonObject &data)
    {
        // The stub must accept the new member state before the page is built, or the page's first
        // request would read the old one.
        ASSERT_FALSE(stub().setState({{"member", QJsonObject{{"load_home", data}}}}).isEmpty());
        // The page is built from the member state as it stands; start each page from none.
        UserInfo::shareInstance()->setAryTaobaoInfo({});
        // The count is read before the page exists, so the redraw its first load triggers is the
        // one waited for.
        const int before = redraws->count();
        home = new HomePageViewController;
        showStack(home);
        ASSERT_TRUE(redraws->waitPast(before));
        // A redraw alone is not enough: the page must hold exactly the served accounts, in the
        // served order.
        ASSERT_TRUE(webtest::waitFor([&] { return accountIds(home->arrTaobao()) == accountIds(data); }));
        // The advertisement reply is waited for as well, so every test starts with the carousel's
        // data in place or its failure handled.
        ASSERT_TRUE(webtest::waitFor([&] { return home->aryADData().has_value(); }));
        settleRequests(data);
    }

    // Serves new home data and waits until the tab has redrawn from it.
    void redraw(const QJsonObject &data)
    {
        // Same order as in showHome: the stub gets the state before the load is asked for, so the
        // reply carries it.
        ASSERT_FALSE(stub().setState({{"member", QJsonObject{{"load_home", data}}}}).isEmpty());
        const int before = redraws->count();
        // Asks the user singleton to load the member state again; its refresh notification is what
        // redraws the page.
        UserInfo::shareInstance()->getData();
        ASSERT_TRUE(redraws->waitPast(before));
        ASSERT_TRUE(webtest::waitFor([&] { return accountIds(home->arrTaobao()) == accountIds(data); }));
        settleRequests(data);
    }

    // The page asks for the member state more than once as it appears, and replies on parallel
    // connections may come in any order: a late reply to an earlier ask would redraw the page
    // from the data served before. Once nothing is on its way, the page stays as it is.
    void settleRequests(const QJsonObject &data)
    {
        // Only once no request is running can no older reply still overwrite the page; the account
        // check after it would catch one that already did.
        ASSERT_TRUE(waitForNoRequestRunning());
        ASSERT_EQ(accountIds(home->arrTaobao()), accountIds(data)) << "a late reply redrew the page from older data";
        // Geometry checks after this point would read blocks still moving if the animations were
        // not waited out first.
        settleMoves();
    }

    // The blocks below the accounts move over 0.3 s, from the redraw on; a slow run (sanitizers)
    // may take longer.
    void settleMoves() const
    {
        // The page is deleted in some tests, so a null page counts as settled; otherwise the wait
        // ends when the page has no property animation child left.
        EXPECT_TRUE(webtest::waitFor([&] { return !home || home->findChildren<QPropertyAnimation *>().isEmpty(); }))
            << "the blocks came to rest";
    }

    // The tab's page is the stack's root, so 1 means only the tab and 2 means one pushed screen.
    int stackSize() const { return int(navigation->viewControllers().size()); }
    bool settled() const { return !navigation->isTransitioning(); }
    void backToHome()
    {
        // Pops without animation and then waits for the stack to stop moving, so the next tap
        // reaches the tab and not a screen sliding away.
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(webtest::waitFor([&] { return stackSize() == 1 && settled(); }));
    }
    // Taps the widget and waits for the pushed screen.
    ViewController *tapAndPush(QWidget *target, QPoint point = QPoint(-1, -1))
    {
        // The default point (-1, -1) is passed on to click unchanged.
        click(target, point);
        // Returns null if no second screen settles in time, so callers can check the push with
        // ASSERT_TRUE or a qobject_cast to the expected screen.
        if (!webtest::waitFor([&] { return stackSize() == 2 && settled(); }))
            return nullptr;
        return top();
    }
    // Finds a widget anywhere under the tab's page by object name; returns null when none has the
    // name.
    QWidget *named(const QString &name) const { return home->findChild<QWidget *>(name); }
    // Collects the account cells' tap areas and the binding cell's by object name, so a test can
    // count them after redraws and see whether old ones were left behind.
    QList<StateButton *> accountTapAreas() const
    {
        QList<StateButton *> areas;
        for (StateButton *button : home->findChildren<StateButton *>()) {
            if (button->objectName().startsWith(QLatin1String("accountTap"))
                || button->objectName() == QLatin1String("bindingTap"))
                areas.append(button);
        }
        return areas;
    }

    // A guarded pointer, so a check after the page is deleted sees null rather than a dangling
    // page.
    QPointer<HomePageViewController> home;
    std::unique_ptr<NotificationCounter> redraws;
    std::unique_ptr<NotificationCounter> failures;
    std::unique_ptr<NotificationCounter> logins;
};

// ---------------------------------------------------------------------------------------------
// The page and its account block.

TEST_F(HomeTabTest, BeforeTheFirstRedrawThePlaceholdersShow)
{
    // The member state is answered once the placeholders have been looked at.
    ASSERT_TRUE(stub().setFault(QStringLiteral("user/load_home"), QJsonObject{{"action", "hold"}}));
    // The count is read before the page is built; the redraw is only waited for at the end, after
    // the held reply is let through.
    const int before = redraws->count();
    home = new HomePageViewController;
    navigation = new NavigationController(home);
    window->setRootViewController(navigation);
    // Until the first reply, the balance and the two income lines show the "..." placeholder.
    EXPECT_EQ(home->countLbl()->text(), QStringLiteral("..."));
    EXPECT_EQ(home->incomeLbl()->text(), QStringLiteral("今日收入：...金币"));
    EXPECT_EQ(home->profitLbl()->text(), QStringLiteral("本月收入：...金币"));
    // The four counter lines already show fixed starting values before any reply arrives; these
    // are the texts that show, including the trailing space.
    EXPECT_EQ(shownText(home->todayAdd()), QStringLiteral("今日收徒：0 人 "));
    EXPECT_EQ(shownText(home->todayIncom()), QStringLiteral("今日分成：0 金币 "));
    EXPECT_EQ(shownText(home->profitAdd()), QStringLiteral("本月收徒：10 人 "));
    EXPECT_EQ(shownText(home->profitIncom()), QStringLiteral("本月分成：100 金币 "));
    // A run count of 1 here stands for the page having built its middle sections once, as the
    // message says.
    EXPECT_EQ(home->runTimes(), 1) << "section 2 once, then section 3";
    EXPECT_TRUE(named("apprenticeHeader"));
    EXPECT_TRUE(named("welfareHeader"));
    // The apprentice header is built once, not once per section pass.
    EXPECT_EQ(home->findChildren<QWidget *>(QStringLiteral("apprenticeHeader")).size(), 1);
    // No reply has been handled yet, so the page does not count itself as loaded.
    EXPECT_FALSE(home->mainIsLoaded());
    // The account block's offset from account_y is 15 only when text_result is set and 0
    // otherwise; after a redraw it is always 15.
    EXPECT_EQ(home->accoutView()->y(), home->account_y() + (home->text_result() ? 15 : 0));
    EXPECT_TRUE(home->button_allTask()->isVisible());
    // The scroll view fills a 375 by 667 window between 64 points at the top and 50 at the bottom,
    // so its height is 667 - 64 - 50 = 553.
    EXPECT_EQ(home->scrollView()->geometry(), QRect(0, 64, 375, 667 - 64 - 50));
    // Even before any data, the content is at least 667 - 104 = 563 points high.
    EXPECT_GE(home->scrollView()->contentSize().height(), 667 - 104);
    // The fault is cleared before the held reply is answered, so a later load of the same path is
    // not held again.
    ASSERT_TRUE(stub().clearFault(QStringLiteral("user/load_home")));
    ASSERT_TRUE(stub().answerHeld());
    // The held reply is the first load, so the redraw it causes is the one counted past before.
    EXPECT_TRUE(redraws->waitPast(before));
}

TEST_F(HomeTabTest, RedrawShowsTheBalanceAndCounters)
{
    showHome(homeData(threeAccounts()));
    // The balance is shown as the reply's text; "3.50" and "56.80" appear inside the income lines
    // with their two decimals kept.
    EXPECT_EQ(home->countLbl()->text(), QStringLiteral("128.50"));
    EXPECT_EQ(home->incomeLbl()->text(), QStringLiteral("今日收入：3.50金币"));
    EXPECT_EQ(home->profitLbl()->text(), QStringLiteral("本月收入：56.80金币"));
    // A left-aligned column whose longer line ends 10 points from the right edge.
    EXPECT_EQ(home->incomeLbl()->x(), home->profitLbl()->x());
    // right() is one less than the right edge, so + 1 gives the edge itself: 375 - 10 = 365.
    EXPECT_EQ(std::max(home->incomeLbl()->geometry().right(), home->profitLbl()->geometry().right()) + 1, 375 - 10);
    EXPECT_EQ(shownText(home->todayAdd()), QStringLiteral("今日收徒：1 人 "));
    // The day reward is served as "0.5" and shown as "0.50": rewards are written with two
    // decimals.
    EXPECT_EQ(shownText(home->todayIncom()), QStringLiteral("今日分成：0.50 金币 "));
    EXPECT_EQ(shownText(home->profitAdd()), QStringLiteral("本月收徒：12 人 "));
    EXPECT_EQ(shownText(home->profitIncom()), QStringLiteral("本月分成：6.40 金币 "));
    // The lower right counter line also ends 10 points from the right edge.
    EXPECT_EQ(home->profitIncom()->geometry().right() + 1, 375 - 10);
    EXPECT_TRUE(home->mainIsLoaded());
    // After a redraw the account block always sits 15 points below account_y.
    EXPECT_EQ(home->accoutView()->y(), home->account_y() + 15);
}

// Amounts are written with two decimals whatever their size, and never as a negative zero.
TEST_F(HomeTabTest, AmountsOfAnySizeShowTwoDecimalsAndNoNegativeZero)
{
    // The page is shown once; each case then only redraws it with changed amounts.
    showHome(homeData(threeAccounts()));
    struct Case
    {
        const char *name;
        QJsonValue balance;
        QJsonValue dayIncome;
        const char *shownBalance;
        const char *shownIncome;
    };
    // The member state holds amounts in single precision: 1e20 is held as 100000002004087734272.
    const Case cases[] = {
        {"beyond 64-bit integers, as text and as a number", "99999999999999999999", 99999999999999999999.0,
         "100000002004087734272.00", "今日收入：100000002004087734272.00金币"},
        {"a hair below zero", "-0.001", "-0.004", "0.00", "今日收入：0.00金币"},
        {"negative", "-3.5", -2.25, "-3.50", "今日收入：-2.25金币"},
        // The balance is taken only as text: a number leaves it as it was.
        {"a balance sent as a number", 12.5, "x", "-3.50", "今日收入：0.00金币"},
    };
    // Each case overwrites the balance and the day income in a fresh copy of the home data and
    // redraws.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject data = homeData(threeAccounts());
        // insert replaces the key's value, so the rest of homeData stays as built above.
        data.insert("balance", c.balance);
        // account_data is a nested object; the copy is changed and put back, since QJsonObject
        // values cannot be changed in place.
        QJsonObject account = data.value("account_data").toObject();
        account.insert("cur_day_income", c.dayIncome);
        data.insert("account_data", account);
        // A fatal failure inside redraw stops the loop, so later cases are not checked against a
        // page that did not redraw.
        ASSERT_NO_FATAL_FAILURE(redraw(data));
        EXPECT_EQ(home->countLbl()->text(), QString::fromUtf8(c.shownBalance));
        EXPECT_EQ(home->incomeLbl()->text(), QString::fromUtf8(c.shownIncome));
    }
}

// Checks the account block's cells, binding cell, red point, all-tasks button and the blocks below
// it, one case for each mix of account state, use flag and binding limits.
TEST_F(HomeTabTest, AccountBlockByStateUseFlagAndLimits)
{
    struct Cell
    {
        QString quota;     // the quota shown, empty for none
        QString stateText; // the red state text, empty for none
        // Tags seen in the cases: 1000 plus the cell's index opens the account's task list, 2000
        // plus the index opens the account list, and 0 means no tap area.
        int tag;           // the tap area's tag, 0 for none
    };
    struct Case
    {
        const char *name;
        QJsonObject data;
        QList<Cell> accounts;
        // When there are no accounts, the offer line has no count; otherwise it names how many
        // more accounts can be bound.
        QString offer;    // the binding cell's first line, empty when there is no binding cell
        // The extra tasks shown are can_bind_num times can_receive_num: 2 × 5 = 10 and 2 × 3 = 6;
        // with no account the line shows can_receive_num alone.
        QString offerSub; // its second line
        // The binding cell's tag is 1000 plus its index: with three accounts the cell is index 3,
        // so 1003.
        int bindingTag;
        bool redPoint;
        // The block is 10 plus 55 per row of up to three cells: no cells give 10, one row 65, and
        // three accounts plus the binding cell, two rows, 120.
        int blockHeight;
        // The all-tasks button shows when no account in the case can take tasks; in the cases,
        // every block with an account in use hides it, but only for known states.
        bool allTasksShown;
    };
    const Case cases[] = {
        {"no account, may bind",
         homeData({}, true, 2, 5),
         {},
         "+ 绑定淘宝账号",
         "每日可做5单任务",
         1000,
         true,
         65,
         true},
        {"no account, may not bind", homeData({}, false), {}, "", "", 0, false, 10, true},
        {"three accounts and the binding cell",
         homeData(threeAccounts()),
         {{"今日可接:5单", "", 1000}, {"今日可接:3单", "", 1001}, {"", "审核不通过", 2002}},
         "+再绑定2个淘宝账号",
         "每日可多做10单任务",
         1003,
         false,
         120,
         false},
        {"one account: two more accounts, six more tasks",
         homeData({homeAccount("301", "1", "1")}, true, 2, 3),
         {{"今日可接:5单", "", 1000}},
         "+再绑定2个淘宝账号",
         "每日可多做6单任务",
         1001,
         false,
         65,
         false},
        {"passed, not in use",
         homeData({homeAccount("301", "1", "0")}, false),
         {{"", "", 2000}},
         "",
         "",
         0,
         false,
         65,
         false},
        {"in review, in use",
         homeData({homeAccount("301", "0", "1")}, false),
         {{"今日可接:5单", "", 1000}},
         "",
         "",
         0,
         false,
         65,
         false},
        {"in review, use flag 2",
         homeData({homeAccount("301", "0", "2")}, false),
         {{"今日可接:5单", "", 0}},
         "",
         "",
         0,
         false,
         65,
         false},
        {"in review, not in use",
         homeData({homeAccount("301", "0", "0")}, false),
         {{"", "审核中", 2000}},
         "",
         "",
         0,
         false,
         65,
         false},
        {"frozen", homeData({homeAccount("301", "3", "1")}, false), {{"", "冻结", 2000}}, "", "", 0, false, 65, true},
        {"unknown state, not in use",
         homeData({homeAccount("301", "7", "0")}, false),
         {{"", "", 2000}},
         "",
         "",
         0,
         false,
         65,
         true},
        {"unknown state, in use",
         homeData({homeAccount("301", "7", "1")}, false),
         {{"今日可接:5单", "", 0}},
         "",
         "",
         0,
         false,
         65,
         true},
    };
    // Each case starts from an empty window and a new page; spinning lets the old stack be deleted
    // before the next one is built.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window->setRootViewController(nullptr);
        webtest::spin(20);
        showHome(c.data);
        QWidget *block = home->accoutView();
        ASSERT_TRUE(block);
        EXPECT_EQ(block->height(), c.blockHeight);
        // The binding cell, when there is one, comes after the account cells, so its index is
        // cellCount - 1.
        const int cellCount = int(c.accounts.size()) + (c.offer.isEmpty() ? 0 : 1);
        // Three cells share the 375-point width with 10 points around and between each: (375 - 40)
        // / 3 ≈ 111.67 each.
        const qreal cellWidth = (375 - 40) / 3.0;
        for (int i = 0; i < int(c.accounts.size()); ++i) {
            SCOPED_TRACE(i);
            QWidget *cell = block->findChild<QWidget *>(QStringLiteral("accountCell%1").arg(i));
            ASSERT_TRUE(cell);
            // Cell i is at column i % 3 and row i / 3: i = 3 gives x 10 and y 5 + 55 = 60; the
            // fractional positions are rounded by toRect.
            EXPECT_EQ(cell->geometry(),
                      QRectF(10 + (cellWidth + 10) * (i % 3), 5 + 55 * (i / 3), cellWidth, 50).toRect());
            auto *quota = cell->findChild<QLabel *>(QStringLiteral("accountQuota"));
            // Quota is read as shown text and state as label text; a missing label counts as the
            // empty string, matching a case with no quota or state.
            EXPECT_EQ(quota ? shownText(quota) : QString(), c.accounts[i].quota);
            auto *state = cell->findChild<QLabel *>(QStringLiteral("accountState"));
            EXPECT_EQ(state ? state->text() : QString(), c.accounts[i].stateText);
            auto *area = block->findChild<StateButton *>(QStringLiteral("accountTap%1").arg(i));
            // A missing tap area counts as tag 0, the same as a case that expects none.
            EXPECT_EQ(area ? area->tag() : 0, c.accounts[i].tag);
        }
        auto *binding = block->findChild<QWidget *>(QStringLiteral("bindingCell"));
        // The binding cell exists exactly when the case expects an offer; with a mismatch the
        // label lookups below would be on a missing widget, so this stops the case.
        ASSERT_EQ(binding != nullptr, !c.offer.isEmpty());
        if (binding) {
            EXPECT_EQ(binding->findChild<QLabel *>(QStringLiteral("bindingOffer"))->text(), c.offer);
            EXPECT_EQ(binding->findChild<QLabel *>(QStringLiteral("bindingQuota"))->text(), c.offerSub);
            EXPECT_EQ(block->findChild<StateButton *>(QStringLiteral("bindingTap"))->tag(), c.bindingTag);
            const int i = cellCount - 1;
            EXPECT_EQ(binding->geometry(),
                      QRectF(10 + (cellWidth + 10) * (i % 3), 5 + 55 * (i / 3), cellWidth, 50).toRect());
        }
        // The red point may not exist at all; a missing one counts as not shown.
        EXPECT_EQ(home->redPoint() != nullptr && home->redPoint()->isVisible(), c.redPoint);
        EXPECT_EQ(home->button_allTask()->isVisible(), c.allTasksShown);
        // The blocks below follow the account block.
        EXPECT_EQ(home->view3()->y(), block->geometry().bottom() + 1 + 1 + 5);
        // Each later block starts right under the one above or after a small fixed gap, so a
        // taller account block moves all of them down by the same amount.
        EXPECT_EQ(home->lastView()->y(), home->view3()->geometry().bottom() + 1);
        EXPECT_EQ(home->wellBelingView()->y(), home->lastView()->geometry().bottom() + 1 + 5);
        EXPECT_EQ(home->well_info_view()->y(), home->wellBelingView()->geometry().bottom() + 1 + 1);
    }
}

// Redraws must replace the account block's tap areas rather than add more, and each tap must open
// the account shown now.
TEST_F(HomeTabTest, RedrawsLeaveNoStaleTapAreas)
{
    showHome(homeData(threeAccounts()));
    // Three account cells and the binding cell give four tap areas.
    EXPECT_EQ(accountTapAreas().size(), 4);
    redraw(homeData({homeAccount("309", "1", "1")}));
    // The same data is drawn twice so that tap areas left from the first redraw would show up as
    // more than two.
    redraw(homeData({homeAccount("309", "1", "1")}));
    ASSERT_EQ(accountTapAreas().size(), 2) << "one account and the binding cell";
    for (StateButton *area : accountTapAreas())
        EXPECT_EQ(area->parentWidget(), home->accoutView());
    // The all-tasks button stays hidden once an account could take tasks.
    redraw(homeData({homeAccount("309", "2", "0")}));
    // Account 309 in state 2 and not in use is refused, so no account can take tasks, yet the
    // button stays hidden after an earlier redraw hid it.
    EXPECT_FALSE(home->button_allTask()->isVisible());

    // The account cell now opens the account that is there, not one of the three before.
    redraw(homeData({homeAccount("309", "1", "1")}));
    // With one account left, accountTap0 must open 309 and not 301, which was at index 0 in the
    // three-account list.
    auto *list = qobject_cast<TaskListWebViewController *>(
        tapAndPush(home->accoutView()->findChild<StateButton *>(QStringLiteral("accountTap0"))));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->taobao());
    EXPECT_EQ(list->taobao()->taobao_id, QStringLiteral("309"));
}

// ---------------------------------------------------------------------------------------------
// Taps.

TEST_F(HomeTabTest, TapsOpenTheirScreens)
{
    // One account in use at index 0 and one refused at index 1, with room to bind one more, so
    // every kind of tap area exists.
    showHome(homeData(QJsonArray{homeAccount("301", "1", "1"), homeAccount("303", "2", "0")}, true, 1, 5));
    const QString api = Config::instance().apiBase();
    const QString udid = OperatorCenter::shareInstance()->udid();

    // All tasks: the general list, signed.
    home->button_allTask()->show();
    auto *all = qobject_cast<TaskListWebViewController *>(tapAndPush(home->button_allTask()));
    ASSERT_TRUE(all);
    // The general list has no account attached, unlike the account's own list below.
    EXPECT_FALSE(all->taobao());
    EXPECT_TRUE(all->hidesBottomBarWhenPushed());
    // The address is the API base plus the path, with the listed query fields; expectSignedAddress
    // checks the signature along with them.
    expectSignedAddress(all->urlStr(), api + "task/default_task_list",
                        {{"phone_id", udid}, {"userid", "10086"}, {"platform", "ios"}});
    backToHome();

    // An account in use: its own list.
    auto *own = qobject_cast<TaskListWebViewController *>(
        tapAndPush(home->accoutView()->findChild<StateButton *>(QStringLiteral("accountTap0"))));
    ASSERT_TRUE(own);
    ASSERT_TRUE(own->taobao());
    EXPECT_EQ(own->taobao()->taobao_id, QStringLiteral("301"));
    expectSignedAddress(own->urlStr(), api + "task/query_task_list",
                        {{"userid", "10086"}, {"taobao_account_id", "301"}, {"phone_id", udid}, {"platform", "ios"}});
    backToHome();

    // The binding cell: the binding form.
    ASSERT_TRUE(qobject_cast<TWKBindTaoViewControllerViewController *>(
        tapAndPush(home->accoutView()->findChild<StateButton *>(QStringLiteral("bindingTap")))));
    EXPECT_TRUE(top()->hidesBottomBarWhenPushed());
    backToHome();

    // A refused account: the full account list.
    auto *accounts = qobject_cast<TWKTaobaoAccountListViewController *>(
        tapAndPush(home->accoutView()->findChild<StateButton *>(QStringLiteral("accountTap1"))));
    ASSERT_TRUE(accounts);
    // Opened from the tab, the account list is not on its way to a task.
    EXPECT_FALSE(accounts->isGoingToMisson());
    EXPECT_TRUE(accounts->hidesBottomBarWhenPushed());
    backToHome();

    // The apprentice counters: the apprentice rewards.
    auto *details = qobject_cast<MyDetailsViewController *>(tapAndPush(named(QStringLiteral("apprenticeTap"))));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->recordType(), MyDetailsViewController::ApprenticeRewards);
    EXPECT_EQ(details->navigationBar()->titleLabel()->text(), QStringLiteral("收徒明细"));
    EXPECT_TRUE(details->hidesBottomBarWhenPushed());
    backToHome();

    // The welfare block: the activity page on the web host, unsigned.
    home->scrollView()->setContentOffset(QPointF(0, 200));
    auto *activity = qobject_cast<TWKCustemWebViewController *>(tapAndPush(named(QStringLiteral("welfareButton"))));
    ASSERT_TRUE(activity);
    // The activity page is the web host followed by a fixed path, with no signature query added.
    EXPECT_EQ(activity->urlStr(), Config::instance().webHost() + QStringLiteral("activity/load_shikeactivity1110"));
    // No title is given when the page is pushed; the page shows the web page's own title.
    EXPECT_EQ(activity->navTitle(), QString());
    // The page may have loaded already by the time the push has settled: wait for its title.
    EXPECT_TRUE(webtest::waitFor([&] { return activity->mainWeb()->title() == QStringLiteral("Miravel免费试用"); },
                                 webtest::kPageWaitMs))
        << activity->mainWeb()->title().toStdString();
}

// Most people write a base address without its last "/": the requests and the pages the tab
// opens land inside it alike, and the account's task list loads.
TEST_F(HomeTabTest, AnAccountsTaskListLoadsFromABaseWrittenWithoutItsSlash)
{
    // Every trailing slash is chopped, so a base with one or more ends as the bare address.
    QString base = stub().baseUrl().toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Both the API base and the web host are set to the bare base, so requests and opened pages
    // both depend on how the path is joined to it.
    Config::instance().setOverride(QLatin1String(Config::ApiBase), base);
    Config::instance().setOverride(QLatin1String(Config::WebHost), base);
    showHome(homeData(QJsonArray{homeAccount("301", "1", "1")}));

    auto *list = qobject_cast<TaskListWebViewController *>(
        tapAndPush(home->accoutView()->findChild<StateButton *>(QStringLiteral("accountTap0"))));
    ASSERT_TRUE(list);
    // The task list's address must have the "/" between base and path restored, not the path glued
    // onto the base's last segment.
    EXPECT_TRUE(list->urlStr().startsWith(base + QStringLiteral("/task/query_task_list?")))
        << list->urlStr().toStdString();
    EXPECT_TRUE(
        webtest::waitFor([&] { return list->mainWeb()->title() == QStringLiteral("账号任务"); }, webtest::kPageWaitMs))
        << list->mainWeb()->title().toStdString();
    // Called when the test ends, after the overrides were made.
    stub().pointClientHere();
}

TEST_F(HomeTabTest, EveryAppearancePostsTheLoginNoticeAndLoads)
{
    // The login notice is counted from before the page appears, so the first appearance adds
    // exactly one.
    const int loginsBefore = logins->count();
    showHome(homeData(threeAccounts()));
    EXPECT_EQ(logins->count(), loginsBefore + 1);
    // Load counts are read after the first appearance has settled, so only the reappearance adds
    // to them.
    const int homeLoads = int(stub().requests(QStringLiteral("user/load_home")).size());
    const int adLoads = int(stub().requests(QStringLiteral("web/load_ad")).size());

    ASSERT_TRUE(tapAndPush(named(QStringLiteral("apprenticeTap"))));
    // Popping the pushed screen makes the tab appear again, which must post the notice once more
    // and load the member state again.
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(webtest::waitFor([&] { return stackSize() == 1 && settled(); }));
    EXPECT_EQ(logins->count(), loginsBefore + 2);
    EXPECT_TRUE(webtest::waitFor(
        [&] { return int(stub().requests(QStringLiteral("user/load_home")).size()) == homeLoads + 1; }));
    // An advertisement load would be asked for with the member's data: once every request has
    // had its answer, it would have reached the stub.
    ASSERT_TRUE(waitForNoRequestRunning());
    EXPECT_EQ(int(stub().requests(QStringLiteral("web/load_ad")).size()), adLoads)
        << "advertisements are asked for only while none came back";
}

TEST_F(HomeTabTest, PullLoadsBothAndAFailureEndsIt)
{
    showHome(homeData(threeAccounts()));
    // The first appearance already loaded the advertisements; the pull must ask for them once
    // more.
    const int adLoads = int(stub().requests(QStringLiteral("web/load_ad")).size());
    // The failure is answered once the header has been seen loading.
    ASSERT_TRUE(stub().setFault(QStringLiteral("user/load_home"),
                                QJsonObject{{"action", "hold"}, {"status", 500}, {"times", 1}}));
    const int homeLoads = int(stub().requests(QStringLiteral("user/load_home")).size());
    const int failuresBefore = failures->count();
    // Dragging the viewport 160 points down from (200, 200) pulls past the top far enough for the
    // header to start a refresh.
    drag(home->scrollView()->viewport(), QPoint(200, 200), QPoint(0, 160));
    // The header must show loading before the failure is let through, so its change back to normal
    // is seen as the failure's doing.
    ASSERT_TRUE(webtest::waitFor([&] { return home->refreshHeaderView()->state() == QVRefreshHeader::Loading; }));
    ASSERT_TRUE(
        webtest::waitFor([&] { return int(stub().requests(QStringLiteral("user/load_home")).size()) > homeLoads; }));
    ASSERT_TRUE(stub().answerHeld());
    // A failed load posts the failure notification; the header ends its loading only after it.
    ASSERT_TRUE(failures->waitPast(failuresBefore));
    EXPECT_TRUE(webtest::waitFor([&] { return home->refreshHeaderView()->state() == QVRefreshHeader::Normal; }));
    EXPECT_EQ(int(stub().requests(QStringLiteral("web/load_ad")).size()), adLoads + 1);
    EXPECT_EQ(home->countLbl()->text(), QStringLiteral("128.50")) << "the page keeps what it shows";
}

// A quick flick down at the top must not throw the content past the pulled-down distance and must
// come back to rest at the top.
TEST_F(HomeTabTest, AQuickFlickDownStaysOnTheScreen)
{
    showHome(homeData(threeAccounts()));
    const FlickTrace trace = flick(home->scrollView(), QPoint(200, 200), QPoint(0, 160));
    // The content may go no further than where it was let go or than 60 points down, whichever is
    // further, with 0.5 tolerance: let go at -40, it must stay at or above -60.5; let go at -80,
    // at or above -80.5.
    EXPECT_GE(trace.furthest, std::min(trace.releasedAt, -60.0) - 0.5)
        << "let go at " << trace.releasedAt << ", thrown on to " << trace.furthest;
    EXPECT_TRUE(trace.rested);
    // Afterwards the header is back to normal, the scroll has stopped and the content sits at
    // offset 0.
    EXPECT_TRUE(webtest::waitFor([&] {
        return home->refreshHeaderView()->state() == QVRefreshHeader::Normal && !home->scrollView()->isDecelerating()
               && home->scrollView()->contentOffset() == QPointF(0, 0);
    }));
}

// ---------------------------------------------------------------------------------------------
// Advertisements.

TEST_F(HomeTabTest, AdvertisementRepliesAndTheCarousel)
{
    // Raw reply bodies: code 5000 with an empty data object, and another code with a message.
    const QString envelope5000 = QStringLiteral(R"({"code":"5000","message":"","data":{}})");
    const QString otherCode = QStringLiteral(R"({"code":"1002","message":"没有广告","data":{}})");
    struct Case
    {
        const char *name;
        QJsonObject state; // stub state besides the member
        QJsonObject fault; // on web/load_ad
        bool answered;     // the list is there afterwards
        int ads;
        QString shown; // the status overlay's error text
    };
    // Unreadable bodies count as a failed request: no list is kept and the overlay shows the same
    // error text as a 500.
    const Case cases[] = {
        {"two", {}, {}, true, 2, ""},
        {"none", {{"ads", QJsonArray{}}}, {}, true, 0, ""},
        {"entries that are not objects skipped",
         {{"ads", QJsonArray{1, "x", QJsonObject{{"ad_url", "http://a.example/"}}, QJsonArray{}}}},
         {},
         true,
         1,
         ""},
        {"5000", {}, {{"body", envelope5000}}, true, 0, ""},
        {"another code", {}, {{"body", otherCode}}, true, 0, ""},
        {"malformed: unreadable, as a failed request", {}, {{"body", "{\"code\":"}}, false, 0, "网络不稳定呀～！"},
        {"failure", {}, {{"status", 500}}, false, 0, "网络不稳定呀～！"},
    };
    // Each case resets the stub and builds a fresh page, because the advertisement request is
    // counted from zero.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(stub().reset());
        window->setRootViewController(nullptr);
        webtest::spin(20);
        // setState and setFault change only what the case names; the reset above clears the rest.
        if (!c.state.isEmpty())
            stub().setState(c.state);
        if (!c.fault.isEmpty()) {
            ASSERT_TRUE(stub().setFault(QStringLiteral("web/load_ad"), c.fault));
        }
        QStringList overlayTexts;
        QTimer sampler;
        // The overlay may show and go within a short time, so a 5 ms timer records each distinct
        // text while it shows, and the case checks the list rather than the overlay at the end.
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (StatusOverlay::isShowing() && !overlayTexts.contains(StatusOverlay::status()))
                overlayTexts.append(StatusOverlay::status());
        });
        sampler.start(5);
        const int before = redraws->count();
        home = new HomePageViewController;
        navigation = new NavigationController(home);
        window->setRootViewController(navigation);
        ASSERT_TRUE(redraws->waitPast(before));
        // Waits for exactly one advertisement request and no active request, so the reply has been
        // handled before anything is checked.
        ASSERT_TRUE(webtest::waitFor([&] {
            return stub().requests(QStringLiteral("web/load_ad")).size() == 1
                   && NetServiceEngine::sharedInstance()->activeRequestCount() == 0;
        }));
        if (!c.shown.isEmpty()) {
            EXPECT_TRUE(webtest::waitFor([&] { return !overlayTexts.isEmpty(); })) << "the failure's text";
        }
        webtest::spin(100); // a text that must not show, or a second one, would show now
        sampler.stop();
        // A list present but empty counts as answered; only a failed or unreadable reply leaves no
        // list.
        EXPECT_EQ(home->aryADData().has_value(), c.answered);
        EXPECT_EQ(home->aryADData() ? int(home->aryADData()->size()) : 0, c.ads);
        // The carousel is built only when there is at least one advertisement.
        EXPECT_EQ(home->bottomImageFrame() != nullptr, c.ads > 0);
        EXPECT_EQ(overlayTexts, c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
        // A shown overlay is dismissed so it does not carry into the next case.
        StatusOverlay::dismiss();
        if (home->bottomImageFrame()) {
            settleMoves();
            // The carousel is 55 points high, full width, right under the last block; the content
            // height ends at its bottom edge.
            EXPECT_EQ(home->bottomImageFrame()->geometry(),
                      QRect(0, home->well_info_view()->geometry().bottom() + 1, 375, 55));
            EXPECT_EQ(home->hight(), home->bottomImageFrame()->geometry().bottom() + 1);
        }
    }
}

TEST_F(HomeTabTest, AdvertisementsBeforeOrAfterTheFirstRedraw)
{
    struct Case
    {
        const char *name;
        const char *slowPath;
    };
    // Holding the member state lets the advertisements arrive first; holding the advertisements
    // lets the first redraw come first.
    for (const Case &c : {Case{"reply before the redraw", "user/load_home"}, Case{"reply after it", "web/load_ad"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(stub().reset());
        window->setRootViewController(nullptr);
        webtest::spin(20);
        // The slow reply is answered once the other one has been handled.
        ASSERT_TRUE(stub().setFault(QString::fromLatin1(c.slowPath), QJsonObject{{"action", "hold"}}));
        const int before = redraws->count();
        home = new HomePageViewController;
        navigation = new NavigationController(home);
        window->setRootViewController(navigation);
        // Waits for whichever arrives first: the advertisement list or the first redraw.
        ASSERT_TRUE(webtest::waitFor([&] { return home->aryADData().has_value() || redraws->count() > before; }));
        if (QLatin1String(c.slowPath) == QLatin1String("user/load_home")) {
            EXPECT_TRUE(home->aryADData());
            // With the advertisements first, the list is kept but the carousel waits for the first
            // redraw.
            EXPECT_FALSE(home->bottomImageFrame()) << "built by the first redraw, not before it";
        } else {
            EXPECT_FALSE(home->aryADData()) << "the advertisements come after the first redraw";
        }
        // The fault is cleared before the held reply is answered, so later loads of the same path
        // are not held.
        ASSERT_TRUE(stub().clearFault(QString::fromLatin1(c.slowPath)));
        ASSERT_TRUE(stub().answerHeld());
        // Both orders end with the first redraw and a carousel.
        ASSERT_TRUE(redraws->waitPast(before));
        ASSERT_TRUE(webtest::waitFor([&] { return home->bottomImageFrame() != nullptr; }));
        // The carousel slides into place over 0.3 s: a loaded machine may take longer to draw it.
        EXPECT_TRUE(webtest::waitFor([&] {
            return home->bottomImageFrame()->y() == home->well_info_view()->geometry().bottom() + 1;
        })) << home->bottomImageFrame()->y()
            << " under " << home->well_info_view()->geometry().bottom();
        // The scrollable height ends at the carousel's bottom edge.
        EXPECT_EQ(home->scrollView()->contentSize().height(), home->bottomImageFrame()->geometry().bottom() + 1);
        // Another redraw moves the carousel and builds no second one.
        redraw(homeData(threeAccounts()));
        // A carousel is built once; later redraws only move it under the last block.
        EXPECT_EQ(home->findChildren<PVFocusImageFrame *>().size(), 1);
        EXPECT_EQ(home->bottomImageFrame()->y(), home->well_info_view()->geometry().bottom() + 1);
    }
}

TEST_F(HomeTabTest, AdvertisementTapsOpenTheirPictureAdvertisement)
{
    showHome(homeData(threeAccounts()));
    PVFocusImageFrame *carousel = home->bottomImageFrame();
    ASSERT_TRUE(carousel);
    // Scrolls to the bottom so the carousel is on screen, and stops its auto scrolling so a tap
    // lands on page 0.
    home->scrollView()->setContentOffset(home->scrollView()->maximumContentOffset());
    webtest::spin(50);
    carousel->setAutoScrolling(false);
    QWidget *strip = carousel->scrollView()->viewport();

    // The first opens inside the application.
    auto *page = qobject_cast<TWKCustemWebViewController *>(tapAndPush(strip));
    ASSERT_TRUE(page);
    // The first advertisement opens in a pushed web page at its own tap address, with no title
    // given at the push.
    EXPECT_EQ(page->urlStr(), home->aryADData()->at(0).touchUrl);
    EXPECT_EQ(page->navTitle(), QString());
    EXPECT_TRUE(
        webtest::waitFor([&] { return page->mainWeb()->title() == QStringLiteral("新人福利"); }, webtest::kPageWaitMs))
        << page->mainWeb()->title().toStdString();
    backToHome();

    // After a refresh that leaves one advertisement of another kind, the second picture still
    // opens the advertisement it shows, outside the application.
    stub().setState({{"ads", QJsonArray{QJsonObject{{"ad_url", "http://other.example/"}, {"open_type", "1"}}}}});
    home->getADData();
    ASSERT_TRUE(webtest::waitFor([&] { return home->aryADData() && home->aryADData()->size() == 1; }));
    carousel->moveToTargetPage(1);
    carousel->setAutoScrolling(false);
    // One page is 375 points wide, so page 1 shows at content offset x = 375.
    ASSERT_TRUE(webtest::waitFor([&] { return carousel->scrollView()->contentOffset().x() == 375; }));
    // The carousel is not rebuilt after the refresh, so page 1 still carries the advertisement it
    // was built with, and the launcher gets that one's address, not the refreshed entry's.
    click(strip);
    EXPECT_TRUE(webtest::waitFor([] { return !Launcher::shared().openedUrls().isEmpty(); }));
    // An outside open pushes nothing, so the stack stays at the tab alone.
    EXPECT_EQ(stackSize(), 1);
    EXPECT_EQ(Launcher::shared().openedUrls(),
              QList<QUrl>{QUrl(QStringLiteral("https://www.miravel.example/welfare"))});
    EXPECT_EQ(home->findChildren<PVFocusImageFrame *>().size(), 1) << "never built again";
}

TEST_F(HomeTabTest, AdvertisementsOutsideMustBeWebAddresses)
{
    // Two outside advertisements with addresses that are not web addresses and one inside
    // advertisement with an empty address: none may push or open.
    stub().setState({{"ads", QJsonArray{QJsonObject{{"ad_url", "file:///etc/passwd"}, {"open_type", "1"}},
                                        QJsonObject{{"ad_url", "javascript:alert(1)"}, {"open_type", "1"}},
                                        QJsonObject{{"ad_url", ""}, {"open_type", "0"}}}}});
    showHome(homeData(threeAccounts()));
    PVFocusImageFrame *carousel = home->bottomImageFrame();
    ASSERT_TRUE(carousel);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Calls the carousel's tap handler for each item directly, not by tapping the strip.
        home->foucusImageFrame(carousel, carousel->items().at(i));
        webtest::spin(50);
        EXPECT_EQ(stackSize(), 1);
    }
    // Nothing reached the launcher for any of the three.
    EXPECT_TRUE(Launcher::shared().openedUrls().isEmpty());
}

TEST_F(HomeTabTest, AdvertisementWithoutPictureShowsThePlaceholder)
{
    const QString base = stub().baseUrl().toString();
    // The first advertisement has no picture, the second a picture the stub serves.
    stub().setState({{"ads", QJsonArray{QJsonObject{{"ad_url", "http://a.example/"}},
                                        QJsonObject{{"ad_pic", QString(base + "images/ad_1.png")}}}}});
    showHome(homeData(threeAccounts()));
    PVFocusImageFrame *carousel = home->bottomImageFrame();
    ASSERT_TRUE(carousel);
    const QList<RZImageView *> views = carousel->imageViews();
    ASSERT_GE(views.size(), 2);
    // The placeholder is loaded the same way the carousel's is, so the two images compare equal
    // pixel for pixel.
    const QImage placeholder = bundleImage(QStringLiteral("focusLoading@2x")).toImage();
    // Waits for the second picture to load, so by then the first has had as long to change and
    // must still show the placeholder.
    ASSERT_TRUE(webtest::waitFor([&] { return views.at(1)->image().toImage() != placeholder; }));
    EXPECT_EQ(views.at(0)->image().toImage(), placeholder);
}

// ---------------------------------------------------------------------------------------------
// The invitation share.

TEST_F(HomeTabTest, ShareResultsByPlatformAndInstalledClient)
{
    showHome(homeData(threeAccounts()));
    struct Case
    {
        const char *name;
        SharePlatform platform;
        const char *scheme;
        QString notInstalled;
    };
    // Each platform is paired with the URL scheme that tells whether its client is installed and
    // the alert text shown when it is not.
    const Case cases[] = {
        {"QQ", SharePlatform::QQ, "mqq", "您尚未安装QQ客户端，请选择其他分享方式。"},
        {"QZone", SharePlatform::QZone, "mqq", "您尚未安装QQ空间客户端，请选择其他分享方式。"},
        {"WeChat", SharePlatform::WeChatSession, "weixin", "您尚未安装微信客户端，请选择其他分享方式。"},
        {"Moments", SharePlatform::WeChatTimeline, "weixin", "您尚未安装微信客户端，请选择其他分享方式。"},
    };
    // The invitation code for member 10086 is what the shared text and link carry.
    const qint32 code = invitationCode(QStringLiteral("10086"));
    for (const Case &c : cases) {
        for (bool installed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (installed ? " installed" : " missing"));
            // A new recording launcher per pass, so the scheme setting of one pass does not carry
            // into the next.
            auto *launcher = new RecordingLauncher;
            Launcher::setShared(std::unique_ptr<Launcher>(launcher));
            launcher->setSchemeHandled(QString::fromLatin1(c.scheme), installed);
            // The share menu answers with this platform, as if the user had chosen it.
            ShareService::shared().setNextMenuChoice(c.platform);
            PlatformRecorder::shared().clear();
            click(named(QStringLiteral("shareButton")));
            // With the client installed, the share goes out and no alert follows; without it, an
            // alert shows and the share is still recorded once.
            if (installed) {
                ASSERT_TRUE(webtest::waitFor(
                    [] { return !PlatformRecorder::shared().calls(QStringLiteral("ShareService")).isEmpty(); }));
                // The alert would come with the share's result, so some time passes before
                // checking that none showed.
                webtest::spin(200); // an alert about the client would come with the share's result
                EXPECT_FALSE(showingModal());
            } else {
                ASSERT_TRUE(webtest::waitFor([] { return showingModal() != nullptr; }));
                EXPECT_EQ(showingModalText(), c.notInstalled);
                tapModalButton(0);
            }
            // Exactly one share per tap, with the same text, link, title and media type on every
            // platform.
            const QList<PlatformCall> calls = PlatformRecorder::shared().calls(QStringLiteral("ShareService"));
            ASSERT_EQ(calls.size(), 1);
            const QVariantMap shared = calls.first().arguments;
            // The code is put into the text as a plain decimal.
            EXPECT_EQ(shared.value("text").toString(),
                      QStringLiteral("只要有手机会网购,每天半小时,轻松月入2000元;邀请码:%1").arg(code));
            EXPECT_EQ(shared.value("url").toUrl(),
                      QUrl(Config::instance().webHost() + QStringLiteral("web/initReg_ios?invite_id=%1").arg(code)));
            EXPECT_EQ(shared.value("title").toString(), QStringLiteral("无押金无风险,只要有手机随时随地赚零花钱！"));
            EXPECT_EQ(shared.value("mediaType").toInt(), 2);
        }
    }
    // A cancelled share shows nothing.
    ShareService::shared().setNextMenuChoice(std::nullopt);
    click(named(QStringLiteral("shareButton")));
    webtest::spin(200);
    EXPECT_FALSE(showingModal());
}

TEST(InvitationCode, WrapsAs32BitArithmetic)
{
    // Recomputes the code from the configured multiplier and offset: id × multiplier + offset,
    // kept to its low 32 bits and read as signed, so a wrapped value of 0x80000000 reads as
    // -2147483648.
    const auto expected = [](qint64 id) {
        const qint64 multiplier = Config::instance().value(QLatin1String(Config::InviteCodeMultiplier)).toLongLong();
        const qint64 offset = Config::instance().value(QLatin1String(Config::InviteCodeOffset)).toLongLong();
        const quint64 wrapped = quint64(id * multiplier + offset) & 0xffffffffu;
        return qint32(wrapped >= 0x80000000u ? qint64(wrapped) - 0x100000000 : qint64(wrapped));
    };
    struct Case
    {
        const char *name;
        QString userId;
        qint64 id;
    };
    const Case cases[] = {
        {"zero: the offset alone", "0", 0},
        {"the demo member", "10086", 10086},
        {"largest 32-bit id", "2147483647", 2147483647},
        {"past 32 bits: clamped as the id's integer value", "99999999999", 2147483647},
        {"negative", "-5", -5},
        {"no number", "abc", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(invitationCode(c.userId), expected(c.id));
    }
    // With the default settings, id 0 gives 100000, which is the offset.
    EXPECT_EQ(invitationCode(QStringLiteral("0")), 100000) << "the default offset";
    const SharePost post = invitationPost(invitationCode(QStringLiteral("2147483647")));
    // The link ends with the code as computed above, even for the largest id.
    EXPECT_TRUE(post.url.toString().endsWith(QStringLiteral("invite_id=%1").arg(expected(2147483647))));
    // The timeline title is the same as the share text.
    EXPECT_EQ(post.weChatTimelineTitle, post.text);
    EXPECT_FALSE(post.image.isNull());
}

// The registration link is the web host's text followed by the path: a path the host setting
// carries stays, and nothing of the host is rewritten.
TEST(InvitationLink, FollowsTheWebHostAsText)
{
    struct Case
    {
        const char *webHost;
        qint32 code;
        const char *link;
    };
    // Joining keeps a path the host carries and adds a "/" only when the host text has none at its
    // end; a port and a negative code pass through as text.
    const Case cases[] = {
        {"http://web.example/", 170602, "http://web.example/web/initReg_ios?invite_id=170602"},
        {"http://web.example", 7, "http://web.example/web/initReg_ios?invite_id=7"},
        {"http://web.example/m/", 7, "http://web.example/m/web/initReg_ios?invite_id=7"},
        {"http://web.example:8080/m", -5, "http://web.example:8080/m/web/initReg_ios?invite_id=-5"},
    };
    // The configured host is saved so it can be put back after the cases.
    const QString webHost = Config::instance().webHost();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.webHost);
        Config::instance().setOverride(QLatin1String(Config::WebHost), QString::fromLatin1(c.webHost));
        EXPECT_EQ(invitationLink(c.code), QString::fromLatin1(c.link));
        // The post's link is the same text as invitationLink's.
        EXPECT_EQ(invitationPost(c.code).url.toString(), QString::fromLatin1(c.link));
    }
    Config::instance().setOverride(QLatin1String(Config::WebHost), webHost);
}

// ---------------------------------------------------------------------------------------------

TEST_F(HomeTabTest, AnAccountNameTooLongForItsCellEndsInAnEllipsis)
{
    // A name far wider than a 111-point cell.
    const QString longName = QStringLiteral("tb_一个很长很长的淘宝会员名称");
    QJsonObject longAccount = homeAccount("304", "1", "1");
    longAccount.insert("taobao_account", longName);
    // The short name shows whole; the long one ends in an ellipsis.
    showHome(homeData(QJsonArray{homeAccount("301", "1", "1"), longAccount}));
    struct Case
    {
        const char *cell;
        QString name;
        bool whole;
    };
    const Case cases[] = {
        {"accountCell0", QStringLiteral("买家301"), true},
        {"accountCell1", longName, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell);
        auto *cell = named(QString::fromLatin1(c.cell));
        ASSERT_TRUE(cell);
        auto *label = qobject_cast<Label *>(cell->findChild<QLabel *>(QStringLiteral("accountName")));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.name);
        // The displayed text is what the label draws after shortening, while text() keeps the full
        // name.
        const QString shown = label->displayedText();
        if (c.whole) {
            EXPECT_EQ(shown, c.name);
        } else {
            // Its head shown from the first letter, its tail replaced by the ellipsis.
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // Without the ellipsis, the shown text is the name's start, and more than four
            // characters of it remain.
            EXPECT_TRUE(c.name.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_GT(shown.size(), 4);
        }
        // Whatever is shown fits in the label's width in its own font.
        EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(shown), label->width());
    }
    // Waits for drawing to finish before saving the picture.
    webtest::spin(300);
    saveGallery(window.get(), QStringLiteral("home_tab_long_account"));
}

// Rewards too long for the right half of the counters end in "…" there, clear of the counts
// beside them; a count too large for 32 bits shows as its clamp, whole.
TEST_F(HomeTabTest, ARewardTooLongForTheCountersEndsInAnEllipsis)
{
    // Three hundred nines: far beyond any 32-bit count and beyond single precision.
    const QString huge(300, QLatin1Char('9'));
    QJsonObject data = homeData(threeAccounts());
    QJsonObject account = data.value("account_data").toObject();
    for (const char *key : {"cur_day_reward", "cur_month_reward", "cur_month_invite"})
        account.insert(key, huge);
    data.insert("account_data", account);
    showHome(data);
    const int width = window->width();
    // Pairs each reward with the count left of it on its row, so the reward's room starts where
    // the count ends.
    const struct
    {
        RichTextLabel *reward;
        RichTextLabel *count;
    } rows[] = {{home->todayIncom(), home->todayAdd()}, {home->profitIncom(), home->profitAdd()}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.reward->y());
        // The reward must be shortened within the space from the count's right edge to 11 points
        // from the window's right edge, 0 to 59 high.
        const QRect room(QPoint(row.count->geometry().right() + 1, 0), QPoint(width - 11, 59));
        EXPECT_TRUE(shortenedInside(row.reward, room));
        // A reward beyond single precision is held as the largest single-precision value, whose
        // digits start with 3402823.
        EXPECT_TRUE(
            drawnText(row.reward)
                .startsWith(QStringLiteral("%1分成：3402823").arg(row.reward == home->todayIncom() ? "今日" : "本月")))
            << drawnText(row.reward).toStdString();
    }
    // The month's count is clamped to 2147483647 and shown whole.
    EXPECT_EQ(drawnText(home->profitAdd()), QStringLiteral("本月收徒：2147483647 人 "));
    auto *strip = named("apprenticeStrip");
    ASSERT_TRUE(strip);
    // Scrolls so the apprentice strip is on screen for the picture.
    home->scrollView()->setContentOffset(QPointF(0, strip->y() - 200));
    webtest::spin(300);
    saveGallery(window.get(), QStringLiteral("home_tab_long_reward"));
}

TEST_F(HomeTabTest, Gallery)
{
    // Saves two pictures of the tab with three accounts and the carousel: one at the top, one
    // scrolled to the bottom.
    showHome(homeData(threeAccounts()));
    ASSERT_TRUE(home->bottomImageFrame());
    // Waits for images and animations to finish before each picture is saved.
    webtest::spin(500);
    saveGallery(window.get(), QStringLiteral("home_tab"));
    home->scrollView()->setContentOffset(home->scrollView()->maximumContentOffset());
    webtest::spin(500);
    saveGallery(window.get(), QStringLiteral("home_tab_bottom"));
}

} // namespace

/*
 * Drives the exchange records screen against a stubbed service. Each test seeds the stub's
 * finance_requests state and opens the list. It then reads rows, the empty label and the pushed
 * detail screen through object names. openRecords must run first, because every other fixture
 * helper reads the records member it sets, and it waits out the first load. Later loads are
 * started by a simulated pull, and the tests count the stub's requests on the list path to tell a
 * load that reached the service from one that stopped before sending.
 */
#include "earningstestsupport.h"

#include "account/userinfo.h"
#include "earnings/recorddetailviewcontroller.h"
#include "earnings/twkexchangerecordviewviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "support/gestures.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>
#include <QTest>

namespace {

// Builds one expend_log step. A null reason leaves the key out, while an empty string inserts an
// empty reason, which the rejected request uses to reach the fallback reason text on its detail
// screen.
QJsonObject logStep(const char *state, const char *time, const char *reason = nullptr)
{
    QJsonObject step{{"state", state}, {"operate_time", time}};
    if (reason)
        step.insert("reason", reason);
    return step;
}

// One reply's requests: a withdrawal paid out (steps 0, 1, 3), one rejected without a reason
// (its last step 4), a phone top-up waiting.
QJsonArray fixtureRequests()
{
    // Money includes the fee, and the list shows it less that fee: 105.00 is listed as 100, and
    // 52.5 and 52.50 both as 50. A row's time comes from the first step and its state from the
    // last, so the ordered steps matter.
    return {
        QJsonObject{{"type", "1"},
                    {"state", "0"},
                    {"money", "105.00"},
                    {"ordersn", "TX202611020001"},
                    {"account", "6222020200112233445"},
                    {"bank_name", "中国工商银行"},
                    {"expend_log", QJsonArray{logStep("0", "2026-11-01 10:00"), logStep("1", "2026-11-01 12:00"),
                                              logStep("3", "2026-11-02 09:30")}}},
        QJsonObject{{"type", "1"},
                    {"state", "0"},
                    {"money", "52.5"},
                    {"ordersn", "TX202611150002"},
                    {"account", "6222020200112233445"},
                    {"bank_name", "中国工商银行"},
                    {"expend_log", QJsonArray{logStep("0", "2026-11-10 08:00"), logStep("4", "2026-11-11 08:00", "")}}},
        QJsonObject{{"type", "2"},
                    {"state", "0"},
                    {"money", "52.50"},
                    {"ordersn", "HF202612010003"},
                    {"account", "13800138000"},
                    {"expend_log", QJsonArray{logStep("0", "2026-12-01 09:00")}}},
    };
}

class ExchangeRecordsTest : public EarningsScreenTest
{
protected:
    // Stores the controller in records before anything else reads it. It then blocks until the
    // first load ends, so row counts are never read from a table still loading.
    TWKExchangeRecordViewViewController *openRecords()
    {
        records = new TWKExchangeRecordViewViewController;
        push(records);
        waitUntil([&] { return !records->reloading(); });
        return records;
    }

    QString rowLabel(int row, const char *name) const
    {
        TableViewCell *cell = records->exchangeTable()->cellForRowAtIndexPath({0, row});
        auto *label = cell ? cell->findChild<QLabel *>(QLatin1String(name)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    int rows() const { return records->exchangeTable()->numberOfRowsInSection(0); }
    // Counts only visible infoLbl labels. A screen that adds another label on each empty load, or
    // leaves one shown under rows, is caught.
    int emptyLabels() const
    {
        int count = 0;
        for (QLabel *label : records->findChildren<QLabel *>(QStringLiteral("infoLbl")))
            count += label->isVisible() ? 1 : 0;
        return count;
    }

    // Pulls the list down past the trigger distance and lets go, as a member does.
    void pullToRefresh()
    {
        // Starts at the horizontal centre, y 100 in viewport coordinates, and travels 190 px down
        // in two moves before lifting.
        QWidget *viewport = records->exchangeTable()->viewport();
        Finger finger(viewport, QPoint(viewport->width() / 2, 100));
        finger.moveBy({0, 10});
        finger.moveBy({0, 180});
        finger.lift();
    }
    // A load is settled only when all three hold together: the controller is no longer reloading,
    // the pull header is back to Normal, and no status overlay shows. Failed loads must reach this
    // same state.
    bool settledAfterLoad()
    {
        return waitUntil([&] {
            return !records->reloading() && records->refresh()->state() == QVRefreshHeader::Normal
                   && !StatusOverlay::isShowing();
        });
    }

    QString detailText(RecordDetailViewController *detail, const QString &name) const
    {
        auto *label = detail->findChild<QLabel *>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // A missing label gives an invalid colour, which equals neither the accent nor red, so it
    // reads as not highlighted.
    QColor detailColor(RecordDetailViewController *detail, const QString &name) const
    {
        auto *label = detail->findChild<QLabel *>(name);
        return label ? label->palette().color(QPalette::WindowText) : QColor();
    }

    TWKExchangeRecordViewViewController *records = nullptr;
};

TEST_F(ExchangeRecordsTest, TheListShowsEachRequestWithItsLastState)
{
    // Rows must appear in the reply's order. The second row shows that its title carries the money
    // less the fee, 50, not the raw 52.5.
    stub().setState({{"finance_requests", fixtureRequests()}});
    openRecords();
    EXPECT_EQ(records->findChild<QVNavigationBar *>()->title(), "提现记录");
    ASSERT_EQ(rows(), 3);
    struct Case
    {
        const char *name;
        QString title;
        QString time;
        QString state;
    };
    const Case cases[] = {
        {"paid out", "提现到银行卡100元", "2026-11-01 10:00", "提现成功"},
        {"rejected, 52.5 sent for 50", "提现到银行卡50元", "2026-11-10 08:00", "不通过"},
        {"a top-up waiting", "充值话费50元", "2026-12-01 09:00", "待审核"},
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(cases[row].name);
        EXPECT_EQ(rowLabel(row, "title"), cases[row].title);
        EXPECT_EQ(rowLabel(row, "time"), cases[row].time);
        EXPECT_EQ(rowLabel(row, "state"), cases[row].state);
    }
    // With rows present the empty label must be hidden, and a finished load must have recorded its
    // refresh date.
    EXPECT_EQ(emptyLabels(), 0);
    EXPECT_TRUE(records->lastReFreshDate().isValid());
    saveScreen("exchange_records");
}

TEST_F(ExchangeRecordsTest, TheDetailShowsTheThreeSteps)
{
    stub().setState({{"finance_requests", fixtureRequests()}});
    openRecords();
    // Accent marks a step already reached, and red marks a rejection's outcome. Both comparisons
    // test exact RGB values.
    const QColor accent(234, 39, 96);
    const QColor red(255, 0, 0);
    struct Case
    {
        const char *name;
        QString title;
        QString image;
        QStringList stepTitles;
        QList<bool> highlighted;
        QStringList times;
        QString outcome;
        bool outcomeRed;
        const char *gallery;
    };
    const Case cases[] = {
        {"paid out",
         "提现到银行卡100元",
         "pass",
         {"申请提现到银行卡", "平台审核", "提现完成"},
         {true, true, true},
         {"2026-11-01 10:00", "2026-11-01 12:00", "2026-11-02 09:30"},
         "提现到银行卡已完成，交易流水号TX202611020001，预计1-2工作日内到账，请耐心等待",
         false,
         "exchange_record_detail"},
        {"rejected without a reason",
         "提现到银行卡50元",
         "pass",
         {"申请提现到银行卡", "平台审核", "提现失败"},
         {true, true, false},
         {"2026-11-10 08:00", "", "2026-11-11 08:00"},
         "原因:暂无数据",
         true,
         "exchange_record_rejected"},
        {"a top-up waiting",
         "充值手机话费50元",
         "ready",
         {"申请充值手机话费", "平台审核", "提现完成"},
         {true, false, false},
         {"2026-12-01 09:00", "", ""},
         "充值手机话费预计在审核通过后2小时内到账，请耐心等待",
         false,
         nullptr},
    };
    // Each row is opened, checked and left with the back button. The same list instance must be on
    // top again before the next row is tapped.
    for (int row = 0; row < 3; ++row) {
        const Case &c = cases[row];
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(tapRow(records->exchangeTable(), row));
        auto *detail = waitForTop<RecordDetailViewController>();
        ASSERT_TRUE(detail);
        EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
        EXPECT_EQ(detail->findChild<QVNavigationBar *>()->title(), "提现详情");
        EXPECT_EQ(detailText(detail, "detailTitle"), c.title);
        EXPECT_EQ(detail->findChild<QLabel *>("progressImage")->property("imageName").toString(), c.image);
        // A step's time stays empty until the request reaches it, as with the waiting top-up's
        // last two steps. A rejection reaches the end step without the middle one, so only its
        // first step is highlighted.
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(detailText(detail, QStringLiteral("stepTitle%1").arg(k)), c.stepTitles.at(k));
            EXPECT_EQ(detailColor(detail, QStringLiteral("stepTitle%1").arg(k)) == accent, c.highlighted.at(k));
            EXPECT_EQ(detailText(detail, QStringLiteral("stepTime%1").arg(k)), c.times.at(k));
        }
        EXPECT_EQ(detailText(detail, "stepDetail2"), c.outcome);
        EXPECT_EQ(detailColor(detail, "stepDetail2") == red, c.outcomeRed);
        // The top-up case has no gallery name, so only two detail screens are saved.
        if (c.gallery)
            saveScreen(QLatin1String(c.gallery));
        tapBack(detail);
        ASSERT_EQ(waitForTop<TWKExchangeRecordViewViewController>(), records);
    }
}

TEST_F(ExchangeRecordsTest, TheEmptyLabelComesAndGoesWithTheLoads)
{
    stub().setState({{"finance_requests", QJsonArray{}}});
    openRecords();
    EXPECT_EQ(rows(), 0);
    ASSERT_EQ(emptyLabels(), 1);
    EXPECT_EQ(records->infoLbl()->text(), "暂无记录");

    struct Step
    {
        const char *name;
        QJsonArray requests;
        int rows;
        int labels;
    };
    // The first step repeats an empty load to catch a second empty label being added rather than
    // the first being reused.
    const Step steps[] = {
        {"empty again: still one label", {}, 0, 1},
        {"rows take its place", fixtureRequests(), 3, 0},
        {"empty after rows", {}, 0, 1},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // The count is taken before the pull, and the wait is for exactly one more request. The
        // rows checked below therefore come from a load that reached the service with the new
        // state.
        const qsizetype asked = stub().requests("finance/finance_operate_list").size();
        stub().setState({{"finance_requests", step.requests}});
        pullToRefresh();
        ASSERT_TRUE(waitUntil([&] { return stub().requests("finance/finance_operate_list").size() == asked + 1; }));
        ASSERT_TRUE(settledAfterLoad());
        EXPECT_EQ(rows(), step.rows);
        EXPECT_EQ(emptyLabels(), step.labels);
    }
    saveScreen("exchange_records_empty");
}

TEST_F(ExchangeRecordsTest, AFailedOrStoppedPullKeepsTheRowsAndEndsTheRefresh)
{
    stub().setState({{"finance_requests", fixtureRequests()}});
    openRecords();
    ASSERT_EQ(rows(), 3);
    struct Case
    {
        const char *name;
        QJsonObject fault;
        bool noMember;
        bool sent;
    };
    const Case cases[] = {
        {"an HTTP error", {{"status", 500}}, false, true},
        {"a refusal", {{"body", R"({"code":"3001","message":"系统繁忙"})"}}, false, true},
        {"no member id", {}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Faults are cleared at the top of each case, so the previous case's fault cannot carry
        // into the next.
        stub().clearFault("finance/finance_operate_list");
        if (!c.fault.isEmpty())
            stub().setFault("finance/finance_operate_list", c.fault);
        // With an empty user id the third case expects no new request, yet the refresh must still
        // settle.
        UserInfo::shareInstance()->setUserId(c.noMember ? QString() : QStringLiteral("10086"));
        const qsizetype asked = stub().requests("finance/finance_operate_list").size();
        pullToRefresh();
        ASSERT_TRUE(settledAfterLoad());
        EXPECT_EQ(stub().requests("finance/finance_operate_list").size(), asked + (c.sent ? 1 : 0));
        // In every case the three rows from the first load stay and the empty label stays hidden.
        EXPECT_EQ(rows(), 3);
        EXPECT_EQ(emptyLabels(), 0);
    }
}

} // namespace

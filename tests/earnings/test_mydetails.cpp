/*
 * Drives the earnings details screen against a stubbed server and reads what the member would see.
 * Each test pushes a MyDetailsViewController in income/expense or apprentice-reward mode, waits
 * for its one list request and for the refresh to settle, then checks labels and table rows. The
 * fixture helpers all work through the shared `details` pointer, so openDetails or a direct push
 * must run before table(), label(), row() or the tap and pull helpers. A row is read as a "date |
 * income | expense" string with an arrow marker, plus a grey flag, so one comparison checks both a
 * month's figures and whether it is open. The cases cover opening months, redrawing the balance on
 * a notification, empty and malformed histories, refusals and network failures, a taken-over login
 * and a missing member.
 */
#include "earningstestsupport.h"

#include "account/userinfo.h"
#include "earnings/apprenticerankingviewcontroller.h"
#include "earnings/detailtableviewcell.h"
#include "earnings/mydetailsviewcontroller.h"
#include "earnings/twkexchangecentreviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvrefreshheader.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "platform/notificationcenter.h"
#include "support/gestures.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

namespace {

// Request paths as the stub records them; tests count the requests on a path to tell when a new
// load has gone out.
const QString kShowDetail = QStringLiteral("/finance/show_detail");
const QString kRewardDetail = QStringLiteral("/invite/invite_reward_detail");

// Builds one month's list of days in the shape the stub answers with. Each triple is date, income
// and expense, kept as strings so a test can also send a non-number such as "abc".
QJsonArray incomeDays(std::initializer_list<std::array<const char *, 3>> days)
{
    QJsonArray list;
    for (const auto &day : days)
        list.append(QJsonObject{{"td_date", day[0]}, {"td_income", day[1]}, {"td_expend", day[2]}});
    return list;
}

// A label's text as the member reads it, markup gone.
QString shownText(const QLabel *label)
{
    // A missing label reads as a marker string instead of crashing, so a failed comparison shows
    // which label was absent.
    if (!label)
        return QStringLiteral("<none>");
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    // Rich-text labels are parsed so their tags vanish, and the U+2028 that toPlainText gives for
    // a line break becomes '\n'. This lets expectations be written as "累计收入\n99.75金币".
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText().replace(QChar::LineSeparator, QLatin1Char('\n'));
}

// One row as it reads on the screen: date | income | expense (| ^ or v when the arrow shows).
struct DetailRowReading
{
    // The joined cell texts, or "<no detail cell>" when that index holds no detail cell.
    QString texts;
    // Whether the cell's background is the light grey that an open month and its days get.
    bool grey = false;
};

// Fixture for the details screen. The screen is held in a QPointer, so a helper sees null once the
// screen is gone.
class MyDetailsTest : public EarningsScreenTest
{
protected:
    // Counts the path's requests before the push and then waits for exactly one more, so a request
    // left over from an earlier case cannot satisfy the wait. The new screen is kept in `details`
    // as well as returned.
    MyDetailsViewController *openDetails(int recordType, const QString &path)
    {
        details = new MyDetailsViewController;
        details->setRecordType(recordType);
        const qsizetype asked = stub().requests(path).size();
        push(details);
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(waitUntil([&] { return stub().requests(path).size() == asked + 1; }));
        EXPECT_TRUE(settled());
        return details;
    }

    // Settled means the screen exists, no reload is running and the pull-to-refresh header is back
    // to Normal. A null `details` keeps the wait going until it times out, instead of being
    // dereferenced.
    bool settled()
    {
        return waitUntil([&] {
            return details && !details->reloading() && details->refreshHeaderView()->state() == QVRefreshHeader::Normal;
        });
    }

    TableView *table() const { return details->detailTable(); }
    QString label(const char *name) const { return shownText(details->findChild<QLabel *>(QLatin1String(name))); }

    DetailRowReading row(int section, int row) const
    {
        // The row is scrolled in without animation first, because cellForRowAtIndexPath only
        // returns laid-out cells.
        table()->scrollToRowAtIndexPath({section, row}, TableViewScrollPosition::None, false);
        auto *cell = qobject_cast<DetailTableViewCell *>(table()->cellForRowAtIndexPath({section, row}));
        if (!cell)
            return {QStringLiteral("<no detail cell>")};
        QString texts =
            cell->dateLbl()->text() + " | " + cell->inComeLbl()->text() + " | " + cell->expensesLbl()->text();
        // A hidden tip icon adds no marker; otherwise the "up" image adds " ^" and any other image
        // adds " v".
        if (!cell->tipIcorn()->isHidden())
            texts += cell->tipIcorn()->property("imageName").toString() == "up" ? " ^" : " v";
        // An exact colour comparison, so any other shade reads as not grey.
        const bool grey = cell->backgroundColor() == QColor::fromRgbF(0.949, 0.949, 0.949);
        return {texts, grey};
    }
    // Reads only row 0 of each section, which is the month row, so the days of an open month are
    // left out.
    QStringList monthRows() const
    {
        QStringList rows;
        for (int section = 0; section < table()->numberOfSections(); ++section)
            rows << row(section, 0).texts;
        return rows;
    }

    // Scrolls the month to the top so the click lands on a visible cell; the last argument delays
    // the click by 20 ms.
    void tapMonth(int section)
    {
        table()->scrollToRowAtIndexPath({section, 0}, TableViewScrollPosition::Top, false);
        TableViewCell *cell = table()->cellForRowAtIndexPath({section, 0});
        ASSERT_TRUE(cell && cell->isVisible());
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center(), 20);
    }

    // Until every row has slid to its place, so the gallery shows the list at rest.
    bool rowsInPlace()
    {
        // A cell is in place once its y equals the rounded y of the rect the table gives for its
        // row. Rows that have no cell count as placed.
        return waitUntil([&] {
            for (int section = 0; section < table()->numberOfSections(); ++section) {
                for (int row = 0; row < table()->numberOfRowsInSection(section); ++row) {
                    TableViewCell *cell = table()->cellForRowAtIndexPath({section, row});
                    if (cell && cell->y() != qRound(table()->rectForRowAtIndexPath({section, row}).y()))
                        return false;
                }
            }
            return true;
        });
    }

    // Scrolls to the top, then drags 190 points down from near the top of the viewport and lifts.
    // That is far enough for the tests here to start a reload. The short first move starts the
    // drag before the long one.
    void pullToRefresh()
    {
        table()->setContentOffset(table()->minimumContentOffset());
        QWidget *viewport = table()->viewport();
        Finger finger(viewport, QPoint(viewport->width() / 2, 60));
        finger.moveBy({0, 10});
        finger.moveBy({0, 180});
        finger.lift();
    }

    // Shared by every helper; it goes null if the screen is deleted.
    QPointer<MyDetailsViewController> details;
};

// With the stub's default data, the totals come from the response and the withdrawable amount
// comes from UserInfo's money, shown with two decimals (128.5 becomes "128.50金币"). The three
// months are listed newest first and all closed, and the request carries the member's user id.
TEST_F(MyDetailsTest, IncomeModeShowsTheTotalsAndTheMonthsNewestFirst)
{
    UserInfo::shareInstance()->setMoney(128.5);
    openDetails(MyDetailsViewController::IncomeExpense, kShowDetail);
    EXPECT_EQ(details->navigationBar()->title(), "收支明细");
    // The root screen of a tab shows no back image.
    EXPECT_TRUE(details->navigationBar()->leftButton()->image().isNull()) << "a tab's root has no back button";
    EXPECT_EQ(label("totalIncomLable"), "累计收入\n99.75金币");
    EXPECT_EQ(label("totalExchangLable"), "累计提现\n200.00金币");
    EXPECT_EQ(label("canExchangeLable"), "可提现\n128.50金币");
    EXPECT_EQ(label("columnHead1"), "收入(金币)");
    EXPECT_EQ(label("columnHead2"), "支出(金币)");
    EXPECT_EQ(monthRows(), QStringList({"2026年12月 | +22.75 | -50.00 v", "2026年11月 | +50.20 | -50.00 v",
                                        "2026年10月 | +26.80 | -100.00 v"}));
    // aryFlags holds one "0" or "1" per month in table order; "1" marks an open month.
    EXPECT_EQ(details->aryFlags(), QStringList({"0", "0", "0"}));
    EXPECT_TRUE(details->lastReFreshDate().isValid());
    EXPECT_EQ(details->findChild<QLabel *>("infoLbl"), nullptr) << "the footer is the apprentices' alone";
    const QJsonObject sent = stub().lastRequest(kShowDetail);
    EXPECT_EQ(sent.value("params").toObject().value("userid").toString(), "10086");
    saveScreen("details_income");
}

TEST_F(MyDetailsTest, AMonthOpensAndClosesWithItsDays)
{
    // Two months with days: April has one day, and May has three, one of which has the non-number
    // expense "abc".
    stub().setState(
        {{"show_detail", QJsonObject{{"data", QJsonObject{{"201604", incomeDays({{"2016-04-30", "1", "0"}})},
                                                          {"201605", incomeDays({{"2016-05-01", "1.10", "0"},
                                                                                 {"2016-05-02", "2.20", "0.50"},
                                                                                 {"2016-05-03", "3.30", "abc"}})}}}}}});
    openDetails(MyDetailsViewController::IncomeExpense, kShowDetail);
    ASSERT_EQ(table()->numberOfSections(), 2);
    // Kept in a QPointer so the test can check later that opening the month puts a new cell in
    // place of this one.
    const QPointer<TableViewCell> closedMonth = table()->cellForRowAtIndexPath({0, 0});

    tapMonth(0);
    // Opening May puts its three days under the month row, so the section has 1 + 3 = 4 rows.
    ASSERT_TRUE(waitUntil([&] { return table()->numberOfRowsInSection(0) == 4; }));
    EXPECT_EQ(details->aryFlags(), QStringList({"1", "0"}));
    EXPECT_NE(table()->cellForRowAtIndexPath({0, 0}), closedMonth.data()) << "the month row was drawn again";
    struct Expected
    {
        int section;
        int row;
        QString texts;
        bool grey;
    };
    // May's row sums its days: 1.10 + 2.20 + 3.30 = 6.60 income and 0.50 expense. The days are
    // listed newest first. The open month and its days are grey with an up arrow on the month,
    // while closed April is not grey and shows a down arrow.
    const Expected open[] = {
        // Nothing spent reads "0.00", also for an expense that is no number (5月03日).
        {0, 0, "2016年5月 | +6.60 | -0.50 ^", true}, {0, 1, "5月03日 | +3.30 | 0.00", true},
        {0, 2, "5月02日 | +2.20 | -0.50", true},     {0, 3, "5月01日 | +1.10 | 0.00", true},
        {1, 0, "2016年4月 | +1.00 | 0.00 v", false},
    };
    for (const Expected &e : open) {
        SCOPED_TRACE(e.texts.toStdString());
        const DetailRowReading reading = row(e.section, e.row);
        EXPECT_EQ(reading.texts, e.texts);
        EXPECT_EQ(reading.grey, e.grey);
    }
    // Scrolls back to the top and waits for the rows to stop sliding before the screenshot.
    table()->setContentOffset(table()->minimumContentOffset());
    ASSERT_TRUE(rowsInPlace());
    saveScreen("details_income_open");

    // A day row does nothing.
    TableViewCell *day = table()->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(day);
    // The 50 ms wait gives any deferred reaction to the click time to run before the row count is
    // checked.
    QTest::mouseClick(day, Qt::LeftButton, {}, day->rect().center(), 20);
    QTest::qWait(50);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 4);

    // Closing the month also redraws its row: back to one row with a down arrow and no grey.
    const QPointer<TableViewCell> openMonth = table()->cellForRowAtIndexPath({0, 0});
    tapMonth(0);
    ASSERT_TRUE(waitUntil([&] { return table()->numberOfRowsInSection(0) == 1; }));
    EXPECT_NE(table()->cellForRowAtIndexPath({0, 0}), openMonth.data());
    EXPECT_EQ(row(0, 0).texts, "2016年5月 | +6.60 | -0.50 v");
    EXPECT_FALSE(row(0, 0).grey);

    // A new load closes every month.
    tapMonth(1);
    // Opening April first (1 + 1 day = 2 rows) gives the refresh an open month to close.
    ASSERT_TRUE(waitUntil([&] { return table()->numberOfRowsInSection(1) == 2; }));
    const qsizetype asked = stub().requests(kShowDetail).size();
    pullToRefresh();
    ASSERT_TRUE(waitUntil([&] { return stub().requests(kShowDetail).size() == asked + 1; }));
    ASSERT_TRUE(settled());
    // After the reload every flag is "0" and April is back to its single row.
    EXPECT_EQ(details->aryFlags(), QStringList({"0", "0"}));
    EXPECT_EQ(table()->numberOfRowsInSection(1), 1);
}

// The user-info notification redraws the withdrawable label from UserInfo (300.25 becomes
// "300.25金币") without asking the server again.
TEST_F(MyDetailsTest, AMemberStateRefreshRedrawsTheBalanceWithoutARequest)
{
    UserInfo::shareInstance()->setMoney(128.5);
    openDetails(MyDetailsViewController::IncomeExpense, kShowDetail);
    ASSERT_EQ(label("canExchangeLable"), "可提现\n128.50金币");
    const qsizetype asked = stub().requests(kShowDetail).size();
    UserInfo::shareInstance()->setMoney(300.25);
    NotificationCenter::defaultCenter().postNotificationName(kUserinfoRefreshNotification);
    EXPECT_TRUE(waitUntil([&] { return label("canExchangeLable") == "可提现\n300.25金币"; }));
    QTest::qWait(400); // longer than the delayed start of a load: none may come
    // A request asked meanwhile has been answered, so the stub has seen it.
    ASSERT_TRUE(waitForNoRequestRunning());
    // The count is unchanged after the notification, so no reload went out, and the three months
    // are still shown.
    EXPECT_EQ(stub().requests(kShowDetail).size(), asked);
    EXPECT_EQ(table()->numberOfSections(), 3);
}

// Tapping the balance area pushes the withdrawal centre, which hides the bottom bar while it is on
// top.
TEST_F(MyDetailsTest, TheBalanceOpensTheWithdrawalCentre)
{
    openDetails(MyDetailsViewController::IncomeExpense, kShowDetail);
    tap(details->findChild<QPushButton *>("changeArea"));
    auto *centre = waitForTop<TWKExchangeCentreViewController>();
    ASSERT_TRUE(centre);
    EXPECT_TRUE(centre->hidesBottomBarWhenPushed());
}

// Three shapes of "data" that hold no months: an empty array, an empty object and a plain string.
TEST_F(MyDetailsTest, AnEmptyHistoryShowsNoRecords)
{
    struct Case
    {
        const char *name;
        QJsonValue data;
    };
    const Case cases[] = {
        {"an empty list", QJsonArray{}},
        {"an empty object", QJsonObject{}},
        {"a text", QStringLiteral("none")},
    };
    // The first load uses the default data with three months, so each empty answer shows up as a
    // change.
    openDetails(MyDetailsViewController::IncomeExpense, kShowDetail);
    ASSERT_EQ(table()->numberOfSections(), 3);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the stub's answer before the pull that fetches it.
        stub().setState({{"show_detail", QJsonObject{{"data", c.data}}}});
        const qsizetype asked = stub().requests(kShowDetail).size();
        pullToRefresh();
        ASSERT_TRUE(waitUntil([&] { return stub().requests(kShowDetail).size() == asked + 1; }));
        ASSERT_TRUE(settled());
        // With no months, the table falls back to one section holding a single 100-point row
        // labelled "暂无记录".
        ASSERT_TRUE(waitUntil([&] { return details->aryMonth().isEmpty(); }));
        ASSERT_EQ(table()->numberOfSections(), 1);
        ASSERT_EQ(table()->numberOfRowsInSection(0), 1);
        TableViewCell *cell = table()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        EXPECT_EQ(shownText(cell->findChild<QLabel *>("emptyLbl")), "暂无记录");
        EXPECT_EQ(table()->rectForRowAtIndexPath({0, 0}).height(), 100);
        // A tap on the empty row leaves it as the only row.
        tap(cell);
        EXPECT_EQ(table()->numberOfRowsInSection(0), 1) << "the empty row does nothing";
    }
}

TEST_F(MyDetailsTest, ApprenticeModeShowsRewardsByMonthWithTheFooter)
{
    // Apprentice mode asks a different path. Month rows show the number of apprentices in place of
    // income, and a footer label appears below the list.
    openDetails(MyDetailsViewController::ApprenticeRewards, kRewardDetail);
    EXPECT_EQ(details->title(), "收徒明细");
    EXPECT_EQ(details->navigationBar()->title(), "收徒明细");
    EXPECT_EQ(details->navigationBar()->rightButton()->currentTitle(), "收徒排名");
    EXPECT_EQ(label("totalInviteLable"), "累计收徒\n7人");
    // The space before "\n" is part of the label text as the screen shows it.
    EXPECT_EQ(label("totalRewardLable"), "累计收入 \n18.50金币");
    EXPECT_EQ(label("columnHead1"), "收徒人数");
    EXPECT_EQ(label("columnHead2"), "收徒明细(金币)");
    EXPECT_EQ(monthRows(),
              QStringList({"2026年12月 | 3 | +7.20 v", "2026年11月 | 3 | +7.80 v", "2026年10月 | 1 | +3.50 v"}));
    EXPECT_EQ(label("infoLbl"), "每邀请1位徒弟成功注册Orbelle Tarnwick，徒弟完成首单后师父可获得1金币奖励。\n"
                                "徒弟每完成一单淘宝任务，可获得5%佣金分成");
    // November has two days, so it opens to 1 + 2 = 3 rows. The 20th is listed above the 5th, and
    // 1 + 2 = 3 apprentices and 2.50 + 5.30 = 7.80 add up to the month row.
    tapMonth(1);
    ASSERT_TRUE(waitUntil([&] { return table()->numberOfRowsInSection(1) == 3; }));
    EXPECT_EQ(row(1, 1).texts, "11月20日 | 1 | +2.50");
    EXPECT_EQ(row(1, 2).texts, "11月05日 | 2 | +5.30");
    table()->setContentOffset(table()->minimumContentOffset());
    ASSERT_TRUE(rowsInPlace());
    saveScreen("details_apprentices");

    // The right button pushes the ranking screen. Backing out twice checks each pop: first back to
    // this screen, then to the root.
    tap(details->navigationBar()->rightButton());
    auto *ranking = waitForTop<ApprenticeRankingViewController>();
    ASSERT_TRUE(ranking);
    EXPECT_TRUE(ranking->hidesBottomBarWhenPushed());
    tapBack(ranking);
    ASSERT_EQ(waitForTop<MyDetailsViewController>(), details.data());
    tapBack(details);
    EXPECT_EQ(waitForRoot(), root);
}

TEST_F(MyDetailsTest, ARefusalOrAFailedLoadKeepsTheMonthsAndEndsTheRefresh)
{
    struct Case
    {
        const char *name;
        int recordType;
        QString path;
        QJsonObject fault;
        QString shown;
        QStringList totals; // the income totals after the redraw that follows
    };
    // A refusal answer with code 3001 and a message; the income version also carries totals.
    const QJsonObject refusal{
        {"body", R"({"code":"3001","message":"系统繁忙","total_income":"1","total_expend":"2"})"}};
    const Case cases[] = {
        {"income: a refusal, whose totals count",
         MyDetailsViewController::IncomeExpense,
         kShowDetail,
         refusal,
         "系统繁忙",
         {"累计收入\n1.00金币", "累计提现\n2.00金币"}},
        {"income: the network fails",
         MyDetailsViewController::IncomeExpense,
         kShowDetail,
         {{"status", 500}},
         "网络环境不佳，请稍候重试！",
         {"累计收入\n99.75金币", "累计提现\n200.00金币"}},
        {"apprentices: a refusal",
         MyDetailsViewController::ApprenticeRewards,
         kRewardDetail,
         {{"body", R"({"code":"3001","message":"系统繁忙"})"}},
         "系统繁忙",
         {}},
        {"apprentices: the network fails",
         MyDetailsViewController::ApprenticeRewards,
         kRewardDetail,
         {{"status", 500}},
         "网络环境不佳，请稍候重试！",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's fault so that this case's first load succeeds.
        stub().clearFault(c.path);
        openDetails(c.recordType, c.path);
        ASSERT_EQ(table()->numberOfSections(), 3);
        // The fault only applies to the pull that follows, after the months are already on screen.
        stub().setFault(c.path, c.fault);
        const qsizetype asked = stub().requests(c.path).size();
        pullToRefresh();
        // A text of the case before may still be fading out.
        EXPECT_TRUE(waitUntil([&] {
            return StatusOverlay::mode() == StatusOverlay::Mode::Error && StatusOverlay::status() == c.shown;
        })) << StatusOverlay::status().toStdString();
        ASSERT_TRUE(settled());
        EXPECT_EQ(stub().requests(c.path).size(), asked + 1);
        EXPECT_EQ(table()->numberOfSections(), 3) << "the months stay";
        // Only the income cases check totals. A refusal's totals are used in the redraw that the
        // notification causes (1 and 2 become "1.00" and "2.00"), while a network failure leaves
        // the earlier 99.75 and 200.00.
        if (!c.totals.isEmpty()) {
            NotificationCenter::defaultCenter().postNotificationName(kUserinfoRefreshNotification);
            EXPECT_EQ(QStringList({label("totalIncomLable"), label("totalExchangLable")}), c.totals);
        }
        // Dismissing the overlay and popping to the root lets the next case start from the same
        // stack.
        StatusOverlay::dismiss();
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_EQ(waitForRoot(), root);
    }
}

TEST_F(MyDetailsTest, ATakenOverAccountLogsOut)
{
    // No record type is set here, so the screen loads in its default mode. The stub answers that
    // the login was taken over, and the screen calls the shell's showAnOtherLoginView while its
    // refresh still ends.
    stub().setState({{"loginTakenOver", true}});
    details = new MyDetailsViewController;
    push(details);
    ASSERT_TRUE(waitUntil([&] { return shell->calls.contains("showAnOtherLoginView"); }));
    EXPECT_TRUE(settled());
}

TEST_F(MyDetailsTest, NoMemberNoRequest)
{
    // A user id of "0" counts as no member: the screen settles without any request and shows a
    // single section.
    UserInfo::shareInstance()->setUserId(QStringLiteral("0"));
    details = new MyDetailsViewController;
    push(details);
    ASSERT_TRUE(settled());
    QTest::qWait(400); // longer than the delayed start of a load
    // A request asked meanwhile has been answered, so the stub has seen it.
    ASSERT_TRUE(waitForNoRequestRunning());
    EXPECT_TRUE(stub().requests(kShowDetail).isEmpty());
    EXPECT_EQ(table()->numberOfSections(), 1);
}

} // namespace

/*
 * Tests the apprentice ranking screen against the stub service. Each test sets the stub's state or
 * a fault, then calls open(), which pushes the screen and waits until the ranking request has been
 * made and loading has ended. The test then reads the rows, the status overlay or the shell's
 * recorded calls. rows() turns each ranking cell into one comparable string. The failure test runs
 * several cases in one fixture and between cases resets the stub and pops back to the root screen.
 */
#include "earningstestsupport.h"

#include "earnings/apprenticerankingviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>

namespace {

// The stub records requests by this path; open() waits on it and the parameter checks read from
// it.
const QString kRankingPath = QStringLiteral("/invite/invite_order_list");

class ApprenticeRankingTest : public EarningsScreenTest
{
protected:
    void open()
    {
        // ranking is a QPointer, so it reads null, not a dangling pointer, once the screen is
        // popped and deleted.
        ranking = new ApprenticeRankingViewController;
        push(ranking);
        // Waiting for both the request and the end of loading means the reply has been handled
        // before any row is read.
        ASSERT_TRUE(waitUntil([&] { return !stub().requests(kRankingPath).isEmpty() && !ranking->isLoading(); }));
    }

    // Each row as "rank | apprentices | commission".
    QStringList rows() const
    {
        QStringList texts;
        TableView *table = ranking->rankingTable();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            // The row is scrolled to first so its cell exists; a cell of another class appears as
            // "<no ranking cell>".
            table->scrollToRowAtIndexPath({0, row}, TableViewScrollPosition::None, false);
            auto *cell = qobject_cast<RankingTableCell *>(table->cellForRowAtIndexPath({0, row}));
            texts << (cell ? cell->phoneLbl()->text() + " | " + cell->ApprenticeCountLbl()->text() + " | "
                                 + cell->ApprenticeIncomLbl()->text()
                           : QStringLiteral("<no ranking cell>"));
        }
        return texts;
    }

    QPointer<ApprenticeRankingViewController> ranking;
};

TEST_F(ApprenticeRankingTest, RowsFollowTheReplyOrderWithTheirTextsAsSent)
{
    // The counts rise from row to row (3, 12, 40), so a screen that re-sorted by count would
    // reorder them. Numbers sent as JSON numbers and extra keys such as parent_id and nickname
    // must not change the texts shown.
    stub().setState({{"invite_order",
                      QJsonArray{QJsonObject{{"invite_num", "3"}, {"invite_reward", "0.50"}, {"parent_id", "7"}},
                                 QJsonObject{{"invite_num", "12"}, {"invite_reward", "3.50"}, {"nickname", "extra"}},
                                 QJsonObject{{"invite_num", 40}, {"invite_reward", 100}}}}});
    open();
    EXPECT_EQ(ranking->findChild<QVNavigationBar *>()->title(), "收徒排名");
    // The screen adds the rank and the units; the counts and rewards appear exactly as sent, so
    // 100 stays "100" and is not formatted as "100.00".
    EXPECT_EQ(rows(), QStringList({"第1名 | 3个 | 0.50金币", "第2名 | 12个 | 3.50金币", "第3名 | 40个 | 100金币"}))
        << "not sorted again";
    EXPECT_EQ(ranking->rankingTable()->rectForRowAtIndexPath({0, 0}).height(), 54);
    EXPECT_FALSE(StatusOverlay::isShowing());
    // userid is sent as text; phone_id only has to be present.
    const QJsonObject params = stub().lastRequest(kRankingPath).value("params").toObject();
    EXPECT_EQ(params.value("userid").toString(), "10086");
    EXPECT_TRUE(params.contains("phone_id"));
}

TEST_F(ApprenticeRankingTest, TheDemoRankingInTheGallery)
{
    // With no state set, the stub answers with its own demo ranking, which has six rows.
    open();
    EXPECT_EQ(rows().size(), 6);
    QStringList heads;
    for (int i = 0; i < 3; ++i)
        heads << ranking->findChild<QLabel *>(QStringLiteral("rankingHead%1").arg(i))->text();
    EXPECT_EQ(heads, QStringList({"名次", "收徒数", "收徒分成"}));
    saveScreen("apprentice_ranking");
}

TEST_F(ApprenticeRankingTest, AnEmptyRankingOrAFailureLeavesTheListEmpty)
{
    struct Case
    {
        const char *name;
        QJsonObject state;
        QJsonObject fault;
        QString shown; // empty: no error
    };
    // In the first two cases the reply parses but gives nothing to list, and no error may show. In
    // the last two the overlay shows either the service's message or the network-failure text. In
    // all four the table stays empty.
    const Case cases[] = {
        {"an empty ranking", {{"invite_order", QJsonArray{}}}, {}, {}},
        {"a ranking that is no list", {{"invite_order", "none"}}, {}, {}},
        {"a refusal", {}, {{"body", R"({"code":"3001","message":"系统繁忙"})"}}, "系统繁忙"},
        {"the network fails", {}, {{"status", 500}}, "网络不稳定呀～！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // reset clears the state and fault of the previous case before this case sets its own.
        ASSERT_TRUE(stub().reset());
        stub().setState(c.state);
        if (!c.fault.isEmpty())
            stub().setFault(kRankingPath, c.fault);
        open();
        if (c.shown.isEmpty()) {
            EXPECT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }));
        } else {
            // A text of the row before may still be fading out.
            EXPECT_TRUE(waitUntil([&] {
                return StatusOverlay::mode() == StatusOverlay::Mode::Error && StatusOverlay::status() == c.shown;
            })) << StatusOverlay::status().toStdString();
        }
        EXPECT_EQ(ranking->rankingTable()->numberOfRowsInSection(0), 0);
        EXPECT_TRUE(ranking->aryTotalRankingData().isEmpty());
        // The overlay is dismissed and the stack popped so the next case opens a fresh screen from
        // root; ranking then reads null.
        StatusOverlay::dismiss();
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_EQ(waitForRoot(), root);
    }
}

TEST_F(ApprenticeRankingTest, ATakenOverAccountLogsOut)
{
    // With loginTakenOver set, the reply must lead to the shell's showAnOtherLoginView and leave
    // the ranking empty.
    stub().setState({{"loginTakenOver", true}});
    open();
    EXPECT_TRUE(waitUntil([&] { return shell->calls.contains("showAnOtherLoginView"); }));
    EXPECT_TRUE(ranking->aryTotalRankingData().isEmpty());
}

} // namespace

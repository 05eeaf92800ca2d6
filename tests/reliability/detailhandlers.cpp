// The details tab's two histories and the apprentice ranking, each loaded as the screen loads,
// in a window of its own.
#include "screenstack.h"
#include "support/malformedreplies.h"

#include "earnings/apprenticerankingviewcontroller.h"
#include "earnings/mydetailsviewcontroller.h"
#include "foundation/screenkit/tableview.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kDetailsPoorNetwork = QStringLiteral("网络环境不佳，请稍候重试！");

using DetailsStackHolder = std::shared_ptr<std::unique_ptr<ScreenStack>>;

bool isDetailsSuccessRow(MalformedReply row)
{
    return row == MalformedReply::DataWrongType || row == MalformedReply::LargeBody;
}

// A history: a success whose data cannot be used shows the empty list; anything else says what
// went wrong (the service's text where there is one) and ends the load.
ReplyHandlerCase detailsCase(int recordType, const QString &path)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    ReplyHandlerCase handler;
    handler.path = path;
    handler.setUp = [stack] { *stack = std::make_unique<ScreenStack>(); };
    handler.trigger = [stack, recordType] {
        auto *details = new MyDetailsViewController;
        details->setRecordType(recordType);
        (*stack)->push(details);
    };
    handler.expect = [](MalformedReply row) {
        return outcomeByKind(row, ExpectedOutcome::silence(), ExpectedOutcome::message(kDetailsPoorNetwork),
                             ExpectedOutcome::message(kDetailsPoorNetwork));
    };
    handler.finished = [stack, path] {
        auto *details = qobject_cast<MyDetailsViewController *>((*stack)->top());
        return replyRequestsSettled(path) && details && !details->reloading();
    };
    handler.verify = [stack, recordType](MalformedReply row) {
        auto *details = qobject_cast<MyDetailsViewController *>((*stack)->top());
        ASSERT_TRUE(details);
        // The large body's data is an object of one key, which the income history takes for a
        // month: shown as it is, closed.
        const bool oneMonth = row == MalformedReply::LargeBody && recordType == MyDetailsViewController::IncomeExpense;
        EXPECT_EQ(details->aryMonth(), oneMonth ? QStringList{QStringLiteral("items")} : QStringList());
        EXPECT_EQ(details->detailTable()->numberOfSections(), 1);
        EXPECT_EQ(details->detailTable()->numberOfRowsInSection(0), 1);
        EXPECT_EQ(details->lastReFreshDate().isValid(), isDetailsSuccessRow(row));
    };
    handler.tearDown = [stack] { stack->reset(); };
    return handler;
}

} // namespace

TWK_REPLY_HANDLER(DetailsIncomeExpense)
{
    return detailsCase(MyDetailsViewController::IncomeExpense, QStringLiteral("/finance/show_detail"));
}

TWK_REPLY_HANDLER(DetailsApprenticeRewards)
{
    return detailsCase(MyDetailsViewController::ApprenticeRewards, QStringLiteral("/invite/invite_reward_detail"));
}

// The ranking: a success whose data cannot be used shows no rows; a failed request has a text
// of its own.
TWK_REPLY_HANDLER(ApprenticeRankingList)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    ReplyHandlerCase handler;
    handler.path = QStringLiteral("/invite/invite_order_list");
    handler.setUp = [stack] { *stack = std::make_unique<ScreenStack>(); };
    handler.trigger = [stack] { (*stack)->push(new ApprenticeRankingViewController); };
    handler.expect = [](MalformedReply row) {
        return outcomeByKind(row, ExpectedOutcome::silence(), ExpectedOutcome::message(kDetailsPoorNetwork),
                             ExpectedOutcome::message(QStringLiteral("网络不稳定呀～！")));
    };
    handler.verify = [stack](MalformedReply) {
        auto *ranking = qobject_cast<ApprenticeRankingViewController *>((*stack)->top());
        ASSERT_TRUE(ranking);
        EXPECT_FALSE(ranking->isLoading());
        EXPECT_EQ(ranking->rankingTable()->numberOfRowsInSection(0), 0);
    };
    handler.tearDown = [stack] { stack->reset(); };
    return handler;
}

// The home tab's advertisement request, sent as the tab comes into view. A transport failure
// shows its text and leaves the list unasked-for; any reply the tab cannot use empties the list
// without a word, and no row builds a carousel.
#include "support/malformedreplies.h"

#include "screenstack.h"

#include "support/testenvironment.h"
#include "tasks/homepageviewcontroller.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <memory>

namespace {

struct HomeWindow : ScreenStack
{
    QPointer<HomePageViewController> home;
};

} // namespace

TWK_REPLY_HANDLER(HomeAdvertisements)
{
    auto stack = std::make_shared<std::unique_ptr<HomeWindow>>();
    ReplyHandlerCase handler;
    handler.setUp = [stack] { *stack = std::make_unique<HomeWindow>(); };
    handler.tearDown = [stack] { stack->reset(); };
    handler.path = QStringLiteral("web/load_ad");
    handler.trigger = [stack] {
        HomeWindow &w = **stack;
        w.home = new HomePageViewController;
        w.navigation->pushViewController(w.home, false);
    };
    handler.expect = [](MalformedReply row) {
        return malformedReplyRow(row).failureCallback ? ExpectedOutcome::message(QStringLiteral("网络不稳定呀～！"))
                                                      : ExpectedOutcome::silence();
    };
    handler.verify = [stack](MalformedReply row) {
        HomePageViewController *home = (*stack)->home;
        ASSERT_TRUE(home);
        if (malformedReplyRow(row).failureCallback) {
            EXPECT_FALSE(home->aryADData()) << "asked again on the next appearance";
        } else {
            ASSERT_TRUE(home->aryADData());
            EXPECT_TRUE(home->aryADData()->isEmpty());
        }
        EXPECT_FALSE(home->bottomImageFrame());
    };
    return handler;
}

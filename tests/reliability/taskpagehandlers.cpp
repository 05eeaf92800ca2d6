// The task page's lower half: the slot titles, the submission (with one slot filled) and the
// give-up, each on a task page of its own without a detail page (no account record), so the
// rows run without the web engine.
#include "support/malformedreplies.h"

#include "screenstack.h"

#include "foundation/screenkit/statebutton.h"
#include "platform/photolibrary.h"
#include "support/testenvironment.h"
#include "tasks/taskstartviewcontroller.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString kSubmitFailed = QStringLiteral("提交失败，请检查您的网络");
const QString kGiveUpFailed = QStringLiteral("网络不稳定呀～！");

TaskStartViewController *pushTaskPage(ScreenStack &stack)
{
    auto *page = new TaskStartViewController;
    page->setOrderId(QStringLiteral("9001"));
    page->setTaskId(QStringLiteral("1001"));
    page->setTaskType(QStringLiteral("2"));
    stack.push(page);
    return page;
}

using PageStack = std::shared_ptr<std::unique_ptr<ScreenStack>>;

ReplyHandlerCase taskPageCase(const PageStack &stack)
{
    ReplyHandlerCase handler;
    handler.setUp = [stack] { *stack = std::make_unique<ScreenStack>(); };
    handler.tearDown = [stack] { stack->reset(); };
    return handler;
}

TaskStartViewController *topPage(const PageStack &stack)
{
    return *stack ? qobject_cast<TaskStartViewController *>((*stack)->top()) : nullptr;
}

// Waits for the slots and puts a picture into the first, as the album picker hands it over.
bool fillFirstSlot(TaskStartViewController *page)
{
    static QTemporaryDir folder;
    if (!waitUntil([&] { return page->comitBt() != nullptr; }) || !folder.isValid())
        return false;
    QImage picture(120, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    if (!picture.save(path))
        return false;
    page->dealWithAlbumSelectAssets({PhotoAsset(path, QDateTime::currentDateTime())});
    return page->all_Pic_Dic().size() == 1;
}

} // namespace

// The slot titles: whatever comes back, no slot and no submit button, and nothing shown.
TWK_REPLY_HANDLER(TaskPageSlotTitles)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    ReplyHandlerCase handler = taskPageCase(stack);
    handler.path = QStringLiteral("task/return_task_pic");
    handler.trigger = [stack] { pushTaskPage(**stack); };
    handler.expect = silentForEveryRow;
    handler.verify = [stack](MalformedReply) {
        TaskStartViewController *page = topPage(stack);
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->comitBt());
        EXPECT_TRUE(page->imgViewArr().isEmpty());
    };
    return handler;
}

// The submission: the slots and their picture stay, since no row brings what a summary needs.
TWK_WRITE_HANDLER(TaskPageSubmission)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    ReplyHandlerCase handler = taskPageCase(stack);
    handler.path = QStringLiteral("/task/submit_task");
    handler.trigger = [stack] {
        TaskStartViewController *page = pushTaskPage(**stack);
        ASSERT_TRUE(fillFirstSlot(page));
        QTest::mouseClick(page->comitBt(), Qt::LeftButton);
    };
    handler.expect = [](MalformedReply row) {
        return outcomeByRow(row, ExpectedOutcome::silence(), ExpectedOutcome::message(kSubmitFailed));
    };
    handler.verify = [stack](MalformedReply) {
        TaskStartViewController *page = topPage(stack);
        ASSERT_TRUE(page);
        EXPECT_TRUE(page->comitBt());
        EXPECT_EQ(page->all_Pic_Dic().size(), 1);
    };
    // The stub took the first submission, so the page showed the order ended and went back: the
    // member opens the task again, as the service (reset) holds it, and submits once more.
    handler.tapAgain = [stack] {
        TaskStartViewController *page = topPage(stack);
        if (!page || page->orderEnded()) {
            page = pushTaskPage(**stack);
            ASSERT_TRUE(fillFirstSlot(page));
        }
        ASSERT_TRUE(page->comitBt());
        QTest::mouseClick(page->comitBt(), Qt::LeftButton);
    };
    // The double tap lands on the page as the failure left it.
    handler.doubleTap = [stack] {
        if (TaskStartViewController *page = topPage(stack); page && page->comitBt())
            QTest::mouseClick(page->comitBt(), Qt::LeftButton);
    };
    handler.written = [](const QStringList &shown) { return shown.contains(QStringLiteral("提交成功")); };
    handler.refreshedPath = QStringLiteral("task/task_manage");
    // The page shows the order ended (the stub took the submission), or has gone.
    handler.showsTaken = [stack] {
        const TaskStartViewController *page = topPage(stack);
        return !page || page->orderEnded();
    };
    return handler;
}

// The give-up: a success goes back, a refusal shows its message and goes back, anything
// unreadable or failed keeps the page.
TWK_WRITE_HANDLER(TaskPageGiveUp)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    ReplyHandlerCase handler = taskPageCase(stack);
    handler.path = QStringLiteral("task/giveup_task");
    handler.trigger = [stack] { pushTaskPage(**stack)->givUpTask(); };
    handler.expect = [](MalformedReply row) {
        return outcomeByRow(row, ExpectedOutcome::silence(), ExpectedOutcome::message(kGiveUpFailed));
    };
    handler.verify = [stack](MalformedReply row) {
        const bool stays = outcomeByRow(row, {}, ExpectedOutcome::message(kGiveUpFailed)).text == kGiveUpFailed;
        NavigationController *navigation = (*stack)->navigation;
        EXPECT_TRUE(waitUntil(
            [&] { return !navigation->isTransitioning() && (navigation->viewControllers().size() == 2) == stays; }));
    };
    // As for the submission: the page of an order that ended is gone, the task is opened again.
    handler.tapAgain = [stack] {
        TaskStartViewController *page = topPage(stack);
        if (!page || page->orderEnded())
            page = pushTaskPage(**stack);
        page->givUpTask();
    };
    handler.doubleTap = [stack] {
        if (TaskStartViewController *page = topPage(stack))
            page->givUpTask();
    };
    // A give-up the service took closes the page.
    handler.written = [stack](const QStringList &) {
        NavigationController *navigation = *stack ? (*stack)->navigation : nullptr;
        return navigation && !navigation->isTransitioning() && navigation->viewControllers().size() == 1;
    };
    handler.refreshedPath = QStringLiteral("task/task_manage");
    // The page shows the order ended (the stub took the give-up), or has gone.
    handler.showsTaken = [stack] {
        const TaskStartViewController *page = topPage(stack);
        return !page || page->orderEnded();
    };
    // The give-up is a link of the page: its tap says why it does nothing.
    handler.controlShowsHold = false;
    return handler;
}

// The "我" tab's request: the feedback, sent as the member sends it from the form.
#include "support/malformedreplies.h"

#include "screenstack.h"

#include "foundation/screenkit/formtextview.h"
#include "foundation/screenkit/statebutton.h"
#include "me/feedbackviewcontroller.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// A window whose stack holds a plain screen under the feedback form.
struct FeedbackWindow : ScreenStack
{
    FeedbackWindow()
    {
        form = new FeedBackViewController;
        push(form);
    }

    QPointer<FeedBackViewController> form;
};

} // namespace

// The feedback: a success (any "0000", whatever its data) closes the form; a refusal shows its
// message as an error; anything else reads as a failed request; the form stays ready to send
// again.
TWK_WRITE_HANDLER(FeedbackForm)
{
    auto screen = std::make_shared<std::unique_ptr<FeedbackWindow>>();
    ReplyHandlerCase handler;
    handler.path = QStringLiteral("/user/user_feedback");
    handler.setUp = [screen] {
        *screen = std::make_unique<FeedbackWindow>();
        (*screen)->form->quetionsView()->setText(QStringLiteral("页面打不开，请看看"));
    };
    handler.tearDown = [screen] { screen->reset(); };
    handler.trigger = [screen] {
        ASSERT_TRUE((*screen)->form);
        QTest::mouseClick((*screen)->form->uploadButton(), Qt::LeftButton);
    };
    handler.expect = [](MalformedReply row) {
        switch (row) {
        case MalformedReply::CodeAsNumber:
        case MalformedReply::CodeNull:
        case MalformedReply::CodeMissing:
            return ExpectedOutcome::message(malformedReplyMessage());
        case MalformedReply::DataWrongType:
        case MalformedReply::LargeBody:
            return ExpectedOutcome::message(QStringLiteral("问题已提交！"));
        case MalformedReply::EmptyBody:
        case MalformedReply::SingleSpace:
        case MalformedReply::NotJson:
        case MalformedReply::TopLevelArray:
        case MalformedReply::Http500:
        case MalformedReply::WrongContentType:
        case MalformedReply::ConnectionReset:
        case MalformedReply::NoAnswer:
            return ExpectedOutcome::message(QStringLiteral("网络不给力呀."));
        }
        return ExpectedOutcome::silence();
    };
    handler.verify = [screen](MalformedReply row) {
        FeedbackWindow &stack = **screen;
        if (row == MalformedReply::DataWrongType || row == MalformedReply::LargeBody) {
            EXPECT_TRUE(waitUntil([&] { return stack.navigation->topViewController() != stack.form.data(); }))
                << "the form closes";
            return;
        }
        ASSERT_TRUE(stack.form);
        EXPECT_EQ(stack.navigation->topViewController(), stack.form.data()) << "the form stays";
        EXPECT_FALSE(stack.form->isSending()) << "ready to send again";
        EXPECT_EQ(stack.form->quetionsView()->text(), QStringLiteral("页面打不开，请看看")) << "the text is kept";
    };
    handler.written = [](const QStringList &shown) { return shown.contains(QStringLiteral("问题已提交！")); };
    return handler;
}

// The Taobao buyer accounts' one request, "/user/bind_taobao", from both of its screens: the
// binding form's submission and the account list's delete, each in a window of its own.
#include "screenstack.h"
#include "support/malformedreplies.h"

#include "account/userinfo.h"
#include "account/writeguard.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/tableview.h"
#include "support/photofixture.h"
#include "support/testenvironment.h"
#include "tasks/twkbindtaoviewcontrollerviewcontroller.h"
#include "tasks/twktaobaoaccountlistviewcontroller.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

const QString kBindFailed = QStringLiteral("通信失败请稍候再试。");
const QString kDeleteFailed = QStringLiteral("请检查您的网络，或稍后再试");

// The screens' stack, with the member's accounts and the photo folder put back after the row.
struct TaobaoScreenStack : ScreenStack
{
    ~TaobaoScreenStack()
    {
        UserInfo::shareInstance()->setAryTaobaoInfo({});
        PhotoFixture::uninstall();
    }

    PhotoFixture photos;
};

// A "0000" the handlers take as a success (no message: the overlay just goes), the message of the
// rows that carry one, else the screen's own failure text.
ExpectedOutcome taobaoOutcome(MalformedReply row, const QString &failure)
{
    return outcomeByRow(row, ExpectedOutcome::silence(), ExpectedOutcome::message(failure));
}

TaobaoInfoModel rejectedAccount()
{
    TaobaoInfoModel account;
    account.taobao_id = QStringLiteral("303");
    account.taobao_account = QStringLiteral("演示买家三号");
    account.state = QStringLiteral("2");
    account.reasons = QStringLiteral("截图不清晰");
    return account;
}

StateButton *firstDeleteButton(TWKTaobaoAccountListViewController *list)
{
    TableViewCell *cell = list->taobaoListTable()->cellForRowAtIndexPath({0, 0});
    return cell ? cell->findChild<StateButton *>(QStringLiteral("deleteButton")) : nullptr;
}

} // namespace

// The binding: a success goes on to the list a second later, and a "0000" whose data is no object
// keeps the member's accounts; anything else leaves the form as it was filled in.
TWK_WRITE_HANDLER(TaobaoBinding)
{
    auto stack = std::make_shared<std::unique_ptr<TaobaoScreenStack>>();
    auto form = std::make_shared<QPointer<TWKBindTaoViewControllerViewController>>();
    ReplyHandlerCase handler;
    handler.path = QStringLiteral("/user/bind_taobao");
    // The member taps the screenshot slot and picks the photo.
    const auto pickScreenshot = [stack, form] {
        TWKBindTaoViewControllerViewController *screen = *form;
        screen->imageDidTouchA({{RZImageViewExternKeyIndexTag, 1}});
        screen->dealWithAlbumSelectAssets(
            {PhotoAsset((*stack)->photos.filePath(QStringLiteral("IMG_0001.png")), QDateTime::currentDateTime())});
    };
    // The form as the member fills it in, over the stack.
    const auto openForm = [stack, form, pickScreenshot] {
        UserInfo::shareInstance()->setAryTaobaoInfo({rejectedAccount()});
        *form = new TWKBindTaoViewControllerViewController;
        (*stack)->push(*form);
        pickScreenshot();
        (*form)->accountTFD()->setText(QStringLiteral("buyer_reliability"));
    };
    handler.setUp = [stack, openForm] {
        *stack = std::make_unique<TaobaoScreenStack>();
        // No picker: the slot is chosen with the photos out of reach, the photo handed over as the
        // picker hands it.
        (*stack)->photos.install(QStringLiteral("restricted"));
        openForm();
    };
    // Within the same stack: the fixture's end puts the client's settings back.
    // The binding is held meanwhile: the slot of the form opened again opens nothing.
    handler.reopen = [stack, form, openForm] {
        (*stack)->navigation->popViewControllerAnimated(false);
        openForm();
        EXPECT_FALSE(*form && (*form)->img1()) << "the slot took a screenshot while the binding is held";
    };
    // The form opened again while the binding was held has no screenshot: its tap sends nothing.
    handler.trigger = [form] {
        ASSERT_TRUE(*form);
        if (WriteGuard::heldCount() == 0) {
            ASSERT_TRUE((*form)->img1());
        }
        (*form)->updateWithData();
    };
    // After a lost answer the reload showed the account bound and the list took the form's place:
    // the member, whose account the service (reset) no longer holds, fills the form in again. A
    // form opened while the binding was held gets its screenshot now that the slot opens.
    handler.tapAgain = [stack, form, openForm, pickScreenshot] {
        if (!*form || (*stack)->top() != form->data())
            openForm();
        ASSERT_TRUE(*form);
        if (!(*form)->img1())
            pickScreenshot();
        ASSERT_TRUE((*form)->img1());
        (*form)->updateWithData();
    };
    handler.doubleTap = handler.trigger;
    handler.expect = [](MalformedReply row) { return taobaoOutcome(row, kBindFailed); };
    handler.verify = [stack, form](MalformedReply row) {
        // After a lost answer the member's home data loaded again decides: the stub took the
        // binding before the row's fault, and the list takes the form's place as after a success.
        const QList<TaobaoInfoModel> &accounts = UserInfo::shareInstance()->aryTaobaoInfo();
        const bool taken = std::any_of(accounts.cbegin(), accounts.cend(), [](const TaobaoInfoModel &account) {
            return account.taobao_account == QStringLiteral("buyer_reliability");
        });
        if (leavesOutcomeUnknown(row) && taken) {
            EXPECT_TRUE(waitUntil([&] { return qobject_cast<TWKTaobaoAccountListViewController *>((*stack)->top()); }));
            return;
        }
        ASSERT_TRUE(*form);
        EXPECT_FALSE((*form)->isSending());
        if (row == MalformedReply::DataWrongType) {
            EXPECT_FALSE(UserInfo::shareInstance()->aryTaobaoInfo().isEmpty()) << "the accounts are kept";
        }
        if (row == MalformedReply::DataWrongType || row == MalformedReply::LargeBody) {
            EXPECT_TRUE(waitUntil([&] { return qobject_cast<TWKTaobaoAccountListViewController *>((*stack)->top()); }));
            return;
        }
        EXPECT_EQ((*stack)->top(), form->data());
        EXPECT_EQ((*form)->accountTFD()->text(), QStringLiteral("buyer_reliability"));
        EXPECT_TRUE((*form)->img1());
    };
    handler.tearDown = [stack] { stack->reset(); };
    handler.written = [](const QStringList &shown) { return shown.contains(QStringLiteral("提交成功，请等待审核")); };
    handler.refreshedPath = QStringLiteral("user/load_home");
    // The form goes on to the list once the reload shows the account bound.
    handler.showsTaken = [stack, form] { return !*form || (*stack)->top() != form->data() || (*form)->wentOn(); };
    return handler;
}

// The delete: a refusal or failure keeps the list; a "0000" whose data is no object keeps the
// member's accounts (fetched again), one whose data lacks them empties the list.
TWK_WRITE_HANDLER(TaobaoAccountDelete)
{
    auto stack = std::make_shared<std::unique_ptr<TaobaoScreenStack>>();
    auto list = std::make_shared<QPointer<TWKTaobaoAccountListViewController>>();
    ReplyHandlerCase handler;
    handler.path = QStringLiteral("/user/bind_taobao");
    const auto openList = [stack, list] {
        UserInfo::shareInstance()->setAryTaobaoInfo({rejectedAccount()});
        *list = new TWKTaobaoAccountListViewController;
        (*stack)->push(*list);
    };
    handler.setUp = [stack, openList] {
        *stack = std::make_unique<TaobaoScreenStack>();
        openList();
    };
    handler.reopen = [stack, openList] {
        (*stack)->navigation->popViewControllerAnimated(false);
        openList();
    };
    handler.trigger = [list] {
        ASSERT_TRUE(*list);
        StateButton *remove = firstDeleteButton(*list);
        ASSERT_TRUE(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
    };
    // Right after the failure the row is still listed, unless the refresh has taken it away.
    handler.doubleTap = [list] {
        if (StateButton *remove = *list ? firstDeleteButton(*list) : nullptr)
            QTest::mouseClick(remove, Qt::LeftButton);
    };
    // The refresh after a lost answer shows the account gone where the service took the delete;
    // the member pulls the list down (the service has it again) and taps its delete once more.
    handler.tapAgain = [list] {
        ASSERT_TRUE(*list);
        UserInfo::shareInstance()->getData();
        StateButton *remove = nullptr;
        const auto deleteButtonShown = [&] {
            TableView *table = *list ? (*list)->taobaoListTable() : nullptr;
            for (int row = 0; table && row < table->numberOfRowsInSection(0); ++row) {
                TableViewCell *cell = table->cellForRowAtIndexPath({0, row});
                remove = cell ? cell->findChild<StateButton *>(QStringLiteral("deleteButton")) : nullptr;
                if (remove)
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(waitUntil(deleteButtonShown)) << "the rejected account is listed again";
        QTest::mouseClick(remove, Qt::LeftButton);
    };
    handler.expect = [](MalformedReply row) { return taobaoOutcome(row, kDeleteFailed); };
    handler.verify = [list](MalformedReply) {
        ASSERT_TRUE(*list);
        EXPECT_FALSE((*list)->isDeleting());
        // Kept, or as the member state loaded again after a success brings them (the stub's
        // member keeps two accounts): a success whose data lacks the list empties it only until
        // then.
        EXPECT_TRUE(waitUntil([] { return !UserInfo::shareInstance()->aryTaobaoInfo().isEmpty(); }))
            << "the accounts are lost";
    };
    handler.tearDown = [stack] { stack->reset(); };
    handler.written = [](const QStringList &shown) { return shown.contains(QStringLiteral("删除成功")); };
    handler.refreshedPath = QStringLiteral("user/load_home");
    // The list no longer shows the account the service deleted.
    handler.showsTaken = [list] {
        const TableView *table = *list ? (*list)->taobaoListTable() : nullptr;
        const QList<TaobaoInfoModel> accounts = *list ? (*list)->aryTaobaoList() : QList<TaobaoInfoModel>();
        return table && std::none_of(accounts.cbegin(), accounts.cend(), [](const TaobaoInfoModel &account) {
                   return account.taobao_id == rejectedAccount().taobao_id;
               });
    };
    // The delete is a row's action: its tap says why it does nothing.
    handler.controlShowsHold = false;
    return handler;
}

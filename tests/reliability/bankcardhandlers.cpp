// The bank card screens' four requests: the bank and branch lists, the city list of the city
// picker and the binding itself, each started as the member starts it, in a window of its own.
#include "screenstack.h"
#include "support/malformedreplies.h"

#include "account/userinfo.h"
#include "earnings/areaviewcontroller.h"
#include "earnings/banknameviewcontroller.h"
#include "earnings/bindbankcardviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/screenkit/tableviewcell.h"
#include "foundation/util/operatorcenter.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include <memory>

namespace {

const QString kPickerFailure = QStringLiteral("要么网掉了要么服务器崩了～");
const QString kPoorNetwork = QStringLiteral("网络环境不佳，请稍候重试！");

using Stack = std::shared_ptr<std::unique_ptr<ScreenStack>>;

ReplyHandlerCase stackCase(const Stack &stack)
{
    ReplyHandlerCase handler;
    handler.setUp = [stack] {
        *stack = std::make_unique<ScreenStack>();
        UserInfo::shareInstance()->setBankCardInfo(std::nullopt);
    };
    handler.tearDown = [stack] { stack->reset(); };
    return handler;
}

int rowCount(QWidget *screen, const char *table)
{
    auto *list = screen ? screen->findChild<TableView *>(QLatin1String(table)) : nullptr;
    return list ? list->numberOfRowsInSection(0) : -1;
}

} // namespace

// The bank list: whatever comes back, the list holds no bank (no row brings one) and the picker
// stays for the member to go back.
TWK_REPLY_HANDLER(BankListPicker)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    ReplyHandlerCase handler = stackCase(stack);
    handler.path = QStringLiteral("/user/sel_bank_info");
    handler.trigger = [stack] { (*stack)->push(new BankNameViewController); };
    handler.expect = [](MalformedReply row) {
        return outcomeByRow(row, ExpectedOutcome::silence(), ExpectedOutcome::message(kPickerFailure));
    };
    handler.verify = [stack](MalformedReply) {
        auto *picker = qobject_cast<BankNameViewController *>((*stack)->top());
        ASSERT_TRUE(picker);
        EXPECT_EQ(rowCount(picker, "table"), 0);
        EXPECT_TRUE(picker->bankArr().isEmpty());
        EXPECT_EQ(picker->bankArr().size(), picker->bankIdArr().size());
    };
    return handler;
}

// The branch list: a success without branches says "暂无查询结果".
TWK_REPLY_HANDLER(BranchListPicker)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    ReplyHandlerCase handler = stackCase(stack);
    handler.path = QStringLiteral("user/sel_kid_bank_info");
    handler.trigger = [stack] {
        auto *picker = new BankNameViewController;
        picker->setIsSonBank(true);
        picker->setBankNum(QStringLiteral("102"));
        picker->setBankName(QStringLiteral("中国工商银行"));
        picker->setProvince(QStringLiteral("浙江省"));
        picker->setCity(QStringLiteral("杭州市"));
        (*stack)->push(picker);
    };
    handler.expect = [](MalformedReply row) {
        return outcomeByRow(row, ExpectedOutcome::message(QStringLiteral("暂无查询结果")),
                            ExpectedOutcome::message(kPickerFailure));
    };
    handler.verify = [stack](MalformedReply) {
        auto *picker = qobject_cast<BankNameViewController *>((*stack)->top());
        ASSERT_TRUE(picker);
        EXPECT_EQ(rowCount(picker, "table"), 0);
    };
    return handler;
}

// The city list: nothing is ever shown; a reply of any kind switches to its (here empty) city
// list, a failed request keeps the provinces.
TWK_REPLY_HANDLER(CityListPicker)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    ReplyHandlerCase handler = stackCase(stack);
    handler.path = QStringLiteral("/user/sel_province");
    handler.setUp = [stack] {
        *stack = std::make_unique<ScreenStack>();
        UserInfo::shareInstance()->setBankCardInfo(std::nullopt);
        (*stack)->push(new AreaViewController);
    };
    handler.trigger = [stack] {
        auto *table = (*stack)->top()->findChild<TableView *>(QStringLiteral("areaTable"));
        ASSERT_TRUE(table);
        ASSERT_TRUE(waitUntil([&] { return table->cellForRowAtIndexPath({0, 0}) != nullptr; }));
        TableViewCell *cell = table->cellForRowAtIndexPath({0, 0});
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    };
    handler.expect = silentForEveryRow;
    handler.verify = [stack](MalformedReply row) {
        auto *picker = qobject_cast<AreaViewController *>((*stack)->top());
        ASSERT_TRUE(picker);
        const bool answered = !malformedReplyRow(row).failureCallback;
        EXPECT_EQ(picker->selectLogo(), answered ? AreaViewController::kCityList : AreaViewController::kProvinceList);
        EXPECT_EQ(rowCount(picker, "areaTable"), answered ? 0 : picker->province().size());
    };
    return handler;
}

// The binding: a success (any "0000", whatever its data) is taken and the screen leaves; a
// refusal shows its message; anything else says the network failed, and the form stays ready
// for another try.
TWK_WRITE_HANDLER(BankCardBinding)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    auto form = std::make_shared<QPointer<BindBankCardViewController>>();
    ReplyHandlerCase handler = stackCase(stack);
    handler.path = QStringLiteral("user/bind_bank");
    // The form as the member fills it in, over the stack.
    const auto openForm = [stack, form] {
        UserInfo::shareInstance()->setBankCardInfo(std::nullopt);
        *form = new BindBankCardViewController;
        (*stack)->push(*form);
        BindBankCardViewController *screen = *form;
        screen->bankChosen(QStringLiteral("中国工商银行"), QStringLiteral("102"));
        screen->cityChosen(QStringLiteral("浙江省"), QStringLiteral("杭州市"));
        screen->branchChosen(QStringLiteral("中国工商银行杭州上城支行"), QStringLiteral("1021010001"));
        screen->findChild<FormTextField *>(QStringLiteral("nameTfd"))->setText(QStringLiteral("张三"));
        screen->findChild<FormTextField *>(QStringLiteral("cardNumber"))
            ->setText(QStringLiteral("6222 0202 0011 2233"));
    };
    handler.setUp = [stack, openForm] {
        *stack = std::make_unique<ScreenStack>();
        openForm();
    };
    handler.trigger = [form] {
        ASSERT_TRUE(*form);
        QTest::mouseClick((*form)->findChild<StateButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    };
    // After a lost answer the reload showed the card bound and the screen left: the member, whose
    // card the service (reset) no longer holds, opens the form again and saves.
    handler.tapAgain = [stack, form, openForm] {
        if (!*form || (*stack)->top() != form->data())
            openForm();
        ASSERT_TRUE(*form);
        QTest::mouseClick((*form)->findChild<StateButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    };
    handler.doubleTap = handler.trigger;
    handler.expect = [](MalformedReply row) {
        return outcomeByRow(row, ExpectedOutcome::message(QStringLiteral("绑定成功")),
                            ExpectedOutcome::message(kPoorNetwork));
    };
    handler.verify = [stack, form](MalformedReply row) {
        const bool success = row == MalformedReply::DataWrongType || row == MalformedReply::LargeBody;
        // After a lost or unreadable answer the member's home data loaded again decides: it holds a
        // card the form did not have (the stub's member has one), and the screen goes on as after
        // a success.
        const std::optional<bankCardModel> &card = UserInfo::shareInstance()->bankCardInfo();
        const bool taken = card && card->state != QStringLiteral("2");
        if (success || (leavesOutcomeUnknown(row) && taken)) {
            EXPECT_TRUE(waitUntil([&] { return (*stack)->top() != form->data(); })) << "the screen leaves";
            return;
        }
        ASSERT_TRUE(*form);
        EXPECT_EQ((*stack)->top(), form->data()) << "the form stays";
        EXPECT_FALSE((*form)->isSaving()) << "ready for another try";
    };
    handler.written = [](const QStringList &shown) { return shown.contains(QStringLiteral("绑定成功")); };
    handler.refreshedPath = QStringLiteral("user/load_home");
    // The form goes on as after a success once the reload shows the card bound.
    handler.showsTaken = [stack, form] { return !*form || (*stack)->top() != form->data() || (*form)->wentOn(); };
    // A member without a card yet.
    handler.serviceState = {
        {QStringLiteral("member"), QJsonObject{{QStringLiteral("load_home"),
                                                QJsonObject{{QStringLiteral("balance"), QStringLiteral("128.50")}}}}}};
    return handler;
}

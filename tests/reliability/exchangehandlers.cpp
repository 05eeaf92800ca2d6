// The withdrawal screens' three requests: the quota of the centre, the withdrawal of the form and
// the request records, each started as the member starts it, in a window of its own.
#include "screenstack.h"
#include "support/malformedreplies.h"

#include "account/userinfo.h"
#include "earnings/exchangetexts.h"
#include "earnings/twkexchangecentreviewcontroller.h"
#include "earnings/twkexchangedetailviewcontroller.h"
#include "earnings/twkexchangerecordviewviewcontroller.h"
#include "earnings/twkexchangeviewcontroller.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/tableview.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

const QString kExchangePoorNetwork = QStringLiteral("网络环境不佳，请稍候重试！");

// The member's card as the stub knows it.
bankCardModel exchangeCard()
{
    bankCardModel card;
    card.bind_id = QStringLiteral("501");
    card.card_id = QStringLiteral("6222020200112233445");
    return card;
}

using ExchangeStackHolder = std::shared_ptr<std::unique_ptr<ScreenStack>>;

// A new stack for each row, for the member with that card and a balance that covers a
// withdrawal of 50.
void makeExchangeStack(const ExchangeStackHolder &stack)
{
    *stack = std::make_unique<ScreenStack>();
    UserInfo::shareInstance()->setBankCardInfo(exchangeCard());
    UserInfo::shareInstance()->setMoney(128.5);
}

ReplyHandlerCase exchangeCase(const ExchangeStackHolder &stack)
{
    ReplyHandlerCase handler;
    handler.setUp = [stack] { makeExchangeStack(stack); };
    handler.tearDown = [stack] {
        stack->reset();
        UserInfo::shareInstance()->setBankCardInfo(std::nullopt);
    };
    return handler;
}

bool isExchangeSuccessRow(MalformedReply row)
{
    return row == MalformedReply::DataWrongType || row == MalformedReply::LargeBody;
}

} // namespace

// The centre's quota: a refusal's message in an alert, nothing else shown; the rows keep the
// fallback text unless a success came.
TWK_REPLY_HANDLER(ExchangeCentreQuota)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    ReplyHandlerCase handler = exchangeCase(stack);
    handler.path = QStringLiteral("/finance/get_recharge_info");
    handler.trigger = [stack] { (*stack)->push(new TWKExchangeCentreViewController); };
    handler.expect = [](MalformedReply row) {
        return outcomeByKind(row, ExpectedOutcome::silence(), ExpectedOutcome::silence(), ExpectedOutcome::silence());
    };
    handler.verify = [stack](MalformedReply) {
        auto *centre = qobject_cast<TWKExchangeCentreViewController *>((*stack)->top());
        ASSERT_TRUE(centre);
        EXPECT_EQ(centre->latter_bank_num(), 0);
        EXPECT_FALSE(centre->bankCardBtnArr().has_value());
        EXPECT_EQ(centre->cellContentDic().value(TWKExchangeCentreViewController::kDetailTitle).value(0).value(0),
                  "50元起充,本月可提现0次");
    };
    return handler;
}

// A withdrawal or a phone top-up from the form (`sentMoney`: the first amount × 1.05): a success
// ("0000", whatever its data) lowers the balance and shows the result page; an outcome the client
// cannot know (a lost answer, no readable envelope) shows the balance as the service holds it
// (the stub took the withdrawal); anything else leaves the balance and the form as they were,
// ready for another try.
ReplyHandlerCase exchangeFormCase(int exchangeType, const QString &path, double sentMoney)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    auto form = std::make_shared<QPointer<TWKExchangeViewController>>();
    ReplyHandlerCase handler = exchangeCase(stack);
    handler.path = path;
    handler.setUp = [stack, form, exchangeType] {
        makeExchangeStack(stack);
        *form = new TWKExchangeViewController;
        (*form)->setExchangeType(exchangeType);
        (*stack)->push(*form);
        QTest::mouseClick((*form)->aryMoneyBts().at(0), Qt::LeftButton);
    };
    handler.trigger = [form] {
        ASSERT_TRUE(*form);
        QTest::mouseClick((*form)->findChild<StateButton *>(QStringLiteral("sendBtn")), Qt::LeftButton);
    };
    handler.expect = [](MalformedReply row) {
        return outcomeByKind(row, ExpectedOutcome::silence(),
                             ExpectedOutcome::message(QStringLiteral("服务出现错误，请稍候再来提交！")),
                             ExpectedOutcome::message(kExchangePoorNetwork));
    };
    handler.finished = [form, path] { return replyRequestsSettled(path) && *form && !(*form)->isSending(); };
    handler.memberState = [] { return QVariant(UserInfo::shareInstance()->money()); };
    // A request that failed may have been taken (the stub takes it before the row's fault): the
    // balance is then loaded again, as the service has it.
    handler.memberStateAfter = [sentMoney](MalformedReply row, const QVariant &before) {
        const bool taken = isExchangeSuccessRow(row) || leavesOutcomeUnknown(row);
        return taken ? QVariant(before.toDouble() - sentMoney) : before;
    };
    handler.verify = [stack, form](MalformedReply row) {
        ASSERT_TRUE(*form);
        if (isExchangeSuccessRow(row)) {
            EXPECT_TRUE(waitUntil([&] { return qobject_cast<TWKExchangeDetailViewController *>((*stack)->top()); }));
            return;
        }
        EXPECT_EQ((*stack)->top(), form->data()) << "the form stays";
    };
    // A withdrawal the service took shows its result page.
    handler.written = [stack](const QStringList &) {
        return *stack && qobject_cast<TWKExchangeDetailViewController *>((*stack)->top());
    };
    handler.refreshedPath = QStringLiteral("user/load_home");
    // The form shows the balance and the month's count as the service holds them after the
    // withdrawal: 128.50 less 52.50, and one more of the month's withdrawals or top-ups.
    handler.showsTaken = [form, exchangeType] {
        const auto *balance = *form ? (*form)->findChild<RichTextLabel *>(QStringLiteral("balanceLabel")) : nullptr;
        const auto *rules = *form ? (*form)->findChild<QLabel *>(QStringLiteral("titleLbl")) : nullptr;
        const QString count = exchangeType == ExchangeTexts::PhoneTopUp ? QStringLiteral("本月已充值1次")
                                                                        : QStringLiteral("本月已转账2次");
        return balance && rules && balance->displayedText() == QStringLiteral("账户余额76.00金币(1金币=1元)")
               && rules->text().contains(count);
    };
    return handler;
}

TWK_WRITE_HANDLER(ExchangeWithdrawal)
{
    return exchangeFormCase(ExchangeTexts::BankCard, QStringLiteral("/finance/bank_recharge"), 52.5);
}

TWK_WRITE_HANDLER(ExchangePhoneTopUp)
{
    return exchangeFormCase(ExchangeTexts::PhoneTopUp, QStringLiteral("/finance/mobile_recharge"), 52.5);
}

// The records: a success shows its (here empty) list; anything else says what went wrong, keeps
// the list and ends the load.
TWK_REPLY_HANDLER(ExchangeRecordsList)
{
    auto stack = std::make_shared<std::unique_ptr<ScreenStack>>();
    ReplyHandlerCase handler = exchangeCase(stack);
    handler.path = QStringLiteral("finance/finance_operate_list");
    handler.trigger = [stack] { (*stack)->push(new TWKExchangeRecordViewViewController); };
    handler.expect = [](MalformedReply row) {
        return outcomeByKind(row, ExpectedOutcome::silence(), ExpectedOutcome::message(kExchangePoorNetwork),
                             ExpectedOutcome::message(QStringLiteral("亲，网络不给力呀！")));
    };
    handler.verify = [stack](MalformedReply row) {
        auto *records = qobject_cast<TWKExchangeRecordViewViewController *>((*stack)->top());
        ASSERT_TRUE(records);
        EXPECT_TRUE(waitUntil([&] { return !records->reloading(); }));
        EXPECT_EQ(records->exchangeTable()->numberOfRowsInSection(0), 0);
        EXPECT_EQ(records->infoLbl() != nullptr, isExchangeSuccessRow(row)) << "the empty label after a load only";
    };
    return handler;
}

/*
 * Drives the withdrawal screens against a stub server: the centre that loads the quota and shows
 * the balance, the form that offers amounts, checks the balance and sends a bank or phone request,
 * and the result page. The ExchangeTest fixture gives the member a balance of 128.5 and a bound
 * demo card before each test. Its helpers open the centre or a form on the navigation stack, find
 * cells and labels by object name, and read back the last request the stub received. A withdrawal
 * holds later forms until its reload answers, so many tests wait for that before resetting the
 * stub or tapping again. ExchangeTabsTest rebuilds the window as two tabs to check the return to
 * the home tab.
 */
#include "earningstestsupport.h"

#include "account/userinfo.h"
#include "account/writeguard.h"
#include "earnings/bindbankcardviewcontroller.h"
#include "earnings/twkexchangecentreviewcontroller.h"
#include "earnings/twkexchangedetailviewcontroller.h"
#include "earnings/twkexchangerecordviewviewcontroller.h"
#include "earnings/twkexchangeviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/operatorcenter.h"
#include "platform/clock.h"
#include "platform/notificationcenter.h"
#include "support/modaltesting.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QtMath>

namespace {

// The send button's background when it can send and when it cannot; the tests compare these
// exactly with currentBackgroundColor.
const QColor kExchangeAccent(234, 39, 96);
const QColor kExchangeGrey = QColor::fromRgbF(0.8, 0.8, 0.8);

// The stub's demo card, as the member state holds it after a load.
bankCardModel demoCard()
{
    // A bank withdrawal sends this bind_id as bind_bank_id. The form's account field shows the
    // card number masked to its first four and last three digits. Tests copy this record and
    // change one field to get a blank or a rejected card.
    return cardRecord({{"bind_id", "501"},
                       {"state", "1"},
                       {"bank_name", "中国工商银行"},
                       {"card_id", "6222020200112233445"},
                       {"realname", "张三"}});
}

// Plain-text labels are read directly. Any other label is parsed as HTML, so the comparison sees
// the words and line breaks a reader sees, not the markup.
QString exchangePlainText(const QLabel *label)
{
    if (label->textFormat() == Qt::PlainText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// A RichTextLabel keeps its own font markup. translateFontMarkup turns it into HTML that
// QTextDocument can read before the plain text is taken.
QString richText(const RichTextLabel *label)
{
    QTextDocument document;
    document.setHtml(RichTextLabel::translateFontMarkup(label->markup()));
    return document.toPlainText();
}

class ExchangeTest : public EarningsScreenTest
{
protected:
    // When the base setup fails fatally, returning early keeps the member setup off a half-built
    // fixture. Every test starts from a balance of 128.5 and the demo card; tests that change
    // either one set it again before relying on it.
    void SetUp() override
    {
        EarningsScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        UserInfo::shareInstance()->setMoney(128.5);
        UserInfo::shareInstance()->setBankCardInfo(demoCard());
    }

    // Pushes a new centre and keeps it in the centre field, which balanceLine reads. It returns
    // once no status overlay is showing.
    TWKExchangeCentreViewController *openCentre()
    {
        centre = new TWKExchangeCentreViewController;
        push(centre);
        waitUntil([] { return !StatusOverlay::isShowing(); });
        return centre;
    }

    // The amounts go to the list for the chosen type, and nullopt leaves the form's own defaults.
    // The counts, 3 allowed and 1 used, are what rulesText(…, 1, 3) expects in the layout tests.
    TWKExchangeViewController *openForm(int type = ExchangeTexts::BankCard,
                                        std::optional<QStringList> amounts = std::nullopt)
    {
        form = new TWKExchangeViewController;
        form->setExchangeType(type);
        if (type == ExchangeTexts::BankCard)
            form->setAryExchangeMoneyForAly(amounts);
        else
            form->setAryExchangeMoneyForPhone(amounts);
        form->setExc_count_can(3);
        form->setExc_count_used(1);
        push(form);
        return form;
    }

    static TableViewCell *centreCell(TWKExchangeCentreViewController *screen, IndexPath path)
    {
        TableView *table = screen->listTable();
        if (!waitUntil([&] { return table->cellForRowAtIndexPath(path) != nullptr; }))
            return nullptr;
        return table->cellForRowAtIndexPath(path);
    }
    static QString cellText(TableViewCell *cell, const char *name)
    {
        auto *label = cell ? cell->findChild<QLabel *>(QLatin1String(name)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    // ASSERT_TRUE in a void helper only returns from the helper. The calling test goes on, and its
    // next wait fails instead.
    static void tapCentreRow(TWKExchangeCentreViewController *screen, IndexPath path)
    {
        TableViewCell *cell = centreCell(screen, path);
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center(), 20);
    }

    // Past the last button this returns nullptr rather than asserting, so callers see a null.
    StateButton *moneyButton(int index) const
    {
        const QList<StateButton *> buttons = form->aryMoneyBts();
        return index < buttons.size() ? buttons.at(index) : nullptr;
    }
    StateButton *sendButton() const { return form->findChild<StateButton *>(QStringLiteral("sendBtn")); }
    QLabel *rules() const { return form->findChild<QLabel *>(QStringLiteral("titleLbl")); }
    QString feeLine() const
    {
        auto *label = form->findChild<RichTextLabel *>(QStringLiteral("trueMoney"));
        return label ? richText(label) : QStringLiteral("<none>");
    }
    QString balanceLine() const { return richText(centre->balanceLbl()); }

    // The params of the last request the stub recorded on the path, which is the bank withdrawal
    // by default.
    QJsonObject lastWithdrawal(const QString &path = QStringLiteral("/finance/bank_recharge"))
    {
        return stub().lastRequest(path).value("params").toObject();
    }

    TWKExchangeCentreViewController *centre = nullptr;
    TWKExchangeViewController *form = nullptr;
};

// ---- The centre -----------------------------------------------------------------------------

TEST_F(ExchangeTest, TheCentreShowsTheBalanceAndTheQuotaOfTheReply)
{
    // Each case pushes a fresh centre, checks the rows, opens the form from the bank row and backs
    // out to the root. gallery marks the one case that also saves screenshots.
    struct Case
    {
        const char *name;
        QJsonObject quota; // over the stub's own
        QString bankRow;
        std::optional<QStringList> formAmounts;
        bool gallery = false;
    };
    // The bank row names the first amount and the month's count, read from strings or numbers
    // alike. An empty list leaves the row at 50 and 3, while the form gets that empty list. A
    // value that is no list leaves the centre's list unset, and the form falls back to its four
    // defaults.
    const Case cases[] = {
        {"the stub's quota", {}, "50元起充,本月可提现3次", QStringList{"50", "100", "300", "500"}, true},
        {"the first amount and the count",
         {{"recharge_bank_money", QJsonArray{"100", "300"}}, {"latter_bank_num", "2"}},
         "100元起充,本月可提现2次",
         QStringList{"100", "300"}},
        {"numbers",
         {{"recharge_bank_money", QJsonArray{200, 400}}, {"latter_bank_num", 5}},
         "200元起充,本月可提现5次",
         QStringList{"200", "400"}},
        {"an empty list", {{"recharge_bank_money", QJsonArray{}}}, "50元起充,本月可提现3次", QStringList{}},
        {"no list", {{"recharge_bank_money", "50"}}, "50元起充,本月可提现3次", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        stub().setState({{"recharge_info", c.quota}});
        openCentre();
        EXPECT_EQ(centre->findChild<QVNavigationBar *>()->title(), "提现");
        EXPECT_EQ(balanceLine(), "可提现金额：128.50金币");
        // The row fills in once the quota reply arrives, so it is polled. The message prints what
        // the row showed last.
        ASSERT_TRUE(waitUntil([&] {
            return cellText(centreCell(centre, {0, 0}), "detailTitle") == c.bankRow;
        })) << cellText(centreCell(centre, {0, 0}), "detailTitle").toStdString();
        EXPECT_EQ(centre->bankCardBtnArr(), c.formAmounts);
        EXPECT_EQ(cellText(centreCell(centre, {0, 0}), "mainTitle"), "提现到银行卡");
        EXPECT_EQ(cellText(centreCell(centre, {1, 0}), "mainTitle"), "高单价免费试用");
        EXPECT_EQ(cellText(centreCell(centre, {1, 1}), "detailTitle"), "每月完成10单以上即送1次提现");
        EXPECT_EQ(centre->listTable()->numberOfSections(), 2);

        // The form gets the list, or its defaults for none.
        tapCentreRow(centre, {0, 0});
        auto *opened = waitForTop<TWKExchangeViewController>();
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->aryExchangeMoneyForAly(), c.formAmounts.value_or(QStringList{"50", "100", "300", "500"}));
        EXPECT_EQ(opened->exc_count_can(), centre->latter_bank_num());
        if (c.gallery) {
            form = opened;
            tap(moneyButton(1));
            saveScreen("exchange_form");
        }
        tapBack(opened);
        ASSERT_EQ(waitForTop<TWKExchangeCentreViewController>(), centre);
        if (c.gallery)
            saveScreen("exchange_centre");
        tapBack(centre);
        ASSERT_EQ(waitForRoot(), root);
    }
    // Five cases make one quota request each, because coming back from the form to the centre does
    // not load again.
    EXPECT_EQ(stub().requests("/finance/get_recharge_info").size(), 5) << "once per centre, not per return";
}

// Before the held quota reply arrives, the row shows a count of 0. Releasing the reply makes the
// centre take 3 from the stub state.
TEST_F(ExchangeTest, BeforeTheReplyTheRowCountsNothing)
{
    // The reply is held until the row has been looked at.
    ASSERT_TRUE(stub().setFault("/finance/get_recharge_info", {{"action", "hold"}, {"times", 1}}));
    centre = new TWKExchangeCentreViewController;
    push(centre);
    EXPECT_EQ(cellText(centreCell(centre, {0, 0}), "detailTitle"), "50元起充,本月可提现0次");
    // The request must have reached the stub before answerHeld can release it.
    ASSERT_TRUE(waitUntil([] { return !stub().requests("/finance/get_recharge_info").isEmpty(); }));
    ASSERT_TRUE(stub().answerHeld());
    EXPECT_TRUE(waitUntil([&] { return centre->latter_bank_num() == 3; }));
}

// The bank row opens the form only when a card record with a non-blank number exists. Its state is
// not checked, so a card in state "2" still opens the form. Otherwise an alert with one button
// appears over the centre, and that button opens the card-binding screen.
TEST_F(ExchangeTest, TheBankCardRowChecksForABoundCard)
{
    struct Case
    {
        const char *name;
        std::optional<bankCardModel> card;
        bool form;
    };
    bankCardModel blank = demoCard();
    blank.card_id = QStringLiteral("  ");
    bankCardModel rejected = demoCard();
    rejected.state = QStringLiteral("2");
    const Case cases[] = {
        {"no card record", std::nullopt, false},
        {"a card number of blanks", blank, false},
        {"a bound card", demoCard(), true},
        {"a rejected card still has its number", rejected, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserInfo::shareInstance()->setBankCardInfo(c.card);
        openCentre();
        tapCentreRow(centre, {0, 0});
        if (c.form) {
            EXPECT_TRUE(waitForTop<TWKExchangeViewController>());
            EXPECT_FALSE(showingModal());
        } else {
            ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
            EXPECT_EQ(showingModalText(), "您还没有绑定银行卡！");
            EXPECT_EQ(showingModalButtons(), QStringList{"前去绑定"});
            EXPECT_EQ(top(), centre);
            EXPECT_TRUE(tapModalButton("前去绑定"));
            EXPECT_TRUE(waitForTop<BindBankCardViewController>());
        }
        // top() is the form or the binding screen, whichever the case opened; both lead back to
        // the centre.
        tapBack(top());
        ASSERT_EQ(waitForTop<TWKExchangeCentreViewController>(), centre);
        tapBack(centre);
        ASSERT_EQ(waitForRoot(), root);
    }
}

// Each promotion row opens a web page with a fixed title on the stub's web host. Fetching the same
// path directly checks that the page is served as HTML with status 200. The navigation bar's right
// button opens the exchange records.
TEST_F(ExchangeTest, ThePromotionRowsAndTheRecordsButtonOpenTheirScreens)
{
    openCentre();
    struct Case
    {
        const char *name;
        IndexPath row;
        QString title;
        QString path;
    };
    const Case cases[] = {
        {"the free trial", {1, 0}, "加入Miravel免费试用", "activity/load_shikeactivity1110"},
        {"the buyer recruitment", {1, 1}, "加入Orbelle", "activity/load_activity1125"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tapCentreRow(centre, c.row);
        auto *page = waitForTop<TWKCustemWebViewController>();
        ASSERT_TRUE(page);
        EXPECT_EQ(page->navTitle(), c.title);
        EXPECT_EQ(page->urlStr(), stub().url(c.path).toString()) << "plain, on the web host";
        EXPECT_TRUE(page->hidesBottomBarWhenPushed());
        const StubServer::RawReply served = stub().rawRequest("GET", c.path);
        EXPECT_EQ(served.status, 200);
        EXPECT_TRUE(served.contentType.startsWith("text/html"));
        tapBack(page);
        ASSERT_EQ(waitForTop<TWKExchangeCentreViewController>(), centre);
    }
    tap(centre->findChild<QVNavigationBar *>()->rightButton());
    auto *records = waitForTop<TWKExchangeRecordViewViewController>();
    ASSERT_TRUE(records);
    EXPECT_TRUE(records->hidesBottomBarWhenPushed());
}

// ---- The form -------------------------------------------------------------------------------

TEST_F(ExchangeTest, TheFormLaysOutTheAmountsFourToARow)
{
    // Buttons sit four to a row, each (width - 50) / 4 wide, since four buttons and five 10-pixel
    // gaps fill the width. Each sits at x = 10 + (buttonWidth + 10) * (i % 4), y = 104 + 40 * (i /
    // 4). A fifth amount starts a second row, which moves the rules from 144 to 184; an empty list
    // keeps the place of one row. The send button sits 50 below the rules and starts disabled and
    // grey.
    struct Case
    {
        const char *name;
        std::optional<QStringList> amounts;
        int rulesTop;
    };
    const Case cases[] = {
        {"the defaults", std::nullopt, 144},
        {"five amounts take two rows", QStringList{"50", "100", "300", "500", "1000"}, 184},
        {"none keeps the place of one row", QStringList{}, 144},
    };
    const int width = window->width();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openForm(ExchangeTexts::BankCard, c.amounts);
        const QStringList amounts = c.amounts.value_or(QStringList{"50", "100", "300", "500"});
        ASSERT_EQ(form->aryMoneyBts().size(), amounts.size());
        const int buttonWidth = (width - 50) / 4;
        for (int i = 0; i < amounts.size(); ++i) {
            EXPECT_EQ(moneyButton(i)->title(), amounts.at(i) + "元");
            EXPECT_EQ(moneyButton(i)->geometry(),
                      QRect(10 + (buttonWidth + 10) * (i % 4), 104 + 40 * (i / 4), buttonWidth, 30));
        }
        EXPECT_EQ(rules()->y(), c.rulesTop);
        EXPECT_EQ(sendButton()->y(), c.rulesTop + 50);
        EXPECT_FALSE(sendButton()->isEnabled()) << "nothing chosen yet";
        EXPECT_EQ(sendButton()->currentBackgroundColor(), kExchangeGrey);
        EXPECT_EQ(form->findChild<QLineEdit *>("accountField")->text(), "6222****445");
        EXPECT_FALSE(form->findChild<QLineEdit *>("accountField")->isEnabled());
        EXPECT_EQ(rules()->text(), ExchangeTexts::rulesText(ExchangeTexts::BankCard, 1, 3));
        EXPECT_EQ(form->findChild<QVNavigationBar *>()->title(), "提现到银行卡");
        tapBack(form);
        ASSERT_EQ(waitForRoot(), root);
    }
}

// The service's list through the centre: an entry that is not a whole number of yuan, 1 or
// more, gets no button and is never sent; the others keep their order, and the centre's row
// names the first of them. Each amount offered is sent as itself with its fee.
TEST_F(ExchangeTest, OnlyWholeAmountsOfAtLeastOneYuanAreOffered)
{
    // Each amount is sent with a five percent fee at six decimals: 100 gives 105.000000 and 60
    // gives 63.000000. "050" and "50.00" both give 52.500000, yet each keeps its own text on its
    // button, and "050" as written in the row.
    struct Case
    {
        const char *name;
        QJsonArray list;
        QStringList offered;
        QString bankRow;
        QStringList sent; // the money sent for each offered amount, in order
    };
    const Case cases[] = {
        {"a negative amount before a good one", {"-50", "100"}, {"100"}, "100元起充,本月可提现3次", {"105.000000"}},
        {"nothing anyone could mean",
         {"abc", "00", "<b>9</b>", "-50", "", " 50", "50元", "0.5"},
         {},
         "50元起充,本月可提现3次",
         {}},
        {"numbers", {-50, 0, 50.5, 60}, {"60"}, "60元起充,本月可提现3次", {"63.000000"}},
        {"whole numbers written otherwise",
         {"050", "50.00", "1e3", "16777217", "99999999999"},
         {"050", "50.00"},
         "050元起充,本月可提现3次",
         {"52.500000", "52.500000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the stub makes the request count at the end cover this case only. The balance
        // is then set again.
        stub().reset();
        stub().setState({{"recharge_info", QJsonObject{{"recharge_bank_money", c.list}}}});
        UserInfo::shareInstance()->setMoney(128.5);
        openCentre();
        ASSERT_TRUE(waitUntil([&] {
            return cellText(centreCell(centre, {0, 0}), "detailTitle") == c.bankRow;
        })) << cellText(centreCell(centre, {0, 0}), "detailTitle").toStdString();
        tapCentreRow(centre, {0, 0});
        form = waitForTop<TWKExchangeViewController>();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->aryExchangeMoneyForAly(), c.offered);
        QStringList titles;
        for (StateButton *button : form->aryMoneyBts())
            titles << button->title();
        QStringList expectedTitles;
        for (const QString &amount : c.offered)
            expectedTitles << amount + "元";
        EXPECT_EQ(titles, expectedTitles);
        EXPECT_FALSE(sendButton()->isEnabled());
        if (c.offered.isEmpty())
            saveScreen("exchange_form_nothing_offered");
        for (int i = 0; i < c.offered.size(); ++i) {
            SCOPED_TRACE(c.offered.at(i).toStdString());
            // A balance of 1000 covers any offered amount with its fee, so only having nothing
            // chosen could leave the send button disabled.
            UserInfo::shareInstance()->setMoney(1000);
            if (i > 0) {
                // Back from the result page to a new form.
                tapBack(top());
                ASSERT_EQ(waitForTop<TWKExchangeCentreViewController>(), centre);
                tapCentreRow(centre, {0, 0});
                form = waitForTop<TWKExchangeViewController>();
                ASSERT_TRUE(form);
            }
            tap(moneyButton(i));
            ASSERT_TRUE(sendButton()->isEnabled());
            tap(sendButton());
            ASSERT_TRUE(waitForTop<TWKExchangeDetailViewController>());
            EXPECT_EQ(lastWithdrawal().value("money").toString(), c.sent.at(i));
            // The withdrawal holds every form until its reload has answered: the next tap (or the
            // next case's reset service) comes after that.
            ASSERT_TRUE(waitForNoWriteHeld());
        }
        EXPECT_EQ(stub().requests("/finance/bank_recharge").size(), c.offered.size());
        tapBack(top());
        ASSERT_EQ(waitForTop<TWKExchangeCentreViewController>(), centre);
        tapBack(centre);
        ASSERT_EQ(waitForRoot(), root);
    }
}

// The fee is the amount times 1.05, shown with one decimal, and sending is allowed when the
// balance is at least that. 104.99 falls short of 105 for 100, while 105 is exactly enough. 315
// for 300 is beyond 105. A refused choice turns the button grey with the shortfall title.
TEST_F(ExchangeTest, EachChoiceShowsTheFeeAndTestsTheBalance)
{
    struct Case
    {
        const char *name;
        double balance;
        int button;
        QString fee;
        bool enabled;
    };
    const Case cases[] = {
        {"104.99 for 100", 104.99, 1, "实际扣除金额105.0金币", false},
        {"105 for 100", 105, 1, "实际扣除金额105.0金币", true},
        {"52.5 for 50", 52.5, 0, "实际扣除金额52.5金币", true},
        {"105 for 300", 105, 2, "实际扣除金额315.0金币", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserInfo::shareInstance()->setMoney(c.balance);
        openForm();
        const int rulesTop = rules()->y();
        tap(moneyButton(c.button));
        EXPECT_EQ(feeLine(), c.fee);
        // The fee line appears with the first choice and moves the rules down 20 pixels; later
        // choices keep that place.
        EXPECT_EQ(rules()->y(), rulesTop + 20) << "the fee line takes its place";
        EXPECT_EQ(form->selectedTag(), c.button);
        EXPECT_EQ(sendButton()->isEnabled(), c.enabled);
        EXPECT_EQ(sendButton()->currentTitle(), c.enabled ? "确认提现" : "金额不足");
        EXPECT_EQ(sendButton()->currentBackgroundColor(), c.enabled ? kExchangeAccent : kExchangeGrey);

        // A second choice moves nothing again and takes the border along.
        tap(moneyButton(3));
        EXPECT_EQ(rules()->y(), rulesTop + 20);
        EXPECT_EQ(form->selectedTag(), 3);
        tapBack(form);
        ASSERT_EQ(waitForRoot(), root);
    }
}

// The form's callback runs first, with the balance already 128.5 - 52.5 = 76 and the form still on
// top. The trade notification comes next, then the result page is pushed. The request sends the
// amount with its fee, the card's bind id, the member's id, a phone id and a signature. The result
// page shows the 50 without the fee. Root, form and result make three screens.
TEST_F(ExchangeTest, AWithdrawalLowersTheBalanceThenCallsBackThenPostsThenShowsTheResult)
{
    openForm();
    QStringList events;
    QObject observer;
    // top() is read inside each event, so the log records which screen was on top when each event
    // happened.
    form->handleAUsuaBlock([&] {
        events << QStringLiteral("callback %1 on %2").arg(UserInfo::shareInstance()->money()).arg(top()->objectName());
    });
    NotificationCenter::defaultCenter().addObserver(&observer, "NewTradeNotification", [&](const auto &) {
        events << QStringLiteral("notification on %1").arg(top()->objectName());
    });
    QObject::connect(
        navigation, &NavigationController::willShowViewController, &observer,
        [&](NavigationController *, ViewController *screen, bool) { events << "push " + screen->objectName(); });

    tap(moneyButton(0));
    tap(sendButton());
    auto *result = waitForTop<TWKExchangeDetailViewController>();
    ASSERT_TRUE(result);
    EXPECT_EQ(events,
              QStringList({"callback 76 on exchangeForm", "notification on exchangeForm", "push exchangeResult"}));
    EXPECT_DOUBLE_EQ(UserInfo::shareInstance()->money(), 128.5 - 52.5);

    const QJsonObject sent = lastWithdrawal();
    EXPECT_EQ(sent.value("money").toString(), "52.500000");
    EXPECT_EQ(sent.value("bind_bank_id").toString(), "501");
    EXPECT_EQ(sent.value("userid").toString(), "10086");
    EXPECT_FALSE(sent.value("phone_id").toString().isEmpty());
    EXPECT_FALSE(sent.value("sign_pwd").toString().isEmpty()) << "the stub checked the signature and took it";
    EXPECT_EQ(result->exchangeMoney(), 50);
    EXPECT_EQ(navigation->viewControllers().size(), 3) << "the form stays under the result";
}

// The first request is held. While isSending is true, a second click on the button and a direct
// exchangeNow call both send nothing. One request reaches the stub, and the balance drops by 105
// once.
TEST_F(ExchangeTest, ASecondTapWhileTheFirstIsOnItsWaySendsNothing)
{
    openForm();
    // The first withdrawal is answered once the second tap is done.
    ASSERT_TRUE(stub().setFault("/finance/bank_recharge", {{"action", "hold"}, {"times", 1}}));
    tap(moneyButton(1));
    tap(sendButton());
    EXPECT_TRUE(form->isSending());
    QTest::mouseClick(sendButton(), Qt::LeftButton, {}, sendButton()->rect().center(), 20);
    form->exchangeNow();
    ASSERT_TRUE(waitUntil([] { return !stub().requests("/finance/bank_recharge").isEmpty(); }));
    ASSERT_TRUE(stub().answerHeld());
    ASSERT_TRUE(waitForTop<TWKExchangeDetailViewController>());
    EXPECT_EQ(stub().requests("/finance/bank_recharge").size(), 1);
    EXPECT_DOUBLE_EQ(UserInfo::shareInstance()->money(), 128.5 - 105);
}

// Four ways a withdrawal can fail. A month with no count left is refused with an alert; a refusal
// without text shows the generic error overlay; a dropped connection shows the network overlay; a
// login taken over asks the shell for the other-login view. The form stays on top in each case.
// Only the dropped connection changes the balance, to the stub's 76, because the stub took the
// withdrawal before dropping.
TEST_F(ExchangeTest, ARefusedOrFailedWithdrawalKeepsTheBalanceAndTheForm)
{
    struct Case
    {
        const char *name;
        QJsonObject state;
        QJsonObject fault;
        QString alert;
        QString overlay;
        bool loggedOut = false;
        // The balance afterwards: kept, or loaded again when the answer was lost (the stub takes
        // the withdrawal before it drops the connection).
        double balance = 128.5;
    };
    const Case cases[] = {
        {"the quota is used up", {{"recharge_info", QJsonObject{{"latter_bank_num", "0"}}}}, {}, "本月次数已用完", ""},
        {"a refusal without a text", {}, {{"body", R"({"code":"3999"})"}}, "", "服务出现错误，请稍候再来提交！"},
        {"a dropped connection", {}, {{"action", "reset"}}, "", "网络环境不佳，请稍候重试！", false, 128.5 - 52.5},
        {"the account is in use elsewhere", {{"loginTakenOver", true}}, {}, "", "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A lost answer holds the withdrawal until its reload has answered: the next case resets
        // the service after that.
        ASSERT_TRUE(waitForNoWriteHeld());
        stub().reset();
        stub().setState(c.state);
        UserInfo::shareInstance()->setMoney(128.5); // as the stub's member has it
        if (!c.fault.isEmpty())
            stub().setFault("/finance/bank_recharge", c.fault);
        // The shell's call log is cleared so the logged-out check sees only this case's calls.
        shell->calls.clear();
        openForm();
        QStringList overlays;
        // Error overlays may close before the test looks, so a 10 ms timer collects each error
        // text while it shows.
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            if (StatusOverlay::isShowing() && StatusOverlay::mode() == StatusOverlay::Mode::Error)
                overlays << StatusOverlay::status();
        });
        sampler.start(10);
        tap(moneyButton(0));
        tap(sendButton());
        // Sending has ended when isSending is false; the alert, overlay and balance checks come
        // after that.
        ASSERT_TRUE(waitUntil([&] { return !form->isSending(); }));
        if (!c.alert.isEmpty()) {
            ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
            EXPECT_EQ(showingModalText(), c.alert);
            tapModalButton(0);
        }
        if (!c.overlay.isEmpty()) {
            EXPECT_TRUE(waitUntil([&] { return overlays.contains(c.overlay); }));
        }
        if (c.loggedOut) {
            EXPECT_TRUE(waitUntil([&] { return shell->calls.contains("showAnOtherLoginView"); }));
        }
        // qFuzzyCompare compares with a relative tolerance, so a balance reached through
        // arithmetic or a reload still matches.
        EXPECT_TRUE(waitUntil([&] { return qFuzzyCompare(UserInfo::shareInstance()->money(), c.balance); }))
            << UserInfo::shareInstance()->money();
        EXPECT_TRUE(waitForNoRequestRunning());
        EXPECT_EQ(top(), form);
        StatusOverlay::dismiss();
        tapBack(form);
        ASSERT_EQ(waitForRoot(), root);
    }
}

// After an answer that was lost (the service may or may not have taken the withdrawal) the form
// shows the balance and the month's count as the service holds them, before the member can send
// again: the same form, the figures reloaded.
TEST_F(ExchangeTest, AfterALostAnswerTheFormShowsTheReloadedBalanceAndCount)
{
    // Each fault applies once, and with "unhandled" the stub fails before taking the withdrawal.
    // When it was taken, the reload shows 76.00 with two used and two left. When it was not, it
    // shows 128.50 with one used and three left. Either way the form's own counts, 1 used of 3,
    // give way to the service's.
    struct Case
    {
        const char *name;
        QJsonObject fault;
        QString balance;
        QString count;
    };
    const QJsonObject status500{{"status", 500}, {"body", "{}"}, {"times", 1}};
    QJsonObject lostBeforeTheService = status500;
    lostBeforeTheService.insert("unhandled", true);
    const Case cases[] = {
        {"taken, then HTTP 500", status500, "账户余额76.00金币(1金币=1元)", "本月已转账2次，还可转账2次"},
        {"taken, then a dropped connection",
         {{"action", "reset"}, {"times", 1}},
         "账户余额76.00金币(1金币=1元)",
         "本月已转账2次，还可转账2次"},
        {"not taken, HTTP 500", lostBeforeTheService, "账户余额128.50金币(1金币=1元)", "本月已转账1次，还可转账3次"},
        {"taken, then an empty 200",
         {{"body", ""}, {"times", 1}},
         "账户余额76.00金币(1金币=1元)",
         "本月已转账2次，还可转账2次"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitForNoWriteHeld()) << "the last case's withdrawal settles";
        stub().reset();
        UserInfo::shareInstance()->setMoney(128.5); // as the stub's member has it
        stub().setFault("/finance/bank_recharge", c.fault);
        openForm();
        auto *balance = form->findChild<RichTextLabel *>(QStringLiteral("balanceLabel"));
        ASSERT_TRUE(balance);
        tap(moneyButton(0));
        tap(sendButton());
        EXPECT_TRUE(waitUntil([&] { return richText(balance) == c.balance; })) << richText(balance).toStdString();
        EXPECT_TRUE(waitUntil([&] { return rules()->text().contains(c.count); })) << rules()->text().toStdString();
        OperatorCenter *center = OperatorCenter::shareInstance();
        // The rules label height is the text measured at 15 or 13 points, depending on the
        // system-font setting, rounded up.
        EXPECT_EQ(rules()->height(), qCeil(center->textHeightForWidth(
                                         rules()->width(), center->getFontWithSystem() ? 15 : 13, rules()->text())))
            << "the rules keep their measured height";
        // The balance line stays whole at its right edge whatever the amount's width.
        EXPECT_EQ(balance->geometry().right(), form->width() - 11);
        // displayedText equal to the whole text shows the line is not cut short.
        EXPECT_EQ(balance->displayedText(), c.balance);
        EXPECT_TRUE(waitForNoRequestRunning());
        EXPECT_EQ(stub().requests("/finance/bank_recharge").size(), 1);
        EXPECT_EQ(top(), form) << "no result page for an outcome nobody knows";
        // The chosen amount is tested against the balance the service holds.
        EXPECT_TRUE(waitUntil([&] { return sendButton()->isEnabled(); }));
        EXPECT_EQ(form->selectedTag(), 0);
        saveScreen(QStringLiteral("exchange_after_lost_answer"));
        StatusOverlay::dismiss();
        tapBack(form);
        ASSERT_EQ(waitForRoot(), root);
    }
}

// The centre under the form shows the balance the reload brought too.
TEST_F(ExchangeTest, BackFromALostWithdrawalTheCentreShowsTheReloadedBalance)
{
    // The form opened over the centre reloads after the lost answer, and the centre shows the new
    // 76.00 on return.
    openCentre();
    EXPECT_EQ(balanceLine(), "可提现金额：128.50金币");
    stub().setFault("/finance/bank_recharge", {{"status", 500}, {"body", "{}"}, {"times", 1}});
    openForm();
    tap(moneyButton(0));
    tap(sendButton());
    auto *balance = form->findChild<RichTextLabel *>(QStringLiteral("balanceLabel"));
    ASSERT_TRUE(waitUntil([&] { return richText(balance) == "账户余额76.00金币(1金币=1元)"; }));
    StatusOverlay::dismiss();
    tapBack(form);
    ASSERT_EQ(waitForTop<TWKExchangeCentreViewController>(), centre);
    EXPECT_EQ(balanceLine(), "可提现金额：76.00金币");
    EXPECT_EQ(stub().requests("/finance/bank_recharge").size(), 1);
}

// The phone top-up sends to its own endpoint without a bind id. Its account field shows the
// member's phone, and its button keeps one title before and after a choice. 100 with its fee is
// 105, so the balance falls from 128.5 to 23.5.
TEST_F(ExchangeTest, ThePhoneTopUpUsesItsOwnTextsAmountsAndRequest)
{
    UserInfo::shareInstance()->setMoney(128.5); // as the stub's member has it
    openForm(ExchangeTexts::PhoneTopUp);
    EXPECT_EQ(form->findChild<QVNavigationBar *>()->title(), "话费充值");
    EXPECT_EQ(form->findChild<QLineEdit *>("accountField")->text(), "13800138000");
    ASSERT_EQ(form->aryMoneyBts().size(), 2);
    EXPECT_EQ(moneyButton(1)->title(), "100元");
    EXPECT_EQ(rules()->text(), ExchangeTexts::rulesText(ExchangeTexts::PhoneTopUp, 1, 3));
    EXPECT_EQ(sendButton()->title(), "立即充值");
    tap(moneyButton(1));
    EXPECT_EQ(sendButton()->currentTitle(), "立即充值");
    tap(sendButton());
    ASSERT_TRUE(waitForTop<TWKExchangeDetailViewController>());
    const QJsonObject sent = lastWithdrawal(QStringLiteral("/finance/mobile_recharge"));
    EXPECT_EQ(sent.value("money").toString(), "105.000000");
    EXPECT_FALSE(sent.contains("bind_bank_id"));
    EXPECT_TRUE(stub().requests("/finance/bank_recharge").isEmpty());
    // Lowered at the answer, and as the service holds it once the home data is loaded again.
    EXPECT_DOUBLE_EQ(UserInfo::shareInstance()->money(), 23.5);
    // Once the held top-up is released, the home data loads and the balance still reads 23.5.
    EXPECT_TRUE(waitForNoWriteHeld()) << "the top-up is still held";
    EXPECT_GE(stub().requests("user/load_home").size(), 1);
    EXPECT_DOUBLE_EQ(UserInfo::shareInstance()->money(), 23.5);
}

// ---- Through the centre ---------------------------------------------------------------------

TEST_F(ExchangeTest, TwoWithdrawalsFromOneCentreEachShowTheNewBalance)
{
    // Two 50 withdrawals from one centre: 128.5 - 52.5 = 76, then 76 - 52.5 = 23.5. Each new
    // balance shows on the centre while the result page is on top. Back from the result skips the
    // form, leaving root and centre. The quota loads three times: once for the centre and once per
    // withdrawal's reload.
    openCentre();
    for (const double expected : {76.0, 23.5}) {
        SCOPED_TRACE(expected);
        // The form opened again takes a tap once the last withdrawal has settled.
        ASSERT_TRUE(waitForNoWriteHeld());
        tapCentreRow(centre, {0, 0});
        form = waitForTop<TWKExchangeViewController>();
        ASSERT_TRUE(form);
        tap(moneyButton(0));
        tap(sendButton());
        auto *result = waitForTop<TWKExchangeDetailViewController>();
        ASSERT_TRUE(result);
        EXPECT_EQ(balanceLine(), QStringLiteral("可提现金额：%1金币").arg(expected, 0, 'f', 2));
        if (expected > 50)
            saveScreen("exchange_result");
        tapBack(result);
        ASSERT_EQ(waitForTop<TWKExchangeCentreViewController>(), centre) << "back past the form";
        EXPECT_EQ(navigation->viewControllers().size(), 2);
    }
    // The centre loads the quota once; each withdrawal's form loads it again with the balance
    // before the withdrawal lets go.
    EXPECT_TRUE(waitForNoWriteHeld()) << "a withdrawal is still held";
    EXPECT_EQ(stub().requests("/finance/get_recharge_info").size(), 3);
    EXPECT_EQ(stub().requests("/finance/bank_recharge").size(), 2);
}

// The clock is set only around building and pushing the page, and reset before the local
// ManualClock goes out of scope. The date is shown by calendar year; a week-based year would print
// the next year here.
TEST_F(ExchangeTest, TheResultPageDatesTheRequestByTheCalendarYear)
{
    // 28 December 2026 falls in the first week of 2027.
    ManualClock clock(QDateTime(QDate(2026, 12, 28), QTime(10, 0)));
    Clock::setCurrent(&clock);
    auto *result = new TWKExchangeDetailViewController;
    result->setExchangeMoney(50);
    push(result);
    Clock::setCurrent(nullptr);
    EXPECT_EQ(result->findChild<QVNavigationBar *>()->title(), "兑换记录");
    EXPECT_EQ(exchangePlainText(result->findChild<QLabel *>("resultLabel")),
              "您的提现已经成功提交!\n平台预计在2个工作日内完成审核并转账\n提现金额 : 50元\n申请时间 : 2026-12-28");
    // Without a centre below, back stays.
    tapBack(result);
    // The wait gives a pop time to happen before checking that none did.
    QTest::qWait(100);
    EXPECT_EQ(top(), result);
}

// Places the test's navigation, with its own root, as the second of two tabs and selects it, so
// screens push there. shell->tabs lets the shell switch tabs.
class ExchangeTabsTest : public ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        if (HasFatalFailure())
            return;
        tabs = new QVTabBarController;
        home = new CustomViewController;
        home->setObjectName("home");
        root = new CustomViewController;
        root->setObjectName("root");
        navigation = new NavigationController(root);
        tabs->setTabItemsInfo(
            {{{kTabItemInfoTitleKey, QStringLiteral("主页")}}, {{kTabItemInfoTitleKey, QStringLiteral("我")}}});
        tabs->setViewControllers({new NavigationController(home), navigation});
        window->setRootViewController(tabs);
        tabs->setSelectedIndex(1);
        shell->tabs = tabs;
    }

    QVTabBarController *tabs = nullptr;
    CustomViewController *home = nullptr;
};

// The back-to-home button empties the stack to its root while the tab stays on 1. About 0.3 s
// later the shell selects tab 0, once. The 290 ms bound leaves slack for timer timing.
TEST_F(ExchangeTabsTest, BackToTheHomePageEmptiesTheStackThenSelectsTheHomeTab)
{
    openCentre();
    openForm();
    auto *result = new TWKExchangeDetailViewController;
    result->setExchangeMoney(100);
    push(result);
    QElapsedTimer clock;
    clock.start();
    tap(result->findChild<StateButton *>("backToMainButton"));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    ASSERT_TRUE(waitUntil([&] { return tabs->selectedIndex() == 0; }));
    EXPECT_GE(clock.elapsed(), 290) << "the home tab follows 0.3 s later";
    ASSERT_EQ(waitForRoot(), root);
    EXPECT_EQ(shell->calls, QStringList{"selectTab 0"});
    EXPECT_EQ(navigation->viewControllers().size(), 1);
}

} // namespace

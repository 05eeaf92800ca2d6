/*
 * Tests for the member's own page in the fourth tab, driven through the fixture's helpers against
 * the stub service: its rows and icons, the binding rows' texts and colours, the unread badge, the
 * screen each row pushes, and the redraw after each member-state refresh. The helpers at the top
 * build QQ, bank-card and Taobao records for UserInfo's setters and read a label's colour out of
 * its style sheet. Cases run in order inside one test, so a later case sees what an earlier one
 * left on the page.
 */
#include "metestsupport.h"

#include "account/memberrecords.h"
#include "account/userinfo.h"
#include "app/maininterface.h"
#include "earnings/bindbankcardviewcontroller.h"
#include "foundation/screenkit/badgeview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/tabbar/qvtabbarcontroller.h"
#include "foundation/screenkit/tableviewcell.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/util/operatorcenter.h"
#include "me/mymessageviewcontroller.h"
#include "me/option_store.h"
#include "me/userinfoviewcontroller.h"
#include "platform/notificationcenter.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include <optional>

namespace {

// Colour of a binding row that still needs the member's action: unbound or rejected.
const QString kRed = QStringLiteral("#ff0000");
// QColor::name gives the "#rrggbb" form, seven characters, the same length colourOf cuts out of a
// style sheet.
const QString kGrey = QColor::fromRgbF(0.5686, 0.5686, 0.5686).name();

// A null state stands for no QQ record at all (nullopt); any other state is stored as given,
// blanks included, so " 2" reaches the page untrimmed.
std::optional<qqInfoModel> qqRecord(const char *state)
{
    if (!state)
        return std::nullopt;
    qqInfoModel record;
    record.qq = QStringLiteral("12345678");
    record.state = QString::fromLatin1(state);
    return record;
}

// Same rule as qqRecord: null means the member has no card record.
std::optional<bankCardModel> cardRecord(const char *state)
{
    if (!state)
        return std::nullopt;
    bankCardModel record;
    record.bank_name = QStringLiteral("中国工商银行");
    record.state = QString::fromLatin1(state);
    return record;
}

// Each account gets state "1"; a count of 0 gives an empty list, which the cases expect to read as
// unbound.
QList<TaobaoInfoModel> taobaoAccounts(int count)
{
    QList<TaobaoInfoModel> accounts;
    for (int i = 0; i < count; ++i) {
        TaobaoInfoModel account;
        account.taobao_account = QStringLiteral("买家%1").arg(i);
        account.state = QStringLiteral("1");
        accounts.append(account);
    }
    return accounts;
}

// Takes the first '#' and the six characters after it, e.g. "color: #ff0000;" gives "#ff0000";
// with no '#' it returns an empty string, which matches neither kRed nor kGrey.
QString colourOf(const QLabel *label)
{
    const QString sheet = label->styleSheet();
    const qsizetype at = sheet.indexOf(QLatin1Char('#'));
    return at < 0 ? QString() : sheet.mid(at, 7);
}

class UserPageTest : public MeScreenTest
{};

// Opening the page comes first; the refresh through getData then fills the info labels from the
// stub's member.
TEST_F(UserPageTest, ElevenRowsInFiveSectionsWithTheirIconsAndTheMemberFromTheService)
{
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    EXPECT_EQ(page->aryTitles(), (QList<QStringList>{{"用户名"},
                                                     {"可提现金额"},
                                                     {"收徒排名", "收徒明细", "我的消息", "新手教程", "帮助中心"},
                                                     {"QQ号", "淘宝账号", "银行卡"},
                                                     {"设置"}}));
    // 64 + (667 - 114) = 617, so the table leaves 50 points free at the bottom of the 667-point
    // screen.
    EXPECT_EQ(page->infoTable()->geometry(), QRect(0, 64, 375, 667 - 114)) << "above the tab bar";
    EXPECT_EQ(page->infoTable()->rectForRowAtIndexPath({0, 0}).height(), 60);
    EXPECT_EQ(page->infoTable()->rectForRowAtIndexPath({2, 1}).height(), 44);

    // Every icon is drawn for the application.
    for (int section = 1; section < page->aryImages().size(); ++section) {
        // The loop starts at section 1; a null image here means an icon name with no image behind
        // it.
        for (const QString &image : page->aryImages().at(section)) {
            SCOPED_TRACE(image.toStdString());
            EXPECT_FALSE(bundleImage(image).isNull());
        }
    }

    // The member state's refresh redraws the page from the service's data.
    UserInfo::shareInstance()->getData();
    // getData answers asynchronously, so the balance text is the signal that the redraw happened;
    // the other labels are then read without a wait.
    ASSERT_TRUE(waitUntil([&] { return infoOf("可提现金额") && infoOf("可提现金额")->text() == "128.50"; }));
    EXPECT_EQ(infoOf("QQ号")->text(), "已绑定");
    EXPECT_EQ(infoOf("淘宝账号")->text(), "已绑定");
    EXPECT_EQ(infoOf("银行卡")->text(), "已绑定");
    // Rows with no status of their own keep their info label hidden.
    for (const char *hidden : {"收徒排名", "收徒明细", "我的消息", "新手教程", "帮助中心", "设置"})
        EXPECT_FALSE(infoOf(hidden)->isVisible()) << hidden;
    TableViewCell *nameCell = cellTitled("用户名");
    ASSERT_TRUE(nameCell);
    EXPECT_EQ(nameCell->findChild<QLabel *>("userNameLabel")->text(), "用户名 : 13800138000");
    auto *avatar = nameCell->findChild<RZImageView *>("avatar");
    ASSERT_TRUE(avatar);
    EXPECT_TRUE(avatar->allInfoDic().value(RZImageViewExternKeyImageURL).toString().endsWith("images/head_10086.png"));
    // Scrolls to the top so the name row is in view while the picture loads and the screen is
    // saved.
    page->infoTable()->setContentOffset(page->infoTable()->minimumContentOffset());
    EXPECT_TRUE(waitUntil([&] { return !avatar->isLoading(); })) << "the head picture arrives";
    saveScreen("me_user_page");
}

TEST_F(UserPageTest, AMemberWithoutHeadPictureShowsThePlaceholder)
{
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    auto *avatar = cellTitled("用户名")->findChild<RZImageView *>("avatar");
    ASSERT_TRUE(avatar);
    // No refresh has run yet, so the page drawn at opening has no picture address and shows the
    // bundled placeholder.
    EXPECT_TRUE(avatar->allInfoDic().isEmpty()) << "no address to load";
    EXPECT_EQ(avatar->image().toImage(), bundleImage("userImg").toImage());
}

TEST_F(UserPageTest, TheBindingRowsShowTheirStates)
{
    struct Case
    {
        const char *name;
        const char *qq;
        int taobao;
        const char *card;
        const char *qqText;
        bool qqRed;
        const char *taobaoText;
        bool taobaoRed;
        const char *cardText;
        bool cardRed;
    };
    // Each refresh redraws from the records alone: a card seen before does not keep the row bound.
    const Case cases[] = {
        {"nothing bound", nullptr, 0, nullptr, "未绑定", true, "未绑定", true, "未绑定", true},
        {"qq rejected", "2", 0, nullptr, "审核不通过", true, "未绑定", true, "未绑定", true},
        {"all bound", "1", 2, "1", "已绑定", false, "已绑定", false, "已绑定", false},
        {"qq and card under review", "0", 1, "0", "已绑定", false, "已绑定", false, "已绑定", false},
        {"card rejected", nullptr, 1, "2", "未绑定", true, "已绑定", false, "审核不通过", true},
        {"states as text with blanks", " 2", 1, "2 ", "审核不通过", true, "已绑定", false, "审核不通过", true},
        {"the card gone again", nullptr, 0, nullptr, "未绑定", true, "未绑定", true, "未绑定", true},
    };
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    UserInfo *member = UserInfo::shareInstance();
    for (const Case &c : cases) {
        // Cases build on one another: "the card gone again" follows a rejected card, proving the
        // row does not stay bound; state "0" (under review) reads as bound like "1".
        SCOPED_TRACE(c.name);
        member->setQqInfo(qqRecord(c.qq));
        member->setAryTaobaoInfo(taobaoAccounts(c.taobao));
        member->setBankCardInfo(cardRecord(c.card));
        // Posting the notification redraws from the records set just above, with no request to the
        // service.
        NotificationCenter::defaultCenter().postNotificationName(kUserinfoRefreshNotification);
        ASSERT_TRUE(waitUntil([&] { return infoOf("QQ号") && infoOf("QQ号")->text() == QString::fromUtf8(c.qqText); }));
        EXPECT_EQ(colourOf(infoOf("QQ号")), c.qqRed ? kRed : kGrey);
        EXPECT_EQ(infoOf("淘宝账号")->text(), QString::fromUtf8(c.taobaoText));
        EXPECT_EQ(colourOf(infoOf("淘宝账号")), c.taobaoRed ? kRed : kGrey);
        EXPECT_EQ(infoOf("银行卡")->text(), QString::fromUtf8(c.cardText));
        EXPECT_EQ(colourOf(infoOf("银行卡")), c.cardRed ? kRed : kGrey);
    }
}

TEST_F(UserPageTest, TheUnreadBadgeFollowsTheServiceCountWithoutCap)
{
    struct Case
    {
        const char *unread;
        bool shown;
        const char *text;
    };
    const Case cases[] = {{"0", false, ""}, {"1", true, "1"}, {"150", true, "150"}};
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unread);
        // The count is sent as a string; the member's count must come out as its integer value.
        stub().setState(QJsonObject{{"member", QJsonObject{{"isnoread_num", c.unread}}}});
        UserInfo::shareInstance()->getMessageCount();
        // The count's reply has been handled: a count of 0 is the one the member had before.
        ASSERT_TRUE(waitForNoRequestRunning());
        ASSERT_EQ(UserInfo::shareInstance()->messageCount(), QByteArray(c.unread).toInt());
        const auto badgeShown = [this] {
            TableViewCell *cell = cellTitled("我的消息");
            auto *badge = cell ? cell->findChild<BadgeView *>("messageBadge") : nullptr;
            return badge && badge->isVisible() ? badge : nullptr;
        };
        if (!c.shown) {
            QTest::qWait(20); // the notification's redraw, which must show no badge
            EXPECT_FALSE(badgeShown());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return badgeShown() && badgeShown()->badgeText() == QString::fromLatin1(c.text); }))
            << "the notification's redraw";
        TableViewCell *cell = cellTitled("我的消息");
        BadgeView *badge = badgeShown();
        // Centred 20 points after the title's text, in the middle of the row.
        auto *title = cell->findChild<QLabel *>("titleLbl");
        // 44 is the row height, so the badge's vertical centre is expected 22 points below the
        // title's top; e.g. a title at (15, 0) with text 60 wide puts the centre at (95, 22). One
        // point of slack covers rounding.
        const qreal textWidth = OperatorCenter::shareInstance()->textWidthForHeight(44, 15, "我的消息");
        const QPointF expected = QPointF(title->geometry().topLeft()) + QPointF(textWidth + 20, 22);
        EXPECT_NEAR(badge->badgeFrame().center().x(), expected.x(), 1);
        EXPECT_NEAR(badge->badgeFrame().center().y(), expected.y(), 1);
        if (QByteArray(c.unread) == "150")
            saveScreen("me_user_page_badge_150");
    }
}

TEST_F(UserPageTest, EveryRowPushesItsScreenWithTheTabBarHidden)
{
    struct Case
    {
        const char *row;
        const char *className;
        const char *title;
    };
    const Case cases[] = {
        {"用户名", "UserImageViewController", "我"},
        {"可提现金额", "TWKExchangeCentreViewController", ""},
        {"收徒排名", "ApprenticeRankingViewController", "收徒排名"},
        {"收徒明细", "MyDetailsViewController", "收徒明细"},
        {"我的消息", "MyMessageViewController", "我的消息"},
        {"新手教程", "TWKCustemWebViewController", "新手教程"},
        {"帮助中心", "TWKCustemWebViewController", "帮助中心"},
        {"QQ号", "TWKBindQQViewController", "绑定QQ号码"},
        {"淘宝账号", "TWKTaobaoAccountListViewController", ""},
        {"银行卡", "BindBankCardViewController", ""},
        {"设置", "Option_store", "设置"},
    };
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    const QString apiRoot = stub().baseUrl().toString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_NO_FATAL_FAILURE(tapRowTitled(QString::fromUtf8(c.row)));
        // The new screen is checked only once it is on top and the push has finished.
        ASSERT_TRUE(waitUntil([&] { return meTop() != page.data() && !meNavigation()->isTransitioning(); }));
        auto *screen = qobject_cast<CustomViewController *>(meTop());
        ASSERT_TRUE(screen);
        EXPECT_STREQ(screen->metaObject()->className(), c.className);
        // An empty expected title means the screen's title is not checked.
        if (*c.title) {
            EXPECT_EQ(screen->title(), QString::fromUtf8(c.title));
        }
        EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
        // The ranking alone hands nothing back.
        EXPECT_EQ(bool(screen->usuaBlock()), QByteArray(c.row) != "收徒排名");
        if (auto *web = qobject_cast<TWKCustemWebViewController *>(screen)) {
            // Every web screen reached from this page is expected to use left-button type 1.
            EXPECT_EQ(web->leftButtonType(), 1);
            if (QByteArray(c.row) == "新手教程") {
                EXPECT_EQ(web->urlStr(), apiRoot + "web/init_xinshou_jc");
                // The two guide pages expect cache policy 2; the else branch's message list
                // expects 1.
                EXPECT_EQ(web->cachePolicy(), 2u);
            } else if (QByteArray(c.row) == "帮助中心") {
                EXPECT_TRUE(web->urlStr().startsWith(apiRoot + "web/load_help?platform=ios&sign_pwd="));
                EXPECT_EQ(web->cachePolicy(), 2u);
            } else {
                // Reached by the other web screen in the cases, the message row's, whose address
                // must carry the member's id 10086.
                EXPECT_TRUE(web->urlStr().startsWith(apiRoot + "message/init_message_list?"));
                EXPECT_TRUE(web->urlStr().contains("userid=10086"));
                EXPECT_EQ(web->cachePolicy(), 1u);
            }
        }
        // Pops without animation so backOnUserPage only waits for the page to be on top again.
        meNavigation()->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(backOnUserPage());
    }
}

// Each refresh of the member state redraws every row from it, also when the service stops sending
// a record: nothing shown before outlives the data it came from.
TEST_F(UserPageTest, EveryRowRedrawsFromTheMemberStateAfterEachRefresh)
{
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    const QJsonObject rejected{{"qq", "12345678"}, {"state", "2"}};
    const QJsonObject card{
        {"bank_name", QStringLiteral("中国工商银行")}, {"card_id", "6222020200112233"}, {"state", "1"}};
    const QJsonArray accounts{QJsonObject{{"id", "301"}, {"taobao_account", QStringLiteral("买家")}, {"state", "1"}}};
    struct Case
    {
        const char *name;
        QJsonObject home;
        const char *balance;
        const char *qq;
        const char *taobao;
        const char *bankCard;
        bool headPicture;
    };
    // Order matters: the second case drops every record and the picture after the first bound them
    // all, and the fourth drops only the card. The expected balances show "-0.001" as "0.00", and
    // 99999999999999999999 as the 32-bit float nearest 10^20, printed with two decimals.
    const Case cases[] = {
        {"everything bound",
         {{"balance", "128.50"},
          {"bind_qq_info", QJsonObject{{"qq", "12345678"}, {"state", "1"}}},
          {"bind_taobao_data", accounts},
          {"bind_bank_info", card},
          {"user_info", QJsonObject{{"head_pic", QString(stub().baseUrl().toString() + "images/head_10086.png")}}}},
         "128.50",
         "已绑定",
         "已绑定",
         "已绑定",
         true},
        {"the bindings and the picture gone", {{"balance", "-0.001"}}, "0.00", "未绑定", "未绑定", "未绑定", false},
        {"bound again, QQ and card rejected",
         {{"balance", "99999999999999999999"},
          {"bind_qq_info", rejected},
          {"bind_taobao_data", accounts},
          {"bind_bank_info", QJsonObject{{"bank_name", QStringLiteral("中国工商银行")}, {"state", "2"}}}},
         "100000002004087734272.00",
         "审核不通过",
         "已绑定",
         "审核不通过",
         false},
        {"the card alone gone",
         {{"balance", "7"}, {"bind_qq_info", rejected}, {"bind_taobao_data", accounts}},
         "7.00",
         "审核不通过",
         "已绑定",
         "未绑定",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the stub's whole home reply, so a record left out is absent, not kept
        // from the previous case.
        stub().setState(QJsonObject{{"member", QJsonObject{{"load_home", c.home}}}});
        UserInfo::shareInstance()->getData();
        ASSERT_TRUE(waitUntil(
            [&] { return infoOf("可提现金额") && infoOf("可提现金额")->text() == QString::fromUtf8(c.balance); }));
        EXPECT_EQ(infoOf("QQ号")->text(), QString::fromUtf8(c.qq));
        EXPECT_EQ(infoOf("淘宝账号")->text(), QString::fromUtf8(c.taobao));
        EXPECT_EQ(infoOf("银行卡")->text(), QString::fromUtf8(c.bankCard));
        // Only a bound card is grey; unbound and rejected are both red.
        EXPECT_EQ(colourOf(infoOf("银行卡")), QByteArray(c.bankCard) == "已绑定" ? kGrey : kRed);
        auto *avatar = cellTitled("用户名")->findChild<RZImageView *>("avatar");
        ASSERT_TRUE(avatar);
        // An empty info dictionary means no picture address was set, exactly when the reply has no
        // head picture.
        EXPECT_EQ(avatar->allInfoDic().isEmpty(), !c.headPicture);
    }
}

// A binding made on the bank-card screen shows at once, before the member state has the card.
TEST_F(UserPageTest, ABankCardJustBoundReadsBoundAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    EXPECT_EQ(infoOf("银行卡")->text(), "未绑定");
    // A member without a card, whose refresh after the binding never answers.
    stub().setState(QJsonObject{{"member", QJsonObject{{"load_home", QJsonObject()}}}});
    ASSERT_TRUE(stub().setFault("user/load_home", QJsonObject{{"action", "hang"}}));
    ASSERT_NO_FATAL_FAILURE(tapRowTitled("银行卡"));
    auto *form = waitForTop<BindBankCardViewController>();
    ASSERT_TRUE(form);
    EXPECT_FALSE(form->stateResult());
    // Fills the form through the controller's choice methods and its named fields, as the pickers
    // and the member would.
    form->bankChosen(QStringLiteral("中国工商银行"), QStringLiteral("102"));
    form->cityChosen(QStringLiteral("浙江省"), QStringLiteral("杭州市"));
    form->branchChosen(QStringLiteral("中国工商银行杭州上城支行"), QStringLiteral("1021010001"));
    form->findChild<FormTextField *>("nameTfd")->setText(QStringLiteral("张三"));
    form->findChild<FormTextField *>("cardNumber")->setText(QStringLiteral("6222 0202 0011 2233"));
    tap(form->findChild<StateButton *>("saveButton"));
    // Saving goes through the service before the form pops, hence the longer wait.
    ASSERT_TRUE(backOnUserPage(8000));
    EXPECT_TRUE(page->stateResult());
    // The member state still has no card: the bound text comes from the page alone.
    EXPECT_FALSE(UserInfo::shareInstance()->bankCardInfo().has_value());
    EXPECT_EQ(infoOf("银行卡")->text(), "已绑定");
    EXPECT_EQ(colourOf(infoOf("银行卡")), kGrey);
    // Lets later requests to load_home be answered again.
    stub().clearFault("user/load_home");
}

TEST(MainInterfaceTabs, TheFourthTabIsTheUserPage)
{
    // Builds the main interface with no parent; the test deletes it at the end.
    QVTabBarController *tabs = MainInterface::build(nullptr);
    const QList<ViewController *> pages = tabs->viewControllers();
    ASSERT_EQ(pages.size(), 4);
    // The fourth tab is a navigation controller whose root is expected to be the user page.
    auto *navigation = qobject_cast<NavigationController *>(pages.at(3));
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(qobject_cast<UserInfoViewController *>(navigation->topViewController()));
    delete tabs;
}

} // namespace

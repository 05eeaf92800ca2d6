/*
 * Tests the two bank pickers and the area picker against the stub service. BankNameViewController
 * lists banks; with setIsSonBank and a bank, province and city it lists that bank's branches
 * instead and offers a search field. AreaViewController lists provinces from the bundled area
 * list, then asks the service about the chosen province. Each picker gets a callback that appends
 * what it hands back to handedBack and is then pushed. The tests tap rows, type into the search or
 * tap back, and check the rows, the overlay, any modal, the requests the stub saw, and that the
 * stack returns to root.
 */
#include "earningstestsupport.h"

#include "earnings/areaviewcontroller.h"
#include "earnings/banknameviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/util/arealist.h"
#include "support/modaltesting.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QPointer>
#include <QTest>

namespace {

using HandBack = QPair<QString, QString>;

// The text expected when a bank-list request fails and the reply carries no usable message.
const QString kPickerFailure = QStringLiteral("要么网掉了要么服务器崩了～");

// A null number or name leaves that key out; bank(nullptr, "x") is an entry with no bank_num.
QJsonObject bank(const char *number, const char *name)
{
    QJsonObject item;
    if (number)
        item.insert("bank_num", QString::fromUtf8(number));
    if (name)
        item.insert("bank_name", QString::fromUtf8(name));
    return item;
}

QJsonObject branch(const QString &name, const QString &id)
{
    // id and bank_num are the same for every branch and only the name and bank_id vary, so a
    // hand-back shows exactly which row was taken.
    return {{"id", 7}, {"kid_bank_name", name}, {"bank_id", id}, {"bank_num", "102"}};
}

class BankPickerTest : public EarningsScreenTest
{
protected:
    BankNameViewController *openBanks()
    {
        auto *picker = new BankNameViewController;
        // The callback is set before the push, so it is in place by the time any row can be
        // tapped.
        picker->getBankName([this](const QString &name, const QString &number) { handedBack.append({name, number}); });
        push(picker);
        return picker;
    }

    BankNameViewController *openBranches(const QString &number, const QString &name, const QString &province,
                                         const QString &city)
    {
        auto *picker = new BankNameViewController;
        // The branch request sends these four values, as a test below checks, so all four are set
        // before the push.
        picker->setIsSonBank(true);
        picker->setBankNum(number);
        picker->setBankName(name);
        picker->setProvince(province);
        picker->setCity(city);
        picker->getBankName([this](const QString &branchName, const QString &id) {
            handedBack.append({branchName, id});
        });
        push(picker);
        return picker;
    }

    static TableView *table(QWidget *screen, const char *name = "table")
    {
        // Tables are found by object name; the area picker's table is named "areaTable".
        return screen->findChild<TableView *>(QLatin1String(name));
    }

    bool waitForOverlayToSettle()
    {
        // Called before screenshots and taps, so an overlay that is still showing or fading out
        // does not cover the list.
        return waitUntil([] { return !StatusOverlay::isShowing(); });
    }

    QList<HandBack> handedBack;
};

TEST_F(BankPickerTest, TheBanksComeInReplyOrderAndTheTappedOneIsHandedBackWithItsNumber)
{
    // There are six entries. Two are complete, one has no number, one has no name, one is not an
    // object, and one has a numeric bank_num. The expected lists drop the nameless entry and the
    // non-object, and turn 105 into text.
    stub().setState(
        {{"banks", QJsonArray{bank("102", "中国工商银行"), bank("308", "招商银行"), bank(nullptr, "无号银行"),
                              bank("999", nullptr), QStringLiteral("not an object"),
                              QJsonObject{{"bank_num", 105}, {"bank_name", "中国建设银行"}}}}});
    BankNameViewController *picker = openBanks();
    EXPECT_EQ(picker->findChild<QVNavigationBar *>()->title(), "请选择开户银行");
    // Rows appear only after the reply, so the test waits on the count of parsed banks.
    ASSERT_TRUE(waitUntil([&] { return picker->bankArr().size() == 4; }));
    EXPECT_EQ(rowTexts(table(picker)), QStringList({"中国工商银行", "招商银行", "无号银行", "中国建设银行"}));
    EXPECT_EQ(picker->bankIdArr(), QStringList({"102", "308", "", "105"}))
        << "names and numbers stay paired: a bank without a number gets an empty one";
    EXPECT_TRUE(waitForOverlayToSettle());
    saveScreen("bank_picker_banks");

    const QJsonObject sent = stub().lastRequest("/user/sel_bank_info");
    EXPECT_EQ(sent.value("method").toString(), "POST");
    // The params are empty: the bank list is asked for with no parameters and no signature.
    EXPECT_TRUE(sent.value("params").toObject().isEmpty()) << "no parameter, no signature";

    // Row 1 is the second bank, and the hand-back must pair its name with its own number.
    ASSERT_TRUE(tapRow(table(picker), 1));
    EXPECT_EQ(handedBack, QList<HandBack>({{"招商银行", "308"}}));
    EXPECT_EQ(waitForRoot(), root) << "the picker pops after the hand-back";
}

TEST_F(BankPickerTest, AListThatCannotBeHadShowsWhyAndStaysEmpty)
{
    struct Case
    {
        const char *name;
        QJsonObject fault;
        QString shown;
    };
    // Each case makes the bank list fail. A message in the reply is shown as it is; otherwise the
    // fixed failure text appears. Even the 5000 code only shows its message.
    const Case cases[] = {
        {"refusal", {{"body", R"({"code":"3001","message":"银行列表维护中"})"}}, "银行列表维护中"},
        {"refusal without a message", {{"body", R"({"code":"3001"})"}}, kPickerFailure},
        {"forced-logout code", {{"body", R"({"code":"5000","message":"账号异常"})"}}, "账号异常"},
        {"empty body", {{"body", ""}}, kPickerFailure},
        {"connection reset", {{"action", "reset"}}, kPickerFailure},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fault is set before the picker opens, because the request goes out when the picker
        // is pushed.
        ASSERT_TRUE(stub().setFault("/user/sel_bank_info", c.fault));
        BankNameViewController *picker = openBanks();
        ASSERT_TRUE(waitUntil([] { return StatusOverlay::mode() == StatusOverlay::Mode::Error; }));
        EXPECT_EQ(StatusOverlay::status(), c.shown);
        EXPECT_TRUE(waitForOverlayToSettle());
        EXPECT_EQ(table(picker)->numberOfRowsInSection(0), 0);
        // Back pops the empty picker without any hand-back.
        tapBack(picker);
        EXPECT_EQ(waitForRoot(), root);
        EXPECT_TRUE(handedBack.isEmpty());
        EXPECT_TRUE(shell->calls.isEmpty()) << "no picker request logs the member out";
    }
}

TEST_F(BankPickerTest, TheBranchesOfABankInACityAreAskedForUnsignedAndHandedBackWithTheirId)
{
    // No stub state is set, so the branches come from the stub's own data for this bank and city.
    BankNameViewController *picker = openBranches("102", "中国工商银行", "浙江省", "杭州市");
    EXPECT_EQ(picker->findChild<QVNavigationBar *>()->title(), "请选择开户支行");
    ASSERT_TRUE(waitUntil([&] { return !picker->sonBankArr().isEmpty(); }));
    const QStringList rows = rowTexts(table(picker));
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows.at(0), "中国工商银行杭州分行营业部");
    EXPECT_EQ(rows.at(1), "中国工商银行杭州上城支行");

    // The stub's request log is read to check that the branch request carries the four values as
    // set, with nothing added.
    const QJsonObject params = stub().lastRequest("user/sel_kid_bank_info").value("params").toObject();
    EXPECT_EQ(
        params,
        QJsonObject({{"bank_num", "102"}, {"bank_name", "中国工商银行"}, {"province", "浙江省"}, {"city", "杭州市"}}));
    EXPECT_TRUE(waitForOverlayToSettle());
    ASSERT_TRUE(tapRow(table(picker), 1));
    ASSERT_EQ(handedBack.size(), 1);
    EXPECT_EQ(handedBack.first().first, "中国工商银行杭州上城支行");
    EXPECT_EQ(handedBack.first().second, picker->tempBankArr().at(1).bank_id.value_or("<none>"));
    EXPECT_FALSE(handedBack.first().second.isEmpty());
    EXPECT_EQ(waitForRoot(), root);
}

TEST_F(BankPickerTest, AChoiceNeverMadeIsSentAsEmptyText)
{
    // Province and city are left as null QStrings; the request must carry them as "" and the stub
    // then refuses with its own message.
    BankNameViewController *picker = openBranches("102", "中国工商银行", QString(), QString());
    ASSERT_TRUE(waitUntil([] { return StatusOverlay::mode() == StatusOverlay::Mode::Error; }));
    EXPECT_EQ(StatusOverlay::status(), "请选择开户城市") << "the service's refusal";
    const QJsonObject params = stub().lastRequest("user/sel_kid_bank_info").value("params").toObject();
    EXPECT_EQ(params.value("province"), QJsonValue(""));
    EXPECT_EQ(params.value("city"), QJsonValue(""));
    EXPECT_TRUE(waitForOverlayToSettle());
    EXPECT_EQ(table(picker)->numberOfRowsInSection(0), 0);
}

TEST_F(BankPickerTest, ABankWithoutBranchesInTheCitySaysSoOverAnEmptyList)
{
    // The stub has no branches for this bank in this city and answers with a modal, not the
    // overlay.
    BankNameViewController *picker = openBranches("313", "杭州银行", "江苏省", "南京市");
    ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
    EXPECT_EQ(showingModalText(), "暂无查询结果");
    EXPECT_EQ(showingModalButtons(), QStringList{"确定"});
    EXPECT_FALSE(StatusOverlay::isShowing());
    saveScreen("bank_picker_no_branch");
    EXPECT_TRUE(tapModalButton("确定"));
    EXPECT_EQ(table(picker)->numberOfRowsInSection(0), 0);
    EXPECT_EQ(top(), picker) << "the empty list stays until the member goes back";
}

class BranchSearchTest : public BankPickerTest
{
protected:
    void SetUp() override
    {
        BankPickerTest::SetUp();
        if (HasFatalFailure())
            return;
        // Four named branches plus one with only a bank_id, which must be left out. upper and
        // lower differ only in case, so the search's case handling shows.
        stub().setState({{"branches", QJsonArray{branch(west, "b1"), branch(upper, "b2"), branch(lower, "b3"),
                                                 branch(ningbo, "b4"), QJsonObject{{"bank_id", "b5"}}}}});
        picker = openBranches("102", "中国工商银行", "浙江省", "杭州市");
        ASSERT_TRUE(waitUntil([&] { return picker->tempBankArr().size() == 4; }))
            << "a branch without a name is left out";
        ASSERT_TRUE(waitForOverlayToSettle());
        // The search field and the table are looked up once here for every test in this group.
        search = picker->findChild<FormTextField *>("searchBar");
        ASSERT_TRUE(search);
        list = table(picker);
    }

    void emptySearch()
    {
        // An empty field needs nothing. Otherwise select-all and one backspace empty it as a user
        // would, which is the change the filter reacts to.
        if (search->text().isEmpty())
            return;
        tap(search);
        search->selectAll();
        QTest::keyClick(search, Qt::Key_Backspace);
    }

    const QString west = QStringLiteral("中国工商银行杭州西湖支行");
    const QString upper = QStringLiteral("中国工商银行杭州ABC支行");
    const QString lower = QStringLiteral("中国工商银行杭州abc支行");
    const QString ningbo = QStringLiteral("中国工商银行宁波分行");
    BankNameViewController *picker = nullptr;
    FormTextField *search = nullptr;
    TableView *list = nullptr;
};

TEST_F(BranchSearchTest, TheSearchFiltersByExactCharactersAnywhereInTheName)
{
    const QStringList all{west, upper, lower, ningbo};
    EXPECT_EQ(rowTexts(list), all);
    struct Case
    {
        const char *name;
        QString typed;
        bool committed; // by the input method (Chinese), else key by key
        QStringList shown;
    };
    // committed chooses commitText, used for Chinese, or typeKeys, used for ASCII. "   " is not
    // trimmed into an empty search, and "杭州 " keeps its trailing blank, so neither matches any
    // name.
    const Case cases[] = {
        {"one character filters at once", "宁", true, {ningbo}},
        {"inside the name", "西湖", true, {west}},
        {"upper case only", "ABC", false, {upper}},
        {"lower case only", "abc", false, {lower}},
        {"mixed case matches nothing", "Abc", false, {}},
        {"a common part", "杭州", true, {west, upper, lower}},
        {"blanks only", "   ", false, {}},
        {"a blank inside is kept", "杭州 ", true, {}},
        {"no match", "xyz", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        emptySearch();
        // Emptying the search before each case also checks that an empty search lists every branch
        // again.
        EXPECT_EQ(rowTexts(list), all) << "deleting the search back to empty shows every branch";
        if (c.committed)
            commitText(search, c.typed);
        else
            typeKeys(search, c.typed);
        EXPECT_EQ(search->text(), c.typed);
        EXPECT_EQ(rowTexts(list), c.shown);
    }
}

TEST_F(BranchSearchTest, DeletingOrClearingTheSearchShowsEveryBranchAgain)
{
    const QStringList all{west, upper, lower, ningbo};
    typeKeys(search, "ab");
    EXPECT_EQ(rowTexts(list), QStringList{lower});
    // Backspace from "ab" leaves "a", which still matches only the lower-case name.
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(rowTexts(list), QStringList{lower}) << "a search for \"a\"";
    QTest::keyClick(search, Qt::Key_Backspace);
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(rowTexts(list), all);

    commitText(search, "西湖");
    saveScreen("bank_picker_branch_search");
    EXPECT_EQ(rowTexts(list), QStringList{west});
    // The clear button must end the filter as well as empty the text.
    search->tapClearButton();
    EXPECT_EQ(search->text(), "");
    EXPECT_EQ(rowTexts(list), all) << "the clear button ends the search too";
}

TEST_F(BranchSearchTest, ATouchOutsideTheListTakesTheKeyboardAway)
{
    tap(search);
    ASSERT_TRUE(search->isEditing());
    QWidget *header = picker->findChild<QWidget *>("searchHeader");
    // A click on the search header, not on the table, ends editing.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(8, 25));
    EXPECT_FALSE(search->isEditing());
}

TEST_F(BranchSearchTest, AFilteredRowHandsBackItsOwnBranch)
{
    // Filtered row 0 is the third branch of the full list, so its hand-back must carry b3, not b1,
    // the id of full-list row 0.
    typeKeys(search, "abc");
    ASSERT_EQ(rowTexts(list), QStringList{lower});
    ASSERT_TRUE(tapRow(list, 0));
    EXPECT_EQ(handedBack, QList<HandBack>({{lower, "b3"}}));
}

class AreaPickerTest : public BankPickerTest
{
protected:
    AreaViewController *openArea()
    {
        auto *picker = new AreaViewController;
        // The area picker hands back the province and the city through the same handedBack list.
        picker->citySelectedBlock([this](const QString &province, const QString &city) {
            handedBack.append({province, city});
        });
        push(picker);
        return picker;
    }
};

TEST_F(AreaPickerTest, ProvincesFromTheBundleThenTheServicesCitiesThenTheHandBack)
{
    AreaViewController *picker = openArea();
    EXPECT_EQ(picker->findChild<QVNavigationBar *>()->title(), "开户城市");
    TableView *areas = table(picker, "areaTable");
    // The province rows come from the bundled list with no request, so no overlay shows.
    EXPECT_EQ(rowTexts(areas), AreaList::bundle().provinces());
    EXPECT_FALSE(StatusOverlay::isShowing());
    saveScreen("city_picker_provinces");

    const int zhejiang = int(AreaList::bundle().provinces().indexOf("浙江省"));
    ASSERT_TRUE(tapRow(areas, zhejiang));
    // selectLogo switches from kProvinceList to kCityList once the service has answered for the
    // tapped province.
    ASSERT_TRUE(waitUntil([&] { return picker->selectLogo() == AreaViewController::kCityList; }));
    EXPECT_EQ(stub().lastRequest("/user/sel_province").value("params").toObject(),
              QJsonObject({{"province", "浙江省"}}))
        << "the province's name alone, unsigned";
    const QStringList cities = rowTexts(areas);
    // The city rows equal the bundled list's cities for that province.
    EXPECT_EQ(cities, AreaList::bundle().cities(QStringLiteral("浙江省")));
    EXPECT_EQ(picker->chosenProvince(), "浙江省");
    EXPECT_TRUE(waitForOverlayToSettle());
    saveScreen("city_picker_cities");

    ASSERT_TRUE(tapRow(areas, int(cities.indexOf("杭州市"))));
    EXPECT_EQ(handedBack, QList<HandBack>({{"浙江省", "杭州市"}}));
    // After the hand-back the picker returns to its province list before it pops.
    EXPECT_EQ(picker->selectLogo(), AreaViewController::kProvinceList);
    EXPECT_EQ(waitForRoot(), root);
}

TEST_F(AreaPickerTest, ARefusalShowsAnEmptyCityListAndAFailedRequestKeepsTheProvinces)
{
    struct Case
    {
        const char *name;
        QJsonObject fault;
        qint64 list;
    };
    // A reply that parses, even one with an error code or an empty body, switches to an empty city
    // list. A reset connection or a 500 keeps the province list.
    const Case cases[] = {
        {"error code without data",
         {{"body", R"({"code":"3002","message":"没有这个省份"})"}},
         AreaViewController::kCityList},
        {"empty body", {{"body", ""}}, AreaViewController::kCityList},
        {"connection reset", {{"action", "reset"}}, AreaViewController::kProvinceList},
        {"server error", {{"status", 500}}, AreaViewController::kProvinceList},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(stub().setFault("/user/sel_province", c.fault));
        AreaViewController *picker = openArea();
        TableView *areas = table(picker, "areaTable");
        // The province count taken before the tap is what the kept list must still show
        // afterwards.
        const int provinces = areas->numberOfRowsInSection(0);
        ASSERT_TRUE(tapRow(areas, 0));
        ASSERT_TRUE(waitUntil([&] { return !stub().requests("/user/sel_province").isEmpty(); }));
        EXPECT_TRUE(waitForOverlayToSettle());
        // The reply's callback has run, whatever the overlay did before it.
        EXPECT_TRUE(waitForNoRequestRunning());
        EXPECT_EQ(picker->selectLogo(), c.list);
        EXPECT_EQ(areas->numberOfRowsInSection(0), c.list == AreaViewController::kCityList ? 0 : provinces);
        EXPECT_FALSE(showingModal()) << "nothing is shown";
        tapBack(picker);
        EXPECT_EQ(waitForRoot(), root) << "back from either list leaves the picker";
        // Resetting at the end of each case clears its fault, so the next case sets its own on a
        // clean stub.
        ASSERT_TRUE(stub().reset());
    }
}

} // namespace

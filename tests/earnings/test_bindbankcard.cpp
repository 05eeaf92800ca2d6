/*
 * Drives the bank-card binding screen the way a user would and checks what it shows, how its
 * fields take typing, which alerts its checks raise and what request it sends to the stub service.
 * The fixture opens a fresh controller on top of a root screen with openForm and keeps it in form.
 * It finds widgets by object name and walks the bank, city and branch pickers, each of which hands
 * its choice back before the form is on top again. Tests seed the card record in the UserInfo
 * singleton and the member state in the stub before the form opens. They then read back the
 * requests the stub recorded, the status overlay and the change callback.
 */
#include "earningstestsupport.h"

#include "account/loginrecord.h"
#include "account/userinfo.h"
#include "account/writeguard.h"
#include "earnings/areaviewcontroller.h"
#include "earnings/banknameviewcontroller.h"
#include "earnings/bindbankcardviewcontroller.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/arealist.h"
#include "platform/config.h"
#include "support/labeltesting.h"
#include "support/logcapture.h"
#include "support/modaltesting.h"
#include "support/qtprinters.h"
#include "support/servicetesting.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTextDocument>

#include <optional>

namespace {

// Background expected on the save button while the form can be edited; kGrey is the one expected
// on the read-only face.
const QColor kAccent(234, 39, 96);
const QColor kGrey = QColor::fromRgbF(0.8, 0.8, 0.8);
// Error text expected whenever a binding reply carries no usable message: a refusal without one,
// an empty body, a reset connection or a status 500.
const QString kPoorNetwork = QStringLiteral("网络环境不佳，请稍候重试！");
// Nineteen digits, the longest number the card field takes; typed in, it shows as "6222 0202 0011
// 2233 445", and the request must carry it without blanks.
const QString kCardDigits = QStringLiteral("6222020200112233445");

// A full record for a bound card in the given state; "2" gives the rejected face, while other
// states give the read-only face when the presenter asks for it. The reasons hold two entries
// split by ';', which the rejected face numbers 0 and 1.
bankCardModel boundCard(const char *state, const char *cardId = "6222020200112233445")
{
    return cardRecord({{"bind_id", "777"},
                       {"state", state},
                       {"bank_name", "中国工商银行"},
                       {"bank_num", "102"},
                       {"city", "杭州"},
                       {"province", "浙江"},
                       {"kid_bank_name", "中国工商银行杭州西湖支行"},
                       {"realname", "张三"},
                       {"card_id", cardId},
                       {"reasons", "卡号与姓名不符;开户行信息有误"}});
}

QString plainTextOf(const QLabel *label)
{
    // Rich-text labels are parsed as HTML so assertions compare the text a reader sees; any other
    // format returns the stored text unchanged.
    if (label->textFormat() != Qt::RichText)
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// Fixture for the binding screen: form is the last controller opened, callbacks counts calls of
// the change callback, and topWhenCalledBack records which screen was on top when that callback
// ran.
class BindBankCardTest : public EarningsScreenTest
{
protected:
    // Each call builds a new controller and replaces form. With stateResult true and a
    // non-rejected record, the face is read-only.
    BindBankCardViewController *openForm(bool stateResult = false)
    {
        form = new BindBankCardViewController;
        form->setStateResult(stateResult);
        // Counting calls and recording top() lets the binding tests check that the presenter is
        // told exactly once, and told before the screen pops.
        form->changeBankCardState([this] {
            ++callbacks;
            topWhenCalledBack = top();
        });
        push(form);
        return form;
    }

    template<class T = QWidget>
    T *find(const char *name) const
    {
        // With no form open this returns null instead of dereferencing, so helpers can run before
        // openForm.
        return form ? form->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QString label(const char *name) const
    {
        auto *found = find<QLabel>(name);
        // A missing label yields a "<no name>" placeholder, so the check fails as a visible text
        // mismatch instead of a crash.
        return found ? plainTextOf(found) : QStringLiteral("<no %1>").arg(QLatin1String(name));
    }
    FormTextField *nameField() const { return find<FormTextField>("nameTfd"); }
    FormTextField *cardField() const { return find<FormTextField>("cardNumber"); }
    StateButton *saveButton() const { return find<StateButton>("saveButton"); }

    // A fatal assertion inside a void helper only ends that helper, so callers wrap the pickers in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    void backToForm() { ASSERT_EQ(waitForTop<BindBankCardViewController>(), form); }

    // The member's choices made as a user makes them, through the three pickers.
    void chooseBank(int row)
    {
        tap(find("bankRow"));
        BankNameViewController *picker = waitForTop<BankNameViewController>();
        ASSERT_TRUE(picker);
        ASSERT_TRUE(tapRow(picker->findChild<TableView *>("table"), row));
        backToForm();
    }
    void chooseCity(const QString &province, const QString &city)
    {
        tap(find("cityRow"));
        AreaViewController *picker = waitForTop<AreaViewController>();
        ASSERT_TRUE(picker);
        auto *table = picker->findChild<TableView *>("areaTable");
        // The row is the province's index in the bundled area list, so the tap follows the list's
        // order instead of a fixed number.
        ASSERT_TRUE(tapRow(table, int(AreaList::bundle().provinces().indexOf(province))));
        // The table switches to the city list only after the province reply; waiting for that and
        // for the overlay to go keeps the next tap from landing on a province row.
        ASSERT_TRUE(waitUntil([&] { return picker->selectLogo() == AreaViewController::kCityList; }));
        ASSERT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }));
        ASSERT_TRUE(tapRow(table, int(AreaList::bundle().cities(province).indexOf(city))));
        backToForm();
    }
    void chooseBranch(int row)
    {
        tap(find("branchRow"));
        BankNameViewController *picker = waitForTop<BankNameViewController>();
        ASSERT_TRUE(picker);
        ASSERT_TRUE(tapRow(picker->findChild<TableView *>("table"), row));
        backToForm();
    }
    // Bank 0 of the stub (中国工商银行, 102), 浙江省 杭州市, branch 1.
    void chooseAll()
    {
        // Each step stops the chain at its first fatal failure, so a later picker never opens on a
        // form left in the wrong state.
        ASSERT_NO_FATAL_FAILURE(chooseBank(0));
        ASSERT_NO_FATAL_FAILURE(chooseCity("浙江省", "杭州市"));
        ASSERT_NO_FATAL_FAILURE(chooseBranch(1));
    }
    void fillHolderAndCard(const QString &name = QStringLiteral("张三"), const QString &digits = kCardDigits)
    {
        // The card number goes in key by key so the grouping rules apply. The name goes through
        // commitText, the path the holder test uses for its Chinese cases.
        typeKeys(cardField(), digits);
        commitText(nameField(), name);
    }

    // The stub's member as the service knows it, with this card record (none when unset).
    void setServiceCard(const std::optional<QJsonObject> &card)
    {
        // The member's home data always carries a balance; bind_bank_info is added only when a
        // record is given, so nullopt means no card on the service.
        QJsonObject home = QJsonObject{{"balance", "1.00"}};
        if (card)
            home.insert("bind_bank_info", *card);
        stub().setState({{"member", QJsonObject{{"load_home", home}}}});
    }

    // Parameters of the most recent user/bind_bank request, signature included.
    QJsonObject lastBinding() { return stub().lastRequest("user/bind_bank").value("params").toObject(); }

    BindBankCardViewController *form = nullptr;
    int callbacks = 0;
    ViewController *topWhenCalledBack = nullptr;
};

// ---- Faces ----------------------------------------------------------------------------------

TEST_F(BindBankCardTest, TheFaceFollowsTheCardRecordAndTheReadOnlyFlag)
{
    // Form is the editable face, ReadOnly shows a stored card with everything disabled, and
    // Rejected replaces the scroll view with the rejection notice and its rebind button.
    enum class Face { Form, ReadOnly, Rejected };
    struct Case
    {
        const char *name;
        std::optional<bankCardModel> record;
        bool stateResult;
        Face face;
        QString cardShown;
        const char *gallery;
    };
    // The card is masked as its first four characters, "****" and its last three:
    // "6222020200112233445" gives "6222****445" and 16 digits give "6222****233". Fifteen
    // characters are shown whole. State "2" always gives the rejected face whatever the flag, and
    // " 2" counts as rejected too. A record the presenter did not flag opens the empty form.
    const Case cases[] = {
        {"no record", std::nullopt, false, Face::Form, "", "bind_bank_card_form"},
        {"bound card, read-only", boundCard("1"), true, Face::ReadOnly, "6222****445", "bind_bank_card_bound"},
        {"16 digits masked", boundCard("0", "6222020200112233"), true, Face::ReadOnly, "6222****233", nullptr},
        {"15 characters shown whole", boundCard("1", "622202020011223"), true, Face::ReadOnly, "622202020011223",
         nullptr},
        {"a record the presenter did not mention", boundCard("0"), false, Face::Form, "", nullptr},
        {"rejected, whatever the presenter says", boundCard("2"), true, Face::Rejected, "", "bind_bank_card_rejected"},
        {"rejected state read as a number", boundCard(" 2"), false, Face::Rejected, "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The record is set before the form opens, so the face checked is the one chosen for this
        // record.
        UserInfo::shareInstance()->setBankCardInfo(c.record);
        openForm(c.stateResult);
        EXPECT_EQ(form->findChild<QVNavigationBar *>()->title(), "绑定银行卡");
        // The rebind button exists only on the rejected face and the scroll view only on the other
        // two, so each face is told apart by which widgets exist at all.
        EXPECT_EQ(find<QWidget>("rebindButton") != nullptr, c.face == Face::Rejected);
        EXPECT_EQ(find<QWidget>("scrollView") != nullptr, c.face != Face::Rejected);
        if (c.face != Face::Rejected) {
            const bool editable = c.face == Face::Form;
            EXPECT_EQ(find<QWidget>("bankRow") != nullptr, editable) << "the pickers open only on the form";
            EXPECT_EQ(nameField()->isEnabled(), editable);
            EXPECT_EQ(cardField()->isEnabled(), editable);
            EXPECT_EQ(saveButton()->isEnabled(), editable);
            EXPECT_EQ(saveButton()->currentBackgroundColor(), editable ? kAccent : kGrey);
            EXPECT_EQ(cardField()->text(), c.cardShown);
        }
        if (c.face == Face::ReadOnly) {
            EXPECT_EQ(label("bankName"), "中国工商银行");
            // The read-only face shows the record's city alone, not the "province city" pair the
            // form shows after picking.
            EXPECT_EQ(label("bankCity"), "杭州") << "the record's city alone";
            EXPECT_EQ(label("sonBank"), "中国工商银行杭州西湖支行");
            EXPECT_EQ(nameField()->text(), "张三");
        }
        // Only the named cases leave a screenshot.
        if (c.gallery)
            saveScreen(QLatin1String(c.gallery));
        // Going back to the root between cases means every case builds a new form from its own
        // record.
        tapBack(form);
        ASSERT_EQ(waitForRoot(), root);
    }
}

TEST_F(BindBankCardTest, TheRejectedFaceNamesTheCardAndNumbersTheReasonsFromZero)
{
    struct Case
    {
        const char *name;
        std::initializer_list<std::pair<const char *, const char *>> record;
        QString title;
        QString reasons;
    };
    // The title is the holder's first character plus "**", then "(bank : 尾号" and the card's last
    // four digits: "张三" with …3445 gives "张**(中国工商银行 : 尾号3445)", and a card "123" shorter than
    // four shows whole. An empty holder leaves just "**". Reasons split on ';' and are numbered
    // from 0; a record without reasons shows only the header, and an empty reasons string still
    // gives one empty entry "0.". Markup is cut like text, so "<b>王</b>" keeps only "<".
    const Case cases[] = {
        {"two reasons",
         {{"realname", "张三"},
          {"bank_name", "中国工商银行"},
          {"card_id", "6222020200112233445"},
          {"reasons", "卡号与姓名不符;开户行信息有误"}},
         "张**(中国工商银行 : 尾号3445)",
         "审核不通过原因:\n0.卡号与姓名不符\n1.开户行信息有误"},
        {"no reasons",
         {{"realname", "李四"}, {"bank_name", "招商银行"}, {"card_id", "123"}},
         "李**(招商银行 : 尾号123)",
         "审核不通过原因:"},
        {"empty reasons",
         {{"realname", ""}, {"card_id", "6222020200112233"}, {"reasons", ""}},
         "**( : 尾号2233)",
         "审核不通过原因:\n0."},
        {"markup stays text",
         {{"realname", "<b>王</b>"}, {"bank_name", "<i>银行</i>"}, {"reasons", "<b>x</b>"}},
         "<**(<i>银行</i> : 尾号)",
         "审核不通过原因:\n0.<b>x</b>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bankCardModel record = cardRecord(c.record);
        // The state is forced to "2" after building, because these records carry no state of their
        // own.
        record.state = QStringLiteral("2");
        UserInfo::shareInstance()->setBankCardInfo(record);
        openForm();
        EXPECT_EQ(label("noPassTitle"), c.title);
        EXPECT_EQ(label("noPassState"), "审核不通过");
        EXPECT_EQ(label("noPassReasons"), c.reasons);
        // A plain-text label shows reason markup literally instead of rendering it.
        EXPECT_EQ(find<QLabel>("noPassReasons")->textFormat(), Qt::PlainText);
        const int lines = int(c.reasons.count(QLatin1Char('\n')));
        // Each reason line pushes the button at least 15 px further down: with two reasons it must
        // sit below y 158 (128 + 2 × 15).
        EXPECT_GT(find<QWidget>("rebindButton")->y(), 128 + lines * 15) << "the button sits below every reason";
        tapBack(form);
        ASSERT_EQ(waitForRoot(), root);
    }
}

// Names too long for their place end in "…" inside it: the branch of a bound card in the two
// lines its row holds, the bank of a rejected card before the state.
TEST_F(BindBankCardTest, NamesTooLongForTheirPlaceEndInAnEllipsis)
{
    QString longName;
    // The name is repeated until it has at least 7000 characters, far more than any row can show.
    while (longName.size() < 7000)
        longName += QStringLiteral("中国工商银行杭州西湖支行");
    bankCardModel bound = boundCard("1");
    bound.kid_bank_name = longName;
    UserInfo::shareInstance()->setBankCardInfo(bound);
    openForm(true);
    auto *branch = find<QLabel>("sonBank");
    ASSERT_TRUE(branch);
    EXPECT_EQ(branch->text(), longName) << "the label keeps the whole name";
    // The label keeps the full text but must draw it elided within its parent's rect.
    EXPECT_TRUE(shortenedInside(branch, branch->parentWidget()->rect()));
    // One line break in the drawn text means exactly two lines were drawn.
    EXPECT_EQ(drawnText(branch).count(QLatin1Char('\n')), 1) << "the two lines that fit";
    // The first drawn line is a prefix of the name, so elision cuts only at the end.
    EXPECT_TRUE(longName.startsWith(drawnText(branch).section(QLatin1Char('\n'), 0, 0)));
    saveScreen(QStringLiteral("bind_bank_card_long_branch"));
    tapBack(form);
    ASSERT_EQ(waitForRoot(), root);

    bankCardModel rejected = boundCard("2");
    rejected.bank_name = longName;
    UserInfo::shareInstance()->setBankCardInfo(rejected);
    openForm();
    auto *title = find<QLabel>("noPassTitle");
    auto *state = find<QLabel>("noPassState");
    ASSERT_TRUE(title && state);
    // The rejected title must stay left of the state label and within the top 44 px (y 0 to 43).
    EXPECT_TRUE(shortenedInside(title, QRect(QPoint(0, 0), QPoint(state->x() - 1, 43))));
    // The cut falls in the bank name, after the masked holder, so "张**(" and the start of the long
    // bank name stay readable.
    EXPECT_TRUE(drawnText(title).startsWith(QStringLiteral("张**(中国工商银行杭州"))) << drawnText(title).toStdString();
    saveScreen(QStringLiteral("bind_bank_card_long_bank"));
}

TEST_F(BindBankCardTest, RebindingTurnsTheRejectedFaceIntoAnEmptyForm)
{
    UserInfo::shareInstance()->setBankCardInfo(boundCard("2"));
    openForm(true);
    auto *bar = form->findChild<QVNavigationBar *>();
    ASSERT_TRUE(find<QWidget>("topStrip"));
    // Rebinding starts from the rejected face with stateResult true, to show that the tap alone
    // clears the flag.
    tap(find("rebindButton"));
    // Everything but the top bar goes (its deletion deferred).
    EXPECT_TRUE(waitUntil([&] {
        return !find<QWidget>("rebindButton") && !find<QWidget>("noPassTitle") && !find<QWidget>("topStrip");
    })) << "everything but the top bar goes";
    // The navigation bar is the same instance before and after, not a rebuilt one.
    EXPECT_EQ(form->findChild<QVNavigationBar *>(), bar);
    EXPECT_TRUE(bar->isVisible());
    ASSERT_TRUE(find<QWidget>("bankRow"));
    EXPECT_TRUE(find<QWidget>("bankRow")->isVisible());
    // Rebinding clears stateResult, which is why the new form is editable, empty and has an
    // enabled save button.
    EXPECT_FALSE(form->stateResult());
    EXPECT_TRUE(nameField()->isEnabled());
    EXPECT_EQ(nameField()->text(), "");
    EXPECT_EQ(label("bankName"), "");
    EXPECT_TRUE(saveButton()->isEnabled());
    // The bar's hairline stays in sight above the new form: grey 226 at y 64 across the width.
    const QImage shot = window->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    for (const int x : {5, form->width() / 2, form->width() - 5}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(QColor(shot.pixel(QPoint(x, 64) * ratio)), QColor(226, 226, 226));
        EXPECT_EQ(QColor(shot.pixel(QPoint(x, 66) * ratio)), QColor(242, 242, 242));
    }
    saveScreen("bind_bank_card_rebind");
}

// ---- Typing ---------------------------------------------------------------------------------

TEST_F(BindBankCardTest, TheCardNumberIsGroupedInFoursAsItIsTyped)
{
    openForm();
    struct Case
    {
        const char *name;
        QString keys;
        QString shown;
    };
    // A blank goes in before every fifth digit. Nineteen digits is the limit, giving 23 characters
    // (19 digits + 4 blanks). Further digits, letters and typed blanks are all dropped.
    const Case cases[] = {
        {"four digits", "1234", "1234"},
        {"a fifth digit starts a group", "12345", "1234 5"},
        {"sixteen digits", "6222020200112233", "6222 0202 0011 2233"},
        {"nineteen digits give 23 characters", "6222020200112233445", "6222 0202 0011 2233 445"},
        {"a twentieth digit is refused", "62220202001122334456", "6222 0202 0011 2233 445"},
        {"letters and blanks are not typed", "12a3 4b5", "1234 5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FormTextField *card = cardField();
        // Clearing the field first makes every case start from empty.
        card->setText(QString());
        typeKeys(card, c.keys);
        EXPECT_EQ(card->text(), c.shown);
        EXPECT_LE(card->text().size(), 23);
    }

    FormTextField *card = cardField();
    card->setText(QString());
    // "123456" shows "1234 56"; two backspaces remove the 6 and 5 but keep the blank, and the next
    // digit follows it with no second blank.
    typeKeys(card, "123456");
    QTest::keyClick(card, Qt::Key_Backspace);
    QTest::keyClick(card, Qt::Key_Backspace);
    EXPECT_EQ(card->text(), "1234 ") << "deleting adds no blank and leaves the one typed";
    typeKeys(card, "7");
    EXPECT_EQ(card->text(), "1234 7");
}

TEST_F(BindBankCardTest, AHolderNameThatIsNotChineseIsEmptiedWhenTheFieldIsLeft)
{
    openForm();
    struct Case
    {
        const char *name;
        QString typed;
        bool committed;
        QString kept;
    };
    // Only Chinese characters and blanks survive leaving the field; one digit among Chinese clears
    // all of it. Blanks alone are kept with no alert here, and it is the save check that refuses
    // them.
    const Case cases[] = {
        {"Latin letters", "Zhang San", false, ""},
        {"Chinese", "张三", true, "张三"},
        {"Chinese with a blank inside", "张 三", true, "张 三"},
        {"Chinese and digits", "张三3", true, ""},
        {"blanks only", "   ", false, "   "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Dismissing first keeps an earlier case's error from counting as this case's.
        StatusOverlay::dismiss();
        nameField()->setText(QString());
        if (c.committed)
            commitText(nameField(), c.typed);
        else
            typeKeys(nameField(), c.typed);
        // Moving focus to the card field is what triggers the holder check.
        tap(cardField()); // leaves the name field
        EXPECT_EQ(nameField()->text(), c.kept);
        const bool refused = c.kept.isEmpty();
        // Only a cleared field shows the error overlay; a kept name shows none.
        EXPECT_EQ(StatusOverlay::isShowing() && StatusOverlay::mode() == StatusOverlay::Mode::Error, refused);
        if (refused) {
            EXPECT_EQ(StatusOverlay::status(), "抱歉，银行卡持有人仅支持中文!");
        }
    }
}

// ---- Checks ---------------------------------------------------------------------------------

TEST_F(BindBankCardTest, SavingChecksTheFormInOrderAndHandsTheKeyboardBack)
{
    enum class Focus { None, Name, Card };
    struct Case
    {
        const char *name;
        bool branch;
        QString holder;
        QString digits;
        Focus editing; // the field being edited when the button is tapped
        QString alert;
        Focus focus; // the field editing once the alert is closed
        QString holderAfter;
    };
    // The rows follow the order of the save checks: branch, then holder, then card number. A
    // branch alert returns focus to the field being edited. Holder alerts move it to the name, and
    // card alerts to the card. A Latin holder is cleared by the save check itself. Fifteen digits
    // are refused as a card number.
    const Case cases[] = {
        {"no branch, holder being edited", false, "张三", "", Focus::Name, "开户支行不能为空！", Focus::Name, "张三"},
        {"no branch, number being edited", false, "", "62220202", Focus::Card, "开户支行不能为空！", Focus::Card, ""},
        {"no branch, nothing edited", false, "", "", Focus::None, "开户支行不能为空！", Focus::None, ""},
        {"no holder", true, "", "6222020200112233", Focus::Card, "无效的持卡人姓名！", Focus::Name, ""},
        {"a holder of blanks", true, "  ", "6222020200112233", Focus::Name, "无效的持卡人姓名！", Focus::Name, "  "},
        {"a holder in Latin letters", true, "Zhang", "6222020200112233", Focus::Name, "抱歉，银行卡持有人仅支持中文!",
         Focus::Name, ""},
        {"no card number", true, "张三", "", Focus::Name, "无效的银行卡号码！", Focus::Card, "张三"},
        {"fifteen digits", true, "张三", "622202020011223", Focus::Card, "无效的银行卡号码！", Focus::Card, "张三"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openForm();
        // Calling branchChosen directly skips the pickers. A branch alone, without a bank or city,
        // is enough to get past the branch check.
        if (c.branch)
            form->branchChosen(QStringLiteral("中国工商银行杭州西湖支行"), QStringLiteral("10201"));
        // The field named by editing is typed last so it holds focus when save is tapped. With
        // None both texts must be empty, so nothing is typed and no field is focused.
        FormTextField *first = c.editing == Focus::Card ? nameField() : cardField();
        FormTextField *last = c.editing == Focus::Card ? cardField() : nameField();
        const QString firstText = first == nameField() ? c.holder : c.digits;
        const QString lastText = last == nameField() ? c.holder : c.digits;
        if (!firstText.isEmpty())
            typeKeys(first, firstText);
        if (c.editing != Focus::None)
            typeKeys(last, lastText);
        else if (!lastText.isEmpty())
            FAIL() << "a row that edits nothing types nothing";
        tap(saveButton());
        ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
        EXPECT_EQ(showingModalText(), c.alert);
        EXPECT_EQ(showingModalButtons(), QStringList{"确定"});
        EXPECT_EQ(nameField()->text(), c.holderAfter);
        EXPECT_TRUE(tapModalButton("确定"));
        ASSERT_TRUE(waitUntil([] { return showingModal() == nullptr; }));
        // The focus comes back once the alert has gone, which a busy machine may delay.
        waitUntil([&] {
            return nameField()->isEditing() == (c.focus == Focus::Name)
                   && cardField()->isEditing() == (c.focus == Focus::Card);
        });
        EXPECT_EQ(nameField()->isEditing(), c.focus == Focus::Name);
        EXPECT_EQ(cardField()->isEditing(), c.focus == Focus::Card);
        // No failed check sends anything to the service.
        EXPECT_TRUE(stub().requests("user/bind_bank").isEmpty());
        // Both fields give up focus so no editing state carries into the next case.
        nameField()->resignFirstResponder();
        cardField()->resignFirstResponder();
        tapBack(form);
        ASSERT_EQ(waitForRoot(), root);
    }
}

TEST_F(BindBankCardTest, TheBranchRowNeedsTheBankAndTheCityFirst)
{
    struct Case
    {
        const char *name;
        bool bank;
        bool city;
        QString alert;
    };
    // The branch row names whichever of bank and city is missing, and both when neither was
    // chosen.
    const Case cases[] = {
        {"neither", false, false, "开户行和开户行所在城市不能为空！"},
        {"only the city", false, true, "开户行名称不能为空！"},
        {"only the bank", true, false, "开户行所在城市不能为空！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openForm();
        if (c.bank)
            form->bankChosen(QStringLiteral("中国工商银行"), QStringLiteral("102"));
        if (c.city)
            form->cityChosen(QStringLiteral("浙江省"), QStringLiteral("杭州市"));
        tap(find("branchRow"));
        ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
        EXPECT_EQ(showingModalText(), c.alert);
        EXPECT_TRUE(tapModalButton("确定"));
        EXPECT_EQ(top(), form) << "no picker opens";
        tapBack(form);
        ASSERT_EQ(waitForRoot(), root);
    }
}

// ---- Pickers --------------------------------------------------------------------------------

TEST_F(BindBankCardTest, ThePickersHandBackAndAnotherBankClearsCityAndBranch)
{
    // Stub bank 0 is 中国工商银行 with number 102, and stub branch 1 is 中国工商银行杭州上城支行. The branch list
    // request carries the chosen bank's number.
    openForm();
    ASSERT_NO_FATAL_FAILURE(chooseAll());
    EXPECT_EQ(label("bankName"), "中国工商银行");
    EXPECT_EQ(label("bankCity"), "浙江省 杭州市");
    EXPECT_EQ(label("sonBank"), "中国工商银行杭州上城支行");
    EXPECT_EQ(form->bankNum(), "102");
    EXPECT_EQ(form->province(), "浙江省");
    EXPECT_EQ(form->city(), "杭州市");
    const QString branchId = form->bank_id();
    EXPECT_FALSE(branchId.isEmpty());
    EXPECT_EQ(stub().lastRequest("user/sel_kid_bank_info").value("params").toObject().value("bank_num"), "102");

    // Choosing the same bank again keeps city and branch, and so does a new city. A different bank
    // (row 5, number 308) empties both labels and resets province, city and branch id to null
    // strings, not just empty ones.
    ASSERT_NO_FATAL_FAILURE(chooseBank(0));
    EXPECT_EQ(label("bankCity"), "浙江省 杭州市") << "the same bank keeps city and branch";
    EXPECT_EQ(label("sonBank"), "中国工商银行杭州上城支行");
    EXPECT_EQ(form->bank_id(), branchId);

    ASSERT_NO_FATAL_FAILURE(chooseCity("浙江省", "宁波市"));
    EXPECT_EQ(label("bankCity"), "浙江省 宁波市");
    EXPECT_EQ(label("sonBank"), "中国工商银行杭州上城支行") << "a new city keeps the branch";
    EXPECT_EQ(form->bank_id(), branchId);

    ASSERT_NO_FATAL_FAILURE(chooseBank(5));
    EXPECT_EQ(label("bankName"), "招商银行");
    EXPECT_EQ(form->bankNum(), "308");
    EXPECT_EQ(label("bankCity"), "");
    EXPECT_EQ(label("sonBank"), "");
    EXPECT_TRUE(form->province().isNull());
    EXPECT_TRUE(form->city().isNull());
    EXPECT_TRUE(form->bank_id().isNull());
}

TEST_F(BindBankCardTest, TheCityPickerIsKeptAndOpensOnTheProvincesEachTime)
{
    openForm();
    tap(find("cityRow"));
    // A QPointer turns null if the picker is deleted, so its survival after the pop can be tested
    // without a dangling pointer.
    QPointer<AreaViewController> first = waitForTop<AreaViewController>();
    ASSERT_TRUE(first);
    auto *table = first->findChild<TableView *>("areaTable");
    ASSERT_TRUE(tapRow(table, 0));
    ASSERT_TRUE(waitUntil([&] { return first->selectLogo() == AreaViewController::kCityList; }));
    tapBack(first);
    backToForm();
    // The wait lets the stack's deferred deletions run before the picker's survival is checked.
    QTest::qWait(100); // past the stack's deferred deletions
    ASSERT_TRUE(first) << "the popped picker is kept";
    EXPECT_EQ(form->area(), first.data());

    tap(find("cityRow"));
    EXPECT_EQ(waitForTop<AreaViewController>(), first.data()) << "the same instance comes back";
    // The kept picker reopens on the province list without reading the area data a second time,
    // and the last province's cities stay in memory.
    EXPECT_EQ(first->selectLogo(), AreaViewController::kProvinceList);
    EXPECT_EQ(rowTexts(table), AreaList::bundle().provinces());
    EXPECT_EQ(first->areaInfoReads(), 1) << "the province list is not read again";
    EXPECT_EQ(first->city(), AreaList::bundle().cities(0)) << "the last cities stay in memory";
}

TEST_F(BindBankCardTest, ACityListArrivingAfterThePickerWasLeftIsDropped)
{
    // The city list is answered once the picker has been left.
    ASSERT_TRUE(stub().setFault("/user/sel_province", {{"action", "hold"}, {"times", 1}}));
    openForm();
    tap(find("cityRow"));
    AreaViewController *picker = waitForTop<AreaViewController>();
    ASSERT_TRUE(picker);
    // Tapping province row 3 sends the held request, and the picker is left before any answer.
    ASSERT_TRUE(tapRow(picker->findChild<TableView *>("areaTable"), 3));
    tapBack(picker);
    backToForm();
    ASSERT_TRUE(waitUntil([&] { return !stub().requests("/user/sel_province").isEmpty(); }));
    ASSERT_TRUE(stub().answerHeld());
    // The reply has come and gone however slowly the machine runs; then queued work runs.
    ASSERT_TRUE(waitForNoRequestRunning(20000));
    QTest::qWait(100);
    ASSERT_EQ(form->area(), picker);
    // The late reply does not switch the kept picker to a city list, and reopening it shows the
    // provinces.
    EXPECT_EQ(picker->selectLogo(), AreaViewController::kProvinceList);
    tap(find("cityRow"));
    ASSERT_EQ(waitForTop<AreaViewController>(), picker);
    EXPECT_EQ(rowTexts(picker->findChild<TableView *>("areaTable")), AreaList::bundle().provinces());
}

// ---- Binding --------------------------------------------------------------------------------

TEST_F(BindBankCardTest, AFirstBindingIsSignedSentAndShownByTheNextRefresh)
{
    setServiceCard(std::nullopt);
    openForm();
    ASSERT_NO_FATAL_FAILURE(chooseAll());
    // The holder has a blank on each side, which the request must not carry.
    fillHolderAndCard(QStringLiteral(" 李四海 "));
    EXPECT_EQ(cardField()->text(), "6222 0202 0011 2233 445");
    saveScreen("bind_bank_card_filled");

    QString log;
    {
        // The capture collects the log only while the binding runs; the checks below find neither
        // the card number nor the holder name in it, raw or percent-encoded.
        LogCapture capture;
        tap(saveButton());
        ASSERT_TRUE(waitUntil([] { return StatusOverlay::status() == "绑定成功"; }));
        log = capture.text();
    }
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Success);
    const QJsonObject sent = lastBinding();
    // A first binding sends operate_type "1" and no bind_id; a rebinding sends "2" with the
    // record's bind_id.
    EXPECT_EQ(sent.value("operate_type"), "1");
    EXPECT_FALSE(sent.contains("bind_id"));
    EXPECT_EQ(sent.value("card_id"), kCardDigits) << "sent without blanks";
    EXPECT_EQ(sent.value("realname"), "李四海") << "trimmed";
    EXPECT_EQ(sent.value("bank_num"), "102");
    EXPECT_EQ(sent.value("bank_name"), "中国工商银行");
    EXPECT_EQ(sent.value("kid_bank_name"), "中国工商银行杭州上城支行");
    EXPECT_EQ(sent.value("bank_id"), form->bank_id());
    EXPECT_EQ(sent.value("province"), "浙江省");
    EXPECT_EQ(sent.value("city"), "杭州市");
    EXPECT_EQ(sent.value("userid"), "10086");
    // Besides the logged-in userid, phone_id must be exactly 40 characters.
    EXPECT_EQ(sent.value("phone_id").toString().size(), 40);
    EXPECT_FALSE(log.contains(kCardDigits)) << qPrintable(log);
    EXPECT_FALSE(log.contains(QStringLiteral("李四海"))) << qPrintable(log);
    EXPECT_FALSE(log.contains(QUrl::toPercentEncoding(QStringLiteral("李四海"))));

    EXPECT_EQ(waitForRoot(), root) << "the screen leaves";
    EXPECT_EQ(callbacks, 1);
    // The callback runs while the form is still on top, before the screen pops.
    EXPECT_EQ(topWhenCalledBack, form) << "the presenter hears of it before the screen pops";
    // The stored record arrives with the refreshed home data, later than the success text, so the
    // test polls for it; the service keeps the new card in state "0".
    ASSERT_TRUE(waitUntil([] { return UserInfo::shareInstance()->bankCardInfo().has_value(); }));
    const bankCardModel card = *UserInfo::shareInstance()->bankCardInfo();
    EXPECT_EQ(card.card_id, kCardDigits);
    EXPECT_EQ(card.realname, "李四海");
    EXPECT_EQ(card.state, "0");

    // Opened again as the user page would: the new card, read-only.
    openForm(true);
    EXPECT_EQ(cardField()->text(), "6222****445");
    EXPECT_EQ(label("bankCity"), "杭州市");
}

TEST_F(BindBankCardTest, ARebindingAfterRejectionSendsTheBindingIdOutsideTheSignature)
{
    // The service knows a rejected card with id 777, matching the local record.
    setServiceCard(QJsonObject{{"id", "777"}, {"state", "2"}, {"card_id", "6222020200112233445"}});
    UserInfo::shareInstance()->setBankCardInfo(boundCard("2"));
    openForm(true);
    tap(find("rebindButton"));
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>("bankRow") != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(chooseAll());
    fillHolderAndCard();
    tap(saveButton());
    ASSERT_TRUE(waitUntil([] { return StatusOverlay::status() == "绑定成功"; })) << qPrintable(StatusOverlay::status());

    const QJsonObject sent = lastBinding();
    EXPECT_EQ(sent.value("operate_type"), "2");
    EXPECT_EQ(sent.value("bind_id"), "777");
    QVariantMap covered = sent.toVariantMap();
    // With sign_pwd and bind_id removed, eleven parameters remain. Signing those again with the
    // md5 helper must reproduce sign_pwd, which shows bind_id sits outside the signature.
    covered.remove("sign_pwd");
    covered.remove("bind_id");
    EXPECT_EQ(covered.size(), 11) << "eleven parameters besides the two";
    QVariantMap resigned = covered;
    EXPECT_EQ(md5(resigned).value("sign_pwd").toString(), sent.value("sign_pwd").toString())
        << "the signature covers the other eleven";
    EXPECT_EQ(waitForRoot(), root);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(BindBankCardTest, ARefusalOrAFailureKeepsTheFormForAnotherTry)
{
    struct Case
    {
        const char *name;
        QJsonObject fault;
        QString shown;
    };
    // The stub stores nothing for these (unhandled): a binding the service took shows as one
    // (ABindingWhoseAnswerWasLostCountsOnceTheReloadShowsTheCard).
    const Case cases[] = {
        {"refusal", {{"body", R"({"code":"3004","message":"银行卡号无效"})"}, {"unhandled", true}}, "银行卡号无效"},
        {"refusal without a message", {{"body", R"({"code":"3004"})"}, {"unhandled", true}}, kPoorNetwork},
        {"empty body", {{"body", ""}, {"unhandled", true}}, kPoorNetwork},
        {"connection reset", {{"action", "reset"}, {"unhandled", true}}, kPoorNetwork},
    };
    setServiceCard(std::nullopt);
    openForm();
    ASSERT_NO_FATAL_FAILURE(chooseAll());
    fillHolderAndCard();
    // sent counts taps. A reset may be retried by the network layer, so the check is at least
    // sent, and sent is then set to the true count.
    int sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An answer with nothing in it leaves the outcome unknown: the binding is held until the
        // member's home data loaded again has answered, which may come after its text has gone.
        ASSERT_TRUE(waitForNoWriteHeld()) << "the last binding is still held";
        ASSERT_TRUE(stub().setFault("user/bind_bank", c.fault));
        tap(saveButton());
        ++sent;
        ASSERT_TRUE(waitUntil([] { return StatusOverlay::mode() == StatusOverlay::Mode::Error; }));
        EXPECT_EQ(StatusOverlay::status(), c.shown);
        EXPECT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }));
        // A reset connection may be tried once more by the network layer itself.
        EXPECT_GE(stub().requests("user/bind_bank").size(), sent);
        sent = int(stub().requests("user/bind_bank").size());
        EXPECT_FALSE(form->isSaving());
        EXPECT_EQ(top(), form);
        EXPECT_EQ(cardField()->text(), "6222 0202 0011 2233 445");
        EXPECT_EQ(nameField()->text(), "张三");
        // A failure leaves the form on top with its fields intact, calls back nobody and makes no
        // call on the shell.
        EXPECT_EQ(callbacks, 0);
        EXPECT_TRUE(shell->calls.isEmpty());
    }
}

// The service bound the card, then the answer was lost: the member's home data loaded again
// holds the card, and the screen goes on as after a success, once, without a second binding.
TEST_F(BindBankCardTest, ABindingWhoseAnswerWasLostCountsOnceTheReloadShowsTheCard)
{
    setServiceCard(std::nullopt);
    openForm();
    ASSERT_NO_FATAL_FAILURE(chooseAll());
    fillHolderAndCard();
    // The 500 comes after the stub stored the binding, so the reload that follows finds the card.
    ASSERT_TRUE(stub().setFault("user/bind_bank", {{"status", 500}, {"times", 1}}));
    tap(saveButton());
    ASSERT_TRUE(waitUntil([] { return StatusOverlay::mode() == StatusOverlay::Mode::Error; }));
    EXPECT_EQ(StatusOverlay::status(), kPoorNetwork);
    ASSERT_TRUE(waitUntil([] { return UserInfo::shareInstance()->bankCardInfo().has_value(); }));
    // Once the reload shows the card, a second tap finishes as a success without sending another
    // binding.
    tap(saveButton());
    EXPECT_EQ(waitForRoot(), root) << "the screen leaves";
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(topWhenCalledBack, form);
    ASSERT_TRUE(UserInfo::shareInstance()->bankCardInfo().has_value());
    EXPECT_EQ(UserInfo::shareInstance()->bankCardInfo()->card_id, kCardDigits);
    EXPECT_EQ(stub().requests("user/bind_bank").size(), 1);
}

// While the binding runs the pickers open nothing: a bank, city or branch chosen now would not
// be the one on its way.
TEST_F(BindBankCardTest, WhileTheBindingRunsNoPickerOpens)
{
    setServiceCard(std::nullopt);
    openForm();
    ASSERT_NO_FATAL_FAILURE(chooseAll());
    fillHolderAndCard();
    // The binding is answered once every picker row has been tapped.
    ASSERT_TRUE(stub().setFault("user/bind_bank", {{"action", "hold"}, {"times", 1}}));
    tap(saveButton());
    ASSERT_TRUE(form->isSaving());
    for (const char *row : {"bankRow", "cityRow", "branchRow"}) {
        SCOPED_TRACE(row);
        tap(find<QWidget>(row));
        EXPECT_EQ(top(), form);
        // Neither a picker nor an alert appears, and the chosen bank is unchanged.
        EXPECT_FALSE(showingModal());
    }
    EXPECT_EQ(label("bankName"), "中国工商银行");
    ASSERT_TRUE(waitUntil([] { return !stub().requests("user/bind_bank").isEmpty(); }));
    ASSERT_TRUE(stub().answerHeld());
    ASSERT_TRUE(waitUntil([] { return StatusOverlay::status() == "绑定成功"; }));
    EXPECT_EQ(waitForRoot(), root);
}

TEST_F(BindBankCardTest, ABindingIsSentOnceUntilItsReplyIsHandled)
{
    setServiceCard(std::nullopt);
    // The binding is answered once the second tap is done.
    ASSERT_TRUE(stub().setFault("user/bind_bank", {{"action", "hold"}, {"times", 1}}));
    openForm();
    ASSERT_NO_FATAL_FAILURE(chooseAll());
    fillHolderAndCard();
    tap(saveButton());
    // The second tap lands while the first binding is held, so the single recorded request shows
    // it was dropped.
    tap(saveButton());
    EXPECT_TRUE(form->isSaving());
    ASSERT_TRUE(waitUntil([] { return !stub().requests("user/bind_bank").isEmpty(); }));
    ASSERT_TRUE(stub().answerHeld());
    ASSERT_TRUE(waitUntil([] { return StatusOverlay::status() == "绑定成功"; }));
    EXPECT_EQ(stub().requests("user/bind_bank").size(), 1);
}

TEST_F(BindBankCardTest, TheAccountInUseElsewhereLogsTheMemberOut)
{
    // A saved login lets the test check that a takeover clears the password but keeps the account.
    LoginRecord::saveLogin(QStringLiteral("13800138000"), QStringLiteral("demo1234"));
    setServiceCard(std::nullopt);
    openForm();
    ASSERT_NO_FATAL_FAILURE(chooseAll());
    fillHolderAndCard();
    stub().setState({{"loginTakenOver", true}});
    tap(saveButton());
    // The shell is asked to show the other-login view. No overlay is left and the change callback
    // never runs.
    ASSERT_TRUE(waitUntil([&] { return shell->calls.contains("showAnOtherLoginView"); }));
    EXPECT_FALSE(StatusOverlay::isShowing());
    EXPECT_TRUE(LoginRecord::password().isEmpty());
    EXPECT_EQ(LoginRecord::account(), "13800138000");
    EXPECT_EQ(callbacks, 0);
}

// ---- Keyboard -------------------------------------------------------------------------------

TEST_F(BindBankCardTest, OnASmallPhoneTheEditedRowMovesAboveTheKeyboard)
{
    struct Case
    {
        const char *machine;
        bool small;
    };
    // The first four machine names count as small phones; the last two do not.
    const Case cases[] = {{"iPhone3,1", true}, {"iPhone4,1", true},  {"iPhone5,2", true},
                          {"iPhone6,1", true}, {"iPhone7,2", false}, {"x86_64", false}};
    const qreal height = mainScreenBounds().height();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.machine);
        // The machine override is set before the form opens, so each case sees its own device.
        Config::instance().setOverride(QLatin1String(Config::DeviceMachine), QLatin1String(c.machine));
        openForm();
        auto *scroll = find<QVTouchScrollview>("scrollView");
        tap(nameField());
        // On a small phone the name row scrolls up 145 px and the card row 190 px, and the content
        // grows by that much past the screen height. Elsewhere nothing moves, and the content
        // stays the screen height minus the 64 px bar.
        EXPECT_EQ(scroll->contentOffset(), QPointF(0, c.small ? 145 : 0));
        EXPECT_EQ(scroll->contentSize().height(), c.small ? 145 + height : height - 64);
        tap(cardField());
        EXPECT_EQ(scroll->contentOffset(), QPointF(0, c.small ? 190 : 0));
        EXPECT_EQ(scroll->contentSize().height(), c.small ? 190 + height : height - 64);
        // A touch on the form below its rows.
        QTest::mouseClick(scroll->viewport(), Qt::LeftButton, {}, QPoint(100, 400), 20);
        EXPECT_FALSE(cardField()->isEditing());
        EXPECT_FALSE(nameField()->isEditing());
        EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
        EXPECT_EQ(scroll->contentSize().height(), height - 64);
        tapBack(form);
        ASSERT_EQ(waitForRoot(), root);
    }
}

} // namespace

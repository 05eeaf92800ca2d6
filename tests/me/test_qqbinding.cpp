/*
 * These tests exercise the screen for binding a QQ number, which is opened from the user page's
 * "QQ号" row after a record is put into the shared member state. The fixture opens the screen,
 * reaches its field, button and labels, and reads the stub's last bind request. Cases cover which
 * view and layout each record state picks, and how rejection reasons are numbered and escaped.
 * They also cover digit limits and alerts, the signed request for a first or replacement binding,
 * error handling with a reload of member state, and a taken-over login. Bindings hold the buttons,
 * so each case waits for the previous one to be released before tapping.
 */
#include "metestsupport.h"

#include "account/anotherloginviewcontroller.h"
#include "account/userinfo.h"
#include "account/writeguard.h"
#include "foundation/screenkit/richtextlabel.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/service/requestsigner.h"
#include "me/twkbindqqviewcontroller.h"
#include "me/userinfoviewcontroller.h"
#include "platform/notificationcenter.h"
#include "support/modaltesting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QTextDocumentFragment>

namespace {

// The bind path serves as the key for both the stub's faults and its request log, so setFault,
// requests and lastRequest must all use this same string.
const QString kBindQQ = QStringLiteral("/user/bind_qq");

// Every record gets the same number, 87654321, and the form-view checks expect to find it in the
// field. Reasons stay absent unless given, which leaves them different from an empty string.
qqInfoModel qqRecord(const QString &state, const std::optional<QString> &reasons = std::nullopt)
{
    qqInfoModel record;
    record.qq = QStringLiteral("87654321");
    record.state = state;
    record.reasons = reasons;
    return record;
}

class QQBindingTest : public MeScreenTest
{
protected:
    // The screen as the user page's "QQ号" row opens it, with that record in the member state.
    void openScreen(const std::optional<qqInfoModel> &record)
    {
        ASSERT_NO_FATAL_FAILURE(openUserPage());
        ASSERT_NO_FATAL_FAILURE(openFromUserPage(record));
    }
    // The record is set before the row is tapped, so the screen reads it as it opens. waitForTop
    // fails the step if no binding screen reaches the top.
    void openFromUserPage(const std::optional<qqInfoModel> &record)
    {
        UserInfo::shareInstance()->setQqInfo(record);
        ASSERT_NO_FATAL_FAILURE(tapRowTitled(QStringLiteral("QQ号")));
        screen = waitForTop<TWKBindQQViewController>();
        ASSERT_TRUE(screen);
    }
    FormTextField *field() const { return screen->qqNumberFD(); }
    QString buttonTitle() const { return screen->sendBt()->title(); }
    // In the view on show (the one before goes a moment after a change of view).
    RichTextLabel *stateLabel() const
    {
        return screen->scrollView()->findChild<RichTextLabel *>(QStringLiteral("stateLabel"));
    }
    QLabel *reasonsLabel() const { return screen->scrollView()->findChild<QLabel *>(QStringLiteral("reasonsLabel")); }
    void type(const QString &text)
    {
        ASSERT_TRUE(field());
        ASSERT_TRUE(waitUntil([&] { return field()->isEditing(); }));
        QTest::keyClicks(field(), text);
    }
    // Returns only the "params" object of the newest bind request, which holds the values the
    // screen sent.
    QJsonObject lastBinding() { return stub().lastRequest(kBindQQ).value("params").toObject(); }
    // A binding holds the button of every form of it until its outcome is settled (its reload
    // answered, its text gone): a tap before that goes to the hold's cover and sends nothing.
    static void waitForBindingReleased() { ASSERT_TRUE(waitForNoWriteHeld()) << "the last binding is still held"; }

    // A QPointer, so after tapBack destroys the controller this reads as null instead of dangling.
    QPointer<TWKBindQQViewController> screen;
};

TEST_F(QQBindingTest, TheViewFollowsTheRecord)
{
    struct Case
    {
        const char *name;
        std::optional<qqInfoModel> record;
        TWKBindQQViewController::View view;
        const char *button;
        int buttonY;
        // buttonY -1 skips the position check, which happens only in the rejected view.
        const char *stateText; // the state's own run; empty: the heading alone; null: no state label
        const char *gallery;
    };
    const Case cases[] = {
        {"no record", std::nullopt, TWKBindQQViewController::View::Form, "保存", 120, nullptr, "me_bindqq_form"},
        {"in review", qqRecord("0"), TWKBindQQViewController::View::Form, "重新输入", 170, "待审核 ",
         "me_bindqq_review"},
        {"approved", qqRecord("1"), TWKBindQQViewController::View::Form, "重新输入", 170, "已审核通过 ", ""},
        {"frozen", qqRecord("3", QStringLiteral("多次违规")), TWKBindQQViewController::View::Form, "重新输入", 220,
         "冻结的原因,多次违规 ", ""},
        {"unknown state", qqRecord("7"), TWKBindQQViewController::View::Form, "重新输入", 170, "", ""},
        {"rejected", qqRecord("2", QStringLiteral("号码无效;非本人")), TWKBindQQViewController::View::Rejected,
         "重新绑定", -1, nullptr, "me_bindqq_rejected"},
    };
    // viewFor is checked on its own first, and then the same cases are checked through a real
    // screen.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TWKBindQQViewController::viewFor(c.record), c.view);
    }
    // The user page is opened once, and each case opens the screen from it and then goes back to
    // it.
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(openFromUserPage(c.record));
        EXPECT_EQ(screen->currentView(), c.view);
        EXPECT_EQ(buttonTitle(), QString::fromUtf8(c.button));
        if (c.buttonY >= 0) {
            // The button sits at 120 with no state label. It moves down by the label's height, so
            // 170 gives a 50-high label and the frozen case's 220 gives 100, as checked below.
            EXPECT_EQ(screen->sendBt()->y(), c.buttonY);
        }
        if (c.view == TWKBindQQViewController::View::Form) {
            ASSERT_TRUE(field());
            EXPECT_EQ(field()->text(), c.record ? QStringLiteral("87654321") : QString());
            // Only an empty form takes the keyboard.
            EXPECT_EQ(waitUntil([&] { return field()->isEditing(); }, c.record ? 300 : 5000), !c.record);
            EXPECT_EQ(field()->becomeFirstResponder(), !c.record);
        }
        if (!c.stateText) {
            EXPECT_FALSE(stateLabel());
        } else {
            ASSERT_TRUE(stateLabel());
            QString markup =
                QStringLiteral("<font face='HelveticaNeue-Light' size=16 color='#51473e'>审核状态: </font>");
            // A non-empty state text adds a red run after the heading. An empty one, as for the
            // unknown state "7", leaves the heading alone.
            if (*c.stateText)
                markup += QStringLiteral("<font face='HelveticaNeue-Light' size=16 color='#ff0000'>%1</font>")
                              .arg(QString::fromUtf8(c.stateText));
            EXPECT_EQ(stateLabel()->markup(), markup);
            // The label starts where the button would sit without it, so its height is buttonY
            // minus 120.
            EXPECT_EQ(stateLabel()->height(), c.buttonY - 120);
        }
        // An empty gallery name means this case saves no screenshot.
        if (*c.gallery)
            saveScreen(QString::fromUtf8(c.gallery));
        tapBack(screen);
        ASSERT_TRUE(backOnUserPage());
    }
}

TEST_F(QQBindingTest, TheReasonsAreNumberedFromZeroAndShownAsPlainText)
{
    struct Case
    {
        const char *name;
        std::optional<QString> reasons;
        const char *text;
    };
    const Case cases[] = {
        {"missing", std::nullopt, "审核不通过原因:"},
        {"empty", QString(), "审核不通过原因:\n0."},
        {"two", QStringLiteral("号码无效;非本人"), "审核不通过原因:\n0.号码无效\n1.非本人"},
        {"an empty piece kept", QStringLiteral("a;;b"), "审核不通过原因:\n0.a\n1.\n2.b"},
        {"markup characters", QStringLiteral("<b>x</b>&nbsp"), "审核不通过原因:\n0.<b>x</b>&nbsp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reasons are split on ';' and numbered from 0, with empty pieces kept as in "a;;b" giving
        // "1.". An empty string still yields one "0." line, while absent reasons give the heading
        // alone.
        EXPECT_EQ(TWKBindQQViewController::reasonsText(c.reasons), QString::fromUtf8(c.text));
    }

    // On screen, the panel grows with the text and the button moves below it.
    ASSERT_NO_FATAL_FAILURE(openScreen(qqRecord("2", QStringLiteral("号码无效"))));
    // The button's position with one reason is kept so the three-reason layout can be shown to
    // push it lower.
    const int oneReason = screen->sendBt()->y();
    tapBack(screen);
    ASSERT_TRUE(backOnUserPage());
    ASSERT_NO_FATAL_FAILURE(openFromUserPage(qqRecord("2", QStringLiteral("号码无效;<i>非本人</i>;截图&不清晰"))));
    ASSERT_TRUE(reasonsLabel());
    // With plain-text format, the tags and '&' in the reasons appear literally.
    EXPECT_EQ(reasonsLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(reasonsLabel()->text(), "审核不通过原因:\n0.号码无效\n1.<i>非本人</i>\n2.截图&不清晰");
    EXPECT_GT(screen->sendBt()->y(), oneReason);
    EXPECT_GE(screen->sendBt()->y(), reasonsLabel()->parentWidget()->geometry().bottom());
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("noPassQQ"))->text(), "QQ : 87654321");
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("noPassState"))->text(), "审核不通过");
}

// Reasons holding markup characters show as plain text in the form view's state line too: the
// reply's value cannot open or close a run.
TEST_F(QQBindingTest, AFrozenRecordsReasonsShowAsText)
{
    ASSERT_NO_FATAL_FAILURE(openScreen(qqRecord("3", QStringLiteral("<font color='#00ff00'>解冻</font>&"))));
    ASSERT_TRUE(stateLabel());
    // The label holds rich text, so converting it back to plain text shows whether the reason's
    // markup survived as literal characters or was read as tags.
    const QString shown = QTextDocumentFragment::fromHtml(stateLabel()->text()).toPlainText();
    EXPECT_TRUE(shown.startsWith("审核状态: 冻结的原因,<font color='#00ff00'>解冻</font>&")) << shown.toStdString();
}

TEST_F(QQBindingTest, TheNumberIsFourToElevenDigits)
{
    ASSERT_NO_FATAL_FAILURE(openScreen(std::nullopt));
    // A 12th digit is refused; letters never reach the field.
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("1234567890123")));
    EXPECT_EQ(field()->text(), "12345678901");
    field()->setText(QString());
    // The field is cleared directly first, so the letters are tested on an empty field.
    QTest::keyClicks(field(), "ab12");
    EXPECT_EQ(field()->text(), "12");

    struct Case
    {
        const char *name;
        const char *typed;
        const char *alert;
    };
    const Case refused[] = {
        {"empty", "", "请输入QQ号"},
        {"three digits", "123", "请输入正确的QQ号"},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        field()->setText(QString::fromUtf8(c.typed));
        tap(screen->sendBt());
        ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
        EXPECT_EQ(showingModalText(), QString::fromUtf8(c.alert));
        // The alert takes the keyboard from the field, and dismissing it with "确定" hands the
        // keyboard back.
        EXPECT_FALSE(field()->isEditing());
        ASSERT_TRUE(tapModalButton("确定"));
        EXPECT_TRUE(waitUntil([&] { return field()->isEditing(); })) << "the field takes the keyboard again";
    }
    // Neither refused case may reach the service.
    EXPECT_TRUE(stub().requests(kBindQQ).isEmpty()) << "nothing sent";

    // Four digits are sent as a first binding, all of them under the signature.
    field()->setText(QStringLiteral("1234"));
    tap(screen->sendBt());
    ASSERT_TRUE(waitUntil([&] { return backOnUserPage(); })) << "a success closes the screen";
    const QJsonObject sent = lastBinding();
    EXPECT_EQ(sent.value("qq").toString(), "1234");
    // "1" marks a first binding, and a replacement sends "2".
    EXPECT_EQ(sent.value("operate_type").toString(), "1");
    // The signature covers only these four fields. md5 is given the map and sign_pwd is read back
    // from it, so the expected signature comes from the same helper the request uses.
    QVariantMap signedPart{{"userid", sent.value("userid").toString()},
                           {"phone_id", sent.value("phone_id").toString()},
                           {"qq", "1234"},
                           {"operate_type", "1"}};
    md5(signedPart);
    EXPECT_EQ(sent.value("sign_pwd").toString(), signedPart.value("sign_pwd").toString());

    // The member holds the new record, the user page shows it, and so does the next refresh.
    ASSERT_TRUE(UserInfo::shareInstance()->qqInfo());
    EXPECT_EQ(UserInfo::shareInstance()->qqInfo()->qq, "1234");
    EXPECT_EQ(UserInfo::shareInstance()->qqInfo()->state, "0");
    EXPECT_EQ(infoOf(QStringLiteral("QQ号"))->text(), "已绑定");
    // The member state is cleared and loaded again, so the record can only come back from what the
    // stub stored.
    UserInfo::shareInstance()->setQqInfo(std::nullopt);
    UserInfo::shareInstance()->getData();
    EXPECT_TRUE(waitUntil(
        [] { return UserInfo::shareInstance()->qqInfo() && UserInfo::shareInstance()->qqInfo()->qq == "1234"; }));
}

// "重新输入" and "重新绑定" both empty the form; the next binding replaces the old one.
TEST_F(QQBindingTest, ReenteringSendsAReplacement)
{
    struct Case
    {
        const char *name;
        qqInfoModel record;
        const char *button;
        const char *qq;
    };
    const Case cases[] = {
        {"in review", qqRecord("0"), "重新输入", "11223344"},
        {"rejected", qqRecord("2", QStringLiteral("号码无效")), "重新绑定", "99887766554"},
    };
    ASSERT_NO_FATAL_FAILURE(openUserPage());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case's binding may still hold the button. A tap made before it is released
        // would go to the cover and send nothing.
        ASSERT_NO_FATAL_FAILURE(waitForBindingReleased());
        ASSERT_NO_FATAL_FAILURE(openFromUserPage(c.record));
        EXPECT_EQ(buttonTitle(), QString::fromUtf8(c.button));
        EXPECT_FALSE(screen->resetFlag());
        // On a record, the button empties the form instead of sending: resetFlag turns on, the
        // record is dropped and the view returns to the empty form titled "保存".
        tap(screen->sendBt());
        EXPECT_TRUE(screen->resetFlag());
        EXPECT_FALSE(screen->record());
        EXPECT_EQ(screen->currentView(), TWKBindQQViewController::View::Form);
        EXPECT_EQ(buttonTitle(), "保存");
        EXPECT_FALSE(stateLabel());
        ASSERT_NO_FATAL_FAILURE(type(QString::fromUtf8(c.qq)));
        EXPECT_EQ(field()->text(), QString::fromUtf8(c.qq));
        tap(screen->sendBt());
        ASSERT_TRUE(waitUntil([&] { return backOnUserPage(); }));
        EXPECT_EQ(lastBinding().value("operate_type").toString(), "2");
        EXPECT_EQ(UserInfo::shareInstance()->qqInfo()->qq, QString::fromUtf8(c.qq));
    }
}

TEST_F(QQBindingTest, ARefusalOrAFailureIsAnErrorAndTheFormStays)
{
    struct Case
    {
        const char *name;
        QJsonObject fault;
        const char *shown;
        // The answer was lost or unreadable, not the request (the stub binds before the row's
        // fault): the member state is loaded again and holds the binding the service made, which
        // the screen then shows.
        bool reloaded;
    };
    const Case cases[] = {
        // Lost before the stub bound anything: the reload holds no binding, the form stays.
        {"lost before the service", {{"status", 500}, {"unhandled", true}}, "服务器挂了吗？", false},
        {"refused", {{"body", R"({"code":"4002","message":"该QQ号已被<b>绑定</b>"})"}}, "该QQ号已被<b>绑定</b>", false},
        {"server error", {{"status", 500}}, "服务器挂了吗？", true},
        {"connection reset", {{"action", "reset"}}, "服务器挂了吗？", true},
        {"empty body", {{"body", ""}}, "服务器挂了吗？", true},
    };
    // The service holds no binding either, as the member state says.
    stub().setState({{"member", QJsonObject{{"load_home", QJsonObject{{"balance", "128.50"}}}}}});
    // The number is typed once. Every failing row is expected to keep it in the field, so later
    // rows send it again without retyping.
    ASSERT_NO_FATAL_FAILURE(openScreen(std::nullopt));
    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("55667788")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(waitForBindingReleased());
        // The member state is cleared on each row, so a binding picked up by an earlier row's
        // reload cannot pass this row's checks.
        UserInfo::shareInstance()->setQqInfo(std::nullopt);
        ASSERT_TRUE(stub().setFault(kBindQQ, c.fault));
        int reloads = 0;
        // The observer lives only for this iteration and counts refresh notifications while this
        // row's request is in flight.
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, kUserinfoRefreshNotification,
                                                        [&reloads](const Notification &) { ++reloads; });
        tap(screen->sendBt());
        // Waiting on isSending, not on an overlay, lets the checks below see the settled error
        // state.
        ASSERT_TRUE(waitUntil([&] { return !screen->isSending(); }));
        EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Error);
        EXPECT_EQ(StatusOverlay::status(), QString::fromUtf8(c.shown));
        // On failure the screen stays on top rather than going back to the user page.
        EXPECT_EQ(meTop(), screen.data());
        EXPECT_EQ(field()->text(), "55667788");
        if (c.reloaded) {
            EXPECT_TRUE(waitUntil([] {
                const std::optional<qqInfoModel> &qq = UserInfo::shareInstance()->qqInfo();
                return qq && qq->qq == QStringLiteral("55667788");
            })) << "the member state holds what the service bound";
            ASSERT_TRUE(waitUntil([&] { return screen->record().has_value(); })) << "the screen shows the binding";
            EXPECT_EQ(screen->record()->qq, QStringLiteral("55667788"));
            EXPECT_EQ(buttonTitle(), "重新输入");
            EXPECT_EQ(field()->text(), "55667788");
            ASSERT_TRUE(stateLabel());
            if (QByteArray(c.name) == "server error")
                saveScreen("me_qq_bound_after_lost_answer");
            // Back to an empty form for the next row, as the member would replace the number.
            StatusOverlay::dismiss();
            ASSERT_NO_FATAL_FAILURE(waitForBindingReleased());
            // On the bound record this tap is the "重新输入" reset. It empties the form, so the number
            // is typed again for the next row.
            tap(screen->sendBt());
            ASSERT_FALSE(screen->record().has_value());
            ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("55667788")));
        } else {
            // Only the unhandled fault is checked for a reload here. The refused row gets a
            // readable answer, so it has no reload to wait for.
            if (c.fault.contains("unhandled")) {
                EXPECT_TRUE(waitUntil([&] { return reloads > 0; })) << "the member state is loaded again";
            }
            const std::optional<qqInfoModel> &qq = UserInfo::shareInstance()->qqInfo();
            // Either no record or a record with another number passes, but never this number.
            EXPECT_FALSE(qq && qq->qq == QStringLiteral("55667788")) << "no binding of the number was made";
            EXPECT_FALSE(screen->record().has_value());
            EXPECT_EQ(field()->text(), "55667788") << "what was typed stays";
        }
        StatusOverlay::dismiss();
    }
    // The fault is cleared so the final send reaches the taken-over state instead of a fault.
    stub().clearFault(kBindQQ);

    ASSERT_NO_FATAL_FAILURE(waitForBindingReleased());
    // With the login taken over, a send ends on the other-login screen as the root, not on an
    // error overlay.
    stub().setState(QJsonObject{{"loginTakenOver", true}});
    tap(screen->sendBt());
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<AnOtherLoginViewController *>(root()) != nullptr; }));
}

} // namespace

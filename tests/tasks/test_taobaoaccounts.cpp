/*
 * Exercises the Taobao account screens: the binding form with its screenshot slot and album
 * picker, and the account list with its delete, pull to refresh and fresh-binding mode. It also
 * tests the readers for the accounts in a reply and for task records. The fixture installs the
 * photo fixture as the albums and a RecordingShell as the current AccountShell, then loads member
 * state so UserInfo holds the demo member's three accounts. Table-driven tests call resetCase
 * between rows; it waits until no write is held, then replaces the stub. Requests are checked
 * through the stub's records, and lastBinding and signatureOver recompute the sign_pwd the client
 * sent.
 */
#include "account/accountshell.h"
#include "account/userinfo.h"
#include "account/writeguard.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/imagepreviewviewcontroller.h"
#include "foundation/screenkit/mvalbumgriditem.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/mvalbumreviewcontroller.h"
#include "foundation/screenkit/photoaccess.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/service/requestsigner.h"
#include "foundation/service/serviceenvelope.h"
#include "foundation/util/operatorcenter.h"
#include "platform/notificationcenter.h"
#include "support/gestures.h"
#include "support/labeltesting.h"
#include "support/modaltesting.h"
#include "support/photofixture.h"
#include "support/qtprinters.h"
#include "support/screenfixture.h"
#include "support/servicetesting.h"
#include "tasks/taobaoaccountreply.h"
#include "tasks/taobaotaskmodel.h"
#include "tasks/tasklistwebviewcontroller.h"
#include "tasks/twkbindtaoviewcontrollerviewcontroller.h"
#include "tasks/twktaobaoaccountlistviewcontroller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// The expected button background colors: kAccent for an enabled button, kGrey for a disabled one.
const QColor kAccent(234, 39, 96);
const QColor kGrey = QColor::fromRgbF(0.8, 0.8, 0.8);

// The constructor installs this shell as the current one and the destructor clears it, so shell
// calls made during a test land here. Log-out requests are recorded in calls, and error texts go
// to StatusOverlay, where tests read them back with status().
class RecordingShell final : public AccountShell
{
public:
    RecordingShell() { AccountShell::setCurrent(this); }
    ~RecordingShell() override { AccountShell::setCurrent(nullptr); }

    void showAnOtherLoginView() override { calls.append(QStringLiteral("showAnOtherLoginView")); }
    void setMessageBadge(int) override {}
    void showErrorWithStatus(const QString &text) override { StatusOverlay::showErrorWithStatus(text, 0.9); }
    void dismissStatusOverlay() override { StatusOverlay::dismiss(); }

    QStringList calls;
};

// The reasons field is set only when a non-null string is passed. QString() leaves the model's
// default untouched, while an explicit empty string would still set it.
TaobaoInfoModel account(const char *id, const QString &name, const char *state, const char *useFlag = "1",
                        const QString &reasons = QString())
{
    TaobaoInfoModel model;
    model.taobao_id = QString::fromLatin1(id);
    model.taobao_account = name;
    model.state = QString::fromLatin1(state);
    model.use_flag = QString::fromLatin1(useFlag);
    if (!reasons.isNull())
        model.reasons = reasons;
    return model;
}

taskInfo task(const char *id, const char *bindId, const char *state)
{
    taskInfo record;
    record.task_id = QString::fromLatin1(id);
    record.taobao_bind_id = QString::fromLatin1(bindId);
    record.state = QString::fromLatin1(state);
    return record;
}

QStringList accountNames(const QList<TaobaoInfoModel> &accounts)
{
    QStringList names;
    for (const TaobaoInfoModel &model : accounts)
        names.append(model.taobao_account.value_or(QStringLiteral("<none>")));
    return names;
}

// The stub's member logged in, with the member state loaded from the stub, in a phone window
// whose root is a navigation stack over a plain first screen; the photo fixture as the albums.
class TaobaoAccountsTest : public ScreenFixtureTest
{
protected:
    TaobaoAccountsTest() : ScreenFixtureTest({.activeWindow = true}) {}
    void SetUp() override
    {
        ScreenFixtureTest::SetUp();
        if (HasFatalFailure())
            return;
        // Without a valid photo fixture the picker tests cannot run, so SetUp stops here.
        ASSERT_TRUE(photos.isValid());
        photos.install();
        // The shell is installed before the member state loads, so any shell call made during that
        // load goes to the recorder.
        shell = std::make_unique<RecordingShell>();
        ASSERT_TRUE(loadMemberState());
    }
    void TearDown() override
    {
        // Screens are closed first, while the shell and the photo fixture are still in place. Then
        // the singleton's arrays are emptied, because UserInfo outlives the test.
        closeScreens();
        UserInfo::shareInstance()->setAryTaobaoInfo({});
        UserInfo::shareInstance()->setAryTaskInfo({});
        shell.reset();
        PhotoFixture::uninstall();
        ScreenFixtureTest::TearDown();
    }

    // A clean stub for the next case of a table: the demo member loaded again, the photos back.
    // It comes once the previous case's binding or delete has settled (its reload answered),
    // which holds every form of it until then: a tap before would send nothing.
    bool resetCase()
    {
        // Waiting first matters: replacing the stub while a write still awaits its settling reload
        // would let that write act on the next case.
        if (!waitForNoWriteHeld()) {
            ADD_FAILURE() << "the previous case's write is still held";
            return false;
        }
        useCleanStub();
        photos.install();
        // It returns false instead of asserting, so callers wrap it in ASSERT_TRUE and the failure
        // appears under the case's SCOPED_TRACE.
        return !HasFatalFailure() && loadMemberState();
    }

    // getData against the stub, waiting for its notification.
    bool loadMemberState()
    {
        bool loaded = false;
        QObject owner;
        // The observer is registered before getData, so a notification sent during the call itself
        // is still seen; waitUntil then polls the flag.
        NotificationCenter::defaultCenter().addObserver(&owner, kUserinfoRefreshNotification,
                                                        [&](const Notification &) { loaded = true; });
        UserInfo::shareInstance()->getData();
        return waitUntil([&] { return loaded; });
    }

    bool settled() { return waitForRest(); }
    QStringList stack() const
    {
        QStringList names;
        // Class names are listed from the bottom of the stack to the top, which is the form the
        // stack expectations compare against.
        for (ViewController *screen : navigation->viewControllers())
            names.append(QString::fromLatin1(screen->metaObject()->className()));
        return names;
    }

    // Clicks the widget's centre with a 20 ms delay, as QTest::mouseClick's last argument gives.
    static void tap(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center(), 20); }

    TWKBindTaoViewControllerViewController *openForm()
    {
        auto *screen = new TWKBindTaoViewControllerViewController;
        // The callback records the stack at the moment it runs, which lets the binding test show
        // that the form was still on the stack when it was called.
        screen->handleAUsuaBlock([this] {
            ++callbacks;
            stackWhenCalledBack = stack();
        });
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(settled());
        // form is a QPointer, so it becomes null if the form is destroyed, which some tests check
        // after the list replaces it.
        form = screen;
        return screen;
    }

    TWKTaobaoAccountListViewController *openList(bool fresh = false, const QString &name = QString())
    {
        auto *screen = new TWKTaobaoAccountListViewController;
        // fresh sets isGoingToMisson, and name sets the account the list tries to match for the
        // task list.
        screen->setIsGoingToMisson(fresh);
        screen->setAccountName(name);
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(settled());
        return screen;
    }

    // Picks the saved photo through the slot and the album picker, as a member does.
    void pickScreenshot(const QString &photo = QStringLiteral("IMG_0001.png"))
    {
        tap(form->RZImageV1());
        auto *picker = qobject_cast<MVAlbumPickerController *>(top());
        ASSERT_TRUE(picker) << stack().join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(settled());
        // The album list fills asynchronously, so the test waits for a first row before tapping it
        // at (100, 20).
        ASSERT_TRUE(waitUntil([&] { return picker->albumListTableView()->numberOfRowsInSection(0) > 0; }));
        TableViewCell *cell = picker->albumListTableView()->cellForRowAtIndexPath({0, 0});
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(100, 20));
        auto *grid = qobject_cast<MVAlbumReviewController *>(top());
        ASSERT_TRUE(grid);
        ASSERT_TRUE(settled());
        ASSERT_TRUE(waitUntil([&] { return grid->hasLoadedAssets(); }));
        MVAlbumGridItem *item = nullptr;
        // The photo is matched by file name; if several match, the last one is kept.
        for (MVAlbumGridItem *candidate : grid->assets()) {
            if (QFileInfo(candidate->asset().path()).fileName() == photo)
                item = candidate;
        }
        ASSERT_TRUE(item);
        tap(item);
        tap(grid->finishBt());
        // Finishing the grid is expected to return to the form with the picked image held in img1.
        ASSERT_TRUE(waitUntil([&] { return top() == form && !navigation->isTransitioning(); }));
        ASSERT_TRUE(form->img1());
    }

    // Text typed key by key (Latin), or committed as an input method commits it.
    static void typeInto(FormTextField *field, const QString &text)
    {
        // Tapping only when the field is unfocused avoids a second tap on a field that is already
        // editing.
        if (!field->hasFocus())
            tap(field);
        // Text made only of characters below 0x80 is sent as key clicks. Anything else is
        // committed one character per QInputMethodEvent, the way an input method delivers it.
        bool ascii = true;
        for (QChar c : text)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(field, text);
            return;
        }
        for (QChar c : text) {
            QInputMethodEvent event;
            event.setCommitString(QString(c));
            QApplication::sendEvent(field, &event);
        }
    }
    static void pasteInto(FormTextField *field, const QString &text)
    {
        if (!field->hasFocus())
            tap(field);
        // The text arrives as one Ctrl+V insertion, which the 26-character paste case needs so
        // that the field can refuse it whole.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    }

    static QJsonObject lastBinding()
    {
        return stub().lastRequest(QStringLiteral("user/bind_taobao")).value("params").toObject();
    }
    static QString signatureOver(const QJsonObject &params, const QStringList &keys)
    {
        // Only the listed keys go into the map, each as a string. QVariantMap keeps its keys
        // sorted, so the order the caller gives them in does not change what md5 receives.
        QVariantMap signedPart;
        for (const QString &key : keys)
            signedPart.insert(key, params.value(key).toString());
        return md5(signedPart).value(QStringLiteral("sign_pwd")).toString();
    }

    // The labels of a row, by object name.
    static QString rowText(TableView *table, int row, const char *name)
    {
        // Returns an empty string when the row's cell or the named label does not exist.
        TableViewCell *cell = table->cellForRowAtIndexPath({0, row});
        auto *label = cell ? cell->findChild<QLabel *>(QLatin1String(name)) : nullptr;
        return label ? label->text() : QString();
    }

    PhotoFixture photos;
    std::unique_ptr<RecordingShell> shell;
    QPointer<TWKBindTaoViewControllerViewController> form;
    int callbacks = 0;
    QStringList stackWhenCalledBack;
};

// ---- The binding form --------------------------------------------------------------------

TEST_F(TaobaoAccountsTest, TheFormChecksTheNameAndTheScreenshotInOrder)
{
    // Strings of 25 and 26 characters sit on either side of the field's length limit.
    const QString name25(25, QLatin1Char('a'));
    const QString name26(26, QLatin1Char('b'));
    enum class Entry { Typed, Pasted };
    struct Case
    {
        const char *name;
        Entry entry;
        QString text;
        bool screenshot;
        QString fieldAfterEditing; // once editing has ended
        QString alert;             // after "提交审核"; empty: the binding is sent
    };
    // A 26th typed character is refused, leaving 25 b's. Pasting 26 characters leaves the field
    // empty, so the alert for a missing name follows. "tao bao 01" loses its blanks once editing
    // ends, and the name is sent as taobao01. The addresses and numbers trigger their own alerts
    // even though the button is enabled.
    const QList<Case> cases = {
        {"25 characters typed", Entry::Typed, name25, true, name25, QString()},
        {"a 26th typed character is refused", Entry::Typed, name26, true, QString(26 - 1, QLatin1Char('b')), QString()},
        {"25 characters pasted", Entry::Pasted, name25, true, name25, QString()},
        {"26 characters pasted are refused whole", Entry::Pasted, name26, true, QString(), "淘宝账号必须填写！"},
        {"only blanks", Entry::Typed, "   ", true, QString(), "淘宝账号必须填写！"},
        {"an e-mail address", Entry::Typed, "buyer@example.com", true, "buyer@example.com", "淘宝账号不能为邮箱地址！"},
        {"a mobile number", Entry::Typed, "13912345678", true, "13912345678", "淘宝账号不能为手机号！"},
        {"blanks inside the name go", Entry::Typed, "tao bao 01", true, "taobao01", QString()},
        {"no screenshot", Entry::Typed, "买家甲", false, "买家甲", "请提交“信誉等级”的截图！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a clean stub and a freshly loaded member.
        ASSERT_TRUE(resetCase());
        openForm();
        EXPECT_TRUE(form->accountTFD()->isEditing()) << "the keyboard opens at once";
        EXPECT_FALSE(form->upBtn()->isEnabled());
        if (c.screenshot) {
            ASSERT_NO_FATAL_FAILURE(pickScreenshot());
        }
        if (c.entry == Entry::Typed)
            typeInto(form->accountTFD(), c.text);
        else
            pasteInto(form->accountTFD(), c.text);
        // Ending editing is the point at which the blank-removing and limiting expectations on the
        // field text apply.
        form->accountTFD()->resignFirstResponder();
        EXPECT_EQ(form->accountTFD()->text(), c.fieldAfterEditing);
        const int sentBefore = int(stub().requests(QStringLiteral("user/bind_taobao")).size());
        // Without a screenshot, or without a name, the button stays disabled; the checks still
        // hold for a submission made anyway.
        EXPECT_EQ(form->upBtn()->isEnabled(), (c.screenshot && !c.fieldAfterEditing.isEmpty()) || c.text == "   ");
        if (form->upBtn()->isEnabled())
            tap(form->upBtn());
        else
            form->updateWithData();
        if (c.alert.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return callbacks > 0; })) << "sent and bound";
            EXPECT_EQ(lastBinding().value("taobao_account").toString(), c.fieldAfterEditing);
        } else {
            ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
            EXPECT_EQ(showingModalText(), c.alert);
            tapModalButton(0);
            // Only rows with a screenshot expect the field to take the keyboard again once the
            // alert closes.
            if (c.screenshot) {
                EXPECT_TRUE(waitUntil([&] { return form->accountTFD()->isEditing(); }))
                    << "closing the alert gives the field the keyboard";
            }
            QTest::qWait(100);
            // A request asked meanwhile has been answered, so the stub has seen it.
            ASSERT_TRUE(waitForNoRequestRunning());
            // An alert row must not have added a binding request.
            EXPECT_EQ(stub().requests(QStringLiteral("user/bind_taobao")).size(), sentBefore);
        }
        // The callback counter and the overlay are reset so the next row starts from nothing.
        callbacks = 0;
        StatusOverlay::dismiss();
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
    }
}

TEST_F(TaobaoAccountsTest, BindingSignsTheFourFieldsUpdatesTheMemberAndReplacesTheForm)
{
    UserInfo *member = UserInfo::shareInstance();
    // The demo member starts with three accounts and may bind two more.
    ASSERT_EQ(member->aryTaobaoInfo().size(), 3);
    ASSERT_EQ(member->canBindNum(), 2);
    // A screen below the form makes the stack root, below, form. That lets the test tell that the
    // list replaced the form, rather than being pushed on top of it or replacing the whole stack.
    auto *screen = new CustomViewController;
    screen->setObjectName(QStringLiteral("below"));
    navigation->pushViewController(screen, false);
    openForm();
    ASSERT_NO_FATAL_FAILURE(pickScreenshot());
    typeInto(form->accountTFD(), QStringLiteral("新买家甲"));
    EXPECT_TRUE(form->upBtn()->isEnabled());
    EXPECT_EQ(form->upBtn()->currentBackgroundColor(), kAccent);
    saveGallery(window.get(), QStringLiteral("taobao_binding_form"));

    // Counts member refreshes from this point on only.
    int refreshes = 0;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(&owner, kUserinfoRefreshNotification,
                                                    [&](const Notification &) { ++refreshes; });
    tap(form->upBtn());
    ASSERT_TRUE(waitUntil([&] { return callbacks == 1; }));
    // The timer starts at the callback and measures how long the form stays before it is replaced.
    QElapsedTimer sinceReply;
    sinceReply.start();

    const QJsonObject params = lastBinding();
    EXPECT_EQ(params.value("operate_type").toString(), "1");
    EXPECT_EQ(params.value("platform").toString(), "ios");
    EXPECT_EQ(params.value("taobao_account").toString(), "新买家甲");
    // lev_pic must decode back into an image through string2Image.
    const QImage sent = OperatorCenter::shareInstance()->string2Image(params.value("lev_pic").toString());
    EXPECT_FALSE(sent.isNull()) << "the screenshot travels as Base64 picture text";
    EXPECT_FALSE(params.value("lev_pic").toString().contains(QLatin1Char(','))) << "without the type prefix";
    // sign_pwd is recomputed from phone_id, userid, platform and operate_type alone; a match shows
    // that taobao_account and lev_pic are not part of it.
    EXPECT_EQ(params.value("sign_pwd").toString(),
              signatureOver(params, {"phone_id", "userid", "platform", "operate_type"}))
        << "name and picture travel outside the signature";

    EXPECT_EQ(accountNames(member->aryTaobaoInfo()),
              (QStringList{"演示买家一号", "演示买家二号", "演示买家三号", "新买家甲"}));
    // Binding one account lowers canBindNum from 2 to 1.
    EXPECT_EQ(member->canBindNum(), 1);
    EXPECT_TRUE(member->taobaoCanAdd()) << "one more may still be bound";
    EXPECT_EQ(stackWhenCalledBack,
              (QStringList{"CustomViewController", "CustomViewController", "TWKBindTaoViewControllerViewController"}))
        << "the callback comes before the form is replaced";
    // The success's own, then the member state loaded again before the binding lets go.
    EXPECT_TRUE(waitUntil([&] { return refreshes == 2; }));

    ASSERT_TRUE(waitUntil([&] { return qobject_cast<TWKTaobaoAccountListViewController *>(top()) != nullptr; }));
    // At least 900 ms must pass between the callback and the list's appearance.
    EXPECT_GE(sinceReply.elapsed(), 900) << "a second after the success";
    ASSERT_TRUE(settled());
    EXPECT_EQ(stack(),
              (QStringList{"CustomViewController", "CustomViewController", "TWKTaobaoAccountListViewController"}));
    // The form is either destroyed or no longer on the stack.
    EXPECT_TRUE(form.isNull() || !navigation->viewControllers().contains(form.data()));
    auto *list = qobject_cast<TWKTaobaoAccountListViewController *>(top());
    EXPECT_TRUE(list->isGoingToMisson());
    // In fresh mode the list shows only the account just bound, although the member now holds
    // four.
    EXPECT_EQ(accountNames(list->aryTaobaoList()), QStringList{"新买家甲"}) << "only the account just bound";
    EXPECT_EQ(rowText(list->taobaoListTable(), 0, "stateLabel"), "审核中(可接任务)");
    EXPECT_EQ(list->addNewBtn()->currentTitle(), "+ 新增一个淘宝账号") << "the member has four accounts";
    saveGallery(window.get(), QStringLiteral("taobao_account_list_fresh"));

    // The service keeps the binding: the next refresh brings all four, and the list shows them.
    ASSERT_TRUE(loadMemberState());
    EXPECT_EQ(member->aryTaobaoInfo().size(), 4);
    EXPECT_EQ(member->canBindNum(), 1);
    EXPECT_EQ(accountNames(list->aryTaobaoList()).size(), 4);
    EXPECT_EQ(list->taobaoListTable()->numberOfRowsInSection(0), 4);

    // Back from the list leads to the screen below the form.
    tap(list->navigationBar()->leftButton());
    ASSERT_TRUE(waitUntil([&] { return top() == screen && !navigation->isTransitioning(); }));
}

TEST_F(TaobaoAccountsTest, AFormClosedBeforeItsSecondIsNotReplaced)
{
    openForm();
    ASSERT_NO_FATAL_FAILURE(pickScreenshot());
    typeInto(form->accountTFD(), QStringLiteral("buyer_gone"));
    tap(form->upBtn());
    ASSERT_TRUE(waitUntil([&] { return callbacks == 1; }));
    // The form's own back button is tapped right after the callback, before the delayed
    // replacement.
    tap(form->findChild<QVNavigationBar *>()->leftButton());
    ASSERT_TRUE(waitUntil([&] { return top() == root && !navigation->isTransitioning(); }));
    // 1500 ms is longer than the delay the binding test measures, so a list pushed anyway would be
    // on the stack by now.
    QTest::qWait(1500);
    EXPECT_EQ(stack(), QStringList{"CustomViewController"}) << "no list appears where the member went back";
    EXPECT_EQ(accountNames(UserInfo::shareInstance()->aryTaobaoInfo()).last(), "buyer_gone")
        << "the member state took the binding all the same";
}

TEST_F(TaobaoAccountsTest, RefusalsKeepTheFormAndTakeOverLogsOut)
{
    struct Case
    {
        const char *name;
        QJsonObject fault;
        QString text;
        bool loggedOut;
        // The member's accounts afterwards: kept (a binding the stub took shows as one, see
        // ABindingWhoseAnswerWasLostShowsTheAccountOnceTheReloadHoldsIt).
        int accounts = 3;
    };
    // A code such as 3104 shows its message. Code 5000 instead calls the shell's log-out view and
    // shows no status text. A dropped connection shows the generic failure text. In every case the
    // member keeps three accounts.
    const QList<Case> cases = {
        {"another code",
         {{"body", R"({"code":"3104","message":"该淘宝账号已绑定","data":{}})"}},
         "该淘宝账号已绑定",
         false},
        {"5000", {{"body", R"({"code":"5000","message":"您的帐号已在其他手机登录","data":{}})"}}, QString(), true},
        {"no connection, lost before the service",
         {{"action", "reset"}, {"unhandled", true}},
         "通信失败请稍候再试。",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(resetCase());
        shell->calls.clear();
        // Every answer faulted; the client never sends the POST a second time itself.
        ASSERT_TRUE(stub().setFault(QStringLiteral("/user/bind_taobao"), c.fault));
        openForm();
        ASSERT_NO_FATAL_FAILURE(pickScreenshot());
        typeInto(form->accountTFD(), QStringLiteral("buyer_x"));
        tap(form->upBtn());
        // The form's sending flag clears once the request has ended, either way.
        ASSERT_TRUE(waitUntil([&] { return !form->isSending(); }));
        if (c.loggedOut) {
            EXPECT_TRUE(waitUntil([&] { return shell->calls.contains("showAnOtherLoginView"); }));
        } else {
            EXPECT_EQ(StatusOverlay::status(), c.text);
            EXPECT_TRUE(shell->calls.isEmpty());
        }
        // 1200 ms outlasts the delay before a successful binding's replacement, so a form replaced
        // in error would be gone by now.
        QTest::qWait(1200);
        EXPECT_EQ(top(), form.data()) << "the form stays";
        EXPECT_EQ(form->accountTFD()->text(), "buyer_x");
        EXPECT_TRUE(form->img1());
        // The count is polled, because the member state may still change after the status text
        // appears.
        EXPECT_TRUE(waitUntil([&] { return UserInfo::shareInstance()->aryTaobaoInfo().size() == c.accounts; }))
            << UserInfo::shareInstance()->aryTaobaoInfo().size();
        EXPECT_EQ(stub().requests(QStringLiteral("/user/bind_taobao")).size(), 1) << "one tap, one request";
        StatusOverlay::dismiss();
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
    }
}

// The stub bound the account, then the connection dropped: the member's home data loaded again
// holds it, and the list in its fresh-binding mode takes the form's place as after a success.
TEST_F(TaobaoAccountsTest, ABindingWhoseAnswerWasLostShowsTheAccountOnceTheReloadHoldsIt)
{
    ASSERT_TRUE(stub().setFault(QStringLiteral("/user/bind_taobao"), {{"action", "reset"}, {"times", 1}}));
    openForm();
    // This local counter shadows the fixture's and replaces the callback openForm set, so only
    // this test's count changes.
    int callbacks = 0;
    form->handleAUsuaBlock([&callbacks] { ++callbacks; });
    ASSERT_NO_FATAL_FAILURE(pickScreenshot());
    typeInto(form->accountTFD(), QStringLiteral("buyer_x"));
    tap(form->upBtn());
    ASSERT_TRUE(waitUntil([] { return StatusOverlay::status() == "通信失败请稍候再试。"; }));
    // The second tap is expected to send no second request: one request in all, the list in fresh
    // mode holding buyer_x, and the callback counted once.
    tap(form->upBtn());
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<TWKTaobaoAccountListViewController *>(top()) != nullptr; }))
        << "the list takes the form's place";
    ASSERT_TRUE(settled());
    auto *list = qobject_cast<TWKTaobaoAccountListViewController *>(top());
    EXPECT_TRUE(list->isGoingToMisson());
    EXPECT_EQ(accountNames(list->aryTaobaoList()), QStringList{"buyer_x"}) << "the account the service took";
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(UserInfo::shareInstance()->aryTaobaoInfo().size(), 4);
    EXPECT_EQ(stub().requests(QStringLiteral("/user/bind_taobao")).size(), 1) << "one tap, one request";
}

// ---- The screenshot slot -----------------------------------------------------------------

TEST_F(TaobaoAccountsTest, TheSlotAsksForThePhotosByTheirAccessState)
{
    enum class Then { Picker, Alert, Nothing };
    struct Case
    {
        const char *name;
        const char *access;
        const char *answer;
        Then then;
    };
    // access is the state before the tap, and answer is what a permission request returns. The
    // denied row answers granted yet still alerts, so the answer is expected to matter only for
    // notDetermined.
    const Case cases[] = {
        {"authorised", "authorized", "granted", Then::Picker},
        {"not determined, then granted", "notDetermined", "granted", Then::Picker},
        {"not determined, then refused", "notDetermined", "denied", Then::Nothing},
        {"denied", "denied", "granted", Then::Alert},
        {"restricted", "restricted", "granted", Then::Nothing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row installs its own access state and answer, replacing those of the previous row.
        photos.install(QLatin1String(c.access), QLatin1String(c.answer));
        openForm();
        tap(form->RZImageV1());
        if (c.then == Then::Picker) {
            EXPECT_TRUE(waitUntil([&] { return qobject_cast<MVAlbumPickerController *>(top()) != nullptr; }));
        } else if (c.then == Then::Alert) {
            EXPECT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
            EXPECT_EQ(top(), form.data());
        } else {
            // The answer comes on a queued call, which the loop runs in its first turns.
            QTest::qWait(300);
            EXPECT_EQ(top(), form.data());
        }
        EXPECT_EQ(showingModal() != nullptr, c.then == Then::Alert);
        if (c.then == Then::Alert) {
            EXPECT_EQ(showingModalText(), QString::fromUtf16(kPhotoAccessDeniedText));
        }
        // Every open alert is closed before the next row.
        while (showingModal())
            tapModalButton(0);
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
    }
}

TEST_F(TaobaoAccountsTest, APickedScreenshotIsPreviewedAndDeleted)
{
    openForm();
    typeInto(form->accountTFD(), QStringLiteral("buyer_preview"));
    EXPECT_FALSE(form->upBtn()->isEnabled()) << "a name alone is not enough";
    // The placeholder image is captured before picking, so the delete can be checked against it.
    const QImage placeholder = form->RZImageV1()->image().toImage();
    ASSERT_NO_FATAL_FAILURE(pickScreenshot(QStringLiteral("IMG_0003.png")));
    EXPECT_TRUE(form->upBtn()->isEnabled());
    EXPECT_NE(form->RZImageV1()->image().toImage(), placeholder);

    tap(form->RZImageV1());
    auto *preview = qobject_cast<ImagePreviewViewController *>(top());
    ASSERT_TRUE(preview);
    ASSERT_TRUE(settled());
    // The preview's right button deletes the picked image and returns to the form.
    tap(preview->navigationBar()->rightButton());
    ASSERT_TRUE(waitUntil([&] { return top() == form && !form->img1() && !navigation->isTransitioning(); }));
    EXPECT_EQ(form->RZImageV1()->image().toImage(), placeholder) << "the slot shows addPict again";
    EXPECT_FALSE(form->upBtn()->isEnabled()) << "disabled again although the name is there";
    EXPECT_EQ(form->upBtn()->currentBackgroundColor(), kGrey);
}

// ---- The account list --------------------------------------------------------------------

TEST_F(TaobaoAccountsTest, RowsFollowStateAndUseFlag)
{
    struct Row
    {
        TaobaoInfoModel model;
        QString state;
        bool deleteButton;
        QString reasons;
    };
    const QList<Row> rows = {
        {account("1", "审核中甲", "0", "1"), "审核中(可接任务)", false, QString()},
        {account("2", "审核中乙", "0", "0"), "审核中(不可接任务)", false, QString()},
        {account("3", "通过丙", "1", "0"), "审核通过(可接任务)", false, QString()},
        {account("4", "不通过丁", "2", "0", "截图不清晰;信誉等级不符"), "审核不通过(不可接任务)", true,
         "审核不通过原因:\n1.截图不清晰\n2.信誉等级不符\n"},
        {account("5", "冻结戊", "3", "0", "违规操作"), "冻结中(不可接任务)", false, "冻结原因:\n1.违规操作\n"},
        {account("6", "未知己", "7", "1"), QString(), false, QString()},
        {account("7", "数字庚", " 2", "0"), "审核不通过(不可接任务)", true, "审核不通过原因:\n"},
    };
    QList<TaobaoInfoModel> accounts;
    for (const Row &row : rows)
        accounts.append(row.model);
    UserInfo::shareInstance()->setAryTaobaoInfo(accounts);
    // With no room to add an account, the add button must be disabled and grey.
    UserInfo::shareInstance()->setTaobaoCanAdd(false);
    TWKTaobaoAccountListViewController *list = openList();
    TableView *table = list->taobaoListTable();
    ASSERT_EQ(table->numberOfRowsInSection(0), rows.size());
    const int width = mainScreenBounds().width();
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        SCOPED_TRACE(row.model.taobao_account->toStdString());
        // Each row is scrolled into view before its cell is asked for.
        table->scrollToRowAtIndexPath({0, i}, TableViewScrollPosition::None, false);
        TableViewCell *cell = table->cellForRowAtIndexPath({0, i});
        ASSERT_TRUE(cell);
        EXPECT_EQ(rowText(table, i, "nameLabel"), *row.model.taobao_account);
        auto *state = cell->findChild<QLabel *>(QStringLiteral("stateLabel"));
        EXPECT_EQ(state->text(), row.state);
        auto *remove = cell->findChild<StateButton *>(QStringLiteral("deleteButton"));
        EXPECT_EQ(remove != nullptr, row.deleteButton);
        const bool reasons = !row.reasons.isEmpty();
        EXPECT_EQ(rowText(table, i, "reasonsLabel"), row.reasons);
        // Rows without reasons are 44 high; rows with reasons are taller.
        const qreal height = table->rectForRowAtIndexPath({0, i}).height();
        if (reasons) {
            EXPECT_GT(height, 44);
        } else {
            EXPECT_EQ(height, 44);
        }
        // Rejected and frozen rows leave room for the delete button, present or not.
        const int right = state->geometry().right() + 1;
        // Rows with reasons expect the state label to end more than 30 points from the right edge;
        // with a 375-point screen, that means a right edge below 345.
        EXPECT_EQ(right < width - 30, reasons) << right;
    }
    EXPECT_EQ(list->findChild<QLabel *>(QStringLiteral("noticeLabel"))->text(),
              "为了提高审核工作效率，我们会按顺序审核，请耐心等待\n审核中的账号也可以做任务的哦！");
    EXPECT_FALSE(list->addNewBtn()->isEnabled());
    EXPECT_EQ(list->addNewBtn()->currentBackgroundColor(), kGrey);
    // The table is scrolled back to the top so the saved picture starts at the first row.
    table->setContentOffset(table->minimumContentOffset());
    saveGallery(window.get(), QStringLiteral("taobao_account_list"));
}

// A name as long as the binding form allows ends in "…" before the state text, with or without
// the room of the delete button; a short one stays whole.
TEST_F(TaobaoAccountsTest, ANameTooLongForItsRowEndsBeforeTheState)
{
    // 25 characters is the binding form's limit, as the first form test shows.
    const QString longName = QStringLiteral("一个很长很长很长的淘宝会员名称一个很长很长很长的淘");
    ASSERT_EQ(longName.size(), 25);
    const QList<TaobaoInfoModel> accounts = {account("1", longName, "1", "1"),
                                             account("2", longName, "2", "0", "截图不清晰"),
                                             account("3", "短名", "2", "0", "截图不清晰")};
    UserInfo::shareInstance()->setAryTaobaoInfo(accounts);
    TWKTaobaoAccountListViewController *list = openList();
    TableView *table = list->taobaoListTable();
    ASSERT_EQ(table->numberOfRowsInSection(0), accounts.size());
    for (int i = 0; i < accounts.size(); ++i) {
        SCOPED_TRACE(i);
        TableViewCell *cell = table->cellForRowAtIndexPath({0, i});
        ASSERT_TRUE(cell);
        auto *name = cell->findChild<QLabel *>(QStringLiteral("nameLabel"));
        auto *state = cell->findChild<QLabel *>(QStringLiteral("stateLabel"));
        ASSERT_TRUE(name && state);
        // The room runs from x 10 to just left of the state label, across a row height of 44 (0 to
        // 43).
        const QRect room(QPoint(10, 0), QPoint(state->x() - 1, 43));
        if (*accounts.at(i).taobao_account == longName) {
            EXPECT_TRUE(shortenedInside(name, room));
        } else {
            EXPECT_EQ(drawnText(name), QStringLiteral("短名"));
            EXPECT_TRUE(room.contains(name->geometry()));
        }
    }
    saveGallery(window.get(), QStringLiteral("taobao_account_list_long_names"));
}

TEST_F(TaobaoAccountsTest, AnEmptyListSaysSoAndTheButtonFollowsTheMember)
{
    for (const bool canAdd : {true, false}) {
        SCOPED_TRACE(canAdd);
        UserInfo::shareInstance()->setAryTaobaoInfo({});
        UserInfo::shareInstance()->setTaobaoCanAdd(canAdd);
        TWKTaobaoAccountListViewController *list = openList();
        TableView *table = list->taobaoListTable();
        // An empty member list still yields one row, 80 high, holding the empty text.
        ASSERT_EQ(table->numberOfRowsInSection(0), 1);
        EXPECT_EQ(rowText(table, 0, "emptyLabel"), "暂无买号");
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 80);
        EXPECT_EQ(table->tableFooterView()->height(), 44);
        // No notice is shown while the list is empty.
        EXPECT_EQ(list->findChild<QLabel *>(QStringLiteral("noticeLabel")), nullptr);
        EXPECT_EQ(list->addNewBtn()->isEnabled(), canAdd);
        EXPECT_EQ(list->addNewBtn()->currentBackgroundColor(), canAdd ? kAccent : kGrey);
        if (canAdd) {
            saveGallery(window.get(), QStringLiteral("taobao_account_list_empty"));
            tap(list->addNewBtn());
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<TWKBindTaoViewControllerViewController *>(top()); }));
        }
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
    }
}

TEST_F(TaobaoAccountsTest, DeletingARejectedAccountDropsItAndOneTaskInProgress)
{
    // The stub's own tasks: one in progress for 303 and one for 301.
    const QJsonArray serviceTasks{QJsonObject{{"task_id", "1"}, {"taobao_bind_id", "303"}, {"state", "0"}},
                                  QJsonObject{{"task_id", "2"}, {"taobao_bind_id", "301"}, {"state", "0"}}};
    stub().setState({{"member", QJsonObject{{"task_manage", QJsonObject{{"task_manage_info", serviceTasks}}}}}});
    UserInfo *member = UserInfo::shareInstance();
    // Two tasks in progress with the rejected account, one done; only the last in progress goes.
    member->setAryTaskInfo(
        {task("1", "303", "0"), task("2", "301", "0"), task("3", "303", "0"), task("4", "303", "1")});
    int taskRefreshes = 0;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(&owner, kTaskinfoRefreshNotification,
                                                    [&](const Notification &) { ++taskRefreshes; });
    TWKTaobaoAccountListViewController *list = openList();
    TableView *table = list->taobaoListTable();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    // Row 2 holds the demo member's third account, the one that has a delete button.
    auto *remove = table->cellForRowAtIndexPath({0, 2})->findChild<StateButton *>(QStringLiteral("deleteButton"));
    ASSERT_TRUE(remove);
    tap(remove);
    ASSERT_TRUE(waitUntil([&] { return !list->isDeleting() && member->aryTaobaoInfo().size() == 2; }));

    const QJsonObject params = lastBinding();
    EXPECT_EQ(params.value("taobao_id").toString(), "303");
    EXPECT_EQ(params.value("operate_type").toString(), "3");
    // A delete signs the same four keys as a binding, listed in a different order; taobao_id is
    // not part of the signature.
    EXPECT_EQ(params.value("sign_pwd").toString(),
              signatureOver(params, {"userid", "phone_id", "operate_type", "platform"}))
        << "taobao_id travels outside the signature";
    EXPECT_EQ(accountNames(member->aryTaobaoInfo()), (QStringList{"演示买家一号", "演示买家二号"}));
    QStringList left;
    for (const taskInfo &record : member->aryTaskInfo())
        left.append(*record.task_id);
    EXPECT_EQ(left, (QStringList{"1", "2", "4"}));
    EXPECT_TRUE(waitUntil([&] { return taskRefreshes == 1; }));
    EXPECT_EQ(table->numberOfRowsInSection(0), 2);
    // The delete reply's flag is what enables the add button again.
    EXPECT_TRUE(list->addNewBtn()->isEnabled()) << "the reply's flag lets one more be bound";

    // The service forgot the account and its task: the next refreshes agree.
    ASSERT_TRUE(loadMemberState());
    EXPECT_EQ(member->aryTaobaoInfo().size(), 2);
    // A direct task_manage post with the signed userid and phone_id shows that the stub itself now
    // holds only the task for 301.
    QVariantMap parameters{{"userid", "10086"}, {"phone_id", OperatorCenter::shareInstance()->udid()}};
    const QVariantMap progress = postAndWait(QStringLiteral("task/task_manage"), md5(parameters));
    const QVariantList doing = progress.value("data").toMap().value("task_manage_info").toList();
    ASSERT_EQ(doing.size(), 1);
    EXPECT_EQ(doing.first().toMap().value("taobao_bind_id"), "301");
}

// The stub deleted the account, then answered HTTP 500: the list shows what the member's home
// data loaded again holds, the last account gone as well as one of several, one request each.
TEST_F(TaobaoAccountsTest, ADeleteWhoseAnswerWasLostShowsTheListTheReloadBrings)
{
    struct Case
    {
        const char *name;
        QJsonArray accounts; // the service's; empty: the demo member's three
        qsizetype accountsAfter;
        int rowsAfter;
        QString emptyText;
    };
    // The service's list for the second row: a single rejected account 303.
    const QJsonArray lastOne{QJsonObject{{"id", "303"}, {"taobao_account", "被拒买家"}, {"state", "2"}}};
    const Case cases[] = {
        {"one of three", {}, 2, 2, QString()},
        {"the last one", lastOne, 0, 1, "暂无买号"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(resetCase());
        // Only the second row replaces the home data; the first keeps the demo member's three
        // accounts.
        if (!c.accounts.isEmpty()) {
            QJsonObject home{{"balance", "128.50"}, {"bind_taobao_flag", "1"}, {"bind_taobao_data", c.accounts}};
            stub().setState({{"member", QJsonObject{{"load_home", home}}}});
            ASSERT_TRUE(loadMemberState());
        }
        TWKTaobaoAccountListViewController *list = openList();
        TableView *table = list->taobaoListTable();
        // The last row is deleted, which in both cases is a rejected account with a delete button.
        const int row = table->numberOfRowsInSection(0) - 1;
        auto *remove = table->cellForRowAtIndexPath({0, row})->findChild<StateButton *>(QStringLiteral("deleteButton"));
        ASSERT_TRUE(remove);
        ASSERT_TRUE(stub().setFault(QStringLiteral("/user/bind_taobao"), {{"status", 500}, {"times", 1}}));
        tap(remove);
        // The test waits for both the member state and the table, since the table is expected to
        // follow the reloaded state.
        ASSERT_TRUE(waitUntil([&] {
            return UserInfo::shareInstance()->aryTaobaoInfo().size() == c.accountsAfter
                   && table->numberOfRowsInSection(0) == c.rowsAfter;
        })) << table->numberOfRowsInSection(0);
        if (!c.emptyText.isEmpty()) {
            EXPECT_EQ(rowText(table, 0, "emptyLabel"), c.emptyText);
            EXPECT_EQ(list->findChild<QLabel *>(QStringLiteral("noticeLabel")), nullptr);
            saveGallery(window.get(), QStringLiteral("taobao_account_list_after_lost_delete"));
        }
        // After the lost delete, the add button is expected enabled in both rows.
        EXPECT_TRUE(list->addNewBtn()->isEnabled());
        EXPECT_EQ(stub().requests(QStringLiteral("/user/bind_taobao")).size(), 1);
        // Held for the whole application until its failure text has gone: the next case deletes
        // the same account.
        EXPECT_TRUE(waitForNoWriteHeld()) << "the delete is still held";
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
    }
}

// Each account's delete is a write of its own: while one account's delete settles (its answer
// lost, its reload not yet answered) a tap on that account sends nothing, and another account's
// delete goes out at once.
TEST_F(TaobaoAccountsTest, AnotherAccountsDeleteGoesOutWhileOnesDeleteSettles)
{
    const QString path = QStringLiteral("/user/bind_taobao");
    // Two refused accounts, each with its delete.
    const QJsonArray accounts{QJsonObject{{"id", "303"}, {"taobao_account", "被拒买家甲"}, {"state", "2"}},
                              QJsonObject{{"id", "304"}, {"taobao_account", "被拒买家乙"}, {"state", "2"}}};
    QJsonObject home{{"balance", "128.50"}, {"bind_taobao_flag", "1"}, {"bind_taobao_data", accounts}};
    stub().setState({{"member", QJsonObject{{"load_home", home}}}});
    ASSERT_TRUE(loadMemberState());
    TWKTaobaoAccountListViewController *list = openList();
    TableView *table = list->taobaoListTable();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    const auto deleteButton = [&](int row) {
        TableViewCell *cell = table->cellForRowAtIndexPath({0, row});
        return cell ? cell->findChild<StateButton *>(QStringLiteral("deleteButton")) : nullptr;
    };
    // The delete's answer is lost once, and the reload that would settle it hangs once. Together
    // they keep that account's write held until releaseHung.
    ASSERT_TRUE(stub().setFault(path, {{"action", "reset"}, {"times", 1}}));
    ASSERT_TRUE(stub().setFault(QStringLiteral("user/load_home"), {{"action", "hang"}, {"times", 1}}));
    StateButton *last = deleteButton(1);
    ASSERT_TRUE(last);
    // The member state loaded above is on record already: the settling reload is the next one.
    const qsizetype homeLoads = stub().requests(QStringLiteral("user/load_home")).size();
    tap(last);
    ASSERT_TRUE(waitUntil([&] {
        return stub().requests(path).size() == 1
               && stub().requests(QStringLiteral("user/load_home")).size() > homeLoads;
    })) << "the lost delete is not settled by a reload";
    // Exactly one write is held: the lost delete of 304.
    ASSERT_EQ(WriteGuard::heldCount(), 1);
    StatusOverlay::dismiss();

    // The same account: held.
    ASSERT_TRUE(deleteButton(1));
    // A second tap on 304 must not add a request while its write is held.
    tap(deleteButton(1));
    EXPECT_EQ(stub().requests(path).size(), 1);
    // Another account: its own write.
    StatusOverlay::dismiss();
    StateButton *first = deleteButton(0);
    ASSERT_TRUE(first);
    tap(first);
    // The delete of 303 goes out although the write for 304 is still held.
    ASSERT_TRUE(waitUntil([&] { return stub().requests(path).size() == 2; })) << "the other delete was held";
    const QJsonObject params = lastBinding();
    EXPECT_EQ(params.value("taobao_id").toString(), "303");
    EXPECT_EQ(params.value("operate_type").toString(), "3");

    // Once the hung reload answers, every write must let go; the test allows up to 20 s for that.
    ASSERT_TRUE(stub().releaseHung());
    EXPECT_TRUE(waitForNoWriteHeld(20000)) << "a delete is still held";
    EXPECT_EQ(stub().requests(path).size(), 2);
    StatusOverlay::dismiss();
}

TEST_F(TaobaoAccountsTest, ADeleteReplyWithoutFlagDisablesTheButton)
{
    // The delete reply has an empty account list and no flag key; per the reply test, a delete
    // without the flag allows no further account.
    ASSERT_TRUE(stub().setFault(
        QStringLiteral("/user/bind_taobao"),
        {{"body", R"({"code":"0000","message":"删除成功","data":{"taobao_bind_info":[]}})"}, {"times", 1}}));
    // The service holds what the reply says: no account left, and none may be bound.
    const QJsonObject home{{"balance", "128.50"}, {"bind_taobao_flag", "0"}, {"bind_taobao_data", QJsonArray()}};
    stub().setState({{"member", QJsonObject{{"load_home", home}}}});
    // One rejected account locally, with adding allowed, so the test can see both values change.
    UserInfo::shareInstance()->setAryTaobaoInfo({account("303", "不通过", "2", "0", "截图不清晰")});
    UserInfo::shareInstance()->setTaobaoCanAdd(true);
    TWKTaobaoAccountListViewController *list = openList();
    tap(list->taobaoListTable()->cellForRowAtIndexPath({0, 0})->findChild<StateButton *>("deleteButton"));
    ASSERT_TRUE(waitUntil([&] { return UserInfo::shareInstance()->aryTaobaoInfo().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return list->addNewBtn() && !list->addNewBtn()->isEnabled(); }));
    EXPECT_FALSE(UserInfo::shareInstance()->taobaoCanAdd());
    EXPECT_EQ(rowText(list->taobaoListTable(), 0, "emptyLabel"), "暂无买号");
    EXPECT_EQ(list->addNewBtn()->currentBackgroundColor(), kGrey);
}

TEST_F(TaobaoAccountsTest, FreshBindingOffersTheTaskListForTheOnlyAccount)
{
    struct Case
    {
        const char *name;
        QList<TaobaoInfoModel> bound;
        QString accountName;
        QString title;
        QString taskListAccount; // the taobao_account_id of the task list opened; empty: the form opens
    };
    // "TaoBao" matches the name "taobao", so case is ignored when finding the account. Two
    // accounts keep the add title, and the tap opens the form.
    const QList<Case> cases = {
        {"one account", {account("401", "刚绑定", "0")}, "刚绑定", "前去做任务", "401"},
        {"one account written differently", {account("402", "TaoBao", "0")}, "taobao", "前去做任务", "402"},
        {"two accounts",
         {account("401", "旧账号", "1"), account("403", "刚绑定", "0")},
         "刚绑定",
         "+ 新增一个淘宝账号",
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserInfo::shareInstance()->setAryTaobaoInfo(c.bound);
        // Adding is disallowed, yet fresh mode enables the button anyway.
        UserInfo::shareInstance()->setTaobaoCanAdd(false);
        // An earlier task list is pushed below this list; the tap is expected to replace both with
        // the new task list.
        auto *old = new TaskListWebViewController;
        old->setUrlStr(QStringLiteral("about:blank"));
        navigation->pushViewController(old, false);
        TWKTaobaoAccountListViewController *list = openList(true, c.accountName);
        EXPECT_EQ(list->addNewBtn()->currentTitle(), c.title);
        EXPECT_TRUE(list->addNewBtn()->isEnabled()) << "a fresh binding offers its way on";
        EXPECT_EQ(list->addNewBtn()->currentBackgroundColor(), kAccent);
        // The notice is shown exactly when the list has entries.
        EXPECT_EQ(list->findChild<QLabel *>(QStringLiteral("noticeLabel")) != nullptr,
                  !list->aryTaobaoList().isEmpty());
        tap(list->addNewBtn());
        if (c.taskListAccount.isEmpty()) {
            ASSERT_TRUE(waitUntil([&] { return qobject_cast<TWKBindTaoViewControllerViewController *>(top()); }));
        } else {
            ASSERT_TRUE(waitUntil([&] { return stack().size() == 2 && !navigation->isTransitioning(); }));
            EXPECT_EQ(stack(), (QStringList{"CustomViewController", "TaskListWebViewController"}))
                << "this screen and the task list below it gave way";
            auto *tasks = qobject_cast<TaskListWebViewController *>(top());
            ASSERT_TRUE(tasks);
            // The task list's address must carry the matched account id, the member's userid and a
            // non-empty sign_pwd.
            const QUrlQuery query(QUrl(tasks->urlStr()));
            EXPECT_TRUE(tasks->urlStr().contains(QLatin1String("task/query_task_list")));
            EXPECT_EQ(query.queryItemValue("taobao_account_id"), c.taskListAccount);
            EXPECT_EQ(query.queryItemValue("userid"), "10086");
            EXPECT_FALSE(query.queryItemValue("sign_pwd").isEmpty());
            ASSERT_TRUE(tasks->taobao());
            EXPECT_EQ(tasks->taobao()->taobao_id, c.taskListAccount);
        }
        navigation->popToRootViewControllerAnimated(false);
        ASSERT_TRUE(settled());
    }
}

TEST_F(TaobaoAccountsTest, FreshBindingWithoutAnyMatchOpensNothing)
{
    UserInfo::shareInstance()->setAryTaobaoInfo({account("401", "甲", "0"), account("402", "乙", "0")});
    TWKTaobaoAccountListViewController *list = openList(true, QStringLiteral("丙"));
    // No bound name matches 丙, so the list holds no model and missonAction pushes nothing.
    EXPECT_FALSE(list->model());
    list->missonAction();
    QTest::qWait(100);
    EXPECT_EQ(top(), list) << "no task list without its account";
}

// ---- The accounts a binding's or a delete's reply sends back ----------------------------

// A binding's flag is a number, non-zero while one more account may be bound; after a delete the
// flag's presence alone allows one more.
TEST(TaobaoAccountsReplyTest, TheFlagReadsByTheChange)
{
    struct Case
    {
        const char *data; // the reply's "data", as JSON
        bool usable;
        bool bindingCanAdd;
        bool deleteCanAdd;
        int accounts;
    };
    // For a binding, " 2 more", -1 and true count as non-zero, while 0.5, "none" and "" count as
    // zero. For a delete, any "flag" key allows one more, even null, false or {}, but "flags" does
    // not. Data that is not an object is unusable. Only the object entries of taobao_bind_info are
    // counted (2 of 4), and an object in place of the array gives none.
    const Case cases[] = {
        {R"("no object")", false, false, false, 0},
        {R"(null)", false, false, false, 0},
        {R"({})", true, false, false, 0},
        {R"({"flag": 1})", true, true, true, 0},
        {R"({"flag": "1"})", true, true, true, 0},
        {R"({"flag": " 2 more"})", true, true, true, 0},
        {R"({"flag": -1})", true, true, true, 0},
        {R"({"flag": true})", true, true, true, 0},
        {R"({"flag": 0})", true, false, true, 0},
        {R"({"flag": "0"})", true, false, true, 0},
        {R"({"flag": ""})", true, false, true, 0},
        {R"({"flag": "none"})", true, false, true, 0},
        {R"({"flag": 0.5})", true, false, true, 0},
        {R"({"flag": null})", true, false, true, 0},
        {R"({"flag": false})", true, false, true, 0},
        {R"({"flag": {}})", true, false, true, 0},
        {R"({"flags": 1})", true, false, false, 0},
        {R"({"flag": 1, "taobao_bind_info": [{"taobao_id": "t1"}, "x", 3, {"taobao_id": "t2"}]})", true, true, true, 2},
        {R"({"taobao_bind_info": {"taobao_id": "t1"}})", true, false, false, 0},
    };
    for (const Case &c : cases) {
        // Each data fragment is wrapped in an envelope with code 0000 before it is parsed.
        const QByteArray body = QByteArray(R"({"code": "0000", "data": )") + c.data + "}";
        const ServiceEnvelope reply(QJsonDocument::fromJson(body).toVariant());
        const TaobaoAccountsReply binding = readTaobaoAccountsReply(reply, TaobaoAccountsChange::Binding);
        const TaobaoAccountsReply deleted = readTaobaoAccountsReply(reply, TaobaoAccountsChange::Delete);
        EXPECT_EQ(binding.usable, c.usable) << c.data;
        EXPECT_EQ(deleted.usable, c.usable) << c.data;
        EXPECT_EQ(binding.canAddMore, c.bindingCanAdd) << "binding: " << c.data;
        EXPECT_EQ(deleted.canAddMore, c.deleteCanAdd) << "delete: " << c.data;
        EXPECT_EQ(binding.accounts.size(), c.accounts) << c.data;
        // Both kinds of change must read the same accounts from the same reply.
        EXPECT_TRUE(deleted.accounts == binding.accounts) << c.data;
    }
}

// ---- The task record ---------------------------------------------------------------------

TEST(TaobaoTaskModelTest, IdBecomesTaskIdAndMoneyTheMembersPrice)
{
    // "id" 77 becomes the task_id "77" and overrides the reply's own task_id key. money is taken
    // from user_price, not from money, and unknown keys are ignored.
    const QVariantMap reply{
        {"id", 77},      {"task_id", "ignored"}, {"money", "9.99"}, {"user_price", "1.50"}, {"shop_name", "小店"},
        {"unknown", "x"}};
    const std::optional<TaobaoTaskModel> model = TaobaoTaskModel::fromReply(reply);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->task_id, "77");
    EXPECT_EQ(model->money, "1.50");
    EXPECT_EQ(model->shop_name, "小店");
    EXPECT_FALSE(model->goods_name);

    // The list reader skips the non-object entry 3, giving 2 records; the second has no id, so its
    // task_id stays unset.
    const QList<TaobaoTaskModel> list =
        TaobaoTaskModel::listFromReply(QVariantList{reply, QVariant(3), QVariantMap{{"user_price", "2"}}});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list.at(1).money, "2") << "the list finishes each record too";
    EXPECT_FALSE(list.at(1).task_id);
    EXPECT_FALSE(TaobaoTaskModel::fromReply(QVariant(QStringLiteral("no object"))));
}

} // namespace

namespace {

TEST_F(TaobaoAccountsTest, PullingTheListReloadsTheMemberAndClosesTheHeader)
{
    // The list opens empty, so the reload's three rows show that the pull brought them.
    UserInfo::shareInstance()->setAryTaobaoInfo({});
    ASSERT_TRUE(waitForNoRequestRunning()); // a request of the previous case may still arrive
    TWKTaobaoAccountListViewController *list = openList();
    TableView *table = list->taobaoListTable();
    ASSERT_EQ(rowText(table, 0, "emptyLabel"), "暂无买号");
    const int loadsBefore = int(stub().requests(QStringLiteral("user/load_home")).size());
    {
        // The finger presses at (187, 200), moves 10 and then 160 points down, and lifts before
        // the block ends.
        Finger finger(table->viewport(), QPoint(187, 200));
        finger.moveBy({0, 10});
        finger.moveBy({0, 160});
        finger.lift();
    }
    ASSERT_TRUE(waitUntil([&] { return table->numberOfRowsInSection(0) == 3; })) << "the member state came";
    EXPECT_EQ(stub().requests(QStringLiteral("user/load_home")).size(), loadsBefore + 1);
    // The reload also records a refresh date.
    EXPECT_TRUE(list->lastReFreshDate().isValid());
    EXPECT_TRUE(waitUntil([&] {
        return list->refreshHeaderView()->state() == QVRefreshHeader::Normal && table->contentInset().top() == 0
               && table->contentOffset().y() == table->minimumContentOffset().y();
    })) << "the header closed: offset "
        << table->contentOffset().y();
}

} // namespace

namespace {

TEST_F(TaobaoAccountsTest, ASecondPullWhileLoadingStartsNoSecondLoad)
{
    UserInfo::shareInstance()->setAryTaobaoInfo({});
    ASSERT_TRUE(waitForNoRequestRunning()); // a request of the previous case may still arrive
    // The first load is answered once both pulls are done.
    ASSERT_TRUE(stub().setFault(QStringLiteral("user/load_home"), {{"action", "hold"}, {"times", 1}}));
    TWKTaobaoAccountListViewController *list = openList();
    TableView *table = list->taobaoListTable();
    const int loadsBefore = int(stub().requests(QStringLiteral("user/load_home")).size());
    for (int pull = 0; pull < 2; ++pull) {
        SCOPED_TRACE(pull == 0 ? "first pull" : "second pull");
        // Each pull waits until the table stops decelerating, so both are real drags from rest.
        ASSERT_TRUE(waitUntil([&] { return !table->isDecelerating(); }));
        Finger finger(table->viewport(), QPoint(187, 200));
        finger.moveBy({0, 10});
        finger.moveBy({0, 160});
        finger.lift();
        // After each lift the header is expected to show Loading.
        EXPECT_EQ(list->refreshHeaderView()->state(), QVRefreshHeader::Loading);
    }
    ASSERT_TRUE(waitUntil([&] { return stub().requests(QStringLiteral("user/load_home")).size() > loadsBefore; }));
    ASSERT_TRUE(stub().answerHeld());
    ASSERT_TRUE(waitUntil([&] { return table->numberOfRowsInSection(0) == 3; })) << "the member state came";
    EXPECT_TRUE(waitUntil([&] {
        return list->refreshHeaderView()->state() == QVRefreshHeader::Normal && table->contentInset().top() == 0
               && table->contentOffset().y() == table->minimumContentOffset().y();
    })) << "the header closed: offset "
        << table->contentOffset().y();
    // Two pulls during one held load send only one load request.
    EXPECT_EQ(stub().requests(QStringLiteral("user/load_home")).size(), loadsBefore + 1);
}

} // namespace

/*
 * Tests modal alerts and action sheets over a PhoneWindow. ShownWindow waits until the window is
 * active. AlertView::showAlert and ActionSheet::showSheet then put up ModalOverlays, whose buttons
 * are found by title and clicked. ModalOverlay keeps one showing overlay and a queue of waiting
 * ones; each completion reports the index of the tapped button exactly once. The tests also check
 * plain-text labels, input blocking, where focus goes after closing, and alerts that die with
 * their window.
 */
#include "foundation/screenkit/actionsheet.h"
#include "foundation/screenkit/alertview.h"
#include "foundation/screenkit/formtextfield.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statebutton.h"
#include "support/modaltesting.h"
#include "support/qtprinters.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

struct ShownWindow
{
    PhoneWindow window;
    ShownWindow()
    {
        window.show();
        window.activateWindow();
        // EXPECT rather than ASSERT, because an assertion cannot abort from a constructor; a
        // window that never becomes active is recorded as a failure.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// A linear search by title that returns the first match, or null when no button has that title.
StateButton *buttonTitled(ModalOverlay *overlay, const QString &title)
{
    for (int i = 0; i < overlay->numberOfButtons(); ++i) {
        if (overlay->buttonTitleAtIndex(i) == title)
            return overlay->buttonAtIndex(i);
    }
    return nullptr;
}

struct IndexCase
{
    const char *name;
    bool sheet;
    QString cancel;
    QString destructive;
    QStringList others;
    QString tapped;
    int expectedIndex;
};

TEST(AlertTest, TappedButtonReportsItsIndex)
{
    // The index rules: in an alert, the cancel button is 0 and the others follow; with no cancel,
    // the others start at 0. In a sheet, the destructive button comes first, then the others, and
    // cancel comes last; e.g. two others with no destructive put cancel at 2.
    const QList<IndexCase> cases = {
        {"single confirm", false, QStringLiteral("确定"), {}, {}, QStringLiteral("确定"), 0},
        {"cancel is index 0", false, QStringLiteral("确定"), {}, {QStringLiteral("取消")}, QStringLiteral("确定"), 0},
        {"other after cancel", false, QStringLiteral("确定"), {}, {QStringLiteral("取消")}, QStringLiteral("取消"), 1},
        {"no cancel, three stacked", false, {}, {}, {"A", "B", "C"}, "C", 2},
        {"sheet destructive first",
         true,
         QStringLiteral("取消"),
         QStringLiteral("确定"),
         {},
         QStringLiteral("确定"),
         0},
        {"sheet cancel last", true, QStringLiteral("取消"), QStringLiteral("确定"), {}, QStringLiteral("取消"), 1},
        {"sheet others between", true, QStringLiteral("取消"), QStringLiteral("删除"), {"A", "B"}, "B", 2},
        {"sheet without destructive", true, QStringLiteral("取消"), {}, {"A", "B"}, QStringLiteral("取消"), 2},
    };
    ShownWindow shown;
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.name);
        int reported = -1;
        int calls = 0;
        auto completion = [&](int index) {
            reported = index;
            ++calls;
        };
        QPointer<ModalOverlay> overlay;
        if (c.sheet)
            overlay = ActionSheet::showSheet(QStringLiteral("清除缓存"), c.cancel, c.destructive, c.others, completion);
        else
            overlay = AlertView::showAlert({}, QStringLiteral("消息"), c.cancel, c.others, completion);
        // Nothing is queued, so the new overlay shows at once.
        ASSERT_EQ(ModalOverlay::showingOverlay(), overlay.data());
        StateButton *button = buttonTitled(overlay, c.tapped);
        ASSERT_TRUE(button);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reported, c.expectedIndex);
        // The showing slot is cleared as soon as the button is tapped, but the widget is deleted
        // later, hence the wait on the QPointer.
        EXPECT_EQ(ModalOverlay::showingOverlay(), nullptr);
        EXPECT_TRUE(waitUntil([&] { return overlay.isNull(); }));
    }
}

TEST(AlertTest, TextsAreShownAsPlainText)
{
    ShownWindow shown;
    // A string full of markup and an entity, used as both title and message.
    const QString hostile = QStringLiteral("<img src=x><b>审核</b>&amp;");
    AlertView *alert = AlertView::showAlert(hostile, hostile);
    auto *title = alert->findChild<QLabel *>(QStringLiteral("alertTitle"));
    auto *message = alert->findChild<QLabel *>(QStringLiteral("alertMessage"));
    ASSERT_TRUE(title && message);
    EXPECT_EQ(title->textFormat(), Qt::PlainText);
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    // The text comes back unchanged, with the entity not decoded.
    EXPECT_EQ(message->text(), hostile);
    saveGallery(&shown.window, QStringLiteral("alert_plain_text"));
    // Dismissing each overlay before the next call means the next one shows at once instead of
    // queueing.
    QTest::mouseClick(alert->buttonAtIndex(0), Qt::LeftButton);

    // An alert without title shows no title label at all.
    AlertView *untitled = AlertView::showAlert({}, QStringLiteral("请输入正确的手机号码!"), QStringLiteral("确定"),
                                               {QStringLiteral("取消")});
    EXPECT_EQ(untitled->findChild<QLabel *>(QStringLiteral("alertTitle")), nullptr);
    saveGallery(&shown.window, QStringLiteral("alert_two_buttons"));
    // The second button, the single entry in the others list.
    QTest::mouseClick(untitled->buttonAtIndex(1), Qt::LeftButton);

    ActionSheet *sheet =
        ActionSheet::showSheet(QStringLiteral("确定要退出吗？"), QStringLiteral("取消"), QStringLiteral("确定"));
    saveGallery(&shown.window, QStringLiteral("action_sheet"));
    // The sheet is dismissed through its cancel index.
    QTest::mouseClick(sheet->buttonAtIndex(sheet->cancelButtonIndex()), Qt::LeftButton);
}

TEST(AlertTest, AlertsQueueAndShowOneAtATime)
{
    ShownWindow shown;
    QStringList order;
    QPointer<AlertView> first = AlertView::showAlert({}, QStringLiteral("第一"), QStringLiteral("确定"), {},
                                                     [&](int) { order << QStringLiteral("first"); });
    QPointer<AlertView> second = AlertView::showAlert({}, QStringLiteral("第二"), QStringLiteral("确定"), {},
                                                      [&](int) { order << QStringLiteral("second"); });
    QPointer<ActionSheet> third = ActionSheet::showSheet({}, QStringLiteral("取消"), QStringLiteral("确定"), {},
                                                         [&](int) { order << QStringLiteral("third"); });
    EXPECT_EQ(ModalOverlay::showingOverlay(), first.data());
    // Two overlays wait behind the first, and waiting overlays stay hidden.
    EXPECT_EQ(ModalOverlay::queuedCount(), 2);
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(third->isVisible());

    // A completion that shows another alert puts it behind those already waiting.
    QPointer<AlertView> fromCallback;
    QTest::mouseClick(first->buttonAtIndex(0), Qt::LeftButton);
    ASSERT_EQ(ModalOverlay::showingOverlay(), second.data());
    EXPECT_TRUE(second->isVisible());
    // An alert shown while the second is up goes behind the third, which was already waiting.
    fromCallback = AlertView::showAlert({}, QStringLiteral("第四"), QStringLiteral("确定"), {},
                                        [&](int) { order << QStringLiteral("fourth"); });
    QTest::mouseClick(second->buttonAtIndex(0), Qt::LeftButton);
    ASSERT_EQ(ModalOverlay::showingOverlay(), third.data());
    // The sheet lists its destructive button before its cancel button, matching the sheet's index
    // order.
    EXPECT_EQ(showingModalButtons(), QStringList({QStringLiteral("确定"), QStringLiteral("取消")}));
    EXPECT_TRUE(tapModalButton(QStringLiteral("确定")));
    ASSERT_EQ(ModalOverlay::showingOverlay(), fromCallback.data());
    EXPECT_EQ(showingModalText(), QStringLiteral("第四"));
    // A title that matches no button returns false and leaves the overlay showing.
    EXPECT_FALSE(tapModalButton(QStringLiteral("没有")));
    EXPECT_TRUE(tapModalButton(0));
    EXPECT_EQ(order, QStringList({"first", "second", "third", "fourth"}));
    EXPECT_EQ(ModalOverlay::showingOverlay(), nullptr);
    EXPECT_EQ(ModalOverlay::queuedCount(), 0);
}

TEST(AlertTest, OverlayTakesTouchesAndKeysFromTheScreen)
{
    ShownWindow shown;
    auto *screen = new QWidget;
    shown.window.setRootViewController(screen);
    auto *button = new StateButton(QStringLiteral("下一步"), screen);
    button->setGeometry(20, 300, 335, 44);
    auto *field = new FormTextField(screen);
    field->setGeometry(20, 200, 335, 40);
    button->show();
    field->show();
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));

    int clicks = 0;
    QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicks; });
    int answered = -1;
    AlertView *alert = AlertView::showAlert({}, QStringLiteral("确认放弃此任务吗？"), QStringLiteral("确定"),
                                            {QStringLiteral("取消")}, [&](int index) { answered = index; });
    // A tap on the dimmed area where the button lies does not reach the button.
    QTest::mouseClick(&shown.window, Qt::LeftButton, {}, QPoint(40, 320));
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(answered, -1);
    // Keys sent to the field beneath change nothing; Escape answers with the cancel index.
    QTest::keyClicks(field, QStringLiteral("123"));
    // The field stays empty while the overlay is up.
    EXPECT_EQ(field->text(), QString());
    QTest::keyClick(field, Qt::Key_Escape);
    // Escape answers with the cancel index.
    EXPECT_EQ(answered, alert->cancelButtonIndex());
    // Afterwards the screen works again.
    QTest::keyClicks(field, QStringLiteral("45"));
    EXPECT_EQ(field->text(), QStringLiteral("45"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

TEST(AlertTest, ClosingAnAlertStartsNoEditing)
{
    ShownWindow shown;
    auto *screen = new QWidget;
    shown.window.setRootViewController(screen);
    QList<FormTextField *> fields;
    for (int y : {100, 150}) {
        auto *field = new FormTextField(screen);
        field->setGeometry(20, y, 335, 40);
        field->show();
        fields.append(field);
    }
    AlertView::showAlert({}, QStringLiteral("两次密码输入不一致"));
    ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
    EXPECT_TRUE(tapModalButton(QStringLiteral("确定")));
    ASSERT_TRUE(waitUntil([] { return showingModal() == nullptr; }));
    // A short wait lets queued focus changes run before the fields are checked.
    QTest::qWait(20);
    for (FormTextField *field : fields)
        EXPECT_FALSE(field->isEditing()) << "the focus is not handed on to a field";
}

// The first window is destroyed with its alert still showing. Its completion never runs, so calls
// reaches only 1, from the second alert.
TEST(AlertTest, ClosingTheWindowDropsItsAlertsWithoutCallingThem)
{
    int calls = 0;
    QPointer<AlertView> pendingElsewhere;
    {
        ShownWindow shown;
        AlertView::showAlert({}, QStringLiteral("一"), QStringLiteral("确定"), {}, [&](int) { ++calls; });
    }
    // The alert died with its window; the next one shows at once in the new window.
    ShownWindow next;
    EXPECT_EQ(ModalOverlay::showingOverlay(), nullptr);
    pendingElsewhere =
        AlertView::showAlert({}, QStringLiteral("二"), QStringLiteral("确定"), {}, [&](int) { ++calls; });
    EXPECT_EQ(ModalOverlay::showingOverlay(), pendingElsewhere.data());
    // The new alert is parented to the window that is active now.
    EXPECT_EQ(pendingElsewhere->parentWidget(), &next.window);
    QTest::mouseClick(pendingElsewhere->buttonAtIndex(0), Qt::LeftButton);
    EXPECT_EQ(calls, 1);
}

} // namespace

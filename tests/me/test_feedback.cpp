/*
 * Exercises the feedback form pushed over the user page of the "我" tab, with the fixture photos as
 * the library. The tests cover the text's hint and limit, the layout of the slot titles, the
 * refusal of short texts, the request sent with the chosen pictures, a slot's preview and picker
 * paths, photo access, and failed or refused sends. Text always goes in through the clipboard and
 * Ctrl+V, so it passes through the form's own limit handling. Pictures go in through the album
 * picker. Requests and faults are read from and scripted on the stub by the feedback path.
 */
#include "metestsupport.h"

#include "account/anotherloginviewcontroller.h"
#include "account/userinfo.h"
#include "foundation/screenkit/formtextview.h"
#include "foundation/screenkit/imagepreviewviewcontroller.h"
#include "foundation/screenkit/mvalbumgriditem.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/mvalbumreviewcontroller.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/screenkit/tableviewcell.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/operatorcenter.h"
#include "me/feedbackviewcontroller.h"
#include "me/userinfoviewcontroller.h"
#include "support/modaltesting.h"
#include "support/photofixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QtMath>

namespace {

// The stub keys recorded requests and scripted faults by this path.
const QString kFeedbackPath = QStringLiteral("/user/user_feedback");

class FeedbackTest : public MePhotoScreenTest
{
protected:
    // The form as the settings screen pushes it, over the user page.
    void openForm()
    {
        ASSERT_NO_FATAL_FAILURE(openUserPage());
        // Pushed without animation, so waitForTop only has to wait for the form to become the top.
        auto *screen = new FeedBackViewController;
        screen->setHidesBottomBarWhenPushed(true);
        meNavigation()->pushViewController(screen, false);
        form = waitForTop<FeedBackViewController>();
        ASSERT_TRUE(form);
        // Later key clicks go to the text, so it must hold the keyboard before any test types.
        ASSERT_TRUE(waitUntil([&] { return form->quetionsView()->isEditing(); })) << "the text has the keyboard";
    }
    FormTextView *text() const { return form->quetionsView(); }

    void paste(const QString &pasted)
    {
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(text(), Qt::Key_V, Qt::ControlModifier);
    }
    void replaceText(const QString &typed)
    {
        // Clearing first means an empty clipboard leaves the text empty. Each paste is then
        // measured against the limit on its own, not added to earlier text.
        text()->selectAll();
        QTest::keyClick(text(), Qt::Key_Delete);
        paste(typed);
    }

    // Picks the saved photo with that file name into the slot, through the picker.
    void pickInto(int slot, const QString &photo)
    {
        tap(form->slot(slot));
        ASSERT_NO_FATAL_FAILURE(pickInPicker(photo));
        // Returns only once the form is back on top with no transition running, so the next tap
        // reaches it.
        ASSERT_TRUE(waitUntil([&] { return meTop() == form.data() && !meNavigation()->isTransitioning(); }));
    }

    // The params object of the newest request on the feedback path.
    QJsonObject lastFeedback() { return stub().lastRequest(kFeedbackPath).value("params").toObject(); }

    QPointer<FeedBackViewController> form;
};

TEST_F(FeedbackTest, TheTextKeepsItsHintAndItsLimit)
{
    struct Case
    {
        const char *name;
        QString pasted;
        QString kept;
    };
    const QString emoji = QStringLiteral("\U0001F600");
    // By these results the limit counts UTF-16 units. The emoji takes two, so 149 letters plus it
    // make 151 and the whole emoji is dropped rather than split. With 148 letters the total is
    // exactly 150, and the emoji stays.
    const Case cases[] = {
        {"empty", QString(), QString()},
        {"a few words", QStringLiteral("好用"), QStringLiteral("好用")},
        {"200 pasted", QString(200, QLatin1Char('x')), QString(150, QLatin1Char('x'))},
        {"an emoji across the limit", QString(149, QLatin1Char('a')) + emoji, QString(149, QLatin1Char('a'))},
        {"an emoji ending at the limit", QString(148, QLatin1Char('a')) + emoji,
         QString(148, QLatin1Char('a')) + emoji},
    };
    ASSERT_NO_FATAL_FAILURE(openForm());
    EXPECT_TRUE(form->placeHolder()->isVisible());
    EXPECT_EQ(form->placeHolder()->text(),
              "如在做任务中遇到问题，或有意见和建议，请反馈给我们，帮助我们改进！最多可输入150字");
    saveScreen("me_feedback_empty");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        replaceText(c.pasted);
        EXPECT_EQ(text()->text(), c.kept);
        // The hint shows exactly when the kept text is empty.
        EXPECT_EQ(form->placeHolder()->isVisible(), c.kept.isEmpty());
    }
    // Typed key by key, the 151st character goes.
    replaceText(QString(149, QLatin1Char('b')));
    // "c" fills the 150th place and "d" is refused.
    QTest::keyClicks(text(), "cd");
    EXPECT_EQ(text()->text(), QString(149, QLatin1Char('b')) + "c");

    // A touch outside the text ends editing.
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(200, 500));
    EXPECT_FALSE(text()->isEditing());
}

TEST_F(FeedbackTest, TheSlotTitlesStandCentredUnderTheirSlots)
{
    ASSERT_NO_FATAL_FAILURE(openForm());
    QWidget *panel = form->slot(0)->parentWidget();
    const QImage shot = panel->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // The width the form measures for the title text, rounded up; the label frame is expected to
    // be this wide.
    const int titleWidth =
        qCeil(OperatorCenter::shareInstance()->textWidthForHeight(20, 15, QStringLiteral("上传截图")));
    const QList<QLabel *> titles = panel->findChildren<QLabel *>();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QRect slot = form->slot(i)->geometry();
        const qreal centreX = slot.x() + slot.width() / 2.0;
        QLabel *title = nullptr;
        // The slot, widened by 10 on each side and extended 80 below, takes in the title under it.
        for (QLabel *label : titles) {
            if (label->text() == QStringLiteral("上传截图")
                && label->geometry().intersects(slot.adjusted(-10, 0, 10, 80)))
                title = label;
        }
        // The expected frame is worked like this: for a slot at x 20, width 75, y 100, height 75,
        // centreX is 57.5, rounded to 58. A 61-wide title then sits at x 28 and y 177 (100 + 37 +
        // 40).
        ASSERT_TRUE(title);
        // The frame: as wide as the measured text, 20 high, centred 50 points below the slot's centre.
        EXPECT_EQ(title->geometry(),
                  QRect(qRound(centreX) - titleWidth / 2, slot.y() + slot.height() / 2 + 40, titleWidth, 20));
        // The drawn text: its ink centred under the slot as well.
        int left = -1;
        int right = -1;
        // Columns are scanned in device pixels across the label's frame. The first pixel with a
        // grey under 160 marks a column as inked, so left and right end as the first and last
        // inked columns.
        for (int x = title->x() * ratio; x < (title->x() + title->width()) * ratio; ++x) {
            for (int y = title->y() * ratio; y < (title->y() + title->height()) * ratio; ++y) {
                if (qGray(shot.pixel(x, y)) < 160) {
                    if (left < 0)
                        left = x;
                    right = x;
                    break;
                }
            }
        }
        ASSERT_GE(left, 0) << "the title is drawn";
        // The ink's middle in points: at ratio 2, inked columns 100 to 159 give (100 + 159 + 1) /
        // 2 / 2 = 65.
        EXPECT_NEAR((left + right + 1) / 2.0 / ratio, centreX, 1.5);
    }
}

// Fewer than five written characters are refused with the form's own message, blanks counting
// as nothing written; five are sent as typed.
TEST_F(FeedbackTest, FewerThanFiveWrittenCharactersAreRefusedFiveAreSent)
{
    ASSERT_NO_FATAL_FAILURE(openForm());
    // Each text has fewer than five characters once blanks, ASCII or full-width, are not counted,
    // yet it goes into the text unchanged.
    const struct
    {
        const char *name;
        QString typed;
    } refused[] = {
        {"four characters", QStringLiteral("四个字呀")},
        {"five blanks", QStringLiteral("     ")},
        {"full-width blanks", QStringLiteral("\u3000\u3000\u3000\u3000\u3000\u3000")},
        {"four characters among blanks", QStringLiteral(" 四 个 字 呀 ")},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        replaceText(c.typed);
        // Confirms the refusal comes from the count, not from the text losing characters on the
        // way in.
        ASSERT_EQ(text()->text(), c.typed);
        tap(form->uploadButton());
        ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
        EXPECT_EQ(showingModalText(), "字数太少，请至少输入5个字");
        // The refusal is a modal only; no status overlay shows alongside it.
        EXPECT_FALSE(StatusOverlay::isShowing());
        ASSERT_TRUE(tapModalButton("确定"));
        EXPECT_TRUE(waitUntil([&] { return text()->isEditing(); })) << "the text takes the keyboard again";
    }
    QTest::qWait(100);
    // A request asked meanwhile has been answered, so the stub has seen it.
    ASSERT_TRUE(waitForNoRequestRunning());
    EXPECT_TRUE(stub().requests(kFeedbackPath).isEmpty()) << "nothing sent";

    // Exactly five characters is the shortest text sent.
    replaceText(QStringLiteral("五个字可以"));
    tap(form->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return backOnUserPage(); })) << "a success closes the form";
    EXPECT_EQ(StatusOverlay::status(), "问题已提交！");
    EXPECT_EQ(lastFeedback().value("content").toString(), "五个字可以");
    // No slot is filled, so no picture parameter travels.
    EXPECT_FALSE(lastFeedback().contains("pic1"));
}

// Slots 1 and 3 filled: the request carries pic1 and pic3, and the signature covers the four
// text parameters only.
TEST_F(FeedbackTest, PicturesOfTheFilledSlotsTravelOutsideTheSignature)
{
    ASSERT_NO_FATAL_FAILURE(openForm());
    // Slots 0 and 2 get pictures and slot 1 none; the parameters are numbered from 1, so they
    // arrive as pic1 and pic3.
    ASSERT_NO_FATAL_FAILURE(pickInto(0, "IMG_0001.png"));
    ASSERT_NO_FATAL_FAILURE(pickInto(2, "IMG_0003.png"));
    EXPECT_FALSE(form->slotImage(0).isNull());
    EXPECT_TRUE(form->slotImage(1).isNull());
    EXPECT_FALSE(form->slotImage(2).isNull());
    replaceText(QStringLiteral("任务页打不开，截图在此"));
    saveScreen("me_feedback");
    // Copied before sending, since a success closes the form.
    const QImage first = form->slotImage(0);
    const QImage third = form->slotImage(2);

    tap(form->uploadButton());
    ASSERT_TRUE(waitUntil([&] { return backOnUserPage(); }));
    const QJsonObject sent = lastFeedback();
    EXPECT_TRUE(sent.contains("pic1"));
    EXPECT_FALSE(sent.contains("pic2"));
    EXPECT_TRUE(sent.contains("pic3"));
    // Each sent picture equals the encoding of the slot image taken above.
    EXPECT_EQ(sent.value("pic1").toString(), OperatorCenter::shareInstance()->image2String(first, false));
    EXPECT_EQ(sent.value("pic3").toString(), OperatorCenter::shareInstance()->image2String(third, false));
    EXPECT_FALSE(sent.value("pic1").toString().contains(',')) << "plain Base64, no type prefix";
    // The signature is rebuilt over the four text parameters alone. md5 writes sign_pwd into the
    // map, and it must equal the one sent, so the pictures take no part in it.
    QVariantMap signedPart{{"content", sent.value("content").toString()},
                           {"phone_id", sent.value("phone_id").toString()},
                           {"userid", sent.value("userid").toString()},
                           {"platform", sent.value("platform").toString()}};
    EXPECT_EQ(signedPart.value("platform").toString(), "ios");
    EXPECT_EQ(signedPart.value("userid").toString(), "10086");
    md5(signedPart);
    EXPECT_EQ(sent.value("sign_pwd").toString(), signedPart.value("sign_pwd").toString());
    // The state handed back by the stub keeps one entry per stored feedback; this test sent
    // exactly one.
    const QJsonArray kept = stub().setState({}).value("feedback").toArray();
    ASSERT_EQ(kept.size(), 1);
}

TEST_F(FeedbackTest, APreviewDeleteEmptiesTheSlotAndACancelledPickerKeepsIt)
{
    ASSERT_NO_FATAL_FAILURE(openForm());
    ASSERT_NO_FATAL_FAILURE(pickInto(1, "IMG_0002.png"));
    ASSERT_FALSE(form->slotImage(1).isNull());

    // A filled slot opens the preview instead of the picker; its right button deletes the picture.
    tap(form->slot(1));
    auto *preview = waitForTop<ImagePreviewViewController>();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->hidesBottomBarWhenPushed());
    tap(preview->navigationBar()->rightButton());
    ASSERT_TRUE(waitUntil([&] { return meTop() == form.data() && !meNavigation()->isTransitioning(); }));
    // The slot's emptying is waited for, so the check holds whether the form empties it before or
    // after the pop ends.
    EXPECT_TRUE(waitUntil([&] { return form->slotImage(1).isNull(); }));

    // The picker's back arrow cancels: the slot stays empty.
    tap(form->slot(1));
    auto *picker = waitForTop<MVAlbumPickerController>();
    ASSERT_TRUE(picker);
    tapBack(picker);
    ASSERT_TRUE(waitUntil([&] { return meTop() == form.data() && !meNavigation()->isTransitioning(); }));
    EXPECT_TRUE(form->slotImage(1).isNull());
}

TEST_F(FeedbackTest, ThePhotoAccessStates)
{
    ASSERT_NO_FATAL_FAILURE(openForm());
    // The form is the screen the stack returns to after each state, and its first slot is the way
    // to the picker.
    checkPhotoAccessStates(photos, form, [&] { tap(form->slot(0)); });
}

TEST_F(FeedbackTest, ARefusalIsAnErrorAndTheFormStays)
{
    struct Case
    {
        const char *name;
        QJsonObject fault;
        const char *shown;
    };
    // A refusal's message is shown as given. A code of "0000" with a trailing blank is not taken
    // as success. An HTTP 500 shows the generic network text.
    const Case cases[] = {
        {"refused", {{"body", R"({"code":"2003","message":"反馈太频繁，请稍后再试"})"}}, "反馈太频繁，请稍后再试"},
        {"a code with a blank is no success", {{"body", R"({"code":"0000 ","message":"收到"})"}}, "收到"},
        {"server error", {{"status", 500}}, "网络不给力呀."},
    };
    ASSERT_NO_FATAL_FAILURE(openForm());
    replaceText(QStringLiteral("这是一条反馈内容"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the scripted fault on the feedback path.
        ASSERT_TRUE(stub().setFault(kFeedbackPath, c.fault));
        tap(form->uploadButton());
        // The form's own sending flag marks the end of the exchange before the overlay is read.
        ASSERT_TRUE(waitUntil([&] { return !form->isSending(); }));
        EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Error);
        EXPECT_EQ(StatusOverlay::status(), QString::fromUtf8(c.shown));
        EXPECT_EQ(meTop(), form.data());
        // A failure keeps the text, so the member can send it again.
        EXPECT_EQ(text()->text(), "这是一条反馈内容");
        // Dismissed so that the next case reads its own status.
        StatusOverlay::dismiss();
    }
    // Cleared so that the logout below comes from the stub's state, not from a leftover fault.
    stub().clearFault(kFeedbackPath);

    // "5000": the forced logout.
    stub().setState(QJsonObject{{"loginTakenOver", true}});
    tap(form->uploadButton());
    // The window's root is replaced by the other-login screen.
    EXPECT_TRUE(waitUntil([&] { return qobject_cast<AnOtherLoginViewController *>(root()) != nullptr; }));
}

} // namespace

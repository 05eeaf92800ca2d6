/*
 * Opens the image preview screen on a navigation stack in a real window, then checks its delete
 * button, its back arrow, its layout and how the photo answers a drag. push() gives the screen a
 * test photo and, if asked, a callback that counts deletions; settled() waits for the stack's
 * transition to end. The callback is expected to run on a later turn of the event loop, at most
 * once, even if the screen is gone by then.
 */
#include "foundation/screenkit/imagepreviewviewcontroller.h"
#include "foundation/screenkit/imageview.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/qvtouchscrollview.h"
#include "foundation/screenkit/statebutton.h"
#include "support/gestures.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// A portrait photo: red with a white band along its top.
QPixmap portraitPhoto()
{
    // 300 x 600, so fitting it into the 375 x 603 scroll area is limited by its height.
    QPixmap photo(QSize(300, 600));
    photo.fill(QColor(234, 39, 96));
    QPainter p(&photo);
    p.fillRect(QRect(0, 0, 300, 60), Qt::white);
    return photo;
}

class ImagePreviewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Recreated for each test so no screen or stack carries over.
        window = std::make_unique<PhoneWindow>();
        window->show();
        presenter = new ViewController;
        // The presenter is the stack's root, so after a pop exactly one controller remains.
        navigation = new NavigationController(presenter);
        window->setRootViewController(navigation);
    }

    ImagePreviewViewController *push(bool withCallback)
    {
        auto *preview = new ImagePreviewViewController(portraitPhoto());
        // The registered callback only counts its calls in deletions.
        if (withCallback)
            preview->handleAUsuaBlock([this] { ++deletions; });
        navigation->pushViewController(preview, false);
        return preview;
    }

    bool settled()
    {
        return waitUntil([&] { return !navigation->isTransitioning(); });
    }

    static void tap(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    std::unique_ptr<PhoneWindow> window;
    // QPointer, so a test sees null rather than a dangling pointer if these are deleted.
    QPointer<ViewController> presenter;
    QPointer<NavigationController> navigation;
    int deletions = 0;
};

TEST_F(ImagePreviewTest, DeleteLeavesAndRunsTheCallbackOnceBackDoesNot)
{
    struct Case
    {
        const char *name;
        bool withCallback;
        int index;
        int taps;
        int deletions;
    };
    const QList<Case> cases = {
        {"删除", true, 1, 1, 1},
        {"删除 tapped twice while the screen slides away", true, 1, 2, 1},
        {"the back arrow", true, 0, 1, 0},
        {"删除 without a callback", false, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        deletions = 0;
        QPointer<ImagePreviewViewController> preview = push(c.withCallback);
        ASSERT_TRUE(settled());
        QVNavigationBar *bar = preview->navigationBar();
        // Index 1 picks the right button; 0 picks the back arrow on the left.
        QWidget *button = c.index == 1 ? static_cast<QWidget *>(bar->rightButton()) : bar->leftButton();
        for (int i = 0; i < c.taps; ++i)
            tap(button);
        EXPECT_EQ(deletions, 0) << "the callback waits for the next turn of the main queue";
        EXPECT_EQ(navigation->viewControllers().size(), 1) << "the screen goes back at once";
        ASSERT_TRUE(settled());
        ASSERT_TRUE(waitUntil([&] { return preview.isNull(); })) << "the popped screen is deleted";
        // Gives a second, late callback time to show up before counting.
        QTest::qWait(20);
        EXPECT_EQ(deletions, c.deletions);
    }
}

TEST_F(ImagePreviewTest, TheCallbackRunsEvenWhenTheScreenIsGoneBeforeItsTurn)
{
    QPointer<ImagePreviewViewController> preview = push(true);
    ASSERT_TRUE(settled());
    // Takes the same path as a tap on the right button.
    preview->navigationBarTapped(1);
    // The pop is made to finish and the screen deleted before the queued step runs.
    delete preview.data();
    EXPECT_EQ(deletions, 0);
    ASSERT_TRUE(waitUntil([&] { return deletions == 1; }));
    QTest::qWait(20);
    EXPECT_EQ(deletions, 1);
}

TEST_F(ImagePreviewTest, APortraitPhotoShowsWholeOnBlackAndGivesWayByAPoint)
{
    ImagePreviewViewController *preview = push(true);
    ASSERT_TRUE(settled());
    EXPECT_EQ(preview->navigationBar()->title(), QStringLiteral("图片预览"));
    EXPECT_EQ(preview->navigationBar()->rightButton()->title(), QStringLiteral("删除"));
    QVTouchScrollview *scroll = preview->scrollView();
    EXPECT_EQ(scroll->geometry(), QRect(0, 64, 375, 603));
    // One point wider and higher than the scroll view, so the photo can be pulled a little each
    // way.
    EXPECT_EQ(scroll->contentSize(), QSizeF(376, 604));
    EXPECT_EQ(preview->imageView()->geometry(), QRect(0, 0, 375, 603));

    // 300 x 600 fit into 375 x 603: 301.5 wide, centred; black beside it.
    const QImage shown = preview->grab(QRect(0, 64, 375, 603)).toImage();
    EXPECT_EQ(shown.pixelColor(10, 300), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(365, 300), QColor(Qt::black));
    EXPECT_EQ(shown.pixelColor(187, 300), QColor(234, 39, 96));
    EXPECT_EQ(shown.pixelColor(187, 20), QColor(Qt::white)) << "the top of the photo is at the top";
    saveGallery(window.get(), QStringLiteral("image_preview"));

    // A drag moves the photo a little; let go, it springs back.
    Finger finger(scroll->contentView(), QPoint(180, 300));
    finger.moveBy(QPoint(0, 10));
    finger.moveBy(QPoint(0, 40));
    // Dragging down pulls the offset below zero.
    EXPECT_LT(scroll->contentOffset().y(), 0);
    finger.lift();
    ASSERT_TRUE(waitUntil([&] { return !scroll->isDecelerating(); }));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
}

} // namespace

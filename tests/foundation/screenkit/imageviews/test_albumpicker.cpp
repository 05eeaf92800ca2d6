/*
 * Tests the album picker flow on a simulated phone window. A presenter screen under a
 * NavigationController pushes an MVAlbumPickerController, whose album list leads to an
 * MVAlbumReviewController grid of photos from a PhotoFixture library. open() sets the screen size,
 * the library's access state and the answer to an access prompt, the saved-photos order and the
 * tick limit, and installs both result callbacks before the push. These callbacks record delivered
 * file names in `finished` and error codes in `failures`, and pop back to the presenter unless
 * popOnResult is false. Tests then tap list cells, grid items and bar buttons and compare the
 * navigation stack, the ticked photos and the callbacks.
 */
#include "foundation/screenkit/imageview.h"
#include "foundation/screenkit/mvalbumgriditem.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/mvalbumreviewcontroller.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/qvnavigationbar.h"
#include "foundation/screenkit/statebutton.h"
#include "platform/config.h"
#include "platform/notificationcenter.h"
#include "support/photofixture.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The screen below the picker, as the screens that attach photos keep it: one picker, limit
// and callbacks set before the push, each callback going back to this screen.
class AlbumPickerTest : public ::testing::Test
{
protected:
    // A fixture that failed to build its photo library stops the test before any screen opens.
    void SetUp() override { ASSERT_TRUE(fixture.isValid()); }
    void TearDown() override
    {
        // The window and its screens go first, then the fixture library, then the config
        // overrides.
        window.reset();
        PhotoFixture::uninstall();
        Config::instance().clearOverrides(); // the screen size too
    }

    // The defaults are authorised access, a granted prompt, a 375x667 screen, saved photos on top
    // and a limit of one. Each call builds a new window, and make_unique destroys the previous one
    // with its screens.
    void open(const QString &access = QStringLiteral("authorized"), const QString &answer = QStringLiteral("granted"),
              const QString &screen = QStringLiteral("375x667"), bool savedPhotosOnTop = true, qint64 limit = 1)
    {
        Config::instance().setOverride(QLatin1String(Config::ScreenSize), screen);
        fixture.install(access, answer);
        window = std::make_unique<PhoneWindow>();
        window->show();
        presenter = new ViewController;
        presenter->setObjectName(QStringLiteral("presenter"));
        navigation = new NavigationController(presenter);
        window->setRootViewController(navigation);
        picker = new MVAlbumPickerController;
        picker->setShouldShowSavedPhotosOnTop(savedPhotosOnTop);
        picker->setMaximumNumberOfPhotosToBeSelected(limit);
        // The first callback gets the picked assets and the second gets an optional error.
        picker->handleAlbumPickingMediaResultFinishBlock(
            [this](const QList<PhotoAsset> &assets) {
                finished.append(names(assets));
                if (popOnResult)
                    navigation->popToViewController(presenter, true);
            },
            [this](const std::optional<PhotoLibraryError> &error) {
                // A failure without an error is recorded as 0.
                failures.push_back(error ? error->code : 0);
                if (popOnResult)
                    navigation->popToViewController(presenter, true);
            });
        navigation->pushViewController(picker, false);
    }

    // Waits until the picker exists and its list has exactly `rows` rows; a null picker keeps the
    // wait going.
    bool listLoaded(int rows)
    {
        return waitUntil([&] {
            return picker && picker->albumListTableView()
                   && picker->albumListTableView()->numberOfRowsInSection(0) == rows;
        });
    }

    // Only file names are kept, so expectations do not depend on the fixture's directory.
    static QStringList names(const QList<PhotoAsset> &assets)
    {
        QStringList list;
        for (const PhotoAsset &asset : assets)
            list.append(QFileInfo(asset.path()).fileName());
        return list;
    }

    // Reads each row as "title count", for example "相机胶卷 9". Each row is scrolled in first because
    // only laid-out rows have cells, and "?" marks a row that still has none.
    QStringList albumRows() const
    {
        QStringList rows;
        TableView *table = picker->albumListTableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            table->scrollToRowAtIndexPath({0, row}, TableViewScrollPosition::None, false);
            TableViewCell *cell = table->cellForRowAtIndexPath({0, row});
            rows.append(cell ? cell->textLabel()->text() + QLatin1Char(' ') + cell->detailTextLabel()->text()
                             : QStringLiteral("?"));
        }
        return rows;
    }

    bool settled()
    {
        return waitUntil([&] { return !navigation->isTransitioning(); });
    }

    // Clicks at (100, 20) inside the album's cell. Returns null if the top screen is not a grid,
    // the push never finishes or the grid's assets never load, so callers can ASSERT on the
    // result.
    MVAlbumReviewController *openAlbum(int row)
    {
        TableViewCell *cell = picker->albumListTableView()->cellForRowAtIndexPath({0, row});
        if (!cell)
            return nullptr;
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(100, 20));
        auto *grid = qobject_cast<MVAlbumReviewController *>(navigation->topViewController());
        if (!grid || !settled() || !waitUntil([&] { return grid->hasLoadedAssets(); }))
            return nullptr;
        return grid;
    }

    // Matches on "/" plus the name, so a file whose name only ends with the same letters is not
    // taken.
    static MVAlbumGridItem *item(MVAlbumReviewController *grid, const QString &name)
    {
        for (MVAlbumGridItem *item : grid->assets()) {
            if (item->asset().path().endsWith(QLatin1Char('/') + name))
                return item;
        }
        return nullptr;
    }

    // The selected photos' names, listed in grid order.
    static QStringList ticked(MVAlbumReviewController *grid) { return names(grid->selectedAssets()); }

    static void tap(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    // Index 0 taps the left button, which is the back arrow; any other index taps the right
    // button.
    void tapBar(QVNavigationBar *bar, int index)
    {
        tap(index == 0 ? static_cast<QWidget *>(bar->leftButton()) : static_cast<QWidget *>(bar->rightButton()));
        // The bar's actions run on the next turn of the main queue.
        QTest::qWait(20);
        settled();
    }

    // The stack's class names from bottom to top, for comparison with kPresenter, kPicker and
    // kGrid.
    QStringList stack() const
    {
        QStringList list;
        for (ViewController *vc : navigation->viewControllers())
            list.append(QString::fromLatin1(vc->metaObject()->className()));
        return list;
    }

    PhotoFixture fixture;
    std::unique_ptr<PhoneWindow> window;
    QPointer<ViewController> presenter;
    QPointer<NavigationController> navigation;
    QPointer<MVAlbumPickerController> picker;
    // One entry per result callback, each being the list of file names delivered.
    QList<QStringList> finished;
    std::vector<int> failures; // not QList: comparing two empty QLists passes a null pointer to memcmp
    // Tests that watch the picker stay on screen set this to false and set it back to true at the
    // end.
    bool popOnResult = true;
};

// Class names as stack() reports them; the presenter is a plain ViewController.
const QString kPicker = QStringLiteral("MVAlbumPickerController");
const QString kGrid = QStringLiteral("MVAlbumReviewController");
const QString kPresenter = QStringLiteral("ViewController");

// With saved photos on top, the camera roll leads the list; otherwise the list follows library
// order. The list sits below the 64-point bar and above a 40-point strip, so on a 667-point screen
// it is 667 - 64 - 40 = 563 tall. The finish button sits at (295, 627).
TEST_F(AlbumPickerTest, TheSavedPhotosComeFirstAndEachFolderIsAnAlbum)
{
    struct Case
    {
        const char *name;
        bool onTop;
        QStringList rows;
    };
    const QList<Case> cases = {
        {"saved photos on top", true, {"相机胶卷 9", "截图 1", "空相册 0", "旅行 2"}},
        {"as the library keeps them", false, {"截图 1", "空相册 0", "旅行 2", "相机胶卷 9"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("authorized"), QStringLiteral("granted"), QStringLiteral("375x667"), c.onTop);
        ASSERT_TRUE(listLoaded(4));
        EXPECT_EQ(albumRows(), c.rows);
        TableViewCell *first = picker->albumListTableView()->cellForRowAtIndexPath({0, 0});
        EXPECT_EQ(picker->albumListTableView()->rectForRowAtIndexPath({0, 0}).height(), 57);
        EXPECT_EQ(first->accessoryType(), TableViewCellAccessoryType::DisclosureIndicator);
        EXPECT_FALSE(first->imageView()->pixmap().isNull()) << "the album's poster";
        // Nothing is ticked yet, so the finish button starts disabled.
        EXPECT_FALSE(picker->finishBt()->isEnabled());
        EXPECT_EQ(picker->albumListTableView()->geometry(), QRect(0, 64, 375, 667 - 64 - 40));
        EXPECT_EQ(picker->finishBt()->mapTo(picker, QPoint()), QPoint(375 - 80, 667 - 40));
        if (c.onTop)
            saveGallery(window.get(), QStringLiteral("album_picker_list"));
    }
}

// Nine photos at four to a row make 4, 4 and 1, so three rows, listed oldest first with IMG_0005
// leading. On the 320-point phone the columns start 79 apart (75 plus a 4-point gap) and rows are
// 79 tall. On the 375-point phone they start 90 apart (75 plus 15) and rows are 90 tall.
TEST_F(AlbumPickerTest, TheGridShowsFourToARowOldestFirstOnEitherPhone)
{
    struct Case
    {
        const char *name;
        QString screen;
        QList<int> xs;
        qreal rowHeight;
    };
    const QList<Case> cases = {
        {"320-point phone", QStringLiteral("320x568"), {4, 83, 162, 241}, 79},
        {"375-point phone", QStringLiteral("375x667"), {15, 105, 195, 285}, 90},
    };
    const QStringList byDate = {"IMG_0005.png", "IMG_0001.png", "IMG_0002.png", "IMG_0003.png", "IMG_0004.png",
                                "IMG_0006.png", "IMG_0007.png", "IMG_0008.png", "IMG_0009.png"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("authorized"), QStringLiteral("granted"), c.screen);
        ASSERT_TRUE(listLoaded(4));
        MVAlbumReviewController *grid = openAlbum(0);
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->navigationBar()->title(), QStringLiteral("相机胶卷"));
        QStringList order;
        for (MVAlbumGridItem *each : grid->assets())
            order.append(QFileInfo(each->asset().path()).fileName());
        EXPECT_EQ(order, byDate);

        TableView *table = grid->reviewTable();
        ASSERT_EQ(table->numberOfRowsInSection(0), 3);
        const QList<int> perRow = {4, 4, 1};
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(table->rectForRowAtIndexPath({0, row}).height(), c.rowHeight);
            TableViewCell *cell = table->cellForRowAtIndexPath({0, row});
            ASSERT_TRUE(cell);
            const QList<MVAlbumGridItem *> items = cell->findChildren<MVAlbumGridItem *>();
            ASSERT_EQ(items.size(), perRow.at(row));
            for (int i = 0; i < items.size(); ++i) {
                // row * 4 + i gives the photo expected at that grid position; for example, row 2
                // item 0 is index 8, IMG_0009.
                MVAlbumGridItem *shown = item(grid, byDate.at(row * 4 + i));
                ASSERT_TRUE(shown);
                EXPECT_EQ(shown->parentWidget(), cell->contentView());
                // The item's top inside its cell equals the first column's x, so the top margin
                // matches the left one.
                EXPECT_EQ(shown->geometry(), QRect(c.xs.at(i), c.xs.first(), 75, 75)) << row << ":" << i;
                EXPECT_TRUE(shown->hasThumbnail());
            }
        }
        // Scrolled so that the last row, the newest photo, is in view.
        const QRectF last = table->rectForRowAtIndexPath({0, 2});
        // The last row's bottom lies within the visible part of the table.
        EXPECT_LE(last.bottom(), table->contentOffset().y() + table->boundsSize().height());
        if (c.screen == QLatin1String("320x568"))
            saveGallery(window.get(), QStringLiteral("album_picker_grid_320"));
    }
}

// Each step taps a photo and gives the ticked list expected afterwards. With limit 1, a second
// photo is ignored until the first is unticked. With limit 3, a fourth is ignored, and delivery
// follows tap order (3, 1, 9) although the grid lists 1, 3, 9. Limit 0 acts as one.
TEST_F(AlbumPickerTest, TicksFollowTheLimitAndTheResultTheirOrder)
{
    struct Step
    {
        QString photo;
        QStringList tickedAfter; // in grid order
    };
    struct Case
    {
        const char *name;
        qint64 limit;
        QList<Step> steps;
        QStringList delivered;
    };
    const QList<Case> cases = {
        {"limit 1: a second photo waits until the first is unticked",
         1,
         {{"IMG_0001.png", {"IMG_0001.png"}},
          {"IMG_0002.png", {"IMG_0001.png"}},
          {"IMG_0001.png", {}},
          {"IMG_0002.png", {"IMG_0002.png"}}},
         {"IMG_0002.png"}},
        {"limit 3: delivered in the order ticked",
         3,
         {{"IMG_0003.png", {"IMG_0003.png"}},
          {"IMG_0001.png", {"IMG_0001.png", "IMG_0003.png"}},
          {"IMG_0009.png", {"IMG_0001.png", "IMG_0003.png", "IMG_0009.png"}},
          {"IMG_0002.png", {"IMG_0001.png", "IMG_0003.png", "IMG_0009.png"}}},
         {"IMG_0003.png", "IMG_0001.png", "IMG_0009.png"}},
        {"limit 0: one photo all the same",
         0,
         {{"IMG_0004.png", {"IMG_0004.png"}}, {"IMG_0006.png", {"IMG_0004.png"}}},
         {"IMG_0004.png"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        finished.clear();
        open(QStringLiteral("authorized"), QStringLiteral("granted"), QStringLiteral("375x667"), true, c.limit);
        ASSERT_TRUE(listLoaded(4));
        MVAlbumReviewController *grid = openAlbum(0);
        ASSERT_TRUE(grid);
        EXPECT_FALSE(grid->finishBt()->isEnabled());
        for (const Step &step : c.steps) {
            MVAlbumGridItem *photo = item(grid, step.photo);
            ASSERT_TRUE(photo);
            tap(photo);
            EXPECT_EQ(ticked(grid), step.tickedAfter) << step.photo.toStdString();
            // The checkmark and the selection overlay show only while the tapped photo is ticked.
            EXPECT_EQ(photo->checkmarkImageView()->isVisible(), step.tickedAfter.contains(step.photo));
            EXPECT_EQ(photo->selectionView()->isVisible(), step.tickedAfter.contains(step.photo));
            // The finish button is enabled exactly when something is ticked.
            EXPECT_EQ(grid->finishBt()->isEnabled(), !step.tickedAfter.isEmpty());
        }
        if (c.limit == 1)
            saveGallery(window.get(), QStringLiteral("album_picker_grid_ticked"));
        tap(grid->finishBt());
        ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
        EXPECT_EQ(finished.first(), c.delivered);
        EXPECT_TRUE(settled());
        // The result callback popped all the way back to the presenter.
        EXPECT_EQ(stack(), QStringList{kPresenter}) << "the presenter's callback went back";
    }
}

TEST_F(AlbumPickerTest, TicksSurviveGoingBackToTheAlbumList)
{
    open();
    ASSERT_TRUE(listLoaded(4));
    // Opening the empty album first checks that a grid with no photos has no rows and that its
    // back arrow returns to the list.
    MVAlbumReviewController *grid = openAlbum(2); // 空相册: no photos
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->reviewTable()->numberOfRowsInSection(0), 0);
    tapBar(grid->navigationBar(), 0);
    EXPECT_EQ(stack(), (QStringList{kPresenter, kPicker}));

    grid = openAlbum(3); // 旅行
    ASSERT_TRUE(grid);
    tap(item(grid, QStringLiteral("tower.jpg")));
    tapBar(grid->navigationBar(), 0);
    EXPECT_EQ(stack(), (QStringList{kPresenter, kPicker}));
    EXPECT_TRUE(picker->finishBt()->isEnabled()) << "the tick is kept";

    // Back in the same album, the photo is still ticked.
    grid = openAlbum(3);
    ASSERT_TRUE(grid);
    EXPECT_EQ(ticked(grid), QStringList{QStringLiteral("tower.jpg")});
    tapBar(grid->navigationBar(), 0);

    // The tick from the travel album is delivered from the list screen, and no failure is
    // reported.
    tap(picker->finishBt());
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    EXPECT_EQ(finished.first(), QStringList{QStringLiteral("tower.jpg")});
    EXPECT_TRUE(failures.empty());
}

TEST_F(AlbumPickerTest, CancelLeavesWithoutACallbackAndTheBackArrowCancels)
{
    // 取消 on either screen leaves for the presenter with neither callback and resets the selection.
    // The back arrow on the list calls the failure callback with no error, which pops to the
    // presenter. The back arrow on the grid only returns to the list and keeps the tick.
    struct Case
    {
        const char *name;
        bool inGrid;
        int barIndex;
        QStringList stackAfter;
        std::vector<int> failuresAfter; // 0 stands for "no error"
    };
    const QList<Case> cases = {
        {"取消 on the album list", false, 1, {kPresenter}, {}},
        {"取消 on the grid", true, 1, {kPresenter}, {}},
        {"the back arrow on the album list", false, 0, {kPresenter}, {0}},
        {"the back arrow on the grid", true, 0, {kPresenter, kPicker}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        finished.clear();
        open();
        ASSERT_TRUE(listLoaded(4));
        int resets = 0;
        // The observer lives for this iteration only; the lambda counts how often the reset
        // notification is posted.
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, MVAlbumPickerFinishedPickImageNotification,
                                                        [&resets](const Notification &) { ++resets; });
        QVNavigationBar *bar = picker->navigationBar();
        if (c.inGrid) {
            MVAlbumReviewController *grid = openAlbum(0);
            ASSERT_TRUE(grid);
            tap(item(grid, QStringLiteral("IMG_0001.png")));
            bar = grid->navigationBar();
        }
        tapBar(bar, c.barIndex);
        EXPECT_EQ(stack(), c.stackAfter);
        EXPECT_EQ(failures, c.failuresAfter);
        EXPECT_TRUE(finished.isEmpty());
        // The picker can be gone after leaving, and its QPointer then reads null, so the selection
        // is only checked while it still exists.
        if (picker) {
            EXPECT_EQ(picker->selection().isEmpty(), c.barIndex == 1 || !c.failuresAfter.empty());
        }
        // One notification is expected when 取消 was tapped or the failure callback ran, and none
        // otherwise.
        EXPECT_EQ(resets, c.barIndex == 1 || !c.failuresAfter.empty() ? 1 : 0) << "a reset posts the notification";
    }
}

TEST_F(AlbumPickerTest, WithoutAccessTheCancelCallbackGetsTheReason)
{
    struct Case
    {
        const char *name;
        QString state;
        QString answer;
        int rows;
        std::vector<int> failuresAfter;
    };
    // Authorised access ignores the prompt's answer, restricted and denied fail without asking,
    // and not determined follows the answer. Each failure reports its own code.
    const QList<Case> cases = {
        {"authorised", "authorized", "denied", 4, {}},
        {"restricted", "restricted", "granted", 0, {PhotoLibraryError::AccessRestricted}},
        {"denied", "denied", "granted", 0, {PhotoLibraryError::AccessDenied}},
        {"not determined, then granted", "notDetermined", "granted", 4, {}},
        {"not determined, then denied", "notDetermined", "denied", 0, {PhotoLibraryError::AccessDenied}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        // The callbacks do not pop here, so the test can check that the picker stays after a
        // failure.
        popOnResult = false;
        open(c.state, c.answer);
        if (c.rows) {
            ASSERT_TRUE(listLoaded(c.rows));
        } else {
            ASSERT_TRUE(waitUntil([&] { return !failures.empty(); }));
            EXPECT_EQ(picker->albumListTableView()->numberOfRowsInSection(0), 0);
        }
        // The 50 ms wait lets a late extra callback appear in the comparison.
        QTest::qWait(50);
        EXPECT_EQ(failures, c.failuresAfter);
        EXPECT_EQ(stack(), (QStringList{kPresenter, kPicker})) << "the picker does not leave by itself";
    }
    popOnResult = true;
}

TEST_F(AlbumPickerTest, AfterAResultNoPhotoStaysTicked)
{
    // With no pop on the result, the grid stays on screen after finishing, so its state after the
    // reset can be read.
    popOnResult = false;
    open();
    ASSERT_TRUE(listLoaded(4));
    MVAlbumReviewController *grid = openAlbum(0);
    ASSERT_TRUE(grid);
    MVAlbumGridItem *photo = item(grid, QStringLiteral("IMG_0007.png"));
    tap(photo);
    tap(grid->finishBt());
    ASSERT_TRUE(waitUntil([&] { return finished.size() == 1; }));
    // The presenter stayed; the grid follows the reset selection.
    ASSERT_TRUE(waitUntil([&] { return !item(grid, QStringLiteral("IMG_0007.png"))->selected(); }));
    EXPECT_TRUE(ticked(grid).isEmpty());
    EXPECT_FALSE(grid->finishBt()->isEnabled());
    EXPECT_FALSE(picker->finishBt()->isEnabled());
    // A second photo can be ticked at once: the limit counts the new selection.
    tap(item(grid, QStringLiteral("IMG_0008.png")));
    EXPECT_EQ(ticked(grid), QStringList{QStringLiteral("IMG_0008.png")});
    popOnResult = true;
}

TEST_F(AlbumPickerTest, AGridItemReadsItsThumbnailWhenFirstShown)
{
    open();
    ASSERT_TRUE(listLoaded(4));
    // A standalone item made on the picker for one fixture file. It reads no thumbnail until
    // shown, and show() loads a 75x75 image; deviceIndependentSize removes the device pixel ratio
    // from that size.
    PhotoAsset asset(fixture.filePath(QStringLiteral("IMG_0001.png")), QDateTime());
    MVAlbumGridItem item(picker, asset);
    EXPECT_FALSE(item.hasThumbnail());
    EXPECT_TRUE(item.thumbnailImageView()->image().isNull());
    item.show();
    EXPECT_TRUE(item.hasThumbnail());
    EXPECT_EQ(item.thumbnailImageView()->image().deviceIndependentSize(), QSizeF(75, 75));
    // The item reports the picker it was made on as its controller.
    EXPECT_EQ(item.imagePickerController(), picker.data());
}

} // namespace

/*
 * A fixture for the member's own screens. SetUp points the cache folder and the remote-image disk
 * cache at a per-test folder and empties the shared member. TearDown dismisses leftover modals and
 * restores both locations. openUserPage logs in, refuses the first home load once, waits for the
 * unread count and opens the fourth tab; it alone sets page, which the row helpers read.
 * checkPhotoAccessStates and pickInPicker drive the album picker from a given screen.
 * MePhotoScreenTest adds a photo fixture installed in SetUp and removed in TearDown.
 */
#include "metestsupport.h"

#include "account/loginrecord.h"
#include "account/userinfo.h"
#include "foundation/screenkit/mvalbumgriditem.h"
#include "foundation/screenkit/mvalbumpickercontroller.h"
#include "foundation/screenkit/mvalbumreviewcontroller.h"
#include "foundation/screenkit/remoteimageloader.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/tabbar/qvtabbarcontroller.h"
#include "foundation/screenkit/tableview.h"
#include "me/cachefolder.h"
#include "me/userinfoviewcontroller.h"
#include "platform/notificationcenter.h"
#include "support/modaltesting.h"
#include "support/photofixture.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

void MeScreenTest::SetUp()
{
    AppShellTest::SetUp();
    // After a fatal failure in the base SetUp, none of this test's settings are applied.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(m_caches.isValid());
    CacheFolder::setLocation(m_caches.path());
    RemoteImageLoader::shared().setDiskCacheFolder(m_caches.filePath(QStringLiteral("remote-images")));
    // Pictures an earlier test loaded would answer from memory and never reach this disk cache.
    RemoteImageLoader::shared().clearMemory();
    // The member is a single shared instance, so values left by an earlier test are cleared here.
    UserInfo *member = UserInfo::shareInstance();
    member->setQqInfo(std::nullopt);
    member->setBankCardInfo(std::nullopt);
    member->setAryTaobaoInfo({});
    member->setMoney(0);
    member->setHead_pic(QString());
    member->setMessageCount(0);
}

void MeScreenTest::TearDown()
{
    // At most ten taps, so a modal that keeps reopening cannot hold TearDown forever. Each tap is
    // followed by a 20 ms wait.
    for (int guard = 0; guard < 10 && showingModal(); ++guard) {
        tapModalButton(0);
        QTest::qWait(20);
    }
    AppShellTest::TearDown();
    CacheFolder::setLocation(QString());
    // The disk cache goes back to a folder under the shared temporary path instead of this test's
    // folder.
    RemoteImageLoader::shared().setDiskCacheFolder(TestEnvironment::temporaryPath() + QStringLiteral("/remote-images"));
}

void MeScreenTest::openUserPage()
{
    launch();
    UserInfo *member = UserInfo::shareInstance();
    member->setUserId(QStringLiteral("10086"));
    member->setPhoneNum(QStringLiteral("13800138000"));
    ASSERT_TRUE(LoginRecord::saveLogin(QStringLiteral("13800138000"), QStringLiteral("demo1234")));
    // The home tab loads the member's data when it first shows. These screens start from the
    // member of SetUp (the user page keeps a card once seen), so that first load is refused.
    bool homeLoadEnded = false;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(&observer, kUserinfoRefreshFailedNotification,
                                                    [&homeLoadEnded](const Notification &) { homeLoadEnded = true; });
    // "times": 1 limits the fault to one reply, so later home loads reach the stub normally.
    ASSERT_TRUE(stub().setFault(QStringLiteral("user/load_home"),
                                {{"body", R"({"code":"1001","message":"稍后再试"})"}, {"times", 1}}));
    delegate->setCurrentMainViewDisplay();
    ASSERT_TRUE(mainInterfaceShows());
    ASSERT_TRUE(waitUntil([&] { return homeLoadEnded; })) << "the home tab's first load";
    // Removed once the load has ended, because the handler refers to a local flag that dies with
    // this call.
    NotificationCenter::defaultCenter().removeObserver(&observer, kUserinfoRefreshFailedNotification);
    // Building it fetched the unread count (the stub's demo member has 3).
    ASSERT_TRUE(waitUntil([&] { return member->messageCount() == 3; }));
    QVTabBarController *tabs = delegate->tabBarController();
    // Index 3 is the tab that meNavigation reads.
    tabs->setSelectedIndex(3);
    page = qobject_cast<UserInfoViewController *>(meTop());
    ASSERT_TRUE(page);
    // Five sections show that the table has been filled, not just created.
    ASSERT_TRUE(waitUntil([&] { return page->isViewLoaded() && page->infoTable()->numberOfSections() == 5; }));
}

NavigationController *MeScreenTest::meNavigation() const
{
    QVTabBarController *tabs = delegate ? delegate->tabBarController() : nullptr;
    if (!tabs || tabs->viewControllers().size() < 4)
        return nullptr;
    return qobject_cast<NavigationController *>(tabs->viewControllers().at(3));
}

ViewController *MeScreenTest::meTop() const
{
    NavigationController *navigation = meNavigation();
    return navigation ? navigation->topViewController() : nullptr;
}

bool MeScreenTest::backOnUserPage(int timeoutMs)
{
    // The page counts as reached only when no navigation transition is running.
    return waitUntil([&] { return !meNavigation()->isTransitioning() && meTop() == page.data(); }, timeoutMs);
}

TableViewCell *MeScreenTest::cellTitled(const QString &title) const
{
    const IndexPath path = page->indexPathOfTitle(title);
    // A negative section means no row carries that title.
    if (path.section < 0)
        return nullptr;
    // Scrolled into view without animation before its cell is asked for.
    page->infoTable()->scrollToRowAtIndexPath(path, TableViewScrollPosition::None, false);
    return page->infoTable()->cellForRowAtIndexPath(path);
}

QLabel *MeScreenTest::infoOf(const QString &title) const
{
    TableViewCell *cell = cellTitled(title);
    return cell ? cell->findChild<QLabel *>(QStringLiteral("infoLbl")) : nullptr;
}

void MeScreenTest::tapRowTitled(const QString &title)
{
    TableViewCell *cell = cellTitled(title);
    ASSERT_TRUE(cell) << title.toStdString();
    ASSERT_TRUE(cell->isVisible()) << title.toStdString();
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center(), 20);
}

void MeScreenTest::tap(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center(), 20);
}

void MeScreenTest::checkPhotoAccessStates(const PhotoFixture &photos, ViewController *screen,
                                          const std::function<void()> &tapToPick)
{
    struct Case
    {
        const char *access;
        const char *answer;
        bool pickerOpens;
        const char *alert;
    };
    const Case cases[] = {
        {"authorized", "granted", true, ""},
        {"notDetermined", "granted", true, ""},
        {"notDetermined", "denied", false, ""},
        {"denied", "granted", false, "请在[设置]->[隐私]里边允许Tarnwick访问相册"},
        {"restricted", "granted", false, ""},
    };
    QPointer<ViewController> guard(screen);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.access) + " / " + c.answer);
        photos.install(QString::fromLatin1(c.access), QString::fromLatin1(c.answer));
        tapToPick();
        if (c.pickerOpens)
            EXPECT_TRUE(waitUntil([&] { return qobject_cast<MVAlbumPickerController *>(meTop()) != nullptr; }));
        else if (*c.alert)
            EXPECT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
        else
            QTest::qWait(150); // a moment for anything that should not come
        ASSERT_TRUE(waitUntil([&] { return !meNavigation()->isTransitioning(); }));
        EXPECT_EQ(qobject_cast<MVAlbumPickerController *>(meTop()) != nullptr, c.pickerOpens)
            << meTop()->metaObject()->className();
        // A case with no alert expects empty modal text.
        EXPECT_EQ(showingModalText(), QString::fromUtf8(c.alert));
        if (showingModal())
            tapModalButton(0);
        // The screen must still exist to pop back to it for the next case.
        ASSERT_TRUE(guard);
        meNavigation()->popToViewController(guard, false);
        ASSERT_TRUE(waitUntil([&] { return meTop() == guard.data(); }));
    }
}

void MeScreenTest::pickInPicker(const QString &photo)
{
    auto *picker = waitForTop<MVAlbumPickerController>();
    ASSERT_TRUE(picker);
    TableView *albums = picker->albumListTableView();
    ASSERT_TRUE(waitUntil([&] {
        return albums->numberOfRowsInSection(0) > 0 && albums->cellForRowAtIndexPath({0, 0});
    }));
    // Clicks the first album row, then waits for its grid of assets.
    QTest::mouseClick(albums->cellForRowAtIndexPath({0, 0}), Qt::LeftButton, {}, QPoint(100, 20));
    auto *grid = waitForTop<MVAlbumReviewController>();
    ASSERT_TRUE(grid);
    ASSERT_TRUE(waitUntil([&] { return grid->hasLoadedAssets(); }));
    MVAlbumGridItem *item = nullptr;
    for (MVAlbumGridItem *each : grid->assets()) {
        // The leading '/' keeps "a.jpg" from matching "ba.jpg". A later match replaces an earlier
        // one.
        if (each->asset().path().endsWith(QLatin1Char('/') + photo))
            item = each;
    }
    ASSERT_TRUE(item) << photo.toStdString();
    tap(item);
    tap(grid->finishBt());
}

void MePhotoScreenTest::SetUp()
{
    MeScreenTest::SetUp();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(photos.isValid());
    photos.install();
}

void MePhotoScreenTest::TearDown()
{
    // Removed before the base TearDown.
    PhotoFixture::uninstall();
    MeScreenTest::TearDown();
}

#include "metestsupport.h"

#include "account/loginrecord.h"
#include "account/twkloginviewcontroller.h"
#include "account/twkresetpasswordviewcontroller.h"
#include "account/userinfo.h"
#include "foundation/screenkit/remoteimageloader.h"
#include "foundation/screenkit/statebutton.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/tableview.h"
#include "foundation/screenkit/tableviewcell.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/screenkit/web/webview.h"
#include "me/cachefolder.h"
#include "me/feedbackviewcontroller.h"
#include "me/option_store.h"
#include "me/userinfoviewcontroller.h"
#include "platform/credentialstore.h"
#include "platform/userdefaults.h"
#include "support/modaltesting.h"
#include "support/webtesting.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

bool writeBytes(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(QByteArray(size, 'x')) == size;
}

// A caches folder as the application finds it: loose files, a nested folder, the two kinds of
// entry that stay, the image loader's cache, and links to a file and a folder outside it.
struct CacheTree
{
    CacheTree(const QString &root, const QString &outside) : root(root), outside(outside) {}

    // imageCacheFile: a file in the image loader's folder (which the clearing leaves to it).
    bool build(bool imageCacheFile = true) const
    {
        bool ok = writeBytes(root + "/loose.bin", kMiB + kMiB / 2);
        ok &= writeBytes(root + "/pages/a/b.bin", 100 * 1024);
        ok &= writeBytes(root + "/DMOWCACHES_DB.db", 1000);
        ok &= writeBytes(root + "/pages/DMOWCACHES_DB.db", 10);
        ok &= writeBytes(root + "/pages/DMTemplateCache/t.bin", 2000);
        if (imageCacheFile)
            ok &= writeBytes(root + "/remote-images/data8/f/one.d", 50 * 1024);
        ok &= writeBytes(outside + "/keep.txt", 3 * kMiB);
        ok &= writeBytes(outside + "/folder/inner.txt", 10);
        ok &= QFile::link(outside + "/keep.txt", root + "/link-to-file");
        ok &= QFile::link(outside + "/folder", root + "/link-to-folder");
        return ok;
    }
    // Every regular file inside, once: the links add nothing.
    static qint64 insideBytes(bool imageCacheFile = true)
    {
        return kMiB + kMiB / 2 + 100 * 1024 + 1000 + 10 + 2000 + (imageCacheFile ? 50 * 1024 : 0);
    }

    QString root;
    QString outside;
};

TEST(CacheFolder, KeptPaths)
{
    struct Case
    {
        const char *path;
        bool kept;
    };
    const Case cases[] = {
        {"DMOWCACHES_DB.db", true},
        {"pages/DMOWCACHES_DB.db", false},
        {"DMOWCACHES_DB.db-journal", false},
        {"DMTemplateCache", true},
        {"a/DMTemplateCache/b", true},
        {"xDMTemplateCachey", true},
        {"dmtemplatecache", false},
        {"loose.bin", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CacheFolder::isKept(QString::fromLatin1(c.path)), c.kept) << c.path;
}

TEST(CacheFolder, MeasuresEachFileOnceAndClearsWithoutFollowingLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const CacheTree tree(dir.filePath("caches"), dir.filePath("outside"));
    ASSERT_TRUE(tree.build());
    EXPECT_EQ(CacheFolder::measure(tree.root), CacheTree::insideBytes());
    EXPECT_EQ(CacheFolder::measure(dir.filePath("missing")), 0);

    const CacheFolder::ClearResult result = CacheFolder::clear(tree.root, {tree.root + "/remote-images"});
    EXPECT_EQ(result.failed, 0);
    QStringList left;
    QDirIterator it(tree.root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        left.append(QDir(tree.root).relativeFilePath(it.next()));
    left.sort();
    EXPECT_EQ(left, (QStringList{"DMOWCACHES_DB.db", "pages", "pages/DMTemplateCache", "pages/DMTemplateCache/t.bin",
                                 "remote-images", "remote-images/data8", "remote-images/data8/f",
                                 "remote-images/data8/f/one.d"}));
    // What the links pointed to is untouched.
    EXPECT_EQ(QFileInfo(tree.outside + "/keep.txt").size(), 3 * kMiB);
    EXPECT_TRUE(QFileInfo::exists(tree.outside + "/folder/inner.txt"));
    EXPECT_TRUE(QFileInfo::exists(tree.root));

    // A folder that is itself a link is not cleared through.
    QTemporaryDir other;
    ASSERT_TRUE(QFile::link(tree.outside, other.filePath("linked")));
    EXPECT_EQ(CacheFolder::clear(other.filePath("linked")).removed, 0);
    EXPECT_TRUE(QFileInfo::exists(tree.outside + "/keep.txt"));
}

class SettingsTest : public MeScreenTest
{
protected:
    // Opens the screen and checks each section's whole list of rows, the cache row showing the
    // given size.
    void openSettings(const QString &cacheShown = QStringLiteral("0.0"))
    {
        ASSERT_NO_FATAL_FAILURE(openUserPage());
        ASSERT_NO_FATAL_FAILURE(tapRowTitled(QStringLiteral("设置")));
        settings = waitForTop<Option_store>();
        ASSERT_TRUE(settings);
        EXPECT_EQ(rows(), expectedRows(cacheShown));
    }
    // Every row of every section, in order: a row too many or too few shows.
    QList<QStringList> rows() const
    {
        TableView *table = settings->tableview();
        QList<QStringList> sections;
        for (int section = 0; section < table->numberOfSections(); ++section) {
            QStringList texts;
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
                TableViewCell *cell = table->cellForRowAtIndexPath({section, row});
                texts.append(cell ? cell->textLabel()->text() : QStringLiteral("<no row>"));
            }
            sections.append(texts);
        }
        return sections;
    }
    static QList<QStringList> expectedRows(const QString &cacheShown)
    {
        return {
            {QStringLiteral("修改密码")},
            {QStringLiteral("清除缓存（%1M）").arg(cacheShown), QStringLiteral("关于"), QStringLiteral("问题反馈")}};
    }
    void tapRow(int section, int row)
    {
        TableViewCell *cell = settings->tableview()->cellForRowAtIndexPath({section, row});
        ASSERT_TRUE(cell);
        tap(cell);
    }

    QPointer<Option_store> settings;
};

TEST_F(SettingsTest, TheRowsAndTheirScreens)
{
    ASSERT_NO_FATAL_FAILURE(openSettings());
    EXPECT_EQ(settings->logOutBtn()->title(), "退出登录");
    saveScreen("me_settings");

    struct Case
    {
        int section;
        int row;
        const char *className;
    };
    const Case cases[] = {{0, 0, "TWKResetPassWordViewController"},
                          {1, 1, "TWKCustemWebViewController"},
                          {1, 2, "FeedBackViewController"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        ASSERT_NO_FATAL_FAILURE(tapRow(c.section, c.row));
        ASSERT_TRUE(waitUntil([&] { return meTop() != settings.data() && !meNavigation()->isTransitioning(); }));
        EXPECT_STREQ(meTop()->metaObject()->className(), c.className);
        EXPECT_TRUE(meTop()->hidesBottomBarWhenPushed());
        if (auto *about = qobject_cast<TWKCustemWebViewController *>(meTop())) {
            EXPECT_EQ(about->navTitle(), "关于我们");
            EXPECT_EQ(about->urlStr(), stub().baseUrl().toString() + "web/load_about?version=1.0.0");
        }
        meNavigation()->popToViewController(settings, false);
        ASSERT_TRUE(waitUntil([&] { return meTop() == settings.data(); }));
    }
}

// The web pages' cache lives in the engine: a clearing empties it, and no page is cached after
// it for the rest of the process, in the views already open too. It never empties a cache under
// a load: the engine rebuilds a cache's connections when an emptying ends, and a load whose
// answer arrived at that moment never finished, nor did any later load of its view.
// The first clearing of the program: it comes before the other test that clears.
TEST_F(SettingsTest, ClearingEmptiesTheWebPagesCacheForGood)
{
    const QString cached =
        stub().baseUrl().toString() + "web/cached?run=" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const auto fetches = [&] { return stub().requests(QStringLiteral("web/cached")); };
    RecordingWebDelegate delegate;
    QWidget host;
    host.resize(375, 600);
    auto *view = new WebView(&host);
    view->setDelegate(&delegate);
    view->resize(host.size());
    view->setScrollEnabled(false);
    host.show();
    const auto load = [&](const QString &url) {
        view->loadRequest(url);
        ASSERT_TRUE(webtest::waitForLoad(view)) << url.toStdString();
    };
    const QString between = webtest::plainPage(stub().baseUrl(), QStringLiteral("between"));
    ASSERT_NO_FATAL_FAILURE(load(
        webtest::rawPage(stub().baseUrl(), QStringLiteral("<script>document.cookie = 'kept=1; path=/';</script>"))));
    // Cached for an hour.
    ASSERT_NO_FATAL_FAILURE(load(cached));
    ASSERT_NO_FATAL_FAILURE(load(between));
    ASSERT_NO_FATAL_FAILURE(load(cached));
    ASSERT_EQ(fetches().size(), 1) << "no cache: a clearing came earlier in this program";

    // A load in flight while the clearing runs: its answer comes once the clearing has ended. Its
    // page shows the cached page as an image, from the cache the page was asked in.
    const QString held = webtest::rawPage(stub().baseUrl(), "<img src=\"" + cached + "\">", QStringLiteral("held"));
    ASSERT_TRUE(
        stub().setFault(QStringLiteral("web/raw"),
                        QJsonObject{{"action", "hold"}, {"times", 1}, {"contentType", "text/html;charset=utf-8"}}));
    const qsizetype rawAsked = stub().requests(QStringLiteral("web/raw")).size();
    view->loadRequest(held);
    ASSERT_TRUE(waitUntil([&] { return stub().requests(QStringLiteral("web/raw")).size() > rawAsked; }));
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_NO_FATAL_FAILURE(tapRow(1, 0));
    ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
    ASSERT_TRUE(tapModalButton("确定"));
    ASSERT_TRUE(waitUntil([&] { return !settings->isCleaning(); }));
    ASSERT_TRUE(stub().answerHeld());
    ASSERT_TRUE(webtest::waitForLoad(view)) << "the load across the clearing";
    EXPECT_EQ(webtest::evaluate(view, QStringLiteral("document.title")).toString(), "held");

    ASSERT_EQ(fetches().size(), 1) << "the image came from the cache";

    // Loaded again, that page's image no longer does.
    view->reload();
    ASSERT_TRUE(webtest::waitForLoad(view)) << "the reload";
    ASSERT_EQ(fetches().size(), 2) << "the reload's image not fetched again";
    for (qsizetype loads = 1; loads <= 2; ++loads) {
        ASSERT_NO_FATAL_FAILURE(load(between));
        ASSERT_NO_FATAL_FAILURE(load(cached));
        ASSERT_EQ(fetches().size(), 2 + loads) << "not fetched again";
    }
    // The view keeps its ways on the pages after the clearing: its cookies, its settings, its links.
    EXPECT_TRUE(fetches().last().toObject().value("headers").toObject().value("cookie").toString().contains("kept=1"));
    EXPECT_EQ(webtest::evaluate(view, QStringLiteral("getComputedStyle(document.body).overflow")).toString(), "hidden");
    webtest::evaluate(view, QStringLiteral("location.href = 'tsk://after'; true"));
    ASSERT_TRUE(waitUntil([&] { return delegate.askedTexts().contains("tsk://after"); }));
}

TEST_F(SettingsTest, TheCacheIsMeasuredOnceAndClearedInsideItsFolder)
{
    QTemporaryDir outside;
    const CacheTree tree(cacheFolder(), outside.filePath("outside"));
    ASSERT_TRUE(tree.build(false));
    // Kept through the clearing, and large enough to show in the row.
    ASSERT_TRUE(writeBytes(tree.root + "/DMTemplateCache/pages.bin", 6 * kMiB));
    // A picture the image loader keeps on disk, in its folder under the caches folder.
    QObject context;
    bool loaded = false;
    ASSERT_TRUE(RemoteImageLoader::shared().load(stub().url("images/ad_1.png"), &context,
                                                 [&](const QImage &image) { loaded = !image.isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return loaded; }));
    ASSERT_TRUE(waitUntil([] { return RemoteImageLoader::shared().diskCacheSize() > 0; }));
    const qint64 imageBytes = RemoteImageLoader::shared().diskCacheSize();
    const QString shown = QString::number(double(CacheTree::insideBytes(false) + 6 * kMiB + imageBytes) / kMiB, 'f', 1);
    ASSERT_NO_FATAL_FAILURE(openSettings(shown));

    // Cancelling changes nothing.
    ASSERT_NO_FATAL_FAILURE(tapRow(1, 0));
    ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
    EXPECT_EQ(showingModalText(), "清除缓存");
    EXPECT_EQ(showingModalButtons(), (QStringList{"确定", "取消"}));
    ASSERT_TRUE(tapModalButton("取消"));
    QTest::qWait(100);
    EXPECT_TRUE(QFileInfo::exists(tree.root + "/loose.bin"));

    ASSERT_NO_FATAL_FAILURE(tapRow(1, 0));
    ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
    ASSERT_TRUE(tapModalButton("确定"));
    ASSERT_TRUE(waitUntil([&] { return !settings->isCleaning(); }));
    EXPECT_EQ(StatusOverlay::mode(), StatusOverlay::Mode::Success);
    EXPECT_EQ(StatusOverlay::status(), "成功清理" + shown + "M缓存");
    EXPECT_FALSE(QFileInfo::exists(tree.root + "/loose.bin"));
    EXPECT_FALSE(QFileInfo::exists(tree.root + "/pages/a"));
    EXPECT_FALSE(QFileInfo::exists(tree.root + "/link-to-file"));
    EXPECT_TRUE(QFileInfo::exists(tree.root + "/DMOWCACHES_DB.db"));
    EXPECT_TRUE(QFileInfo::exists(tree.root + "/pages/DMTemplateCache/t.bin"));
    EXPECT_TRUE(QFileInfo::exists(tree.root + "/DMTemplateCache/pages.bin"));
    EXPECT_EQ(QFileInfo(tree.outside + "/keep.txt").size(), 3 * kMiB) << "outside the folder";
    EXPECT_TRUE(QFileInfo::exists(tree.outside + "/folder/inner.txt"));
    // The image loader emptied its own cache.
    EXPECT_EQ(RemoteImageLoader::shared().diskCacheSize(), 0);
    EXPECT_EQ(rows(), expectedRows("0.0")) << "the kept entries are not the member's to clear";
    saveScreen("me_settings_cleared");
}

TEST_F(SettingsTest, LogoutShowsTheLoginFormAndStopsTheMemberEngines)
{
    ASSERT_NO_FATAL_FAILURE(openSettings());
    ASSERT_TRUE(UserInfo::shareInstance()->isMessageEngineActive());

    // Cancelling changes nothing.
    tap(settings->logOutBtn());
    ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
    EXPECT_EQ(showingModalText(), "确定要退出吗？");
    ASSERT_TRUE(tapModalButton("取消"));
    QTest::qWait(100);
    EXPECT_TRUE(mainInterfaceShows());
    EXPECT_EQ(LoginRecord::password(), "demo1234");

    tap(settings->logOutBtn());
    ASSERT_TRUE(waitUntil([] { return showingModal() != nullptr; }));
    ASSERT_TRUE(tapModalButton("确定"));
    ASSERT_TRUE(waitUntil([&] { return top<TWKLoginViewController>() != nullptr; }));
    EXPECT_FALSE(UserInfo::shareInstance()->isMessageEngineActive());
    EXPECT_FALSE(UserInfo::shareInstance()->isUserAgentEngineActive());
    EXPECT_EQ(StatusOverlay::status(), "已退出登录");
    EXPECT_EQ(LoginRecord::account(), "13800138000") << "the account stays";
    EXPECT_TRUE(LoginRecord::password().isEmpty());
    EXPECT_FALSE(LoginRecord::lastTime().isValid());
    EXPECT_FALSE(LoginRecord::canAutoLogin());
}

} // namespace

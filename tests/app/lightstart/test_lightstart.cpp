// The web engine comes with the first web page: a start that shows none does without its
// libraries, and the first page then loads in the window that is already on screen. The tests
// of this program run in order in one process that has made no web view before them.
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/screenkit/web/webengine.h"
#include "foundation/screenkit/web/webview.h"
#include "support/servicetesting.h"
#include "support/testenvironment.h"
#include "support/webtesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {

using namespace webtest;

QByteArray memoryMap(qint64 pid)
{
    QFile file(pid ? QStringLiteral("/proc/%1/maps").arg(pid) : QStringLiteral("/proc/self/maps"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool mapsWebEngine(const QByteArray &map)
{
    return map.contains("libQt6WebEngineCore");
}

class LightStartTest : public StubServiceTest
{};

TEST_F(LightStartTest, TheApplicationAtItsLoginScreenHasNotLoadedTheWebEngine)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QUrl base = stub().baseUrl();
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TWK_STARTUP_PROBE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    app.setProcessEnvironment(environment);
    app.start(QStringLiteral(TWK_CLIENT_PROGRAM),
              {QStringLiteral("--api-base"), base.toString(), QStringLiteral("--web-host"), base.toString(),
               QStringLiteral("--probe-host"), base.authority(), QStringLiteral("--settings"),
               home.filePath(QStringLiteral("twk-client.ini"))});
    ASSERT_TRUE(app.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(waitUntil(
        [&] {
            out += app.readAllStandardOutput();
            return out.contains("exposed\n") || app.state() != QProcess::Running;
        },
        20000));
    ASSERT_TRUE(out.contains("exposed\n")) << app.readAllStandardError().toStdString();
    // The launch image shows for 2 s, then the login form.
    QTest::qWait(3000);
    ASSERT_EQ(app.state(), QProcess::Running)
        << (app.exitStatus() == QProcess::CrashExit ? "crashed" : "exited") << " with " << app.exitCode() << "\n"
        << app.readAllStandardError().toStdString();
    const QByteArray map = memoryMap(app.processId());
    app.kill();
    app.waitForFinished(5000);
    ASSERT_TRUE(map.contains("libQt6Widgets")) << "not the application's map";
    EXPECT_FALSE(mapsWebEngine(map));
}

TEST_F(LightStartTest, TheFirstWebPageLoadsTheEngineInTheWindowOnScreen)
{
    ASSERT_FALSE(mapsWebEngine(memoryMap(0))) << "this program links or made the web engine before";
    PhoneWindow window;
    window.show();
    auto *root = new CustomViewController;
    auto *navigation = new NavigationController(root);
    window.setRootViewController(navigation);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const WId before = window.windowHandle()->winId();

    auto *screen = new TWKCustemWebViewController(QStringLiteral("帮助中心"), 1,
                                                  plainPage(stub().baseUrl(), QStringLiteral("first")), true, false);
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(screen->mainWeb());
    EXPECT_TRUE(mapsWebEngine(memoryMap(0)));
    // The first page waits for the engine's start: the overlay shows meanwhile.
    EXPECT_TRUE(StatusOverlay::isShowing());
    ASSERT_TRUE(waitForLoad(screen->mainWeb()));
    EXPECT_EQ(screen->mainWeb()->title(), QStringLiteral("first"));
    EXPECT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }, 3000));
    EXPECT_EQ(window.windowHandle()->winId(), before);
    saveGallery(&window, "first_web_page");
}

// Qt would give the window a new native window when the first web page appears in it (the
// engine draws through GL): the X window id changes and the desktop sees a new window. Run under
// an X server of its own, in a process of its own that has no engine yet.
TEST(LightStartOnX, TheWindowKeepsItsNativeWindowWhenTheFirstPageShows)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "no Xvfb on this machine";
    const QString display = QStringLiteral(":%1").arg(200 + QCoreApplication::applicationPid() % 300);
    QProcess server;
    server.start(xvfb, {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x900x24"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(server.waitForStarted(5000));
    const QString socket = QStringLiteral("/tmp/.X11-unix/X") + display.mid(1);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(socket) || server.state() != QProcess::Running; }, 10000));
    ASSERT_EQ(server.state(), QProcess::Running) << server.readAllStandardError().toStdString();

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=LightStartUnderX.DISABLED_*")});
    const bool ended = child.waitForFinished(90000);
    const QByteArray output = child.readAll();
    server.terminate();
    server.waitForFinished(5000);
    ASSERT_TRUE(ended) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// Runs only in the child of the test above.
class LightStartUnderX : public StubServiceTest
{};

TEST_F(LightStartUnderX, DISABLED_TheFirstPageKeepsTheWindowId)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    prepareWindowsForWebPages();
    QWidget window;
    window.resize(375, 667);
    auto *field = new QLineEdit(&window);
    field->setGeometry(10, 10, 200, 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const WId before = window.winId();

    auto *view = new WebView(&window);
    view->setGeometry(0, 60, 375, 600);
    view->show();
    view->loadRequest(plainPage(stub().baseUrl(), QStringLiteral("first")));
    ASSERT_TRUE(waitForLoad(view));
    QTest::qWait(200);
    EXPECT_EQ(window.winId(), before);
    EXPECT_TRUE(window.isVisible());
}

} // namespace

// The web engine comes with the first web page: a start that shows none does without its
// libraries, and the first page then loads in the window that is already on screen. The tests
// of this program run in order in one process that has made no web view before them.
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/statusoverlay.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/screenkit/web/webengine.h"
#include "foundation/screenkit/web/webview.h"
#include "support/applicationprocess.h"
#include "support/logcapture.h"
#include "support/qtprinters.h"
#include "support/servicetesting.h"
#include "support/testenvironment.h"
#include "support/webtesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <unistd.h>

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

// The first GL driver in a memory map: a vendor library behind the GL dispatch libraries that
// Qt links (libGLX_mesa, libEGL_mesa ...), Mesa's drivers, their shared parts; empty when none.
QString glDriverIn(const QByteArray &map)
{
    static const QRegularExpression driver(
        QStringLiteral(R"(\S*/(lib(GLX|EGL)_\w+\.so\S*|\S*_dri\.so\S*|libgallium\S*|libglapi\.so\S*))"));
    return driver.match(QString::fromLocal8Bit(map)).captured(0);
}

class LightStartTest : public StubServiceTest
{};

TEST_F(LightStartTest, TheApplicationAtItsLoginScreenHasNotLoadedTheWebEngine)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QUrl base = stub().baseUrl();
    QProcess app;
    QString failure;
    ASSERT_TRUE(startShownApplication(app, QStringLiteral(TWK_CLIENT_PROGRAM), home, base, &failure))
        << failure.toStdString();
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
    EXPECT_TRUE(waitUntil([] { return !StatusOverlay::isShowing(); }));
    EXPECT_EQ(window.windowHandle()->winId(), before);
    saveGallery(&window, "first_web_page");
}

// Were the engine to draw through GL, Qt would give the window a new native window when the first
// web page appears in it (the X window id changes, the desktop sees a new window) and load the
// GL driver (Mesa's software renderer costs a GPU-less machine time and memory). Run under an X
// server of its own, in a process of its own that has no engine yet.
TEST(LightStartOnX, TheWindowKeepsItsNativeWindowAndNoGLIsLoadedWhenTheFirstPageShows)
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
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(socket) || server.state() != QProcess::Running; }));
    ASSERT_EQ(server.state(), QProcess::Running) << server.readAllStandardError().toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    runChildTests(QStringLiteral("LightStartUnderX.DISABLED_*"), environment);
    server.terminate();
    server.waitForFinished(5000);
}

// Runs only in the child of the test above.
class LightStartUnderX : public StubServiceTest
{};

TEST_F(LightStartUnderX, DISABLED_TheFirstPageKeepsTheWindowIdAndLoadsNoGL)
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
    EXPECT_EQ(glDriverIn(memoryMap(0)), QString()) << "before the first web page";

    auto *view = new WebView(&window);
    view->setGeometry(0, 60, 375, 600);
    view->show();
    view->loadRequest(plainPage(stub().baseUrl(), QStringLiteral("first")));
    ASSERT_TRUE(waitForLoad(view));
    QTest::qWait(200);
    EXPECT_EQ(window.winId(), before);
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(mapsWebEngine(memoryMap(0)));
    EXPECT_EQ(glDriverIn(memoryMap(0)), QString()) << "after the first web page";

    // A later page in a second view, as the next screen brings it.
    auto *second = new WebView(&window);
    second->setGeometry(0, 60, 375, 600);
    second->show();
    second->loadRequest(plainPage(stub().baseUrl(), QStringLiteral("second")));
    ASSERT_TRUE(waitForLoad(second));
    EXPECT_EQ(second->title(), QStringLiteral("second"));
    EXPECT_EQ(window.winId(), before);
    EXPECT_EQ(glDriverIn(memoryMap(0)), QString()) << "after the second web page";
}

// Chromium refuses its sandbox to root and would end the process at the first web page: a
// process started as root without anything turning the sandbox off still shows its pages. Runs
// in a process of its own, started without the variable and the flag that turn the sandbox off.
TEST(LightStartAsRoot, AWebPageShowsWithoutTheSandboxVariable)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "not running as root";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    runChildTests(QStringLiteral("LightStartAsRootChild.DISABLED_*"), environment);
}

// Runs only in the child of the test above.
class LightStartAsRootChild : public StubServiceTest
{};

TEST_F(LightStartAsRootChild, DISABLED_ShowsAWebPage)
{
    ASSERT_FALSE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    // The test start may have added flags of its own: the engine starts here as in the
    // application, with the flags it was given.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    ASSERT_FALSE(webEngineLoaded());
    const LogCapture log;
    QWidget window;
    window.resize(375, 667);
    auto *view = new WebView(&window);
    view->setGeometry(0, 0, 375, 667);
    window.show();
    view->loadRequest(plainPage(stub().baseUrl(), QStringLiteral("as root")));
    ASSERT_TRUE(waitForLoad(view, 60000));
    EXPECT_EQ(view->title(), QStringLiteral("as root"));
    EXPECT_EQ(log.lines().filter(QStringLiteral("without its sandbox")).size(), 1) << log.text().toStdString();
}

} // namespace

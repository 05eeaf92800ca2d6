// The main thread while large replies arrive, and the process's resident memory at the points
// a user reaches. Run: build/bench/bench_reliability (offscreen when there is no display).
//
// longest_gap_ms is the longest time the event loop went without turning while N requests
// with 1 MB replies were received and decoded (a frame is 16.7 ms): reads, as large replies come
// in the application (a list), and a row of 50 writes at once, each on a connection of its own
// (LargeRepliesMainThreadStall/writes); over all runs, and
// median_gap_ms the median of each run's longest; gap_busy_ms is how much of
// that gap the main thread itself was running (the rest it waited for a CPU); max_busy_ms is
// the longest CPU stretch of the main thread between two turns. rss_mib is the process's VmRSS
// once the scene is on screen, web_rss_mib that of the web engine's page renderers (separate
// processes; shared library pages count in both). A scene not reached, or a run in which a
// request went unanswered, shows as an error with no figures and the program exits with 1.
#include "account/loginrecord.h"
#include "app/appdelegate.h"
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/tabbar/qvtabbarcontroller.h"
#include "foundation/screenkit/web/twkcustemwebviewcontroller.h"
#include "foundation/screenkit/web/webengine.h"
#include "platform/credentialstore.h"
#include "platform/launcher.h"
#include "platform/localnotifications.h"
#include "support/performanceprobes.h"
#include "support/testenvironment.h"
#include "support/webtesting.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Set when a benchmark could not measure what it reports: the program then exits non-zero.
bool g_failed = false;

// Large replies come from reads (lists), as in the application.
const QString kLargeRead = QStringLiteral("finance/finance_operate_list");

void LargeRepliesMainThreadStall(benchmark::State &state, const QString &path)
{
    const int requests = int(state.range(0));
    double longest = 0;
    double longestBusy = 0;
    double busiest = 0;
    int failures = 0;
    std::vector<double> gaps;
    for (auto _ : state) {
        const LargeReplyRun run = measureLargeReplies(requests, 1024 * 1024, path);
        gaps.push_back(run.longestGapMs);
        if (run.longestGapMs > longest) {
            longest = run.longestGapMs;
            longestBusy = run.longestGapBusyMs;
        }
        busiest = std::max(busiest, run.longestBusyMs);
        failures += run.failed + (requests - run.succeeded - run.failed);
        state.SetIterationTime(double(run.elapsedMs) / 1000.0);
    }
    if (failures > 0) {
        // A gap measured over requests that never arrived says nothing.
        g_failed = true;
        state.SkipWithError("not every request was answered");
        return;
    }
    std::sort(gaps.begin(), gaps.end());
    state.counters["longest_gap_ms"] = longest;
    state.counters["median_gap_ms"] = gaps[gaps.size() / 2];
    state.counters["gap_busy_ms"] = longestBusy;
    state.counters["max_busy_ms"] = busiest;
    state.counters["rss_mib"] = double(residentMemoryKiB()) / 1024.0;
}

// The points of a session whose memory is reported, in the order a user reaches them; each
// builds on the one before (a scene run on its own brings up the earlier ones first): the
// application launched (its start screen), the main interface after the demo member's stored
// login (no web page yet), then one of the service's pages loaded over it in the page screen the
// application opens them in. Later screens that matter for memory join as further scenes.
struct MemoryScene
{
    const char *name;
    std::function<bool()> bringUp; // false when the scene could not be reached
    bool reached = false;
};

std::unique_ptr<AppDelegate> g_delegate;

bool launchWithStoredLogin()
{
    sharedStub().pointClientHere();
    // The platform's twins: no real keychain, no desktop launches or tray messages.
    CredentialStore::setShared(std::make_unique<MemoryCredentialStore>());
    Launcher::setShared(std::make_unique<RecordingLauncher>());
    LocalNotifications::setShared(std::make_unique<RecordingLocalNotifications>());
    LoginRecord::saveLogin(QStringLiteral("13800138000"), QStringLiteral("demo1234"));

    g_delegate = std::make_unique<AppDelegate>();
    if (!g_delegate->didFinishLaunchingWithOptions() || !g_delegate->window()
        || !runEventLoop([] { return g_delegate->window()->isVisible(); }, 5000))
        return false;
    webtest::spin(300);
    return true;
}

bool loginFinished()
{
    const auto shown = [] {
        QVTabBarController *tabs = g_delegate ? g_delegate->tabBarController() : nullptr;
        return tabs && tabs->isVisible();
    };
    if (!runEventLoop(shown, 15000))
        return false;
    webtest::spin(500); // the first tab's requests and painting
    return shown();
}

bool webPageLoaded()
{
    QVTabBarController *tabs = g_delegate ? g_delegate->tabBarController() : nullptr;
    auto *navigation =
        tabs ? qobject_cast<NavigationController *>(tabs->viewControllers().value(tabs->selectedIndex())) : nullptr;
    if (!navigation)
        return false;
    const QString title = QStringLiteral("任务说明");
    const QString text =
        QStringLiteral("&text=")
        + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("完成任务后上传截图，审核通过即得金币。")));
    const QPointer<TWKCustemWebViewController> page(
        new TWKCustemWebViewController(title, 1, webtest::plainPage(sharedStub().baseUrl(), title, text), true, false));
    navigation->pushViewController(page, false);
    WebView *web = page ? page->mainWeb() : nullptr;
    if (!web || !webtest::waitForLoad(web, 30000))
        return false;
    // The page was shown, not only fetched: its own title, no error, and some frames drawn.
    webtest::spin(500);
    return page && page->isVisible() && !page->locationErrer() && web->title() == title;
}

std::vector<MemoryScene> &memoryScenes()
{
    static std::vector<MemoryScene> scenes = {
        {"launched", launchWithStoredLogin},
        {"main_interface_after_login", loginFinished},
        {"one_web_page_loaded", webPageLoaded},
    };
    return scenes;
}

void ResidentMemory(benchmark::State &state, std::size_t index)
{
    std::vector<MemoryScene> &scenes = memoryScenes();
    MemoryScene &scene = scenes[index];
    bool reached = true;
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t earlier = 0; earlier < index && reached; ++earlier) {
            if (!scenes[earlier].reached)
                reached = scenes[earlier].reached = scenes[earlier].bringUp();
        }
        state.ResumeTiming();
        // A repetition finds the scene already there.
        if (reached && !scene.reached)
            reached = scene.reached = scene.bringUp();
    }
    if (!reached) {
        // No figure for a scene that did not happen.
        g_failed = true;
        state.SkipWithError("the scene was not reached");
        return;
    }
    state.counters["rss_mib"] = double(residentMemoryKiB()) / 1024.0;
    state.counters["web_rss_mib"] = double(webEngineProcessesResidentKiB()) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareTestProcess();
    // The web engine's GL context comes as in the application.
    if constexpr (!kWebEngineMakesShareContext)
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    prepareWindowsForWebPages();
    TestEnvironment environment; // temporary settings, never the user's
    if (!sharedStub().isRunning())
        return 1;
    // Memory first, while the process holds only what the scenes brought in.
    for (std::size_t index = 0; index < memoryScenes().size(); ++index) {
        const std::string name = std::string("ResidentMemory/") + memoryScenes()[index].name;
        benchmark::RegisterBenchmark(name.c_str(), ResidentMemory, index)->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    // The client's first requests set up its network managers and threads; not measured.
    const auto warmUp = [] {
        static const bool warm =
            measureLargeReplies(1, 1024, kLargeRead).succeeded == 1 && measureLargeReplies(1, 1024).succeeded == 1;
        Q_UNUSED(warm)
    };
    benchmark::RegisterBenchmark("LargeRepliesMainThreadStall",
                                 [warmUp](benchmark::State &state) {
                                     warmUp();
                                     LargeRepliesMainThreadStall(state, kLargeRead);
                                 })
        ->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Arg(50)
        ->Iterations(7)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // What fifty writes at once cost, each on a network manager and a connection of its own.
    benchmark::RegisterBenchmark("LargeRepliesMainThreadStall/writes",
                                 [warmUp](benchmark::State &state) {
                                     warmUp();
                                     LargeRepliesMainThreadStall(state, QStringLiteral("__echo"));
                                 })
        ->Arg(50)
        ->Iterations(7)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_delegate.reset();
    CredentialStore::setShared(nullptr);
    Launcher::setShared(nullptr);
    LocalNotifications::setShared(nullptr);
    return g_failed ? 1 : 0;
}

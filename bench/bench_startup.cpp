// How quickly the application puts its first window on screen and how much memory it holds at
// the login screen, each against a bare Qt Widgets window with three fields measured in the
// same run. Run: build/bench/bench_startup (under an X server for figures a user would see;
// offscreen otherwise). Each round starts both programs, alternating which goes first; the
// figures are medians over the rounds (--rounds N, default 7).
//
// first_window_ms is the time from starting the process until its first window is exposed;
// rss_mib its VmRSS 3 s after start, when the application shows its login screen (the launch
// image lasts 2 s); the ratios are the application's over the bare window's. web_engine_mapped
// counts the rounds in which the application had QtWebEngineCore in its memory map at the
// login screen (it should have none). --app PATH starts another build of the application.
//
// FirstWebPage: the time a process that has shown no web page yet takes to show the task list
// page, from the push of its screen until the page's load has ended (the web engine's start,
// its first page renderer and the page itself), in a process of its own for each round, with
// the process's VmRSS (first_page_rss_mib) and its page renderers' (renderer_rss_mib) at that
// moment; medians over the rounds. The process draws its window as the application does.
#include "foundation/screenkit/navigationcontroller.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/web/webengine.h"
#include "foundation/screenkit/web/webview.h"
#include "foundation/util/operatorcenter.h"
#include "platform/config.h"
#include "support/performanceprobes.h"
#include "support/testenvironment.h"
#include "tasks/tasklistwebviewcontroller.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

int g_rounds = 7;
bool g_failed = false;
QString g_appProgram = QStringLiteral(TWK_CLIENT_PROGRAM);
const char kFirstPageChild[] = "--first-web-page-child";

struct Start
{
    double firstWindowMs = -1;
    double rssMib = -1;
    bool webEngineMapped = false;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double rssMib(qint64 pid)
{
    for (const QByteArray &line : procFile(pid, "status").split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

Start measureStart(const QString &program, const QStringList &arguments)
{
    Start start;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TWK_STARTUP_PROBE"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return start;
    QByteArray out;
    while (clock.elapsed() < 10000 && process.state() == QProcess::Running) {
        if (process.waitForReadyRead(20))
            out += process.readAllStandardOutput();
        if (out.contains("exposed\n")) {
            start.firstWindowMs = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    while (clock.elapsed() < 3000 && process.state() == QProcess::Running)
        process.waitForFinished(int(3000 - clock.elapsed()));
    if (process.state() == QProcess::Running) {
        start.rssMib = rssMib(process.processId());
        start.webEngineMapped = procFile(process.processId(), "maps").contains("libQt6WebEngineCore");
    }
    process.kill();
    process.waitForFinished(5000);
    return start;
}

void StartAgainstBareWindow(benchmark::State &state)
{
    StubServer stub;
    QTemporaryDir settings;
    if (!stub.start() || !settings.isValid()) {
        g_failed = true;
        state.SkipWithError("the stub service did not start");
        return;
    }
    const QString base = stub.baseUrl().toString();
    const QStringList appArguments = {
        QStringLiteral("--api-base"),   base,
        QStringLiteral("--web-host"),   base,
        QStringLiteral("--probe-host"), stub.baseUrl().authority(),
        QStringLiteral("--settings"),   settings.filePath(QStringLiteral("twk-client.ini"))};
    std::vector<double> appWindow, bareWindow, appRss, bareRss;
    int mapped = 0;
    for (auto _ : state) {
        for (int round = 0; round < g_rounds; ++round) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool app = (round + turn) % 2 == 0;
                const Start start = app ? measureStart(g_appProgram, appArguments)
                                        : measureStart(QStringLiteral(TWK_BARE_WINDOW_PROGRAM), {});
                if (start.firstWindowMs < 0 || start.rssMib < 0) {
                    g_failed = true;
                    state.SkipWithError(app ? "the application did not show its window"
                                            : "the bare window did not show");
                    return;
                }
                (app ? appWindow : bareWindow).push_back(start.firstWindowMs);
                (app ? appRss : bareRss).push_back(start.rssMib);
                mapped += app && start.webEngineMapped;
            }
        }
    }
    state.counters["app_first_window_ms"] = median(appWindow);
    state.counters["bare_first_window_ms"] = median(bareWindow);
    state.counters["first_window_ratio"] = median(appWindow) / median(bareWindow);
    state.counters["app_rss_mib"] = median(appRss);
    state.counters["bare_rss_mib"] = median(bareRss);
    state.counters["rss_ratio"] = median(appRss) / median(bareRss);
    state.counters["web_engine_mapped"] = mapped;
}

BENCHMARK(StartAgainstBareWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The child of FirstWebPage: a window on screen as the application puts it there, then the task
// list page pushed onto it. Prints "first_web_page_ms rss_kib renderer_rss_kib" or nothing.
int showFirstWebPage(int argc, char **argv, const QUrl &base)
{
    QApplication app(argc, argv);
    prepareWindowsForWebPages();
    TestEnvironment environment;
    Config::instance().setOverride(QLatin1String(Config::ApiBase), base.toString());
    Config::instance().setOverride(QLatin1String(Config::WebHost), base.toString());
    PhoneWindow window;
    auto *navigation = new NavigationController(new CustomViewController);
    window.setRootViewController(navigation);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 10000))
        return 1;

    const OperatorCenter *center = OperatorCenter::shareInstance();
    QVariantMap parameters{{QStringLiteral("phone_id"), center->udid()},
                           {QStringLiteral("userid"), QStringLiteral("10086")},
                           {QStringLiteral("platform"), QStringLiteral("ios")}};
    QElapsedTimer clock;
    clock.start();
    auto *list = new TaskListWebViewController;
    list->setUrlStr(center->getUrlWithBaseUrl(base.toString() + QStringLiteral("task/default_task_list"), parameters));
    navigation->pushViewController(list, false);
    WebView *web = list->mainWeb();
    if (!web)
        return 1;
    bool ended = false;
    bool ok = false;
    QObject::connect(web, &WebView::loadEnded, [&](bool finished) {
        if (ended)
            return;
        ended = true;
        ok = finished;
    });
    if (!runEventLoop([&] { return ended; }, 60000) || !ok)
        return 1;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("%.1f %lld %lld\n", ms, residentMemoryKiB(), webEngineProcessesResidentKiB());
    std::fflush(stdout);
    return 0;
}

void FirstWebPage(benchmark::State &state)
{
    StubServer stub;
    if (!stub.start()) {
        g_failed = true;
        state.SkipWithError("the stub service did not start");
        return;
    }
    std::vector<double> times, rss, rendererRss;
    for (auto _ : state) {
        for (int round = 0; round < g_rounds; ++round) {
            QProcess child;
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QLatin1String(kFirstPageChild), stub.baseUrl().toString()});
            const bool done = child.waitForFinished(90000);
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            if (!done || child.exitCode() != 0 || figures.size() != 3) {
                child.kill();
                child.waitForFinished(5000);
                g_failed = true;
                state.SkipWithError("the task list page did not load");
                return;
            }
            times.push_back(figures[0].toDouble());
            rss.push_back(figures[1].toDouble() / 1024.0);
            rendererRss.push_back(figures[2].toDouble() / 1024.0);
        }
    }
    state.counters["first_web_page_ms"] = median(times);
    state.counters["first_page_rss_mib"] = median(rss);
    state.counters["renderer_rss_mib"] = median(rendererRss);
}

BENCHMARK(FirstWebPage)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::strcmp(argv[1], kFirstPageChild) == 0)
        return showFirstWebPage(1, argv, QUrl(QString::fromLocal8Bit(argv[2])));
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            g_rounds = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--app") == 0)
            g_appProgram = QString::fromLocal8Bit(argv[i + 1]);
    }
    QApplication app(argc, argv);
    TestEnvironment environment;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}

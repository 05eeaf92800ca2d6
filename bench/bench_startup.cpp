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
// login screen (it should have none).
#include "support/testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

int g_rounds = 7;
bool g_failed = false;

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
                const Start start = app ? measureStart(QStringLiteral(TWK_CLIENT_PROGRAM), appArguments)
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

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0)
            g_rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestEnvironment environment;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}

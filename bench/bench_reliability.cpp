// The main thread while large replies arrive, and the process's resident memory at the points
// a user reaches. Run: build/bench/bench_reliability (offscreen when there is no display).
//
// longest_gap_ms is the longest time the event loop went without turning while N requests
// with 1 MB replies were received and decoded (a frame is 16.7 ms); gap_busy_ms is how much of
// that gap the main thread itself was running (the rest it waited for a CPU); max_busy_ms is
// the longest CPU stretch of the main thread between two turns. rss_mib is VmRSS.
#include "foundation/screenkit/phonewindow.h"
#include "support/performanceprobes.h"
#include "support/testenvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <functional>

namespace {

void LargeRepliesMainThreadStall(benchmark::State &state)
{
    const int requests = int(state.range(0));
    double longest = 0;
    double longestBusy = 0;
    double busiest = 0;
    int failures = 0;
    for (auto _ : state) {
        const LargeReplyRun run = measureLargeReplies(requests, 1024 * 1024);
        if (run.longestGapMs > longest) {
            longest = run.longestGapMs;
            longestBusy = run.longestGapBusyMs;
        }
        busiest = std::max(busiest, run.longestBusyMs);
        failures += run.failed + (requests - run.succeeded - run.failed);
        state.SetIterationTime(double(run.elapsedMs) / 1000.0);
    }
    state.counters["longest_gap_ms"] = longest;
    state.counters["gap_busy_ms"] = longestBusy;
    state.counters["max_busy_ms"] = busiest;
    state.counters["failed"] = failures;
    state.counters["rss_mib"] = double(residentMemoryKiB()) / 1024.0;
}

// The points of a session whose memory is reported, in the order a user reaches them; each
// builds on the one before. The main interface after login (no web page) and after one web
// page has loaded join here once the app shell and the web screens exist: add a scene whose
// bringUp logs the demo member in on the window, or opens the task page and waits for it.
struct MemoryScene
{
    const char *name;
    std::function<void(PhoneWindow &)> bringUp;
};

PhoneWindow *g_window = nullptr;

const std::vector<MemoryScene> &memoryScenes()
{
    static const std::vector<MemoryScene> scenes = {
        {"window_shown", [](PhoneWindow &window) {
             window.show();
             runEventLoop([] { return false; }, 300); // first paint and settling
         }},
    };
    return scenes;
}

void ResidentMemory(benchmark::State &state, const MemoryScene *scene)
{
    for (auto _ : state) {
        if (!g_window)
            g_window = new PhoneWindow;
        scene->bringUp(*g_window);
    }
    state.counters["rss_mib"] = double(residentMemoryKiB()) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    prepareTestProcess();
    QApplication app(argc, argv);
    TestEnvironment environment; // temporary settings, never the user's
    if (!sharedStub().isRunning())
        return 1;
    // Memory first, while the process holds only what the scenes brought in.
    for (const MemoryScene &scene : memoryScenes()) {
        benchmark::RegisterBenchmark((std::string("ResidentMemory/") + scene.name).c_str(), ResidentMemory, &scene)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("LargeRepliesMainThreadStall", [](benchmark::State &state) {
        // The client's first request sets up its network manager and threads; not measured.
        static const bool warm = measureLargeReplies(1, 1024).succeeded == 1;
        Q_UNUSED(warm)
        LargeRepliesMainThreadStall(state);
    })
        ->Arg(1)
        ->Arg(4)
        ->Arg(16)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_window;
    return 0;
}

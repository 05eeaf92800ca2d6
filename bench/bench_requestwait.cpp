// How long a screen's request takes to reach the service while large replies decode, against
// the same request with nothing decoding. Run: build/bench/bench_requestwait (Release, e.g. on
// two cores: taskset -c 0,1 build/bench/bench_requestwait).
//
// Each iteration asks a member-bound POST (built on the global queue, as screens ask) twice: from
// the callback of a small reply (nothing decoding), and from the callback of the first of six
// replies of 4 MB (the other five still being decoded). The time runs from the asking to the
// stub service's arrival record of the request (both read the machine's monotonic clock).
// idle_ms and decoding_ms are the medians of the two, ratio the median of the iterations'
// ratios of the two. An iteration in which a request went unanswered shows as an error with no
// figures, and the program exits with 1.
#include "foundation/service/netserviceengine.h"
#include "support/performanceprobes.h"
#include "support/testenvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

bool g_failed = false;

double nowUs()
{
    return double(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Asks `count` POSTs to path and, in the callback of the first to be answered, the probe; returns
// the microseconds from asking the probe to the stub's record of it (negative when something went
// unanswered).
double probeAfterFirstReply(const QString &path, int count, int probe)
{
    NetServiceEngine *engine = NetServiceEngine::sharedInstance();
    QObject context;
    int answered = 0;
    int failed = 0;
    bool probeAnswered = false;
    double askedUs = 0;
    auto askProbe = [&] {
        askedUs = nowUs();
        engine->postPath(
            &context, QStringLiteral("__echo"), {{QStringLiteral("probe"), probe}},
            [&](const ServiceEnvelope &) { probeAnswered = true; },
            [&](const ServiceError &) {
                probeAnswered = true;
                ++failed;
            });
    };
    for (int i = 0; i < count; ++i) {
        engine->getPath(
            &context, path, {{QStringLiteral("i"), i}},
            [&](const ServiceEnvelope &) {
                if (answered++ == 0)
                    askProbe();
            },
            [&](const ServiceError &) {
                ++failed;
                if (answered++ == 0)
                    askProbe();
            });
    }
    if (!runEventLoop([&] { return answered == count && probeAnswered; }, 120000) || failed > 0)
        return -1;
    for (const QJsonValue &request : sharedStub().requests(QStringLiteral("__echo"))) {
        const QJsonObject record = request.toObject();
        if (record.value(QStringLiteral("params")).toObject().value(QStringLiteral("probe")).toString()
            == QString::number(probe))
            return record.value(QStringLiteral("receivedUs")).toDouble() - askedUs;
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void RequestWhileRepliesDecode(benchmark::State &state)
{
    StubServer &stub = sharedStub();
    stub.pointClientHere();
    if (!stub.setFault(QStringLiteral("__large"), {{QStringLiteral("bodySize"), 4 * 1024 * 1024}})) {
        g_failed = true;
        state.SkipWithError("the stub service did not take the fault");
        return;
    }
    std::vector<double> idle, decoding, ratios;
    int probe = 0;
    for (auto _ : state) {
        const double idleUs = probeAfterFirstReply(QStringLiteral("__echo"), 1, ++probe);
        const double decodingUs = probeAfterFirstReply(QStringLiteral("__large"), 6, ++probe);
        if (idleUs < 0 || decodingUs < 0) {
            g_failed = true;
            state.SkipWithError("a request went unanswered");
            return;
        }
        idle.push_back(idleUs / 1000.0);
        decoding.push_back(decodingUs / 1000.0);
        ratios.push_back(decodingUs / std::max(idleUs, 1.0));
        state.SetIterationTime(decodingUs / 1e6);
    }
    stub.clearFault(QStringLiteral("__large"));
    state.counters["idle_ms"] = median(idle);
    state.counters["decoding_ms"] = median(decoding);
    state.counters["ratio"] = median(ratios);
    state.counters["worst_ratio"] = *std::max_element(ratios.begin(), ratios.end());
}

} // namespace

int main(int argc, char **argv)
{
    prepareTestProcess();
    QCoreApplication app(argc, argv);
    TestEnvironment environment; // temporary settings, never the user's
    if (!sharedStub().isRunning())
        return 1;
    // The client's first requests set up its network managers and threads; not measured.
    probeAfterFirstReply(QStringLiteral("__echo"), 1, 0);
    benchmark::RegisterBenchmark("RequestWhileRepliesDecode", RequestWhileRepliesDecode)
        ->Iterations(15)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}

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
//
// RequestsOverARoundTrip: what a request's kind costs over a network with a round trip. A relay
// of the benchmark's own sits between the client and the stub service: it holds each direction's
// bytes half a round trip, and a new connection's first bytes one round trip more (the
// handshake a real network charges). Over it, in one run, 20 reads by POST, 20 by GET and 20
// writes, each asked from the callback of the one before; the time runs from the asking to the
// callback. read_ms, get_ms and write_ms are the medians; read_ratio is read_ms / get_ms (a read
// by POST travels as a GET does), write_extra_rtt is (write_ms - read_ms) / rtt_ms (a write opens
// a connection of its own: one round trip). A request that fails shows as an error with no
// figures, and the program exits with 1.
#include "foundation/service/netserviceengine.h"
#include "platform/config.h"
#include "support/performanceprobes.h"
#include "support/testenvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

bool g_failed = false;

constexpr int kRoundTripMs = 40;
constexpr int kRequests = 20;
// How often a wait looks whether it is over; the times are taken in the callbacks and at the stub.
constexpr int kCheckMs = 10;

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
    // The main thread waits for its events as the application's does, instead of turning without
    // a pause: on two cores that would take one from the client's threads and the stub.
    if (!runEventLoop([&] { return answered == count && probeAnswered; }, 120000, kCheckMs) || failed > 0)
        return -1;
    for (const QJsonValue &request : sharedStub().requests(QStringLiteral("__echo"))) {
        const QJsonObject record = request.toObject();
        if (record.value(QStringLiteral("params")).toObject().value(QStringLiteral("probe")).toString()
            == QString::number(probe))
            return record.value(QStringLiteral("receivedUs")).toDouble() - askedUs;
    }
    return -1;
}

// Forwards loopback connections to the stub service with the delays of a network.
class Relay final : public QObject
{
public:
    explicit Relay(quint16 upstreamPort) : m_server(this), m_upstreamPort(upstreamPort)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                pair(client);
        });
    }

    // On the relay's own thread.
    void listen() { m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }

private:
    // Sends data to `to` once the delay has passed; the timers of one direction fire in order.
    void forward(QTcpSocket *to, QByteArray data, int delayMs)
    {
        QPointer<QTcpSocket> target(to);
        QTimer::singleShot(delayMs, Qt::PreciseTimer, this, [target, data] {
            if (target && target->state() == QAbstractSocket::ConnectedState)
                target->write(data);
        });
    }

    void closeLater(QTcpSocket *socket)
    {
        QPointer<QTcpSocket> target(socket);
        QTimer::singleShot(kRoundTripMs / 2, Qt::PreciseTimer, this, [target] {
            if (target)
                target->disconnectFromHost();
        });
    }

    void pair(QTcpSocket *client)
    {
        // The sockets stay until the relay goes: a socket deleted while its partner still
        // forwards or closes would leave the partner's timers a dangling pointer.
        client->setParent(this);
        auto *upstream = new QTcpSocket(this);
        upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);
        auto opened = std::make_shared<QElapsedTimer>();
        opened->start();
        connect(client, &QTcpSocket::readyRead, this, [this, client, upstream, opened] {
            // The handshake's round trip before a new connection's first bytes, then half a round
            // trip on the way.
            const int handshakeLeft = std::max<int>(0, kRoundTripMs - int(opened->elapsed()));
            forward(upstream, client->readAll(), handshakeLeft + kRoundTripMs / 2);
        });
        connect(upstream, &QTcpSocket::readyRead, this,
                [this, client, upstream] { forward(client, upstream->readAll(), kRoundTripMs / 2); });
        connect(client, &QTcpSocket::disconnected, this, [this, upstream] { closeLater(upstream); });
        connect(upstream, &QTcpSocket::disconnected, this, [this, client] { closeLater(client); });
    }

    QTcpServer m_server;
    quint16 m_upstreamPort;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void RequestWhileRepliesDecode(benchmark::State &state)
{
    StubServer &stub = sharedStub();
    stub.pointClientHere();
    // Large replies come from reads (lists), as in the application.
    const QString large = QStringLiteral("finance/finance_operate_list");
    if (!stub.setFault(large, {{QStringLiteral("bodySize"), 4 * 1024 * 1024}})) {
        g_failed = true;
        state.SkipWithError("the stub service did not take the fault");
        return;
    }
    std::vector<double> idle, decoding, ratios;
    int probe = 0;
    for (auto _ : state) {
        const double idleUs = probeAfterFirstReply(QStringLiteral("__echo"), 1, ++probe);
        const double decodingUs = probeAfterFirstReply(large, 6, ++probe);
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
    stub.clearFault(large);
    state.counters["idle_ms"] = median(idle);
    state.counters["decoding_ms"] = median(decoding);
    state.counters["ratio"] = median(ratios);
    state.counters["worst_ratio"] = *std::max_element(ratios.begin(), ratios.end());
}

// Asks kRequests requests one after another, each from the callback of the one before; the
// milliseconds of each from its asking to its callback, or none when one failed.
std::vector<double> series(const QString &method, const QString &path)
{
    NetServiceEngine *engine = NetServiceEngine::sharedInstance();
    QObject context;
    std::vector<double> times;
    bool failed = false;
    QElapsedTimer clock;
    std::function<void()> ask = [&] {
        clock.start();
        auto answered = [&](const ServiceEnvelope &) {
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
            if (int(times.size()) < kRequests)
                ask();
        };
        auto lost = [&](const ServiceError &) { failed = true; };
        if (method == QLatin1String("GET"))
            engine->getPath(&context, path, {}, answered, lost);
        else
            engine->postPath(&context, path, {}, answered, lost);
    };
    ask();
    if (!runEventLoop([&] { return failed || int(times.size()) == kRequests; }, 120000, kCheckMs) || failed)
        return {};
    return times;
}

void RequestsOverARoundTrip(benchmark::State &state)
{
    QThread relayThread;
    relayThread.start();
    Relay relay(quint16(sharedStub().baseUrl().port()));
    relay.moveToThread(&relayThread);
    QMetaObject::invokeMethod(
        &relay, [&relay] { relay.listen(); }, Qt::BlockingQueuedConnection);
    Config::instance().setOverride(QLatin1String(Config::ApiBase),
                                   QStringLiteral("http://127.0.0.1:%1/").arg(relay.port()));

    std::vector<double> reads, gets, writes;
    bool failed = false;
    for (auto _ : state) {
        // The same read path by both methods; a write to a path no read table names.
        reads = series(QStringLiteral("POST"), QStringLiteral("web/load_ad"));
        gets = series(QStringLiteral("GET"), QStringLiteral("web/load_ad"));
        writes = series(QStringLiteral("POST"), QStringLiteral("__echo"));
        if (reads.empty() || gets.empty() || writes.empty()) {
            failed = g_failed = true;
            state.SkipWithError("a request failed");
            break;
        }
        state.SetIterationTime((median(reads) + median(gets) + median(writes)) / 1e3);
    }
    QMetaObject::invokeMethod(
        &relay, [&relay, &relayThread] { relay.moveToThread(relayThread.thread()); }, Qt::BlockingQueuedConnection);
    relayThread.quit();
    relayThread.wait();
    sharedStub().pointClientHere();
    if (failed)
        return;
    const double read = median(reads);
    const double get = median(gets);
    const double write = median(writes);
    state.counters["rtt_ms"] = kRoundTripMs;
    state.counters["read_ms"] = read;
    state.counters["get_ms"] = get;
    state.counters["write_ms"] = write;
    state.counters["read_ratio"] = read / get;
    state.counters["write_extra_rtt"] = (write - read) / kRoundTripMs;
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
    benchmark::RegisterBenchmark("RequestsOverARoundTrip", RequestsOverARoundTrip)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}

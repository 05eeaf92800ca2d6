/*
 * Tests whether a configured host accepts a TCP connection within a time limit. parseTarget turns
 * the probe host setting into a Target, which is invalid for anything unusable. isReachable runs
 * the connect on a private thread pool and waits on a future. Caller and worker share the promise,
 * so the worker may finish after the caller has timed out.
 */
#include "foundation/util/networkprobe.h"

#include "foundation/util/logging.h"
#include "platform/config.h"

#include <QTcpSocket>
#include <QThreadPool>
#include <QUrl>

#include <future>
#include <memory>

namespace {

QThreadPool *probePool()
{
    // A pool of its own: a probe stuck in name resolution must never hold up the global
    // queue that carries the requests. Never destroyed, so leaving the process does not wait
    // for a hanging resolver.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        // At most four probes connect at once; a further probe queues, and its time in the queue
        // counts against its caller's timeout.
        p->setMaxThreadCount(4);
        return p;
    }();
    return pool;
}

} // namespace

NetworkProbe::Target NetworkProbe::configuredTarget()
{
    return parseTarget(Config::instance().value(QLatin1String(Config::ProbeHost)));
}

NetworkProbe::Target NetworkProbe::parseTarget(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Without a scheme the text gets a "//" prefix so QUrl reads it as an authority:
    // "probe.lan:8080" then gives host probe.lan and port 8080, not a scheme "probe.lan".
    const QUrl url = trimmed.contains(QLatin1String("://")) ? QUrl(trimmed, QUrl::StrictMode)
                                                            : QUrl(QLatin1String("//") + trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const int port = url.port(80);
    if (port <= 0 || port > 65535)
        return {};
    return {url.host(), static_cast<quint16>(port)};
}

bool NetworkProbe::isReachable(const Target &target, int timeoutMs)
{
    if (!target.isValid())
        return false;
    auto promise = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = promise->get_future();
    probePool()->start([promise, target, timeoutMs] {
        QTcpSocket socket;
        socket.connectToHost(target.host, target.port);
        const bool connected = socket.waitForConnected(timeoutMs);
        if (!connected)
            qCInfo(lcProbe) << "probe of" << target.host << target.port << "failed:" << socket.errorString();
        socket.abort();
        promise->set_value(connected);
    });
    if (answer.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
        qCInfo(lcProbe) << "probe of" << target.host << target.port << "timed out";
        return false;
    }
    return answer.get();
}

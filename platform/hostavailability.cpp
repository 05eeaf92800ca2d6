/*
 * Tracks whether the API host can be reached, from Qt's network-information reachability when
 * SystemFirst finds a backend, else from TCP connection probes on a timer. startNotifier picks the
 * source once, and stopNotifier, which the destructor also calls, undoes either path. Both paths
 * end in setStatus, which drops repeats and records and emits only real changes. At most one probe
 * socket is out at a time, held in the guarded pointer m_socket; the probe connects to the host of
 * Config's API base, while the constructor's host name appears only in the records.
 */
#include "platform/hostavailability.h"

#include "platform/config.h"
#include "platform/platformrecorder.h"

#include <QNetworkInformation>
#include <QTcpSocket>

namespace {

const QString kHostAvailabilityLayer = QStringLiteral("HostAvailability");
constexpr int kProbeTimeoutMs = 5000;

// Local and Site connectivity count as not reachable, because only full Online connectivity
// reaches the API; Unknown stays Unknown.
HostAvailabilityNotifier::Status fromReachability(QNetworkInformation::Reachability reachability)
{
    switch (reachability) {
    case QNetworkInformation::Reachability::Online:
        return HostAvailabilityNotifier::Status::Reachable;
    case QNetworkInformation::Reachability::Disconnected:
    case QNetworkInformation::Reachability::Local:
    case QNetworkInformation::Reachability::Site:
        return HostAvailabilityNotifier::Status::NotReachable;
    case QNetworkInformation::Reachability::Unknown:
        break;
    }
    return HostAvailabilityNotifier::Status::Unknown;
}

QString statusName(HostAvailabilityNotifier::Status status)
{
    switch (status) {
    case HostAvailabilityNotifier::Status::Reachable:
        return QStringLiteral("reachable");
    case HostAvailabilityNotifier::Status::NotReachable:
        return QStringLiteral("notReachable");
    case HostAvailabilityNotifier::Status::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace

HostAvailabilityNotifier::HostAvailabilityNotifier(const QString &hostName, Source source, QObject *parent)
    : QObject(parent), m_hostName(hostName), m_source(source)
{
    // The default gap between probes is 30 s; setProbeInterval can change it before or after
    // start.
    m_probeTimer.setInterval(30000);
    connect(&m_probeTimer, &QTimer::timeout, this, &HostAvailabilityNotifier::probe);
}

HostAvailabilityNotifier::~HostAvailabilityNotifier()
{
    stopNotifier();
}

bool HostAvailabilityNotifier::startNotifier()
{
    // A second start while running changes nothing; every path returns true, including the
    // fall-back to probing.
    if (m_running)
        return true;
    m_running = true;
    PlatformRecorder::shared().record(kHostAvailabilityLayer, QStringLiteral("startNotifier"),
                                      {{QStringLiteral("host"), m_hostName}});

    if (m_source == Source::SystemFirst
        && QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        QNetworkInformation *info = QNetworkInformation::instance();
        connect(info, &QNetworkInformation::reachabilityChanged, this,
                [this](QNetworkInformation::Reachability reachability) {
                    // The check keeps a signal that arrives late from changing the status after
                    // stopNotifier.
                    if (m_running)
                        setStatus(fromReachability(reachability));
                });
        // The backend's current answer is taken at once, so listeners need not wait for the first
        // change.
        setStatus(fromReachability(info->reachability()));
        return true;
    }

    // Set only here and never cleared by stopNotifier, so it tells which source the last start
    // chose.
    m_probing = true;
    probe();
    m_probeTimer.start();
    return true;
}

void HostAvailabilityNotifier::stopNotifier()
{
    m_running = false;
    m_probeTimer.stop();
    // Only this object's connections are dropped; the QNetworkInformation instance is shared and
    // stays loaded.
    if (QNetworkInformation *info = QNetworkInformation::instance())
        disconnect(info, nullptr, this, nullptr);
    if (m_socket)
        m_socket->abort();
}

void HostAvailabilityNotifier::probe()
{
    // A probe slower than the interval is skipped, not stacked; the QPointer clears once
    // deleteLater has run, which lets the next probe start.
    if (m_socket)
        return; // the last probe is still out
    const QUrl api(Config::instance().apiBase());
    // An API base without a host counts as not reachable, with no connection attempt.
    if (api.host().isEmpty()) {
        setStatus(Status::NotReachable);
        return;
    }
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    auto *timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    // The socket is disconnected from this before abort so the abort's own error signal cannot
    // call finish again; deleteLater is used because finish runs inside the socket's signal, and
    // the timeout timer goes with it as its child.
    const auto finish = [this, socket, timeout](Status status) {
        timeout->stop();
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        if (m_running)
            setStatus(status);
    };
    connect(socket, &QTcpSocket::connected, this, [finish] { finish(Status::Reachable); });
    connect(socket, &QTcpSocket::errorOccurred, this, [finish] { finish(Status::NotReachable); });
    connect(timeout, &QTimer::timeout, this, [finish] { finish(Status::NotReachable); });
    timeout->start(kProbeTimeoutMs);
    // An https base with no port connects to 443, any other scheme to 80; a port in the address
    // wins, so ":8080" probes 8080.
    socket->connectToHost(api.host(),
                          static_cast<quint16>(api.port(api.scheme() == QLatin1String("https") ? 443 : 80)));
}

void HostAvailabilityNotifier::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    PlatformRecorder::shared().record(
        kHostAvailabilityLayer, QStringLiteral("reachabilityChanged"),
        {{QStringLiteral("host"), m_hostName}, {QStringLiteral("status"), statusName(status)}});
    Q_EMIT reachabilityChanged(status);
}

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

// Watches whether the network reaches a host. Where Qt has a network-information backend with
// reachability, its answer is used; otherwise the notifier probes the API host (a TCP connection
// to its address and port) at an interval. Changes are recorded (PlatformRecorder, layer
// "HostAvailability").
class HostAvailabilityNotifier final : public QObject
{
    Q_OBJECT

public:
    enum class Status {
        Unknown,
        NotReachable,
        Reachable,
    };
    enum class Source {
        SystemFirst, // the backend when there is one, else the probe
        ProbeOnly,
    };

    explicit HostAvailabilityNotifier(const QString &hostName, Source source = Source::SystemFirst,
                                      QObject *parent = nullptr);
    ~HostAvailabilityNotifier() override;

    QString hostName() const { return m_hostName; }
    bool startNotifier();
    void stopNotifier();
    bool isProbing() const { return m_probing; }
    Status currentReachabilityStatus() const { return m_status; }

    void setProbeInterval(int milliseconds) { m_probeTimer.setInterval(milliseconds); }

Q_SIGNALS:
    void reachabilityChanged(HostAvailabilityNotifier::Status status);

private:
    void setStatus(Status status);
    void probe();

    QString m_hostName;
    Source m_source;
    Status m_status = Status::Unknown;
    bool m_running = false;
    bool m_probing = false;
    QTimer m_probeTimer;
    QPointer<QTcpSocket> m_socket;
};

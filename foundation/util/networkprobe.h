#pragma once

#include <QString>

// Whether the internet (or the service standing in for it) answers: a TCP connection to the
// probe host of the settings ("host" or "host:port", port 80 by default). The caller waits at
// most timeoutMs; name resolution and connecting run on a thread of their own, so a resolver
// that hangs costs the caller the timeout and nothing more.
class NetworkProbe final
{
public:
    struct Target
    {
        QString host;
        quint16 port = 80;
        bool isValid() const { return !host.isEmpty() && port != 0; }
    };

    static constexpr int DefaultTimeoutMs = 1500;

    // The probe host setting, parsed.
    static Target configuredTarget();
    static Target parseTarget(const QString &text);

    static bool isReachable(const Target &target, int timeoutMs = DefaultTimeoutMs);
};

#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT (a session ending, kill, Ctrl+C) delivered as a Qt signal on the thread
// that made this object, so the application can end the way it ends when its window closes.
// The handler only writes the signal's number to a socket pair (async-signal-safe); a socket
// notifier reads it in the event loop. The handler is installed for one delivery: a second
// signal while the first is handled ends the process at once. One instance per process.
class TerminationSignals final : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
};

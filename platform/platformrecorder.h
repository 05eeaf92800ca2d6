#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// One call that the application made into a platform layer (an outside SDK, the launcher,
// the keychain ...). The sequence number orders calls across all layers.
struct PlatformCall
{
    quint64 sequence = 0;
    QString layer;
    QString operation;
    QVariantMap arguments;

    QString name() const { return layer + QLatin1Char('.') + operation; }
};

// The one recorder every platform layer writes to, so that tests and users can see what would
// have gone out, and in which order. Thread-safe: the analytics events come from worker threads.
class PlatformRecorder final : public QObject
{
    Q_OBJECT

public:
    static PlatformRecorder &shared();

    // Records the call and logs it. Values of the named arguments, and any value equal to a
    // secret setting, are logged as "***"; the recorder itself keeps them for the tests.
    void record(const QString &layer, const QString &operation, const QVariantMap &arguments = {},
                const QStringList &secretArguments = {});

    QList<PlatformCall> calls(const QString &layer = {}) const;
    // "Layer.operation" of each call, oldest first.
    QStringList callNames(const QString &layer = {}) const;
    void clear();

    // The text the log shows for a call.
    static QString describe(const PlatformCall &call, const QStringList &secretArguments = {});

Q_SIGNALS:
    void recorded(const PlatformCall &call);

private:
    PlatformRecorder() = default;

    mutable QMutex m_mutex;
    QList<PlatformCall> m_calls;
    quint64 m_nextSequence = 1;
};

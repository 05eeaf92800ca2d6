#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

struct Notification
{
    QString name;
    QPointer<QObject> object;
    QVariantMap userInfo;
};

// Broadcast notifications by name. Observers are keyed by an owner object and go away with it;
// delivery always happens on the main thread (at once when posted there).
class NotificationCenter final : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const Notification &)>;

    static NotificationCenter &defaultCenter();

    void addObserver(QObject *owner, const QString &name, Handler handler);
    // Removes the owner's observers of name, or all of them when name is empty.
    void removeObserver(QObject *owner, const QString &name = {});
    void postNotificationName(const QString &name, QObject *object = nullptr, const QVariantMap &userInfo = {});

    int observerCount(const QString &name) const;

private:
    struct Observer
    {
        QPointer<QObject> owner;
        QString name;
        Handler handler;
        quint64 id = 0;
    };

    void deliver(const Notification &notification);

    QList<Observer> m_observers;
    quint64 m_nextId = 1;
};

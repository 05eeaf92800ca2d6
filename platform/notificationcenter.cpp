/*
 * Keeps a list of observers, each holding a name, a handler, a QPointer to its owner and an id
 * from a rising counter. postNotificationName reaches deliver on the main thread, either directly
 * or through dispatchMain. deliver calls the matching handlers from a snapshot of ids, so handlers
 * may change the list while it runs.
 */
#include "platform/notificationcenter.h"

#include "platform/dispatch.h"

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject *owner, const QString &name, Handler handler)
{
    Q_ASSERT(isMainThread());
    if (!owner || !handler)
        return;
    // Checked before appending, so only an owner's first observer connects to destroyed; an owner
    // watching three names gets one connection.
    const bool firstForOwner =
        std::none_of(m_observers.cbegin(), m_observers.cend(), [owner](const Observer &o) { return o.owner == owner; });
    m_observers.append({owner, name, std::move(handler), m_nextId++});
    if (firstForOwner) {
        connect(owner, &QObject::destroyed, this, [this, owner] {
            // This also sweeps entries whose QPointer has already cleared, whatever their owner
            // was.
            m_observers.removeIf([owner](const Observer &o) { return !o.owner || o.owner == owner; });
        });
    }
}

void NotificationCenter::removeObserver(QObject *owner, const QString &name)
{
    m_observers.removeIf(
        [&](const Observer &o) { return !o.owner || (o.owner == owner && (name.isEmpty() || o.name == name)); });
}

void NotificationCenter::postNotificationName(const QString &name, QObject *object, const QVariantMap &userInfo)
{
    Notification notification{name, object, userInfo};
    if (isMainThread()) {
        deliver(notification);
        return;
    }
    // The notification is copied into the lambda, and its object is a QPointer, so it may be null
    // by the time delivery runs.
    dispatchMain([this, notification] { deliver(notification); });
}

int NotificationCenter::observerCount(const QString &name) const
{
    return static_cast<int>(std::count_if(m_observers.cbegin(), m_observers.cend(),
                                          [&](const Observer &o) { return o.owner && o.name == name; }));
}

void NotificationCenter::deliver(const Notification &notification)
{
    // Observers may add or remove observers while they run: walk a snapshot of ids and
    // skip those removed in the meantime.
    QList<quint64> ids;
    for (const Observer &o : std::as_const(m_observers)) {
        if (o.owner && o.name == notification.name)
            ids.append(o.id);
    }
    for (quint64 id : std::as_const(ids)) {
        auto it =
            std::find_if(m_observers.cbegin(), m_observers.cend(), [id](const Observer &o) { return o.id == id; });
        if (it == m_observers.cend() || !it->owner)
            continue;
        // The handler is copied out of the list because it may remove its own observer, which
        // would destroy the function while it runs.
        Handler handler = it->handler;
        handler(notification);
    }
}

#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkDiskCache;
class QNetworkReply;

// Loads remote pictures over HTTP(S) for the image views: a memory cache of decoded images and a
// disk cache of the downloads under the caches folder. Only http and https addresses load: a
// reply must never make the application read a local file. One request per address at a time;
// callbacks run on the main thread, and not at all once their context object is gone.
class RemoteImageLoader final : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(const QImage &image)>; // null image on failure

    static RemoteImageLoader &shared();

    static bool isLoadable(const QUrl &url);
    // False (and no callback) for an address that cannot load; a cached image answers at once.
    bool load(const QUrl &url, QObject *context, Callback callback);
    QImage cachedImage(const QUrl &url) const;

    void clearMemory();
    void clearDisk();
    QString diskCacheFolder() const { return m_diskCacheFolder; }
    // Moves the disk cache to another folder (a test's own, which no other test process shares).
    void setDiskCacheFolder(const QString &folder);
    // The bytes the disk cache holds now, counted from its folder (for the settings screen).
    qint64 diskCacheSize() const;

private:
    RemoteImageLoader();
    void finished(QNetworkReply *reply);

    struct Waiter
    {
        QPointer<QObject> context;
        Callback callback;
    };

    QNetworkAccessManager *m_network = nullptr;
    QNetworkDiskCache *m_diskCache = nullptr;
    QString m_diskCacheFolder;
    QCache<QString, QImage> m_memory;
    QHash<QString, QList<Waiter>> m_waiting;
};

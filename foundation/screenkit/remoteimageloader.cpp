/*
 * Loads http and https pictures for the whole process through one network manager backed by a disk
 * cache. Decoded images go into a memory QCache keyed by the encoded URL. Callers that ask for the
 * same URL while a request is in flight join one waiting list, and that single reply answers all
 * of them. Each callback runs only while its context object lives.
 */
#include "foundation/screenkit/remoteimageloader.h"

#include "foundation/screenkit/logging.h"
#include "platform/config.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>

namespace {
// The memory cost is in kilobytes: one image costs sizeInBytes / 1024, and at least 1. A 400×300
// ARGB32 picture (480,000 bytes) costs 468 of the 32,768.
constexpr int kMemoryBudgetKb = 32 * 1024;
constexpr qint64 kDiskBudget = 64 * 1024 * 1024;

QString keyOf(const QUrl &url)
{
    return url.toString(QUrl::FullyEncoded);
}
} // namespace

RemoteImageLoader &RemoteImageLoader::shared()
{
    // Created on first use and never deleted, so it outlives static destruction.
    static RemoteImageLoader *loader = new RemoteImageLoader;
    return *loader;
}

RemoteImageLoader::RemoteImageLoader()
    : m_network(new QNetworkAccessManager(this)), m_diskCache(new QNetworkDiskCache(this))
{
    m_memory.setMaxCost(kMemoryBudgetKb);
    setDiskCacheFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                       + QStringLiteral("/remote-images"));
    m_diskCache->setMaximumCacheSize(kDiskBudget);
    m_network->setCache(m_diskCache);
    // A redirect may only keep or raise the scheme's safety (never towards file: or data:).
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    connect(m_network, &QNetworkAccessManager::finished, this, &RemoteImageLoader::finished);
}

void RemoteImageLoader::setDiskCacheFolder(const QString &folder)
{
    m_diskCacheFolder = folder;
    m_diskCache->setCacheDirectory(folder);
}

bool RemoteImageLoader::isLoadable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme test ignores case. A URL without a host, such as file: or data:, is refused.
    return url.isValid() && !url.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QImage RemoteImageLoader::cachedImage(const QUrl &url) const
{
    // QCache owns the stored image, so a copy is returned, and a miss gives a null image.
    const QImage *image = m_memory.object(keyOf(url));
    return image ? *image : QImage();
}

bool RemoteImageLoader::load(const QUrl &url, QObject *context, Callback callback)
{
    if (!isLoadable(url)) {
        qCInfo(lcRemoteImage) << "not loading a picture from" << url.scheme() << "address";
        return false;
    }
    const QString key = keyOf(url);
    if (const QImage *image = m_memory.object(key)) {
        // A memory hit answers synchronously, before load returns, and without checking the
        // context.
        callback(*image);
        return true;
    }
    auto &waiters = m_waiting[key];
    waiters.append({QPointer<QObject>(context), std::move(callback)});
    // Only the first waiter starts a request. Later ones just wait for its reply.
    if (waiters.size() > 1)
        return true; // already on its way
    QNetworkRequest request(url);
    // PreferCache serves a disk copy whenever one exists, fresh or not.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(Config::instance().networkTimeoutMs());
    m_network->get(request);
    return true;
}

void RemoteImageLoader::finished(QNetworkReply *reply)
{
    reply->deleteLater();
    // The key comes from the original request's URL, so it still matches the waiting list after a
    // redirect.
    const QUrl url = reply->request().url();
    const QString key = keyOf(url);
    // take() empties the entry, so the next load for this URL starts a new request.
    const QList<Waiter> waiters = m_waiting.take(key);
    QImage image;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A status of 0 means the reply carries no HTTP status and is accepted. A failed reply leaves
    // the image null, and the waiters still get that null image.
    if (reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300))) {
        const QByteArray data = reply->readAll();
        if (!image.loadFromData(data))
            qCInfo(lcRemoteImage) << "not a picture:" << url.toDisplayString() << data.size() << "bytes";
    } else {
        qCInfo(lcRemoteImage) << "picture load failed:" << url.toDisplayString() << reply->errorString();
    }
    if (!image.isNull())
        m_memory.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes() / 1024));
    for (const Waiter &waiter : waiters) {
        // Waiters whose context has been destroyed, or whose callback is empty, are skipped.
        if (waiter.context && waiter.callback)
            waiter.callback(image);
    }
}

void RemoteImageLoader::clearMemory()
{
    m_memory.clear();
}

void RemoteImageLoader::clearDisk()
{
    // Clears only the disk cache; images already in memory stay there.
    m_diskCache->clear();
}

qint64 RemoteImageLoader::diskCacheSize() const
{
    // The folder rather than the cache's own count: that one is an estimate kept between its
    // clean-ups, and the settings screen shows what the disk really holds.
    qint64 total = 0;
    // Hidden and system files in every subfolder are counted, and symlinks are not followed.
    QDirIterator files(diskCacheFolder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        const QFileInfo file = files.fileInfo();
        if (!file.isSymLink())
            total += file.size();
    }
    return total;
}

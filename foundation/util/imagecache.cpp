/*
 * Keeps decoded images in a size-budgeted memory table and their source bytes in files under the
 * cache folder. addImage and imageForKey maintain the table and its running total, evicting the
 * oldest entries by date, with a touch counter breaking ties. storeDataForKey and dataForKey map a
 * key to a file through keyForURL and pathToFile. imageForKey falls back from memory to the file
 * and keeps whatever it decodes. clearLocalExpiredCache and diskCacheSize look only at files whose
 * names match the cache's own pattern, and a memory-warning notification empties the table.
 */
#include "foundation/util/imagecache.h"

#include "foundation/util/logging.h"
#include "platform/clock.h"
#include "platform/notificationcenter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

XQImageCacheObject::XQImageCacheObject(quint64 imageSize, const QImage &image, const QDateTime &now)
    : m_imageSize(imageSize), m_imageDate(now), m_image(image)
{}

QString XQImageCache::memoryWarningNotification()
{
    return QStringLiteral("UIApplicationDidReceiveMemoryWarningNotification");
}

XQImageCache *XQImageCache::sharedInstance()
{
    // Created once, thread-safely, and kept for the life of the process: the notification
    // centre it observes may outlive any owner we could give it.
    static XQImageCache *cache = new XQImageCache(QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    return cache;
}

XQImageCache::XQImageCache(const QString &cacheFolder, QObject *parent)
    : QObject(parent), m_cacheFolder(QDir::cleanPath(cacheFolder))
{
    // The lambda captures this, so the destructor removes the observer before the object goes
    // away.
    NotificationCenter::defaultCenter().addObserver(
        this, memoryWarningNotification(),
        [this](const Notification &notification) { didReceiveMemoryWarning(notification); });
}

XQImageCache::~XQImageCache()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void XQImageCache::insertImage(const QImage &image, quint64 size, const QString &key)
{
    addImage(image, size, key);
}

XQImageCacheObject XQImageCache::addImage(const QImage &image, quint64 size, const QString &key)
{
    // A replaced entry gives its size back first, so the total always matches the entries.
    const auto replaced = m_cacheDictionary.constFind(key);
    if (replaced != m_cacheDictionary.cend()) {
        m_totalCacheSize -= replaced->m_imageSize;
        m_cacheDictionary.erase(replaced);
    }

    XQImageCacheObject entry(size, image, Clock::current().now());
    // The counter only grows, so every entry gets a distinct touch; eviction order stays total
    // even when the clock gives the same time twice.
    entry.m_touch = ++m_touchCounter;

    // Eviction starts only past the trigger and then removes entries down to the target. For
    // example, a total of 4,000,000 plus a 500,000 image exceeds 4,194,304, so entries are removed
    // until the total plus 500,000 is at most 2,097,152.
    if (m_totalCacheSize + size > kEvictionTrigger) {
        qCInfo(lcImageCache, "Image cache full!!! The count is %d", int(m_cacheDictionary.size()));
        while (m_totalCacheSize + size > kEvictionTarget) {
            auto oldest = m_cacheDictionary.end();
            for (auto it = m_cacheDictionary.begin(); it != m_cacheDictionary.end(); ++it) {
                if (oldest == m_cacheDictionary.end() || it->m_imageDate < oldest->m_imageDate
                    || (it->m_imageDate == oldest->m_imageDate && it->m_touch < oldest->m_touch))
                    oldest = it;
            }
            // Reached once the table is empty while the new image alone still exceeds the target;
            // the image is then inserted anyway, over budget.
            if (oldest == m_cacheDictionary.end()) {
                qCInfo(lcImageCache, "oldestKey is nil");
                break;
            }
            m_totalCacheSize -= oldest->m_imageSize;
            m_cacheDictionary.erase(oldest);
        }
        qCInfo(lcImageCache, "After removed!!! The count is %d", int(m_cacheDictionary.size()));
    }

    m_totalCacheSize += size;
    m_cacheDictionary.insert(key, entry);
    return entry;
}

QImage XQImageCache::imageForKey(const QString &key)
{
    const auto found = m_cacheDictionary.find(key);
    if (found != m_cacheDictionary.end()) {
        // A hit refreshes both the date and the touch, so the entry becomes the newest for
        // eviction.
        found->resetImageTimeStamp(Clock::current().now());
        found->m_touch = ++m_touchCounter;
        return found->m_image;
    }
    const std::optional<QByteArray> data = dataForKey(key);
    if (!data)
        return {};
    const QImage image = QImage::fromData(*data);
    if (image.isNull()) {
        qCWarning(lcImageCache) << "cached file is not an image:" << keyForURL(key);
        return {};
    }
    // The file's length, not the decoded image's size, is what counts toward the budget.
    addImage(image, quint64(data->size()), key);
    return image;
}

bool XQImageCache::storeDataForKey(const QString &key, const QByteArray &data, QString *error)
{
    // An empty key gives an empty name, which pathToFile turns into an empty path.
    const QString path = pathToFile(keyForURL(key));
    QString failure;
    if (path.isEmpty()) {
        failure = QStringLiteral("no file name for an empty key");
    } else if (!QDir().mkpath(m_cacheFolder)) {
        failure = QStringLiteral("cannot create %1").arg(m_cacheFolder);
    } else {
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // write leaves any earlier file in place.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
            failure = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    if (failure.isEmpty())
        return true;
    qCWarning(lcImageCache).noquote() << failure;
    if (error)
        *error = failure;
    return false;
}

std::optional<QByteArray> XQImageCache::dataForKey(const QString &key) const
{
    const QString path = pathToFile(keyForURL(key));
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString XQImageCache::keyForURL(const QString &url)
{
    if (url.isEmpty())
        return {};
    QString address = url;
    if (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString XQImageCache::pathToFile(const QString &fileName) const
{
    // Names come from keyForURL; anything that could step out of the folder is refused.
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
        || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\')))
        return {};
    return m_cacheFolder + QLatin1Char('/') + fileName;
}

bool XQImageCache::isCacheFileName(const QString &fileName)
{
    // Anchored, so a name with a suffix or with lower-case hexadecimal digits does not count.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-F]{32}$"));
    return pattern.match(fileName).hasMatch();
}

QList<ImageCacheError> XQImageCache::clearLocalExpiredCache()
{
    QList<ImageCacheError> errors;
    const QFileInfo folder(m_cacheFolder);
    // A missing folder yields an empty error list.
    if (!folder.exists() || !folder.isDir())
        return errors;
    QDir dir(m_cacheFolder);
    if (!dir.isReadable()) {
        errors.append({QStringLiteral("FailedToTraverseCacheDirectory"),
                       QStringLiteral("Listing cache directory failed at path '%1'").arg(m_cacheFolder)});
        qCWarning(lcImageCache).noquote() << errors.last().message;
        return errors;
    }
    const QDateTime current = Clock::current().now();
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        // The caches folder is shared with other caches; only files this cache names are its own.
        if (entry.isSymLink() || !entry.isFile() || !isCacheFileName(entry.fileName()))
            continue;
        // Every store writes a new file, so the last write is the file's creation; birth times
        // are not kept by every file system.
        const QDateTime written = entry.lastModified();
        if (!written.isValid())
            continue;
        // Whole days, truncated: a file written 7 days 23 hours ago counts as 7 days old and
        // stays, while one written 8 days ago goes.
        const qint64 ageDays = written.secsTo(current) / 86400;
        if (ageDays < kExpiryDays)
            continue;
        if (!QFile::remove(entry.absoluteFilePath())) {
            errors.append({QStringLiteral("FailedToRemoveCacheFile"),
                           QStringLiteral("Failed to remove cached data at path '%1'").arg(m_cacheFolder)});
            qCWarning(lcImageCache).noquote() << errors.last().message << entry.fileName();
        }
    }
    return errors;
}

void XQImageCache::didReceiveMemoryWarning(const Notification &)
{
    // The total is reset along with the table, so later inserts count the budget from zero.
    m_cacheDictionary.clear();
    m_totalCacheSize = 0;
}

quint64 XQImageCache::diskCacheSize() const
{
    quint64 total = 0;
    // A folder that does not exist lists nothing, so the size is 0.
    const QFileInfoList entries = QDir(m_cacheFolder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink() && isCacheFileName(entry.fileName()))
            total += quint64(entry.size());
    }
    return total;
}

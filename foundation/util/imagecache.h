#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

struct Notification;

// One image held in memory by the image cache.
class XQImageCacheObject final
{
public:
    XQImageCacheObject() = default;
    // An entry dated now (the cache's clock).
    XQImageCacheObject(quint64 imageSize, const QImage &image, const QDateTime &now);

    quint64 imageSize() const { return m_imageSize; }
    QDateTime imageDate() const { return m_imageDate; }
    QImage image() const { return m_image; }

    void resetImageTimeStamp(const QDateTime &now) { m_imageDate = now; }

private:
    friend class XQImageCache;

    quint64 m_imageSize = 0;
    QDateTime m_imageDate;
    QImage m_image;
    quint64 m_touch = 0; // orders entries with equal dates: the one touched first goes first
};

// A failure of the cache's folder work, reported to the caller and logged; never fatal.
struct ImageCacheError
{
    QString code; // "FailedToTraverseCacheDirectory", "FailedToRemoveCacheFile"
    QString message;
};

// A two-level image cache: decoded images in memory, keyed by their address, with a size
// budget; the downloaded bytes as files in the caches folder, one per address, named by the
// upper-case MD5 of the address. Used on the main thread only.
class XQImageCache final : public QObject
{
    Q_OBJECT

public:
    // Eviction starts when the memory total would pass the trigger and brings it down to the target.
    static constexpr quint64 kEvictionTrigger = 4194304;
    static constexpr quint64 kEvictionTarget = 2097152;
    static constexpr int kExpiryDays = 8;

    // The platform's low-memory notification; on it the memory part is emptied.
    static QString memoryWarningNotification();

    // The process's cache over the caches folder.
    static XQImageCache *sharedInstance();

    // A cache over another folder (tests). Entry dates and file ages come from Clock::current().
    explicit XQImageCache(const QString &cacheFolder, QObject *parent = nullptr);
    ~XQImageCache() override;

    void insertImage(const QImage &image, quint64 size, const QString &key);
    // Stores the image in memory under key with the caller's size, first evicting the entries
    // used longest ago while the budget asks for it; an entry it replaces leaves the total.
    XQImageCacheObject addImage(const QImage &image, quint64 size, const QString &key);
    // The image from memory (touching it), else from the key's file (kept in memory with the
    // file's length as its size), else a null image.
    QImage imageForKey(const QString &key);

    // Writes the bytes to the key's file atomically; false (with the reason) when that fails.
    bool storeDataForKey(const QString &key, const QByteArray &data, QString *error = nullptr);
    // The contents of the key's file; nothing when there is none.
    std::optional<QByteArray> dataForKey(const QString &key) const;

    // The file name for an address: MD5 of its UTF-8 bytes after one trailing "/" is dropped,
    // as 32 upper-case hexadecimal digits. Empty for an empty address.
    static QString keyForURL(const QString &url);
    // The cache folder joined with a file name; empty for a name that is not a plain file name.
    QString pathToFile(const QString &fileName) const;
    // Whether a file name is one this cache writes.
    static bool isCacheFileName(const QString &fileName);

    // Removes the cache's own files written at least kExpiryDays whole days ago. Other files
    // and folders in the caches folder are not the cache's and stay.
    QList<ImageCacheError> clearLocalExpiredCache();

    // Empties the memory part; the files stay.
    void didReceiveMemoryWarning(const Notification &notification);

    quint64 totalCacheSize() const { return m_totalCacheSize; }
    const QHash<QString, XQImageCacheObject> &cacheDictionary() const { return m_cacheDictionary; }
    // The bytes held by the cache's own files, counted from the folder as it is now.
    quint64 diskCacheSize() const;
    QString cacheFolder() const { return m_cacheFolder; }

private:
    QString m_cacheFolder;
    quint64 m_totalCacheSize = 0;
    quint64 m_touchCounter = 0;
    QHash<QString, XQImageCacheObject> m_cacheDictionary;
};

/*
 * Tests XQImageCache, which keeps images in memory keyed by URL with a running byte total. It also
 * stores raw bytes in files named by the upper-cased MD5 of the URL inside one cache folder. The
 * fixture gives each test a temporary folder and installs a ManualClock as the current Clock
 * before building the cache, so entry dates, least-recently-used eviction and file expiry depend
 * only on setNow. Tests cover the key function, memory hits and eviction, the total against an
 * independent sum, the memory-warning notification, file round trips and failures, path
 * confinement, and which files the expiry sweep removes.
 */
#include "foundation/util/imagecache.h"

#include "platform/clock.h"
#include "platform/notificationcenter.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

constexpr quint64 MiB = 1024 * 1024;

QImage solidImage(QColor color, int side = 4)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// PNG encoding of an image, used as file content that the cache can decode back into the same
// image.
QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class ImageCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Caches"));
        m_clock.setNow(m_now);
        // Installed before the cache is built, so every date the cache takes from Clock comes from
        // this manual clock.
        Clock::setCurrent(&m_clock);
        m_cache = std::make_unique<XQImageCache>(m_folder);
    }
    // Cleared so that no later test reads this fixture's clock after the fixture is destroyed.
    void TearDown() override { Clock::setCurrent(nullptr); }

    // Keeps m_now and the clock in step; writeFile dates files relative to m_now.
    void setNow(const QDateTime &now)
    {
        m_now = now;
        m_clock.setNow(now);
    }

    // The sizes of the memory entries, summed independently of the cache's own total.
    quint64 entriesTotal() const
    {
        quint64 total = 0;
        for (const XQImageCacheObject &entry : m_cache->cacheDictionary())
            total += entry.imageSize();
        return total;
    }

    // Writes a file in the cache folder dated ageDays days plus extraSeconds seconds before now;
    // for example, 7 and 86399 give one second short of eight days.
    QString writeFile(const QString &name, const QByteArray &bytes, int ageDays, int extraSeconds = 0)
    {
        QDir().mkpath(m_folder);
        const QString path = m_folder + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Written out first, or closing the file would date it now.
        EXPECT_TRUE(file.flush());
        EXPECT_TRUE(
            file.setFileTime(m_now.addDays(-ageDays).addSecs(-extraSeconds), QFileDevice::FileModificationTime));
        return path;
    }

    QTemporaryDir m_dir;
    QString m_folder;
    // A fixed UTC start makes file ages and entry dates reproducible.
    QDateTime m_now = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    ManualClock m_clock;
    std::unique_ptr<XQImageCache> m_cache;
};

TEST(ImageCacheKey, IsTheUpperCaseDigestOfTheAddressWithoutOneTrailingSlash)
{
    // Expected keys are computed independently of keyForURL, with externalMd5 upper-cased over the
    // UTF-8 bytes.
    const auto digest = [](const QString &text) { return externalMd5(text.toUtf8()).toUpper(); };
    // Only one trailing slash is dropped: dir/ hashes as dir, and dir// hashes as dir/. Non-ASCII
    // text is hashed as UTF-8, and an empty URL gives an empty key.
    const struct
    {
        QString url;
        QString expected;
    } cases[] = {
        {QStringLiteral("http://img.example/a.png"), digest(QStringLiteral("http://img.example/a.png"))},
        {QStringLiteral("http://img.example/dir/"), digest(QStringLiteral("http://img.example/dir"))},
        {QStringLiteral("http://img.example/dir//"), digest(QStringLiteral("http://img.example/dir/"))},
        {QStringLiteral("http://图片.example/头像.jpg"), digest(QStringLiteral("http://图片.example/头像.jpg"))},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(XQImageCache::keyForURL(c.url), c.expected) << qPrintable(c.url);
        // Every key produced from a real URL must pass isCacheFileName; the empty key is skipped.
        if (!c.url.isEmpty()) {
            EXPECT_TRUE(XQImageCache::isCacheFileName(c.expected));
        }
    }
    EXPECT_EQ(XQImageCache::keyForURL(QStringLiteral("http://img.example/dir/")),
              XQImageCache::keyForURL(QStringLiteral("http://img.example/dir")));
    EXPECT_NE(XQImageCache::keyForURL(QStringLiteral("http://img.example/dir//")),
              XQImageCache::keyForURL(QStringLiteral("http://img.example/dir")));
}

TEST_F(ImageCacheTest, MemoryHitTouchesTheEntryAndMissFindsNothing)
{
    const QImage red = solidImage(Qt::red);
    // The size passed in is stored as given, not measured from the image, and the entry is dated
    // with the clock's current time.
    const XQImageCacheObject added = m_cache->addImage(red, 1234, QStringLiteral("http://img.example/r.png"));
    EXPECT_EQ(added.imageSize(), 1234u);
    EXPECT_EQ(added.imageDate(), m_now);

    // Ninety seconds later a hit re-dates the entry to the new time, while a miss adds nothing and
    // leaves the total at 1234.
    setNow(m_now.addSecs(90));
    EXPECT_EQ(m_cache->imageForKey(QStringLiteral("http://img.example/r.png")), red);
    EXPECT_EQ(m_cache->cacheDictionary().value(QStringLiteral("http://img.example/r.png")).imageDate(), m_now);

    EXPECT_TRUE(m_cache->imageForKey(QStringLiteral("http://img.example/other.png")).isNull());
    EXPECT_EQ(m_cache->cacheDictionary().size(), 1);
    EXPECT_EQ(m_cache->totalCacheSize(), 1234u);
}

TEST_F(ImageCacheTest, EvictsTheEntriesUsedLongestAgoDownToTheTarget)
{
    const QImage image = solidImage(Qt::blue);
    const auto key = [](int i) { return QStringLiteral("http://img.example/%1.png").arg(i); };

    // Fifth entry of 1 MiB: 5 MiB would pass the trigger, so the oldest go until 2 MiB remain.
    for (int i = 1; i <= 4; ++i) {
        // Each entry is one second newer than the one before, so by age the order is 1 to 5.
        m_cache->addImage(image, MiB, key(i));
        setNow(m_now.addSecs(1));
    }
    m_cache->addImage(image, MiB, key(5));
    // Entries 1 to 3 go, oldest first, leaving 4 and 5 at exactly 2 MiB.
    EXPECT_EQ(m_cache->cacheDictionary().keys().size(), 2);
    EXPECT_TRUE(m_cache->cacheDictionary().contains(key(4)));
    EXPECT_TRUE(m_cache->cacheDictionary().contains(key(5)));
    EXPECT_EQ(m_cache->totalCacheSize(), 2 * MiB);

    // Reading an entry makes it young again; equal dates go in the order they were touched.
    m_cache->addImage(image, MiB, key(6));
    m_cache->addImage(image, MiB, key(7));
    m_cache->imageForKey(key(4));
    m_cache->addImage(image, MiB, key(8));
    EXPECT_EQ(QSet<QString>(m_cache->cacheDictionary().keyBegin(), m_cache->cacheDictionary().keyEnd()),
              (QSet<QString>{key(4), key(8)}));
    EXPECT_EQ(m_cache->totalCacheSize(), entriesTotal());

    // One entry above the target empties the memory part and is kept anyway.
    m_cache->addImage(image, 3 * MiB, key(9));
    EXPECT_EQ(m_cache->cacheDictionary().keys(), QStringList{key(9)});
    EXPECT_EQ(m_cache->totalCacheSize(), 3 * MiB);
}

TEST_F(ImageCacheTest, TotalStaysTheSumOfTheEntries)
{
    const QImage image = solidImage(Qt::green);
    // Replacing a key swaps its size in the total instead of adding to it: a going from 1000 to
    // 3000 moves the total from 1500 to 3500. Exactly 4 MiB keeps all three entries, so eviction
    // needs more than 4 MiB. Replacing c with 4 MiB makes 4 MiB plus 3100, which evicts a and b.
    const struct
    {
        const char *step;
        QString key;
        quint64 size;
        int count;
        quint64 total;
    } steps[] = {
        {"first", QStringLiteral("a"), 1000, 1, 1000},
        {"second", QStringLiteral("b"), 500, 2, 1500},
        {"replace larger", QStringLiteral("a"), 3000, 2, 3500},
        {"replace smaller", QStringLiteral("b"), 100, 2, 3100},
        {"replace with the same", QStringLiteral("b"), 100, 2, 3100},
        {"near the trigger", QStringLiteral("c"), 4 * MiB - 3100, 3, 4 * MiB},
        {"replace over the trigger", QStringLiteral("c"), 4 * MiB, 1, 4 * MiB},
        {"after", QStringLiteral("d"), 10, 1, 10},
    };
    for (const auto &s : steps) {
        m_cache->addImage(image, s.size, s.key);
        // Advancing one second per step gives each step its own date, so eviction follows step
        // order.
        setNow(m_now.addSecs(1));
        EXPECT_EQ(m_cache->cacheDictionary().size(), s.count) << s.step;
        EXPECT_EQ(m_cache->totalCacheSize(), s.total) << s.step;
        EXPECT_EQ(m_cache->totalCacheSize(), entriesTotal()) << s.step;
    }
}

TEST_F(ImageCacheTest, MemoryWarningEmptiesMemoryAndTheFileBringsTheImageBack)
{
    const QString url = QStringLiteral("http://img.example/avatar.png");
    const QImage image = solidImage(Qt::magenta, 8);
    const QByteArray bytes = pngBytes(image);
    // The file is written before memory is filled, so after the warning the image can come back
    // only from disk.
    ASSERT_TRUE(m_cache->storeDataForKey(url, bytes));
    m_cache->addImage(image, 999, url);
    m_cache->addImage(image, 5, QStringLiteral("other"));

    // Posting through the default center is enough: the cache reacts by dropping every memory
    // entry, while the file stays.
    NotificationCenter::defaultCenter().postNotificationName(XQImageCache::memoryWarningNotification());
    EXPECT_TRUE(m_cache->cacheDictionary().isEmpty());
    EXPECT_EQ(m_cache->totalCacheSize(), 0u);
    EXPECT_EQ(m_cache->diskCacheSize(), quint64(bytes.size()));

    // The memory miss falls through to the file, decodes it and adds the image back sized by the
    // file's byte count, not the 999 given before.
    const QImage back = m_cache->imageForKey(url);
    // Compared after conversion because the decoded PNG need not come back in the same pixel
    // format.
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image);
    ASSERT_TRUE(m_cache->cacheDictionary().contains(url));
    EXPECT_EQ(m_cache->cacheDictionary().value(url).imageSize(), quint64(bytes.size()));
    EXPECT_EQ(m_cache->totalCacheSize(), quint64(bytes.size()));
    // other never had a file, so it is gone for good after the warning.
    EXPECT_TRUE(m_cache->imageForKey(QStringLiteral("other")).isNull());
}

TEST_F(ImageCacheTest, FilesRoundTripAndUnreadableOnesGiveNothing)
{
    const QString url = QStringLiteral("http://img.example/banner.jpg");
    EXPECT_FALSE(m_cache->dataForKey(url).has_value());
    EXPECT_EQ(m_cache->diskCacheSize(), 0u);

    ASSERT_TRUE(m_cache->storeDataForKey(url, QByteArray("first bytes")));
    // The trailing slash maps to the same key, so this store overwrites the first file; the disk
    // size is then 6, the length of second.
    ASSERT_TRUE(m_cache->storeDataForKey(url + QLatin1Char('/'), QByteArray("second")));
    EXPECT_EQ(m_cache->dataForKey(url), QByteArray("second"));
    EXPECT_TRUE(QFile::exists(m_folder + QLatin1Char('/') + XQImageCache::keyForURL(url)));
    EXPECT_EQ(m_cache->diskCacheSize(), 6u);

    // Bytes that are not an image are no image, and nothing enters memory.
    EXPECT_TRUE(m_cache->imageForKey(url).isNull());
    EXPECT_TRUE(m_cache->cacheDictionary().isEmpty());

    // An empty URL is refused both for storing and for reading.
    EXPECT_FALSE(m_cache->storeDataForKey(QString(), QByteArray("x")));
    EXPECT_FALSE(m_cache->dataForKey(QString()).has_value());

    // A folder that cannot be made is a reported failure, not a crash.
    QFile blocker(m_dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file sits where the folder's parent must be, so creating the folder fails and
    // storeDataForKey reports the failure through error.
    XQImageCache blocked(m_dir.filePath(QStringLiteral("blocked/Caches")));
    QString error;
    EXPECT_FALSE(blocked.storeDataForKey(url, QByteArray("x"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ImageCacheTest, PathsStayInsideTheFolder)
{
    // Only a single plain name is joined to the folder; empty, dot, dot-dot and any name
    // containing a forward or backward slash give an empty path.
    EXPECT_EQ(m_cache->pathToFile(QStringLiteral("ABC")), m_folder + QStringLiteral("/ABC"));
    for (const QString &name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"),
                                QStringLiteral("a/b"), QStringLiteral("a\\b")})
        EXPECT_TRUE(m_cache->pathToFile(name).isEmpty()) << qPrintable(name);
}

TEST_F(ImageCacheTest, ExpirySweepRemovesOnlyTheCachesOwnOldFiles)
{
    const auto own = [](const char *url) { return XQImageCache::keyForURL(QString::fromLatin1(url)); };
    // Only exact upper-case keys eight days old or more are removed; one second less survives.
    // Foreign names, lower-case digests and digests with an extension survive at any age.
    const struct
    {
        const char *what;
        QString name;
        int ageDays;
        int extraSeconds;
        bool survives;
    } files[] = {
        {"own, nine days", own("http://img.example/1"), 9, 0, false},
        {"own, exactly eight days", own("http://img.example/2"), 8, 0, false},
        {"own, a second short of eight days", own("http://img.example/3"), 7, 86399, true},
        {"own, fresh", own("http://img.example/4"), 0, 0, true},
        {"foreign database", QStringLiteral("DMOWCACHES_DB.db"), 30, 0, true},
        {"foreign text", QStringLiteral("notes.txt"), 30, 0, true},
        {"lower-case digest", own("http://img.example/5").toLower(), 30, 0, true},
        {"digest with extension", own("http://img.example/6") + QStringLiteral(".png"), 30, 0, true},
    };
    // Each file holds 10 bytes, and diskCacheSize counts only the cache's own regular files: 40
    // for the four own ones, then 20 for the two fresh survivors.
    for (const auto &f : files)
        writeFile(f.name, QByteArray("0123456789"), f.ageDays, f.extraSeconds);
    // A folder named like a cache file, and a link named like one pointing at a foreign file.
    const QString folderName = own("http://img.example/dir");
    // The directory and the symlink both have cache-style names but must be left alone; the link's
    // 30-day-old target must survive too.
    ASSERT_TRUE(QDir(m_folder).mkpath(folderName + QStringLiteral("/inner")));
    const QString linked = writeFile(QStringLiteral("linked-target"), QByteArray("keep"), 30);
    const QString linkName = own("http://img.example/link");
    ASSERT_TRUE(QFile::link(linked, m_folder + QLatin1Char('/') + linkName));

    EXPECT_EQ(m_cache->diskCacheSize(), 40u);
    const QList<ImageCacheError> errors = m_cache->clearLocalExpiredCache();
    EXPECT_TRUE(errors.isEmpty());

    for (const auto &f : files)
        EXPECT_EQ(QFile::exists(m_folder + QLatin1Char('/') + f.name), f.survives) << f.what;
    EXPECT_TRUE(QFileInfo(m_folder + QLatin1Char('/') + folderName + QStringLiteral("/inner")).isDir());
    EXPECT_TRUE(QFileInfo(m_folder + QLatin1Char('/') + linkName).isSymLink());
    EXPECT_TRUE(QFile::exists(linked));
    EXPECT_EQ(m_cache->diskCacheSize(), 20u);

    // Moving the clock on expires the rest of the cache's files and still nothing else.
    setNow(m_now.addDays(8));
    EXPECT_TRUE(m_cache->clearLocalExpiredCache().isEmpty());
    EXPECT_EQ(m_cache->diskCacheSize(), 0u);
    EXPECT_TRUE(QFile::exists(m_folder + QStringLiteral("/notes.txt")));
    EXPECT_TRUE(QFile::exists(m_folder + QStringLiteral("/DMOWCACHES_DB.db")));
}

TEST_F(ImageCacheTest, SweepOfAMissingFolderDoesNothing)
{
    EXPECT_FALSE(QFileInfo::exists(m_folder));
    // The sweep must not create the folder as a side effect.
    EXPECT_TRUE(m_cache->clearLocalExpiredCache().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(m_folder));
}

TEST(ImageCacheShared, LivesInTheCachesFolder)
{
    XQImageCache *cache = XQImageCache::sharedInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache, XQImageCache::sharedInstance());
    // sharedInstance returns one object each time, whose folder is the cleaned platform cache
    // location.
    EXPECT_EQ(cache->cacheFolder(), QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)));
}

} // namespace

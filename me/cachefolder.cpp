/*
 * Measures and clears the caches folder. location answers the folder set with setLocation or, by
 * default, the standard cache location. measure sums the sizes of regular files. clear turns the
 * left-alone paths and the folder into clean absolute paths and leaves the walk to clearEntries.
 * That walk removes files and links directly, descends into real folders and removes each one only
 * once it is empty, and tallies every attempt in ClearResult; isKept is asked with paths relative
 * to the cleared folder.
 */
#include "me/cachefolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kKeptDatabase = QStringLiteral("DMOWCACHES_DB.db");
const QString kKeptTemplates = QStringLiteral("DMTemplateCache");

constexpr QDir::Filters kEverything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// A function-local static: setLocation writes it and location reads it, with no lock.
QString &locationOverride()
{
    static QString folder;
    return folder;
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Empties dir (its relative path under the caches folder in relative) and answers whether it
// is empty now.
bool clearEntries(const QString &dir, const QString &relative, const QStringList &leftAlone,
                  CacheFolder::ClearResult &result)
{
    bool empty = true;
    const QFileInfoList entries = QDir(dir).entryInfoList(kEverything, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        const QString entryRelative =
            relative.isEmpty() ? entry.fileName() : relative + QLatin1Char('/') + entry.fileName();
        // For example, "x/DMTemplateCache/y" is kept because of its name. A kept or left-alone
        // entry marks its parent as not empty, so every folder above it survives too.
        if (CacheFolder::isKept(entryRelative) || leftAlone.contains(QDir::cleanPath(path))) {
            empty = false;
            continue;
        }
        bool removed = false;
        if (entry.isSymLink() || !entry.isDir()) {
            // QFile::remove takes the link itself, never what it points to.
            removed = QFile::remove(path);
        } else if (clearEntries(path, entryRelative, leftAlone, result)) {
            // The folder is removed by its name inside dir, and only after everything in it is
            // gone.
            removed = QDir(dir).rmdir(entry.fileName());
        } else {
            empty = false;
            continue;
        }
        if (removed) {
            ++result.removed;
        } else {
            ++result.failed;
            empty = false;
        }
    }
    return empty;
}

} // namespace

namespace CacheFolder {

QString location()
{
    const QString folder = locationOverride();
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) : folder;
}

void setLocation(const QString &folder)
{
    locationOverride() = folder;
}

qint64 measure(const QString &folder)
{
    qint64 total = 0;
    // Without FollowSymlinks the walk never enters a linked folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        // Links to files are skipped, so a linked file adds nothing.
        if (info.isSymLink() || !info.isFile())
            continue;
        total += info.size();
    }
    return total;
}

bool isKept(const QString &relativePath)
{
    // The database is kept only at the top level: "sub/DMOWCACHES_DB.db" is not kept, while the
    // template name is kept at any depth.
    return relativePath == kKeptDatabase || relativePath.contains(kKeptTemplates);
}

ClearResult clear(const QString &folder, const QStringList &leftAlone)
{
    ClearResult result;
    const QFileInfo root(folder);
    // An empty path, a missing folder or a linked folder removes nothing, and the result stays
    // 0/0.
    if (folder.isEmpty() || !root.isDir() || root.isSymLink())
        return result;
    QStringList alone;
    for (const QString &path : leftAlone)
        alone.append(cleanAbsolute(path));
    // The root is cleaned the same way as the left-alone paths, so the absolute paths of entries
    // compare equal to them.
    clearEntries(cleanAbsolute(folder), QString(), alone, result);
    return result;
}

} // namespace CacheFolder

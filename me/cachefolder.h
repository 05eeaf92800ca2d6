#pragma once

#include <QString>
#include <QStringList>

// The application's caches folder as the settings screen measures and clears it. Links are
// never followed: a link counts nothing and is removed as itself, so nothing outside the folder
// is read or removed through one. No widgets: the clearing runs on a worker thread.
namespace CacheFolder {

// QStandardPaths' cache location of the application, unless another folder was set. Main
// thread only.
QString location();
// Another caches folder (a test's own, which no other test process shares); empty goes back to
// the application's.
void setLocation(const QString &folder);

// The bytes of every regular file under folder, each counted once (64-bit).
qint64 measure(const QString &folder);

// Whether a path under the folder (relative, "/"-separated) stays when the folder is cleared:
// a top-level "DMOWCACHES_DB.db" and every path with "DMTemplateCache" in it.
bool isKept(const QString &relativePath);

struct ClearResult
{
    int removed = 0;
    int failed = 0;
};

// Removes everything under folder but the kept paths, the folders that still hold one, and the
// folders named in leftAlone (absolute paths: caches that their owners clear themselves).
// The folder itself stays. A removal that fails is counted and the rest goes on.
ClearResult clear(const QString &folder, const QStringList &leftAlone = {});

} // namespace CacheFolder

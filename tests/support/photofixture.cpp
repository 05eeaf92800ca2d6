/*
 * Builds a temporary copy of the photo fixture folder and gives each copied file a modification
 * time derived from its name, then lets a test point the shared photo library at that copy through
 * setting overrides and later take it back. The constructor copies the tree first, then walks
 * every file, hidden ones included, stamping its time from dateOf; a failure at any step leaves
 * isValid() false. install() and uninstall() each end by putting a new PhotoLibrary in as the
 * shared one, after the overrides have changed.
 */
#include "support/photofixture.h"

#include "platform/config.h"
#include "platform/photolibrary.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// One fixed instant in UTC, so the stamped times do not depend on the machine's time zone.
const QDateTime kBase(QDate(2014, 7, 18), QTime(9, 0), Qt::UTC);

bool copyTree(const QString &from, const QString &to)
{
    // Walks files and folders at every depth, hidden ones included.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    bool ok = QDir().mkpath(to);
    while (it.hasNext()) {
        const QString source = it.next();
        // The source's path relative to the fixture root, put under the target:
        // "<from>/旅行/beach.png" becomes "<to>/旅行/beach.png".
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        // The call comes before "&& ok" in both branches, so one failed copy does not stop the
        // rest from being copied.
        if (it.fileInfo().isDir())
            ok = QDir().mkpath(target) && ok;
        else
            ok = QFile::copy(source, target) && ok;
    }
    return ok;
}

} // namespace

PhotoFixture::PhotoFixture()
{
    // Valid only when the temporary folder exists and the whole tree copied; the loop below can
    // only turn this false.
    m_valid = m_dir.isValid() && copyTree(QStringLiteral(TWK_TEST_DATA_DIR "/fixtures/photos"), m_dir.path());
    QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // The file is opened before its time is set; m_valid is tested last, so every file is
        // stamped even after an earlier failure.
        m_valid = file.open(QIODevice::ReadWrite)
                  && file.setFileTime(dateOf(it.fileName()), QFileDevice::FileModificationTime) && m_valid;
    }
}

QDateTime PhotoFixture::dateOf(const QString &fileName)
{
    if (fileName == QLatin1String("IMG_0005.png"))
        return kBase.addDays(-1);
    // Four characters after "IMG_" give the hour offset: "IMG_0003.png" gives 3, so 12:00 on the
    // base day; IMG_0005 is caught above and set a day before.
    if (fileName.startsWith(QLatin1String("IMG_")))
        return kBase.addSecs(3600 * fileName.mid(4, 4).toInt());
    // Files not named "IMG_..." (beach.png, broken.jpg) come a day after the base.
    return kBase.addDays(1);
}

void PhotoFixture::install(const QString &access, const QString &answer) const
{
    Config &config = Config::instance();
    config.setOverride(QLatin1String(Config::PhotoLibraryFolder), path());
    config.setOverride(QLatin1String(Config::PhotoLibraryAccess), access);
    config.setOverride(QLatin1String(Config::PhotoLibraryAccessAnswer), answer);
    // A new shared library is created only after all three overrides are in place.
    PhotoLibrary::setShared(std::make_unique<PhotoLibrary>());
}

void PhotoFixture::uninstall()
{
    // Only what install() set: the test's other overrides (the stub's address among them) stay
    // while its screens close, as a reload they start must still reach the stub.
    Config &config = Config::instance();
    for (const char *key : {Config::PhotoLibraryFolder, Config::PhotoLibraryAccess, Config::PhotoLibraryAccessAnswer})
        config.clearOverride(QLatin1String(key));
    PhotoLibrary::setShared(std::make_unique<PhotoLibrary>());
}

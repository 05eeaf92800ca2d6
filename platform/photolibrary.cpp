/*
 * Presents a folder tree as the phone's photo library: the pictures in the root folder are the
 * saved photos, and each visible subfolder is an album. Each public call records itself and then
 * goes through withAccess. withAccess runs the work at once when authorised, runs it after
 * requestAccess when the state is not determined, and otherwise hands an access error to failed.
 * Folder scans run on a worker through readInBackground, and their results come back on the main
 * thread, where they are dropped if the context object has been destroyed. Copies of a PhotoAsset
 * share one Data, so they also share its lazily made thumbnail.
 */
#include "platform/photolibrary.h"

#include "platform/config.h"
#include "platform/dispatch.h"
#include "platform/logging.h"
#include "platform/platformrecorder.h"
#include "platform/settingsfile.h"
#include "platform/sharedinstance.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace {

// This is the layer name under which every call here is recorded, so tests can filter on it.
const QString kLayer = QStringLiteral("PhotoLibrary");
// The phone's name of the saved-photos album.
const QString kSavedPhotosName = QStringLiteral("相机胶卷");

// Runs fn on the main thread unless context has gone by then.
void deliver(QObject *context, std::function<void()> fn)
{
    // guard clears when context is destroyed; hadContext separates a null context, which always
    // delivers, from one that has gone.
    QPointer<QObject> guard(context);
    dispatchMain([guard, hadContext = context != nullptr, fn = std::move(fn)] {
        if (hadContext && !guard)
            return;
        fn();
    });
}

// Reads on a worker thread and hands the result over on the main thread, unless context has
// gone by then.
template<class Result>
void readInBackground(QObject *context, std::function<Result()> read, std::function<void(const Result &)> done)
{
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    dispatchGlobal([guard, hadContext, read = std::move(read), done = std::move(done)] {
        // The result is computed on the worker and captured by value into the main-thread lambda.
        const Result result = read();
        dispatchMain([guard, hadContext, result, done] {
            // A null done is skipped instead of being called.
            if ((hadContext && !guard) || !done)
                return;
            done(result);
        });
    });
}

QImage readUpright(const QString &path, const std::function<QSize(QSize)> &scaledSize = {})
{
    QImageReader reader(path);
    // The camera's orientation tag turns the picture upright.
    reader.setAutoTransform(true);
    if (scaledSize) {
        // reader.size() is the stored size, before the orientation tag turns it.
        QSize size = reader.size();
        if (size.isValid()) {
            // The reader scales before it turns the picture; give it the stored orientation.
            const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
            if (turned)
                size.transpose();
            QSize wanted = scaledSize(size);
            if (turned)
                wanted.transpose();
            // An invalid or unchanged answer leaves the reader at the full size.
            if (wanted.isValid() && wanted != reader.size())
                reader.setScaledSize(wanted);
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        qCInfo(lcPhotoLibrary) << "cannot read picture" << QFileInfo(path).fileName() << reader.errorString();
    return image;
}

// As a person reads the names: Chinese by pinyin, numbers by value.
void sortByName(QFileInfoList &files)
{
    // Numeric mode orders "IMG2" before "IMG10".
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    collator.setNumericMode(true);
    // stable_sort keeps names that the collator finds equal in the order QDir listed them.
    std::stable_sort(files.begin(), files.end(), [&collator](const QFileInfo &a, const QFileInfo &b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });
}

// The folder's readable pictures, sorted by file name as a person reads them.
QFileInfoList picturesIn(const QString &folder)
{
    QFileInfoList pictures;
    // Only the files directly in the folder are read; subfolders are not entered.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Readable);
    for (const QFileInfo &entry : entries) {
        // A file named like a picture that is none is no photo (its header is read, no more).
        if (PhotoLibrary::isPictureFileName(entry.fileName()) && QImageReader(entry.absoluteFilePath()).canRead())
            pictures.append(entry);
    }
    sortByName(pictures);
    return pictures;
}

// The date a picture carries: its file's modification time, which copies and downloads keep
// (the creation time of a copied file is the day it was copied).
PhotoAsset assetOf(const QFileInfo &file)
{
    return PhotoAsset(file.absoluteFilePath(), file.lastModified());
}

PhotoAlbum albumOf(const QString &folder, const QString &name, PhotoAlbumType type)
{
    PhotoAlbum album;
    album.name = name;
    album.type = type;
    // Cleaned like the asset paths, so the two kinds of path compare alike.
    album.path = QDir::cleanPath(folder);
    const QFileInfoList pictures = picturesIn(folder);
    album.numberOfAssets = int(pictures.size());
    // The poster is the picture with the latest modification time, not the last one by name; on a
    // tie, max_element keeps the first one found.
    const auto newest =
        std::max_element(pictures.cbegin(), pictures.cend(),
                         [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    // An empty folder leaves the poster as a default PhotoAsset, whose thumbnail is null.
    if (newest != pictures.cend())
        album.poster = assetOf(*newest);
    return album;
}

PhotoLibraryError accessError(PhotoAuthorizationStatus status)
{
    // Everything other than Restricted is reported as a denial.
    if (status == PhotoAuthorizationStatus::Restricted)
        return {PhotoLibraryError::AccessRestricted, QStringLiteral("Access to the photo albums is restricted.")};
    return {PhotoLibraryError::AccessDenied, QStringLiteral("The user denied access to the photo albums.")};
}

} // namespace

struct PhotoAsset::Data
{
    QString path;
    QDateTime date;
    // These fields are mutable so that the const thumbnail() can fill the cache on its first call.
    mutable QImage thumbnail;
    // This is set before reading, so an unreadable file is tried once and later calls return the
    // null image at once.
    mutable bool thumbnailMade = false;
};

PhotoAsset::PhotoAsset(const QString &path, const QDateTime &date) : d(std::make_shared<Data>())
{
    // Cleaned so that two assets naming the same file with different spellings compare equal
    // through url().
    d->path = QDir::cleanPath(path);
    d->date = date;
}

QString PhotoAsset::path() const
{
    // A default-constructed asset has no Data, so it answers with empty values.
    return d ? d->path : QString();
}

QUrl PhotoAsset::url() const
{
    return d ? QUrl::fromLocalFile(d->path) : QUrl();
}

QDateTime PhotoAsset::date() const
{
    return d ? d->date : QDateTime();
}

QImage PhotoAsset::thumbnail() const
{
    if (!d)
        return {};
    if (d->thumbnailMade)
        return d->thumbnail;
    d->thumbnailMade = true;
    // The reader is asked for a size that covers the square: a 4000x3000 picture is decoded at
    // 200x150, and expandedTo keeps each side at one pixel or more.
    const QImage upright = readUpright(d->path, [](QSize size) {
        return size.scaled(kThumbnailPixels, kThumbnailPixels, Qt::KeepAspectRatioByExpanding).expandedTo({1, 1});
    });
    if (upright.isNull())
        return {};
    // The covering size is computed again, because a reader that could not scale returns the full
    // size; the picture is then scaled here to the same covering size.
    const QSize cover = upright.size().scaled(kThumbnailPixels, kThumbnailPixels, Qt::KeepAspectRatioByExpanding);
    const QImage covering =
        upright.size() == cover ? upright : upright.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // In the 200x150 example, moveCenter places the square at x 25, y 0, which cuts the middle 150
    // columns.
    QRect square(0, 0, kThumbnailPixels, kThumbnailPixels);
    square.moveCenter(covering.rect().center());
    d->thumbnail = covering.copy(square);
    return d->thumbnail;
}

QImage PhotoAsset::fullScreenImage() const
{
    if (!d)
        return {};
    // The limit is twice Config's screen size; with a 375x667 screen it is 750x1334, so a
    // 3000x4000 picture comes back at 750x1000.
    const QSize screen = Config::instance().screenSize() * 2;
    return readUpright(d->path, [screen](QSize size) {
        return size.width() <= screen.width() && size.height() <= screen.height()
                   ? size
                   : size.scaled(screen, Qt::KeepAspectRatio).expandedTo({1, 1});
    });
}

QImage PhotoAsset::fullResolutionImage() const
{
    // Without a scaling function the reader decodes the whole picture and only turns it upright.
    return d ? readUpright(d->path) : QImage();
}

PhotoLibrary &PhotoLibrary::shared()
{
    return sharedInstance<PhotoLibrary>([] { return std::make_unique<PhotoLibrary>(); });
}

void PhotoLibrary::setShared(std::unique_ptr<PhotoLibrary> library)
{
    replaceSharedInstance(std::move(library));
}

QString PhotoLibrary::rootFolder() const
{
    // A blank or whitespace-only setting falls back to the desktop's writable Pictures location.
    const QString configured = Config::instance().value(QLatin1String(Config::PhotoLibraryFolder)).trimmed();
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

QString PhotoLibrary::statusName(PhotoAuthorizationStatus status)
{
    switch (status) {
    case PhotoAuthorizationStatus::NotDetermined:
        return QStringLiteral("notDetermined");
    case PhotoAuthorizationStatus::Restricted:
        return QStringLiteral("restricted");
    case PhotoAuthorizationStatus::Denied:
        return QStringLiteral("denied");
    case PhotoAuthorizationStatus::Authorized:
        return QStringLiteral("authorized");
    }
    // This is reached only for a value outside the four enumerators, which gets an empty name.
    return {};
}

std::optional<PhotoAuthorizationStatus> PhotoLibrary::statusFromName(const QString &name)
{
    for (const auto status : {PhotoAuthorizationStatus::NotDetermined, PhotoAuthorizationStatus::Restricted,
                              PhotoAuthorizationStatus::Denied, PhotoAuthorizationStatus::Authorized}) {
        // Matching ignores surrounding spaces and case, so " Denied" and "DENIED" both give
        // Denied; an unknown name gives nullopt.
        if (name.trimmed().compare(statusName(status), Qt::CaseInsensitive) == 0)
            return status;
    }
    return std::nullopt;
}

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    // Once a request has been answered in this run, m_answered wins over whatever Config reports
    // for the setting.
    if (m_answered)
        return *m_answered;
    const QString setting = Config::instance().value(QLatin1String(Config::PhotoLibraryAccess));
    const auto status = statusFromName(setting);
    if (!status)
        qCWarning(lcPhotoLibrary) << "unknown photo access state" << setting << "- taken as not determined";
    return status.value_or(PhotoAuthorizationStatus::NotDetermined);
}

bool PhotoLibrary::isPictureFileName(const QString &fileName)
{
    // Built once, on the first call, from the listed suffixes whose format this Qt build can read;
    // "jpg" is also accepted when the reader lists only "jpeg".
    static const QSet<QString> suffixes = [] {
        QSet<QString> known;
        const QList<QByteArray> formats = QImageReader::supportedImageFormats();
        for (const char *suffix : {"jpg", "jpeg", "png", "gif", "bmp", "webp", "heic", "heif", "tif", "tiff"}) {
            const QByteArray format = suffix;
            if (formats.contains(format) || (format == "jpg" && formats.contains("jpeg")))
                known.insert(QString::fromLatin1(format));
        }
        return known;
    }();
    // Hidden files such as ".photo.jpg" never count as pictures.
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    // The suffix after the last dot is lowercased, so "A.JPG" matches.
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

void PhotoLibrary::requestAccess(QObject *context, std::function<void(bool granted)> callback)
{
    // The state is recorded before any answer; the accessAnswered record follows only when the
    // state was NotDetermined.
    PlatformRecorder::shared().record(kLayer, QStringLiteral("requestAccess"),
                                      {{QStringLiteral("status"), statusName(authorizationStatus())}});
    PhotoAuthorizationStatus status = authorizationStatus();
    if (status == PhotoAuthorizationStatus::NotDetermined) {
        const QString answer = Config::instance().value(QLatin1String(Config::PhotoLibraryAccessAnswer));
        // Any text other than "granted", ignoring case and surrounding spaces, counts as denied.
        const bool granted = answer.trimmed().compare(QLatin1String("granted"), Qt::CaseInsensitive) == 0;
        status = granted ? PhotoAuthorizationStatus::Authorized : PhotoAuthorizationStatus::Denied;
        // Keeping the answer in memory lets authorizationStatus return it for the rest of this run
        // without consulting Config.
        m_answered = status;
        // Like the phone's answer, it holds for later runs.
        SettingsFile::instance().setValue(QLatin1String(Config::PhotoLibraryAccess), statusName(status));
        PlatformRecorder::shared().record(kLayer, QStringLiteral("accessAnswered"),
                                          {{QStringLiteral("status"), statusName(status)}});
    }
    const bool granted = status == PhotoAuthorizationStatus::Authorized;
    // The answer goes through deliver, which drops it if context is destroyed first; a null
    // callback is skipped.
    deliver(context, [callback = std::move(callback), granted] {
        if (callback)
            callback(granted);
    });
}

void PhotoLibrary::withAccess(QObject *context, const QString &operation, std::function<void()> work,
                              std::function<void(const PhotoLibraryError &)> failed)
{
    const PhotoAuthorizationStatus status = authorizationStatus();
    // refuse reads the status again when it runs, so after a denied request it reports the stored
    // Denied instead of the earlier NotDetermined.
    auto refuse = [this, context, operation, failed] {
        const PhotoLibraryError error = accessError(authorizationStatus());
        PlatformRecorder::shared().record(
            kLayer, QStringLiteral("refused"),
            {{QStringLiteral("operation"), operation}, {QStringLiteral("status"), statusName(authorizationStatus())}});
        deliver(context, [failed, error] {
            if (failed)
                failed(error);
        });
    };
    switch (status) {
    case PhotoAuthorizationStatus::Authorized:
        // Authorised work runs on the caller's thread; the operations here move their reads to a
        // worker themselves.
        work();
        return;
    case PhotoAuthorizationStatus::NotDetermined: {
        QPointer<QObject> guard(context);
        const bool hadContext = context != nullptr;
        // This check repeats the guard in deliver, so nothing runs when context died between the
        // request and its answer.
        requestAccess(context, [guard, hadContext, work = std::move(work), refuse](bool granted) {
            if (hadContext && !guard)
                return;
            if (granted)
                work();
            else
                refuse();
        });
        return;
    }
    case PhotoAuthorizationStatus::Restricted:
    case PhotoAuthorizationStatus::Denied:
        refuse();
        return;
    }
}

void PhotoLibrary::enumerateGroups(QObject *context, std::function<void(const QList<PhotoAlbum> &)> done,
                                   std::function<void(const PhotoLibraryError &)> failed)
{
    // The root is read once on the caller's thread and captured, so the worker does not consult
    // Config.
    const QString root = rootFolder();
    PlatformRecorder::shared().record(kLayer, QStringLiteral("enumerateGroups"), {{QStringLiteral("folder"), root}});
    withAccess(
        context, QStringLiteral("enumerateGroups"),
        [context, root, done = std::move(done)] {
            readInBackground<QList<PhotoAlbum>>(
                context,
                [root] {
                    QList<PhotoAlbum> albums;
                    QFileInfoList folders =
                        QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Readable);
                    sortByName(folders);
                    for (const QFileInfo &folder : std::as_const(folders)) {
                        // Hidden folders are filtered out after sorting, so they never appear
                        // among the albums.
                        if (!folder.fileName().startsWith(QLatin1Char('.')))
                            albums.append(albumOf(folder.absoluteFilePath(), folder.fileName(), PhotoAlbumType::Album));
                    }
                    // The saved photos exist even where the folder does not (yet).
                    albums.append(albumOf(root, kSavedPhotosName, PhotoAlbumType::SavedPhotos));
                    return albums;
                },
                done);
        },
        std::move(failed));
}

void PhotoLibrary::enumerateAssets(const PhotoAlbum &album, QObject *context,
                                   std::function<void(const QList<PhotoAsset> &)> done,
                                   std::function<void(const PhotoLibraryError &)> failed)
{
    PlatformRecorder::shared().record(kLayer, QStringLiteral("enumerateAssets"),
                                      {{QStringLiteral("album"), album.name}, {QStringLiteral("folder"), album.path}});
    // Only the path is captured; the listing rescans the folder, so the album's count and poster
    // play no part.
    const QString folder = album.path;
    withAccess(
        context, QStringLiteral("enumerateAssets"),
        [context, folder, done = std::move(done)] {
            readInBackground<QList<PhotoAsset>>(
                context,
                [folder] {
                    QList<PhotoAsset> assets;
                    const QFileInfoList pictures = picturesIn(folder);
                    for (const QFileInfo &picture : pictures)
                        assets.append(assetOf(picture));
                    return assets;
                },
                done);
        },
        std::move(failed));
}

void PhotoLibrary::writeImageToSavedPhotosAlbum(
    const QImage &image, QObject *context,
    std::function<void(const QUrl &assetURL, std::optional<PhotoLibraryError>)> done)
{
    PlatformRecorder::shared().record(
        kLayer, QStringLiteral("writeImageToSavedPhotosAlbum"),
        {{QStringLiteral("size"), QStringLiteral("%1x%2").arg(image.width()).arg(image.height())}});
    auto finish = [context, done](const QUrl &url, std::optional<PhotoLibraryError> error) {
        deliver(context, [done, url, error] {
            if (done)
                done(url, error);
        });
    };
    // A null image fails before the access check, so it never triggers an access request, though
    // the call is still recorded.
    if (image.isNull()) {
        finish({}, PhotoLibraryError{PhotoLibraryError::NoImage, QStringLiteral("There is no picture to save.")});
        return;
    }
    const QString root = rootFolder();
    withAccess(
        context, QStringLiteral("writeImageToSavedPhotosAlbum"),
        [root, image, finish] {
            // File names use local time to the second; a clash within that second adds a counter:
            // IMG_<stamp>.png, then IMG_<stamp>-1.png, -2 and so on.
            const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            QString path;
            // path starts empty so the loop runs at least once; n is 0 on the first pass, which
            // gives no suffix.
            for (int n = 0; path.isEmpty() || QFileInfo::exists(path); ++n)
                path = root + QStringLiteral("/IMG_%1%2.png").arg(stamp, n ? QStringLiteral("-%1").arg(n) : QString());
            // QSaveFile writes to a temporary file and replaces the target only on commit, so a
            // failed save leaves no partial picture at path.
            QSaveFile file(path);
            // mkpath creates the root if it does not exist yet; the chain stops at the first step
            // that fails.
            if (!QDir().mkpath(root) || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG")
                || !file.commit()) {
                qCWarning(lcPhotoLibrary) << "cannot save picture to" << root << file.errorString();
                finish({},
                       PhotoLibraryError{PhotoLibraryError::WriteFailed,
                                         QStringLiteral("The picture could not be saved: %1").arg(file.errorString())});
                return;
            }
            finish(QUrl::fromLocalFile(path), std::nullopt);
        },
        [finish](const PhotoLibraryError &error) { finish({}, error); });
}

#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// Whether the application may read the photo albums. A desktop asks nobody: the state and the
// answer a request gets are settings (see PhotoLibrary).
enum class PhotoAuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

// The kinds of album, numbered as the phone's assets library numbers them; the album picker
// orders by these numbers. This library makes only albums and the saved photos.
enum class PhotoAlbumType : int { Album = 2, SavedPhotos = 16, PhotoStream = 32 };

struct PhotoLibraryError
{
    enum Code {
        AccessRestricted = -3310,
        AccessDenied = -3311,
        WriteFailed = -3304,
        NoImage = -3302,
    };
    int code = 0;
    QString description;
};

// One picture of the library: a file. Two assets are equal when they name the same file.
// The pictures are read only when asked for, on the thread that asks; the thumbnail is kept
// once made, so it belongs to the main thread.
class PhotoAsset final
{
public:
    PhotoAsset() = default;
    PhotoAsset(const QString &path, const QDateTime &date);

    bool isValid() const { return d != nullptr; }
    QString path() const;
    // The asset's identity (the phone's asset URL): the file's address.
    QUrl url() const;
    QDateTime date() const;

    // A square of kThumbnailPixels, cut from the middle of the upright picture; made on the
    // first call and kept. Null when the file cannot be read.
    QImage thumbnail() const;
    // The upright picture, scaled down (never up) to fit the main screen's pixels.
    QImage fullScreenImage() const;
    // The upright picture at its own size.
    QImage fullResolutionImage() const;

    static constexpr int kThumbnailPixels = 150;

    friend bool operator==(const PhotoAsset &a, const PhotoAsset &b) { return a.url() == b.url(); }

private:
    struct Data;
    std::shared_ptr<Data> d;
};

// An album: the pictures directly in one folder.
struct PhotoAlbum
{
    QString name;
    PhotoAlbumType type = PhotoAlbumType::Album;
    QString path;
    int numberOfAssets = 0;
    // The newest picture, whose thumbnail stands for the album.
    PhotoAsset poster;

    QUrl url() const { return QUrl::fromLocalFile(path); }
    QImage posterImage() const { return poster.thumbnail(); }
};

// The phone's photo albums on a desktop: a folder of pictures (the setting "photos/folder",
// else the desktop's Pictures folder). The pictures directly in that folder are the saved
// photos; each folder inside it is an album of the pictures directly in it. There is no photo
// stream. Folders and files whose names start with "." are left out.
//
// The access state is the setting "photos/access" (notDetermined, restricted, denied,
// authorized) until a request is answered; no desktop shows a prompt, so a request is answered
// from the setting "photos/accessAnswer" (granted or denied), and the answer is kept in the
// settings file as the new state. Every call is recorded (PlatformRecorder, layer
// "PhotoLibrary").
class PhotoLibrary
{
public:
    PhotoLibrary() = default;
    virtual ~PhotoLibrary() = default;

    static PhotoLibrary &shared();
    // Replaces the shared library (tests start each case with a fresh one).
    static void setShared(std::unique_ptr<PhotoLibrary> library);

    QString rootFolder() const;
    PhotoAuthorizationStatus authorizationStatus() const;

    // Answers on the next turn of the main thread, not at all once context is gone. Only a
    // state that is not determined changes; any other is answered as it stands.
    void requestAccess(QObject *context, std::function<void(bool granted)> callback);

    // The albums in the order the library keeps them (albums by name, then the saved photos),
    // read on a worker thread and delivered on the main thread. Access that is not determined
    // is requested first; without access, failed receives the reason. Nothing is delivered
    // once context is gone.
    void enumerateGroups(QObject *context, std::function<void(const QList<PhotoAlbum> &)> done,
                         std::function<void(const PhotoLibraryError &)> failed);
    // The album's pictures, in the order of their file names, read on a worker thread.
    void enumerateAssets(const PhotoAlbum &album, QObject *context, std::function<void(const QList<PhotoAsset> &)> done,
                         std::function<void(const PhotoLibraryError &)> failed);

    // Saves the picture as a PNG among the saved photos and gives its address; a null picture
    // or missing access fails and writes nothing.
    void writeImageToSavedPhotosAlbum(const QImage &image, QObject *context,
                                      std::function<void(const QUrl &assetURL, std::optional<PhotoLibraryError>)> done);

    static QString statusName(PhotoAuthorizationStatus status);
    static std::optional<PhotoAuthorizationStatus> statusFromName(const QString &name);
    // Whether a file name is one of a picture this library shows.
    static bool isPictureFileName(const QString &fileName);

private:
    // Runs work once access is settled: at once when authorised, after a request when not
    // determined, else failed gets the reason.
    void withAccess(QObject *context, const QString &operation, std::function<void()> work,
                    std::function<void(const PhotoLibraryError &)> failed);

    std::optional<PhotoAuthorizationStatus> m_answered;
};

/*
 * Tests PhotoLibrary against a folder tree that PhotoFixture installs. Subfolders become albums,
 * and the root's own pictures form the saved-photos album. Assets give upright full images and
 * square, cached thumbnails. Each read is asynchronous, so the fixture's collect helper routes the
 * success or failure callback into an Outcome and spins the event loop until one fires. The access
 * state that install writes decides whether a listing proceeds, prompts or fails.
 * PlatformRecorder's call names show which of those steps ran.
 */
#include "platform/config.h"
#include "platform/photolibrary.h"
#include "platform/platformrecorder.h"
#include "platform/settingsfile.h"
#include "support/photofixture.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <optional>

namespace {

// done is set by whichever callback fires; error stays empty on success, and albums or assets stay
// empty on failure.
struct Outcome
{
    bool done = false;
    QList<PhotoAlbum> albums;
    QList<PhotoAsset> assets;
    std::optional<PhotoLibraryError> error;
};

class PhotoLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fixture.isValid());
        // The recorder is cleared after install, so each test sees only its own library calls.
        fixture.install();
        PlatformRecorder::shared().clear();
    }
    void TearDown() override
    {
        PhotoFixture::uninstall();
        // An answered request writes the state for later runs.
        SettingsFile::instance().remove(QLatin1String(Config::PhotoLibraryAccess));
    }

    PhotoLibrary &library() { return PhotoLibrary::shared(); }

    // Starts a read that fills the outcome and waits for it.
    static Outcome collect(const std::function<void(Outcome &, std::function<void(const PhotoLibraryError &)>)> &start)
    {
        // Outcome lives on this frame; both lambdas capture it by reference and may only fire
        // inside the waitUntil below.
        Outcome outcome;
        start(outcome, [&outcome](const PhotoLibraryError &error) {
            outcome.error = error;
            outcome.done = true;
        });
        // The result of waitUntil is ignored; callers ASSERT on done, so a timeout appears as a
        // failed assertion rather than a hang.
        waitUntil([&] { return outcome.done; });
        return outcome;
    }

    Outcome groups()
    {
        // A null context ties the callbacks to no object's lifetime.
        return collect([this](Outcome &outcome, auto failed) {
            library().enumerateGroups(
                nullptr,
                [&outcome](const QList<PhotoAlbum> &albums) {
                    outcome.albums = albums;
                    outcome.done = true;
                },
                failed);
        });
    }

    Outcome assetsOf(const PhotoAlbum &album)
    {
        return collect([this, &album](Outcome &outcome, auto failed) {
            library().enumerateAssets(
                album, nullptr,
                [&outcome](const QList<PhotoAsset> &assets) {
                    outcome.assets = assets;
                    outcome.done = true;
                },
                failed);
        });
    }

    // Runs a full group listing on every call; an unknown name yields a default-constructed
    // PhotoAlbum.
    PhotoAlbum album(const QString &name)
    {
        const Outcome outcome = groups();
        for (const PhotoAlbum &album : outcome.albums) {
            if (album.name == name)
                return album;
        }
        return {};
    }

    PhotoFixture fixture;
};

TEST_F(PhotoLibraryTest, SubFoldersAreAlbumsAndTheRootsOwnPicturesTheSavedPhotos)
{
    const Outcome outcome = groups();
    ASSERT_TRUE(outcome.done);
    ASSERT_FALSE(outcome.error);
    struct Row
    {
        QString name;
        PhotoAlbumType type;
        int count;
        QString poster;
    };
    // Albums by their names in Chinese order, the saved photos last; a nested folder, hidden
    // files, a text file and a file that only claims to be a JPEG are no photos.
    const QList<Row> expected = {
        {QStringLiteral("截图"), PhotoAlbumType::Album, 1, QStringLiteral("截图/screen.png")},
        {QStringLiteral("空相册"), PhotoAlbumType::Album, 0, QString()},
        {QStringLiteral("旅行"), PhotoAlbumType::Album, 2, QStringLiteral("旅行/beach.png")},
        {QStringLiteral("相机胶卷"), PhotoAlbumType::SavedPhotos, 9, QStringLiteral("IMG_0009.png")},
    };
    // The loop pairs albums and rows by index, so both the count and the order must match.
    ASSERT_EQ(outcome.albums.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const PhotoAlbum &album = outcome.albums.at(i);
        const Row &row = expected.at(i);
        SCOPED_TRACE(row.name.toStdString());
        EXPECT_EQ(album.name, row.name);
        EXPECT_EQ(album.type, row.type);
        EXPECT_EQ(album.numberOfAssets, row.count);
        // An empty album has no poster: both the asset and its image are invalid or null.
        if (row.poster.isEmpty()) {
            EXPECT_FALSE(album.poster.isValid());
            EXPECT_TRUE(album.posterImage().isNull());
        } else {
            EXPECT_EQ(album.poster.path(), fixture.filePath(row.poster)) << "the newest picture stands for the album";
            // The poster image has the same 150 x 150 size as a thumbnail.
            EXPECT_EQ(album.posterImage().size(), QSize(150, 150));
        }
    }
    // With the fixture's default state, the listing is the only recorded call.
    EXPECT_EQ(PlatformRecorder::shared().callNames(QStringLiteral("PhotoLibrary")),
              QStringList{QStringLiteral("PhotoLibrary.enumerateGroups")})
        << "authorised: no access request";
}

TEST_F(PhotoLibraryTest, AnAlbumListsItsPicturesByNameWithTheirDates)
{
    const Outcome outcome = assetsOf(album(QStringLiteral("相机胶卷")));
    ASSERT_TRUE(outcome.done);
    ASSERT_EQ(outcome.assets.size(), 9);
    for (int i = 0; i < 9; ++i) {
        // Pads to four digits: i = 0 gives IMG_0001.png and i = 8 gives IMG_0009.png, so list
        // position equals name order.
        const QString name = QStringLiteral("IMG_%1.png").arg(i + 1, 4, 10, QLatin1Char('0'));
        const PhotoAsset &asset = outcome.assets.at(i);
        EXPECT_EQ(asset.path(), fixture.filePath(name));
        EXPECT_EQ(asset.url(), QUrl::fromLocalFile(fixture.filePath(name)));
        EXPECT_EQ(asset.date(), PhotoFixture::dateOf(name)) << name.toStdString();
    }
    // Equal when they name the same file, whatever object holds them.
    EXPECT_EQ(outcome.assets.at(2), PhotoAsset(fixture.filePath(QStringLiteral("IMG_0003.png")), QDateTime()));
    EXPECT_FALSE(outcome.assets.at(2) == outcome.assets.at(3));
}

TEST_F(PhotoLibraryTest, PicturesComeUprightAndThumbnailsSquare)
{
    const Outcome outcome = assetsOf(album(QStringLiteral("旅行")));
    ASSERT_EQ(outcome.assets.size(), 2);
    // Index 1 relies on name order: beach.png sorts before tower.jpg.
    const PhotoAsset tower = outcome.assets.at(1);
    ASSERT_TRUE(tower.path().endsWith(QLatin1String("tower.jpg")));

    // Stored 80 x 40 on its side, with the red band on the left; upright it stands 40 x 80
    // with the band on top.
    const QImage full = tower.fullResolutionImage();
    // Width and height are swapped against the stored 80 x 40, so the stored orientation was
    // applied.
    ASSERT_EQ(full.size(), QSize(40, 80));
    // Sample points: (20, 5) lies in the top band and must be red; (20, 70) lies near the bottom
    // and must not be.
    EXPECT_GT(full.pixelColor(20, 5).red(), 200);
    EXPECT_LT(full.pixelColor(20, 70).red(), 100);
    EXPECT_EQ(tower.fullScreenImage().size(), QSize(40, 80)) << "a small picture is not scaled up";

    // The thumbnail: the upright picture covering 150 x 150, cut from the middle (green).
    const QImage thumbnail = tower.thumbnail();
    ASSERT_EQ(thumbnail.size(), QSize(150, 150));
    // The centre pixel of the crop is green and not red, so the square was cut from the middle and
    // not from the red band.
    EXPECT_GT(thumbnail.pixelColor(75, 75).green(), 150);
    EXPECT_LT(thumbnail.pixelColor(75, 75).red(), 100);
    // An equal cacheKey means the second call returned the same image data instead of rendering
    // again.
    EXPECT_EQ(tower.thumbnail().cacheKey(), thumbnail.cacheKey()) << "made once";

    // An undecodable file gives a null thumbnail, and a default asset gives a null full-screen
    // image.
    EXPECT_TRUE(PhotoAsset(fixture.filePath(QStringLiteral("broken.jpg")), QDateTime()).thumbnail().isNull());
    EXPECT_TRUE(PhotoAsset().fullScreenImage().isNull());
}

TEST_F(PhotoLibraryTest, AccessStatesDecideWhetherTheAlbumsAreRead)
{
    struct Case
    {
        const char *name;
        QString state;
        QString answer;
        bool listed;
        PhotoAuthorizationStatus after;
        int errorCode;
        QStringList calls;
    };
    const QString listing = QStringLiteral("PhotoLibrary.enumerateGroups");
    const QString request = QStringLiteral("PhotoLibrary.requestAccess");
    const QString answered = QStringLiteral("PhotoLibrary.accessAnswered");
    const QString refused = QStringLiteral("PhotoLibrary.refused");
    // Each row gives the stored state, the answer a prompt would give, whether albums come back,
    // the status afterwards, the error code (0 when listed) and the recorded calls in order. An
    // authorised state ignores a denying answer. Restricted and denied states refuse without
    // prompting, even when the answer would grant. An unrecognised state acts as notDetermined.
    const QList<Case> cases = {
        {"authorised", "authorized", "denied", true, PhotoAuthorizationStatus::Authorized, 0, {listing}},
        {"restricted",
         "restricted",
         "granted",
         false,
         PhotoAuthorizationStatus::Restricted,
         PhotoLibraryError::AccessRestricted,
         {listing, refused}},
        {"denied",
         "denied",
         "granted",
         false,
         PhotoAuthorizationStatus::Denied,
         PhotoLibraryError::AccessDenied,
         {listing, refused}},
        {"not determined, granted",
         "notDetermined",
         "granted",
         true,
         PhotoAuthorizationStatus::Authorized,
         0,
         {listing, request, answered}},
        {"not determined, denied",
         "notDetermined",
         "denied",
         false,
         PhotoAuthorizationStatus::Denied,
         PhotoLibraryError::AccessDenied,
         {listing, request, answered, refused}},
        {"an unknown state is not determined",
         "maybe",
         "granted",
         true,
         PhotoAuthorizationStatus::Authorized,
         0,
         {listing, request, answered}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Reinstalling per case sets a fresh state and answer; clearing afterwards keeps only this
        // case's calls.
        fixture.install(c.state, c.answer);
        PlatformRecorder::shared().clear();
        const Outcome outcome = groups();
        ASSERT_TRUE(outcome.done);
        // Success and failure exclude each other: a case either lists albums or fails with
        // errorCode.
        EXPECT_EQ(!outcome.albums.isEmpty(), c.listed);
        EXPECT_EQ(outcome.error.has_value(), !c.listed);
        if (outcome.error) {
            EXPECT_EQ(outcome.error->code, c.errorCode);
        }
        EXPECT_EQ(library().authorizationStatus(), c.after);
        EXPECT_EQ(PlatformRecorder::shared().callNames(QStringLiteral("PhotoLibrary")), c.calls);
    }
}

TEST_F(PhotoLibraryTest, ARequestIsAnsweredOnTheNextTurnAndTheAnswerKept)
{
    fixture.install(QStringLiteral("notDetermined"), QStringLiteral("granted"));
    std::optional<bool> answer;
    library().requestAccess(nullptr, [&answer](bool granted) { answer = granted; });
    // The callback is deferred to a later event-loop turn, even though the answer is already
    // fixed.
    EXPECT_FALSE(answer) << "no answer inside the call";
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
    EXPECT_EQ(SettingsFile::instance().value(QLatin1String(Config::PhotoLibraryAccess)).toString(),
              QStringLiteral("authorized"))
        << "the answer holds for later runs";

    // A settled state is answered as it stands; the answer setting no longer counts.
    Config::instance().setOverride(QLatin1String(Config::PhotoLibraryAccessAnswer), QStringLiteral("denied"));
    // The override just above would deny if a prompt were made, so a true answer shows that the
    // stored "authorized" decided it.
    answer.reset();
    library().requestAccess(nullptr, [&answer](bool granted) { answer = granted; });
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);

    // Nothing reaches a context that has gone.
    fixture.install(QStringLiteral("notDetermined"), QStringLiteral("granted"));
    bool called = false;
    // Both calls are bound to a context deleted before the event loop runs; the 200 ms wait gives
    // any queued delivery the chance to wrongly fire.
    auto *context = new QObject;
    library().requestAccess(context, [&called](bool) { called = true; });
    library().enumerateGroups(
        context, [&called](const QList<PhotoAlbum> &) { called = true; },
        [&called](const PhotoLibraryError &) { called = true; });
    delete context;
    QTest::qWait(200);
    EXPECT_FALSE(called);
}

TEST_F(PhotoLibraryTest, SavingAPictureAddsItToTheSavedPhotos)
{
    struct Case
    {
        const char *name;
        QString state;
        QImage image;
        int errorCode;
        int savedPhotos;
    };
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    // The saved-photos album starts with 9 pictures, and only a successful save raises the count
    // to 10.
    const QList<Case> cases = {
        {"no picture", "authorized", QImage(), PhotoLibraryError::NoImage, 9},
        {"access denied", "denied", picture, PhotoLibraryError::AccessDenied, 9},
        {"a picture", "authorized", picture, 0, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fixture.install(c.state);
        std::optional<std::pair<QUrl, std::optional<PhotoLibraryError>>> result;
        library().writeImageToSavedPhotosAlbum(
            c.image, nullptr,
            [&result](const QUrl &url, std::optional<PhotoLibraryError> error) { result.emplace(url, error); });
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
        // A missing error is read as code 0 to compare with c.errorCode; a URL comes back only on
        // success.
        EXPECT_EQ(result->second ? result->second->code : 0, c.errorCode);
        EXPECT_EQ(result->first.isEmpty(), c.errorCode != 0);
        if (!result->first.isEmpty()) {
            // The file behind the returned URL decodes to the saved picture's 30 x 20 size.
            EXPECT_EQ(QImage(result->first.toLocalFile()).size(), QSize(30, 20));
        }
        // Reinstalling with the default state lets album() list even after the denied case; the
        // expected 10 shows install leaves the saved file in place.
        fixture.install();
        EXPECT_EQ(album(QStringLiteral("相机胶卷")).numberOfAssets, c.savedPhotos);
    }
}

TEST_F(PhotoLibraryTest, WithoutAFolderSettingTheDesktopsPicturesFolderServes)
{
    // An empty folder setting falls back to the desktop's writable Pictures location.
    Config::instance().setOverride(QLatin1String(Config::PhotoLibraryFolder), QString());
    EXPECT_EQ(library().rootFolder(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    // A folder that does not exist still has its (empty) saved photos.
    Config::instance().setOverride(QLatin1String(Config::PhotoLibraryFolder), fixture.filePath(QStringLiteral("none")));
    // A missing folder still lists successfully, with only the saved-photos album and zero
    // pictures.
    const Outcome outcome = groups();
    ASSERT_EQ(outcome.albums.size(), 1);
    EXPECT_EQ(outcome.albums.first().type, PhotoAlbumType::SavedPhotos);
    EXPECT_EQ(outcome.albums.first().numberOfAssets, 0);
}

} // namespace

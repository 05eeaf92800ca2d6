/*
 * Exercises the image view against a stub service. It covers loading a web address over a
 * placeholder, the tap report sent to a registered target, dimming on press, corner clipping with
 * mask pictures, and the two caches behind downloads. SetUp points the shared loader at a disk
 * folder of this process, empties both its caches and builds one 80 x 60 view with a target
 * registered; most tests use that view. Downloads are awaited through the imageLoaded or
 * downloadedImageShown signals. Results are read back by grabbing the view's pixels.
 */
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/remoteimageloader.h"
#include "foundation/screenkit/rzimageview.h"
#include "foundation/service/requestsigner.h"
#include "foundation/util/imagecache.h"
#include "platform/notificationcenter.h"
#include "support/gestures.h"
#include "support/servicetesting.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGraphicsOpacityEffect>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

// A solid pixmap; its cache key lets a test check that the view holds this very pixmap.
QPixmap plain(const QSize &size, const QColor &color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

QColor colourAt(QWidget *view, QPoint at)
{
    // Renders the widget as it is drawn now, so a picture still loading shows as the placeholder.
    return view->grab().toImage().pixelColor(at);
}

QColor centreColour(QWidget *view)
{
    return colourAt(view, view->rect().center());
}

// Receives the taps of the image views.
class TapTarget final : public QObject
{
    Q_OBJECT

public:
    // Records each tap's info map, in order.
    void touchUpInside(const QVariantMap &info) { taps.append(info); }
    QList<QVariantMap> taps;
};

class RZImageViewTest : public StubServiceTest
{
protected:
    void SetUp() override
    {
        StubServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        // A disk cache of this process's own: other test programs clear theirs meanwhile.
        RemoteImageLoader::shared().setDiskCacheFolder(TestEnvironment::temporaryPath()
                                                       + QStringLiteral("/remote-images"));
        // Both caches are emptied, so every test downloads from the stub and the disk size starts
        // at 0.
        RemoteImageLoader::shared().clearMemory();
        RemoteImageLoader::shared().clearDisk();
        window.show();
        view = new RZImageView(QRect(40, 100, 80, 60), &window);
        view->show();
        // Each tap hands the target a map whose keys depend on what the view has stored.
        view->addRZImageViewTouchUpinsideSelector(&TapTarget::touchUpInside, &target);
    }

    QUrl imageUrl(const QString &name) const { return sharedStub().url(QStringLiteral("__images/") + name); }
    qsizetype requestsFor(const QString &name)
    {
        // The number of requests the stub has seen for that picture.
        return sharedStub().requests(QStringLiteral("__images/") + name).size();
    }

    PhoneWindow window;
    TapTarget target;
    QPointer<RZImageView> view;
    // Same size as the view and gray, so the centre pixel tells whether it is still shown.
    const QPixmap placeholder = plain(QSize(80, 60), Qt::gray);
};

TEST_F(RZImageViewTest, ShowsThePlaceholderThenTheLastAddressesPicture)
{
    struct Case
    {
        const char *name;
        QStringList addresses; // set one after the other
        QColor shown;
    };
    const QList<Case> cases = {
        {"placeholder then the picture", {"red.png"}, Qt::red},
        {"A then B: B shows", {"red.png", "blue.png"}, Qt::blue},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied per case, so each address must be fetched and the placeholder shows until it
        // arrives.
        RemoteImageLoader::shared().clearMemory();
        RemoteImageLoader::shared().clearDisk();
        target.taps.clear();
        QSignalSpy loaded(view.data(), &ImageView::imageLoaded);
        for (const QString &name : c.addresses)
            view->setImageWithMVURL(imageUrl(name), placeholder);
        EXPECT_EQ(centreColour(view), QColor(Qt::gray)) << "the placeholder shows first";
        ASSERT_TRUE(waitUntil([&] { return !loaded.isEmpty(); }));
        QTest::qWait(100); // a slower earlier picture must not come in on top
        EXPECT_EQ(centreColour(view), c.shown);
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, 30));
        ASSERT_EQ(target.taps.size(), 1);
        // The reported address follows the latest call, not the first.
        EXPECT_EQ(target.taps.first().value(RZImageViewExternKeyImageURL).toUrl(), imageUrl(c.addresses.last()))
            << "the target learns the address shown now";
    }
}

TEST_F(RZImageViewTest, AddressesThatAreNoWebAddressesKeepThePlaceholderAndLoadNothing)
{
    struct Case
    {
        const char *name;
        QUrl url;
    };
    const QList<Case> cases = {
        {"missing", QUrl()},
        {"blank", QUrl(QStringLiteral("   "))},
        {"a local file", QUrl::fromLocalFile(TestEnvironment::temporaryPath() + QStringLiteral("/secret.png"))},
        {"another scheme", QUrl(QStringLiteral("ftp://127.0.0.1/red.png"))},
        {"a resource", QUrl(QStringLiteral("qrc:/bundle/images/focusLoading@2x.png"))},
    };
    // A real local file, so showing it would turn the view green instead of the gray placeholder.
    plain(QSize(10, 10), Qt::green).save(TestEnvironment::temporaryPath() + QStringLiteral("/secret.png"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        view->setImageWithMVURL(c.url, placeholder);
        // Turned away before any load starts, so the view is not loading even straight away.
        EXPECT_FALSE(view->isLoading());
        QTest::qWait(50);
        // Comparing the cache key, not the colour, shows the placeholder pixmap itself is kept.
        EXPECT_EQ(view->image().cacheKey(), placeholder.cacheKey());
        view->loadImageFromURL(c.url);
        // The view's own download path refuses these addresses as well.
        EXPECT_FALSE(view->isDownloading());
    }
    // Passes when the key is absent or holds a non-empty address.
    EXPECT_FALSE(view->allInfoDic().contains(RZImageViewExternKeyImageURL)
                 && view->allInfoDic().value(RZImageViewExternKeyImageURL).toUrl().isEmpty())
        << "a missing address is never handed over as what the view shows";
    // Covers every case above, including the ftp address on the local machine.
    EXPECT_TRUE(sharedStub().requests().isEmpty()) << "no request reached the service";
}

TEST_F(RZImageViewTest, TapsReachTheTargetOnlyWhenTheyEndInsideTheView)
{
    view->setTag(3);
    struct Case
    {
        const char *name;
        QPoint press;
        QPoint release;
        int taps;
    };
    // The view is 80 x 60.
    const QList<Case> cases = {
        {"centre", {40, 30}, {40, 30}, 1},
        {"on the right edge", {79, 30}, {80, 30}, 1},
        {"1 point beyond the right edge", {79, 30}, {81, 30}, 0},
        {"1 point beyond the bottom", {40, 59}, {40, 61}, 0},
        {"1 point above the top", {40, 0}, {40, -1}, 0},
        {"1 point left of the view", {0, 30}, {-1, 30}, 0},
    };
    // Only the release point decides. A release at x 80, on the right edge, still counts, while x
    // 81, y 61, y -1 and x -1 do not.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        target.taps.clear();
        QTest::mousePress(view, Qt::LeftButton, {}, c.press);
        QTest::mouseRelease(view, Qt::LeftButton, {}, c.release);
        ASSERT_EQ(target.taps.size(), c.taps);
        if (c.taps) {
            // The tag set above comes back under RZImageViewExternKeyIndexTag.
            EXPECT_EQ(target.taps.first().value(RZImageViewExternKeyIndexTag).toLongLong(), 3);
        }
    }
}

TEST_F(RZImageViewTest, TheInfoDictionaryHoldsWhatWasStored)
{
    struct Case
    {
        const char *name;
        std::function<void(RZImageView *)> setUp;
        QStringList keys;
    };
    // A key appears only when its value was set: the address after setImageWithMVURL, the tag
    // after setTag, the caller's map after setImageInfo.
    const QList<Case> cases = {
        {"nothing stored: an empty dictionary", [](RZImageView *) {}, {}},
        {"an address but no tag",
         [this](RZImageView *v) { v->setImageWithMVURL(imageUrl(QStringLiteral("red.png"))); },
         {RZImageViewExternKeyImageURL}},
        {"a tag and the caller's dictionary",
         [](RZImageView *v) {
             v->setTag(666);
             v->setImageInfo({{QStringLiteral("slot"), 2}});
         },
         {RZImageViewExternKeyIndexTag, RZImageViewExternKeyInfoDic}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh view per case, so nothing set by an earlier case shows up.
        auto *one = new RZImageView(QRect(0, 0, 50, 50), &window);
        one->show();
        TapTarget receiver;
        one->addRZImageViewTouchUpinsideSelector(&TapTarget::touchUpInside, &receiver);
        c.setUp(one);
        QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(25, 25));
        ASSERT_EQ(receiver.taps.size(), 1);
        // Both sides are sorted so the comparison ignores key order.
        QStringList keys = receiver.taps.first().keys();
        keys.sort();
        QStringList expected = c.keys;
        expected.sort();
        EXPECT_EQ(keys, expected);
        // Deleted before the receiver on the stack goes out of scope.
        delete one;
    }
    // On the fixture's view, the caller's map arrives nested under RZImageViewExternKeyInfoDic.
    view->setImageInfo({{QStringLiteral("slot"), 2}});
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_EQ(target.taps.size(), 1);
    EXPECT_EQ(target.taps.first().value(RZImageViewExternKeyInfoDic).toMap().value(QStringLiteral("slot")).toInt(), 2);
}

TEST_F(RZImageViewTest, AGoneTargetGetsNothingAndTheViewDimsOnlyWhenAsked)
{
    {
        // Destroyed at the end of this block while the view is still registered with it.
        TapTarget shortLived;
        view->addRZImageViewTouchUpinsideSelector(&TapTarget::touchUpInside, &shortLived);
    }
    // The view no longer reports the destroyed target.
    EXPECT_EQ(view->destTarget(), nullptr);
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 10)); // must not reach a dead object

    for (const bool changeAlpha : {false, true}) {
        SCOPED_TRACE(changeAlpha ? "dimming" : "not dimming");
        view->setChangeAlpha(changeAlpha);
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 10));
        // Dimming is an opacity effect on the view, present only while it is pressed.
        auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
        EXPECT_EQ(effect != nullptr, changeAlpha);
        if (effect) {
            EXPECT_DOUBLE_EQ(effect->opacity(), 0.5);
        }
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(10, 10));
        // Release removes the effect in both cases.
        EXPECT_EQ(view->graphicsEffect(), nullptr);
    }
}

TEST_F(RZImageViewTest, CornersAreClippedAndMaskPicturesSitOnTop)
{
    view->setImage(plain(QSize(400, 400), Qt::red));
    view->addMVMaskImage(plain(QSize(20, 10), Qt::white));
    view->addMVMaskImage(plain(QSize(200, 20), Qt::blue));
    // 20 x 10 fits, so it is centred: x = (80 - 20) / 2 = 30 and y = (60 - 10) / 2 = 25. 200 x 20
    // is wider than 80, so it takes the whole view.
    EXPECT_EQ(view->maskImageFrames(), (QList<QRectF>{QRectF(30, 25, 20, 10), QRectF(0, 0, 80, 60)}))
        << "centred when it fits, filling the view when not";
    const QImage pixels = view->grab().toImage();
    EXPECT_EQ(pixels.pixelColor(0, 0).alpha(), 0) << "the corner is cut, mask included";
    EXPECT_EQ(pixels.pixelColor(79, 59).alpha(), 0);
    // The second mask is drawn over both the image and the first mask.
    EXPECT_EQ(pixels.pixelColor(40, 30), QColor(Qt::blue));
}

TEST_F(RZImageViewTest, ItsOwnDownloadFillsAndThenReadsTheImageCache)
{
    XQImageCache *cache = XQImageCache::sharedInstance();
    const QUrl red = imageUrl(QStringLiteral("red.png"));
    // The image cache keys its entries by the fully encoded address.
    const QString key = red.toString(QUrl::FullyEncoded);
    // Removing the stored file and sending a memory warning empties both layers, so the first load
    // must come from the service.
    QFile::remove(cache->pathToFile(XQImageCache::keyForURL(key)));
    cache->didReceiveMemoryWarning({});

    QSignalSpy shown(view.data(), &RZImageView::downloadedImageShown);
    view->loadImageFromURL(red);
    // Set as soon as the request is made.
    EXPECT_TRUE(view->isDownloading());
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 1; }));
    EXPECT_EQ(centreColour(view), QColor(Qt::red));
    ASSERT_TRUE(cache->cacheDictionary().contains(key));
    const std::optional<QByteArray> stored = cache->dataForKey(key);
    ASSERT_TRUE(stored);
    // red.png as served is 80 x 40.
    EXPECT_EQ(QImage::fromData(*stored).size(), QSize(80, 40));
    EXPECT_EQ(cache->cacheDictionary().value(key).imageSize(), quint64(stored->size()))
        << "kept in memory with the length of its bytes";

    // Now the service sends another picture for the address: the cache's answers.
    QImage blue(10, 10, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray bluePng;
    QBuffer buffer(&bluePng);
    buffer.open(QIODevice::WriteOnly);
    blue.save(&buffer, "PNG");
    // From here on, the stub answers the red.png path with a 10 x 10 blue PNG.
    ASSERT_TRUE(
        sharedStub().setFault(QStringLiteral("__images/red.png"),
                              {{"contentType", "image/png"}, {"bodyBase64", QString::fromLatin1(bluePng.toBase64())}}));
    auto *second = new RZImageView(QRect(0, 0, 40, 40), &window);
    QSignalSpy secondShown(second, &RZImageView::downloadedImageShown);
    // A second view for the same address should be served from the cache.
    second->loadImageFromURL(red);
    ASSERT_TRUE(waitUntil([&] { return secondShown.size() == 1; }));
    EXPECT_EQ(second->image().toImage().size(), QSize(80, 40)) << "the cached picture, not the new bytes";
    // The stub serves red.png normally again.
    sharedStub().clearFault(QStringLiteral("__images/red.png"));

    // A failed download or an answer that is no picture leaves the picture and the cache alone.
    struct Case
    {
        const char *name;
        QString path;
    };
    const QList<Case> failures = {
        {"not found", QStringLiteral("missing.png")},
        {"not a picture", QStringLiteral("broken.png")},
    };
    for (const Case &c : failures) {
        SCOPED_TRACE(c.name);
        const QUrl url = imageUrl(c.path);
        view->loadImageFromURL(url);
        // Waits for the download to end, then 50 ms more for anything that still follows it.
        ASSERT_TRUE(waitUntil([&] { return !view->isDownloading(); }));
        QTest::qWait(50);
        EXPECT_EQ(centreColour(view), QColor(Qt::red));
        // A failed address leaves neither stored bytes nor a memory entry.
        EXPECT_FALSE(cache->dataForKey(url.toString(QUrl::FullyEncoded)));
        EXPECT_FALSE(cache->cacheDictionary().contains(url.toString(QUrl::FullyEncoded)));
    }
    // Only the first, successful download emitted downloadedImageShown.
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(RZImageViewTest, TheDiskCacheSizeCountsTheDownloadsUntilCleared)
{
    RemoteImageLoader &loader = RemoteImageLoader::shared();
    // 0 because SetUp emptied the disk folder.
    EXPECT_EQ(loader.diskCacheSize(), 0);
    QSignalSpy loaded(view.data(), &ImageView::imageLoaded);
    view->setImageWithMVURL(imageUrl(QStringLiteral("red.png")), placeholder);
    ASSERT_TRUE(waitUntil([&] { return loaded.size() == 1; }));
    // Awaited separately, since the disk may be written after imageLoaded fires.
    ASSERT_TRUE(waitUntil([&] { return loader.diskCacheSize() > 0; }));
    const qint64 one = loader.diskCacheSize();
    view->setImageWithMVURL(imageUrl(QStringLiteral("blue.png")), placeholder);
    ASSERT_TRUE(waitUntil([&] { return loaded.size() == 2; }));
    // The second picture adds to the size rather than replacing the first.
    ASSERT_TRUE(waitUntil([&] { return loader.diskCacheSize() > one; }));
    loader.clearDisk();
    EXPECT_EQ(loader.diskCacheSize(), 0);
}

// Every picture the demo member's home data names is served, so the screens show them in a run.
TEST_F(RZImageViewTest, EveryPictureOfTheDemoMemberLoads)
{
    QVariantMap member{{"userid", "10086"}, {"phone_id", "ab12"}};
    // The member's id and phone id are passed through md5() before being posted.
    const QVariantMap answer = postAndWait(QStringLiteral("user/load_home"), md5(member));
    QStringList addresses;
    // Walks maps and lists to any depth and keeps each string that contains "/images/".
    const std::function<void(const QVariant &)> collect = [&](const QVariant &value) {
        if (value.typeId() == QMetaType::QVariantMap) {
            for (const QVariant &each : value.toMap())
                collect(each);
        } else if (value.typeId() == QMetaType::QVariantList) {
            for (const QVariant &each : value.toList())
                collect(each);
        } else if (value.toString().contains(QLatin1String("/images/"))) {
            addresses.append(value.toString());
        }
    };
    collect(answer.value(QStringLiteral("data")));
    QStringList names;
    for (const QString &address : std::as_const(addresses))
        names.append(QUrl(address).fileName());
    names.sort();
    // Exactly these seven, so a missing, extra or repeated picture fails.
    EXPECT_EQ(names, (QStringList{"auth_301.png", "auth_303.png", "head_10086.png", "idc_1.png", "idc_2.png",
                                  "lev_301.png", "lev_303.png"}));
    for (const QString &address : std::as_const(addresses)) {
        SCOPED_TRACE(address.toStdString());
        // Has no parent and goes out of scope after each address.
        RZImageView one(QRect(0, 0, 60, 60));
        QSignalSpy loaded(&one, &ImageView::imageLoaded);
        one.setImageWithMVURL(QUrl(address), placeholder);
        ASSERT_TRUE(waitUntil([&] { return loaded.size() == 1; }));
        // Each address must load, with imageLoaded's second argument true and a picture other than
        // the placeholder shown.
        EXPECT_TRUE(loaded.first().at(1).toBool());
        EXPECT_NE(one.image().cacheKey(), placeholder.cacheKey());
    }
}

} // namespace

#include "test_rzimageview.moc"

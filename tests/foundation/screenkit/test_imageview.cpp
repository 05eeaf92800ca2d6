/*
 * Tests ImageView's placement maths, rounded-corner clipping, remote loading through
 * RemoteImageLoader against a local stub server, and bundleImage lookup of scaled PNG and SVG
 * files. The helpers build solid pixmaps and sample the centre pixel of a grabbed view, so the
 * tests check what is drawn rather than internal state. RemoteImageTest starts the shared stub if
 * it is not running, resets it, and empties the loader's memory and disk caches before each test,
 * so request counts and cache hits start from nothing. The gallery test saves the four content
 * modes side by side.
 */
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/imageview.h"
#include "foundation/screenkit/phonewindow.h"
#include "foundation/screenkit/remoteimageloader.h"
#include "support/qtprinters.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

QPixmap plain(const QSize &size, const QColor &color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// Samples the middle pixel of the widget as it is actually painted.
QColor centreColour(ImageView *view)
{
    const QImage pixels = view->grab().toImage();
    return pixels.pixelColor(pixels.width() / 2, pixels.height() / 2);
}

TEST(ImageViewTest, ContentModesPlaceThePicture)
{
    const QRectF bounds(0, 0, 100, 50);
    struct Case
    {
        ImageView::ContentMode mode;
        QSizeF image;
        QRectF expected;
    };
    // Traced on a 100 by 50 frame. AspectFit scales 20x20 by min(5, 2.5) = 2.5 to 50x50, centred
    // at x 25. AspectFill scales by 5 to 100x100, giving y -25, and 400x100 by max(0.25, 0.5) to
    // 200x50, giving x -50. Center keeps 20x10 at (40, 20).
    const QList<Case> cases = {
        {ImageView::ContentMode::ScaleToFill, {20, 20}, {0, 0, 100, 50}},
        {ImageView::ContentMode::AspectFit, {20, 20}, {25, 0, 50, 50}},
        {ImageView::ContentMode::AspectFill, {20, 20}, {0, -25, 100, 100}},
        {ImageView::ContentMode::AspectFill, {400, 100}, {-50, 0, 200, 50}},
        {ImageView::ContentMode::Center, {20, 10}, {40, 20, 20, 10}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ImageView::targetRect(c.image, bounds, c.mode), c.expected);

    // Rounded corners clip the picture: a corner pixel stays empty.
    ImageView view(plain(QSize(60, 60), Qt::red));
    view.resize(60, 60);
    view.setContentMode(ImageView::ContentMode::AspectFill);
    view.setCornerRadius(10);
    const QImage pixels = view.grab().toImage();
    // The corner pixel falls outside the rounded clip, so it keeps zero alpha while the centre is
    // red.
    EXPECT_EQ(pixels.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(pixels.pixelColor(30, 30), QColor(Qt::red));
}

class RemoteImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Starts the stub only when it is not running, so one server serves every test.
        ASSERT_TRUE(sharedStub().isRunning() || sharedStub().start());
        sharedStub().reset();
        RemoteImageLoader::shared().clearMemory();
        RemoteImageLoader::shared().clearDisk();
        view.resize(80, 80);
        view.setContentMode(ImageView::ContentMode::AspectFit);
    }

    QUrl imageUrl(const QString &name) const { return sharedStub().url(QStringLiteral("__images/") + name); }

    ImageView view;
    const QPixmap placeholder = plain(QSize(80, 80), Qt::gray);
};

TEST_F(RemoteImageTest, LoadsOverHttpAndCachesInMemory)
{
    QSignalSpy loaded(&view, &ImageView::imageLoaded);
    view.setImageWithURL(imageUrl(QStringLiteral("red.png")), placeholder);
    EXPECT_TRUE(view.isLoading());
    // Loading has begun and the placeholder is drawn until the reply arrives.
    EXPECT_EQ(centreColour(&view), QColor(Qt::gray)) << "the placeholder shows first";
    ASSERT_TRUE(waitUntil([&] { return loaded.size() == 1; }));
    // The signal's second argument reports success; its first is the address, which the next test
    // checks.
    EXPECT_TRUE(loaded.at(0).at(1).toBool());
    EXPECT_EQ(view.image().size(), QSize(80, 40));
    EXPECT_EQ(centreColour(&view), QColor(Qt::red));

    // A second view of the same address is served from memory, without a request.
    const int requests = int(sharedStub().requests(QStringLiteral("__images/red.png")).size());
    ImageView second;
    second.setImageWithURL(imageUrl(QStringLiteral("red.png")), placeholder);
    // A memory hit sets the image at once, so the second view is never in the loading state.
    EXPECT_FALSE(second.isLoading());
    EXPECT_EQ(second.image().size(), QSize(80, 40));
    EXPECT_EQ(sharedStub().requests(QStringLiteral("__images/red.png")).size(), requests);
}

TEST_F(RemoteImageTest, TheLastAddressSetWins)
{
    // The first picture is held back; the second, set later, arrives first and must stay.
    ASSERT_TRUE(sharedStub().setFault(QStringLiteral("__images/red.png"),
                                      {{"action", "hold"}, {"times", 1}, {"contentType", "image/png"}}));
    QSignalSpy loaded(&view, &ImageView::imageLoaded);
    view.setImageWithURL(imageUrl(QStringLiteral("red.png")), placeholder);
    view.setImageWithURL(imageUrl(QStringLiteral("blue.png")), placeholder);
    ASSERT_TRUE(waitUntil([&] { return loaded.size() == 1; }));
    // Only blue.png has finished, and its signal is the only one so far.
    EXPECT_EQ(loaded.at(0).at(0).toUrl(), imageUrl(QStringLiteral("blue.png")));
    // Then the first one arrives.
    ASSERT_TRUE(waitUntil([] { return !sharedStub().requests(QStringLiteral("__images/red.png")).isEmpty(); }));
    ASSERT_TRUE(sharedStub().answerHeld());
    // Waits up to 3000 ms for red.png to land in the loader's cache; the view must still show blue
    // and emit no second signal, so the stale reply is dropped.
    EXPECT_TRUE(waitUntil(
        [&] { return !RemoteImageLoader::shared().cachedImage(imageUrl(QStringLiteral("red.png"))).isNull(); }, 3000));
    EXPECT_EQ(loaded.size(), 1);
    EXPECT_EQ(centreColour(&view), QColor(Qt::blue));
    EXPECT_EQ(view.imageURL(), imageUrl(QStringLiteral("blue.png")));
}

TEST_F(RemoteImageTest, FailuresAndForeignAddressesKeepThePlaceholder)
{
    struct Case
    {
        const char *name;
        QUrl url;
        bool requested;
    };
    const QString secret = TestEnvironment::temporaryPath() + QStringLiteral("/secret.png");
    plain(QSize(10, 10), Qt::green).save(secret);
    // Only the two stub addresses are fetched and end in a failed signal; every other kind of
    // address is refused without a request.
    const QList<Case> cases = {
        {"not a picture", imageUrl(QStringLiteral("broken.png")), true},
        {"no such picture", imageUrl(QStringLiteral("missing.png")), true},
        {"a local file", QUrl::fromLocalFile(secret), false},
        {"a resource", QUrl(QStringLiteral("qrc:/bundle/images/navigationBack.svg")), false},
        {"a data address", QUrl(QStringLiteral("data:image/png;base64,AAAA")), false},
        {"no address", QUrl(), false},
        {"text that is not an address", QUrl(QStringLiteral("图片")), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImageView one;
        one.resize(40, 40);
        QSignalSpy loaded(&one, &ImageView::imageLoaded);
        one.setImageWithURL(c.url, placeholder);
        EXPECT_EQ(one.isLoading(), c.requested);
        if (c.requested) {
            ASSERT_TRUE(waitUntil([&] { return loaded.size() == 1; }));
            EXPECT_FALSE(loaded.at(0).at(1).toBool());
        }
        // Equal cache keys show the view still holds the placeholder pixmap itself, not just a
        // picture that looks the same.
        EXPECT_EQ(one.image().cacheKey(), placeholder.cacheKey());
    }
}

TEST(ImageViewTest, Gallery)
{
    PhoneWindow window;
    window.show();
    // A picture with a marked centre, shown in each mode.
    QPixmap picture(QSize(120, 60));
    picture.fill(QColor(234, 39, 96));
    {
        QPainter p(&picture);
        // A 20x20 white square at (50, 20) sits exactly in the middle of the 120x60 picture: (120
        // - 20) / 2 and (60 - 20) / 2.
        p.fillRect(QRect(50, 20, 20, 20), Qt::white);
    }
    const QList<ImageView::ContentMode> modes = {ImageView::ContentMode::ScaleToFill, ImageView::ContentMode::AspectFit,
                                                 ImageView::ContentMode::AspectFill, ImageView::ContentMode::Center};
    for (int i = 0; i < modes.size(); ++i) {
        auto *view = new ImageView(picture, &window);
        // A two by two grid of 150-point views at a 175-point pitch.
        view->setGeometry(20 + (i % 2) * 175, 40 + (i / 2) * 175, 150, 150);
        view->setBackgroundColor(QColor(242, 242, 242));
        view->setContentMode(modes.at(i));
        // Only the AspectFill view gets rounded corners.
        view->setCornerRadius(i == 2 ? 4 : 0);
        view->show();
    }
    saveGallery(&window, QStringLiteral("image_view_modes"));
}

TEST(BundleImageTest, FindsPngsAtTheirScaleAndSvgs)
{
    const QString original = bundleImageFolder();
    QTemporaryDir dir;
    // All three PNGs are 20x10 points, stored at 1x, 2x and 3x pixel sizes.
    plain(QSize(20, 10), Qt::red).save(dir.filePath(QStringLiteral("plain.png")));
    plain(QSize(40, 20), Qt::red).save(dir.filePath(QStringLiteral("retina@2x.png")));
    plain(QSize(60, 30), Qt::red).save(dir.filePath(QStringLiteral("large@3x.png")));
    QFile svg(dir.filePath(QStringLiteral("drawn.svg")));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='30' height='12'><rect width='30' height='12' "
              "fill='red'/></svg>");
    svg.close();
    // A second copy of the SVG, carrying an @2x suffix in its file name.
    ASSERT_TRUE(
        QFile::copy(dir.filePath(QStringLiteral("drawn.svg")), dir.filePath(QStringLiteral("suffixed@2x.svg"))));
    setBundleImageFolder(dir.path());

    struct Case
    {
        QString name;
        QSizeF points;
        qreal ratio;
    };
    // A name without a suffix finds the scaled file, so "retina" loads the 40x20 @2x file as 20x10
    // points at ratio 2. The SVGs come at ratio 2 and 30x12 points whether or not the suffix is
    // written.
    const QList<Case> cases = {
        {"plain", {20, 10}, 1},     {"plain.png", {20, 10}, 1},   {"retina", {20, 10}, 2},
        {"retina@2x", {20, 10}, 2}, {"large", {20, 10}, 3},       {"drawn", {30, 12}, 2},
        {"drawn@2x", {30, 12}, 2},  {"suffixed@2x", {30, 12}, 2}, {"suffixed", {30, 12}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QPixmap image = bundleImage(c.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.deviceIndependentSize(), c.points);
        EXPECT_EQ(image.devicePixelRatio(), c.ratio);
    }
    // Both a missing name and an empty name give a null pixmap.
    EXPECT_TRUE(bundleImage(QStringLiteral("missing")).isNull());
    EXPECT_TRUE(bundleImage(QString()).isNull());
    setBundleImageFolder(original);

    // The application's own drawing of the back arrow.
    const QPixmap back = bundleImage(QStringLiteral("navigationBack@2x"));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.deviceIndependentSize(), QSizeF(61, 29));
}

} // namespace

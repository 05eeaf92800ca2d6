#include "account/twkstartviewcontoller.h"
#include "foundation/screenkit/activityindicatorview.h"
#include "foundation/screenkit/bundleimage.h"
#include "foundation/screenkit/imageview.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

// Where the start screen puts its spinner while a stored login is out, in screen points.
QRectF spinnerRect(const QSize &screen)
{
    return QRectF((screen.width() - 37) * 0.5, (screen.height() - 37) * 0.4, 37, 37);
}

bool isCoinColoured(QRgb pixel)
{
    // The rim and the face are gold; the halo and the character are whiter than the background.
    return qGreen(pixel) >= 90;
}

struct ScreenCase
{
    const char *name;
    QSize screen;
    qreal pixelRatio;
};

const ScreenCase kScreens[] = {
    {"320x480", {320, 480}, 2},    {"320x568", {320, 568}, 2},    {"375x667", {375, 667}, 2},
    {"414x736", {414, 736}, 3},    {"375x812", {375, 812}, 2},    {"768x1024", {768, 1024}, 2},
    {"320x480@1x", {320, 480}, 1}, {"320x568@1x", {320, 568}, 1}, {"375x667@1x", {375, 667}, 1},
    {"414x736@1x", {414, 736}, 1}, {"375x812@1x", {375, 812}, 1}, {"768x1024@1x", {768, 1024}, 1},
};

// The launch image of each screen, as the start screen shows it (aspect fill over the screen),
// holds nothing but its background where the spinner sits, with a margin of 4 points.
TEST(LaunchImage, TheSpinnersPlaceIsClearOfTheCoin)
{
    for (const ScreenCase &c : kScreens) {
        SCOPED_TRACE(c.name);
        const QPixmap pixmap = bundleImage(TWKStartViewContoller::launchImageName(c.screen, c.pixelRatio));
        ASSERT_FALSE(pixmap.isNull());
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_RGB32);
        const QRectF shown =
            ImageView::targetRect(pixmap.deviceIndependentSize(), QRectF(QPointF(0, 0), QSizeF(c.screen)),
                                  ImageView::ContentMode::AspectFill);
        const qreal pixelsPerPoint = image.width() / shown.width();
        const QRectF clear = spinnerRect(c.screen).adjusted(-4, -4, 4, 4);
        const QRect pixels = QRectF((clear.topLeft() - shown.topLeft()) * pixelsPerPoint, clear.size() * pixelsPerPoint)
                                 .toAlignedRect()
                                 .intersected(image.rect());
        ASSERT_FALSE(pixels.isEmpty());

        int coinPixels = 0;
        for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
            const QRgb first = image.pixel(pixels.left(), y);
            for (int x = pixels.left(); x <= pixels.right(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // The background is a vertical gradient: each row is one colour.
                const bool background = !isCoinColoured(pixel) && std::abs(qRed(pixel) - qRed(first)) <= 3
                                        && std::abs(qGreen(pixel) - qGreen(first)) <= 3
                                        && std::abs(qBlue(pixel) - qBlue(first)) <= 3;
                coinPixels += background ? 0 : 1;
            }
        }
        EXPECT_EQ(coinPixels, 0) << "in the pixels " << pixels.x() << "," << pixels.y() << " " << pixels.width() << "x"
                                 << pixels.height();

        // The coin is there, above the spinner.
        int gold = 0;
        for (int y = 0; y < pixels.top(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                gold += qRed(pixel) > 240 && qGreen(pixel) > 170 && qBlue(pixel) < 110 ? 1 : 0;
            }
        }
        EXPECT_GT(gold, 100);
    }
}

// Each launch image with the spinner where the start screen puts it.
TEST(LaunchImage, GalleryWithTheSpinner)
{
    for (const ScreenCase &c : kScreens) {
        SCOPED_TRACE(c.name);
        QWidget screen;
        screen.resize(c.screen);
        auto *splash =
            new ImageView(bundleImage(TWKStartViewContoller::launchImageName(c.screen, c.pixelRatio)), &screen);
        splash->setContentMode(ImageView::ContentMode::AspectFill);
        splash->setGeometry(QRect(QPoint(0, 0), c.screen));
        auto *progress = new ActivityIndicatorView(ActivityIndicatorView::Style::WhiteLarge, splash);
        progress->setColor(Qt::black);
        progress->setGeometry(spinnerRect(c.screen).toRect());
        progress->startAnimating();
        screen.show();
        EXPECT_FALSE(saveGallery(&screen, QStringLiteral("launch_image_%1").arg(QLatin1String(c.name))).isEmpty());
    }
}

} // namespace

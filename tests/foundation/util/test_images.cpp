/*
 * Exercises the image helpers on small synthetic pictures whose colours let each pixel's origin be
 * checked. Orientation tests compare fixOrientation three ways: against a hand-written table of
 * source positions, against the draw-with-transform path in resizedImage, and against Qt's own
 * reading of an Exif tag spliced into a JPEG. Further tests pin size arithmetic (fitting, halving
 * for upload, cropping, content modes, rotation, rounded corners), the base64 JPEG text round
 * trip, and the blur, which is matched against a slow three-pass box average. A table of
 * non-finite and huge geometry checks that each routine returns a null picture or a size within
 * the bitmap.
 */
#include "casename.h"
#include "centertesting.h"
#include "foundation/util/dataadditions.h"
#include "foundation/util/imageroutines.h"
#include "foundation/util/operatorcenter.h"
#include "support/testenvironment.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <functional>

namespace {

// A stored bitmap whose every pixel has its own colour, so any misplaced pixel shows.
QImage distinctPixels(int width, int height)
{
    // Each channel mixes x and y. For example, pixel (2, 1) is qRgb(130, 70, 109).
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(10 + 60 * x, 10 + 60 * y, 100 + x + 7 * y));
    return image;
}

// One row of the orientation table. Its lambda maps each shown pixel back to a stored pixel
// without using the code under test.
struct OrientationCase
{
    const char *name;
    ImageOrientation orientation;
    // Where the shown pixel (x, y) comes from in a stored bitmap of w x h.
    std::function<QPoint(int x, int y, int w, int h)> source;
};

class Orientation : public ::testing::TestWithParam<OrientationCase>
{};

TEST_P(Orientation, UprightPixelsComeFromTheRightPlace)
{
    const OrientationCase &c = GetParam();
    const QImage stored = distinctPixels(3, 2);
    const QImage upright = fixOrientation(stored, c.orientation);
    // Orientations that swap axes turn the 3 x 2 bitmap into 2 x 3, and the rest keep 3 x 2. For
    // example, with Right, shown (0, 0) comes from stored (0, h - 1) = (0, 1), the stored
    // bottom-left.
    const QSize shown = isTransposed(c.orientation) ? QSize(2, 3) : QSize(3, 2);
    ASSERT_EQ(upright.size(), shown);
    EXPECT_EQ(upright.devicePixelRatio(), 1.0);
    // Every shown pixel must equal the stored pixel the table names. Because the colours are
    // distinct, any swap or flip fails at that position.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            EXPECT_EQ(upright.pixel(x, y), stored.pixel(c.source(x, y, 3, 2))) << x << "," << y;
}

TEST_P(Orientation, TransformPathAgreesWithTheUprightPicture)
{
    // The context transform (origin bottom-left, y up) drawn at the shown size must give the
    // same picture as the upright one: two derivations of the same orientation table.
    const OrientationCase &c = GetParam();
    const QImage stored = distinctPixels(6, 4);
    const QImage expected = fixOrientation(stored, c.orientation);
    // resizedImage is asked for exactly displayedSize, so nothing is scaled. With
    // InterpolationQuality::None, each destination pixel is expected to equal one stored pixel.
    const QImage drawn =
        resizedImage(stored, c.orientation, displayedSize(stored, c.orientation), InterpolationQuality::None);
    ASSERT_EQ(drawn.size(), expected.size());
    // Only red, green and blue are compared. qRgb rebuilds the drawn pixel with full alpha, so the
    // drawn image's own alpha does not affect the check.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            EXPECT_EQ(qRgb(qRed(drawn.pixel(x, y)), qGreen(drawn.pixel(x, y)), qBlue(drawn.pixel(x, y))),
                      expected.pixel(x, y))
                << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    All, Orientation,
    ::testing::Values(OrientationCase{"up", ImageOrientation::Up, [](int x, int y, int, int) { return QPoint(x, y); }},
                      OrientationCase{"up mirrored", ImageOrientation::UpMirrored,
                                      [](int x, int y, int w, int) { return QPoint(w - 1 - x, y); }},
                      OrientationCase{"down", ImageOrientation::Down,
                                      [](int x, int y, int w, int h) { return QPoint(w - 1 - x, h - 1 - y); }},
                      OrientationCase{"down mirrored", ImageOrientation::DownMirrored,
                                      [](int x, int y, int, int h) { return QPoint(x, h - 1 - y); }},
                      OrientationCase{"right", ImageOrientation::Right,
                                      [](int x, int y, int, int h) { return QPoint(y, h - 1 - x); }},
                      OrientationCase{"left", ImageOrientation::Left,
                                      [](int x, int y, int w, int) { return QPoint(w - 1 - y, x); }},
                      OrientationCase{"left mirrored", ImageOrientation::LeftMirrored,
                                      [](int x, int y, int, int) { return QPoint(y, x); }},
                      OrientationCase{"right mirrored", ImageOrientation::RightMirrored,
                                      [](int x, int y, int w, int h) { return QPoint(w - 1 - y, h - 1 - x); }}),
    CaseName());

// A JPEG carrying an Exif orientation tag, written by hand around Qt's own JPEG.
QByteArray jpegWithExifOrientation(const QImage &image, quint16 orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Qt writes a plain JPEG at quality 100 first. The Exif segment is spliced into those bytes
    // afterwards.
    image.save(&buffer, "JPEG", 100);
    QByteArray tiff("MM\x00\x2a\x00\x00\x00\x08", 8);
    tiff += QByteArray("\x00\x01", 2);                         // one entry
    tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8); // orientation, SHORT, 1 value
    // The tag value goes high byte first, the same byte order used for every other field written
    // here.
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xff);
    tiff += QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    // The segment length counts its own two length bytes and the payload, but not the two bytes
    // before them, hence payload size + 2.
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xff\xe1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += payload;
    // The segment goes right after the first two bytes of Qt's JPEG, ahead of everything else Qt
    // wrote, so a reader meets it before the image data.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

TEST(OrientationFromFiles, MatchesQtsOwnReadingOfExif)
{
    // Four blocks of plain colour survive JPEG; their places tell the orientation.
    QImage quadrants(32, 16, QImage::Format_RGB32);
    QPainter painter(&quadrants);
    painter.fillRect(0, 0, 16, 8, Qt::red);
    painter.fillRect(16, 0, 16, 8, Qt::green);
    painter.fillRect(0, 8, 16, 8, Qt::blue);
    painter.fillRect(16, 8, 16, 8, Qt::yellow);
    painter.end();

    // All eight orientation values are tried. Each file is read twice from separate buffers: once
    // with Qt applying the tag, as the reference, and once raw, so the stored bitmap and the
    // reader's transformation can feed fixOrientation.
    for (quint16 exif = 1; exif <= 8; ++exif) {
        const QByteArray file = jpegWithExifOrientation(quadrants, exif);
        QBuffer upright;
        upright.setData(file);
        QImageReader qtReader(&upright);
        qtReader.setAutoTransform(true); // Qt applies the tag itself
        const QImage qtUpright = qtReader.read();
        QBuffer raw;
        raw.setData(file);
        QImageReader reader(&raw);
        reader.setAutoTransform(false);
        const QImage stored = reader.read();
        ASSERT_FALSE(stored.isNull()) << exif;
        // The raw read must stay unturned. Otherwise fixOrientation would turn a picture that is
        // already upright.
        ASSERT_EQ(stored.size(), QSize(32, 16)) << exif;
        const QImage ours = fixOrientation(stored, orientationFromTransformations(reader.transformation()));
        ASSERT_EQ(ours.size(), qtUpright.size()) << exif;
        // The points sit 4 pixels in from each corner, well inside the 16 x 8 blocks (8 x 16 when
        // transposed), away from the block borders. A summed channel difference under 60 absorbs
        // JPEG loss.
        for (const QPoint &p : {QPoint(4, 4), QPoint(ours.width() - 4, 4), QPoint(4, ours.height() - 4),
                                QPoint(ours.width() - 4, ours.height() - 4)}) {
            const QColor a = ours.pixelColor(p);
            const QColor b = qtUpright.pixelColor(p);
            EXPECT_LT(std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 60)
                << "exif " << exif << " at " << p.x() << "," << p.y();
        }
    }
}

TEST(FixOrientation, UpIsTheSameImageAndScaleComesDownToPoints)
{
    QImage photo = distinctPixels(8, 6);
    // Up hands back the same shared image rather than a copy: an equal cacheKey means the same
    // data.
    EXPECT_EQ(fixOrientation(photo).cacheKey(), photo.cacheKey()) << "the very same image";
    EXPECT_EQ(center().fixOrientation(photo).cacheKey(), photo.cacheKey());

    // A photo of 3264 x 2448 stored pixels shown "right" comes back 2448 x 3264.
    const QImage large(3264, 2448, QImage::Format_RGB32);
    EXPECT_EQ(fixOrientation(large, ImageOrientation::Right).size(), QSize(2448, 3264));

    // Scale 2: the picture comes back at its point size, scale 1.
    QImage retina = distinctPixels(40, 20);
    // 40 x 20 pixels at ratio 2 are 20 x 10 points. The result has exactly that size and a ratio
    // of 1.
    retina.setDevicePixelRatio(2.0);
    const QImage upright = fixOrientation(retina, ImageOrientation::Down);
    EXPECT_EQ(upright.size(), QSize(20, 10));
    EXPECT_EQ(upright.devicePixelRatio(), 1.0);
    // A null picture turned Left still comes back null.
    EXPECT_TRUE(fixOrientation(QImage(), ImageOrientation::Left).isNull());
}

TEST(AdjustSize, FitsOneSideAndFloorsTheOther)
{
    // Each row holds the target bounds, the source size and the expected fit. In the first row,
    // the height ratio 300.5 / 601 = 0.5 gives a width of 150.5, which is floored to 150 while the
    // height keeps its fraction.
    const struct
    {
        QSizeF target;
        QSizeF source;
        QSizeF fit;
    } cases[] = {
        {{150.5, 300.5}, {301, 601}, {150, 300.5}}, // halving: ties floor the width
        {{320, 568}, {640, 1136}, {320, 568}},
        {{100, 100}, {400, 200}, {100, 50}}, // wide source: the width decides
        {{100, 100}, {200, 400}, {50, 100}}, // tall source: the height decides
        {{100, 100}, {0.1, 50}, {100, 100}}, // degenerate source: the target itself
    };
    for (const auto &c : cases)
        EXPECT_EQ(center().getAdjustSize(c.target, c.source), c.fit) << c.source.width() << "x" << c.source.height();
}

QImage decodeUpload(const QString &text)
{
    // Reverses image2String's bare form: base64 text back to bytes, then Qt decodes whatever image
    // format the bytes hold.
    return QImage::fromData(base64Decoded(text.toLatin1()));
}

QImage photoOfSize(int width, int height)
{
    // A blue picture whose top-left quarter is yellow. For 40 x 20, the yellow block covers x 0-19
    // and y 0-9, and the two flat colours survive scaling and JPEG.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor(30, 120, 200));
    painter.fillRect(QRect(0, 0, width / 2, height / 2), QColor(240, 200, 40));
    painter.end();
    return image;
}

TEST(UploadText, HalvesOnlyPicturesLargeBothWays)
{
    // Halving happens only when the width exceeds 300 and the height exceeds 600. 300 x 1000 and
    // 1000 x 500 each miss one bound, while 301 x 601 halves and floors to 150 x 300.
    const struct
    {
        QSize picture;
        QSize uploaded;
    } cases[] = {
        {{300, 1000}, {300, 1000}}, // a strip: only one bound exceeded
        {{1000, 500}, {1000, 500}}, // a panorama
        {{301, 601}, {150, 300}},   {{640, 1136}, {320, 568}},
        {{300, 600}, {300, 600}}, // the bounds themselves are not exceeded
    };
    for (const auto &c : cases) {
        const QString text = center().image2String(photoOfSize(c.picture.width(), c.picture.height()), false);
        ASSERT_FALSE(text.isEmpty());
        // The text must be a single base64 line with no inserted line breaks.
        EXPECT_FALSE(text.contains(QLatin1Char('\n')));
        const QImage uploaded = decodeUpload(text);
        EXPECT_EQ(uploaded.size(), c.uploaded) << c.picture.width() << "x" << c.picture.height();
    }
}

TEST(UploadText, JpegAtHalfQualityWithOptionalTypePrefix)
{
    const QImage photo = photoOfSize(200, 100);
    const QString bare = center().image2String(photo, false);
    const QByteArray bytes = base64Decoded(bare.toLatin1());
    EXPECT_TRUE(bytes.startsWith("\xff\xd8")) << "JPEG";
    // The reference is Qt's own JPEG of the same photo at quality 50, so byte equality pins both
    // the codec and the quality.
    QBuffer expected;
    expected.open(QIODevice::WriteOnly);
    photo.save(&expected, "JPEG", 50);
    EXPECT_EQ(bytes, expected.data()) << "quality 50, not 70";

    // With the type flag set, the same text only gains a "jpg," prefix.
    const QString typed = center().image2String(photo, true);
    EXPECT_EQ(typed, QStringLiteral("jpg,") + bare);
    EXPECT_EQ(center().getImageType(photo), QStringLiteral("jpg"));
    // A null picture reports the literal "unknow".
    EXPECT_EQ(center().getImageType(QImage()), QStringLiteral("unknow"));
}

TEST(UploadText, NoPictureOrNoEncodingGivesEmptyText)
{
    // A null picture gives empty text even when the type prefix is requested, and empty bytes from
    // image2Data.
    EXPECT_EQ(center().image2String(QImage(), true), QString());
    EXPECT_TRUE(center().image2Data(QImage()).isEmpty());
}

TEST(UploadText, ReadsBackThroughString2Image)
{
    const QImage photo = photoOfSize(120, 80);
    EXPECT_EQ(center().string2Image(center().image2String(photo, true)).size(), QSize(120, 80));
    EXPECT_EQ(center().string2Image(center().image2String(photo, false)).size(), QSize(120, 80));
    // Undecodable base64 after a valid prefix, or blank text, gives a null picture.
    EXPECT_TRUE(center().string2Image(QStringLiteral("jpg,not base64!")).isNull());
    EXPECT_TRUE(center().string2Image(QStringLiteral("  ")).isNull());
}

TEST(PictureShapes, SquareAndRatio)
{
    const QImage wide = photoOfSize(300, 100);
    const QImage square = center().generateSquareImageBaseOnWidth(wide);
    // The square is height x height, taken from the middle of the width: 300 x 100 uses x 100 to
    // 199. So square (2, 2) is picture (102, 2), inside the yellow quarter (x under 150, y under
    // 50), and square (60, 60) is picture (160, 60), which is blue.
    ASSERT_EQ(square.size(), QSize(100, 100));
    // The middle third of the wide picture: its left edge is the picture's blue right half.
    EXPECT_EQ(square.pixelColor(2, 2), QColor(240, 200, 40)) << "taken from x = 102";
    EXPECT_EQ(square.pixelColor(60, 60), QColor(30, 120, 200));

    // Width 200 at ratio 2.0 gives bounds of 200 x 100. A 400 x 300 picture scales by 100 / 300 to
    // 133.3 x 100, kept as 133; a 400 x 100 picture scales by its width to 200 x 50.
    EXPECT_EQ(center().generateImage(photoOfSize(400, 300), 2.0, 200).size(), QSize(133, 100))
        << "fitted inside (200, 100) by the height";
    EXPECT_EQ(center().generateImage(photoOfSize(400, 100), 2.0, 200).size(), QSize(200, 50))
        << "fitted inside (200, 100) by the width";
    // A target below one pixel in each direction yields a null picture.
    EXPECT_EQ(center().scaleFromImage(photoOfSize(10, 10), QSizeF(0.5, 0.5)).isNull(), true);
}

TEST(Cropping, KeepsInsideTheBitmap)
{
    const QImage stored = distinctPixels(4, 4);
    // x 1.5 to 3.5 widens to pixels 1 through 3, so the part is 3 wide; y 1 to 3 stays 2 tall, and
    // the part starts at stored (1, 1).
    const QImage part = croppedImage(stored, QRectF(1.5, 1, 2, 2));
    ASSERT_EQ(part.size(), QSize(3, 2)) << "widened outward to whole pixels";
    EXPECT_EQ(part.pixel(0, 0), stored.pixel(1, 1));
    // A rectangle hanging past the edge is clipped to the 1 x 1 corner, and one lying wholly
    // outside gives null.
    EXPECT_EQ(croppedImage(stored, QRectF(3, 3, 5, 5)).size(), QSize(1, 1));
    EXPECT_TRUE(croppedImage(stored, QRectF(10, 10, 2, 2)).isNull());
}

TEST(Resizing, ContentModes)
{
    const QImage stored = photoOfSize(200, 100);
    // Fit takes the smaller ratio, 100 / 200 = 0.5, giving 100 x 50. Fill takes the larger, 100 /
    // 100 = 1, so the 200 x 100 picture keeps its size.
    EXPECT_EQ(resizedImageWithContentMode(stored, ImageOrientation::Up, ContentModeScaleAspectFit, QSizeF(100, 100),
                                          InterpolationQuality::High)
                  .size(),
              QSize(100, 50));
    EXPECT_EQ(resizedImageWithContentMode(stored, ImageOrientation::Up, ContentModeScaleAspectFill, QSizeF(100, 100),
                                          InterpolationQuality::High)
                  .size(),
              QSize(200, 100));
    // Left-oriented: the shown picture is 100 x 200.
    EXPECT_EQ(resizedImageWithContentMode(stored, ImageOrientation::Left, ContentModeScaleAspectFit, QSizeF(100, 100),
                                          InterpolationQuality::High)
                  .size(),
              QSize(50, 100));
    // Mode 0 is none of the content modes and returns a null picture.
    EXPECT_TRUE(resizedImageWithContentMode(stored, ImageOrientation::Up, 0, QSizeF(10, 10), InterpolationQuality::High)
                    .isNull())
        << "an unsupported mode is refused, not a crash";
    // An upright picture keeps its shape: the yellow quarter stays top-left.
    const QImage half = resizedImage(stored, ImageOrientation::Up, QSizeF(100, 50), InterpolationQuality::None);
    // At half size the yellow quarter covers x 0-49 and y 0-24, so (10, 10) is yellow and (90, 40)
    // is blue.
    EXPECT_EQ(half.pixelColor(10, 10), QColor(240, 200, 40));
    EXPECT_EQ(half.pixelColor(90, 40), QColor(30, 120, 200));
}

TEST(Rotation, TurnsClockwiseOnTheBoundingBox)
{
    const QImage stored = photoOfSize(40, 20); // yellow top-left quarter
    // Turning 90 degrees clockwise makes 40 x 20 into 20 x 40. The yellow block (x 0-19, y 0-9)
    // moves to x 10-19, y 0-19, which covers (15, 5).
    const QImage quarter = rotatedByDegrees(stored, 90);
    ASSERT_EQ(quarter.size(), QSize(20, 40));
    EXPECT_EQ(quarter.pixelColor(15, 5), QColor(240, 200, 40)) << "top-left went top-right";
    const QImage diagonal = rotatedByDegrees(stored, 45);
    EXPECT_EQ(diagonal.size(), QSize(43, 43)); // (40 + 20) / sqrt(2) = 42.4
    // The bounding box is larger than the turned picture, and the corners it leaves uncovered are
    // transparent.
    EXPECT_EQ(diagonal.pixelColor(0, 0).alpha(), 0) << "the corners outside are transparent";
}

TEST(SmallPictures, ColourAndRoundedCorners)
{
    // A colour alone gives a one-pixel picture of that colour.
    const QImage dot = imageWithColor(QColor(234, 39, 96));
    ASSERT_EQ(dot.size(), QSize(1, 1));
    EXPECT_EQ(dot.pixelColor(0, 0), QColor(234, 39, 96));

    // The fractional size 100.7 x 60.2 comes back as 100 x 60. Corners outside radius 10 are
    // transparent, while the centre and the middle of the left edge stay opaque.
    const QImage rounded = createRoundedRectImage(photoOfSize(50, 50), QSizeF(100.7, 60.2), 10);
    ASSERT_EQ(rounded.size(), QSize(100, 60));
    EXPECT_EQ(rounded.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(rounded.pixelColor(99, 59).alpha(), 0);
    EXPECT_EQ(rounded.pixelColor(50, 30).alpha(), 255);
    EXPECT_EQ(rounded.pixelColor(5, 30).alpha(), 255) << "the straight edge is kept";
    // A radius of 0 leaves the corner opaque.
    EXPECT_EQ(createRoundedRectImage(photoOfSize(50, 50), QSizeF(20, 20), 0).pixelColor(0, 0).alpha(), 255);
}

// Geometry that is not a finite number, or far too large, once reached an undefined conversion
// to int (found by fuzzing); each routine now answers with a null picture or keeps within the
// bitmap.
TEST(HostileGeometry, GivesANullPictureOrStaysWithinTheBitmap)
{
    // Each case builds a picture from non-finite or huge geometry. A crop from x = -1e12 is
    // clipped to x 0 to 3, giving 3 x 4. A width of 16384 is accepted while 1e9 is refused, and
    // whole turns of 360 degrees keep 40 x 20.
    const QImage stored = photoOfSize(40, 20);
    const qreal nan = qQNaN();
    const qreal inf = qInf();
    const struct
    {
        const char *name;
        std::function<QImage()> make;
        QSize expected; // empty: a null picture
    } cases[] = {
        {"crop of non-numbers", [&] { return croppedImage(stored, QRectF(nan, 0, 5, 5)); }, {}},
        {"crop of endless size", [&] { return croppedImage(stored, QRectF(0, 0, inf, 5)); }, {}},
        {"crop far beyond both ways", [&] { return croppedImage(stored, QRectF(-1e300, -1e300, 2e300, 2e300)); },
         QSize(40, 20)},
        {"crop from far left", [&] { return croppedImage(stored, QRectF(-1e12, 2, 1e12 + 3, 4)); }, QSize(3, 4)},
        {"resize to non-numbers", [&] { return resizedImage(stored, ImageOrientation::Up, QSizeF(nan, 10), {}); }, {}},
        {"resize to endless", [&] { return resizedImage(stored, ImageOrientation::Left, QSizeF(10, inf), {}); }, {}},
        {"resize beyond the largest side",
         [&] { return resizedImage(stored, ImageOrientation::Up, QSizeF(1e9, 10), {}); },
         {}},
        {"resize to the largest side", [&] { return resizedImage(stored, ImageOrientation::Up, QSizeF(16384, 1), {}); },
         QSize(16384, 1)},
        {"fill endless bounds",
         [&] {
             return resizedImageWithContentMode(stored, ImageOrientation::Up, ContentModeScaleAspectFill,
                                                QSizeF(inf, 10), {});
         },
         {}},
        {"fit non-number bounds",
         [&] {
             return resizedImageWithContentMode(stored, ImageOrientation::Up, ContentModeScaleAspectFit,
                                                QSizeF(nan, nan), {});
         },
         {}},
        {"turn by a non-number", [&] { return rotatedByDegrees(stored, nan); }, {}},
        {"turn by endless degrees", [&] { return rotatedByDegrees(stored, -inf); }, {}},
        {"turn by many whole turns", [&] { return rotatedByDegrees(stored, 360.0 * 1000); }, QSize(40, 20)},
        {"round to non-numbers", [&] { return createRoundedRectImage(stored, QSizeF(nan, 10), 4); }, {}},
        {"round beyond the largest side", [&] { return createRoundedRectImage(stored, QSizeF(10, 1e10), 4); }, {}},
        {"round with an endless radius", [&] { return createRoundedRectImage(stored, QSizeF(10, 8), 1LL << 62); },
         QSize(10, 8)},
        {"blur by a non-number", [&] { return blurredImage(stored, nan); }, QSize(40, 20)},
    };
    for (const auto &c : cases) {
        const QImage image = c.make();
        // QSize() is (-1, -1), so isEmpty sends every case declared with {} to the null check.
        if (c.expected.isEmpty())
            EXPECT_TRUE(image.isNull()) << c.name;
        else
            EXPECT_EQ(image.size(), c.expected) << c.name;
    }
}

TEST(Blur, BoxSizes)
{
    // Within 0 to 1, the table expects 40 times the amount, made odd: 0.1 gives 5, 0.25 gives 11,
    // 1.0 gives 41 and 0 gives 1. Negative amounts, amounts above one and NaN all give 21, the
    // same as 0.5.
    const struct
    {
        qreal amount;
        int box;
    } cases[] = {{0.5, 21}, {2.0, 21}, {-1, 21}, {0.1, 5}, {0.0, 1}, {1.0, 41}, {0.25, 11}, {qQNaN(), 21}};
    for (const auto &c : cases)
        EXPECT_EQ(blurBoxSize(c.amount), c.box) << c.amount;
}

// Three passes of a plain 2D box average, edges extended: the reference the blur must match.
QImage referenceBlur(const QImage &source, int box)
{
    // All three passes run on premultiplied ARGB words.
    QImage current = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A box of 5 has radius 2, reaching two pixels on each side of the centre.
    const int r = box / 2;
    for (int pass = 0; pass < 3; ++pass) {
        QImage next(current.size(), current.format());
        for (int y = 0; y < current.height(); ++y) {
            for (int x = 0; x < current.width(); ++x) {
                int sums[4] = {0, 0, 0, 0};
                for (int dy = -r; dy <= r; ++dy) {
                    for (int dx = -r; dx <= r; ++dx) {
                        // Positions outside the picture are clamped to the nearest edge pixel, so
                        // the border repeats instead of fading.
                        const QRgb p = current.pixel(qBound(0, x + dx, current.width() - 1),
                                                     qBound(0, y + dy, current.height() - 1));
                        sums[0] += qRed(p);
                        sums[1] += qGreen(p);
                        sums[2] += qBlue(p);
                        sums[3] += qAlpha(p);
                    }
                }
                const int area = box * box;
                // Averages round to the nearest value. For box 5 the area is 25, so a sum of 62
                // gives (62 + 12) / 25 = 2.
                auto avg = [&](int s) { return (s + area / 2) / area; };
                // The averaged word is written straight into the scan line.
                reinterpret_cast<QRgb *>(next.scanLine(y))[x] =
                    qRgba(avg(sums[0]), avg(sums[1]), avg(sums[2]), avg(sums[3]));
            }
        }
        // Each pass blurs the previous pass's output, not the source.
        current = next;
    }
    return current;
}

TEST(Blur, MatchesThreePlainBoxPasses)
{
    const QImage source = distinctPixels(9, 7);
    // Amount 0.1 gives box 5 (see BoxSizes), the size the reference is built with.
    const QImage blurred = blurredImage(source, 0.1); // box 5
    const QImage reference = referenceBlur(source, 5);
    ASSERT_EQ(blurred.size(), source.size());
    // The result carries no alpha, so only red, green and blue are compared below.
    EXPECT_FALSE(blurred.hasAlphaChannel());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            EXPECT_EQ(qRgb(qRed(blurred.pixel(x, y)), qGreen(blurred.pixel(x, y)), qBlue(blurred.pixel(x, y))),
                      qRgb(qRed(reference.pixel(x, y)), qGreen(reference.pixel(x, y)), qBlue(reference.pixel(x, y))))
                << x << "," << y;
    // A plain picture stays plain; a box of 1 changes nothing.
    const QImage plain = photoOfSize(4, 4).copy(3, 3, 1, 1).scaled(10, 10);
    // Pixel (3, 3) of a 4 x 4 photo lies outside the 2 x 2 yellow quarter, so the 10 x 10 picture
    // is all blue and blurring must leave it unchanged.
    EXPECT_EQ(blurredImage(plain, 0.5).pixelColor(5, 5), plain.pixelColor(5, 5));
    // Amount 0 gives box 1, which leaves each pixel as it was.
    EXPECT_EQ(blurredImage(source, 0.0).pixel(4, 3), source.pixel(4, 3));
}

} // namespace

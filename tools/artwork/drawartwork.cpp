// Draws the tree's PNG pictures into the source tree given as the only argument.
//
// The launch images leave clear the place where the start screen puts its spinner while a
// stored login is out (37 x 37 points at ((W - 37) / 2, (H - 37) * 0.4)): the coin sits above
// it, the slogan below. The band kept clear reaches 16 points beyond the spinner, so that the
// largest image, which taller and wider screens show scaled to fill, keeps the spinner clear too.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

struct LaunchImage
{
    const char *name;
    QSize points;
    int scale;
};

// Each also at one pixel per point, for screens of that density (most desktops): a quarter of
// the pixels to decode before the first frame.
const LaunchImage kLaunchImages[] = {
    {"Default@2x", {320, 480}, 2},
    {"Default-568h@2x", {320, 568}, 2},
    {"Default-375w-667h@2x", {375, 667}, 2},
    {"Default-414w-736h@3x", {414, 736}, 3},
    {"Default", {320, 480}, 1},
    {"Default-568h", {320, 568}, 1},
    {"Default-375w-667h", {375, 667}, 1},
    {"Default-414w-736h", {414, 736}, 1},
};

const QColor kTop(242, 74, 122);
const QColor kBottom(234, 39, 96);
const QColor kCoinRim(255, 206, 84);
const QColor kCoinFace(244, 180, 42);

QFont cjkFont(qreal pixelSize, bool bold)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    return font;
}

QImage drawLaunchImage(const LaunchImage &launch)
{
    const qreal w = launch.points.width();
    const qreal h = launch.points.height();
    QImage image(launch.points * launch.scale, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.scale(launch.scale, launch.scale);

    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, kTop);
    background.setColorAt(1, kBottom);
    p.fillRect(QRectF(0, 0, w, h), background);

    const QRectF spinner((w - 37) * 0.5, (h - 37) * 0.4, 37, 37);
    const qreal clearTop = spinner.top() - 16;
    const qreal clearBottom = spinner.bottom() + 16;

    // The coin: a soft halo, the rim, the face and its character, all above the clear band.
    const qreal halo = 0.125 * h;
    const QPointF centre(w / 2, clearTop - halo);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 56));
    p.drawEllipse(centre, halo, halo);
    p.setBrush(kCoinRim);
    p.drawEllipse(centre, halo * 0.74, halo * 0.74);
    p.setBrush(kCoinFace);
    p.drawEllipse(centre, halo * 0.58, halo * 0.58);
    p.setPen(Qt::white);
    p.setFont(cjkFont(halo * 0.66, true));
    const QRectF face(centre.x() - halo * 0.58, centre.y() - halo * 0.58, halo * 1.16, halo * 1.16);
    p.drawText(face, Qt::AlignCenter, QStringLiteral("金"));

    // The slogan below the clear band, the promise at the foot.
    const qreal slogan = 0.042 * h;
    p.setFont(cjkFont(slogan, true));
    p.drawText(QRectF(0, clearBottom + 0.03 * h, w, slogan * 1.6), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("做任务 赚金币"));
    const qreal foot = 0.0195 * h;
    p.setPen(QColor(255, 255, 255, 150));
    p.setFont(cjkFont(foot, false));
    p.drawText(QRectF(0, h - 0.063 * h - foot, w, foot * 2), Qt::AlignCenter,
               QStringLiteral("无押金无风险 随时随地赚零花钱"));
    p.end();
    return image;
}

// A picture of the given pixels on the background, drawn antialiased by draw.
QImage painted(const QSize &size, const QColor &background, const std::function<void(QPainter &)> &draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    draw(p);
    p.end();
    return image;
}

// A round portrait of the given pixels: a head and shoulders on the background.
QImage drawPortrait(int size, const QColor &background, const QColor &figure)
{
    const qreal unit = size / 120.0;
    return painted(QSize(size, size), Qt::transparent, [&](QPainter &p) {
        QPainterPath round;
        round.addEllipse(QRectF(0, 0, size, size));
        p.setClipPath(round);
        p.fillRect(QRect(0, 0, size, size), background);
        p.setPen(Qt::NoPen);
        p.setBrush(figure);
        p.drawEllipse(QPointF(60, 48) * unit, 22 * unit, 22 * unit);
        p.drawEllipse(QPointF(60, 118) * unit, 42 * unit, 38 * unit);
    });
}

// The demo member's head picture: a round portrait on the accent colour.
QImage drawHeadPicture()
{
    return drawPortrait(120, QColor(234, 39, 96), QColor(255, 236, 242));
}

// The user page's avatar for a member without a head picture: a white figure on grey.
QImage drawUserPlaceholder()
{
    return drawPortrait(100, QColor(214, 214, 219), Qt::white);
}

// The banner's placeholder while its picture loads: a framed hill and sun in soft grey, for the
// home page's 55-point strip at twice its points.
QImage drawFocusLoading()
{
    return painted(QSize(640, 110), QColor(239, 239, 244), [&](QPainter &p) {
        const QColor grey(200, 200, 206);
        const QRectF frame(320 - 44, 55 - 32, 88, 64);
        p.setPen(QPen(grey, 4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(frame, 8, 8);
        p.setPen(Qt::NoPen);
        p.setBrush(grey);
        p.drawEllipse(QPointF(frame.left() + 62, frame.top() + 20), 8, 8);
        QPainterPath hill;
        hill.moveTo(frame.left() + 8, frame.bottom() - 8);
        hill.lineTo(frame.left() + 34, frame.top() + 28);
        hill.lineTo(frame.left() + 52, frame.top() + 44);
        hill.lineTo(frame.left() + 62, frame.top() + 36);
        hill.lineTo(frame.right() - 8, frame.bottom() - 8);
        hill.closeSubpath();
        p.drawPath(hill);
    });
}

// The album grid's tick: a white tick in a blue disc with a white ring, 28 points at 2x.
QImage drawCheckmark()
{
    return painted(QSize(56, 56), Qt::transparent, [&](QPainter &p) {
        p.setPen(QPen(Qt::white, 3));
        p.setBrush(QColor(21, 126, 251));
        p.drawEllipse(QRectF(4, 4, 48, 48));
        QPainterPath tick;
        tick.moveTo(16, 29);
        tick.lineTo(24, 37);
        tick.lineTo(40, 20);
        p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    });
}

void textLines(QPainter &p, qreal x, qreal y, qreal width, int count, qreal pitch)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 210, 215));
    for (int i = 0; i < count; ++i)
        p.drawRoundedRect(QRectF(x, y + i * pitch, width - (i % 3) * width / 5, 8), 4, 4);
}

// A buyer account's screenshot in the shopping application: the orange title bar, the account's
// head and its lines; the credit level page shows its row of hearts.
QImage drawAccountScreenshot(const QColor &accent, int hearts)
{
    return painted(QSize(240, 426), QColor(245, 245, 245), [&](QPainter &p) {
        p.fillRect(QRect(0, 0, 240, 44), QColor(255, 80, 0));
        p.setPen(Qt::white);
        p.setFont(cjkFont(17, true));
        p.drawText(QRect(0, 0, 240, 44), Qt::AlignCenter,
                   hearts ? QStringLiteral("信用等级") : QStringLiteral("账号信息"));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QRect(20, 64, 56, 56));
        textLines(p, 92, 72, 120, 3, 16);
        for (int i = 0; i < hearts; ++i) {
            QPainterPath heart;
            const QPointF c(34 + i * 30, 160);
            heart.moveTo(c + QPointF(0, 9));
            heart.cubicTo(c + QPointF(-14, -2), c + QPointF(-6, -14), c + QPointF(0, -5));
            heart.cubicTo(c + QPointF(6, -14), c + QPointF(14, -2), c + QPointF(0, 9));
            p.setBrush(QColor(255, 40, 60));
            p.drawPath(heart);
        }
        p.fillRect(QRect(0, 190, 240, 1), QColor(220, 220, 220));
        textLines(p, 20, 210, 200, 8, 24);
    });
}

// The identity card, front (photo box and lines) or back (the emblem's disc and lines).
QImage drawIdentityCard(bool back)
{
    return painted(QSize(320, 202), QColor(226, 238, 248), [&](QPainter &p) {
        p.setPen(QPen(QColor(160, 190, 215), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(4, 4, 312, 194), 12, 12);
        p.setPen(Qt::NoPen);
        if (back) {
            p.setBrush(QColor(220, 40, 40));
            p.drawEllipse(QRect(24, 24, 56, 56));
            textLines(p, 24, 120, 270, 3, 20);
        } else {
            p.setBrush(Qt::white);
            p.drawRect(QRect(214, 30, 80, 100));
            p.setBrush(QColor(120, 130, 140));
            p.drawEllipse(QRect(234, 44, 40, 44));
            p.drawPie(QRect(222, 92, 64, 60), 0, 180 * 16);
            textLines(p, 24, 34, 170, 5, 22);
        }
    });
}

// An advertisement banner for the home page's 55-point strip, at twice the points of a
// 375-point screen.
QImage drawBanner(int index)
{
    const QColor colours[] = {QColor(234, 39, 96), QColor(52, 152, 219), QColor(46, 204, 113)};
    const QStringList texts = {QStringLiteral("新手任务 轻松赚金币"), QStringLiteral("邀请徒弟 分享佣金"),
                               QStringLiteral("提现秒到 每月免费")};
    const QColor colour = colours[index % 3];
    return painted(QSize(750, 110), colour, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour.lighter(125));
        for (int i = 0; i < 5; ++i)
            p.drawEllipse(QPointF(700.0 - i * 70, 25.0 + (i % 2) * 60), 34, 34);
        p.setPen(Qt::white);
        p.setFont(cjkFont(40, true));
        p.drawText(QRect(40, 0, 560, 110), Qt::AlignVCenter | Qt::AlignLeft, texts.at(index % 3));
    });
}

// A numbered photo of the test fixture.
QImage drawNumberedPhoto(int number, const QSize &size, const QColor &colour)
{
    return painted(size, colour, [&](QPainter &p) {
        p.setPen(Qt::white);
        QFont font = cjkFont(size.height() / 2.0, true);
        p.setFont(font);
        p.drawText(QRect(QPoint(), size), Qt::AlignCenter, QString::number(number));
    });
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

bool save(const QImage &image, const QString &path)
{
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The photo library's test fixture (tests/fixtures/photos): nine numbered saved photos, files
// that are no photos (a text, a file only named like a JPEG, a hidden picture), the album
// "旅行" with a photo stored on its side under the camera's turn tag and a nested folder that is
// no album, the album "截图" and the empty album "空相册".
bool drawPhotoFixture(const QDir &fixture)
{
    bool ok = QDir().mkpath(fixture.filePath(QStringLiteral("旅行/更多")))
              && QDir().mkpath(fixture.filePath(QStringLiteral("截图")))
              && QDir().mkpath(fixture.filePath(QStringLiteral("空相册")));
    const QColor colours[] = {QColor(234, 39, 96),  QColor(52, 152, 219),  QColor(46, 204, 113),
                              QColor(241, 196, 15), QColor(155, 89, 182),  QColor(230, 126, 34),
                              QColor(26, 188, 156), QColor(127, 140, 141), QColor(192, 57, 43)};
    for (int i = 1; i <= 9; ++i) {
        ok &= save(drawNumberedPhoto(i, QSize(64, 48), colours[i - 1]),
                   fixture.filePath(QStringLiteral("IMG_%1.png").arg(i, 4, 10, QLatin1Char('0'))));
    }
    ok &= writeFile(fixture.filePath(QStringLiteral("notes.txt")), "not a picture\n");
    ok &= writeFile(fixture.filePath(QStringLiteral("broken.jpg")), "this is not a JPEG");
    ok &= save(drawNumberedPhoto(0, QSize(32, 32), Qt::black), fixture.filePath(QStringLiteral(".hidden.png")));
    ok &= save(drawNumberedPhoto(10, QSize(64, 48), QColor(41, 128, 185)),
               fixture.filePath(QStringLiteral("旅行/beach.png")));
    // Stored 80 x 40 with a red band on the left; the tag turns it a quarter to the right, so
    // upright it stands 40 x 80 with the band on top.
    QImage side(80, 40, QImage::Format_RGB32);
    side.fill(QColor(46, 204, 113));
    {
        QPainter p(&side);
        p.fillRect(QRect(0, 0, 20, 40), QColor(234, 39, 96));
    }
    QImageWriter writer(fixture.filePath(QStringLiteral("旅行/tower.jpg")), "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    writer.setQuality(95);
    ok &= writer.write(side);
    ok &= save(drawNumberedPhoto(11, QSize(48, 48), Qt::black), fixture.filePath(QStringLiteral("旅行/更多/deep.png")));
    ok &= save(drawNumberedPhoto(12, QSize(40, 71), QColor(52, 73, 94)),
               fixture.filePath(QStringLiteral("截图/screen.png")));
    ok &= writeFile(fixture.filePath(QStringLiteral("空相册/.keep")), {});
    return ok;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: twk-draw-artwork SOURCE_TREE\n");
        return 2;
    }
    const QDir tree(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (const LaunchImage &launch : kLaunchImages) {
        ok &= save(drawLaunchImage(launch),
                   tree.filePath(QStringLiteral("resources/images/%1.png").arg(QLatin1String(launch.name))));
    }
    ok &= save(drawFocusLoading(), tree.filePath(QStringLiteral("resources/images/focusLoading@2x.png")));
    ok &= save(drawUserPlaceholder(), tree.filePath(QStringLiteral("resources/images/userImg.png")));
    ok &= QDir().mkpath(tree.filePath(QStringLiteral("resources/images/KDImagePickerController.bundle")));
    ok &= save(drawCheckmark(), tree.filePath(QStringLiteral(
                                    "resources/images/KDImagePickerController.bundle/KDIPC-Checkmark-iPhone@2x.png")));

    const QDir stubImages(tree.filePath(QStringLiteral("tools/stub-service/files/images")));
    ok &= save(drawHeadPicture(), stubImages.filePath(QStringLiteral("head_10086.png")));
    ok &= save(drawAccountScreenshot(QColor(52, 152, 219), 0), stubImages.filePath(QStringLiteral("auth_301.png")));
    ok &= save(drawAccountScreenshot(QColor(52, 152, 219), 4), stubImages.filePath(QStringLiteral("lev_301.png")));
    ok &= save(drawAccountScreenshot(QColor(155, 89, 182), 0), stubImages.filePath(QStringLiteral("auth_303.png")));
    ok &= save(drawAccountScreenshot(QColor(155, 89, 182), 2), stubImages.filePath(QStringLiteral("lev_303.png")));
    ok &= save(drawIdentityCard(false), stubImages.filePath(QStringLiteral("idc_1.png")));
    ok &= save(drawIdentityCard(true), stubImages.filePath(QStringLiteral("idc_2.png")));
    for (int i = 1; i <= 3; ++i)
        ok &= save(drawBanner(i - 1), stubImages.filePath(QStringLiteral("ad_%1.png").arg(i)));

    ok &= drawPhotoFixture(QDir(tree.filePath(QStringLiteral("tests/fixtures/photos"))));
    return ok ? 0 : 1;
}

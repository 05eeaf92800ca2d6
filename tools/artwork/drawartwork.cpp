// Draws the tree's PNG pictures into the source tree given as the only argument.
//
// The launch images leave clear the place where the start screen puts its spinner while a
// stored login is out (37 x 37 points at ((W - 37) / 2, (H - 37) * 0.4)): the coin sits above
// it, the slogan below. The band kept clear reaches 16 points beyond the spinner, so that the
// largest image, which taller and wider screens show scaled to fill, keeps the spinner clear too.
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

struct LaunchImage
{
    const char *name;
    QSize points;
    int scale;
};

const LaunchImage kLaunchImages[] = {
    {"Default@2x", {320, 480}, 2},
    {"Default-568h@2x", {320, 568}, 2},
    {"Default-375w-667h@2x", {375, 667}, 2},
    {"Default-414w-736h@3x", {414, 736}, 3},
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

// The demo member's head picture: a round portrait on the accent colour.
QImage drawHeadPicture()
{
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath round;
    round.addEllipse(QRectF(0, 0, 120, 120));
    p.setClipPath(round);
    p.fillRect(image.rect(), QColor(234, 39, 96));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 242));
    p.drawEllipse(QPointF(60, 48), 22, 22);
    p.drawEllipse(QPointF(60, 118), 42, 38);
    p.end();
    return image;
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
    ok &= save(drawHeadPicture(), tree.filePath(QStringLiteral("tools/stub-service/files/images/head_10086.png")));
    return ok ? 0 : 1;
}

/*
 * Draws the demo pictures on demand as PNG bytes and answers picture requests with them.
 * stubMemberPicture looks a name up first in a cache, then in a fixed table of named drawings,
 * then against the banner pattern. Every drawer goes through png(), which paints a filled ARGB
 * image with a lambda and encodes it. Results stay in a function-static hash for the life of the
 * process, and names that produce no bytes get a plain-text 404.
 */
#include "memberpictures.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <functional>

namespace {

// Drawn with shapes only: the stub has no GUI application and so no fonts.
using Drawing = std::function<void(QPainter &, const QSize &)>;

// The lambda receives the image size, so one drawing can lay itself out against the edges.
QByteArray png(const QSize &size, const QColor &background, const Drawing &draw)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(background);
    {
        // The painter lives in its own scope so that it has finished with the image before save()
        // reads it.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, size);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // An empty result is what stubMemberPicture takes as "no such picture".
    return bytes;
}

// Draws grey bars standing in for text: count bars, each 8 high and pitch pixels apart. Every row
// cycles through three widths; with width 120 the rows are 120, 96 and 72, then 120 again.
void textLines(QPainter &p, int x, int y, int width, int count, int pitch)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(210, 210, 215));
    for (int i = 0; i < count; ++i)
        p.drawRoundedRect(QRect(x, y + i * pitch, width - (i % 3) * width / 5, 8), 4, 4);
}

// A phone screenshot of the shopping application: the orange title bar, the account's head and
// lines of text; the credit level page adds its row of hearts.
QByteArray screenshot(const QColor &accent, int hearts)
{
    // Draws a 240 by 426 picture with a 44-pixel title bar across the top.
    return png(QSize(240, 426), QColor(245, 245, 245), [accent, hearts](QPainter &p, const QSize &size) {
        p.fillRect(QRect(0, 0, size.width(), 44), QColor(255, 80, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QRect(20, 64, 56, 56));
        textLines(p, 92, 72, 120, 3, 16);
        // Hearts start at x 34 and are spaced 30 pixels apart on the row at y 160. Each is two
        // cubic curves mirrored about its centre, and a count of 0 draws none.
        for (int i = 0; i < hearts; ++i) {
            QPainterPath heart;
            const QPointF c(34 + i * 30, 160);
            heart.moveTo(c + QPointF(0, 9));
            heart.cubicTo(c + QPointF(-14, -2), c + QPointF(-6, -14), c + QPointF(0, -5));
            heart.cubicTo(c + QPointF(6, -14), c + QPointF(14, -2), c + QPointF(0, 9));
            p.setBrush(QColor(255, 40, 60));
            p.drawPath(heart);
        }
        p.fillRect(QRect(0, 190, size.width(), 1), QColor(220, 220, 220));
        textLines(p, 20, 210, 200, 8, 24);
    });
}

// An identity card: the photo box, the lines of text and, on the back, the emblem's circle.
QByteArray identityCard(bool back)
{
    // The back returns early after its circle and three bars. The front draws a white photo box
    // holding a head and shoulders, plus five bars.
    return png(QSize(320, 202), QColor(226, 238, 248), [back](QPainter &p, const QSize &size) {
        p.setPen(QPen(QColor(160, 190, 215), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(4, 4, size.width() - 8, size.height() - 8), 12, 12);
        if (back) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(220, 40, 40));
            p.drawEllipse(QRect(24, 24, 56, 56));
            textLines(p, 24, 120, 270, 3, 20);
            return;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        p.drawRect(QRect(214, 30, 80, 100));
        p.setBrush(QColor(120, 130, 140));
        p.drawEllipse(QRect(234, 44, 40, 44));
        // Angles are in sixteenths of a degree, so 0 to 180 * 16 is the upper half disc that forms
        // the shoulders.
        p.drawPie(QRect(222, 92, 64, 60), 0, 180 * 16);
        textLines(p, 24, 34, 170, 5, 22);
    });
}

QByteArray avatar()
{
    return png(QSize(120, 120), QColor(234, 39, 96), [](QPainter &p, const QSize &) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 224, 196));
        p.drawEllipse(QRect(36, 22, 48, 52));
        p.setBrush(Qt::white);
        p.drawPie(QRect(18, 78, 84, 84), 0, 180 * 16);
    });
}

// An advertisement banner, 2 pixels per point of the home page's 55-point strip.
QByteArray banner(int index)
{
    const QList<QColor> colours = {QColor(234, 39, 96), QColor(52, 152, 219), QColor(46, 204, 113),
                                   QColor(243, 156, 18)};
    // The index picks the colour cyclically: ad_5.png gets the second colour, because 5 % 4 = 1.
    const QColor colour = colours.at(index % colours.size());
    return png(QSize(750, 110), colour, [colour, index](QPainter &p, const QSize &size) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour.lighter(130));
        for (int i = 0; i < 6; ++i)
            p.drawEllipse(QPointF(size.width() - 60.0 - i * 90, 20.0 + (i % 2) * 60), 36, 36);
        p.setBrush(Qt::white);
        // index % 4 + 1 white blocks are drawn, so ad_5.png shows two and ad_3.png shows four.
        for (int i = 0; i <= index % 4; ++i)
            p.drawRoundedRect(QRect(40 + i * 60, 40, 44, 30), 8, 8);
    });
}

} // namespace

// The demo member's pictures (Taobao account screenshots, identity card, avatar) and the
// home page's advertisement banners, drawn once and served under "images/".
StubResponse stubMemberPicture(const QString &name)
{
    // Names outside this table are drawn only if they match the banner pattern.
    static const QHash<QString, std::function<QByteArray()>> drawings = {
        {QStringLiteral("auth_301.png"), [] { return screenshot(QColor(52, 152, 219), 0); }},
        {QStringLiteral("lev_301.png"), [] { return screenshot(QColor(52, 152, 219), 4); }},
        {QStringLiteral("auth_303.png"), [] { return screenshot(QColor(155, 89, 182), 0); }},
        {QStringLiteral("lev_303.png"), [] { return screenshot(QColor(155, 89, 182), 2); }},
        {QStringLiteral("idc_1.png"), [] { return identityCard(false); }},
        {QStringLiteral("idc_2.png"), [] { return identityCard(true); }},
        {QStringLiteral("head_10086.png"), [] { return avatar(); }},
    };
    // Each name is drawn at most once. Nothing here clears the cache, so repeated requests get
    // identical bytes.
    static QHash<QString, QByteArray> drawn;
    // The pattern takes one to three digits, so ad_0.png to ad_999.png are banners and ad_1000.png
    // is a 404.
    static const QRegularExpression bannerName(QStringLiteral("^ad_(\\d{1,3})\\.png$"));

    auto bytes = drawn.constFind(name);
    if (bytes == drawn.cend()) {
        QByteArray picture;
        if (const auto drawing = drawings.constFind(name); drawing != drawings.cend())
            picture = (*drawing)();
        else if (const auto match = bannerName.match(name); match.hasMatch())
            picture = banner(match.captured(1).toInt());
        // An unknown name and a failed encoding both end here. Nothing is cached for them, so a
        // later request tries again.
        if (picture.isEmpty()) {
            StubResponse missing;
            missing.status = 404;
            missing.contentType = QByteArrayLiteral("text/plain");
            missing.body = QByteArrayLiteral("no such picture");
            return missing;
        }
        // insert returns an iterator to the new entry, which the response below reads from.
        bytes = drawn.insert(name, picture);
    }
    StubResponse response;
    response.contentType = QByteArrayLiteral("image/png");
    response.body = *bytes;
    // Pictures do not change: the client's disk cache may keep them.
    response.headers.append({QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("max-age=86400")});
    return response;
}

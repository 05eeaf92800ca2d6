#pragma once

#include <QFont>

// Pixel-sized fonts for the kit's own widgets (a phone "17 pt" is 17 device-independent pixels).
inline QFont kitFont(qreal pixels, bool bold = false)
{
    QFont font;
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setBold(bold);
    return font;
}

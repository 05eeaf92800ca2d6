#include "foundation/util/fonts.h"

#include <QtMath>

namespace {

QFont fontOfSize(qreal pixelSize, QFont::Weight weight)
{
    // The CJK family covers the Chinese texts and Latin alike, so measurements and rendering
    // agree whatever the text mixes.
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont systemFontOfSize(qreal pixelSize)
{
    return fontOfSize(pixelSize, QFont::Normal);
}

QFont boldSystemFontOfSize(qreal pixelSize)
{
    return fontOfSize(pixelSize, QFont::Bold);
}

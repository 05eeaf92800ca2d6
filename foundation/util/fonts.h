#pragma once

#include <QFont>

// The phone's system font. Sizes are pixels (one pixel per point): a point size would come out
// a third too large at 96 dpi and throw every text measurement off. Fractional sizes round to
// the nearest whole pixel.
QFont systemFontOfSize(qreal pixelSize);
QFont boldSystemFontOfSize(qreal pixelSize);

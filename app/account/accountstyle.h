#pragma once

#include <QColor>

// The palette and frame pieces that the account screens share.
namespace AccountStyle {

inline const QColor Accent(234, 39, 96);
inline const QColor DisabledButton = QColor::fromRgbF(0.8, 0.8, 0.8);
inline const QColor PageBackground = QColor::fromRgbF(0.949, 0.949, 0.949);
inline const QColor FieldBorder = QColor::fromRgbF(0.886, 0.886, 0.886);
inline const QColor DarkText = QColor::fromRgbF(0.2, 0.2, 0.2);
inline const QColor SecondaryText = QColor::fromRgbF(0.5686, 0.5686, 0.5686);

} // namespace AccountStyle
